// Installing a verified update on the updater's background thread: the installer opened once and
// verified, the settings backup, then the installer of the platform, always started from an
// argument list through the platform launcher.
#include "update/SettingsBackup.h"
#include "update/Updater.h"
#include "update/detail/PrivateFiles.h"

#include "persistence/Prefs.h"
#include "platform/Clock.h"
#include "platform/Launcher.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <fcntl.h>
#include <sys/statvfs.h>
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
            return text::leftOver (folder.getChildFile (name + ".new"), failure.ofAnotherUser);
        case Step::clearOld:
            return text::leftOver (folder.getChildFile (name + ".old"), failure.ofAnotherUser);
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

// Why the settings could not be backed up into `backups`, for the user.
juce::String whyNotBackedUp (const BackupFailure& failure, const juce::File& backups)
{
    using Step = BackupFailure::Step;
    const auto item = failure.item.getFullPathName();
    const auto folder = backups.getFullPathName();
    switch (failure.step)
    {
        case Step::noFolder:
            return "There Is No Folder To Keep The Settings Backup In";
        case Step::readFolder:
        case Step::readFile:
            return (detail::isNotPermittedError (failure.error) ? "This User Can't Read " + item : item + " Can't Be Read")
                   + ", So The Settings Can't Be Backed Up";
        case Step::makeFolder:
        {
            const auto existing = failure.existing.getFullPathName();
            if (failure.error == ENOTDIR)
                return failure.existing == failure.item ? item + " Is Not A Folder"
                                                        : item + " Can't Be Made, As " + existing + " Is Not A Folder";
            if (detail::isNotPermittedError (failure.error))
                return item + " Can't Be Made In " + existing + ", Which This User Can't Change";
            if (failure.error == EROFS)
                return item + " Can't Be Made In " + existing + ", On A Read-Only File System";
            if (detail::isNoSpaceError (failure.error))
                return text::noSpaceFor ("The Settings Backup", existing);
            return item + " Can't Be Made";
        }
        case Step::write:
            if (detail::isNoSpaceError (failure.error))
                return text::noSpaceFor ("The Settings Backup", folder);
            if (detail::isNotPermittedError (failure.error))
                return "The Settings Can't Be Backed Up In " + folder + ", Which This User Can't Change";
            if (failure.error == EROFS)
                return "The Settings Can't Be Backed Up In " + folder + ", On A Read-Only File System";
            return "The Settings Backup Can't Be Written In " + folder;
        case Step::none:
            break;
    }
    return {};
}

// Why `program` was not started, for the user: `purpose` names what it was to do ("The
// Installer"), `endedText` says what its failing at once means.
juce::String whyNotStarted (const mup::platform::StartFailure& failure, const juce::String& program, const juce::String& purpose,
                            const juce::String& endedText)
{
    using Kind = mup::platform::StartFailure::Kind;
    switch (failure.kind)
    {
        case Kind::cannotRun:
            if (failure.error == ENOENT || failure.error == ENOTDIR)
                return program + " Does Not Exist";
            if (detail::isNotPermittedError (failure.error))
                return "This User May Not Run " + program;
            if (failure.error == ENOEXEC)
                return program + " Is No Program This Computer Can Run";
            return program + " Can't Be Run";
        case Kind::noProcess:
            if (failure.error == EAGAIN)
                return "The System Runs Too Many Processes To Start " + purpose;
            if (failure.error == ENOMEM)
                return "There Isn't Enough Memory To Start " + purpose;
            if (failure.error == EMFILE || failure.error == ENFILE)
                return "Too Many Files Are Open To Start " + purpose;
            break;
        case Kind::failed:
            return endedText;
        case Kind::none:
            break;
    }
    return "The System Could Not Start " + purpose;
}

// What came of handing the verified download over by its path.
struct VerifiedStart
{
    bool alive = false;   // the updater was still there to start it
    bool started = false; // else `why` says why not
    juce::String why;
};

// Runs `start` through `whileAlive`, only while the download's path still leads to the file that was
// verified (the installer opens it by that path). `program` names what `start` runs; `endedText`
// says what its failing at once means.
VerifiedStart startVerified (const detail::DownloadedFile& file, const std::function<bool (const std::function<void()>&)>& whileAlive,
                             const std::function<bool (mup::platform::StartFailure&)>& start, const juce::String& program,
                             const juce::String& endedText)
{
    VerifiedStart result;
    bool moved = false;
    mup::platform::StartFailure failure;
    result.alive = whileAlive ([&] {
        moved = ! file.isStillAtItsPath();
        result.started = ! moved && start (failure);
    });
    if (result.alive && ! result.started)
        result.why = moved ? file.path().getFullPathName() + " Was Moved Or Replaced Before The Installer Could Open It"
                           : whyNotStarted (failure, program, "The Installer", endedText);
    return result;
}

// The settings folders a backup copies: those that exist, the backups folder and what is inside
// it left out.
juce::Array<juce::File> foldersToBackUp (const Updater::Options& options)
{
    const auto folders = options.settingsFolders.isEmpty() ? Updater::defaultSettingsFolders() : options.settingsFolders;
    juce::Array<juce::File> toCopy;
    for (const auto& folder : folders)
        if (folder.isDirectory() && folder != options.backupsDir && ! folder.isAChildOf (options.backupsDir))
            toCopy.add (folder);
    return toCopy;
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

juce::File Updater::backupSettings (juce::String& errorOut, juce::String* reasonOut)
{
    return backupSettings (opts, errorOut, reasonOut);
}

juce::File Updater::backupSettings (const Options& options, juce::String& errorOut, juce::String* reasonOut)
{
    errorOut = {};
    if (reasonOut != nullptr)
        *reasonOut = {};
    const auto toCopy = foldersToBackUp (options);
    const auto& backups = options.backupsDir;
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    if (toCopy.isEmpty())
        return {};

    BackupFailure failure;
    const auto fail = [&] {
        errorOut = text::backupFailed;
        if (reasonOut != nullptr)
            *reasonOut = whyNotBackedUp (failure, backups);
        return juce::File();
    };
    if (backups.getFullPathName().isEmpty())
    {
        failure.step = BackupFailure::Step::noFolder;
        return fail();
    }
    if (! makeFolders (backups, &failure))
        return fail();

    // A second backup in the same minute gets "(2)"; the version's dots are no file extension.
    const auto destination = backups.getNonexistentChildFile (
        backupFolderName (nowInSeconds (options), options.productName, options.version), {}, true);

    for (const auto& folder : toCopy)
    {
        const auto relative = folder.isAChildOf (home) ? folder.getRelativePathFrom (home) : folder.getFileName();
        if (! copyTree (folder, destination.getChildFile (relative), backups, &failure))
        {
            removeItem (destination);
            return fail();
        }
    }

    pruneBackups (backups, destination, options.productName, options.keepBackups);
    return destination;
}

juce::String Updater::backupProblem (const Options& options)
{
    const auto toCopy = foldersToBackUp (options);
    const auto& backups = options.backupsDir;
    if (toCopy.isEmpty())
        return {};

    BackupFailure failure;
    if (backups.getFullPathName().isEmpty())
    {
        failure.step = BackupFailure::Step::noFolder;
        return whyNotBackedUp (failure, backups);
    }

    // The backups folder is made, as makeFolders makes it, in the nearest folder that exists.
    const auto existing = nearestExisting (backups);
    const auto refused = [&] (int error) {
        failure.step = existing == backups ? BackupFailure::Step::write : BackupFailure::Step::makeFolder;
        failure.item = backups;
        failure.existing = existing;
        failure.error = error;
        return whyNotBackedUp (failure, backups);
    };
    if (! existing.isDirectory())
    {
        failure = { BackupFailure::Step::makeFolder, backups, existing, ENOTDIR };
        return whyNotBackedUp (failure, backups);
    }
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    const auto path = existing.getFullPathName().toStdString();
    struct statvfs fileSystem
    {
    };
    if (::statvfs (path.c_str(), &fileSystem) == 0 && (fileSystem.f_flag & ST_RDONLY) != 0)
        return refused (EROFS);
    if (::faccessat (AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return refused (errno);
#endif

    std::int64_t needed = 0;
    for (const auto& folder : toCopy)
        if (! canCopyTree (folder, backups, needed, &failure))
            return whyNotBackedUp (failure, backups);

    std::uint64_t device = 0;
    const auto free = detail::freeBytesNear (backups, device);
    if (free >= 0 && needed > free)
        return text::noSpaceFor ("The Settings Backup", backups.getFullPathName(), needed, free);
    return {};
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
    juce::String notOpened;
    const auto file = detail::DownloadedFile::open (job.installer, &notOpened);
    if (file == nullptr)
        return InstallOutcome::failed (text::damaged, notOpened);
    const auto digest = file->sha512 (&cancellation);
    if (cancellation.isCancelled())
        return InstallOutcome::gone();
    if (digest.isEmpty() || job.sha512.isEmpty() || ! digest.equalsIgnoreCase (job.sha512))
        return InstallOutcome::failed (text::damaged, digest.isEmpty() ? job.installer.getFullPathName() + " Can't Be Read"
                                                                       : job.installer.getFullPathName() + " Was Changed After It Was Downloaded");

    // Only the kind of installer this system installs is ever started; the download refuses any
    // other, so this holds unless the folder's content changed meanwhile.
    const auto extension = job.installer.getFileExtension().toLowerCase();
    if (extension.isEmpty() || extension != installerExtension (job.options.os))
        return InstallOutcome::failed (text::noDownload);

    beginInstalling();
    // A backup that fails keeps the download: the next check finds what stands in the way of the
    // backup, and offers the restart again only once nothing does.
    juce::String backupError, backupReason;
    backupSettings (job.options, backupError, &backupReason);
    if (backupError.isNotEmpty())
        return InstallOutcome::failed (text::backupFailed, backupReason);
    if (cancellation.isCancelled())
        return InstallOutcome::gone();

    auto outcome = extension == ".zip"   ? installArchive (job, *file, progress, cancellation, whileAlive)
                   : extension == ".pkg" ? installPackage (job, *file, whileAlive)
                                         : installProgram (job, *file, whileAlive);
    // A verified update that could not be put in place or started is not offered again as it was:
    // the cause may lie in what was downloaded, so the next check looks again and downloads it
    // afresh. It goes from the folder it was opened in, whatever its path leads to by now.
    if (outcome.error == text::installFailed || outcome.error == text::cantStart)
    {
        file->remove();
        outcome.droppedDownload = true;
    }
    return outcome;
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

    const auto installer = file.path().getFullPathName();
    const auto start = startVerified (
        file, whileAlive, [&] (auto& failure) { return mup::platform::launcher().startProgram (arguments, &failure); }, installer,
        installer + " Ended With A Failure As Soon As It Started");
    if (! start.alive)
        return InstallOutcome::gone();
    return start.started ? InstallOutcome::started() : InstallOutcome::failed (text::cantStart, start.why);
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
    const auto handedOver = startVerified (
        file, whileAlive, [&] (auto& failure) { return mup::platform::launcher().startInstaller (start, &failure); },
        start.program[0], "The Installer Could Not Open " + package);
    if (! handedOver.alive)
        return InstallOutcome::gone();
    return handedOver.started ? InstallOutcome::started() : InstallOutcome::failed (text::cantStart, handedOver.why);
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
        detail::UnpackFailure failure;
        unpacked = detail::unpackBeside (
            file, "unpacked-" + juce::File::createLegalFileName (job.latest), options.maxUnpackedBytes,
            [&] (double share) { progress.store ((float) share); }, &cancellation, &failure);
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
            mup::platform::StartFailure notStarted;
            if (! mup::platform::launcher().startWhenGone (start, &notStarted))
            {
                forgetInstalling (options);
                if (hadOne)
                    folder->putBack (name);
                outcome.error = text::cantStart;
                outcome.reason = whyNotStarted (notStarted, target.getFullPathName(), "The New " + options.productName,
                                                "The New " + options.productName + " Ended With A Failure As Soon As It Started");
                return;
            }
            installed = true;
            outcome.quitNow = true;
        }

        if (installed)
            file.remove();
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
