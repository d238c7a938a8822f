// Installing a verified update: the backup first, then the installer of its kind, started from an
// argument list through the recording launcher. Nothing is installed for real; the Linux swap
// works on a stand-in program inside a scratch folder.
#include "JuceTestSupport.h"
#include "UpdaterTestSupport.h"

#include "platform/Launcher.h"
#include "update/SettingsBackup.h"
#include "update/UpdatesCardModel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace mup::update::test
{
using mup::platform::RecordingLauncher;
using mup::platform::ScopedLauncher;

namespace
{
// Each test gets a scratch folder, options built on it, and a recording launcher set as the
// launcher for the test's life. No installer is ever really started, and every start request can
// be inspected afterwards.
class Install : public ::testing::Test
{
protected:
    // An updater in Ready with `bytes` downloaded as `fileName`, signed for options.os.
    std::unique_ptr<Updater> ready (std::string bytes, const juce::String& fileName)
    {
        // The service is made first and its transport put into options before the Updater is built
        // from them, so the updater made here talks to this service. A later call replaces the
        // previous service.
        service = std::make_unique<FakeService> (std::move (bytes), "1.1.0", fileName, options.os);
        options.transport = service->transport();
        auto updater = std::make_unique<Updater> (options);
        // Counts every change. It is reset to zero after the check, so a test counts only what the
        // install causes, as AFailedBackupStopsTheInstall does with its expected three.
        updater->onChange = [this] { ++changes; };
        // EXPECT rather than ASSERT, because googletest's ASSERT works only in functions returning
        // void. A failed check lets the test go on and fail at its own expectations.
        EXPECT_TRUE (checkAndWait (*updater));
        EXPECT_EQ (updater->state(), Updater::State::Ready) << updater->statusText();
        changes = 0;
        return updater;
    }

    // The backups kept in "Backups" in the folder `diskName`, where a test mounts a small disk of its
    // own, for an update of a package; the settings folder, which holds one file, is returned.
    juce::File backupsOnADiskOfTheirOwn (const char* diskName)
    {
        // The disk folder must exist to be mounted on. backupsDir is one level inside it, so the
        // backups themselves land on the mounted disk.
        const auto disk = root.getChildFile (diskName);
        EXPECT_TRUE (disk.createDirectory());
        options.os = "mac";
        options.backupsDir = pathOf (disk.getChildFile ("Backups"));
        // The same folder the fixture names in settingsFolders, so the backup copies this folder;
        // the grow and shrink steps later change what it holds.
        const auto settings = root.getChildFile ("settings/MUP_Chords");
        EXPECT_TRUE (settings.createDirectory());
        EXPECT_TRUE (settings.getChildFile ("preferences.json").replaceWithText ("{}"));
        // Not published here: backupDiskCycle publishes it just before the process of its own
        // runs.
        service = std::make_unique<FakeService> ("pkg bytes", "1.1.0", "Setup.pkg", "mac");
        options.transport = service->transport();
        return settings;
    }

    /** What a process of the test's own sees with the backups on a disk of their own, mounted with
        `mountOptions`: a check with room, `grow` the settings past the disk, an install, the lines
        `afterInstall` adds (given the updater, the download the check kept and the log), a check,
        `shrink` the settings again, a check; each step's line is the card's headline and message.
        Nothing when this system lets no process mount a disk of its own. */
    std::optional<juce::StringArray> backupDiskCycle (
        const char* mountOptions, const std::function<void()>& grow, const std::function<void()>& shrink,
        const std::function<void (juce::StringArray&, const Updater&, const juce::File& download, const RecordedLog&)>& afterInstall)
    {
        // The parent of backupsDir is the disk folder that backupsOnADiskOfTheirOwn made, so that
        // helper must run first.
        const auto disk = fileOf (options.backupsDir).getParentDirectory();
        const auto mount = [&] { return mountMemoryDisk (disk, mountOptions); };
        // Everything that needs the mounted disk runs in this lambda, inside the process of its
        // own. The lines come back as one newline-joined string, split again by fromLines at the
        // end. The 4 looks plus whatever afterInstall adds give the count a caller expects: 7 when
        // three lines are added.
        const auto cycle = [&] {
            juce::StringArray seen;
            Updater updater (options);
            RecordedLog log;
            // Each line is the step, the headline and the reason. An empty reason leaves the line
            // ending in a bar and a space, as the expected lines show.
            const auto look = [&] (const char* when) {
                seen.add (juce::String (when) + ": " + updater.statusText() + " | " + updater.errorReason());
            };

            checkAndWait (updater);
            look ("with room");
            // Taken after the first check and before the install, so afterInstall can tell whether
            // that very file survived a failed install.
            const auto download = updater.downloadedFile();
            // Grown only after the check, so the check saw room and only the install meets the
            // shortage.
            grow();
            installAndWait (updater);
            look ("install");
            afterInstall (seen, updater, download, log);
            checkAndWait (updater);
            look ("next check");
            shrink();
            checkAndWait (updater);
            look ("room made");
            return seen.joinIntoString ("\n");
        };
        service->server->publish();
        const auto answer = inOwnMounts (mount, cycle);
        // No value means this system let no process mount a disk of its own; callers turn that
        // into a skip.
        if (! answer.has_value())
            return std::nullopt;
        return juce::StringArray::fromLines (*answer);
    }

    // The stand-in for the program the Linux install replaces.
    juce::File oldProgram()
    {
        // Uses options.executableFile as it stands, so a test that moves the program must set it
        // first. The text "old program" is what later expectations compare against, to show
        // nothing was replaced.
        const auto program = options.executableFile;
        EXPECT_TRUE (program.getParentDirectory().createDirectory());
        EXPECT_TRUE (program.replaceWithText ("old program"));
        return program;
    }

    // Every path the fixture sets hangs from this folder.
    juce::File root = scratchFolder ("install");
    // Built by a lambda because settingsFolders must be set after testOptions fills in the rest.
    // The transport starts empty, and ready or a test fills it in.
    Updater::Options options = [this] {
        auto o = testOptions (root, {});
        o.settingsFolders = pathsOf ({ root.getChildFile ("settings/MUP_Chords") });
        return o;
    }();
    std::unique_ptr<FakeService> service;
    // Declared before scopedLauncher, so it is built first and destroyed last, and so outlives the
    // scope that points the code at it.
    RecordingLauncher launcher;
    ScopedLauncher scopedLauncher { launcher };
    int changes = 0;
};
} // namespace

// A package on mac. The backup is made, then /usr/bin/open -W is started on the package, with a
// second command that reopens the running application.
TEST_F (Install, APackageIsOpenedByTheInstallerItselfAndTheApplicationComesBack)
{
    options.os = "mac";
    // Quotes and a command substitution in the name. The expected arguments below hold only paths,
    // so the name reaches no command line where a shell could act on it.
    options.productName = "MUP Chords' \"Edition\" $(touch x)";
    // A settings file to back up, so the single backup folder counted at the end is made.
    root.getChildFile ("settings/MUP_Chords/preferences.json").create();
    auto updater = ready ("pkg bytes", "Setup.pkg");

    EXPECT_EQ (installAndWait (*updater), std::optional<bool> (true));
    ASSERT_EQ (launcher.requests.size(), 1u);
    const auto& request = launcher.requests[0];
    EXPECT_EQ (request.kind, RecordingLauncher::Kind::StartInstaller);
    // The opener is the program started, so its own failure is what the start reports; no shell.
    EXPECT_EQ (request.arguments, (juce::StringArray { "/usr/bin/open", "-W", updater->downloadedFile().getFullPathName() }));
    // No /Applications bundle here: the running application is reopened.
    EXPECT_EQ (request.afterwards,
               (juce::StringArray { "/usr/bin/open", juce::File::getSpecialLocation (juce::File::currentApplicationFile).getFullPathName() }));
    // Only that some pause is asked for; its length is left open.
    EXPECT_GT (request.settleMs, 0);

    EXPECT_EQ (fileOf (options.backupsDir).getNumberOfChildFiles (juce::File::findDirectories), 1) << "backed up first";
}

TEST_F (Install, AnExtensionInCapitalsIsStillAPackage)
{
    options.os = "mac";
    // Capital letters in the name must still be taken as a package, which the opener and the
    // download in the argument list confirm.
    auto updater = ready ("pkg bytes", "SETUP.PKG");
    EXPECT_EQ (installAndWait (*updater), std::optional<bool> (true));
    ASSERT_EQ (launcher.requests.size(), 1u);
    // Index 2 is the download, after /usr/bin/open and -W, as in the list the first install test
    // expects.
    EXPECT_EQ (launcher.requests[0].arguments[2], updater->downloadedFile().getFullPathName());
}

TEST_F (Install, AnInstallerThatDoesNotStartIsReportedAndTheApplicationStays)
{
    options.os = "mac";
    auto updater = ready ("pkg bytes", "Setup.pkg");
    // Taken before the install, so that its survival can be checked after the failed start.
    const auto download = updater->downloadedFile();
    // Makes the recorder report that nothing started.
    launcher.result = false;
    EXPECT_EQ (installAndWait (*updater), std::optional<bool> (false));
    ASSERT_EQ (launcher.requests.size(), 1u) << "nothing else is tried that could only seem to start";
    EXPECT_EQ (updater->state(), Updater::State::Ready) << "offered for another try";
    EXPECT_EQ (updater->statusText(), "Restart To Update To 1.1.0");
    EXPECT_EQ (updater->installFailure(), "Can't Start The Installer: /usr/bin/open Does Not Exist");
    EXPECT_TRUE (download.existsAsFile()) << "kept for another try";
}

TEST_F (Install, AWindowsInstallerGetsItsSwitchesAsSeparateArguments)
{
    options.os = "win";
    auto updater = ready ("exe bytes", "Setup.exe");
    // A space and double quotes in the folder's name. Passed as a separate argument it needs no
    // quoting, and the expected switch carries the path exactly as it is.
    const auto custom = root.getChildFile ("My Plug-ins \"quoted\"");
    updater->setVst3Folder (custom);

    EXPECT_EQ (installAndWait (*updater), std::optional<bool> (true));
    ASSERT_EQ (launcher.requests.size(), 1u);
    EXPECT_EQ (launcher.requests[0].arguments,
               (juce::StringArray { updater->downloadedFile().getFullPathName(), "/SILENT", "/SP-", "/NOCANCEL",
                                    "/CLOSEAPPLICATIONS", "/VST3DIR=" + custom.getFullPathName() }));
}

// Each case builds its own Updater and service inside the loop, while the fixture's launcher
// collects across all cases. So it must still be empty at the end of each one.
TEST_F (Install, AnInstallerForAnotherSystemIsNeitherFetchedNorStarted)
{
    // os is the system the updater runs on, fileName the name the service offers, and signedFor
    // the system the offer is signed for.
    struct Case
    {
        const char *os, *fileName, *signedFor;
    };
    // The first six offer a kind of installer the system cannot use; the last two offer the right
    // kind, signed for the other system.
    const Case cases[] = {
        { "linux", "Setup.pkg", "linux" }, // a package, signed as if for this system
        { "linux", "Setup.exe", "linux" },
        { "linux", "MUP.dmg", "linux" },
        { "linux", "MUP Chords", "linux" },
        { "mac", "MUP%20Chords.zip", "mac" },
        { "win", "Setup.pkg", "win" },
        { "linux", "MUP%20Chords.zip", "mac" }, // the right kind, signed for another system
        { "mac", "Setup.pkg", "linux" },
    };
    for (const auto& c : cases)
    {
        const auto why = juce::String (c.os) + " given " + c.fileName + " signed for " + c.signedFor;
        options.os = c.os;
        // A service of its own per case, so its download count starts at zero each time.
        FakeService other ("installer bytes", "1.1.0", c.fileName, c.signedFor);
        options.transport = other.transport();
        Updater updater (options);
        // The check itself completes; the refusal shows in the state it leaves, not in what it
        // returns.
        ASSERT_TRUE (checkAndWait (updater)) << why;
        EXPECT_EQ (updater.state(), Updater::State::Error) << why;
        EXPECT_EQ (updater.statusText(), "No Download For This Computer") << why;
        EXPECT_EQ (other.downloads.load(), 0) << why;
        // No value: the install is not even begun, since nothing verified exists to start.
        EXPECT_FALSE (installAndWait (updater).has_value()) << why;
        EXPECT_TRUE (launcher.requests.empty()) << why;
        // The download folder is never made, which shows nothing was written to disk either.
        EXPECT_FALSE (options.downloadDir.exists()) << why;
    }
}

// The install is begun directly rather than through installAndWait, so the state can be seen while
// the download is being checked again.
TEST_F (Install, TheDownloadIsCheckedAgainOffTheMessageThreadWhileTheCardSaysSo)
{
    options.os = "mac";
    auto updater = ready ("pkg bytes", "Setup.pkg");
    std::optional<bool> outcome;
    std::vector<Updater::State> states;
    // Replaces the fixture's counter and records every state the updater passes through after the
    // call.
    updater->onChange = [&] { states.push_back (updater->state()); };

    // Returns true once the install is under way; the callback comes later with whether to quit.
    ASSERT_TRUE (updater->installAndQuit ([&] (bool quitNow) { outcome = quitNow; }));
    // The call returns before the digest is known. The worker may already be starting the
    // installer, so the launcher is looked at only once the outcome has come back.
    EXPECT_EQ (updater->state(), Updater::State::Verifying);
    EXPECT_EQ (updater->statusText(), "Verifying The Download");
    EXPECT_FALSE (outcome.has_value());

    // Neither a second install nor a check runs meanwhile.
    EXPECT_FALSE (updater->installAndQuit ([] (bool) { FAIL() << "a second install began"; }));
    // Ignored rather than queued, which the request count below shows.
    updater->checkNow();

    // Runs queued messages until the callback has delivered the outcome.
    ASSERT_TRUE (mup::test::pumpMessagesUntil ([&] { return outcome.has_value(); }));
    EXPECT_TRUE (*outcome);
    ASSERT_EQ (launcher.requests.size(), 1u);
    EXPECT_NE (launcher.requests[0].thread, std::this_thread::get_id()) << "started from the background thread";
    // Still only the requests made by the check in ready.
    EXPECT_EQ (service->server->requestCount(), 2u) << "no further check";
    // One change per state, ending in Ready once the installer was started.
    EXPECT_EQ (states, (std::vector<Updater::State> { Updater::State::Verifying, Updater::State::Installing, Updater::State::Ready }));
}

TEST_F (Install, AFailedBackupStopsTheInstall)
{
    options.os = "mac";
    root.getChildFile ("settings/MUP_Chords/preferences.json").create();
    // The backups go under blocker, a folder the check in ready makes, so that folder can be
    // swapped for a file afterwards.
    options.backupsDir = pathOf (root.getChildFile ("blocker/Backups"));
    auto updater = ready ("pkg bytes", "Setup.pkg");
    // After the check, a file takes the place of a folder the backup needs.
    ASSERT_TRUE (root.getChildFile ("blocker").deleteRecursively());
    // A plain file named blocker now stands where the backups path needs a folder.
    ASSERT_TRUE (root.getChildFile ("blocker").replaceWithText ("x"));

    EXPECT_EQ (installAndWait (*updater), std::optional<bool> (false));
    EXPECT_TRUE (launcher.requests.empty());
    EXPECT_EQ (updater->state(), Updater::State::Error);
    EXPECT_EQ (updater->statusText(), "Settings Backup Failed");
    EXPECT_EQ (changes, 3) << "Verifying, Installing, then the error";
    EXPECT_TRUE (updater->downloadedFile().existsAsFile()) << "kept for another try";
}

// Causes that arose after the check: the install says why and keeps the download, and every check
// says the same, offering no restart, until the cause is mended; then the download kept is offered,
// and why the install failed goes: the check's trial backup showed the cause mended.
TEST_F (Install, AFailedBackupSaysWhyAndNoRestartIsOfferedUntilItCanBeMade)
{
    const auto settings = root.getChildFile ("settings/MUP_Chords");
    const auto preferences = settings.getChildFile ("preferences.json");
    const auto presets = settings.getChildFile ("presets");
    const auto blocker = root.getChildFile ("blocker");
    const auto locked = root.getChildFile ("locked");
    // An ASSERT inside a void lambda ends only the lambda, not the test; the expectations that
    // follow then show the failure.
    const auto mode = [] (const juce::File& item, mode_t bits) {
        ASSERT_EQ (::chmod (item.getFullPathName().toRawUTF8(), bits), 0) << item.getFullPathName();
    };
    // An item already gone counts as nothing to remove; other failures throw.
    const auto remove = [] (const juce::File& item) { std::filesystem::remove_all (item.getFullPathName().toStdString()); };

    // why labels the cause, and backups is the folder the backups go to for this case. arrange
    // makes the cause after the check, and mend undoes it before the last check.
    struct Case
    {
        const char* why;
        juce::File backups;
        std::function<void()> arrange, mend;
        juce::String reason; // the same after the install and after each check
    };
    // The check before the install made the backups folder (its trial copy is made there), so what
    // stands in its way comes in its place.
    const Case cases[] = {
        { "a settings file this user cannot read", fileOf (options.backupsDir), [&] { mode (preferences, 0); }, [&] { mode (preferences, 0644); },
          "This User Can't Read " + preferences.getFullPathName() + ", So The Settings Can't Be Backed Up" },
        { "a settings folder this user cannot read", fileOf (options.backupsDir), [&] { mode (presets, 0); }, [&] { mode (presets, 0755); },
          "This User Can't Read " + presets.getFullPathName() + ", So The Settings Can't Be Backed Up" },
        { "a file where the folder that holds the backups must go", blocker.getChildFile ("Backups"),
          [&] {
              // The check already made Backups inside blocker, so the whole folder goes before a
              // file takes its name.
              remove (blocker);
              ASSERT_TRUE (blocker.replaceWithText ("x"));
          },
          [&] { ASSERT_TRUE (blocker.deleteFile()); },
          blocker.getChildFile ("Backups").getFullPathName() + " Can't Be Made, As " + blocker.getFullPathName() + " Is Not A Folder" },
        { "the backups folder is to be made where this user may not", locked.getChildFile ("Backups"),
          [&] {
              // The check made Backups here. With it removed and locked made read-only, the folder
              // cannot be made again.
              remove (locked.getChildFile ("Backups"));
              mode (locked, 0555);
          },
          [&] { mode (locked, 0755); },
          locked.getChildFile ("Backups").getFullPathName() + " Can't Be Made In " + locked.getFullPathName() + ", Which This User Can't Change" },
    };
    // The backup comes before every kind of installer; a package stands for them all.
    options.os = "mac";
    // Each case starts from a settings folder holding preferences.json and presets/user.json, made
    // afresh because the previous case's cleanup removed them.
    for (const auto& c : cases)
    {
        ASSERT_TRUE (settings.createDirectory()) << c.why;
        ASSERT_TRUE (preferences.replaceWithText ("{}")) << c.why;
        ASSERT_TRUE (presets.getChildFile ("user.json").create()) << c.why;
        // Set before ready, so the check in ready makes this case's backups folder.
        options.backupsDir = pathOf (c.backups);
        // ready checks and downloads and leaves the restart on offer before the cause is made.
        auto updater = ready ("pkg bytes", "Setup.pkg");
        const auto download = updater->downloadedFile();
        // The cause comes only after the check, which therefore offered the restart.
        c.arrange();

        RecordedLog log;
        {
            const ScopedHeldToPermissions held;
            EXPECT_EQ (installAndWait (*updater), std::optional<bool> (false)) << c.why;
        }
        EXPECT_EQ (updater->state(), Updater::State::Error) << c.why;
        EXPECT_EQ (updater->statusText(), "Settings Backup Failed") << c.why;
        // The card's reason and the logged line carry the same text; the log puts the settings
        // folder's name and the headline in front of it.
        EXPECT_EQ (updater->errorReason(), c.reason) << c.why;
        EXPECT_TRUE (log.lines.contains ("MUP_Chords: Settings Backup Failed: " + c.reason)) << c.why << ": " << log.lines.joinIntoString ("\n");
        EXPECT_TRUE (launcher.requests.empty()) << c.why;
        EXPECT_TRUE (download.existsAsFile()) << c.why << ": kept for another try";
        EXPECT_EQ (c.backups.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << c.why << ": no half-made backup is left";

        {
            const ScopedHeldToPermissions held;
            // The check's trial backup meets the same cause, so the card falls from the restart to
            // "Available" and keeps the reason.
            ASSERT_TRUE (checkAndWait (*updater)) << c.why;
        }
        EXPECT_EQ (updater->state(), Updater::State::Error) << c.why;
        EXPECT_EQ (updater->statusText(), "Update 1.1.0 Is Available") << c.why;
        EXPECT_EQ (updater->errorReason(), c.reason) << c.why;
        // An empty callback is enough: the call is refused before it would be needed.
        EXPECT_FALSE (updater->installAndQuit ({})) << c.why;
        EXPECT_EQ (c.backups.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << c.why << ": the check's trial copy is gone";

        c.mend();
        {
            const ScopedHeldToPermissions held;
            ASSERT_TRUE (checkAndWait (*updater)) << c.why;
        }
        EXPECT_EQ (updater->statusText(), "Restart To Update To 1.1.0") << c.why << ": " << updater->errorReason();
        EXPECT_EQ (updater->installFailure(), "") << c.why << ": the cause is mended";
        EXPECT_FALSE (fileOf (options.settingsFile).loadFileAsString().contains ("install_failed")) << c.why << ": also for the next start";
        // Still a single download: the check after the mend reused the kept file.
        EXPECT_EQ (service->downloads.load(), 1) << c.why << ": the download kept is offered again";

        // Removes everything the case touched, including the settings file the updater wrote, so
        // the next case's updater starts with no memory of this failure.
        for (const auto& folder : { options.downloadDir, settings, locked, blocker, fileOf (options.settingsFile) })
            remove (folder);
    }
}

// Where the settings lie in a folder others share (through XDG_CONFIG_HOME, say), the backups folder
// may be another user's, or reached through one: no copy of the settings goes there, and the check
// says so before anything is downloaded, as it does of such a download folder.
TEST_F (Install, ABackupsFolderThatIsNotThisUsersAloneIsRefusedBeforeAnythingIsDownloaded)
{
    // Giving an item to another owner needs root, so the cases that do so run only then.
    const bool asRoot = ::geteuid() == 0;
    const auto settings = root.getChildFile ("settings/MUP_Chords");
    const auto shared = root.getChildFile ("shared");
    const auto backups = shared.getChildFile ("data/Backups");
    const auto elsewhere = root.getChildFile ("elsewhere");
    // Builds the expected reason. For the backups folder itself it ends in "There"; for anything
    // above or behind it, it names the backups folder. For the shared case this gives the shared
    // path, "Can Be Changed By Another User, So The Settings Can't Be Backed Up In", then the
    // backups path.
    const auto so = [] (const juce::File& at, const char* what, const juce::File& backupsFolder) {
        return at.getFullPathName() + " " + what
               + (at == backupsFolder ? juce::String (", So The Settings Can't Be Backed Up There")
                                      : ", So The Settings Can't Be Backed Up In " + backupsFolder.getFullPathName());
    };
    // lchown changes the owner of a link itself rather than of what it points to, and works on
    // plain folders alike.
    const auto toOther = [] (const juce::File& item) {
        ASSERT_EQ (::lchown (item.getFullPathName().toRawUTF8(), 65534, 65534), 0) << item.getFullPathName();
    };
    const auto mode = [] (const juce::File& item, mode_t bits) {
        ASSERT_EQ (::chmod (item.getFullPathName().toRawUTF8(), bits), 0) << item.getFullPathName();
    };
    struct Case
    {
        const char* why;
        std::function<void()> arrange;
        juce::String reason;
        bool onlyAsRoot = false;
    };
    const Case cases[] = {
        { "a backups folder anybody may change", [&] {
             ASSERT_TRUE (backups.createDirectory());
             mode (backups, 0777);
         },
          so (backups, "Can Be Changed By Another User", backups) },
        { "a shared folder above it that anybody may change", [&] {
             // The shared folder is made on its own here. The backups folder below it does not
             // exist yet, and still the folder above it is refused.
             ASSERT_TRUE (shared.createDirectory());
             mode (shared, 0777);
         },
          so (shared, "Can Be Changed By Another User", backups) },
        { "a backups folder another user made", [&] {
             ASSERT_TRUE (backups.createDirectory());
             toOther (backups);
         },
          so (backups, "Belongs To Another User", backups), true },
        { "a link another user made in its place", [&] {
             ASSERT_TRUE (elsewhere.createDirectory());
             ASSERT_TRUE (backups.getParentDirectory().createDirectory());
             // The link takes the backups folder's place and points at elsewhere, which stays this
             // user's; only the link is given away.
             ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), backups.getFullPathName().toRawUTF8()), 0);
             toOther (backups);
         },
          so (backups, "Is A Link That Belongs To Another User", backups), true },
        { "a link to a folder of another user's", [&] {
             ASSERT_TRUE (elsewhere.createDirectory());
             // Here the target is given away before the link to it is made, and the link stays
             // this user's, so the reason names elsewhere.
             toOther (elsewhere);
             ASSERT_TRUE (backups.getParentDirectory().createDirectory());
             ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), backups.getFullPathName().toRawUTF8()), 0);
         },
          so (elsewhere, "Belongs To Another User", backups), true },
    };
    options.os = "mac";
    options.backupsDir = pathOf (backups);
    for (const auto& c : cases)
    {
        if (c.onlyAsRoot && ! asRoot)
            continue;
        // The settings folder is removed at the end of each case, so its file is made again here,
        // with its folders.
        ASSERT_TRUE (settings.getChildFile ("preferences.json").create()) << c.why;
        c.arrange();
        // A fresh service per case keeps the download count at zero unless this check downloads.
        FakeService offered ("pkg bytes", "1.1.0", "Setup.pkg", "mac");
        options.transport = offered.transport();
        Updater updater (options);
        {
            const ScopedHeldToPermissions held;
            ASSERT_TRUE (checkAndWait (updater)) << c.why;
        }
        EXPECT_EQ (updater.state(), Updater::State::Error) << c.why;
        EXPECT_EQ (updater.statusText(), "Update 1.1.0 Is Available") << c.why;
        EXPECT_EQ (updater.errorReason(), c.reason) << c.why;
        EXPECT_EQ (offered.downloads.load(), 0) << c.why << ": nothing is downloaded";

        // Should such a folder come between the check and the install, the install refuses it alike.
        juce::String error, why;
        {
            const ScopedHeldToPermissions held;
            // Called directly with these options, as an install would call it after such a folder
            // came in. It must return an empty path with the same headline and reason.
            EXPECT_EQ (Updater::backupSettings (options, error, &why), std::filesystem::path()) << c.why;
        }
        EXPECT_EQ (error, "Settings Backup Failed") << c.why;
        EXPECT_EQ (why, c.reason) << c.why;
        // Some cases leave no folder at the backups path; where one is there, it must have
        // received nothing.
        if (backups.isDirectory())
        {
            EXPECT_EQ (backups.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << c.why << ": no copy went there";
        }

        // Removing shared also removes the backups folder and any link inside it. remove_all does
        // not follow links, so elsewhere is removed separately.
        for (const auto& folder : { settings, shared, elsewhere })
            std::filesystem::remove_all (folder.getFullPathName().toStdString());
    }
}

TEST_F (Install, ABackupWithoutRoomIsToldOfByTheInstallAndByTheNextCheck)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer lets no copy of a process with threads start one, and the copy runs the update cycle";
#endif
    // The backups are kept on a 1 MiB disk of their own; the settings grow past that after the check.
    const auto settings = backupsOnADiskOfTheirOwn ("small-disk");
    // The reason up to the sizes. The expectations below also pin the leading 2 of the copy's size
    // and the advice at the end, and leave the exact wording of the sizes open.
    const auto spaceFor = "There Isn't Enough Space In " + fileOf (options.backupsDir).getFullPathName() + " For The Settings Backup";
    const auto grown = settings.getChildFile ("sounds.bin");

    // The grow step writes 2 << 20 = 2097152 bytes, twice the 1 MiB disk, after the check saw
    // room. The shrink step deletes that file, making room for the last check.
    const auto seen = backupDiskCycle (
        "size=1m,mode=0700", [&] { grown.replaceWithText (juce::String::repeatedString ("s", 2 << 20)); }, [&] { grown.deleteFile(); },
        [&] (juce::StringArray& lines, const Updater& updater, const juce::File& download, const RecordedLog& log) {
            // Three lines are added after the install: whether the download survived, how many
            // items the backups folder holds, and whether the failure reached the log. That makes
            // seven lines in all.
            lines.add (juce::String ("kept: ") + (download.existsAsFile() ? "yes" : "no"));
            lines.add ("backups: " + juce::String (fileOf (options.backupsDir).getNumberOfChildFiles (juce::File::findFilesAndDirectories)));
            const auto logged = log.lines.contains ("MUP_Chords: Settings Backup Failed: " + updater.errorReason());
            lines.add (juce::String ("logged: ") + (logged ? "yes" : "no"));
        });
    if (! seen.has_value())
        GTEST_SKIP() << "this system lets no process mount a file system of its own, so the case cannot be made";

    const auto& lines = *seen;
    ASSERT_EQ (lines.size(), 7) << lines.joinIntoString ("\n");
    // The first check, with room, offers the restart and gives no reason.
    EXPECT_EQ (lines[0], "with room: Restart To Update To 1.1.0 | ");
    // The install and the check before it find the same: the copy's size beside the room left.
    EXPECT_TRUE (lines[1].startsWith ("install: Settings Backup Failed | " + spaceFor + " (2")) << lines[1];
    EXPECT_TRUE (lines[1].endsWith (" Free): Free Some Space, Then Check Again")) << lines[1];
    EXPECT_EQ (lines[2], "kept: yes");
    EXPECT_EQ (lines[3], "backups: 0") << "no half-made backup is left";
    EXPECT_EQ (lines[4], "logged: yes");
    // The check after the failed install still finds the shortage, so it offers the update as
    // available but withholds the restart.
    EXPECT_TRUE (lines[5].startsWith ("next check: Update 1.1.0 Is Available | " + spaceFor + " (2")) << lines[5];
    EXPECT_TRUE (lines[5].endsWith (" Free): Free Some Space, Then Check Again")) << lines[5];
    EXPECT_EQ (lines[6], "room made: Restart To Update To 1.1.0 | ");
    // One download in all: the file kept by the first check serves every later check.
    EXPECT_EQ (service->downloads.load(), 1) << "the download kept is offered again";
}

// A disk can run out of entries for files long before it runs out of bytes: the check's trial copy
// meets that as the backup does.
TEST_F (Install, ABackupDiskWithNoRoomForMoreFilesIsToldOfByTheInstallAndByTheNextCheck)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer lets no copy of a process with threads start one, and the copy runs the update cycle";
#endif
    // The backups are kept on a disk of their own with bytes to spare but room for 24 files and
    // folders; the settings grow past that after the check.
    const auto settings = backupsOnADiskOfTheirOwn ("few-files-disk");
    // The full reason is fixed text around the backups folder's path, so these lines are compared
    // whole.
    const auto noRoom = "The File System Of " + fileOf (options.backupsDir).getFullPathName()
                        + " Can't Hold More Files For The Settings Backup: Remove Some Files, Then Check Again";
    const auto presets = settings.getChildFile ("presets");

    // Eight MiB of bytes but few entries. The settings then gain a presets folder with 40 files,
    // 41 entries in all, well past what the disk can hold.
    const auto seen = backupDiskCycle (
        "size=8m,nr_inodes=24,mode=0700",
        [&] {
            presets.createDirectory();
            for (int i = 0; i < 40; ++i)
                presets.getChildFile ("preset " + juce::String (i) + ".json").replaceWithText ("{}");
        },
        [&] { presets.deleteRecursively(); },
        [&] (juce::StringArray& lines, const Updater&, const juce::File&, const RecordedLog&) {
            // One line is added after the install, so five lines in all.
            lines.add ("backups: " + juce::String (fileOf (options.backupsDir).getNumberOfChildFiles (juce::File::findFilesAndDirectories)));
        });
    if (! seen.has_value())
        GTEST_SKIP() << "this system lets no process mount a file system of its own, so the case cannot be made";

    const auto& lines = *seen;
    ASSERT_EQ (lines.size(), 5) << lines.joinIntoString ("\n");
    EXPECT_EQ (lines[0], "with room: Restart To Update To 1.1.0 | ");
    EXPECT_EQ (lines[1], "install: Settings Backup Failed | " + noRoom);
    EXPECT_EQ (lines[2], "backups: 0") << "no half-made backup is left";
    EXPECT_EQ (lines[3], "next check: Update 1.1.0 Is Available | " + noRoom);
    EXPECT_EQ (lines[4], "room made: Restart To Update To 1.1.0 | ");
    EXPECT_EQ (service->downloads.load(), 1) << "the download kept is offered again";
}

// A start that fails says why, and keeps the verified download on offer for another try with the
// reason beside it: the next check downloads nothing and forgets nothing, and a start that succeeds
// forgets it.
TEST_F (Install, AStartThatFailsSaysWhyAndKeepsTheDownloadForAnotherTry)
{
    using Kind = mup::platform::StartFailure::Kind;
    // The path that the Linux cases' reasons name for a program this user may not run.
    const auto program = options.executableFile.getFullPathName();
    // failure is what the recording launcher reports for the start. reason builds the expected
    // text from the download's path, which only the mac and win cases use.
    struct Case
    {
        const char *why, *os, *fileName;
        mup::platform::StartFailure failure;
        std::function<juce::String (const juce::String& download)> reason;
    };
    const Case cases[] = {
        { "the new program may not be run", "linux", "MUP%20Chords%201.1.0.zip", { Kind::cannotRun, EACCES }, [&] (const juce::String&) { return "This User May Not Run " + program; } },
        { "no process can wait for this one to end", "linux", "MUP%20Chords%201.1.0.zip", { Kind::noProcess, EAGAIN }, [] (const juce::String&) { return juce::String ("The System Runs Too Many Processes To Start The New MUP Chords"); } },
        { "the system's installer refuses the package", "mac", "Setup.pkg", { Kind::failed, 0 }, [] (const juce::String& download) { return "The Installer Could Not Open " + download; } },
        { "an installer built for another processor", "win", "Setup.exe", { Kind::cannotRun, ENOEXEC }, [] (const juce::String& download) { return download + " Is No Program This Computer Can Run"; } },
    };
    for (const auto& c : cases)
    {
        oldProgram();
        options.os = c.os;
        // The Linux cases need a zip holding the program, as their download is unpacked and
        // swapped in; the others need only installer bytes.
        const bool archive = juce::String (c.fileName).endsWith (".zip");
        auto updater = ready (archive ? zipOf ({ { "MUP Chords", "new program" } }) : std::string ("installer bytes"), c.fileName);
        const auto download = updater->downloadedFile();
        // The launcher refuses the start and reports this case's kind and error number.
        launcher.result = false;
        launcher.failure = c.failure;

        RecordedLog log;
        EXPECT_EQ (installAndWait (*updater), std::optional<bool> (false)) << c.why;
        const auto reason = c.reason (download.getFullPathName());
        EXPECT_EQ (updater->state(), Updater::State::Ready) << c.why;
        EXPECT_EQ (updater->statusText(), "Restart To Update To 1.1.0") << c.why;
        EXPECT_EQ (updater->installFailure(), "Can't Start The Installer: " + reason) << c.why;
        EXPECT_TRUE (log.lines.contains ("MUP_Chords: Can't Start The Installer: " + reason)) << c.why << ": " << log.lines.joinIntoString ("\n");
        // On Linux the swap put the old program back after the failed start; elsewhere it was
        // never touched.
        EXPECT_EQ (options.executableFile.loadFileAsString(), "old program") << c.why;
        EXPECT_TRUE (download.existsAsFile()) << c.why << ": kept for another try";

        // The kept download is offered again: no new download, still Ready, with the failure still
        // beside it.
        ASSERT_TRUE (checkAndWait (*updater)) << c.why;
        EXPECT_EQ (service->downloads.load(), 1) << c.why << ": the same bytes are not downloaded again";
        EXPECT_EQ (updater->state(), Updater::State::Ready) << c.why << ": " << updater->statusText();
        EXPECT_EQ (updater->installFailure(), "Can't Start The Installer: " + reason) << c.why;

        // Now the launcher accepts, and the same download installs.
        launcher.result = true;
        EXPECT_EQ (installAndWait (*updater), std::optional<bool> (true)) << c.why;
        EXPECT_EQ (updater->installFailure(), "") << c.why << ": forgotten once a start succeeds";
        EXPECT_FALSE (fileOf (options.settingsFile).loadFileAsString().contains ("install_failed")) << c.why;

        // Cleared for the next case, along with the download folder and the settings file that
        // remembered the failure.
        launcher.requests.clear();
        options.downloadDir.deleteRecursively();
        fileOf (options.settingsFile).deleteFile();
    }
}

// The download folder is reached through a link of the user's own, which the user points at
// another folder while the install runs: the download that failed is removed from the folder it
// was checked in, and a file of the same name in the other folder stays.
TEST_F (Install, ADownloadWhoseInstallFailedIsRemovedFromTheFolderItWasCheckedIn)
{
    // Two folders standing for two disks; only the second has a downloads folder before the check.
    const auto first = root.getChildFile ("disk-a"), second = root.getChildFile ("disk-b");
    ASSERT_TRUE (first.createDirectory());
    ASSERT_TRUE (second.getChildFile ("downloads").createDirectory());
    const auto link = root.getChildFile ("cache");
    // A relative target, resolved from the link's own folder, so cache leads to disk-a.
    ASSERT_EQ (::symlink ("disk-a", link.getFullPathName().toRawUTF8()), 0);
    options.downloadDir = link.getChildFile ("downloads");
    const auto program = oldProgram();
    // The archive lacks the program, so the install is bound to fail after the link has moved.
    auto updater = ready (zipOf ({ { "Something Else", "not the program" } }), "MUP%20Chords%201.1.0.zip");
    // The check saved the offered name with its %20s turned into spaces, in disk-a through the
    // link.
    const auto checked = first.getChildFile ("downloads/MUP Chords 1.1.0.zip");
    ASSERT_TRUE (checked.existsAsFile());
    const auto sameName = second.getChildFile ("downloads/MUP Chords 1.1.0.zip");
    // A file of the same name in disk-b, which must survive the cleanup after the failed install.
    ASSERT_TRUE (sameName.replaceWithText ("the user's own"));

    // Runs when the state becomes Installing, after the download was checked in disk-a.
    updater->onChange = [&] {
        if (updater->state() != Updater::State::Installing)
            return;
        const auto repointed = root.getChildFile ("cache.new");
        // A new link is made beside the old one and renamed over it, so cache changes its target
        // in one step and never stops existing.
        ASSERT_EQ (::symlink ("disk-b", repointed.getFullPathName().toRawUTF8()), 0);
        ASSERT_EQ (std::rename (repointed.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    };
    EXPECT_EQ (installAndWait (*updater), std::optional<bool> (false));
    EXPECT_EQ (updater->errorReason(), "The Update Holds No MUP Chords");
    EXPECT_EQ (juce::File (link.getFullPathName()).getLinkedTarget(), second) << "the link was pointed elsewhere meanwhile";
    EXPECT_EQ (sameName.loadFileAsString(), "the user's own");
    EXPECT_FALSE (checked.exists()) << "the download that failed is not kept";
    // disk-b holds only the user's file, and the downloads folder in disk-a is empty.
    EXPECT_EQ (second.getChildFile ("downloads").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ (first.getChildFile ("downloads").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (program.loadFileAsString(), "old program");
}

TEST_F (Install, OnlyTheVerifiedBytesAreEverStarted)
{
    options.os = "mac";
    auto updater = ready ("pkg bytes", "Setup.pkg");
    const auto download = updater->downloadedFile();
    // Different bytes under the verified name after the check; the install must compare them again
    // and refuse.
    ASSERT_TRUE (download.replaceWithText ("swapped after the check"));
    EXPECT_EQ (installAndWait (*updater), std::optional<bool> (false));
    EXPECT_TRUE (launcher.requests.empty());
    EXPECT_EQ (updater->statusText(), "Download Was Damaged, Try Again");
    EXPECT_EQ (updater->errorReason(), download.getFullPathName() + " Was Changed After It Was Downloaded");
}

TEST_F (Install, NothingHappensUnlessReady)
{
    // Never checked, so never Ready.
    Updater idle (testOptions (root, fixedTransport (0, {})));
    EXPECT_FALSE (idle.installAndQuit ([] (bool) { FAIL() << "reported without an install"; }));
    // Gives a late callback or start time to show itself.
    mup::test::pumpMessagesFor (50);
    EXPECT_TRUE (launcher.requests.empty());
}

TEST_F (Install, TheLinuxArchiveSwapsTheProgramAndPlugInAndRestartsOnceThisProcessHasGone)
{
    // In a folder named in Latin-1, as a home folder from an older system may be: the swap and the
    // restart name that very folder.
    options.executableFile = root.getChildFile (juce::String::fromUTF8 ("programmes d'\xe9t\xe9")).getChildFile ("MUP Chords");
    const auto program = options.executableFile;
    ASSERT_TRUE (program.getParentDirectory().createDirectory());
    ASSERT_TRUE (program.replaceWithText ("old program"));
    const auto plugins = root.getChildFile ("vst3");
    ASSERT_TRUE (plugins.getChildFile ("MUP Chords.vst3/Contents/old.so").create());
    // What an install that stopped halfway left behind.
    ASSERT_TRUE (program.getSiblingFile ("MUP Chords.new/stale").create());
    ASSERT_TRUE (program.getSiblingFile ("MUP Chords.old").replaceWithText ("stale old program"));

    // Both entries sit under a top folder in the archive, which the install must look through to
    // find the program and the plug-in.
    auto updater = ready (zipOf ({ { "MUP Chords 1.1.0/MUP Chords", "new program" },
                                   { "MUP Chords 1.1.0/MUP Chords.vst3/Contents/new.so", "new plug-in" } }),
                          "MUP%20Chords%201.1.0.zip");
    updater->setVst3Folder (plugins);
    const auto archive = updater->downloadedFile();

    EXPECT_EQ (installAndWait (*updater), std::optional<bool> (true));
    EXPECT_EQ (program.loadFileAsString(), "new program");
    // The new program is executable as installed.
    EXPECT_EQ (::access (program.getFullPathName().toRawUTF8(), X_OK), 0);
    // Kept until the new program has started, which the waiting process sees once this one has gone.
    const auto old = program.getSiblingFile ("MUP Chords.old");
    // The stale .old text was replaced by the program just swapped out.
    EXPECT_EQ (old.loadFileAsString(), "old program");
    EXPECT_FALSE (program.getSiblingFile ("MUP Chords.new").exists());
    EXPECT_TRUE (plugins.getChildFile ("MUP Chords.vst3/Contents/new.so").existsAsFile());
    EXPECT_FALSE (plugins.getChildFile ("MUP Chords.vst3/Contents/old.so").exists());
    EXPECT_FALSE (plugins.getChildFile ("MUP Chords.vst3.old").exists());
    // The archive and the folder it was unpacked into are both removed after success.
    EXPECT_FALSE (archive.exists());
    EXPECT_FALSE (options.downloadDir.getChildFile ("unpacked-1.1.0").exists());

    ASSERT_EQ (launcher.requests.size(), 1u);
    EXPECT_EQ (launcher.requests[0].kind, RecordingLauncher::Kind::StartWhenGone);
    // The new program is started by its path alone, with no other arguments.
    EXPECT_EQ (launcher.requests[0].arguments, juce::StringArray (program.getFullPathName()));
    // The start waits for this process's id to be gone, and names the .old file as the previous
    // program.
    EXPECT_EQ (launcher.requests[0].waitsFor, (int) ::getpid());
    EXPECT_EQ (launcher.requests[0].previous, old);
    EXPECT_GT (launcher.requests[0].settleMs, 0);
}

TEST_F (Install, ALinuxArchiveWithoutTheProgramWithItTwiceWithAClimbingOrTooDeepEntryOrWithLinksInstallsNothing)
{
    const auto program = options.executableFile;
    ASSERT_TRUE (program.getParentDirectory().createDirectory());
    ASSERT_TRUE (program.replaceWithText ("old program"));
    // Real files outside the install, which the link cases point at. An install that followed the
    // links would put them in place.
    const auto elsewhere = root.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.getChildFile ("bundle/Contents").createDirectory());
    ASSERT_TRUE (elsewhere.getChildFile ("MUP Chords").replaceWithText ("a program from elsewhere"));
    ASSERT_TRUE (elsewhere.getChildFile ("bundle/Contents/x.so").replaceWithText ("a plug-in from elsewhere"));
    const auto plugins = root.getChildFile ("vst3");
    ASSERT_TRUE (plugins.getChildFile ("MUP Chords.vst3/Contents/old.so").create());

    // Seven archives, each of which must install nothing: no program, not a zip, an entry climbing
    // out, links under the installed names, two programs, two plug-ins, and an entry a hundred
    // folders deep.
    const std::string archives[] = {
        zipOf ({ { "README", "no program here" } }),
        std::string ("not a zip at all"),
        zipOf ({ { "../../escaped", "outside the unpack folder" }, { "MUP Chords", "new program" } }),
        // Links to what lies elsewhere, under the names that are installed.
        zipOf ({ { "README", "links only" } }, { { "MUP Chords", elsewhere.getChildFile ("MUP Chords").getFullPathName() },
                                                 { "MUP Chords.vst3", elsewhere.getChildFile ("bundle").getFullPathName() } }),
        // Which of two copies is meant, nobody can tell.
        zipOf ({ { "a/MUP Chords", "one program" }, { "b/MUP Chords", "another program" } }),
        zipOf ({ { "MUP Chords", "new program" },
                 { "a/MUP Chords.vst3/Contents/x.so", "one plug-in" },
                 { "b/MUP Chords.vst3/Contents/x.so", "another plug-in" } }),
        zipOf ({ { "MUP Chords", "new program" }, { juce::String::repeatedString ("deeper/", 100) + "x", "too deep" } }),
    };
    for (const auto& bytes : archives)
    {
        auto updater = ready (bytes, "MUP%20Chords%201.1.0.zip");
        updater->setVst3Folder (plugins);
        const auto download = updater->downloadedFile();
        ASSERT_TRUE (download.existsAsFile());
        // Every archive fails the same way on the card; their reasons differ and are not compared
        // here.
        EXPECT_EQ (installAndWait (*updater), std::optional<bool> (false));
        EXPECT_EQ (updater->state(), Updater::State::Error);
        EXPECT_EQ (updater->statusText(), "The Update Could Not Be Installed");
        EXPECT_EQ (program.loadFileAsString(), "old program");
        // The program's path stays a plain file, not a link to elsewhere.
        EXPECT_EQ (juce::File (program).isSymbolicLink(), false);
        EXPECT_TRUE (plugins.getChildFile ("MUP Chords.vst3/Contents/old.so").existsAsFile());
        EXPECT_FALSE (plugins.getChildFile ("MUP Chords.vst3").isSymbolicLink());
        EXPECT_TRUE (launcher.requests.empty());
        EXPECT_FALSE (download.exists()) << "a download whose install failed is not kept";
        EXPECT_FALSE (options.downloadDir.getChildFile ("unpacked-1.1.0").exists());
        // The climbing entry's name is looked for in the scratch root.
        EXPECT_FALSE (root.getChildFile ("escaped").exists());
        // Each archive starts from an empty download folder.
        options.downloadDir.deleteRecursively();
    }
}

TEST_F (Install, AReplacedProgramThatCannotStartIsPutBack)
{
    const auto program = oldProgram();
    auto updater = ready (zipOf ({ { "MUP Chords", "new program" } }), "MUP%20Chords%201.1.0.zip");
    // The swap happens and then the start fails, so the old program must come back.
    launcher.result = false;

    EXPECT_EQ (installAndWait (*updater), std::optional<bool> (false));
    EXPECT_EQ (updater->state(), Updater::State::Ready) << "offered for another try";
    EXPECT_TRUE (updater->installFailure().startsWith ("Can't Start The Installer: ")) << updater->installFailure();
    EXPECT_EQ (program.loadFileAsString(), "old program");
    // Putting it back moves .old into place, so no .old is left.
    EXPECT_FALSE (program.getSiblingFile ("MUP Chords.old").exists());
    EXPECT_TRUE (options.downloadDir.getChildFile ("MUP Chords 1.1.0.zip").existsAsFile()) << "kept for another try";
}

namespace
{
// A new folder on another file system than `near` (the tests' HOME), removed with all it holds at
// the end; none when the machine offers no other file system to write to.
struct FolderElsewhere
{
    // Tries each candidate in turn and keeps the first temporary folder it can make on a device
    // other than near's. If none works, folder stays the default juce::File, which callers test
    // for.
    explicit FolderElsewhere (const juce::File& near)
    {
        struct stat here
        {
        };
        // Without the device of near there is nothing to compare with, so no folder is made.
        if (::stat (near.getFullPathName().toRawUTF8(), &here) != 0)
            return;
        // The per-user runtime folder, named by this user's id.
        const auto runtime = "/run/user/" + std::to_string (::getuid());
        // The order decides which folder is used when several qualify.
        for (const auto& candidate : { std::string ("/dev/shm"), runtime, std::string ("/var/tmp"), std::string ("/tmp"),
                                       std::filesystem::current_path().string() })
        {
            struct stat there
            {
            };
            // The same st_dev means the same file system, which would not exercise a swap across
            // file systems.
            if (::stat (candidate.c_str(), &there) != 0 || there.st_dev == here.st_dev)
                continue;
            auto pattern = candidate + "/mup-swap-XXXXXX";
            // mkdtemp replaces the six X's in place, which is why pattern is a mutable string that
            // is read back afterwards.
            if (::mkdtemp (pattern.data()) != nullptr)
            {
                folder = juce::File (pattern);
                return;
            }
        }
    }

    // Removes only a folder that was made; the default juce::File means none was.
    ~FolderElsewhere()
    {
        if (folder != juce::File())
            std::filesystem::remove_all (folder.getFullPathName().toStdString());
    }

    juce::File folder;
};
} // namespace

TEST_F (Install, TheProgramsPathNamesAWholeProgramThroughoutASwapFromAnotherFileSystem)
{
    const FolderElsewhere elsewhere (root);
    if (elsewhere.folder == juce::File())
        GTEST_SKIP() << "no file system other than the one of " << root.getFullPathName() << " is writable here";

    options.executableFile = elsewhere.folder.getChildFile ("bin/MUP Chords");
    // 1 << 20 is 1048576 bytes and 32 << 20 is 33554432, so the two programs' sizes differ and can
    // be told apart at the path.
    const std::int64_t oldSize = 1 << 20, newSize = 32 << 20;
    const auto program = options.executableFile;
    ASSERT_TRUE (program.getParentDirectory().createDirectory());
    ASSERT_TRUE (program.replaceWithText (juce::String::repeatedString ("o", (int) oldSize)));
    const auto plugins = elsewhere.folder.getChildFile ("vst3");
    ASSERT_TRUE (plugins.getChildFile ("MUP Chords.vst3/Contents/old.so").create());
    auto updater = ready (zipOf ({ { "MUP Chords", juce::String::repeatedString ("n", (int) newSize) },
                                   { "MUP Chords.vst3/Contents/new.so", "new plug-in" } }),
                          "MUP%20Chords%201.1.0.zip");
    updater->setVst3Folder (plugins);

    // Watches the program's path throughout: a crash at any instant must leave a whole program.
    std::atomic<bool> stop { false };
    // Written by the watcher thread and read here, so they are atomics shared between the two
    // threads.
    std::atomic<int> looks { 0 }, missing { 0 }, partial { 0 };
    // Stats the path as fast as it can until told to stop. A failed stat counts as missing, and
    // any size other than the old or new program's counts as partial.
    std::thread watcher ([&] {
        const auto path = program.getFullPathName().toStdString();
        while (! stop.load())
        {
            struct stat info
            {
            };
            if (::stat (path.c_str(), &info) != 0)
                ++missing;
            else if (info.st_size != oldSize && info.st_size != newSize)
                ++partial;
            ++looks;
        }
    });
    // A longer wait of 60000 ms for the 32 MiB program.
    const auto outcome = installAndWait (*updater, 60000);
    // stop is set once the outcome is known, and join waits so the counts are final before they
    // are read.
    stop = true;
    watcher.join();

    EXPECT_EQ (outcome, std::optional<bool> (true));
    // Shows the watcher looked at least once, so zero missing and zero partial mean something.
    EXPECT_GT (looks.load(), 0);
    EXPECT_EQ (missing.load(), 0) << "the program's path named nothing";
    EXPECT_EQ (partial.load(), 0) << "the program's path named a program being written";
    EXPECT_EQ (program.getSize(), newSize);
    EXPECT_EQ (::access (program.getFullPathName().toRawUTF8(), X_OK), 0);
    EXPECT_EQ (program.getSiblingFile ("MUP Chords.old").getSize(), oldSize);
    EXPECT_FALSE (program.getSiblingFile ("MUP Chords.new").exists());
    EXPECT_EQ (plugins.getChildFile ("MUP Chords.vst3/Contents/new.so").loadFileAsString(), "new plug-in");
    EXPECT_FALSE (plugins.getChildFile ("MUP Chords.vst3/Contents/old.so").exists());
    EXPECT_FALSE (plugins.getChildFile ("MUP Chords.vst3.old").exists());
    EXPECT_FALSE (options.downloadDir.getChildFile ("unpacked-1.1.0").exists());
}

TEST_F (Install, AVersionThatFailedToStartAndWasPutBackIsNotOfferedAgainButANewerOneIs)
{
    // The clock at the start of the test, which the third case moves forward by 24 * 3600.
    const auto start = options.now();
    struct Case
    {
        const char* why;
        bool starts;                                     // the launcher takes the new program
        std::function<void (Updater::Options&)> restart; // what starts next, and where
        bool offeredAgain;
    };
    const Case cases[] = {
        { "the new version failed at once and this one was put back and started",
          true,
          [this] (Updater::Options&) {
              // What the waiting process does when the new program fails within its first seconds.
              const auto program = options.executableFile;
              ASSERT_EQ (std::rename (program.getSiblingFile ("MUP Chords.old").getFullPathName().toRawUTF8(),
                                      program.getFullPathName().toRawUTF8()),
                         0);
          },
          false },
        { "another copy of the old version, elsewhere, starts",
          true,
          [this] (Updater::Options& next) {
              // The same version in another folder, which is not the place the failed update
              // concerned.
              next.executableFile = root.getChildFile ("elsewhere/MUP Chords");
              ASSERT_TRUE (next.executableFile.getParentDirectory().createDirectory().wasOk());
          },
          true },
        { "the old version starts here again long afterwards",
          true,
          [start] (Updater::Options& next) { next.now = [start] { return start + 24 * 3600; }; },
          true },
        { "the new program could not be started, so this one stays",
          false,
          [] (Updater::Options&) {},
          true },
    };
    for (const auto& c : cases)
    {
        oldProgram();
        // Whether the recording launcher accepts the new program's start in this case.
        launcher.result = c.starts;
        {
            auto updater = ready (zipOf ({ { "MUP Chords", "new program" } }), "MUP%20Chords%201.1.0.zip");
            // The install's outcome follows whether the launcher took the start.
            ASSERT_EQ (installAndWait (*updater), std::optional<bool> (c.starts)) << c.why;
        }

        // A copy, so the case's changes touch only the updater that stands for the next start.
        auto next = options;
        c.restart (next);
        // Offers 1.1.0 again, the version just installed.
        FakeService same ("1.1.0 again", "1.1.0");
        next.transport = same.transport();
        Updater restarted (next);
        ASSERT_TRUE (checkAndWait (restarted)) << c.why;
        // Offered again means downloaded again; a version remembered as failed is not fetched at
        // all.
        EXPECT_EQ (same.downloads.load(), c.offeredAgain ? 1 : 0) << c.why;
        // Not offered means Idle and up to date rather than Ready.
        EXPECT_EQ (restarted.state(), c.offeredAgain ? Updater::State::Ready : Updater::State::Idle) << c.why;
        if (! c.offeredAgain)
        {
            EXPECT_EQ (restarted.statusText(), "Up To Date") << c.why;

            // Remembered across starts; a newer version is offered as usual.
            Updater later (next);
            // A second start with the same options still does not fetch 1.1.0, so the memory lasts
            // beyond one updater.
            ASSERT_TRUE (checkAndWait (later)) << c.why;
            EXPECT_EQ (same.downloads.load(), 0) << c.why;
            // A newer version is not held back by that memory.
            FakeService newer ("1.2.0", "1.2.0");
            next.transport = newer.transport();
            Updater offered (next);
            ASSERT_TRUE (checkAndWait (offered)) << c.why;
            EXPECT_EQ (offered.state(), Updater::State::Ready) << c.why;
            EXPECT_EQ (offered.statusText(), "Restart To Update To 1.2.0") << c.why;
        }

        // Removes the memory of the failed version, the downloads and the program's folder, so
        // each case starts from scratch.
        fileOf (options.settingsFile).deleteFile();
        options.downloadDir.deleteRecursively();
        options.executableFile.getParentDirectory().deleteRecursively();
        launcher.requests.clear();
    }
}

// Each case changes the verified download or its folder after the check. The install must refuse
// to read it, naming the link or the item others can change.
TEST_F (Install, OnlyTheDownloadedFileIsReadAndOnlyThroughFoldersNobodyElseCanChange)
{
    const auto elsewhere = root.getChildFile ("elsewhere");
    // The name the check saves the offered download under, worked out up front for the expected
    // reasons.
    const auto download = options.downloadDir.getChildFile ("MUP Chords 1.1.0.zip").getFullPathName();
    struct Case
    {
        const char* why;
        std::function<void (const juce::File& downloaded)> change;
        juce::String reason;
    };
    const Case cases[] = {
        { "the file replaced by a link to the same bytes elsewhere", [&] (const juce::File& downloaded) {
             const auto copy = elsewhere.getChildFile ("copy.zip");
             ASSERT_TRUE (elsewhere.createDirectory());
             // The bytes move to elsewhere, and a link under the old name points at them, so the
             // content is unchanged but the path is now a link.
             ASSERT_TRUE (downloaded.moveFileTo (copy));
             ASSERT_TRUE (copy.createSymbolicLink (downloaded, true));
         },
          download + " Is A Link" },
        { "the file made writable by others", [] (const juce::File& downloaded) {
             // Write access for everybody on the download itself.
             ASSERT_EQ (::chmod (downloaded.getFullPathName().toRawUTF8(), 0666), 0);
         },
          download + " Can Be Changed By Another User" },
        { "the folder replaced by a link to it inside a folder anyone may change", [&] (const juce::File& downloaded) {
             const auto folder = downloaded.getParentDirectory();
             ASSERT_TRUE (elsewhere.createDirectory());
             const auto moved = elsewhere.getChildFile ("downloads");
             // The whole download folder moves into elsewhere, which is then opened to everybody,
             // and a link takes its old place. The reason names elsewhere, the folder reached
             // through the link.
             ASSERT_EQ (std::rename (folder.getFullPathName().toRawUTF8(), moved.getFullPathName().toRawUTF8()), 0);
             ASSERT_EQ (::chmod (elsewhere.getFullPathName().toRawUTF8(), 0777), 0);
             ASSERT_TRUE (moved.createSymbolicLink (folder, true));
         },
          elsewhere.getFullPathName() + " Can Be Changed By Another User" },
    };
    for (const auto& c : cases)
    {
        const auto program = oldProgram();
        auto updater = ready (zipOf ({ { "MUP Chords", "new program" } }), "MUP%20Chords%201.1.0.zip");
        c.change (updater->downloadedFile());

        EXPECT_EQ (installAndWait (*updater), std::optional<bool> (false)) << c.why;
        EXPECT_EQ (updater->state(), Updater::State::Error) << c.why;
        EXPECT_EQ (updater->statusText(), "Download Was Damaged, Try Again") << c.why;
        EXPECT_EQ (updater->errorReason(), c.reason) << c.why;
        EXPECT_EQ (program.loadFileAsString(), "old program") << c.why;
        EXPECT_TRUE (launcher.requests.empty()) << c.why;

        // remove_all removes the link or folder at the download path without following it, then
        // elsewhere with whatever was moved there.
        std::filesystem::remove_all (options.downloadDir.getFullPathName().toStdString());
        std::filesystem::remove_all (elsewhere.getFullPathName().toStdString());
    }
}

TEST_F (Install, NoArchiveEntryIsWrittenThroughALinkNorOverAnother)
{
    const auto outside = root.getChildFile ("outside");
    ASSERT_TRUE (outside.createDirectory());
    // Where the link entries point; a write through them would create this file or something else
    // under outside.
    const auto planted = outside.getChildFile ("planted").getFullPathName();
    struct Case
    {
        const char* why;
        std::vector<ZipEntry> entries;
        bool installs;
        const char* reason = ""; // on the card's message line when nothing is installed
    };
    // None of these installs. Each is refused with a reason naming the entry at fault, and no
    // entry may be written through an earlier link or over an earlier entry.
    const Case cases[] = {
        { "a dangling link, then a file of its name",
          { { "MUP Chords", planted, true }, { "MUP Chords", "new program" } },
          false,
          "The Update Holds MUP Chords, Which Can't Be Unpacked Safely" },
        { "a dangling link deeper down, then a file of its name",
          { { "lib/x/planted", planted, true }, { "lib/x/planted", "x" }, { "MUP Chords", "new program" } },
          false,
          "The Update Holds lib/x/planted, Which Can't Be Unpacked Safely" },
        { "a link to a folder, then a file inside it",
          { { "lib", outside.getFullPathName(), true }, { "lib/planted", "x" }, { "MUP Chords", "new program" } },
          false,
          "The Update Holds lib/planted, Which Can't Be Unpacked Safely" },
        // Which of the two was meant, nobody can tell; the last one is not taken on trust.
        { "a file, then a file of the same path",
          { { "MUP Chords", "first" }, { "MUP Chords", "new program" } },
          false,
          "The Update Holds MUP Chords More Than Once" },
        { "a file deeper down twice",
          { { "lib/data", "first" }, { "lib/data", "second" }, { "MUP Chords", "new program" } },
          false,
          "The Update Holds lib/data More Than Once" },
    };
    for (const auto& c : cases)
    {
        const auto program = oldProgram();
        // zipInOrder keeps the entries in the listed order, so each link comes before the file of
        // its name.
        auto updater = ready (zipInOrder (c.entries), "MUP%20Chords%201.1.0.zip");

        EXPECT_EQ (installAndWait (*updater), std::optional<bool> (c.installs)) << c.why;
        // Nothing reached outside, which is checked whether or not the install went on.
        EXPECT_EQ (outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << c.why << ": written outside";
        EXPECT_FALSE (options.downloadDir.getChildFile ("unpacked-1.1.0").exists()) << c.why;
        if (c.installs)
        {
            EXPECT_EQ (program.loadFileAsString(), "new program") << c.why;
        }
        else
        {
            EXPECT_EQ (updater->statusText(), "The Update Could Not Be Installed") << c.why;
            EXPECT_EQ (updater->errorReason(), c.reason) << c.why;
            EXPECT_EQ (program.loadFileAsString(), "old program") << c.why;
            EXPECT_TRUE (launcher.requests.empty()) << c.why;
        }
        launcher.requests.clear();
        options.downloadDir.deleteRecursively();
    }
}

TEST_F (Install, AFailedInstallSaysWhyAndTheNextCheckSaysWhyItStillCannotInstall)
{
    // Causes the check before the download did not see, because they arose after it: the folder
    // can be written, but what the install must rename or remove there cannot be.
    const bool root = ::geteuid() == 0;
    const auto folder = options.executableFile.getParentDirectory();
    struct Case
    {
        const char* why;
        std::function<void()> arrange;
        juce::String reason; // the same after the install and after the next check
        bool onlyAsRoot = false;
    };
    const Case cases[] = {
        { "a program of another user's in their folder that anyone may write, with the sticky bit", [&] {
             // A folder everybody may write, with the sticky bit set, where only the owner of an
             // entry or of the folder may rename or remove it. Giving both the folder and the
             // program to another owner puts the program out of this user's reach.
             const auto path = folder.getFullPathName().toRawUTF8();
             ASSERT_EQ (::chown (path, 65534, 65534), 0);
             ASSERT_EQ (::chmod (path, 01777), 0);
             ASSERT_EQ (::chown (options.executableFile.getFullPathName().toRawUTF8(), 65534, 65534), 0);
         },
          "MUP Chords Is In " + folder.getFullPathName() + ", Where Only Its Owner May Rename It: Update It With Whatever Installed It There", true },
        { "a program kept by an earlier install that cannot be removed", [&] {
             // A .old folder whose lib folder is made read-only, so part.so inside cannot be
             // removed, and so neither can .old.
             const auto old = folder.getChildFile ("MUP Chords.old");
             ASSERT_TRUE (old.getChildFile ("lib/part.so").create());
             ASSERT_EQ (::chmod (old.getChildFile ("lib").getFullPathName().toRawUTF8(), 0555), 0);
         },
          folder.getChildFile ("MUP Chords.old").getFullPathName() + " Is Left From An Earlier Update And This User Can't Remove It" },
        { "a program another user kept there, in their folder that anyone may write, with the sticky bit", [&] {
             const auto path = folder.getFullPathName().toRawUTF8();
             ASSERT_EQ (::chown (path, 65534, 65534), 0);
             ASSERT_EQ (::chmod (path, 01777), 0);
             const auto old = folder.getChildFile ("MUP Chords.old");
             // A .old of another user's in the sticky folder, which this user may not remove.
             ASSERT_TRUE (old.replaceWithText ("their program"));
             ASSERT_EQ (::chown (old.getFullPathName().toRawUTF8(), 65534, 65534), 0);
         },
          folder.getChildFile ("MUP Chords.old").getFullPathName() + " Belongs To Another User And This User Can't Remove It", true },
    };
    for (const auto& c : cases)
    {
        if (c.onlyAsRoot && ! root)
            continue;
        const auto program = oldProgram();
        auto updater = ready (zipOf ({ { "MUP Chords", "new program" } }), "MUP%20Chords%201.1.0.zip");
        // Arranged after the check, which therefore offered the restart.
        c.arrange();

        RecordedLog log;
        {
            const ScopedHeldToPermissions held;
            EXPECT_EQ (installAndWait (*updater), std::optional<bool> (false)) << c.why;
        }
        EXPECT_EQ (updater->state(), Updater::State::Error) << c.why;
        EXPECT_EQ (updater->statusText(), "The Update Could Not Be Installed") << c.why;
        EXPECT_EQ (updater->errorReason(), c.reason) << c.why;
        EXPECT_TRUE (log.lines.contains ("MUP_Chords: The Update Could Not Be Installed: " + c.reason))
            << c.why << ": " << log.lines.joinIntoString ("\n");
        EXPECT_EQ (program.loadFileAsString(), "old program") << c.why;
        EXPECT_TRUE (launcher.requests.empty()) << c.why;

        // No restart is offered that would fail the same way.
        {
            const ScopedHeldToPermissions held;
            ASSERT_TRUE (checkAndWait (*updater)) << c.why;
        }
        // The next check meets the same cause, so the restart is withheld and the reason kept.
        EXPECT_EQ (updater->state(), Updater::State::Error) << c.why;
        EXPECT_EQ (updater->statusText(), "Update 1.1.0 Is Available") << c.why;
        EXPECT_EQ (updater->errorReason(), c.reason) << c.why;
        EXPECT_FALSE (updater->installAndQuit ({})) << c.why;
        // The check reused the download it kept; only the first one was made.
        EXPECT_EQ (service->downloads.load(), 1) << c.why << ": nothing more is downloaded";

        ::chmod (folder.getChildFile ("MUP Chords.old/lib").getFullPathName().toRawUTF8(), 0755);
        // The lib folder was made writable again just before, so remove_all can clear the whole
        // program folder, which is then made afresh for the next case.
        std::filesystem::remove_all (folder.getFullPathName().toStdString());
        ASSERT_TRUE (folder.createDirectory()) << c.why;
        options.downloadDir.deleteRecursively();
    }
}

// A cause no check can see before the install (here an update without the program in it): the
// failed install says why, and the next check downloads the update afresh rather than offering the
// very download that failed.
TEST_F (Install, AFailedInstallWhoseCauseNoCheckSeesIsDownloadedAfresh)
{
    const auto program = oldProgram();
    // The archive lacks the program, which only unpacking shows.
    auto updater = ready (zipOf ({ { "Something Else", "not the program" } }), "MUP%20Chords%201.1.0.zip");
    const auto download = updater->downloadedFile();
    ASSERT_TRUE (download.existsAsFile());

    EXPECT_EQ (installAndWait (*updater), std::optional<bool> (false));
    EXPECT_EQ (updater->statusText(), "The Update Could Not Be Installed");
    EXPECT_EQ (updater->errorReason(), "The Update Holds No MUP Chords");
    EXPECT_FALSE (download.exists()) << "the download that failed is not kept";
    EXPECT_EQ (program.loadFileAsString(), "old program");

    ASSERT_TRUE (checkAndWait (*updater));
    // Two downloads: the first was removed after the failed install, so the check fetched the
    // update again.
    EXPECT_EQ (service->downloads.load(), 2) << "downloaded afresh";
    EXPECT_EQ (updater->state(), Updater::State::Ready) << updater->statusText();
}

TEST_F (Install, AProgramDiskWithoutRoomIsToldOfBeforeTheRestartIsOfferedAndByTheInstall)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer lets no copy of a process with threads start one, and the copy runs the update cycle";
#endif
    // The program's folder is an 8 MiB disk of its own; the download folder is on another one.
    const auto folder = options.executableFile.getParentDirectory();
    // 6 << 20 is 6291456 bytes. That fits the 8 MiB disk at the check, but not once 4 MiB of
    // filler is there as well.
    const auto newProgram = juce::String::repeatedString ("n", 6 << 20);
    // A service of its own replaces any made before; the archive holds only the program.
    service = std::make_unique<FakeService> (zipOf ({ { "MUP Chords", newProgram } }), "1.1.0", "MUP%20Chords%201.1.0.zip");
    options.transport = service->transport();
    const auto where = folder.getFullPathName();
    const auto spaceFor = "There Isn't Enough Space In " + where + " For The New MUP Chords";

    const auto mount = [&] { return mountMemoryDisk (folder, "size=8m,mode=0755"); };
    const auto cycle = [&] {
        juce::StringArray seen;
        // Made inside the cycle, after the mount, so the old program sits on the small disk.
        const auto program = oldProgram();
        Updater updater (options);
        RecordedLog log;
        const auto filler = folder.getChildFile ("filler");
        const auto look = [&] (const char* when) {
            seen.add (juce::String (when) + ": " + updater.statusText() + " | " + updater.errorReason());
        };

        checkAndWait (updater);
        look ("with room");
        // The room goes after the check, before the install.
        filler.replaceWithText (juce::String::repeatedString ("f", 4 << 20));
        installAndWait (updater);
        look ("install");
        seen.add ("program: " + program.loadFileAsString());
        // The full logged line, with the advice after the reason, must be there.
        seen.add (juce::String ("logged: ") + (log.lines.contains ("MUP_Chords: The Update Could Not Be Installed: " + spaceFor + ": Free Some Space, Then Check Again") ? "yes" : "no"));
        checkAndWait (updater);
        look ("next check");
        // Deleting the filler restores room, so the last check offers the restart again.
        filler.deleteFile();
        checkAndWait (updater);
        look ("room made");
        return seen.joinIntoString ("\n");
    };
    service->server->publish();
    const auto answer = inOwnMounts (mount, cycle);
    if (! answer.has_value())
        GTEST_SKIP() << "this system lets no process mount a file system of its own, so the case cannot be made";

    const auto lines = juce::StringArray::fromLines (*answer);
    // Six lines: four looks plus the program and log lines added after the install.
    ASSERT_EQ (lines.size(), 6) << *answer;
    EXPECT_EQ (lines[0], "with room: Restart To Update To 1.1.0 | ");
    EXPECT_EQ (lines[1], "install: The Update Could Not Be Installed | " + spaceFor + ": Free Some Space, Then Check Again");
    EXPECT_EQ (lines[2], "program: old program");
    EXPECT_EQ (lines[3], "logged: yes");
    // The check adds the sizes; the new program's size begins with 6, for its 6 MiB.
    EXPECT_TRUE (lines[4].startsWith ("next check: Update 1.1.0 Is Available | " + spaceFor + " (6"))
        << lines[4];
    EXPECT_TRUE (lines[4].endsWith (" Free): Free Some Space, Then Check Again")) << lines[4];
    EXPECT_EQ (lines[5], "room made: Restart To Update To 1.1.0 | ");
    EXPECT_EQ (service->downloads.load(), 2) << "downloaded afresh after the failed install, then kept while there is no room for the program";
}

TEST_F (Install, ADownloadThatCannotFitIsNotBegun)
{
    // The download folder is on a 1 MiB disk of its own; the installer is twice that.
    const auto disk = root.getChildFile ("small-disk");
    ASSERT_TRUE (disk.createDirectory());
    // Only the download folder is on the small disk; everything else stays where testOptions put
    // it.
    options.downloadDir = disk.getChildFile ("downloads");
    // 2 << 20 is 2097152 bytes, twice the disk's 1 MiB.
    service = std::make_unique<FakeService> (std::string (2 << 20, 'z'), "1.1.0", "MUP%20Chords%201.1.0.zip");
    options.transport = service->transport();
    const auto mount = [&] { return mountMemoryDisk (disk, "size=1m,mode=0700"); };
    // The check and the download on this thread: the process of its own starts no thread.
    const auto checkAndDownload = [&] {
        juce::File file;
        juce::String error, why;
        std::atomic<float> progress { 0.0f };
        // The fetch and the download run in order on this thread, with why collecting the reason.
        Updater::download (options, Updater::fetchInfo (options), file, error, progress, nullptr, &why);
        // Three lines come back: the headline, the reason, and how many items remain in the
        // download folder, which is 0 whether or not the folder exists.
        return error + "\n" + why + "\n"
               + juce::String (options.downloadDir.getNumberOfChildFiles (juce::File::findFilesAndDirectories));
    };
    service->server->publish();
    const auto answer = inOwnMounts (mount, checkAndDownload);
    if (! answer.has_value())
        GTEST_SKIP() << "this system lets no process mount a file system of its own, so the case cannot be made";

    const auto lines = juce::StringArray::fromLines (*answer);
    ASSERT_EQ (lines.size(), 3) << *answer;
    EXPECT_EQ (lines[0], "Can't Save The Download");
    EXPECT_TRUE (lines[1].startsWith ("There Isn't Enough Space In " + options.downloadDir.getFullPathName() + " For The Download (2"))
        << lines[1];
    EXPECT_TRUE (lines[1].endsWith (" Free): Free Some Space, Then Check Again")) << lines[1];
    EXPECT_EQ (lines[2], "0") << "nothing of it is left";
}

namespace
{
// The archive with every entry declaring `size` bytes of content, whatever it holds.
std::string declaringSize (std::string zip, std::uint32_t size)
{
    // The marker each rewritten entry starts with.
    const std::string centralEntry ("PK\x01\x02");
    // Finds each occurrence of the marker, resuming 4 bytes past each match. It overwrites the 4
    // bytes starting 24 bytes past the marker, lowest byte first, so 1000, which is 0x3e8, becomes
    // e8 03 00 00.
    for (auto at = zip.find (centralEntry); at != std::string::npos; at = zip.find (centralEntry, at + 4))
        for (size_t i = 0; i < 4; ++i)
            zip[at + 24 + i] = (char) ((size >> (8 * i)) & 0xff);
    return zip;
}
} // namespace

TEST_F (Install, AnArchiveThatUnpacksToMoreThanTheLimitIsRefused)
{
    // 1 << 20 is 1048576 bytes, and limit holds exactly that many.
    options.maxUnpackedBytes = 1 << 20;
    const auto limit = juce::String::repeatedString ("z", 1 << 20);
    struct Case
    {
        const char* why;
        std::string archive;
        bool installs;
    };
    // The limit holds for the total and for what is really unpacked. The entry that declares 1000
    // bytes but holds 2 MiB is refused, and so is the 11-byte entry that declares 1000.
    const Case cases[] = {
        { "exactly the limit", zipOf ({ { "MUP Chords", limit } }), true },
        { "a byte more", zipOf ({ { "MUP Chords", limit + "z" } }), false },
        { "more in two entries", zipOf ({ { "MUP Chords", "new program" }, { "data", limit } }), false },
        { "more than the entry declares", declaringSize (zipOf ({ { "MUP Chords", limit + limit } }), 1000), false },
        { "less than the entry declares", declaringSize (zipOf ({ { "MUP Chords", "new program" } }), 1000), false },
    };
    for (const auto& c : cases)
    {
        const auto program = oldProgram();
        auto updater = ready (c.archive, "MUP%20Chords%201.1.0.zip");

        EXPECT_EQ (installAndWait (*updater), std::optional<bool> (c.installs)) << c.why;
        EXPECT_FALSE (options.downloadDir.getChildFile ("unpacked-1.1.0").exists()) << c.why;
        if (c.installs)
        {
            // Exactly the limit installs, with all 1048576 bytes in place.
            EXPECT_EQ (program.getSize(), 1 << 20) << c.why;
        }
        else
        {
            EXPECT_EQ (updater->statusText(), "The Update Could Not Be Installed") << c.why;
            EXPECT_EQ (program.loadFileAsString(), "old program") << c.why;
        }
        // Cleared so that each case's expectations see only its own start.
        launcher.requests.clear();
        // Removed so that each case's check downloads its own archive.
        options.downloadDir.deleteRecursively();
    }
}

TEST_F (Install, TheArchiveIsUnpackedAndPutInPlaceOffTheMessageThreadWhileTheCardShowsProgress)
{
    const auto program = oldProgram();
    // An 8 MiB program, 8388608 bytes, the size checked at the end.
    auto updater = ready (zipOf ({ { "MUP Chords", juce::String::repeatedString ("z", 8 << 20) } }), "MUP%20Chords%201.1.0.zip");
    // The card model reads this updater, so its view taken during Installing is what the card
    // would show then.
    mup::ui::UpdatesCardModel card (*updater);
    std::vector<Updater::State> states;
    std::optional<mup::ui::UpdatesCardModel::View> whileInstalling;
    updater->onChange = [&] {
        states.push_back (updater->state());
        // Takes a snapshot of the card when the state becomes Installing.
        if (updater->state() == Updater::State::Installing)
            whileInstalling = card.view();
    };

    std::optional<bool> outcome;
    ASSERT_TRUE (updater->installAndQuit ([&] (bool quitNow) { outcome = quitNow; }));
    EXPECT_EQ (program.loadFileAsString(), "old program") << "nothing is installed inside the call";
    // Waits up to 20 seconds for the callback.
    ASSERT_TRUE (mup::test::pumpMessagesUntil ([&] { return outcome.has_value(); }, 20000));

    EXPECT_TRUE (*outcome);
    EXPECT_EQ (states, (std::vector<Updater::State> { Updater::State::Verifying, Updater::State::Installing, Updater::State::Ready }));
    ASSERT_TRUE (whileInstalling.has_value());
    EXPECT_TRUE (whileInstalling->status.startsWith ("Installing ")) << whileInstalling->status;
    EXPECT_TRUE (whileInstalling->status.endsWith ("%")) << whileInstalling->status;
    // The button keeps its label but is disabled while the install runs.
    EXPECT_EQ (whileInstalling->buttonText, "Restart To Update");
    EXPECT_FALSE (whileInstalling->buttonEnabled);
    EXPECT_EQ (program.getSize(), 8 << 20);
    ASSERT_EQ (launcher.requests.size(), 1u);
    EXPECT_NE (launcher.requests[0].thread, std::this_thread::get_id()) << "put in place and started from the background thread";
}

TEST (InstallTarget, IsTheProgramThatRunsWhereverItWasStartedFrom)
{
    // MUP_UPDATE_TARGET_PROBE is the path of a program given at build time. The expectations
    // require it to print the canonical path of the program that runs.
    const juce::File probe (MUP_UPDATE_TARGET_PROBE);
    ASSERT_TRUE (probe.existsAsFile());
    // canonical resolves every link, so both cases must print the real file's path.
    const auto real = juce::String (std::filesystem::canonical (probe.getFullPathName().toStdString()).string());
    const auto elsewhere = scratchFolder ("working-folder");
    const auto link = scratchFolder ("links").getChildFile ("mup-chords");
    // A link to the probe in another folder, so the second case starts it by the link's name.
    ASSERT_TRUE (probe.createSymbolicLink (link, true));

    struct Case
    {
        const char* why;
        juce::File started; // by its name, found in PATH
    };
    // Both cases start the program by its name in PATH, from an unrelated working folder.
    for (const auto& c : { Case { "the program by its name", probe }, Case { "a link to it by its name", link } })
    {
        // The shell stands in for the desktop or terminal that starts a program by its name.
        juce::ChildProcess process;
        // sh -c gets sh as $0, then the working folder, the PATH and the name as $1 to $3. Quoting
        // keeps spaces intact, and exec replaces the shell, so the probe runs in that folder with
        // that PATH.
        ASSERT_TRUE (process.start (juce::StringArray { "/bin/sh", "-c", "cd \"$1\" && PATH=\"$2\" exec \"$3\"", "sh",
                                                        elsewhere.getFullPathName(),
                                                        c.started.getParentDirectory().getFullPathName(), c.started.getFileName() },
                                    juce::ChildProcess::wantStdOut))
            << c.why;
        // Read before waiting, so the output is collected while the probe runs.
        const auto printed = process.readAllProcessOutput().trim();
        // Ten seconds for the probe to end.
        EXPECT_TRUE (process.waitForProcessToFinish (10000)) << c.why;
        EXPECT_EQ (printed, real) << c.why;
    }

    // A folder whose path is not UTF-8 (named in Latin-1): the place told is that very folder.
    const auto folder = std::filesystem::path (scratchFolder ("programs").getFullPathName().toStdString()) / "bin\xe9";
    std::filesystem::create_directories (folder);
    std::filesystem::copy_file (probe.getFullPathName().toStdString(), folder / "mup-chords");
    juce::ChildProcess process;
    // printf's \351 is octal for the same byte, so the shell builds the path from raw bytes and
    // runs it.
    ASSERT_TRUE (process.start (juce::StringArray { "/bin/sh", "-c", "exec \"$(printf '%s/bin\\351/mup-chords' \"$1\")\"", "sh",
                                                    juce::String (folder.parent_path().string()) },
                                juce::ChildProcess::wantStdOut));
    // The printed path must match the canonical path of the copy, byte for byte.
    EXPECT_EQ (process.readAllProcessOutput().trim().toStdString(), std::filesystem::canonical (folder / "mup-chords").string());
    EXPECT_TRUE (process.waitForProcessToFinish (10000));
    // Exit code 0 shows the probe ran to its end.
    EXPECT_EQ (process.getExitCode(), 0u);
}

//==============================================================================
TEST (Vst3Folder, OfferedOffMacAndStoredOnlyWhenCustom)
{
    const auto root = scratchFolder ("vst3");
    auto options = testOptions (root, fixedTransport (0, {}));
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    struct Case
    {
        const char *os, *product;
        bool offered;
        juce::File folder;
    };
    // Only Linux with the chords product offers the folder. The default follows the system alone,
    // so drovik on Linux still has ~/.vst3.
    const Case cases[] = {
        { "linux", "chords", true, home.getChildFile (".vst3") },
        { "mac", "chords", false, juce::File ("/Library/Audio/Plug-Ins/VST3") },
        { "linux", "drovik", false, home.getChildFile (".vst3") },
    };
    for (const auto& c : cases)
    {
        options.os = c.os;
        options.productId = c.product;
        Updater updater (options);
        EXPECT_EQ (updater.offersVst3Folder(), c.offered) << c.os << " " << c.product;
        EXPECT_EQ (updater.defaultVst3Folder(), c.folder) << c.os;
    }

    options.os = "linux";
    options.productId = "chords";
    Updater updater (options);
    int changes = 0;
    // Each of the four setVst3Folder calls below counts once, including the ones that reset to the
    // default.
    updater.onChange = [&] { ++changes; };
    EXPECT_FALSE (updater.hasCustomVst3Folder());

    const auto custom = root.getChildFile ("plugins");
    updater.setVst3Folder (custom);
    EXPECT_TRUE (updater.hasCustomVst3Folder());
    EXPECT_EQ (updater.vst3Folder(), custom);

    // Setting the default stores an empty value in the settings file rather than the default's
    // path.
    updater.setVst3Folder (updater.defaultVst3Folder());
    EXPECT_FALSE (updater.hasCustomVst3Folder());
    EXPECT_TRUE (fileOf (options.settingsFile).loadFileAsString().contains ("\"vst3_folder\": \"\""));

    updater.setVst3Folder (custom);
    // An empty juce::File also resets to the default.
    updater.setVst3Folder ({});
    EXPECT_FALSE (updater.hasCustomVst3Folder());
    EXPECT_EQ (updater.vst3Folder(), updater.defaultVst3Folder());
    EXPECT_EQ (changes, 4);

    // A relative path written into the settings file directly still leaves no custom folder.
    fileOf (options.settingsFile).replaceWithText (R"({"vst3_folder": "relative/path"})");
    EXPECT_FALSE (updater.hasCustomVst3Folder());
}

} // namespace mup::update::test
