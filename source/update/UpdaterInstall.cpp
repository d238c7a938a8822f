// Installing a verified update: the settings backup first, then the installer of the platform,
// always started from an argument list through the platform launcher.
#include "update/SettingsBackup.h"
#include "update/Updater.h"

#include "persistence/Prefs.h"
#include "platform/Clock.h"
#include "platform/Launcher.h"

#include <filesystem>
#include <system_error>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <unistd.h>
#endif

namespace mup::update
{
namespace fs = std::filesystem;

namespace
{
std::int64_t nowInSeconds (const Updater::Options& options)
{
    return options.now ? options.now() : mup::platform::wallClock().secondsSinceEpoch();
}

// Rename, or copy and delete when the two places are on different file systems.
bool moveItem (const juce::File& from, const juce::File& to)
{
    const fs::path a (from.getFullPathName().toStdString()), b (to.getFullPathName().toStdString());
    std::error_code error;
    fs::rename (a, b, error);
    if (! error)
        return true;
    error.clear();
    fs::copy (a, b, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (error)
    {
        std::error_code ignored;
        fs::remove_all (b, ignored);
        return false;
    }
    fs::remove_all (a, error);
    return true;
}

void removeItem (const juce::File& item)
{
    std::error_code ignored;
    fs::remove_all (item.getFullPathName().toStdString(), ignored);
}

// Puts `fresh` where `target` is, keeping the current one as "<name>.old" until the move has
// succeeded, and putting it back when it has not.
bool swapInto (const juce::File& fresh, const juce::File& target)
{
    const auto old = target.getSiblingFile (target.getFileName() + ".old");
    removeItem (old);
    const bool hadTarget = fs::exists (fs::symlink_status (target.getFullPathName().toStdString()));
    if (hadTarget && ! moveItem (target, old))
        return false;
    if (! moveItem (fresh, target))
    {
        if (hadTarget)
            moveItem (old, target);
        return false;
    }
    removeItem (old);
    return true;
}

// The first entry named `name` anywhere below `folder`, without following links.
juce::File findNamed (const juce::File& folder, const juce::String& name, int whatToLookFor)
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", whatToLookFor, juce::File::FollowSymlinks::no))
        if (entry.getFile().getFileName() == name)
            return entry.getFile();
    return {};
}

// Waits (at most a minute) until this process has gone before starting the new program, which
// would otherwise find the running instance and quit at once. The script is fixed; the process
// id and the path reach it as its own arguments, never as script text.
constexpr const char* kRestartScript =
    "i=0; while kill -0 \"$1\" 2>/dev/null && [ \"$i\" -lt 300 ]; do sleep 0.2; i=$((i+1)); done; exec \"$2\"";

// Opens the package, waits until its installer window has closed, then reopens the application.
constexpr const char* kPackageScript = "/usr/bin/open -W \"$1\"; sleep 1; /usr/bin/open \"$2\"";
} // namespace

//==============================================================================
juce::Array<juce::File> Updater::defaultSettingsFolders() const
{
    juce::Array<juce::File> roots;
    const auto dataFolder = mup::prefsDir();
    if (! dataFolder.empty())
        roots.add (juce::File (juce::String (dataFolder)).getParentDirectory());
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    if (home.getFullPathName().isNotEmpty() && home != juce::File ("/"))
        roots.add (home.getChildFile ("Library").getChildFile ("Application Support"));

    juce::Array<juce::File> folders;
    for (const auto& root : roots)
        for (const char* name : { "MUP_Chords", "MUP_Pellow", "MUP_Drovik" })
        {
            const auto folder = root.getChildFile (name);
            if (folder.isDirectory() && ! folders.contains (folder))
                folders.add (folder);
        }
    return folders;
}

juce::File Updater::backupSettings (juce::String& errorOut)
{
    errorOut = {};
    const auto folders = opts.settingsFolders.isEmpty() ? defaultSettingsFolders() : opts.settingsFolders;
    const auto& backups = opts.backupsDir;
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    juce::Array<juce::File> toCopy;
    for (const auto& folder : folders)
        if (folder.isDirectory() && folder != backups && ! folder.isAChildOf (backups))
            toCopy.add (folder);
    if (toCopy.isEmpty())
        return {};
    if (backups.getFullPathName().isEmpty())
    {
        errorOut = text::backupFailed;
        return {};
    }

    // A second backup in the same minute gets "(2)"; the version's dots are no file extension.
    const auto destination = backups.getNonexistentChildFile (
        backupFolderName (nowInSeconds (opts), opts.productName, opts.version), {}, true);

    bool ok = true;
    for (const auto& folder : toCopy)
    {
        const auto relative = folder.isAChildOf (home) ? folder.getRelativePathFrom (home) : folder.getFileName();
        ok = copyTree (folder, destination.getChildFile (relative), backups) && ok;
    }
    if (! ok)
    {
        removeItem (destination);
        errorOut = text::backupFailed;
        return {};
    }

    pruneBackups (backups, destination, opts.productName, opts.keepBackups);
    return destination;
}

//==============================================================================
void Updater::fail (const juce::String& message)
{
    error = message;
    currentState = State::Error;
    changed();
}

bool Updater::startInstaller (const juce::StringArray& arguments)
{
    if (mup::platform::launcher().startProgram (arguments))
        return true;
    fail (text::cantStart);
    return false;
}

bool Updater::installAndQuit()
{
    if (currentState != State::Ready || ! installer.existsAsFile())
        return false;

    // The file sat in the download folder since it was checked; only the same bytes are started.
    if (manifest.sha512.isEmpty() || ! sha512Of (installer).equalsIgnoreCase (manifest.sha512))
    {
        fail (text::damaged);
        return false;
    }

    juce::String backupError;
    backupSettings (backupError);
    if (backupError.isNotEmpty())
    {
        fail (backupError);
        return false;
    }

    const auto extension = installer.getFileExtension().toLowerCase();
    if (extension == ".zip" && opts.os == "linux")
        return installLinuxArchive();
    if (extension == ".pkg")
        return installPackage();
    if (extension == ".exe")
    {
        juce::StringArray arguments { installer.getFullPathName() };
        if (opts.isPlugin)
            arguments.add ("/SP-");
        else
            arguments.addArray ({ "/SILENT", "/SP-", "/NOCANCEL", "/CLOSEAPPLICATIONS" });
        if (hasCustomVst3Folder())
            arguments.add ("/VST3DIR=" + vst3Folder().getFullPathName());
        return startInstaller (arguments);
    }

    if (! mup::platform::launcher().revealFile (installer))
        fail (text::cantStart);
    return false;
}

bool Updater::installPackage()
{
    if (! opts.isPlugin)
    {
        auto app = juce::File ("/Applications").getChildFile (opts.productName + ".app");
        if (! app.isDirectory())
            app = juce::File::getSpecialLocation (juce::File::currentApplicationFile);
        if (mup::platform::launcher().startProgram (
                { "/bin/sh", "-c", kPackageScript, "mup-update", installer.getFullPathName(), app.getFullPathName() }))
            return true;
    }
    if (mup::platform::launcher().openFile (installer))
        return true;
    fail (text::cantStart);
    return false;
}

bool Updater::installLinuxArchive()
{
    const auto unpacked = opts.downloadDir.getChildFile ("unpacked-" + juce::File::createLegalFileName (manifest.latest));
    removeItem (unpacked);
    auto finish = [&] (bool result) {
        removeItem (unpacked);
        return result;
    };

    {
        juce::ZipFile archive (installer);
        if (archive.getNumEntries() == 0 || ! unpacked.createDirectory()
            || archive.uncompressTo (unpacked, true).failed())
        {
            fail (text::installFailed);
            return finish (false);
        }
    }

    bool installed = false;
    const auto bundle = findNamed (unpacked, opts.productName + ".vst3", juce::File::findDirectories);
    if (bundle.isDirectory() && offersVst3Folder())
    {
        const auto folder = vst3Folder();
        const auto current = folder.getChildFile (bundle.getFileName());
        if ((current.exists() || hasCustomVst3Folder()) && folder.createDirectory() && swapInto (bundle, current))
            installed = true;
    }

    bool started = false;
    if (! opts.isPlugin)
    {
        const auto program = findNamed (unpacked, opts.productName, juce::File::findFiles);
        if (program.existsAsFile() && swapInto (program, opts.executableFile))
        {
            installed = true;
            opts.executableFile.setExecutePermission (true);
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
            const auto self = juce::String ((juce::int64)::getpid());
#else
            const auto self = juce::String();
#endif
            started = mup::platform::launcher().startProgram (
                { "/bin/sh", "-c", kRestartScript, "mup-restart", self, opts.executableFile.getFullPathName() });
            if (! started)
                fail (text::cantStart);
        }
        else
        {
            fail (text::installFailed);
        }
    }

    if (installed)
        installer.deleteFile();
    return finish (started);
}

//==============================================================================
bool Updater::offersVst3Folder() const { return opts.os != "mac" && opts.productId != "drovik"; }

juce::File Updater::defaultVst3Folder() const
{
    if (opts.os == "win")
        return juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory)
            .getChildFile ("Common Files")
            .getChildFile ("VST3");
    if (opts.os == "mac")
        return juce::File ("/Library/Audio/Plug-Ins/VST3");
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3");
}

bool Updater::hasCustomVst3Folder() const
{
    if (! offersVst3Folder())
        return false;
    const auto value = loadSettings()["vst3_folder"];
    return value.isString() && juce::File::isAbsolutePath (value.toString());
}

juce::File Updater::vst3Folder() const
{
    return hasCustomVst3Folder() ? juce::File (loadSettings()["vst3_folder"].toString()) : defaultVst3Folder();
}

void Updater::setVst3Folder (const juce::File& folder)
{
    const bool none = folder.getFullPathName().isEmpty() || folder == defaultVst3Folder();
    storeSetting ("vst3_folder", none ? juce::String() : folder.getFullPathName());
    changed();
}
} // namespace mup::update
