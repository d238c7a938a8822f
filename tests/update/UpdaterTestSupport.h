// Shared set-up of the updater tests: options pointing into a scratch folder, and a loopback
// update service that offers one installer.
#pragma once

#include "LoopbackServer.h"
#include "ScopedEnvironment.h"
#include "TestSigning.h"

#include "update/Updater.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace mup::update::test
{
/** A scratch folder under the test HOME. */
juce::File scratchFolder (const char* name);

/** The system's path of a framework file, for the options that name files by their bytes. */
std::filesystem::path pathOf (const juce::File& file);
std::vector<std::filesystem::path> pathsOf (const juce::Array<juce::File>& files);

/** The framework's file at a path of UTF-8 text. */
juce::File fileOf (const std::filesystem::path& path);

/** Options for "chords" 1.0.0 on linux with the tests' key and every file inside `folder`; the
    program's folder exists, as a running program's does. */
Updater::Options testOptions (const juce::File& folder, Transport transport);

/** A transport that answers every request with `status` and `json`, and counts the calls. */
Transport fixedTransport (int status, juce::var json, std::shared_ptr<int> calls = nullptr);

/** An archive entry that is a symbolic link to `target`. */
struct ZipLink
{
    juce::String path, target;
};

/** The bytes of a zip archive holding (path, content) files, then links. */
std::string zipOf (const std::vector<std::pair<juce::String, juce::String>>& entries, const std::vector<ZipLink>& links = {});

/** One entry of an archive in the order given: a file holding `content`, or a link to the path
    `content` (which need not exist: the archive then holds a dangling link). */
struct ZipEntry
{
    juce::String path, content;
    bool isLink = false;
};

std::string zipInOrder (const std::vector<ZipEntry>& entries);

/** While it lives, this thread, and every thread it starts meanwhile, is held to the permissions
    of files and folders like any user: a root that may write anywhere loses that power for the
    scope (the capabilities that override permissions leave its effective set, and come back). */
class ScopedHeldToPermissions
{
public:
    ScopedHeldToPermissions();
    ~ScopedHeldToPermissions();

    ScopedHeldToPermissions (const ScopedHeldToPermissions&) = delete;
    ScopedHeldToPermissions& operator= (const ScopedHeldToPermissions&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved;
};

/** Runs `ask` in a process of its own whose mounts are its own (a mount namespace: nothing else
    sees them), once `mount` has changed them there; none when the system lets no process mount a
    file system of its own, or `mount` fails. The answer says so when the process fails or takes
    longer than two minutes. The process is a copy of this one: `ask` may run updaters, and reach
    loopback services of this process, whose threads go on meanwhile. */
std::optional<juce::String> inOwnMounts (const std::function<bool()>& mount, const std::function<juce::String()>& ask);

/** A copy of this process that runs `run` and ends: another instance of the program at work on the
    same files, as the system sees it. Only the thread that makes it is copied, so `run` must start
    no thread of its own; it has two minutes. The copy is killed, if it still runs, when this goes. */
class ProcessCopy
{
public:
    explicit ProcessCopy (const std::function<std::string()>& run);
    ~ProcessCopy();

    ProcessCopy (const ProcessCopy&) = delete;
    ProcessCopy& operator= (const ProcessCopy&) = delete;

    /** Waits for the copy to end and gives what `run` returned; says so when the copy failed. */
    juce::String answer();

private:
    pid_t child = -1;
    int reading = -1;
};

/** Mounts a memory file system of its own, with `options` ("size=8m", say), at `folder`: for use
    inside inOwnMounts. */
bool mountMemoryDisk (const juce::File& folder, const char* options, unsigned long flags = 0);

/** Mounts a memory file system without a size, which counts no blocks at all, at `folder`: for use
    inside inOwnMounts. */
bool mountSizelessDisk (const juce::File& folder, const char* options);

/** One entry of a POSIX access list as the kernel stores it. */
struct AclEntry
{
    std::uint16_t tag, permissions;
    std::uint32_t id;
};
inline constexpr std::uint16_t kAclUserObject = 0x01, kAclUser = 0x02, kAclGroupObject = 0x04, kAclMask = 0x10, kAclOther = 0x20;

/** Sets the access list of `item` the way setfacl does, or with `inherited` the list a folder gives
    what is made in it; false where the file system holds none. */
bool setAccessList (const juce::File& item, const std::vector<AclEntry>& entries, bool inherited = false);

/** Which of `items` the user `user` (not this one) can open for reading: files read, folders
    listed. None when this process cannot act as another user (it is not root). */
std::optional<juce::StringArray> openableByUser (const juce::StringArray& items, uid_t user);

/** The permission bits of `item` itself (a link's own); all bits set when there is none. */
mode_t modeOf (const juce::File& item);

/** Makes `folder` one this user can read but not change (0555). */
bool lockFolder (const juce::File& folder);

/** Records what is written to the log while it lives. */
class RecordedLog final : public juce::Logger
{
public:
    RecordedLog();
    ~RecordedLog() override;

    juce::StringArray lines;

private:
    void logMessage (const juce::String& message) override { lines.add (message); }
    juce::Logger* previous;
};

using mup::test::ScopedEnvironment;

/** Runs a check on `updater` and waits (pumping the message loop) until it has finished. */
bool checkAndWait (Updater& updater, int timeoutMs = 10000);

/** Asks `updater` to install and waits (pumping the message loop) for the outcome: whether the
    application must quit now; none when the install was not begun or never reported back. */
std::optional<bool> installAndWait (Updater& updater, int timeoutMs = 10000);

/** An update service on 127.0.0.1: "/v1/update" answers with a manifest of version `latest`,
    signed for system `os`, whose download is "/files/<fileName>" holding `installer` (every
    "/files/" address serves it). Tests change `manifest`, `installerReply` and `updateReply`
    before requests arrive. */
class FakeService
{
public:
    explicit FakeService (std::string installer = "installer bytes", juce::String latest = "1.1.0",
                          juce::String fileName = "MUP%20Chords%201.1.0.zip", juce::String os = "linux");

    juce::String baseUrl() const { return juce::String (server->baseUrl()); }
    juce::String installerUrl() const { return baseUrl() + "/files/" + fileName; }
    juce::String digest() const { return sha512Hex (installerBytes); }
    Transport transport() const { return httpTransport (baseUrl()); }

    std::string installerBytes;
    juce::String latest, fileName;
    juce::var manifest;                                 // set by the constructor; tests may replace it
    LoopbackServer::Reply installerReply;               // body filled in when empty
    std::function<LoopbackServer::Reply()> updateReply; // overrides the manifest reply when set
    std::function<void()> beforeInstaller;              // runs before each installer reply, when set
    std::atomic<int> downloads { 0 };                   // requests for the installer so far
    std::unique_ptr<LoopbackServer> server;
};

/** The updater brought into each state the updates card shows, through the real update cycle (the
    loopback service, or a fixed reply), with what the card must show then. `make` may change the
    service before its first request. */
struct CardState
{
    const char* name;
    std::function<std::unique_ptr<Updater> (FakeService&, Updater::Options)> make;
    juce::String status, button;
    bool primary, enabled;
    bool showsReason = false; // the message line tells why, as the updater's errorReason() does
};

std::vector<CardState> cardStates();
} // namespace mup::update::test
