// The update cycle: when a check is due, the check and the download on a background thread, the
// digest check of the installer, the updater's own settings file, the status line, and the install
// step with its settings backup. Every public member is called on the message thread.
//
// The owner creates one updater at start-up (applicationOptions() gives the options of MUP Chords),
// sets onChange, calls checkIfDue(), and destroys it on the message thread before the message loop
// ends: the destructor cancels a running check or download without waiting on the network, and no
// result is applied after it.
#pragma once

#include "update/HttpTransport.h"
#include "update/SignedManifest.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace mup::update
{
namespace detail
{
class DownloadedFile;
}

/** The most an update archive may unpack to; a larger one is refused before it fills the disk. */
inline constexpr std::int64_t unpackedSizeLimit = std::int64_t (1) << 30;

class Updater
{
public:
    enum class State
    {
        Idle,
        Downloading,
        Ready,
        Verifying,  // the install was asked for: the installer's digest is checked once more
        Installing, // the verified installer is being backed up for, unpacked and put in place
        Error
    };

    struct Options
    {
        juce::String productId;   // sent to the service and bound by the signed token
        juce::String productName; // display name; names the backups and the installed files
        juce::String version;     // the running version
        juce::String os;          // "mac", "win" or "linux"; empty: this system. Only an installer
                                  // signed for this system, of the kind it installs, is taken
        Transport transport;      // empty: httpTransport for the compiled-in service address
        PublicKey publicKey {};
        // The updater's own settings file and the backups are named by their paths' exact bytes,
        // which need not be UTF-8 (a home folder named in another encoding): the program's files
        // must go where the system's path names them.
        std::filesystem::path settingsFile; // default "Updates.json" in the per-user data folder
        juce::File downloadDir;             // default "MUP Updates" in this user's cache folder
        std::function<std::int64_t()> now;  // seconds since 1970; empty: the platform clock
        bool isPlugin = false;
        std::vector<std::filesystem::path> settingsFolders; // empty: defaultSettingsFolders()
        std::filesystem::path backupsDir;                   // default "Backups" next to the settings file
        int keepBackups = 5;                                // at least one is kept

        // The largest installer accepted; a bigger or longer download is abandoned.
        std::int64_t maxDownloadBytes = std::int64_t (1) << 30;
        // The most an archive may unpack to.
        std::int64_t maxUnpackedBytes = unpackedSizeLimit;
        // The program the Linux install replaces; empty: the program that is running.
        juce::File executableFile;
    };

    explicit Updater (Options options);
    // Cancels a running check or download and returns without waiting for the network.
    ~Updater();

    Updater (const Updater&) = delete;
    Updater& operator= (const Updater&) = delete;

    // Called on the message thread after every change of state or settings.
    std::function<void()> onChange;

    bool checksEnabled() const;
    void setChecksEnabled (bool enabled);

    /** The automatic check at start-up: when checks are enabled and a day has passed since the
        last one, stores the time first (so a failed check also waits a day), then starts. */
    void checkIfDue();

    /** Runs one check now, unless one is running. */
    void start();
    void checkNow() { start(); }

    juce::String statusText() const;

    State state() const { return currentState; }
    const UpdateInfo& info() const { return manifest; }
    juce::File downloadedFile() const { return installer; }
    juce::String errorText() const { return error; }
    /** Why the cycle ended in its error, when the status line alone cannot say: the folder at
        fault and what is wrong with it, or where the program is when it cannot be updated from
        here. Empty otherwise. The same words go to the log. */
    juce::String errorReason() const { return reason; }
    /** Why the last try to install the update on offer did not go ahead, for a cause the check
        before it could not see: its installer did not start, or the settings backup failed. The
        headline and the reason, as "Can't Start The Installer: <why>". Kept beside the offer of that
        version, across checks and starts of the program (in the settings file), until an install
        starts or another version is offered, and a backup's failure until a check's trial backup
        passes; empty otherwise. */
    juce::String installFailure() const;
    bool isChecking() const { return checking.load(); }
    bool hasChecked() const { return checkedOnce; }
    const Options& options() const { return opts; }

    void changed();

    /** Installs the downloaded update on the background thread, from the installer opened once:
        checks its digest again (state Verifying), then backs up the settings, unpacks and puts the
        new files in place, and starts the installer or the new program (state Installing, with
        its progress). `done` is called on the message thread with true when the installer has
        started and the application must quit now, with false otherwise (the state tells whether
        that was an error); it is not called once the updater has gone. False when nothing was
        begun: not Ready, or a check runs. */
    bool installAndQuit (std::function<void (bool quitNow)> done);

    /** Copies the settings folders into a new dated folder in backupsDir and prunes old backups.
        Returns the new folder; none when nothing was copied or when the copy failed (then `errorOut`
        says so, and `reasonOut`, when given, says why: the file or folder at fault and what is
        wrong with it). A `cancellation` that is cancelled stops it, and nothing of it is left. */
    std::filesystem::path backupSettings (juce::String& errorOut, juce::String* reasonOut = nullptr);
    static std::filesystem::path backupSettings (const Options& options, juce::String& errorOut, juce::String* reasonOut = nullptr,
                                                 const Cancellation* cancellation = nullptr);

    /** Why the settings could not be backed up before an install, as backupSettings would say it:
        found by backing them up the same way into the backups folder and removing that copy again.
        Empty when nothing stands in the way, when there is nothing to back up, and when the
        `cancellation` stopped it (then nothing of it is left). */
    static juce::String backupProblem (const Options& options, const Cancellation* cancellation = nullptr);

    static std::vector<std::filesystem::path> defaultSettingsFolders();

    // The plug-in folder, offered on systems other than macOS.
    bool offersVst3Folder() const;
    juce::File defaultVst3Folder() const;
    bool hasCustomVst3Folder() const;
    juce::File vst3Folder() const;
    /** Keeps `folder` as the plug-in folder (none, or the default one, forgets the custom one).
        Why it cannot be kept, when the settings file holding it would be too large for its reader
        to take; empty otherwise. */
    juce::String setVst3Folder (const juce::File& folder);

    /** Asks the service; an empty UpdateInfo unless it answered 2xx. */
    static UpdateInfo fetchInfo (const Options& options, Cancellation* cancellation = nullptr);

    /** Downloads the installer into downloadDir, verifying its SHA-512. On failure nothing of it is
        left behind, `errorOut` holds the message and `reasonOut` (when given) why, when the
        message alone cannot say: the folder that was refused and for what. */
    static bool download (const Options& options, const UpdateInfo& info, juce::File& fileOut, juce::String& errorOut,
                          std::atomic<float>& progress, Cancellation* cancellation = nullptr,
                          juce::String* reasonOut = nullptr);

    /** Why the folder of the program the Linux install replaces cannot take a new program (this
        user may not write it, it is on a read-only file system, what an earlier install left
        there cannot be removed, or the program may be renamed only by its owner), said for the
        user with where the program is; empty when it can, and for every other kind of install. */
    static juce::String programFolderProblem (const Options& options);

    /** Why the downloaded Linux archive cannot be installed for want of room: what it unpacks to
        does not fit in the download folder, or the new program does not fit beside the old one
        (on another file system than the download folder), by the archive's own listing. Empty
        when it fits, when that cannot be told, and for every other kind of install. */
    static juce::String spaceProblem (const Options& options, const juce::File& archive);

    /** The file's SHA-512 as 128 lower-case hexadecimal digits; empty when it cannot be read or
        the run was cancelled. */
    static juce::String sha512Of (const juce::File& file, const Cancellation* cancellation = nullptr);

    /** The kind of installer the system installs, by its extension: ".zip" on "linux", ".pkg" on
        "mac", ".exe" on "win"; empty for any other system. */
    static juce::String installerExtension (const juce::String& os);

    /** The options with every default filled in, as the updater uses them. */
    static Options withDefaults (Options options);

    /** The default download folder: "MUP Updates" in this user's cache folder (empty without a
        usable home folder). */
    static juce::File defaultDownloadDir();

private:
    struct Run;
    struct Liveness;

    /** What the install needs, taken on the message thread for the background thread. */
    struct InstallJob
    {
        Options options;
        juce::String latest, sha512;
        juce::File installer;
        juce::File vst3Folder; // none where the system has no plug-in folder
        bool customVst3Folder = false;
        int processId = 0;
    };

    struct InstallOutcome
    {
        bool quitNow = false;
        bool cancelled = false; // the updater went: nothing is reported
        juce::String error;
        juce::String reason;          // why, when the error alone cannot say
        bool droppedDownload = false; // the download is not offered again as it was

        static InstallOutcome started() { return { true, false, {}, {}, false }; }
        static InstallOutcome gone() { return { false, true, {}, {}, false }; }
        static InstallOutcome failed (const char* message, const juce::String& why = {}) { return { false, false, message, why, false }; }
    };

    /** Runs `step` only while the updater exists, and keeps it from going meanwhile; false when
        it has gone. */
    using WhileAlive = std::function<bool (const std::function<void()>& step)>;

    /** The install on the background thread: verify, back up, unpack, put in place, start.
        `beginInstalling` is called once the digest has matched. */
    static InstallOutcome install (const InstallJob& job, std::atomic<float>& progress, const Cancellation& cancellation,
                                   const std::function<void()>& beginInstalling, const WhileAlive& whileAlive);
    // The steps of each kind of installer, once it was verified and the settings backed up.
    static InstallOutcome installArchive (const InstallJob& job, const detail::DownloadedFile& file, std::atomic<float>& progress,
                                          const Cancellation& cancellation, const WhileAlive& whileAlive);
    static InstallOutcome installPackage (const InstallJob& job, const detail::DownloadedFile& file, const WhileAlive& whileAlive);
    static InstallOutcome installProgram (const InstallJob& job, const detail::DownloadedFile& file, const WhileAlive& whileAlive);

    /** The settings file's object; an empty one when it is missing or `damaged` (then set). */
    juce::var loadSettings (bool* damaged = nullptr) const;
    static juce::var loadSettingsFrom (const std::filesystem::path& settingsFile, bool* damaged);
    void storeSetting (const juce::String& key, const juce::var& value);
    /** Keeps `value` under `key` in the file, or removes the key when `value` is void. The message
        thread and an install's worker take turns. With `onlyIfItReadsBack`, a file that would be
        too large for its reader to take (the next start would find it damaged) is left as it is,
        and false returned. */
    static bool storeSettingIn (const std::filesystem::path& settingsFile, const juce::String& key, const juce::var& value,
                                bool onlyIfItReadsBack = false);

    /** Notes, just before the new program is to start in this one's place, that this program,
        now kept as `previous`, is being replaced by `latest`; forgetInstalling takes the note back
        when the new program is not started. */
    static void noteInstalling (const Options& options, const juce::String& latest, const juce::File& previous);
    static void forgetInstalling (const Options& options);
    /** Run at construction: when this program replaced itself moments ago and is back in its own
        place, running again, the new version failed to start and this one was put back. That
        version is remembered, and never offered again. */
    void noteRolledBackInstall();
    juce::StringArray rolledBackVersions() const;
    void launch (std::function<void (Run&)> work);
    void finishInstall (const InstallOutcome& outcome, const std::function<void (bool)>& done);
    void fail (const juce::String& text);
    // Ends the cycle in Error with `text` in the status line and `why` beside it, and logs both.
    void failBecause (const juce::String& text, const juce::String& why);
    static void logFailure (const juce::String& text, const juce::String& why);
    // Takes the manifest of an update on offer; why an earlier try failed goes with another version.
    void takeOffer (const UpdateInfo& info);
    // Keeps, and stores, why the install of the version on offer failed: `text` and `why`.
    void rememberInstallFailure (const juce::String& text, const juce::String& why);
    void forgetInstallFailure();
    // A check's trial backup passed: a backup failure remembered from an install has been mended.
    void forgetBackupFailure();
    void loadInstallFailure();

    Options opts;
    State currentState = State::Idle;
    UpdateInfo manifest;
    juce::File installer;
    juce::String error, reason;
    juce::String failedVersion, failedText; // see installFailure()
    bool checkedOnce = false;

    std::atomic<bool> checking { false };
    std::shared_ptr<std::atomic<float>> progress = std::make_shared<std::atomic<float>> (0.0f);
    std::shared_ptr<Liveness> liveness;
    std::shared_ptr<Run> run;
    std::thread worker;
};

/** Status texts of the updater. */
namespace text
{
inline constexpr const char* checking = "Checking";
inline constexpr const char* upToDate = "Up To Date";
inline constexpr const char* unreachable = "Can't Reach The Update Server";
inline constexpr const char* invalidReply = "The Update Server Sent An Invalid Reply";
inline constexpr const char* noDownload = "No Download For This Computer";
inline constexpr const char* cantReach = "Can't Reach The Server";
inline constexpr const char* cantSave = "Can't Save The Download";
inline constexpr const char* tooLarge = "The Download Is Too Large";
inline constexpr const char* damaged = "Download Was Damaged, Try Again";
inline constexpr const char* verifying = "Verifying The Download";
inline constexpr const char* backupFailed = "Settings Backup Failed";
inline constexpr const char* cantStart = "Can't Start The Installer";
inline constexpr const char* installFailed = "The Update Could Not Be Installed";
// The update the program's folder cannot take; programFolderProblem says why.
inline juce::String availableElsewhere (const juce::String& latest) { return "Update " + latest + " Is Available"; }

// Why an update cannot be put in place, said alike by the check before it and by the install.
inline juce::String noSpaceFor (const juce::String& what, const juce::String& folder)
{
    return "There Isn't Enough Space In " + folder + " For " + what + ": Free Some Space, Then Check Again";
}
inline juce::String noSpaceFor (const juce::String& what, const juce::String& folder, std::int64_t needed, std::int64_t free)
{
    return "There Isn't Enough Space In " + folder + " For " + what + " (" + juce::File::descriptionOfSizeInBytes (needed)
           + " Needed, " + juce::File::descriptionOfSizeInBytes (free) + " Free): Free Some Space, Then Check Again";
}
inline juce::String noFileEntriesFor (const juce::String& what, const juce::String& folder)
{
    return "The File System Of " + folder + " Can't Hold More Files For " + what + ": Remove Some Files, Then Check Again";
}
inline juce::String mayNotRename (const juce::String& productName, const juce::String& folder)
{
    return productName + " Is In " + folder
           + ", Where Only Its Owner May Rename It: Update It With Whatever Installed It There";
}
inline juce::String tooLongToKeep (const juce::String& folder, const juce::String& settingsFile)
{
    return "The Path Of " + folder + " Is Too Long To Keep In " + settingsFile + ": Choose A Folder With A Shorter Path";
}
inline juce::String leftOver (const juce::String& item, bool ofAnotherUser = false)
{
    return item + (ofAnotherUser ? " Belongs To Another User" : " Is Left From An Earlier Update")
           + " And This User Can't Remove It";
}
} // namespace text
} // namespace mup::update
