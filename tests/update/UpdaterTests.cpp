// The update cycle on the message thread: due checks, one check at a time, the states and status
// line, the settings file, and shutting down while the network is slow.
#include "JuceTestSupport.h"
#include "UpdaterTestSupport.h"
#include "persistence/FrameworkJson.h"
#include "persistence/RecordedFileReports.h"
#include "platform/Launcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mup::update::test
{
using mup::test::pumpMessagesFor;
using mup::test::pumpMessagesUntil;

namespace
{
// Gathers what onChange reports: how many times it fired, and the state read at each firing, in
// order. Tests compare that sequence with the steps they expect.
struct Recorder
{
    int changes = 0;
    std::vector<Updater::State> states;
};

// Replaces the updater's onChange. The lambda captures both arguments by reference, so the
// recorder must outlive every callback. Tests that destroy the updater rely on no callback
// arriving afterwards, and they check this by seeing that the count has not moved.
void watch (Updater& updater, Recorder& recorder)
{
    updater.onChange = [&] {
        ++recorder.changes;
        recorder.states.push_back (updater.state());
    };
}

// The condition tests pass to pumpMessagesUntil. It holds only once the whole cycle has ended, the
// download included, not merely the request.
bool finished (const Updater& updater) { return ! updater.isChecking(); }

// Holds a thread until the test lets it go.
struct Gate
{
    // A single lock guards both flags. pass and waitUntilEntered wait on the same condition
    // variable, so one notify_all wakes whichever side is waiting.
    std::mutex lock;
    std::condition_variable signal;
    bool entered = false, open = false;

    // Marks the gate as entered under the lock before notifying. A test that calls
    // waitUntilEntered late still sees the flag through the predicate. If release ran first, the
    // predicate is already true and the thread passes at once.
    void pass()
    {
        std::unique_lock<std::mutex> guard (lock);
        entered = true;
        signal.notify_all();
        signal.wait (guard, [this] { return open; });
    }

    // Gives up after 30 seconds and returns false. The ASSERT around it then fails the test
    // instead of hanging it when the service thread never arrives.
    bool waitUntilEntered()
    {
        std::unique_lock<std::mutex> guard (lock);
        return signal.wait_for (guard, std::chrono::seconds (30), [this] { return entered; });
    }

    // Opens the gate for good: every later pass returns immediately. The letGo guards below call
    // this on any exit from a test, so a service thread is never left blocked.
    void release()
    {
        const std::lock_guard<std::mutex> guard (lock);
        open = true;
        signal.notify_all();
    }
};

// Reads the file named by the updater's own options, so it shows what the updater itself wrote to
// disk.
juce::String settingsText (const Updater& updater) { return fileOf (updater.options().settingsFile).loadFileAsString(); }
} // namespace

// The status line is empty before any check. checkNow shows "Checking" at once, before any message
// is pumped. Yet onChange reports only Downloading and then Ready, so starting a check fires no
// change of its own.
TEST (UpdaterCycle, DownloadsAVerifiedUpdateAndIsReadyToInstall)
{
    FakeService service;
    Updater updater (testOptions (scratchFolder ("cycle"), service.transport()));
    Recorder recorder;
    watch (updater, recorder);
    EXPECT_EQ (updater.statusText(), "");

    updater.checkNow();
    EXPECT_EQ (updater.statusText(), "Checking");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return finished (updater); }));

    EXPECT_EQ (updater.state(), Updater::State::Ready);
    EXPECT_EQ (recorder.states, (std::vector<Updater::State> { Updater::State::Downloading, Updater::State::Ready }));
    EXPECT_EQ (updater.statusText(), "Restart To Update To 1.1.0");
    // The digest of the saved file equals the digest of the served bytes, so the whole installer
    // arrived unaltered.
    EXPECT_EQ (Updater::sha512Of (updater.downloadedFile()), service.digest());
    EXPECT_EQ (updater.info().latest, "1.1.0");
}

// Each case gets a fresh updater whose transport gives one outcome. The test then compares the
// final state and the exact status line.
TEST (UpdaterCycle, StatusLineForEachOutcome)
{
    FakeService service;
    // A hand-built reply with no signature field at all. It shows that even a harmless "no update"
    // must be signed to be believed.
    const auto unsignedNoUpdate = [] {
        auto* reply = new juce::DynamicObject();
        reply->setProperty ("product", "chords");
        reply->setProperty ("latest", "1.0.0");
        reply->setProperty ("update_available", false);
        return juce::var (reply);
    }();
    // A properly signed manifest with only its "signed" property removed, so the missing signature
    // is the sole difference from a valid reply.
    const auto unsignedUpdate = [&] {
        auto m = signedManifest ("chords", "1.1.0", service.installerUrl(), service.digest());
        m.getDynamicObject()->removeProperty ("signed");
        return m;
    }();

    struct Case
    {
        const char* why;
        Transport transport;
        Updater::State state;
        juce::String status;
    };
    // unusedPort gives a port with no listener, so the connection is refused.
    const auto refused = httpTransport ("http://127.0.0.1:" + juce::String (LoopbackServer::unusedPort()));
    // The cases fall into four groups. Failures to reach the server, a refused connection or a
    // 404, leave the updater Idle. A verified reply with nothing newer reads "Up To Date", even
    // when it offers an older release (0.9.0 against the running 1.0.0). A reply that is
    // unverified, malformed or for another product becomes Error with text::invalidReply. A
    // verified update whose download is missing, or fails its digest, gets its own message.
    const Case cases[] = {
        { "refused connection", refused, Updater::State::Idle, "Can't Reach The Update Server" },
        { "404", fixedTransport (404, signedManifest ("chords", "1.0.0", "", "", false)), Updater::State::Idle,
          "Can't Reach The Update Server" },
        { "verified, nothing newer", fixedTransport (200, signedManifest ("chords", "1.0.0", "", "", false)),
          Updater::State::Idle, "Up To Date" },
        { "verified replay of an old release", fixedTransport (200, signedManifest ("chords", "0.9.0", service.installerUrl(), service.digest())),
          Updater::State::Idle, "Up To Date" },
        { "2xx that is not JSON", fixedTransport (200, juce::var()), Updater::State::Error, text::invalidReply },
        { "2xx without a version", fixedTransport (200, juce::var (new juce::DynamicObject())), Updater::State::Error,
          text::invalidReply },
        { "unsigned 'no update'", fixedTransport (200, unsignedNoUpdate), Updater::State::Error, text::invalidReply },
        { "unsigned update", fixedTransport (200, unsignedUpdate), Updater::State::Error, text::invalidReply },
        { "another product's manifest", fixedTransport (200, signedManifest ("pellow", "1.1.0", service.installerUrl(), service.digest())),
          Updater::State::Error, text::invalidReply },
        { "verified update without a download", fixedTransport (200, signedManifest ("chords", "1.1.0", "", "")),
          Updater::State::Error, "No Download For This Computer" },
        { "verified update, damaged download", fixedTransport (200, signedManifest ("chords", "1.1.0", service.installerUrl(), sha512Hex ("x"))),
          Updater::State::Error, "Download Was Damaged, Try Again" },
    };
    for (const auto& c : cases)
    {
        // Each case has its own updater. Every case reuses the name "status" for its scratch
        // folder.
        Updater updater (testOptions (scratchFolder ("status"), c.transport));
        updater.checkNow();
        // 20 seconds instead of the default wait, to leave room for the slower cases such as the
        // refused connection. The << c.why names the failing case.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return finished (updater); }, 20000)) << c.why;
        EXPECT_EQ (updater.state(), c.state) << c.why;
        EXPECT_EQ (updater.statusText(), c.status) << c.why;
    }
}

// An updater left in Error by an unreadable reply is asked to check again. Until the second answer
// comes, it keeps showing the error instead of falling back to another state.
TEST (UpdaterCycle, ANewCheckFromErrorKeepsTheErrorUntilItsResultArrives)
{
    auto calls = std::make_shared<int> (0);
    Updater updater (testOptions (scratchFolder ("again"), fixedTransport (200, juce::var(), calls)));
    updater.checkNow();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return finished (updater); }));
    ASSERT_EQ (updater.state(), Updater::State::Error);

    // The state and status line are read right after checkNow, before any pumping, so they show
    // what the updater presents while the second request is in flight.
    updater.checkNow();
    EXPECT_EQ (updater.state(), Updater::State::Error);
    EXPECT_EQ (updater.statusText(), text::invalidReply);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return finished (updater); }));
    // Two transport calls mean the second check really went out; it was not merely refused because
    // of the earlier error.
    EXPECT_EQ (*calls, 2);
}

// The service holds the manifest request for 30 seconds, so the first check is still running when
// the second checkNow and checkIfDue arrive.
TEST (UpdaterCycle, OneCheckAtATime)
{
    FakeService service;
    service.updateReply = [] {
        LoopbackServer::Reply slow;
        slow.stallMs = 30000;
        return slow;
    };
    auto updater = std::make_unique<Updater> (testOptions (scratchFolder ("once"), service.transport()));
    updater->checkNow();
    // Waits until the first request has reached the server. A count of one afterwards then cannot
    // come from a slow start.
    ASSERT_TRUE (service.server->waitForRequests (1));
    updater->checkNow();
    updater->checkIfDue();
    // Gives any extra request time to reach the server before the count is read.
    pumpMessagesFor (300);
    EXPECT_EQ (service.server->requestCount(), 1u);
    EXPECT_TRUE (updater->isChecking());
}

// The update request stalls for 30 seconds. Destroying the updater must cancel the wait rather
// than sit it out, and must fire no callback once it is gone.
TEST (UpdaterShutdown, DestroyingTheUpdaterDoesNotWaitForASlowServer)
{
    FakeService service;
    service.updateReply = [] {
        LoopbackServer::Reply slow;
        slow.stallMs = 30000;
        return slow;
    };
    Recorder recorder;
    auto updater = std::make_unique<Updater> (testOptions (scratchFolder ("slow"), service.transport()));
    watch (*updater, recorder);
    updater->checkNow();
    ASSERT_TRUE (service.server->waitForRequests (1));

    // Only the destruction itself is timed: from the request being in flight to reset returning.
    const auto before = std::chrono::steady_clock::now();
    updater.reset();
    const auto waited = std::chrono::steady_clock::now() - before;
    // Far below the ten-second connection time-out and the server's 30-second stall.
    EXPECT_LT (waited, std::chrono::seconds (5));

    // Pumping after the reset delivers anything the abandoned check might have posted. The count
    // staying at 0 shows nothing was.
    pumpMessagesFor (300);
    EXPECT_EQ (recorder.changes, 0);
}

// Download size: 4 × 65536 = 262144 bytes. The stall comes after 2 × 65536 = 131072 bytes, which
// is exactly half. So the status line must reach "Downloading 50%" and then stay there while the
// server waits.
TEST (UpdaterShutdown, DestroyingTheUpdaterDuringADownloadLeavesNoPartialFile)
{
    // Two whole read blocks of four arrive, then the server stalls.
    FakeService service (std::string (4 * 65536, 'y'));
    service.installerReply.stallAfterBytes = 2 * 65536;
    const auto folder = scratchFolder ("midway");
    Recorder recorder;
    auto updater = std::make_unique<Updater> (testOptions (folder, service.transport()));
    watch (*updater, recorder);
    updater->checkNow();

    // The wait ends on the exact text, so it also checks how the percentage is worked out from
    // bytes received over the whole size.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return updater->statusText() == "Downloading 50%"; }, 10000))
        << updater->statusText();
    EXPECT_EQ (updater->state(), Updater::State::Downloading);
    EXPECT_TRUE (updater->isChecking());

    // Changes seen before the reset are set aside; only changes after the updater is gone would
    // count against it.
    const int changesBefore = recorder.changes;
    updater.reset();
    pumpMessagesFor (300);
    EXPECT_EQ (recorder.changes, changesBefore);
    // Counts files and folders alike: no partial download, and no leftover folder, stays behind
    // once the updater is destroyed mid-transfer.
    EXPECT_EQ (folder.getChildFile ("downloads").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

// A transport that ignores its Cancellation and blocks in the gate. The test then checks two
// things. First, the updater can still be destroyed quickly. Second, the worker thread that
// outlives it, once it gets a manifest with a download, neither posts a change nor fetches the
// installer.
TEST (UpdaterShutdown, AWorkerThatOutlivesTheUpdaterPostsNothingAndFetchesNothingMore)
{
    // The request ignores the cancellation, as a network call stuck beyond reach would, and
    // returns an update with a download only once the updater has given up waiting and gone.
    FakeService service;
    // Held by shared_ptr because the transport lambda, and every copy of the options, captures it.
    // These copies may outlive this scope's view of the updater.
    auto gate = std::make_shared<Gate>();
    auto workerDone = std::make_shared<std::atomic<bool>> (false);
    // Flips the shared flag when its last owner goes. The only owner left after the reset below is
    // the transport lambda, so the flag reports when the transport, and with it the worker's copy
    // of the options, is destroyed.
    struct Sentinel
    {
        std::shared_ptr<std::atomic<bool>> flag;
        ~Sentinel() { flag->store (true); }
    };
    auto sentinel = std::make_shared<Sentinel>();
    sentinel->flag = workerDone;
    // The service's own signed manifest, which offers an update whose download lives on this
    // service. A request for it would therefore show up in service.downloads.
    const auto manifest = service.manifest;
    auto options = testOptions (scratchFolder ("outlived"),
                                [gate, manifest, sentinel] (const juce::String&, const juce::String&, const juce::var&, Cancellation&) {
                                    gate->pass();
                                    return HttpResponse { 200, manifest };
                                });
    // Drops the test's own reference, so the sentinel's lifetime is now tied to the lambda's
    // captures alone.
    sentinel.reset();

    Recorder recorder;
    auto updater = std::make_unique<Updater> (options);
    // Drops the test's copy of the options, so the only ones left are the updater's and the
    // worker's.
    options = {};
    watch (*updater, recorder);
    updater->checkNow();
    // Makes sure the worker is inside the request, and blocked, before the updater is destroyed.
    ASSERT_TRUE (gate->waitUntilEntered());

    const auto before = std::chrono::steady_clock::now();
    // The worker cannot end while the gate is shut, yet destruction must still return within 5
    // seconds.
    updater.reset();
    EXPECT_LT (std::chrono::steady_clock::now() - before, std::chrono::seconds (5));

    // Lets the stuck request return 200 with the manifest, after the updater is already gone.
    gate->release();
    // The worker's copy of the options, and so the transport, goes when the worker ends.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return workerDone->load(); }, 10000));
    // Any message the orphaned worker posted would be delivered by this pumping. Together with the
    // checks below, this shows it neither reported back nor started the download.
    pumpMessagesFor (300);
    EXPECT_EQ (recorder.changes, 0);
    EXPECT_EQ (service.downloads.load(), 0);
}

// Each case builds a download folder path under a scratch base, sometimes through folders or links
// that others can write to or own. A usable path must lead to Ready. A refused one must lead to
// Error, with a reason naming the first offending component, before any download request and
// before anything is created on that path.
TEST (DownloadFolder, IsUsedOnlyWhereNobodyElseCanChangeTheWayToItAndARefusalSaysWhy)
{
    // The cases that hand a file to user or group 65534 can only be made by root. Those cases are
    // skipped otherwise.
    const bool root = ::geteuid() == 0;
    struct Case
    {
        const char* why;
        // Returns the download folder path. The folder itself is not created here, so the check at
        // 569 can show the updater made nothing on a refused path.
        std::function<juce::File (const juce::File&)> prepare; // gives the download folder
        const char* refusedAt = nullptr;                       // below the base; none: usable
        const char* reason = nullptr;
        bool onlyAsRoot = false;
    };
    // refusedAt is a path relative to the base. The expected reason is that component's full path,
    // a space, and the reason text.
    const Case cases[] = {
        { "a private way", [] (const juce::File& base) { return base.getChildFile ("private/downloads"); } },
        { "a folder anyone may write to above it", [] (const juce::File& base) {
             // Mode 0777 lets anyone write here. Everything below it, mine/downloads, is left for
             // the updater to make, and it must not.
             const auto open = base.getChildFile ("open");
             open.createDirectory();
             ::chmod (open.getFullPathName().toRawUTF8(), 0777);
             return open.getChildFile ("mine/downloads");
         },
          "open", "Can Be Changed By Another User" },
        { "one two levels up", [] (const juce::File& base) {
             // mine itself is private (0700), but it sits inside a world-writable folder. The
             // refusal names open2, the writable folder two levels up, not mine.
             const auto open = base.getChildFile ("open2");
             open.getChildFile ("mine").createDirectory();
             ::chmod (open.getFullPathName().toRawUTF8(), 0777);
             ::chmod (open.getChildFile ("mine").getFullPathName().toRawUTF8(), 0700);
             return open.getChildFile ("mine/downloads");
         },
          "open2", "Can Be Changed By Another User" },
        { "a link to such a folder", [] (const juce::File& base) {
             // The way goes through base/link, a link of this user's that points at the
             // world-writable open3. The refusal names the link's target, open3, not the link.
             const auto open = base.getChildFile ("open3");
             open.createDirectory();
             ::chmod (open.getFullPathName().toRawUTF8(), 0777);
             // createSymbolicLink makes its argument a link pointing at the file it is called on:
             // base/link → open3.
             open.createSymbolicLink (base.getChildFile ("link"), true);
             return base.getChildFile ("link/downloads");
         },
          "open3", "Can Be Changed By Another User" },
        { "a link of this user's to a private folder on the way", [] (const juce::File& base) {
             // Nobody else can change the link nor the folder it sits in: where it leads is as
             // fixed as the rest of the way.
             const auto real = base.getChildFile ("real");
             real.createDirectory();
             ::chmod (real.getFullPathName().toRawUTF8(), 0700);
             // base/via → real, a 0700 folder, so the way through this user's own link stays
             // usable.
             real.createSymbolicLink (base.getChildFile ("via"), true);
             return base.getChildFile ("via/downloads");
         } },
        { "a link of another user's", [] (const juce::File& base) {
             const auto real = base.getChildFile ("real2");
             real.createDirectory();
             const auto link = base.getChildFile ("theirs-link");
             real.createSymbolicLink (link, true);
             // lchown changes the owner of the link itself, not of real2. The result is ignored
             // because the case runs only as root.
             [[maybe_unused]] auto ignored = ::lchown (link.getFullPathName().toRawUTF8(), 65534, (gid_t) -1);
             return link.getChildFile ("downloads");
         },
          "theirs-link", "Is A Link That Belongs To Another User", true },
        { "a folder of another user above it", [] (const juce::File& base) {
             const auto theirs = base.getChildFile ("theirs");
             theirs.createDirectory();
             // Hands the folder to user 65534. The (gid_t) -1 leaves its group as it was.
             [[maybe_unused]] auto ignored = ::chown (theirs.getFullPathName().toRawUTF8(), 65534, (gid_t) -1);
             return theirs.getChildFile ("downloads");
         },
          "theirs", "Belongs To Another User", true },
        { "a folder the group of another user may write to", [] (const juce::File& base) {
             // The group of "nobody" (65534), whose own group it is.
             const auto shared = base.getChildFile ("shared");
             shared.createDirectory();
             // Changes only the group, leaving the owner as this user. Mode 0770 then lets that
             // group's members write here.
             [[maybe_unused]] auto ignored = ::chown (shared.getFullPathName().toRawUTF8(), (uid_t) -1, 65534);
             ::chmod (shared.getFullPathName().toRawUTF8(), 0770);
             return shared.getChildFile ("downloads");
         },
          "shared", "Can Be Changed By Others In Its Group", true },
    };
    // Each case starts from a fresh service, scratch folder and log. checkAndWait must finish
    // whatever the outcome.
    for (const auto& c : cases)
    {
        if (c.onlyAsRoot && ! root)
            continue;
        FakeService service;
        const auto base = scratchFolder ("chain");
        auto options = testOptions (base, service.transport());
        // Replaces the download folder that testOptions chose with the case's path.
        options.downloadDir = c.prepare (base);
        // Made before the updater, so it captures every line the check writes.
        RecordedLog log;
        Updater updater (options);
        ASSERT_TRUE (checkAndWait (updater)) << c.why;
        const bool usable = c.refusedAt == nullptr;
        EXPECT_EQ (updater.state(), usable ? Updater::State::Ready : Updater::State::Error) << c.why;
        if (usable)
        {
            EXPECT_EQ (updater.errorReason(), "") << c.why;
            continue;
        }
        EXPECT_EQ (updater.statusText(), "Can't Save The Download") << c.why;
        // For example, the "open" case expects "<base>/open Can Be Changed By Another User".
        const auto reason = base.getChildFile (c.refusedAt).getFullPathName() + " " + c.reason;
        EXPECT_EQ (updater.errorReason(), reason) << c.why;
        // The log line is "MUP_Chords: " followed by the status line, ": " and the reason.
        EXPECT_TRUE (log.lines.contains ("MUP_Chords: Can't Save The Download: " + reason)) << c.why << ": " << log.lines.joinIntoString ("\n");
        // The path is refused before the installer is requested at all.
        EXPECT_EQ (service.downloads.load(), 0) << c.why;
        // Nothing is created on a refused path, not even the last folder.
        EXPECT_FALSE (options.downloadDir.exists()) << c.why << ": nothing is made there";
    }
}

// Clears downloadDir so the updater derives its folder from HOME or XDG_CACHE_HOME. Each case
// reaches that folder through a link the user owns, or names it with bytes that are not UTF-8. The
// download must land at the real place, and a full install must then succeed.
TEST (DownloadFolder, AHomeOrCacheReachedThroughTheUsersOwnLinkOrNamedInLatin1DownloadsAndInstalls)
{
    // "disk" stands for another disk the user's folders were moved to.
    struct Case
    {
        const char* why;
        std::function<void (const juce::File& base)> arrange; // sets HOME and XDG_CACHE_HOME
        const char* landsIn;                                  // the download folder's real place
    };
    // Optional so that each case can set or clear the variables and reset them at the end,
    // restoring the outer environment.
    std::optional<ScopedEnvironment> home, cache;
    // Writes the target text as given, so a relative target stays relative and resolves against
    // the link's own folder. The parent folder is created first because symlink does not create
    // it.
    const auto link = [] (const juce::File& at, const juce::String& target) {
        at.getParentDirectory().createDirectory();
        ASSERT_EQ (::symlink (target.toRawUTF8(), at.getFullPathName().toRawUTF8()), 0) << at.getFullPathName();
    };
    const Case cases[] = {
        { "/home linked to /data/home", [&] (const juce::File& base) {
             base.getChildFile ("disk/home/user").createDirectory();
             link (base.getChildFile ("home"), "disk/home");
             home.emplace ("HOME", base.getChildFile ("home/user").getFullPathName().toStdString());
             cache.emplace ("XDG_CACHE_HOME", std::nullopt);
         },
          "disk/home/user/.cache/MUP_Chords/MUP Updates" },
        { "~/.cache moved to another disk", [&] (const juce::File& base) {
             base.getChildFile ("user").createDirectory();
             base.getChildFile ("disk/cache").createDirectory();
             link (base.getChildFile ("user/.cache"), base.getChildFile ("disk/cache").getFullPathName());
             home.emplace ("HOME", base.getChildFile ("user").getFullPathName().toStdString());
             cache.emplace ("XDG_CACHE_HOME", std::nullopt);
         },
          "disk/cache/MUP_Chords/MUP Updates" },
        { "XDG_CACHE_HOME through a link that climbs", [&] (const juce::File& base) {
             base.getChildFile ("disk/xdg").createDirectory();
             // The link sits in base/user/links, so "../../disk/xdg" climbs to base/disk/xdg.
             link (base.getChildFile ("user/links/cache"), "../../disk/xdg");
             home.emplace ("HOME", base.getChildFile ("user").getFullPathName().toStdString());
             cache.emplace ("XDG_CACHE_HOME", base.getChildFile ("user/links/cache").getFullPathName().toStdString());
         },
          "disk/xdg/MUP_Chords/MUP Updates" },
        // The download is named by the path's exact bytes: nothing goes outside the home folder.
        { "a home folder named in Latin-1", [&] (const juce::File& base) {
             // Built through std::filesystem, so the folder name keeps its exact bytes with no
             // conversion through the framework's strings.
             std::filesystem::create_directories (pathOf (base) / "jos\xe9");
             home.emplace ("HOME", (pathOf (base) / "jos\xe9").native());
             cache.emplace ("XDG_CACHE_HOME", std::nullopt);
         },
          "jos\xe9/.cache/MUP_Chords/MUP Updates" },
    };
    for (const auto& c : cases)
    {
        // The installer is a zip holding one file, "MUP Chords", whose text "new program" must end
        // up as the executable.
        FakeService service (zipOf ({ { "MUP Chords", "new program" } }));
        const auto base = scratchFolder ("linked");
        // TMPDIR points at an empty folder of the test's own. The check that it is still empty
        // shows the download used no temporary files there.
        const auto temporary = pathOf (base) / "tmp";
        std::filesystem::create_directories (temporary);
        const ScopedEnvironment temporaryFolder ("TMPDIR", temporary.native());
        c.arrange (base);
        auto options = testOptions (base, service.transport());
        // An empty File clears the folder testOptions set, so the updater derives its own.
        options.downloadDir = juce::File();
        Updater updater (options);

        ASSERT_TRUE (checkAndWait (updater)) << c.why;
        ASSERT_EQ (updater.state(), Updater::State::Ready) << c.why << ": " << updater.statusText() << " " << updater.errorReason();
        // The saved name is the served file name with each "%20" turned into a space.
        EXPECT_TRUE (std::filesystem::is_regular_file (pathOf (base) / c.landsIn / "MUP Chords 1.1.0.zip")) << c.why;
        EXPECT_TRUE (std::filesystem::is_empty (temporary)) << c.why;

        // Installs the recording launcher for this scope, so the restart that follows a successful
        // install goes to it.
        mup::platform::RecordingLauncher launcher;
        const mup::platform::ScopedLauncher scoped (launcher);
        // true means the application must quit now for the update to finish. The check below shows
        // the program file now holds the archive's content.
        EXPECT_EQ (installAndWait (updater), std::optional<bool> (true)) << c.why << ": " << updater.statusText();
        EXPECT_EQ (options.executableFile.loadFileAsString(), "new program") << c.why;
        // Clears both variables before the next case sets its own.
        home.reset();
        cache.reset();
    }
}

// While the service holds back the installer, the checked download folder is renamed aside. A
// fresh folder takes its place, holding a link under the partial download's name that points at a
// file of the user's. The updater must notice the swap, fail with a reason, and leave the user's
// file untouched.
TEST (DownloadFolder, ASwapOfTheFolderDuringTheDownloadRedirectsNothing)
{
    FakeService service (zipOf ({ { "MUP Chords", "new program" } }));
    Gate gate;
    // Blocks the service thread just before it sends the installer, after the updater has already
    // made and checked its folder.
    service.beforeInstaller = [&] { gate.pass(); };
    // The service's thread is let go however the test ends.
    const std::unique_ptr<Gate, void (*) (Gate*)> letGo (&gate, [] (Gate* g) { g->release(); });
    const auto base = scratchFolder ("swapped");
    const auto options = testOptions (base, service.transport());
    const auto downloads = options.downloadDir;
    Updater updater (options);
    updater.checkNow();

    // The folder was made and checked; while the installer is on its way, the folder is moved
    // aside and another put in its place, with the download's partial name leading to a file of
    // this user's.
    ASSERT_TRUE (gate.waitUntilEntered());
    const auto aside = base.getChildFile ("moved aside");
    // The original folder, which the updater may still hold open, moves to "moved aside". The same
    // path then gets a new, private folder.
    ASSERT_EQ (std::rename (downloads.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (downloads.createDirectory());
    ASSERT_EQ (::chmod (downloads.getFullPathName().toRawUTF8(), 0700), 0);
    const auto victim = base.getChildFile ("notes.txt");
    ASSERT_TRUE (victim.replaceWithText ("the user's own"));
    ASSERT_EQ (::chmod (victim.getFullPathName().toRawUTF8(), 0644), 0);
    const auto partial = downloads.getChildFile ("MUP Chords 1.1.0.zip.part");
    // A writer that opened the partial file by its path in the new folder would follow this link
    // and overwrite notes.txt.
    ASSERT_TRUE (victim.createSymbolicLink (partial, true));
    gate.release();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return finished (updater); }));

    EXPECT_EQ (updater.state(), Updater::State::Error);
    EXPECT_EQ (updater.statusText(), "Can't Save The Download");
    // The reason names the download folder's path, followed by the moved-or-replaced text.
    EXPECT_EQ (updater.errorReason(), downloads.getFullPathName() + " Was Moved Or Replaced During The Download");
    // The user's file keeps both its content and its mode, 0644. Both are checked, since a writer
    // could change either.
    EXPECT_EQ (victim.loadFileAsString(), "the user's own");
    struct stat info
    {
    };
    ASSERT_EQ (::stat (victim.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 07777, 0644u);
    EXPECT_TRUE (partial.isSymbolicLink()) << "the folder put in its place is left as it was";
    // Only the planted link is in the new folder: the updater wrote nothing there and did not
    // remove the link.
    EXPECT_EQ (downloads.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    // The partial file written in the original folder was removed along with the failed download.
    EXPECT_EQ (aside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "the download went with its folder";
}

// The download folder vanishes, or a plain file takes its path, either before the download's file
// exists or partway through writing it. Each case must report the right wording and leave the path
// as the user left it.
TEST (DownloadFolder, RemovedOrReplacedByAFileDuringTheDownloadIsSaid)
{
    struct Case
    {
        const char* why;
        bool whileWritten;   // after the download's file was begun, or before
        bool replacedByFile; // a file put in the folder's place, or nothing
        const char* said;
    };
    const Case cases[] = {
        { "removed before the file was begun", false, false, " Was Removed During The Download" },
        { "replaced by a file before the file was begun", false, true, " Was Replaced During The Download" },
        { "removed while the file was written", true, false, " Was Removed During The Download" },
        { "replaced by a file while the file was written", true, true, " Was Replaced During The Download" },
    };
    for (const auto& c : cases)
    {
        // 4 × 65536 bytes, so the stall after the first 65536 comes after a quarter of the
        // download.
        FakeService service (std::string (4 * 65536, 'z'));
        const auto options = testOptions (scratchFolder ("lost"), service.transport());
        const auto downloads = options.downloadDir;
        // Removes the folder and everything in it, then, for the "replaced" cases, writes a plain
        // file at the folder's path.
        const auto change = [&] {
            std::filesystem::remove_all (downloads.getFullPathName().toStdString());
            if (c.replacedByFile)
                downloads.replaceWithText ("a file of the user's");
        };
        Gate gate;
        // The service's thread is let go however the test ends.
        const std::unique_ptr<Gate, void (*) (Gate*)> letGo (&gate, [] (Gate* g) { g->release(); });
        // Here the change happens from the service's side at the stall point. It first waits up to
        // 10 seconds, in 10 ms steps, for the partial file to exist, so the folder really goes
        // while the file is being written.
        if (c.whileWritten)
        {
            // Once a quarter has arrived and the download's file exists, the folder goes; then the
            // rest follows.
            service.installerReply.stallAfterBytes = 65536;
            service.installerReply.midway = [&] {
                const auto partial = downloads.getChildFile ("MUP Chords 1.1.0.zip.part");
                for (int waited = 0; ! partial.existsAsFile() && waited < 10000; waited += 10)
                    juce::Thread::sleep (10);
                change();
            };
        }
        else
        {
            // The change then happens from the test thread while the service holds back the
            // installer, before the updater can begin its file.
            service.beforeInstaller = [&] { gate.pass(); };
        }
        Updater updater (options);
        // Made after the updater but before checkNow, so it still captures every line the check
        // logs.
        RecordedLog log;
        updater.checkNow();
        if (! c.whileWritten)
        {
            ASSERT_TRUE (gate.waitUntilEntered()) << c.why;
            change();
            gate.release();
        }
        ASSERT_TRUE (pumpMessagesUntil ([&] { return finished (updater); })) << c.why;

        // For example "<downloads> Was Removed During The Download".
        const auto reason = downloads.getFullPathName() + c.said;
        EXPECT_EQ (updater.state(), Updater::State::Error) << c.why;
        EXPECT_EQ (updater.statusText(), "Can't Save The Download") << c.why;
        EXPECT_EQ (updater.errorReason(), reason) << c.why;
        EXPECT_TRUE (log.lines.contains ("MUP_Chords: Can't Save The Download: " + reason)) << c.why << ": " << log.lines.joinIntoString ("\n");
        // When the folder was replaced, the user's file is still at its path; when removed,
        // nothing is there.
        EXPECT_EQ (downloads.existsAsFile(), c.replacedByFile) << c.why << ": what the user put there stays";
        // The updater does not recreate the folder to finish the download.
        EXPECT_FALSE (downloads.isDirectory()) << c.why << ": nothing is made again";
    }
}

// The program's folder is made read-only (0555), so this user cannot replace the program. A check
// still reports the newer version. It goes to Error with advice in errorReason, downloads nothing,
// and refuses to install, on every check.
TEST (ProgramFolder, ThatTheUpdateCannotChangeGetsNoDownloadAndNoRestart)
{
    FakeService service;
    auto options = testOptions (scratchFolder ("system-wide"), service.transport());
    const auto folder = options.executableFile.getParentDirectory();
    ASSERT_TRUE (lockFolder (folder));
    RecordedLog log;
    Updater updater (options);
    // The reason names the folder the program is in, followed by the advice.
    const auto reason = "MUP Chords Is In " + folder.getFullPathName()
                        + ", Which This User Can't Change: Update It With Whatever Installed It There";

    // Every check says the same, and none downloads: no restart is offered that could only fail.
    for (int check = 0; check < 2; ++check)
    {
        // Made anew inside each pass, so even a root test run is held to the 0555 folder while
        // each check runs. Its power comes back between passes.
        const ScopedHeldToPermissions held;
        ASSERT_TRUE (checkAndWait (updater));
        EXPECT_EQ (updater.state(), Updater::State::Error) << check;
        EXPECT_EQ (updater.statusText(), "Update 1.1.0 Is Available") << check;
        EXPECT_EQ (updater.errorReason(), reason) << check;
        EXPECT_EQ (service.downloads.load(), 0) << check;
        EXPECT_FALSE (options.downloadDir.exists()) << check;
        // With nothing downloaded, installAndQuit declines instead of offering a restart.
        EXPECT_FALSE (updater.installAndQuit ({})) << check;
    }
    // The log line starts with the status line, "Update 1.1.0 Is Available", not the error of a
    // failed download.
    EXPECT_TRUE (log.lines.contains ("MUP_Chords: Update 1.1.0 Is Available: " + reason)) << log.lines.joinIntoString ("\n");
}

// programFolderProblem is called directly, without running a check. A locked folder is a problem
// only for an archive install on linux. A mac package or a plug-in is accepted even when locked.
// An empty executable path gets its own message.
TEST (ProgramFolder, MustBeOneThisUserMayChangeForAnArchiveInstall)
{
    const juce::String howTo = ": Update It With Whatever Installed It There";
    struct Case
    {
        const char* why;
        std::function<void (Updater::Options&)> arrange;
        bool locked;
        juce::String problem; // after "MUP Chords Is In <folder>"; empty: none
    };
    const Case cases[] = {
        { "a folder this user may change", [] (Updater::Options&) {}, false, {} },
        { "a folder this user may not change", [] (Updater::Options&) {}, true, ", Which This User Can't Change" + howTo },
        // The system's installer puts those in place, with the rights it needs.
        { "a package", [] (Updater::Options& o) { o.os = "mac"; }, true, {} },
        { "a plug-in", [] (Updater::Options& o) { o.isPlugin = true; }, true, {} },
    };
    for (const auto& c : cases)
    {
        // No transport is needed because no check runs. Each case reuses the name "program" for
        // its scratch folder.
        auto options = testOptions (scratchFolder ("program"), {});
        c.arrange (options);
        const auto folder = options.executableFile.getParentDirectory();
        if (c.locked)
        {
            ASSERT_TRUE (lockFolder (folder)) << c.why;
        }
        // Declared after lockFolder, so the lock is made with full rights and then judged as an
        // ordinary user would see it.
        const ScopedHeldToPermissions held;
        // An empty problem in the table stands for an empty String in the result, meaning no
        // problem.
        EXPECT_EQ (Updater::programFolderProblem (options),
                   c.problem.isEmpty() ? juce::String() : "MUP Chords Is In " + folder.getFullPathName() + c.problem)
            << c.why;
    }

    // With no executable file at all, the updater cannot tell where the program lives.
    auto unknown = testOptions (scratchFolder ("program"), {});
    unknown.executableFile = juce::File();
    EXPECT_EQ (Updater::programFolderProblem (unknown), "Can't Tell Where MUP Chords Is Installed");
}

// Inside a copy of the process with its own mounts, a read-only memory disk covers the program's
// folder. Mode bits alone would let this user write there, so the answer must name the read-only
// file system itself.
TEST (ProgramFolder, OnAReadOnlyFileSystemCannotTakeTheNewProgram)
{
    const auto options = testOptions (scratchFolder ("read-only"), {});
    const auto folder = options.executableFile.getParentDirectory();
    const auto problem = inOwnMounts ([&] { return mountMemoryDisk (folder, "", MS_RDONLY); },
                                      [&] { return Updater::programFolderProblem (options); });
    // No answer means the system would not let the process copy mount anything. The test is
    // skipped instead of failed.
    if (! problem.has_value())
        GTEST_SKIP() << "this system lets no process mount a file system of its own, so the case cannot be made";
    EXPECT_EQ (*problem, "MUP Chords Is In " + folder.getFullPathName()
                             + ", On A Read-Only File System: Update It With Whatever Installed It There");
}

TEST (FreeSpace, AFileSystemThatCountsNoBlocksIsNotTakenForAFullOne)
{
#if defined(__SANITIZE_THREAD__)
    // The cycle runs inside a process copy, which ThreadSanitizer builds do not allow here.
    GTEST_SKIP() << "ThreadSanitizer lets no copy of a process with threads start one, and the copy runs the update cycle";
#endif
    // A memory disk without a size tells of no blocks and no free ones: its room is unknown, and
    // a real shortage shows when the file is written.
    struct Case
    {
        const char* why;
        std::function<juce::File (const Updater::Options&)> disk;
        const char* mode;
    };
    // Each case puts a memory disk with no size over one of the two folders the update writes to:
    // the program's folder, or the download folder. In both, the unknown free space must not block
    // the update.
    const Case cases[] = {
        { "the program's folder", [] (const Updater::Options& o) { return o.executableFile.getParentDirectory(); }, "mode=0755" },
        { "the download folder", [] (const Updater::Options& o) { return o.downloadDir; }, "mode=0700" },
    };
    for (const auto& c : cases)
    {
        FakeService service (zipOf ({ { "MUP Chords", "new program" } }));
        const auto options = testOptions (scratchFolder ("sizeless"), service.transport());
        const auto disk = c.disk (options);
        // The mount point must exist before the disk can be mounted on it.
        ASSERT_TRUE (disk.createDirectory()) << c.why;
        const auto mount = [&] { return mountSizelessDisk (disk, c.mode); };
        // Runs in the copy after the mount. It writes an old program onto the disk, then runs a
        // full check, and returns "status | reason" as text for this process to compare.
        const auto cycle = [&] {
            options.executableFile.replaceWithText ("old program");
            Updater updater (options);
            checkAndWait (updater);
            return updater.statusText() + " | " + updater.errorReason();
        };
        service.server->publish();
        // The copy's requests reach the service, whose thread runs in this process. That is why
        // service.downloads, counted here, can show the single download.
        const auto answer = inOwnMounts (mount, cycle);
        if (! answer.has_value())
            GTEST_SKIP() << "this system lets no process mount a file system of its own, so the case cannot be made";
        // Ready with an empty reason: the download was saved and the update is offered.
        EXPECT_EQ (*answer, "Restart To Update To 1.1.0 | ") << c.why;
        EXPECT_EQ (service.downloads.load(), 1) << c.why;
    }
}

// A note left in the settings says an install of some version began moments ago. "previous" holds
// the identity of the program file now in place, so the install did not take. Only a version newer
// than the running 1.0.0 is remembered as rolled back. Every note is removed, whatever its version
// field holds.
TEST (UpdaterSettings, ANotedInstallWhoseVersionIsNoNewerVersionTextIsNotRememberedAsRolledBack)
{
    // This program was replaced moments ago and is back in its place: only a version it could
    // have updated to is remembered as one that failed to start.
    struct Case
    {
        const char* why;
        const char* version; // JSON
        const char* remembered;
    };
    const Case cases[] = {
        { "a newer version", R"("1.1.0")", R"(["1.1.0"])" },
        { "an object", R"({"a": 1})", "" },
        { "a list", R"(["1.1.0"])", "" },
        { "a number", "2", "" },
        { "an empty text", R"("")", "" },
        { "a text that is no version", R"("soon")", "" },
        { "the running version", R"("1.0.0")", "" },
        { "an older version", R"("0.9")", "" },
    };
    for (const auto& c : cases)
    {
        auto options = testOptions (scratchFolder ("noted"), fixedTransport (0, {}));
        ASSERT_TRUE (options.executableFile.replaceWithText ("the program")) << c.why;
        struct stat info
        {
        };
        ASSERT_EQ (::lstat (options.executableFile.getFullPathName().toRawUTF8(), &info), 0) << c.why;
        // Device and inode joined with a colon, for example "2049:131075". It is the same form the
        // note's "previous" field holds.
        const auto identity = juce::String ((juce::uint64) info.st_dev) + ":" + juce::String ((juce::uint64) info.st_ino);
        ASSERT_TRUE (fileOf (options.settingsFile).create()) << c.why;
        // The program path goes through JSON::toString so that any quotes or backslashes in it are
        // escaped. "at" is the options' own clock, so the note is always fresh.
        ASSERT_TRUE (fileOf (options.settingsFile).replaceWithText (R"({"installing_chords": {"version": )" + juce::String (c.version) + R"(, "from": "1.0.0", "program": )" + juce::JSON::toString (options.executableFile.getFullPathName()) + R"(, "previous": ")" + identity + R"(", "at": )" + juce::String (options.now()) + "}}"))
            << c.why;

        // Only the constructor runs. Reading the note, and writing back the settings without it,
        // happens at construction.
        const Updater updater (options);
        const auto settings = juce::JSON::parse (fileOf (options.settingsFile));
        EXPECT_TRUE (settings["installing_chords"].isVoid()) << c.why << ": the note is taken back";
        const auto remembered = settings["rolled_back_chords"];
        // Compared as one-line JSON, so a rolled-back version reads ["1.1.0"].
        EXPECT_EQ (remembered.isVoid() ? juce::String() : juce::JSON::toString (remembered, true), c.remembered) << c.why;
    }
}

//==============================================================================
TEST (CheckIfDue, ChecksOnceADayAndStoresTheTimeFirst)
{
    // The settings path comes from options for the same folder, so it matches the file the updater
    // below writes.
    const auto folder = scratchFolder ("due");
    const auto settingsFile = fileOf (testOptions (folder, {}).settingsFile);
    constexpr std::int64_t t0 = 1'700'000'000;
    std::int64_t now = t0;
    auto calls = std::make_shared<int> (0);
    juce::String settingsSeenByTheCheck;
    // The transport counts its calls, and records the settings file's text at the moment of each
    // request.
    auto options = testOptions (folder, [&, calls] (const juce::String&, const juce::String&, const juce::var&, Cancellation&) {
        ++*calls;
        settingsSeenByTheCheck = settingsFile.loadFileAsString();
        return HttpResponse { 0, {} };
    });
    // The test sets the clock before each step.
    options.now = [&now] { return now; };
    Updater updater (options);

    struct Step
    {
        std::int64_t now;
        int calls;
    };
    // Worked trace: at t0 no stamp exists, so check 1. At t0+86399 the last check is less than a
    // day old, so no check. At t0+86400 a full day has passed, so check 2, with the stamp now
    // t0+86400. At t0+172799 it is 86399 seconds since that stamp, so no check. At t0−5 days the
    // stamp lies in the future, so check 3. A day after that, minus one second, no check.
    const Step steps[] = {
        { t0, 1 },                 // never checked
        { t0 + 86399, 1 },         // one second short of a day
        { t0 + 86400, 2 },         // a full day
        { t0 + 86400 + 86399, 2 }, // counted from the last check
        { t0 - 5 * 86400, 3 },     // the stamp lies in the future: the clock was wrong
        { t0 - 5 * 86400 + 86399, 3 },
    };
    for (const auto& step : steps)
    {
        now = step.now;
        updater.checkIfDue();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return finished (updater); }));
        // The message gives the step's offset from t0 in seconds.
        EXPECT_EQ (*calls, step.calls) << "at " << step.now - t0;
    }
    // The stamp was on disk before the request went out.
    EXPECT_TRUE (settingsSeenByTheCheck.contains ("\"last_check_chords\": " + juce::String (t0 - 5 * 86400)))
        << settingsSeenByTheCheck;
}

// Turning checks off fires exactly one change. checkIfDue then neither calls the transport nor
// writes a stamp, but checkNow still checks.
TEST (CheckIfDue, DisabledChecksSkipTheDailyCheckButNotCheckNow)
{
    auto calls = std::make_shared<int> (0);
    Updater updater (testOptions (scratchFolder ("off"), fixedTransport (0, {}, calls)));
    Recorder recorder;
    watch (updater, recorder);
    EXPECT_TRUE (updater.checksEnabled());
    updater.setChecksEnabled (false);
    EXPECT_EQ (recorder.changes, 1);
    EXPECT_FALSE (updater.checksEnabled());

    updater.checkIfDue();
    // A short pump; a skipped check has nothing to wait for.
    pumpMessagesFor (100);
    EXPECT_EQ (*calls, 0);
    EXPECT_FALSE (settingsText (updater).contains ("last_check"));

    updater.checkNow();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return finished (updater); }));
    EXPECT_EQ (*calls, 1);
}

// Writing the settings keeps keys this updater does not own, including another product's stamp.
// Lines end in CRLF, and the new checks_enabled value is added.
TEST (UpdaterSettings, AreWrittenPrettyWithCrLfAndKeepForeignKeys)
{
    const auto folder = scratchFolder ("settings");
    auto options = testOptions (folder, fixedTransport (0, {}));
    ASSERT_TRUE (fileOf (options.settingsFile).getParentDirectory().createDirectory());
    ASSERT_TRUE (fileOf (options.settingsFile).replaceWithText (R"({"last_check_pellow": 42, "other": "kept"})"));

    // setChecksEnabled writes the file at once, so the text can be read right after.
    Updater updater (options);
    updater.setChecksEnabled (false);
    const auto text = settingsText (updater);
    EXPECT_TRUE (text.contains ("\r\n"));
    const auto json = juce::JSON::parse (text);
    EXPECT_EQ (json["other"].toString(), "kept");
    EXPECT_EQ ((int) json["last_check_pellow"], 42);
    EXPECT_FALSE ((bool) json["checks_enabled"]);
}

// A foreign text full of escapes must survive two rewrites by the updater, the second from its own
// output, with its bytes unchanged. No damage report and no damaged copy may be made along the
// way.
TEST (UpdaterSettings, KeptTextsReadBackAsWrittenWithoutAKeptCopy)
{
    // The framework's writer spells a bell \a, which JSON lacks, and a character beyond U+FFFF as
    // a surrogate pair, which its reader decodes half by half into bytes that are no UTF-8.
    const auto folder = scratchFolder ("texts");
    auto options = testOptions (folder, fixedTransport (0, {}));
    ASSERT_TRUE (fileOf (options.settingsFile).getParentDirectory().createDirectory());
    ASSERT_TRUE (fileOf (options.settingsFile).replaceWithText (R"({"other": "\u0007 bell, \ud83c\udfb9 keys, \"q\" \\ C:\\apps caf\u00e9 \u0001\u001f\u007f"})"));
    const std::string other = "\x07 bell, \xf0\x9f\x8e\xb9 keys, \"q\" \\ C:\\apps caf\xc3\xa9 \x01\x1f\x7f";
    mup::RecordedFileReports recorded;

    Updater updater (options);
    // The second pass reads back what the first pass wrote, so any mistake in escaping would show
    // there.
    for (const bool enabled : { false, true })
    {
        updater.setChecksEnabled (enabled);
        const auto text = settingsText (updater).toStdString();
        // Parsed with the project's guarded reader, whose result the test checks is an object.
        const auto json = mup::parseJsonGuarded (text);
        ASSERT_TRUE (json.isObject()) << text;
        EXPECT_EQ (json["other"].toString().toStdString(), other) << text;
        EXPECT_EQ ((bool) json["checks_enabled"], enabled);
        EXPECT_EQ (updater.checksEnabled(), enabled);
    }
    // No file problem was reported at all.
    EXPECT_TRUE (recorded.reports().empty());
    // No ".damaged-*" copy was set aside, so the file was never taken for damaged.
    EXPECT_TRUE (fileOf (options.settingsFile).getParentDirectory().findChildFiles (juce::File::findFiles, false, fileOf (options.settingsFile).getFileName() + ".damaged-*").isEmpty());
}

// Each stamp is either no number or beyond any clock's reach: negative, the year 10000 or later,
// or near the limits of a 64-bit integer or a double. All such stamps count as never checked. Only
// a stamp one second, or half a second less, before the options' clock at 1'700'000'000 blocks the
// check.
TEST (CheckIfDue, AStampNoClockCouldHaveWrittenCountsAsNeverChecked)
{
    // Each is a damaged or hand-edited file; reading one must neither misbehave nor stop checks.
    struct Case
    {
        const char* stamp;
        bool due;
    };
    const Case cases[] = {
        { "1e300", true },
        { "-1e300", true },
        { "9.2e18", true },
        { "-9.2e18", true },
        { "-1", true },
        { "253402300800", true }, // the year 10000
        { "\"1699999999\"", true },
        { "true", true },
        { "1699999999", false }, // a second ago
        { "1699999999.5", false },
    };
    for (const auto& c : cases)
    {
        const auto folder = scratchFolder ("stamp");
        auto calls = std::make_shared<int> (0);
        auto options = testOptions (folder, fixedTransport (0, {}, calls));
        ASSERT_TRUE (fileOf (options.settingsFile).getParentDirectory().createDirectory());
        // The stamp text is placed into the JSON unchanged, quotes included for the text case.
        ASSERT_TRUE (fileOf (options.settingsFile).replaceWithText (juce::String ("{\"last_check_chords\": ") + c.stamp + "}"));
        Updater updater (options);
        updater.checkIfDue();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return finished (updater); })) << c.stamp;
        EXPECT_EQ (*calls, c.due ? 1 : 0) << c.stamp;
        if (c.due)
        {
            // After a due check the stamp is replaced by the clock's own reading, so the bad value
            // is gone.
            EXPECT_EQ ((juce::int64) juce::JSON::parse (settingsText (updater))["last_check_chords"], juce::int64 (1'700'000'000))
                << c.stamp;
        }
    }
}

// An empty file, or a stamp that is text, counts as a fresh start: checks stay on and are due at
// once.
TEST (UpdaterSettings, ABlankFileOrAStampThatIsNoNumberLeavesChecksOnAndDue)
{
    for (const char* content : { "", "{\"last_check_chords\": \"yesterday\"}" })
    {
        const auto folder = scratchFolder ("broken");
        auto calls = std::make_shared<int> (0);
        auto options = testOptions (folder, fixedTransport (0, {}, calls));
        ASSERT_TRUE (fileOf (options.settingsFile).getParentDirectory().createDirectory());
        ASSERT_TRUE (fileOf (options.settingsFile).replaceWithText (content));
        Updater updater (options);
        EXPECT_TRUE (updater.checksEnabled()) << content;
        updater.checkIfDue();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return finished (updater); })) << content;
        EXPECT_EQ (*calls, 1) << content;
    }
}

TEST (UpdaterSettings, ADamagedFileNeverTurnsChecksOnAndIsKeptAsideWhenTheUserChanges)
{
    // Each content is damaged in a different way: not JSON, an array, an unclosed object, 2^20
    // characters in one text, text after the object, bytes that are not UTF-8, an unknown escape,
    // numbers too large for the reader, and an unescaped control byte.
    const std::string cases[] = { "not json", "[1,2]", "{\"checks_enabled\": false, \"last_check_chords\": 17",
                                  "{\"checks_enabled\": false, \"x\": \"" + std::string (1 << 20, 'x') + "\"}",
                                  "{\"checks_enabled\": false}, \"last_check_chords\": 17}",
                                  "{\"checks_enabled\": false, \"x\": \"caf\xe9\"}",
                                  R"({"checks_enabled": false, "x": "C:\qpps"})",
                                  // Numbers the reader cannot keep are damage too, not a stamp to check from.
                                  R"({"last_check_chords": 1e999})",
                                  R"({"last_check_chords": 9223372036854775807})",
                                  "{\"checks_enabled\": false, \"x\": \"a\x04z\"}" };
    for (const auto& content : cases)
    {
        // Only the first 40 characters label a failure, which keeps the 1 MB case readable.
        SCOPED_TRACE (content.substr (0, 40));
        const auto folder = scratchFolder ("damaged");
        auto calls = std::make_shared<int> (0);
        auto options = testOptions (folder, fixedTransport (0, {}, calls));
        ASSERT_TRUE (fileOf (options.settingsFile).getParentDirectory().createDirectory());
        // Written as raw bytes, so the invalid sequences reach the file exactly as in the table.
        ASSERT_TRUE (fileOf (options.settingsFile).replaceWithData (content.data(), content.size()));
        mup::RecordedFileReports recorded;
        // Compares a file's bytes with the case's content exactly, byte for byte.
        const auto holdsContent = [&content] (const juce::File& file) {
            juce::MemoryBlock bytes;
            return file.loadFileAsData (bytes) && bytes.matches (content.data(), content.size());
        };

        Updater updater (options);
        // A damaged file leaves checks off even without a checks_enabled key: it is never read as
        // consent.
        EXPECT_FALSE (updater.checksEnabled());
        updater.checkIfDue();
        pumpMessagesFor (100);
        EXPECT_EQ (*calls, 0);
        // Reading the damaged file at start-up leaves it exactly as it was.
        EXPECT_TRUE (holdsContent (fileOf (options.settingsFile))) << "start-up writes nothing";

        // The user's change is what replaces the file. First exactly one ".damaged-*" copy with
        // the original bytes is kept beside it, and one report is made.
        updater.setChecksEnabled (true);
        EXPECT_TRUE (updater.checksEnabled());
        const auto copies = fileOf (options.settingsFile).getParentDirectory().findChildFiles (juce::File::findFiles, false, fileOf (options.settingsFile).getFileName() + ".damaged-*");
        ASSERT_EQ (copies.size(), 1);
        EXPECT_TRUE (holdsContent (copies[0]));
        EXPECT_EQ (recorded.reports().size(), 1u);
    }
}

// A folder stands where the settings file should be, so every write fails. Two changes in a row
// produce a single report, naming the file and the reason.
TEST (UpdaterSettings, AFailedWriteIsReportedOnceWithTheFileAndTheReason)
{
    const auto folder = scratchFolder ("blocked");
    auto options = testOptions (folder, fixedTransport (0, {}));
    // Making "x" under the settings path creates the settings path itself as a folder.
    ASSERT_TRUE (fileOf (options.settingsFile).getChildFile ("x").createDirectory());
    mup::RecordedFileReports recorded;

    Updater updater (options);
    updater.setChecksEnabled (false);
    updater.setChecksEnabled (true);
    const auto reports = recorded.reports();
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_NE (reports[0].message.find (fileOf (options.settingsFile).getFullPathName().toStdString()), std::string::npos);
    // The reason names the folder in the file's place, not a generic failure.
    EXPECT_NE (reports[0].message.find ("a folder is in the file's place"), std::string::npos) << reports[0].message;
}

} // namespace mup::update::test
