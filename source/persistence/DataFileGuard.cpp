// POSIX implementation. A damaged file is kept aside as a byte copy, a file of its own: a hard link
// would stay one file with the data file, so an in-place edit of the data file (an editor that
// saves in place, a shell redirect) would change the copy too. Only a file that cannot be opened
// for reading at all is moved aside instead, since its bytes cannot be copied.
//
// What was kept is recorded in the folder itself, not in memory: the copies beside a file are what
// a later start looks at before it keeps the file again, so one damaged file gives one copy and one
// report however often the programs start on it.
#include "persistence/DataFileGuard.h"

#include "persistence/AtomicFile.h"
#include "persistence/FileReports.h"
#include "persistence/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mup
{
namespace
{
constexpr int kMaxAsideNames = 1000;

struct Registry
{
    std::mutex lock;
    std::set<std::string> damaged;
    std::map<std::string, std::string> inUse; // what a reader said is in use in a damaged file's place
    std::set<std::string> toldNotAFile;       // told that what is in the file's place is no file
    std::set<std::string> failing;            // reported as failing since their last good write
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

// Whether the user was told this time that something that is no file is in the file's place; the
// first time notes it.
bool firstToldNotAFile (const std::string& path)
{
    auto& r = registry();
    const std::scoped_lock lock (r.lock);
    return r.toldNotAFile.insert (path).second;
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

std::string folderOf (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr (0, slash);
}

// Takes a run of digits off the front of `text`; how many there were.
std::size_t takeDigits (std::string_view& text)
{
    std::size_t n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9')
        ++n;
    text.remove_prefix (n);
    return n;
}

// Whether `name` is one that keepAside gives copies of the file `fileName`: fileName.damaged-<date>
// or fileName.damaged-<date>-<n>. Whatever else begins the same way (an editor's backup of a copy,
// a name the user chose) may go at any time and is not counted.
bool isCopyName (std::string_view name, std::string_view fileName)
{
    constexpr std::string_view marker = ".damaged-";
    if (name.size() <= fileName.size() + marker.size() || name.substr (0, fileName.size()) != fileName
        || name.substr (fileName.size(), marker.size()) != marker)
        return false;
    auto rest = name.substr (fileName.size() + marker.size());
    const auto dash = [&rest] {
        if (rest.empty() || rest.front() != '-')
            return false;
        rest.remove_prefix (1);
        return true;
    };
    if (takeDigits (rest) < 4 || ! dash() || takeDigits (rest) != 2 || ! dash() || takeDigits (rest) != 2)
        return false;
    return rest.empty() || (dash() && takeDigits (rest) > 0 && rest.empty());
}

// Reads up to `size` bytes at `offset`, going on after interrupted and short reads; how many.
std::size_t readAt (int fd, char* buffer, std::size_t size, off_t offset)
{
    std::size_t got = 0;
    while (got < size)
    {
        const auto n = ::pread (fd, buffer + got, size - got, offset + (off_t) got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += (std::size_t) n;
    }
    return got;
}

bool sameBytes (int a, int b, off_t size)
{
    static constexpr std::size_t kChunk = 65536;
    std::string left (kChunk, '\0'), right (kChunk, '\0');
    for (off_t at = 0; at < size; at += (off_t) kChunk)
    {
        const auto want = (std::size_t) std::min<off_t> ((off_t) kChunk, size - at);
        if (readAt (a, left.data(), want, at) != want || readAt (b, right.data(), want, at) != want
            || std::memcmp (left.data(), right.data(), want) != 0)
            return false;
    }
    // Both end there: neither grew meanwhile.
    char more = 0;
    return readAt (a, &more, 1, size) == 0 && readAt (b, &more, 1, size) == 0;
}

// Whether a copy beside the file, under one of the names keepAside gives, holds exactly the bytes
// the file holds now: the file was kept, by this start or an earlier one. Only a regular file of
// its own counts, opened without following a link (whatever a link leads to may change or go, and
// a copy whose inode another name shares changes with it); one that cannot be read counts as none.
bool keptBeside (const std::string& path)
{
    ReadFailure failure = ReadFailure::None;
    const int file = openFileToRead (path, failure);
    if (file < 0)
        return false;
    struct stat own
    {};
    DIR* const folder = ::fstat (file, &own) == 0 ? ::opendir (folderOf (path).c_str()) : nullptr;
    if (folder == nullptr)
    {
        ::close (file);
        return false;
    }

    const auto fileName = fileNameOf (path);
    bool kept = false;
    while (! kept)
    {
        const auto* entry = ::readdir (folder);
        if (entry == nullptr)
            break;
        if (! isCopyName (entry->d_name, fileName))
            continue;
        const auto mayBeCopy = [&own] (const struct stat& info) {
            return S_ISREG (info.st_mode) && info.st_nlink == 1 && info.st_size == own.st_size;
        };
        // The size first, without opening anything; what is then opened is looked at again.
        struct stat seen
        {};
        if (::fstatat (::dirfd (folder), entry->d_name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || ! mayBeCopy (seen))
            continue;
        const int copy = ::openat (::dirfd (folder), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (copy < 0)
            continue;
        struct stat info
        {};
        kept = ::fstat (copy, &info) == 0 && mayBeCopy (info) && sameBytes (file, copy, own.st_size);
        ::close (copy);
    }
    ::closedir (folder);
    ::close (file);
    return kept;
}

enum class Copy
{
    Done,
    NameTaken,
    SourceGone,       // nothing there any more to keep
    SourceUnreadable, // there, but it cannot be opened for reading
    SourceNotAFile,   // something that is no file: nothing to copy, and reading it could wait forever
    Failed
};

Copy copyToNewFile (const std::string& source, const std::string& target, int& error)
{
    ReadFailure failure = ReadFailure::None;
    const int in = openFileToRead (source, failure);
    if (in < 0)
    {
        error = errno;
        switch (failure)
        {
            case ReadFailure::Missing: return Copy::SourceGone;
            case ReadFailure::NotAFile: return Copy::SourceNotAFile;
            case ReadFailure::Folder:
            case ReadFailure::None:
            case ReadFailure::TooLarge: return Copy::Failed;
            case ReadFailure::Unreadable: break;
        }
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
    Copied,
    Moved,    // it could not be opened for reading: the file itself went to the new name
    Gone,     // nothing there any more to keep
    NotAFile, // something that is no file, left where it is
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
            case Copy::Done: asidePath = candidate; return Aside::Copied;
            case Copy::NameTaken: continue;
            case Copy::SourceGone: return Aside::Gone;
            case Copy::SourceNotAFile: return Aside::NotAFile;
            case Copy::SourceUnreadable: break;
            case Copy::Failed: return Aside::Failed;
        }

        // The write that follows replaces the file anyway, so moving it keeps the very same bytes.
        if (moveToNewName (path, candidate))
        {
            asidePath = candidate;
            return Aside::Moved;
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

// What a path holds that is no file, in words.
std::string whatIsAt (const std::string& path)
{
    struct stat info
    {};
    if (::stat (path.c_str(), &info) == 0)
    {
        if (S_ISFIFO (info.st_mode))
            return "a named pipe";
        if (S_ISSOCK (info.st_mode))
            return "a socket";
        if (S_ISCHR (info.st_mode) || S_ISBLK (info.st_mode))
            return "a device";
    }
    return "something that is not a file";
}

// Once per run of the program: nothing is kept, so a later start tells again while it is there.
void reportNotAFile (const std::string& path)
{
    if (! firstToldNotAFile (path))
        return;
    const auto words = damageWordsOf (path);
    std::string message = words.whatHappened;
    message += "\n\nIn the file's place is " + whatIsAt (path) + ", which is not read:\n";
    message += path;
    message += "\n\nIt is left as it is until the next save, which puts a file in its place.";
    reportFileProblem ({ "Not A File", message, path });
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
    ReadFailure failure = ReadFailure::None;
    if (readWholeFile (path, result.bytes, maxBytes, &failure))
    {
        result.status = DataFileRead::Status::Read;
        return result;
    }
    result.bytes.clear();
    switch (failure)
    {
        case ReadFailure::None:
        case ReadFailure::Missing:
        case ReadFailure::Folder: return result;
        case ReadFailure::NotAFile: result.status = DataFileRead::Status::NotAFile; break;
        // A file that is there but cannot even be opened counts as unreadable, not as absent.
        case ReadFailure::TooLarge:
        case ReadFailure::Unreadable: result.status = DataFileRead::Status::Unusable; break;
    }
    markDataFileDamaged (path);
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
        // Kept already (told of by the start that kept it): nothing new to tell.
        if (path.empty() || ! isDataFileMarkedDamaged (path) || keptBeside (path))
            continue;

        std::string aside;
        int error = 0;
        switch (keepAside (path, aside, error))
        {
            case Aside::Copied: reportSetAside (path, aside); break;
            case Aside::Moved:
                // Nothing of it is left to write over.
                setDamaged (path, false);
                reportSetAside (path, aside);
                break;
            case Aside::Gone: setDamaged (path, false); break;
            case Aside::NotAFile: reportNotAFile (path); break;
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

    // A damaged file is kept aside first, unless a copy of it is there already.
    if (isDataFileMarkedDamaged (path) && ! keptBeside (path))
    {
        std::string aside;
        int error = 0;
        switch (keepAside (path, aside, error))
        {
            case Aside::Copied:
            case Aside::Moved: reportSetAside (path, aside); break;
            case Aside::Gone: break;
            // Renaming the new file over it replaces only the name, never waiting on it.
            case Aside::NotAFile: reportNotAFile (path); break;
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
    r.toldNotAFile.erase (path);
    return true;
}

void forgetDataFileNotes()
{
    auto& r = registry();
    const std::scoped_lock lock (r.lock);
    r.damaged.clear();
    r.inUse.clear();
    r.toldNotAFile.clear();
    r.failing.clear();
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
    return systemErrorText (error);
}

std::string systemErrorText (int error)
{
    // The system's words are in its locale's encoding, which need not be UTF-8.
    if (const char* words = std::strerror (error); words != nullptr && isValidUtf8 (words))
        return words;
    return "system error " + std::to_string (error);
}

} // namespace mup
