// POSIX implementation. A damaged file is kept aside as a byte copy, a file of its own: a hard link
// would stay one file with the data file, so an in-place edit of the data file (an editor that
// saves in place, a shell redirect) would change the copy too. Only a file that cannot be opened
// for reading at all is moved aside instead, since its bytes cannot be copied.
#include "persistence/DataFileGuard.h"

#include "persistence/AtomicFile.h"
#include "persistence/FileReports.h"
#include "persistence/Utf8.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mup
{
namespace
{
constexpr int kMaxAsideNames = 1000;

// Tells whether a file is still the one that was copied: an edit in place changes its time or
// size, and a replacement is another file.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {};

    bool operator== (const FileIdentity& other) const
    {
        return device == other.device && inode == other.inode && size == other.size
               && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};

std::optional<FileIdentity> identityOf (const std::string& path)
{
    struct stat info
    {};
    if (::stat (path.c_str(), &info) != 0)
        return std::nullopt;
#if defined(__APPLE__)
    return FileIdentity { info.st_dev, info.st_ino, info.st_size, info.st_mtimespec };
#else
    return FileIdentity { info.st_dev, info.st_ino, info.st_size, info.st_mtim };
#endif
}

struct Registry
{
    std::mutex lock;
    std::set<std::string> damaged;
    std::map<std::string, std::string> inUse;   // what a reader said is in use in a damaged file's place
    std::map<std::string, FileIdentity> copied; // damaged files already kept aside, as they were then
    std::set<std::string> failing;              // reported as failing since their last good write
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

void setDamaged (const std::string& path, bool damaged)
{
    auto& r = registry();
    const std::scoped_lock lock (r.lock);
    if (damaged)
        r.damaged.insert (path);
    else
        r.damaged.erase (path);
}

std::string inUseFor (const std::string& path)
{
    auto& r = registry();
    const std::scoped_lock lock (r.lock);
    const auto it = r.inUse.find (path);
    return it != r.inUse.end() ? it->second : std::string();
}

// The file was kept aside and is still exactly as it was then.
bool alreadyCopied (const std::string& path)
{
    const auto now = identityOf (path);
    auto& r = registry();
    const std::scoped_lock lock (r.lock);
    const auto it = r.copied.find (path);
    return now && it != r.copied.end() && it->second == *now;
}

void rememberCopied (const std::string& path, std::optional<FileIdentity> identity)
{
    auto& r = registry();
    const std::scoped_lock lock (r.lock);
    if (identity)
        r.copied.insert_or_assign (path, *identity);
    else
        r.copied.erase (path);
}

std::string today()
{
    const auto now = std::time (nullptr);
    std::tm local {};
    ::localtime_r (&now, &local);
    char text[16] {};
    std::strftime (text, sizeof (text), "%Y-%m-%d", &local);
    return text;
}

std::string fileNameOf (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    return slash == std::string::npos ? path : path.substr (slash + 1);
}

enum class Copy
{
    Done,
    NameTaken,
    SourceGone,       // nothing there any more to keep
    SourceUnreadable, // there, but it cannot be opened for reading
    Failed
};

Copy copyToNewFile (const std::string& source, const std::string& target, int& error)
{
    const int in = ::open (source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
    {
        error = errno;
        if (error == ENOENT)
            return Copy::SourceGone;
        return error == EACCES || error == EPERM ? Copy::SourceUnreadable : Copy::Failed;
    }
    const int out = ::open (target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0)
    {
        error = errno;
        ::close (in);
        return error == EEXIST ? Copy::NameTaken : Copy::Failed;
    }

    bool ok = true;
    char buffer[65536];
    for (;;)
    {
        const auto got = ::read (in, buffer, sizeof (buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            ok = got == 0;
            break;
        }
        ok = writeAll (out, std::string_view (buffer, (std::size_t) got));
        if (! ok)
            break;
    }
    if (! ok)
        error = errno != 0 ? errno : EIO;
    ok = ok && ::fsync (out) == 0;
    ok = (::close (out) == 0) && ok;
    ::close (in);
    if (! ok)
    {
        if (error == 0)
            error = errno != 0 ? errno : EIO;
        ::unlink (target.c_str());
        return Copy::Failed;
    }
    return Copy::Done;
}

// Renames without ever replacing a file at the new name.
bool moveToNewName (const std::string& source, const std::string& target)
{
#if defined(__APPLE__)
    return ::renamex_np (source.c_str(), target.c_str(), RENAME_EXCL) == 0;
#else
    return ::renameat2 (AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
#endif
}

enum class Aside
{
    Kept,
    Gone, // nothing there any more to keep
    Failed
};

// The first free name of path.damaged-<date>, path.damaged-<date>-2, ...: an earlier copy is
// never replaced.
Aside keepAside (const std::string& path, std::string& asidePath, int& error)
{
    const auto base = path + ".damaged-" + today();
    for (int n = 1; n <= kMaxAsideNames; ++n)
    {
        const auto candidate = n == 1 ? base : base + "-" + std::to_string (n);
        switch (copyToNewFile (path, candidate, error))
        {
            case Copy::Done: asidePath = candidate; return Aside::Kept;
            case Copy::NameTaken: continue;
            case Copy::SourceGone: return Aside::Gone;
            case Copy::SourceUnreadable: break;
            case Copy::Failed: return Aside::Failed;
        }

        // The write that follows replaces the file anyway, so moving it keeps the very same bytes.
        if (moveToNewName (path, candidate))
        {
            asidePath = candidate;
            return Aside::Kept;
        }
        const int moveError = errno;
        if (moveError == EEXIST)
            continue;
        if (moveError == ENOENT)
            return Aside::Gone;
        error = moveError;
        return Aside::Failed;
    }
    error = EEXIST;
    return Aside::Failed;
}

// What a damaged file meant to the user: what is in use in its place and what they can do.
struct DamageWords
{
    std::string whatHappened;
    std::string whatToDo;
};

DamageWords damageWordsFor (const std::string& fileName)
{
    if (fileName == "preferences.json")
        return { "The settings file could not be read, so the default settings are in use.",
                 "Set up again whatever you had changed (the theme, the sound, the MIDI ports and so on); it is saved "
                 "as usual." };
    if (fileName == "keybinds.json")
        return { "The key bindings file could not be read, so the key bindings that could not be read from it are "
                 "back at their defaults.",
                 "Set those keys again under Keybinds on the Settings page." };
    if (fileName == "progressions.json")
        return { "The palette presets file could not be read, so the palette presets that could not be read from it "
                 "are missing from the preset list. The presets that come with MUP Chords are all there.",
                 "Save those palettes again as presets." };
    if (fileName == "synth_presets.json")
        return { "The sound presets file could not be read, so the sound presets that could not be read from it are "
                 "missing from the preset list.",
                 "Save those sounds again as presets." };
    if (fileName == "themes.json")
        return { "The file of your own themes could not be read, so the themes that could not be read from it are "
                 "missing. The built-in themes are all there.",
                 "Make those themes again in the Theme Studio or MUP Theme Editor." };
    const auto quotedName = "\"" + fileName + "\"";
    return { quotedName + " could not be read, so the settings that could not be read from it are back at their defaults.",
             "Set them again as you want them." };
}

DamageWords damageWordsOf (const std::string& path)
{
    auto words = damageWordsFor (fileNameOf (path));
    if (auto inUse = inUseFor (path); ! inUse.empty())
        words.whatHappened = std::move (inUse);
    return words;
}

void reportSetAside (const std::string& path, const std::string& aside)
{
    // The kept copy's path stands on a line of its own: a long path wrapped inside a sentence
    // cannot be read or copied.
    const auto words = damageWordsOf (path);
    std::string message = words.whatHappened;
    message += "\n\nThe file as it was is kept, unchanged, as:\n";
    message += aside;
    message += "\n\n";
    message += words.whatToDo;
    message += " The kept copy is never read again; a text editor opens it if you want to see what it held.";
    reportFileProblem ({ "Damaged File Kept", message, path });
}

void reportNotKept (const std::string& path, const std::string& reason)
{
    const auto words = damageWordsOf (path);
    std::string message = words.whatHappened;
    message += "\n\nThe file is left as it is, at:\n";
    message += path;
    message += "\n\nA copy of it could not be kept (" + reason
               + "), and it is not replaced until one can be: until then, changes to what it holds are not saved.";
    reportFileProblem ({ "Damaged File", message, path });
}

void reportFailureOnce (const std::string& path, const std::string& reason)
{
    {
        auto& r = registry();
        const std::scoped_lock lock (r.lock);
        if (! r.failing.insert (path).second)
            return;
    }
    reportFileProblem ({ "File Not Saved",
                         "Could not write " + path + ": " + reason
                             + ".\nThe changes stay in effect until you quit, but they are not on disk.",
                         path });
}
} // namespace

DataFileRead readDataFile (const std::string& path, std::size_t maxBytes)
{
    DataFileRead result;
    struct stat info
    {};
    if (path.empty() || ::stat (path.c_str(), &info) != 0)
    {
        // A file that is there but cannot even be looked at counts as unreadable, not as absent.
        if (! path.empty() && errno != ENOENT && errno != ENOTDIR)
        {
            result.status = DataFileRead::Status::Unusable;
            markDataFileDamaged (path);
        }
        return result;
    }
    if (S_ISDIR (info.st_mode))
        return result;

    if ((std::uint64_t) info.st_size > maxBytes || ! readWholeFile (path, result.bytes, maxBytes))
    {
        result.bytes.clear();
        result.status = DataFileRead::Status::Unusable;
        markDataFileDamaged (path);
        return result;
    }
    result.status = DataFileRead::Status::Read;
    return result;
}

void noteDataFileContent (const std::string& path, bool understood, std::string_view bytes, std::string_view inUse)
{
    const bool damaged = ! understood && ! isAsciiBlank (bytes);
    setDamaged (path, damaged);
    auto& r = registry();
    const std::scoped_lock lock (r.lock);
    if (damaged && ! inUse.empty())
        r.inUse.insert_or_assign (path, std::string (inUse));
    else
        r.inUse.erase (path);
}

void markDataFileDamaged (const std::string& path)
{
    if (path.empty())
        return;
    setDamaged (path, true);
    // Nothing of it was read: the words for its kind say what is in use.
    auto& r = registry();
    const std::scoped_lock lock (r.lock);
    r.inUse.erase (path);
}

bool isDataFileMarkedDamaged (const std::string& path)
{
    auto& r = registry();
    const std::scoped_lock lock (r.lock);
    return r.damaged.count (path) != 0;
}

void reportDamagedDataFiles (const std::vector<std::string>& paths)
{
    for (const auto& path : paths)
    {
        if (path.empty() || ! isDataFileMarkedDamaged (path) || alreadyCopied (path))
            continue;

        const auto identity = identityOf (path);
        std::string aside;
        int error = 0;
        switch (keepAside (path, aside, error))
        {
            case Aside::Kept:
                // A file that could not be opened was moved, not copied: nothing of it is left to
                // write over.
                if (identityOf (path) == identity)
                    rememberCopied (path, identity);
                else
                    setDamaged (path, false);
                reportSetAside (path, aside);
                break;
            case Aside::Gone: setDamaged (path, false); break;
            case Aside::Failed: reportNotKept (path, writeFailureReason (error)); break;
        }
    }
}

bool writeDataFile (const std::string& path, std::string_view bytes, std::string* failure)
{
    const auto fail = [&] (const std::string& reason) {
        if (failure != nullptr)
            *failure = reason;
        else
            reportFailureOnce (path, reason);
        return false;
    };
    if (path.empty())
        return fail ("there is no folder for settings (the home folder is not set)");

    // A damaged file is kept aside first, unless it was at start and is still as it was then.
    if (isDataFileMarkedDamaged (path) && ! alreadyCopied (path))
    {
        std::string aside;
        int error = 0;
        switch (keepAside (path, aside, error))
        {
            case Aside::Kept: reportSetAside (path, aside); break;
            case Aside::Gone: break;
            case Aside::Failed:
                return fail ("it could not be read, and a copy of it could not be kept before replacing it ("
                             + writeFailureReason (error) + ")");
        }
    }
    setDamaged (path, false);

    int error = 0;
    if (! writeFileAtomically (path, bytes, &error))
        return fail (writeFailureReason (error));

    auto& r = registry();
    const std::scoped_lock lock (r.lock);
    r.failing.erase (path);
    r.copied.erase (path);
    return true;
}

std::string writeFailureReason (int error)
{
    switch (error)
    {
        case ENOSPC:
        case EDQUOT: return "the disk is full";
        case EROFS: return "the disk is read-only";
        case EACCES:
        case EPERM: return "its folder is read-only or permission was denied";
        case EISDIR: return "a folder is in the file's place";
        case ENOTDIR:
        case ENOENT: return "its folder does not exist";
        default: break;
    }
    return std::strerror (error);
}

} // namespace mup
