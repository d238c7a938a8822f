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

fs::file_type typeOf (const juce::File& item)
{
    std::error_code error;
    return fs::symlink_status (item.getFullPathName().toStdString(), error).type();
}

// Puts `fresh` where `target` is, keeping the current one as "<name>.old" until the move has
// succeeded, and putting it back when it has not. `fresh` must be of the `kind` expected: a link
// would put whatever it points at in the program's place.
bool swapInto (const juce::File& fresh, const juce::File& target, fs::file_type kind)
{
    if (typeOf (fresh) != kind)
        return false;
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

// The first entry named `name` anywhere below `folder` that is a plain file or folder: an archive
// may hold links, and a link is never installed, nor followed to what it points at.
juce::File findNamed (const juce::File& folder, const juce::String& name, int whatToLookFor)
{
    const auto wanted = whatToLookFor == juce::File::findDirectories ? fs::file_type::directory : fs::file_type::regular;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", whatToLookFor, juce::File::FollowSymlinks::no))
        if (entry.getFile().getFileName() == name && typeOf (entry.getFile()) == wanted)
            return entry.getFile();
    return {};
}

// A failing package (the installer cannot open it) makes the opener fail at once; one still
// running after this long has its window up.
constexpr int kPackageSettleMs = 1000;
// The installer's window has closed: the application, which quit meanwhile, comes back after this.
constexpr int kReopenPauseMs = 1000;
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

void Updater::finishInstall (const juce::String& digest, const std::function<void (bool)>& done)
{
    checking = false;
    currentState = State::Ready;

    // The file sat in the download folder since it was checked; only the same bytes are started.
    bool quitNow = false;
    if (digest.isEmpty() || manifest.sha512.isEmpty() || ! digest.equalsIgnoreCase (manifest.sha512))
    {
        fail (text::damaged);
    }
    else
    {
        quitNow = install();
        // A failure has announced itself; otherwise the state left Verifying unannounced.
        if (currentState != State::Error)
            changed();
    }

    if (done)
        done (quitNow);
}

bool Updater::install()
{
    // Only the kind of installer this system installs is ever started; the download refuses any
    // other, so this holds unless the folder's content changed meanwhile.
    const auto extension = installer.getFileExtension().toLowerCase();
    if (extension.isEmpty() || extension != installerExtension (opts.os))
    {
        fail (text::noDownload);
        return false;
    }

    juce::String backupError;
    backupSettings (backupError);
    if (backupError.isNotEmpty())
    {
        fail (backupError);
        return false;
    }

    if (extension == ".zip")
        return installLinuxArchive();
    if (extension == ".pkg")
        return installPackage();

    juce::StringArray arguments { installer.getFullPathName() };
    if (opts.isPlugin)
        arguments.add ("/SP-");
    else
        arguments.addArray ({ "/SILENT", "/SP-", "/NOCANCEL", "/CLOSEAPPLICATIONS" });
    if (hasCustomVst3Folder())
        arguments.add ("/VST3DIR=" + vst3Folder().getFullPathName());
    return startInstaller (arguments);
}

bool Updater::installPackage()
{
    // The opener itself is started, never a shell around it, so a missing opener or a package the
    // installer refuses shows as a failed start while the application is still open.
    mup::platform::InstallerStart start;
    start.settleMs = kPackageSettleMs;
    if (opts.isPlugin)
    {
        // Returns once the installer has the package; the host application stays as it is.
        start.program = { "/usr/bin/open", installer.getFullPathName() };
    }
    else
    {
        auto app = juce::File ("/Applications").getChildFile (opts.productName + ".app");
        if (! app.isDirectory())
            app = juce::File::getSpecialLocation (juce::File::currentApplicationFile);
        // Waits until the installer's window has closed, then reopens the application.
        start.program = { "/usr/bin/open", "-W", installer.getFullPathName() };
        start.afterwards = { "/usr/bin/open", app.getFullPathName() };
        start.pauseMs = kReopenPauseMs;
    }
    if (mup::platform::launcher().startInstaller (start))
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
    if (bundle.getFullPathName().isNotEmpty() && offersVst3Folder())
    {
        const auto folder = vst3Folder();
        const auto current = folder.getChildFile (bundle.getFileName());
        if ((current.exists() || hasCustomVst3Folder()) && folder.createDirectory()
            && swapInto (bundle, current, fs::file_type::directory))
            installed = true;
    }

    bool started = false;
    if (! opts.isPlugin)
    {
        // Only a regular file ever replaces the program: never a link out of the archive.
        const auto program = findNamed (unpacked, opts.productName, juce::File::findFiles);
        if (swapInto (program, opts.executableFile, fs::file_type::regular))
        {
            installed = true;
            opts.executableFile.setExecutePermission (true);
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
            const int self = (int) ::getpid();
#else
            const int self = 0;
#endif
            // The new program would find this one running and quit at once: it starts once this
            // process has gone.
            started = mup::platform::launcher().startWhenGone (self, { opts.executableFile.getFullPathName() });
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
