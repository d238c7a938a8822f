// Installing a verified update on the updater's background thread: the installer opened once and
// verified, the settings backup, then the installer of the platform, always started from an
// argument list through the platform launcher.
#include "update/SettingsBackup.h"
#include "update/Updater.h"
#include "update/detail/Archive.h"
#include "update/detail/Download.h"
#include "update/detail/InstallFolder.h"
#include "update/detail/OpenFolders.h"
#include "update/detail/PrivateFolder.h"
#include "update/detail/ReadablePaths.h"

#include "persistence/Prefs.h"
#include "platform/Clock.h"
#include "platform/Launcher.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace mup::update
{
namespace
{
std::int64_t nowInSeconds (const Updater::Options& options)
{
    return options.now ? options.now() : mup::platform::wallClock().secondsSinceEpoch();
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
            return "The Update Holds " + detail::readableText (failure.entry) + ", Which Can't Be Unpacked Safely";
        case Kind::twice:
            return "The Update Holds " + detail::readableText (failure.entry) + " More Than Once";
        case Kind::noSpace:
            return text::noSpaceFor ("The Unpacked Update", detail::readablePath (folder));
        case Kind::cantWrite:
            return "The Update Can't Be Unpacked In " + detail::readablePath (folder);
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
    const auto path = detail::readablePath (folder);
    switch (failure.step)
    {
        case Step::clearStaged:
            return text::leftOver (detail::readablePath (folder.getChildFile (name + ".new")), failure.ofAnotherUser);
        case Step::clearOld:
            return text::leftOver (detail::readablePath (folder.getChildFile (name + ".old")), failure.ofAnotherUser);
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

// The system's own words for an error number.
juce::String systemWords (int error) { return juce::String (std::generic_category().message (error)); }

// Why the settings could not be backed up into `backups`, for the user: the file or folder at fault,
// and what the system said of it.
juce::String whyNotBackedUp (const BackupFailure& failure, const std::filesystem::path& backups)
{
    using Step = BackupFailure::Step;
    const auto item = detail::readablePath (failure.item);
    const auto folder = detail::readablePath (backups);
    const auto noRoomIn = [&failure] (const juce::String& where) {
        return failure.noFileEntries ? text::noFileEntriesFor ("The Settings Backup", where) : text::noSpaceFor ("The Settings Backup", where);
    };
    switch (failure.step)
    {
        case Step::noFolder:
            return "There Is No Folder To Keep The Settings Backup In";
        case Step::backupsFolder:
        {
            if (failure.reason == detail::cantMakeFolder && failure.error != 0)
            {
                const auto parent = detail::readablePath (failure.item.parent_path());
                if (detail::isNotPermittedError (failure.error))
                    return item + " Can't Be Made In " + parent + ", Which This User Can't Change";
                if (failure.error == EROFS)
                    return item + " Can't Be Made In " + parent + ", On A Read-Only File System";
                if (detail::isNoSpaceError (failure.error))
                    return noRoomIn (parent);
                return item + " Can't Be Made: " + systemWords (failure.error);
            }
            if (failure.reason == detail::notAFolder && failure.item != backups)
                return folder + " Can't Be Made, As " + item + " Is Not A Folder";
            return item + " " + failure.reason
                   + (failure.item == backups ? juce::String (", So The Settings Can't Be Backed Up There")
                                              : ", So The Settings Can't Be Backed Up In " + folder);
        }
        case Step::readFolder:
        case Step::readFile:
            return (detail::isNotPermittedError (failure.error) ? "This User Can't Read " + item
                                                                : item + " Can't Be Read (" + systemWords (failure.error) + ")")
                   + ", So The Settings Can't Be Backed Up";
        case Step::noSpace:
            return text::noSpaceFor ("The Settings Backup", folder, failure.needed, failure.free);
        case Step::write:
            if (detail::isNoSpaceError (failure.error))
                return noRoomIn (folder);
            if (detail::isNotPermittedError (failure.error))
                return "The Settings Can't Be Backed Up In " + folder + ", Which This User Can't Change";
            if (failure.error == EROFS)
                return "The Settings Can't Be Backed Up In " + folder + ", On A Read-Only File System";
            if (item.isEmpty())
                return "The Settings Backup Can't Be Made In " + folder + ": " + systemWords (failure.error);
            return item + " Can't Be Copied Into " + folder + ": " + systemWords (failure.error);
        case Step::lostFiles:
            return "Files Were Removed From The Settings Backup In " + folder + " While It Was Made";
        case Step::cancelled:
            return "The Settings Backup Was Stopped";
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
        result.why = moved ? detail::readablePath (file.path()) + " Was Moved Or Replaced Before The Installer Could Open It"
                           : whyNotStarted (failure, program, "The Installer", endedText);
    return result;
}

// The backup the install makes, and the one the check before it tries (`trial`) and removes again:
// made alike, so that whatever would make the backup fail, the check meets too.
std::filesystem::path backUpSettings (const Updater::Options& options, bool trial, BackupFailure& failure,
                                      const Cancellation* cancellation)
{
    const auto folders = options.settingsFolders.empty() ? Updater::defaultSettingsFolders() : options.settingsFolders;
    return makeBackup (folders, options.backupsDir, detail::homeFolderPath(), options.productName,
                       backupFolderName (nowInSeconds (options), options.productName, options.version), trial, failure,
                       cancellation);
}
} // namespace

//==============================================================================
std::vector<std::filesystem::path> Updater::defaultSettingsFolders()
{
    // By the paths' exact bytes, as the system names the folders.
    std::vector<std::string> roots;
    if (const auto dataFolder = mup::prefsDir(); ! dataFolder.empty())
        roots.push_back (std::filesystem::path (dataFolder).parent_path().native());
    if (const auto home = detail::homeFolderPath(); ! home.empty())
        roots.push_back (home.native() + "/Library/Application Support");

    std::vector<std::filesystem::path> folders;
    for (const auto& root : roots)
        for (const char* name : { "MUP_Chords", "MUP_Pellow", "MUP_Drovik" })
        {
            const auto folder = std::filesystem::path (root) / name;
            std::error_code error;
            if (std::filesystem::is_directory (folder, error) && std::find (folders.begin(), folders.end(), folder) == folders.end())
                folders.push_back (folder);
        }
    return folders;
}

std::filesystem::path Updater::backupSettings (juce::String& errorOut, juce::String* reasonOut)
{
    return backupSettings (opts, errorOut, reasonOut);
}

std::filesystem::path Updater::backupSettings (const Options& options, juce::String& errorOut, juce::String* reasonOut,
                                               const Cancellation* cancellation)
{
    errorOut = {};
    if (reasonOut != nullptr)
        *reasonOut = {};
    BackupFailure failure;
    const auto made = backUpSettings (options, false, failure, cancellation);
    if (failure.step != BackupFailure::Step::none)
    {
        errorOut = text::backupFailed;
        if (reasonOut != nullptr)
            *reasonOut = whyNotBackedUp (failure, options.backupsDir);
        return {};
    }
    if (! made.empty())
        pruneBackups (options.backupsDir, made, options.productName, options.keepBackups);
    return made;
}

juce::String Updater::backupProblem (const Options& options, const Cancellation* cancellation)
{
    BackupFailure failure;
    backUpSettings (options, true, failure, cancellation);
    if (failure.step == BackupFailure::Step::none || failure.step == BackupFailure::Step::cancelled)
        return {};
    return whyNotBackedUp (failure, options.backupsDir);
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
        return InstallOutcome::failed (text::damaged, digest.isEmpty() ? detail::readablePath (job.installer) + " Can't Be Read"
                                                                       : detail::readablePath (job.installer) + " Was Changed After It Was Downloaded");

    // Only the kind of installer this system installs is ever started; the download refuses any
    // other, so this holds unless the folder's content changed meanwhile.
    const auto extension = job.installer.getFileExtension().toLowerCase();
    if (extension.isEmpty() || extension != installerExtension (job.options.os))
        return InstallOutcome::failed (text::noDownload);

    beginInstalling();
    // A backup that fails keeps the download: the next check tries the backup again, and offers the
    // restart again, with why this try failed beside it, only once nothing stands in its way.
    juce::String backupError, backupReason;
    backupSettings (job.options, backupError, &backupReason, &cancellation);
    if (cancellation.isCancelled())
        return InstallOutcome::gone();
    if (backupError.isNotEmpty())
        return InstallOutcome::failed (text::backupFailed, backupReason);

    auto outcome = extension == ".zip"   ? installArchive (job, *file, progress, cancellation, whileAlive)
                   : extension == ".pkg" ? installPackage (job, *file, whileAlive)
                                         : installProgram (job, *file, whileAlive);
    // A verified update that could not be put in place is not offered again as it was: the cause may
    // lie in what was downloaded, so the next check looks again and downloads it afresh. It goes from
    // the folder it was opened in, whatever its path leads to by now. One whose installer did not
    // start stays for another try: downloading the same verified bytes again would mend nothing.
    if (outcome.error == text::installFailed)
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

    const auto installer = detail::readablePath (file.path());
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
        detail::readableText (start.program[0]), "The Installer Could Not Open " + detail::readableText (package));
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
                    outcome.reason = detail::readablePath (where) + " Can't Be Opened";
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
                outcome.reason = whyNotStarted (notStarted, detail::readablePath (target), "The New " + options.productName,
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

juce::String Updater::setVst3Folder (const juce::File& folder)
{
    const bool none = folder.getFullPathName().isEmpty() || folder == defaultVst3Folder();
    // A file too large for its reader would read as damaged at the next start, every setting lost;
    // a long path grows it the more as each byte that belongs to no UTF-8 character takes six.
    if (! storeSettingIn (opts.settingsFile, "vst3_folder", none ? juce::String() : folder.getFullPathName(), true))
        return text::tooLongToKeep (detail::readablePath (folder), detail::readablePath (opts.settingsFile));
    changed();
    return {};
}
} // namespace mup::update
