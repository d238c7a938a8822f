// Installing a verified update on the updater's background thread: the installer opened once and
// verified, the settings backup, then the installer of the platform, always started from an
// argument list through the platform launcher.
#include "update/SettingsBackup.h"
#include "update/Updater.h"
#include "update/detail/PrivateFiles.h"

#include "persistence/Prefs.h"
#include "platform/Clock.h"
#include "platform/Launcher.h"

#include <filesystem>
#include <system_error>

namespace mup::update
{
namespace fs = std::filesystem;

namespace
{
std::int64_t nowInSeconds (const Updater::Options& options)
{
    return options.now ? options.now() : mup::platform::wallClock().secondsSinceEpoch();
}

void removeItem (const juce::File& item)
{
    std::error_code ignored;
    fs::remove_all (item.getFullPathName().toStdString(), ignored);
}

// A failing package (the installer cannot open it) makes the opener fail at once; one still
// running after this long has its window up.
constexpr int kPackageSettleMs = 1000;
// The installer's window has closed: the application, which quit meanwhile, comes back after this.
constexpr int kReopenPauseMs = 1000;
// A new program that cannot run (built for another processor, a library missing) ends within this
// time; then the program it replaced is put back and started instead.
constexpr int kReplacementSettleMs = 3000;

// Why the archive could not be unpacked into `folder`, for the user.
juce::String whyNotUnpacked (const detail::UnpackFailure& failure, const juce::File& folder, std::int64_t limit)
{
    using Kind = detail::UnpackFailure::Kind;
    switch (failure.kind)
    {
        case Kind::notAnArchive:
            return "The Downloaded Update Is No Archive This Version Can Unpack";
        case Kind::tooLarge:
            return "The Update Unpacks To More Than " + juce::File::descriptionOfSizeInBytes (limit);
        case Kind::unsafeEntry:
            return "The Update Holds " + failure.entry + ", Which Can't Be Unpacked Safely";
        case Kind::twice:
            return "The Update Holds " + failure.entry + " More Than Once";
        case Kind::noSpace:
            return text::noSpaceFor ("The Unpacked Update", folder.getFullPathName());
        case Kind::cantWrite:
            return "The Update Can't Be Unpacked In " + folder.getFullPathName();
        case Kind::none:
        case Kind::cancelled:
            break;
    }
    return {};
}

// Why `name` could not be replaced in `folder`, for the user.
juce::String whyNotReplaced (const detail::ReplaceFailure& failure, const juce::File& folder, const juce::String& name)
{
    using Step = detail::ReplaceFailure::Step;
    const auto path = folder.getFullPathName();
    switch (failure.step)
    {
        case Step::clearStaged:
            return text::leftOver (folder.getChildFile (name + ".new"));
        case Step::clearOld:
            return text::leftOver (folder.getChildFile (name + ".old"));
        case Step::stage:
            if (failure.isNoSpace())
                return text::noSpaceFor ("The New " + name, path);
            return "The New " + name + " Can't Be Written In " + path;
        case Step::swap:
            if (failure.isNoSpace())
                return text::noSpaceFor ("The New " + name, path);
            if (failure.isNotPermitted())
                return text::mayNotRename (name, path);
            return name + " In " + path + " Can't Be Replaced";
        case Step::source:
            return "The Unpacked " + name + " Was Changed Before It Was Installed";
        case Step::none:
            break;
    }
    return {};
}
} // namespace

//==============================================================================
juce::Array<juce::File> Updater::defaultSettingsFolders()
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

juce::File Updater::backupSettings (juce::String& errorOut) { return backupSettings (opts, errorOut); }

juce::File Updater::backupSettings (const Options& options, juce::String& errorOut)
{
    errorOut = {};
    const auto folders = options.settingsFolders.isEmpty() ? defaultSettingsFolders() : options.settingsFolders;
    const auto& backups = options.backupsDir;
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
        backupFolderName (nowInSeconds (options), options.productName, options.version), {}, true);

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

    pruneBackups (backups, destination, options.productName, options.keepBackups);
    return destination;
}

//==============================================================================
void Updater::fail (const juce::String& message)
{
    error = message;
    currentState = State::Error;
    changed();
}

Updater::InstallOutcome Updater::install (const InstallJob& job, std::atomic<float>& progress, const Cancellation& cancellation,
                                          const std::function<void()>& beginInstalling, const WhileAlive& whileAlive)
{
    // Everything below reads this one opened file: the digest is of the bytes that are unpacked
    // or handed over, whatever is done to its name meanwhile.
    const auto file = detail::DownloadedFile::open (job.installer);
    if (file == nullptr)
        return InstallOutcome::failed (text::damaged);
    const auto digest = file->sha512 (&cancellation);
    if (cancellation.isCancelled())
        return InstallOutcome::gone();
    if (digest.isEmpty() || job.sha512.isEmpty() || ! digest.equalsIgnoreCase (job.sha512))
        return InstallOutcome::failed (text::damaged);

    // Only the kind of installer this system installs is ever started; the download refuses any
    // other, so this holds unless the folder's content changed meanwhile.
    const auto extension = job.installer.getFileExtension().toLowerCase();
    if (extension.isEmpty() || extension != installerExtension (job.options.os))
        return InstallOutcome::failed (text::noDownload);

    beginInstalling();
    juce::String backupError;
    backupSettings (job.options, backupError);
    if (backupError.isNotEmpty())
        return InstallOutcome::failed (text::backupFailed);
    if (cancellation.isCancelled())
        return InstallOutcome::gone();

    if (extension == ".zip")
        return installArchive (job, *file, progress, cancellation, whileAlive);
    if (extension == ".pkg")
        return installPackage (job, *file, whileAlive);
    return installProgram (job, *file, whileAlive);
}

Updater::InstallOutcome Updater::installProgram (const InstallJob& job, const detail::DownloadedFile& file,
                                                 const WhileAlive& whileAlive)
{
    juce::StringArray arguments { file.path().getFullPathName() };
    if (job.options.isPlugin)
        arguments.add ("/SP-");
    else
        arguments.addArray ({ "/SILENT", "/SP-", "/NOCANCEL", "/CLOSEAPPLICATIONS" });
    if (job.customVst3Folder)
        arguments.add ("/VST3DIR=" + job.vst3Folder.getFullPathName());

    bool started = false;
    if (! whileAlive ([&] { started = file.isStillAtItsPath() && mup::platform::launcher().startProgram (arguments); }))
        return InstallOutcome::gone();
    return started ? InstallOutcome::started() : InstallOutcome::failed (text::cantStart);
}

Updater::InstallOutcome Updater::installPackage (const InstallJob& job, const detail::DownloadedFile& file,
                                                 const WhileAlive& whileAlive)
{
    // The opener itself is started, never a shell around it, so a missing opener or a package the
    // installer refuses shows as a failed start while the application is still open.
    mup::platform::InstallerStart start;
    start.settleMs = kPackageSettleMs;
    const auto package = file.path().getFullPathName();
    if (job.options.isPlugin)
    {
        // Returns once the installer has the package; the host application stays as it is.
        start.program = { "/usr/bin/open", package };
    }
    else
    {
        auto app = juce::File ("/Applications").getChildFile (job.options.productName + ".app");
        if (! app.isDirectory())
            app = juce::File::getSpecialLocation (juce::File::currentApplicationFile);
        // Waits until the installer's window has closed, then reopens the application.
        start.program = { "/usr/bin/open", "-W", package };
        start.afterwards = { "/usr/bin/open", app.getFullPathName() };
        start.pauseMs = kReopenPauseMs;
    }

    // The installer opens the package by its path: only while that still names the verified
    // file, in folders nobody else can change, is it handed over.
    bool started = false;
    if (! whileAlive ([&] { started = file.isStillAtItsPath() && mup::platform::launcher().startInstaller (start); }))
        return InstallOutcome::gone();
    return started ? InstallOutcome::started() : InstallOutcome::failed (text::cantStart);
}

Updater::InstallOutcome Updater::installArchive (const InstallJob& job, const detail::DownloadedFile& file,
                                                 std::atomic<float>& progress, const Cancellation& cancellation,
                                                 const WhileAlive& whileAlive)
{
    using Kind = detail::UnpackedFolder::Kind;
    const auto& options = job.options;

    // Unpacked into a folder that stays open: the program and the plug-in are found in it and
    // moved out of it from that open folder, whatever becomes of the folders above it meanwhile.
    // The folder goes with `unpacked`.
    std::unique_ptr<detail::UnpackedFolder> unpacked;
    {
        const auto archive = file.read();
        detail::UnpackFailure failure;
        unpacked = detail::unpackArchive (
            *archive, options.downloadDir.getChildFile ("unpacked-" + juce::File::createLegalFileName (job.latest)),
            options.maxUnpackedBytes, [&] (double share) { progress.store ((float) share); }, &cancellation, &failure);
        if (cancellation.isCancelled())
            return InstallOutcome::gone();
        if (unpacked == nullptr)
            return InstallOutcome::failed (text::installFailed, whyNotUnpacked (failure, options.downloadDir, options.maxUnpackedBytes));
    }

    // Only a plain file or folder is ever installed, never a link out of the archive; an archive
    // that holds either twice is refused, as nobody can tell which copy was meant.
    bool bundleTwice = false, programTwice = false;
    const auto bundleName = options.productName + ".vst3";
    const auto bundle = unpacked->find (bundleName, Kind::folder, bundleTwice);
    const auto program = options.isPlugin ? juce::String() : unpacked->find (options.productName, Kind::file, programTwice);
    if (bundleTwice || programTwice)
        return InstallOutcome::failed (text::installFailed,
                                       "The Update Holds " + (programTwice ? options.productName : bundleName) + " More Than Once");

    // What replaces installed files runs whole or not at all: an updater that goes meanwhile waits.
    InstallOutcome outcome;
    const bool alive = whileAlive ([&] {
        bool installed = false;
        if (bundle.isNotEmpty() && job.vst3Folder.getFullPathName().isNotEmpty()
            && (job.vst3Folder.getChildFile (bundleName).exists() || job.customVst3Folder) && job.vst3Folder.createDirectory())
        {
            const auto folder = detail::InstallFolder::open (job.vst3Folder);
            bool hadOne = false;
            if (folder != nullptr && folder->replace (*unpacked, bundle, Kind::folder, bundleName, false, hadOne))
            {
                folder->removeOld (bundleName);
                installed = true;
            }
        }

        if (! options.isPlugin)
        {
            // The program it replaces stays as ".old" until the new one has started.
            const auto& target = options.executableFile;
            const auto name = target.getFileName();
            const auto where = target.getParentDirectory();
            const auto folder = detail::InstallFolder::open (where);
            bool hadOne = false;
            detail::ReplaceFailure failure;
            if (program.isEmpty() || folder == nullptr || ! folder->replace (*unpacked, program, Kind::file, name, true, hadOne, &failure))
            {
                outcome.error = text::installFailed;
                if (program.isEmpty())
                    outcome.reason = "The Update Holds No " + options.productName;
                else if (folder == nullptr)
                    outcome.reason = where.getFullPathName() + " Can't Be Opened";
                else
                    outcome.reason = whyNotReplaced (failure, where, name);
                return;
            }
            // The new program would find this one running and quit at once: it starts once this
            // process has gone.
            mup::platform::ReplacementStart start;
            start.waitFor = job.processId;
            start.program = { target.getFullPathName() };
            start.previous = hadOne ? target.getSiblingFile (name + ".old") : juce::File();
            start.settleMs = kReplacementSettleMs;
            // Should the new program fail to start, this one is put back and started again: it
            // then knows not to offer this version any more.
            if (hadOne)
                noteInstalling (options, job.latest, start.previous);
            if (! mup::platform::launcher().startWhenGone (start))
            {
                forgetInstalling (options);
                if (hadOne)
                    folder->putBack (name);
                outcome.error = text::cantStart;
                return;
            }
            installed = true;
            outcome.quitNow = true;
        }

        if (installed)
            file.path().deleteFile();
    });
    return alive ? outcome : InstallOutcome::gone();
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
