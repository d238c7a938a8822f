// Set-up shared by the updater tests.
#include "UpdaterTestSupport.h"

#include "JuceTestSupport.h"
#include "TestHome.h"
#include "TimeLimits.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#if JUCE_LINUX
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace mup::update::test
{
juce::File scratchFolder (const char* name)
{
    return juce::File (juce::String (mup::test::makeScratchDir (name).string()));
}

// Goes through the full path name, so the result is always absolute.
std::filesystem::path pathOf (const juce::File& file) { return file.getFullPathName().toStdString(); }

std::vector<std::filesystem::path> pathsOf (const juce::Array<juce::File>& files)
{
    std::vector<std::filesystem::path> paths;
    for (const auto& file : files)
        paths.push_back (pathOf (file));
    return paths;
}

// Reads the path's bytes as UTF-8 to build the framework's file.
juce::File fileOf (const std::filesystem::path& path) { return juce::File (juce::String::fromUTF8 (path.c_str())); }

// Everything the updater writes lies under `folder`. The listed settings folder is never created,
// and the clock is fixed, so runs repeat exactly.
Updater::Options testOptions (const juce::File& folder, Transport transport)
{
    Updater::Options o;
    o.productId = "chords";
    o.productName = "MUP Chords";
    o.version = "1.0.0";
    o.os = "linux";
    o.transport = std::move (transport);
    o.publicKey = testPublicKey();
    o.settingsFile = pathOf (folder.getChildFile ("data").getChildFile ("Updates.json"));
    o.backupsDir = pathOf (folder.getChildFile ("data").getChildFile ("Backups"));
    o.downloadDir = folder.getChildFile ("downloads");
    o.executableFile = folder.getChildFile ("bin").getChildFile ("MUP Chords");
    // Only the program's folder is made; the executable itself is never created.
    EXPECT_TRUE (o.executableFile.getParentDirectory().createDirectory());
    o.settingsFolders.push_back (pathOf (folder.getChildFile ("settings-that-do-not-exist")));
    o.now = [] { return std::int64_t (1'700'000'000); };
    return o;
}

#if JUCE_LINUX
// Sized for version 3 of the capability interface, which takes two 32-bit data words.
struct ScopedHeldToPermissions::Saved
{
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] {};
};

// Drops three capabilities from the effective set, so a test run as root still meets permission
// bits. If capget fails, nothing changes and `saved` stays null.
ScopedHeldToPermissions::ScopedHeldToPermissions()
{
    auto current = std::make_unique<Saved>();
    if (::syscall (SYS_capget, &current->header, current->data) != 0)
        return;
    // A copy is edited so that the original values remain to be restored.
    auto held = *current;
    for (const int capability : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER })
        held.data[CAP_TO_INDEX (capability)].effective &= ~CAP_TO_MASK (capability);
    EXPECT_EQ (::syscall (SYS_capset, &held.header, held.data), 0);
    saved = std::move (current);
}

ScopedHeldToPermissions::~ScopedHeldToPermissions()
{
    // Restores the capabilities as read in the constructor, and only if that read succeeded.
    if (saved != nullptr)
    {
        EXPECT_EQ (::syscall (SYS_capset, &saved->header, saved->data), 0);
    }
}
#else
struct ScopedHeldToPermissions::Saved
{
};

ScopedHeldToPermissions::ScopedHeldToPermissions() = default;
ScopedHeldToPermissions::~ScopedHeldToPermissions() = default;
#endif

namespace
{
// Runs every message already queued for this thread. The message queue wakes its thread through a
// socket that a copy of the process shares: a message pending while the process is copied would
// have its wake-up taken by the copy, leaving the original to wait for it for ever.
void runQueuedMessages()
{
    // Without a message manager there is no queue to drain.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    // Messages run in order, so once this last one has run, every message queued before it has
    // too.
    auto ran = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([ran] { ran->store (true); });
    mup::test::pumpMessagesUntil ([&] { return ran->load(); });
}

// What the process `child` (when there is one) wrote into `reading` until it closed it, and its
// wait status once it ended; `reading` is closed.
std::string answerOf (pid_t child, int reading, int& status)
{
    std::string answer;
    char block[256];
    // Reads until end of file, which comes once the child exits or closes its end. With no child,
    // nothing is read.
    for (ssize_t got; child > 0 && (got = ::read (reading, block, sizeof (block))) != 0;)
    {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        answer.append (block, (size_t) got);
    }
    ::close (reading);
    // With no child, status stays 0 and the caller decides from `child` alone.
    status = 0;
    // Retries only when a signal interrupts the wait; the child is always reaped once.
    while (child > 0 && ::waitpid (child, &status, 0) < 0 && errno == EINTR)
    {
    }
    return answer;
}
} // namespace

std::optional<juce::String> inOwnMounts (const std::function<bool()>& mount, const std::function<juce::String()>& ask)
{
    // The process's exit codes: the answer was written, or the mounts could not be made.
    constexpr int kAnswered = 0, kNoMounts = 3;
    // An alarm after the scaled limit ends the child. It then did not exit normally, and the
    // answer reports its status.
    const unsigned kMostSeconds = (unsigned) mup::test::scaled (std::chrono::seconds (120)).count();
    int ends[2];
    if (::pipe2 (ends, O_CLOEXEC) != 0)
        return std::nullopt;
    // Read before forking: once in its own user namespace the child is root there, and maps that
    // root to these ids.
    const uid_t user = ::geteuid();
    const gid_t group = ::getegid();
    runQueuedMessages();
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close (ends[0]);
        ::alarm (kMostSeconds);
        const auto write = [] (const char* file, const std::string& text) {
            const int fd = ::open (file, O_WRONLY | O_CLOEXEC);
            const bool ok = fd >= 0 && ::write (fd, text.data(), text.size()) == (ssize_t) text.size();
            if (fd >= 0)
                ::close (fd);
            return ok;
        };
        // Without root, a namespace of its own user lets the process mount.
        bool alone = user == 0 ? ::unshare (CLONE_NEWNS) == 0
                               : ::unshare (CLONE_NEWUSER | CLONE_NEWNS) == 0 && write ("/proc/self/setgroups", "deny")
                                     && write ("/proc/self/uid_map", "0 " + std::to_string (user) + " 1")
                                     && write ("/proc/self/gid_map", "0 " + std::to_string (group) + " 1");
        // Making every mount private keeps the mounts made next from reaching the parent's
        // namespace.
        alone = alone && ::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 && mount();
        if (! alone)
            ::_exit (kNoMounts);
        const auto answer = ask().toStdString();
        runQueuedMessages();
        ::_exit (::write (ends[1], answer.data(), answer.size()) == (ssize_t) answer.size() ? kAnswered : 1);
    }
    ::close (ends[1]);
    int status = 0;
    const auto answer = answerOf (child, ends[0], status);
    // A failed fork, or exit code 3, means no answer can be had, as opposed to an answer that went
    // wrong.
    if (child <= 0 || (WIFEXITED (status) && WEXITSTATUS (status) == kNoMounts))
        return std::nullopt;
    if (! WIFEXITED (status) || WEXITSTATUS (status) != kAnswered)
        return juce::String ("(the process of its own failed or took too long: status " + std::to_string (status) + ")");
    return juce::String::fromUTF8 (answer.c_str());
}

// The child runs `run` and writes its result into the pipe; answer() later reads it and reaps the
// child.
ProcessCopy::ProcessCopy (const std::function<std::string()>& run)
{
    const unsigned kMostSeconds = (unsigned) mup::test::scaled (std::chrono::seconds (120)).count();
    int ends[2];
    if (::pipe2 (ends, O_CLOEXEC) != 0)
        return;
    runQueuedMessages();
    child = ::fork();
    if (child == 0)
    {
        ::close (ends[0]);
        ::alarm (kMostSeconds);
        const auto answer = run();
        ::_exit (::write (ends[1], answer.data(), answer.size()) == (ssize_t) answer.size() ? 0 : 1);
    }
    ::close (ends[1]);
    reading = ends[0];
    // When fork fails, the read end is closed and answer() reports that no copy exists.
    if (child < 0)
    {
        ::close (reading);
        reading = -1;
    }
}

// A child whose answer was never asked for is killed and then reaped, so no process outlives the
// object.
ProcessCopy::~ProcessCopy()
{
    if (child > 0)
    {
        ::kill (child, SIGKILL);
        answer();
    }
}

juce::String ProcessCopy::answer()
{
    if (child <= 0)
        return "(no copy of the process could be made)";
    int status = 0;
    const auto said = answerOf (child, reading, status);
    // Both are cleared, so a second call or the destructor does not read or reap again.
    child = -1;
    reading = -1;
    if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return juce::String ("(the copy of the process failed or took too long: status " + std::to_string (status) + ")");
    return juce::String::fromUTF8 (said.c_str());
}

bool mountMemoryDisk (const juce::File& folder, const char* options, unsigned long flags)
{
    return ::mount ("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", flags, options) == 0;
}

// A ramfs has no size limit.
bool mountSizelessDisk (const juce::File& folder, const char* options)
{
    return ::mount ("ramfs", folder.getFullPathName().toRawUTF8(), "ramfs", 0, options) == 0;
}

// Writes the binary form of a POSIX ACL: a 4-byte little-endian version, then 8 bytes per entry
// (tag 2, permissions 2, id 4). One entry therefore makes 12 bytes.
bool setAccessList (const juce::File& item, const std::vector<AclEntry>& entries, bool inherited)
{
    std::string value;
    const auto put = [&value] (std::uint64_t number, int bytes) {
        for (int i = 0; i < bytes; ++i)
            value.push_back ((char) ((number >> (8 * i)) & 0xff));
    };
    put (2, 4); // the format's version
    for (const auto& entry : entries)
    {
        put (entry.tag, 2);
        put (entry.permissions, 2);
        // Only user entries carry an id; every other tag gets the all-ones id.
        put (entry.tag == kAclUser ? entry.id : 0xffffffffu, 4);
    }
    // The default ACL is the one new items inherit; the access ACL governs the item itself.
    const auto* name = inherited ? "system.posix_acl_default" : "system.posix_acl_access";
    return ::setxattr (item.getFullPathName().toRawUTF8(), name, value.data(), value.size(), 0) == 0;
}

std::optional<juce::StringArray> openableByUser (const juce::StringArray& items, uid_t user)
{
    // Only root can become another user, so without root there is no answer.
    if (::geteuid() != 0)
        return std::nullopt;
    int ends[2];
    if (::pipe2 (ends, O_CLOEXEC) != 0)
        return std::nullopt;
    std::vector<std::string> paths;
    for (const auto& item : items)
        paths.push_back (item.toStdString());
    runQueuedMessages();
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close (ends[0]);
        // The group list, gid and uid all become the user's number, and the group list is changed
        // before dropping root.
        const gid_t none[] = { (gid_t) user };
        if (::setgroups (1, none) != 0 || ::setgid ((gid_t) user) != 0 || ::setuid (user) != 0)
            ::_exit (3);
        std::string opened;
        for (const auto& path : paths)
        {
            struct stat info
            {
            };
            // O_NONBLOCK keeps opening a FIFO or device from hanging the child.
            const int fd = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                continue;
            bool readable = ::fstat (fd, &info) == 0;
            if (readable && S_ISDIR (info.st_mode))
            {
                // On success fdopendir owns fd, and closedir closes it; on failure fd is still
                // this code's to close.
                DIR* listing = ::fdopendir (fd);
                readable = listing != nullptr && ::readdir (listing) != nullptr;
                if (listing != nullptr)
                    ::closedir (listing);
                else
                    ::close (fd);
            }
            else
            {
                char byte = 0;
                // A read of 0 bytes from an empty file still counts as readable.
                readable = readable && ::read (fd, &byte, 1) >= 0;
                ::close (fd);
            }
            if (readable)
                opened += path + "\n";
        }
        ::_exit (::write (ends[1], opened.data(), opened.size()) == (ssize_t) opened.size() ? 0 : 1);
    }
    ::close (ends[1]);
    int status = 0;
    const auto answer = answerOf (child, ends[0], status);
    // Any failure of the child, including failing to become the user, gives no answer rather than
    // an empty list.
    if (child <= 0 || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return std::nullopt;
    juce::StringArray opened;
    opened.addLines (juce::String::fromUTF8 (answer.c_str()));
    opened.removeEmptyStrings();
    return opened;
}

mode_t modeOf (const juce::File& item)
{
    struct stat info
    {
    };
    // lstat gives a link's own mode. 07777 stands for an item that could not be examined.
    return ::lstat (item.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & 07777) : 07777u;
}

bool lockFolder (const juce::File& folder)
{
    // Removes write permission for everyone, the owner included.
    return ::chmod (folder.getFullPathName().toRawUTF8(), 0555) == 0;
}

RecordedLog::RecordedLog()
    : previous (juce::Logger::getCurrentLogger())
{
    // Installs itself as the logger until destroyed, and the destructor puts back the one found
    // here.
    juce::Logger::setCurrentLogger (this);
}

RecordedLog::~RecordedLog() { juce::Logger::setCurrentLogger (previous); }

std::string zipOf (const std::vector<std::pair<juce::String, juce::String>>& entries, const std::vector<ZipLink>& links)
{
    std::vector<ZipEntry> all;
    for (const auto& [path, content] : entries)
        all.push_back ({ path, content, false });
    for (const auto& link : links)
        all.push_back ({ link.path, link.target, true });
    // Files come first, then links, each kind in the given order.
    return zipInOrder (all);
}

std::string zipInOrder (const std::vector<ZipEntry>& entries)
{
    const auto staging = scratchFolder ("zip");
    juce::ZipFile::Builder builder;
    int index = 0;
    for (const auto& entry : entries)
    {
        // Each entry is staged under its index, so two entries with the same path inside the
        // archive never collide.
        const auto file = staging.getChildFile (juce::String (index++));
        if (! entry.isLink)
        {
            EXPECT_TRUE (file.replaceWithData (entry.content.toRawUTF8(), entry.content.getNumBytesAsUTF8()));
            builder.addFile (file, 9, entry.path);
            continue;
        }
        // The archive takes a link for one only while its target exists; it stores the link's
        // text, so a target made for the moment leaves a dangling link in the archive.
        const juce::File target (entry.content);
        // Made only if absent, and removed again below, so only targets this call created are
        // deleted.
        const bool madeTarget = ! target.exists() && target.create().wasOk();
        EXPECT_TRUE (target.createSymbolicLink (file, true));
        // Stored uncompressed at level 0, holding the link's text.
        builder.addFile (file, 0, entry.path);
        if (madeTarget)
            target.deleteFile();
    }
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

bool checkAndWait (Updater& updater, int timeoutMs)
{
    updater.checkNow();
    // False when the check is still running after timeoutMs.
    return mup::test::pumpMessagesUntil ([&] { return ! updater.isChecking(); }, timeoutMs);
}

std::optional<bool> installAndWait (Updater& updater, int timeoutMs)
{
    std::optional<bool> outcome;
    // If the updater refuses to start, the result is nullopt; if the callback never runs in time,
    // outcome stays empty.
    if (! updater.installAndQuit ([&outcome] (bool quitNow) { outcome = quitNow; }))
        return std::nullopt;
    mup::test::pumpMessagesUntil ([&] { return outcome.has_value(); }, timeoutMs);
    return outcome;
}

Transport fixedTransport (int status, juce::var json, std::shared_ptr<int> calls)
{
    return [status, json, calls] (const juce::String&, const juce::String&, const juce::var&, Cancellation&) {
        // The counter is optional; when given, it counts every call.
        if (calls != nullptr)
            ++*calls;
        return HttpResponse { status, json };
    };
}

FakeService::FakeService (std::string installer, juce::String latestVersion, juce::String name, juce::String os)
    : installerBytes (std::move (installer))
    , latest (std::move (latestVersion))
    , fileName (std::move (name))
{
    server = std::make_unique<LoopbackServer> ([this] (const LoopbackServer::Request& request) {
        // rfind from position 0 is a prefix test, so query strings still match.
        if (request.target.rfind ("/v1/update", 0) == 0)
        {
            if (updateReply)
                return updateReply();
            LoopbackServer::Reply reply;
            reply.body = juce::JSON::toString (manifest, true).toStdString();
            return reply;
        }
        if (request.target.rfind ("/files/", 0) == 0)
        {
            if (beforeInstaller)
                beforeInstaller();
            ++downloads;
            // A copy of the configured reply. With no body set, it carries the installer bytes.
            auto reply = installerReply;
            if (reply.body.empty())
                reply.body = installerBytes;
            reply.contentType = "application/octet-stream";
            return reply;
        }
        LoopbackServer::Reply missing;
        missing.status = 404;
        missing.body = "not here";
        return missing;
    });
    // The default answer is a signed offer of `latest` for "chords", pointing at this service's
    // installer with its digest.
    manifest = signedManifest ("chords", latest, installerUrl(), digest(), true, os);
}

std::vector<CardState> cardStates()
{
    auto stalled = [] {
        LoopbackServer::Reply reply;
        // The check stays pending for 30 seconds, long enough to observe the "checking" state.
        reply.stallMs = 30000;
        return reply;
    };
    // Builds an updater on the given transport and returns it only after one whole check.
    auto checked = [] (Updater::Options o, Transport t) {
        o.transport = std::move (t);
        auto u = std::make_unique<Updater> (o);
        EXPECT_TRUE (checkAndWait (*u));
        return u;
    };
    return {
        { "before any check", [] (FakeService&, Updater::Options o) { return std::make_unique<Updater> (o); }, "", "Check Now", false, true },
        { "checking", [stalled] (FakeService& s, Updater::Options o) {
             s.updateReply = stalled;
             o.transport = s.transport();
             auto u = std::make_unique<Updater> (o);
             u->checkNow();
             // Waits until the request has arrived, so the updater is truly checking when
             // returned.
             EXPECT_TRUE (s.server->waitForRequests (1));
             return u;
         },
          "Checking", "Check Now", false, true },
        { "up to date", [checked] (FakeService&, Updater::Options o) {
             return checked (o, fixedTransport (200, signedManifest ("chords", "1.0.0", "", "", false)));
         },
          "Up To Date", "Check Now", false, true },
        { "unreachable", [checked] (FakeService&, Updater::Options o) { return checked (o, fixedTransport (0, {})); }, "Can't Reach The Update Server", "Check Now", false, true },
        { "downloading", [] (FakeService& s, Updater::Options o) {
             s.installerBytes = std::string (4 * 65536, 'z');
             s.manifest = signedManifest ("chords", "1.1.0", s.installerUrl(), s.digest());
             // 65,536 of 4 × 65,536 bytes are sent before the stall, so progress shows 65536 /
             // 262144 = 25%.
             s.installerReply.stallAfterBytes = 65536;
             o.transport = s.transport();
             auto u = std::make_unique<Updater> (o);
             u->checkNow();
             EXPECT_TRUE (mup::test::pumpMessagesUntil ([&] { return u->statusText() == "Downloading 25%"; })) << u->statusText();
             return u;
         },
          "Downloading 25%", "Check Now", false, false },
        { "ready", [checked] (FakeService& s, Updater::Options o) { return checked (o, s.transport()); }, "Restart To Update To 1.1.0", "Restart To Update", true, true },
        { "ready, plug-in", [checked] (FakeService& s, Updater::Options o) {
             o.isPlugin = true;
             return checked (o, s.transport());
         },
          "Update 1.1.0 Ready, Close Your DAW To Install", "Install Update", true, true },
        { "verifying", [checked] (FakeService& s, Updater::Options o) {
             auto u = checked (o, s.transport());
             // Starts an install without a callback, so verification is still under way when the
             // state is read.
             EXPECT_TRUE (u->installAndQuit ({}));
             return u;
         },
          "Verifying The Download", "Restart To Update", true, false },
        { "error", [checked] (FakeService&, Updater::Options o) { return checked (o, fixedTransport (200, juce::var())); }, text::invalidReply, "Check Now", false, true },
        { "a program folder the updater cannot change", [checked] (FakeService& s, Updater::Options o) {
             // The program folder is locked, and the held capabilities make even root meet that
             // lock, so the update is offered but cannot be installed.
             EXPECT_TRUE (lockFolder (o.executableFile.getParentDirectory()));
             const ScopedHeldToPermissions held;
             return checked (o, s.transport());
         },
          "Update 1.1.0 Is Available", "Check Now", false, true, true },
    };
}
} // namespace mup::update::test
