// The update cycle: settings file, due check, background check and download, status line.
#include "update/Updater.h"

#include "persistence/DataFileGuard.h"
#include "persistence/FrameworkJson.h"
#include "persistence/Prefs.h"
#include "platform/Clock.h"
#include "platform/System.h"
#include "update/UpdateService.h"
#include "update/detail/Download.h"
#include "update/detail/InstallFolder.h"
#include "update/detail/OpenFolders.h"
#include "update/detail/ReadablePaths.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace mup::update
{
namespace
{
constexpr std::int64_t kSecondsPerDay = 86400;
// The last second of the year 9999: a later check time was not written by a clock.
constexpr std::int64_t kLatestStamp = 253402300799;
constexpr int kBlockBytes = 65536;
// The settings are a few short entries; a larger file is damage.
constexpr std::size_t kMaxSettingsBytes = 64 << 10;
// A program that replaced itself quits at once; the new one starts once it has gone (a minute at
// most), and when that fails, the old one is put back and started within seconds. A note of the
// install older than this tells of no rollback.
constexpr std::int64_t kRollbackWindowSeconds = 600;
// The rolled-back versions remembered; the oldest are forgotten first.
constexpr int kMostRolledBack = 20;

juce::String installingKey (const juce::String& productId) { return "installing_" + productId; }
juce::String installFailedKey (const juce::String& productId) { return "install_failed_" + productId; }
juce::String rolledBackKey (const juce::String& productId) { return "rolled_back_" + productId; }

// Which file `file` names, as "device:inode"; empty when it names none. A file keeps this through
// renames, and another file put in its place has another.
juce::String fileIdentity (const juce::File& file)
{
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    struct stat info
    {
    };
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) == 0)
        return juce::String ((juce::uint64) info.st_dev) + ":" + juce::String ((juce::uint64) info.st_ino);
#else
    juce::ignoreUnused (file);
#endif
    return {};
}

std::mutex& settingsWriteLock()
{
    static std::mutex lock;
    return lock;
}

bool isUnset (const juce::File& file) { return file.getFullPathName().isEmpty(); }
bool isUnset (const std::filesystem::path& path) { return path.empty(); }

juce::String systemOs()
{
    const auto name = mup::platform::osName();
    return name == "windows" ? juce::String ("win") : name;
}

std::int64_t secondsNow (const Updater::Options& options)
{
    return options.now ? options.now() : mup::platform::wallClock().secondsSinceEpoch();
}

bool isZeroKey (const PublicKey& key)
{
    for (auto b : key)
        if (b != 0)
            return false;
    return true;
}

// The installer's file name from its address: after the last "/", before any "?" or "#",
// unescaped and made legal. Never a name that climbs out of the download folder.
juce::String downloadFileName (const juce::String& url)
{
    auto path = url.upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
    auto name = juce::File::createLegalFileName (juce::URL::removeEscapeChars (path.fromLastOccurrenceOf ("/", false, false))).trim();
    if (name.isEmpty() || name == "." || name == "..")
        return "MUP Update";
    return name;
}

// What a file takes on disk, counted in whole blocks of the usual size.
std::int64_t onDisk (std::int64_t bytes)
{
    constexpr std::int64_t kBlock = 4096;
    return (juce::jmax (bytes, (std::int64_t) 0) + kBlock - 1) / kBlock * kBlock;
}

bool isWebAddress (const juce::String& url)
{
    return url.startsWithIgnoreCase ("https://") || url.startsWithIgnoreCase ("http://");
}

// A check time as stored, or 0 (never checked) when it is no count of seconds between 1970 and
// the year 9999: the file may be damaged or edited by hand.
std::int64_t storedStamp (const juce::var& value)
{
    if (value.isInt() || value.isInt64())
    {
        const auto seconds = (std::int64_t) (juce::int64) value;
        return seconds >= 0 && seconds <= kLatestStamp ? seconds : 0;
    }
    if (value.isDouble())
    {
        const auto seconds = (double) value;
        return std::isfinite (seconds) && seconds >= 0.0 && seconds <= (double) kLatestStamp ? (std::int64_t) seconds : 0;
    }
    return 0;
}
} // namespace

//==============================================================================
// Whether the updater still exists, shared with its workers. A worker posts only while holding the
// lock and seeing the flag up, and the destructor lowers the flag under the lock: once the
// destructor has returned, a worker that outlived it posts nothing more (the message loop may be
// gone by then) and starts no further network request.
struct Updater::Liveness
{
    std::mutex lock;
    bool alive = true;

    bool isAlive()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return alive;
    }

    // Runs `step` under the lock while the updater exists: the destructor waits for it, so what
    // the step changes is either done whole or not begun once the updater has gone.
    bool whileAlive (const std::function<void()>& step)
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (! alive)
            return false;
        step();
        return true;
    }

    void end()
    {
        const std::lock_guard<std::mutex> guard (lock);
        alive = false;
    }

    // Queues `change` for the message thread, where it runs only if the updater still exists.
    bool post (const std::shared_ptr<Liveness>& self, Updater* updater, std::function<void (Updater&)> change)
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (! alive)
            return false;
        juce::MessageManager::callAsync ([self, updater, change = std::move (change)] {
            if (self->isAlive())
                change (*updater);
        });
        return true;
    }
};

struct Updater::Run
{
    Cancellation cancellation;
    std::mutex lock;
    std::condition_variable doneSignal;
    bool done = false;

    void finish()
    {
        const std::lock_guard<std::mutex> guard (lock);
        done = true;
        doneSignal.notify_all();
    }

    bool waitUntilDone (std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> guard (lock);
        return doneSignal.wait_for (guard, limit, [this] { return done; });
    }
};

//==============================================================================
juce::File Updater::defaultDownloadDir()
{
#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
#if JUCE_MAC
    const char* cacheVariable = nullptr;
    const char* cacheBelowHome = "Library/Caches";
#else
    const char* cacheVariable = std::getenv ("XDG_CACHE_HOME");
    const char* cacheBelowHome = ".cache";
#endif
    std::string cache;
    if (cacheVariable != nullptr && cacheVariable[0] == '/')
        cache = cacheVariable;
    else if (const auto home = detail::homeFolderPath(); ! home.empty())
        cache = home.native() + "/" + cacheBelowHome;
    if (cache.empty())
        return {};
    // The framework's file keeps the path's bytes, whatever they are (a home folder named in another
    // encoding), so the download goes into this very folder.
    return juce::File (juce::String::fromUTF8 (cache.data(), (int) cache.size())).getChildFile ("MUP_Chords").getChildFile ("MUP Updates");
#else
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("MUP Updates");
#endif
}

Updater::Options Updater::withDefaults (Options o)
{
    if (o.os.isEmpty())
        o.os = systemOs();
    if (! o.transport)
        o.transport = httpTransport (serviceBaseUrl);
    if (isZeroKey (o.publicKey))
        o.publicKey = servicePublicKey;
    if (isUnset (o.settingsFile))
        o.settingsFile = mup::dataFilePath ("Updates.json");
    if (isUnset (o.downloadDir))
        o.downloadDir = defaultDownloadDir();
    if (isUnset (o.backupsDir) && ! isUnset (o.settingsFile))
        o.backupsDir = o.settingsFile.parent_path() / "Backups";
    if (isUnset (o.executableFile))
        o.executableFile = mup::platform::runningExecutable();
    return o;
}

Updater::Updater (Options options)
    : opts (withDefaults (std::move (options)))
    , liveness (std::make_shared<Liveness>())
{
    noteRolledBackInstall();
    loadInstallFailure();
}

Updater::~Updater()
{
    liveness->end();
    if (run != nullptr)
        run->cancellation.cancel();
    if (worker.joinable())
    {
        // A cancelled connection gives up within about a second. Should it not, the thread is
        // left to finish on its own: it holds only shared copies, and the lowered liveness flag
        // keeps it from posting and from opening another connection.
        if (run != nullptr && run->waitUntilDone (std::chrono::milliseconds (2000)))
            worker.join();
        else
            worker.detach();
    }
}

//==============================================================================
juce::var Updater::loadSettings (bool* damaged) const { return loadSettingsFrom (opts.settingsFile, damaged); }

juce::var Updater::loadSettingsFrom (const std::filesystem::path& settingsFile, bool* damaged)
{
    if (damaged != nullptr)
        *damaged = false;
    if (! isUnset (settingsFile))
    {
        const auto& path = settingsFile.native();
        const auto file = mup::readDataFile (path, kMaxSettingsBytes);
        if (file.status == mup::DataFileRead::Status::Read)
        {
            auto json = mup::parseJsonGuarded (file.bytes, mup::EscapedBytes::kept);
            const bool understood = json.getDynamicObject() != nullptr;
            mup::noteDataFileContent (path, understood, file.bytes);
            if (understood)
                return json;
        }
        if (damaged != nullptr)
            *damaged = file.status != mup::DataFileRead::Status::Missing && mup::isDataFileMarkedDamaged (path);
    }
    return juce::var (new juce::DynamicObject());
}

void Updater::storeSetting (const juce::String& key, const juce::var& value) { storeSettingIn (opts.settingsFile, key, value); }

bool Updater::storeSettingIn (const std::filesystem::path& settingsFile, const juce::String& key, const juce::var& value,
                              bool onlyIfItReadsBack)
{
    if (isUnset (settingsFile))
        return true;
    const std::lock_guard<std::mutex> turn (settingsWriteLock());
    auto settings = loadSettingsFrom (settingsFile, nullptr);
    if (value.isVoid())
        settings.getDynamicObject()->removeProperty (key);
    else
        settings.getDynamicObject()->setProperty (key, value);
    // The framework writes pretty JSON with CR LF line ends.
    const auto text = mup::toJsonFileText (settings);
    if (onlyIfItReadsBack && text.size() > kMaxSettingsBytes)
        return false;
    // A folder that cannot be made shows as the write's failure, which the user is told of.
    std::error_code unmade;
    std::filesystem::create_directories (settingsFile.parent_path(), unmade);
    // A damaged file is kept aside first.
    mup::writeDataFile (settingsFile.native(), text);
    return true;
}

void Updater::noteInstalling (const Options& options, const juce::String& latest, const juce::File& previous)
{
    auto* note = new juce::DynamicObject();
    note->setProperty ("version", latest);
    note->setProperty ("from", options.version);
    note->setProperty ("program", options.executableFile.getFullPathName());
    note->setProperty ("previous", fileIdentity (previous));
    note->setProperty ("at", (juce::int64) secondsNow (options));
    storeSettingIn (options.settingsFile, installingKey (options.productId), juce::var (note));
}

void Updater::forgetInstalling (const Options& options)
{
    storeSettingIn (options.settingsFile, installingKey (options.productId), {});
}

void Updater::noteRolledBackInstall()
{
    // The note stays while the new version runs: it may yet fail within its first seconds. Another
    // copy of the old version, elsewhere, is no rollback either.
    const auto note = loadSettings()[juce::Identifier (installingKey (opts.productId))];
    if (note.getDynamicObject() == nullptr || note["from"].toString() != opts.version
        || note["program"].toString() != opts.executableFile.getFullPathName())
        return;

    // The very file that was replaced is back in its place, moments later. Only a version this one
    // would have updated to was ever noted: anything else in its place was not written here.
    const auto& noted = note["version"];
    const auto version = noted.isString() && isNewerVersion (noted.toString(), opts.version) ? noted.toString() : juce::String();
    const auto previous = note["previous"].toString();
    const auto at = storedStamp (note["at"]);
    const auto now = secondsNow (opts);
    if (version.isNotEmpty() && previous.isNotEmpty() && previous == fileIdentity (opts.executableFile) && at <= now
        && now - at <= kRollbackWindowSeconds)
    {
        auto versions = rolledBackVersions();
        versions.removeString (version);
        versions.add (version);
        juce::Array<juce::var> kept;
        for (int i = juce::jmax (0, versions.size() - kMostRolledBack); i < versions.size(); ++i)
            kept.add (versions[i]);
        storeSetting (rolledBackKey (opts.productId), kept);
    }
    storeSetting (installingKey (opts.productId), {});
}

void Updater::loadInstallFailure()
{
    const auto note = loadSettings()[juce::Identifier (installFailedKey (opts.productId))];
    if (note["version"].isString() && note["text"].isString())
    {
        failedVersion = note["version"].toString();
        failedText = note["text"].toString();
    }
}

void Updater::rememberInstallFailure (const juce::String& text, const juce::String& why)
{
    failedVersion = manifest.latest;
    failedText = why.isEmpty() ? text : text + ": " + why;
    auto* note = new juce::DynamicObject();
    note->setProperty ("version", failedVersion);
    note->setProperty ("text", failedText);
    storeSetting (installFailedKey (opts.productId), juce::var (note));
}

void Updater::forgetBackupFailure()
{
    if (failedText.startsWith (text::backupFailed))
        forgetInstallFailure();
}

void Updater::forgetInstallFailure()
{
    if (failedVersion.isEmpty() && failedText.isEmpty())
        return;
    failedVersion = {};
    failedText = {};
    storeSetting (installFailedKey (opts.productId), {});
}

juce::String Updater::installFailure() const
{
    return manifest.updateAvailable && failedVersion.isNotEmpty() && manifest.latest == failedVersion ? failedText : juce::String();
}

void Updater::takeOffer (const UpdateInfo& info)
{
    manifest = info;
    if (failedVersion.isNotEmpty() && info.latest != failedVersion)
        forgetInstallFailure();
}

juce::StringArray Updater::rolledBackVersions() const
{
    juce::StringArray versions;
    const auto settings = loadSettings();
    if (const auto* list = settings[juce::Identifier (rolledBackKey (opts.productId))].getArray())
        for (const auto& version : *list)
            if (version.isString())
                versions.addIfNotAlreadyThere (version.toString());
    return versions;
}

bool Updater::checksEnabled() const
{
    // A damaged file cannot say whether the user turned checks off; damage never turns them on.
    bool damaged = false;
    const auto value = loadSettings (&damaged)["checks_enabled"];
    if (damaged)
        return false;
    return value.isVoid() ? true : (bool) value;
}

void Updater::setChecksEnabled (bool enabled)
{
    storeSetting ("checks_enabled", enabled);
    changed();
}

void Updater::changed()
{
    if (onChange)
        onChange();
}

void Updater::checkIfDue()
{
    if (! checksEnabled())
        return;

    const auto key = "last_check_" + opts.productId;
    const std::int64_t last = storedStamp (loadSettings()[juce::Identifier (key)]);
    const std::int64_t now = secondsNow (opts);

    // A stamp in the future means the clock was wrong when it was written: check rather than wait.
    // Otherwise 0 <= last <= now, so the difference cannot overflow.
    if (last > now || now - last >= kSecondsPerDay)
    {
        storeSetting (key, (juce::int64) now);
        start();
    }
}

//==============================================================================
void Updater::launch (std::function<void (Run&)> work)
{
    // The previous run has posted its result already; its thread is ending.
    if (worker.joinable())
        worker.join();

    run = std::make_shared<Run>();
    worker = std::thread ([work = std::move (work), current = run] {
        work (*current);
        current->finish();
    });
}

void Updater::start()
{
    if (checking.exchange (true))
        return;

    launch ([token = liveness, self = this, options = opts, shared = progress, passedOver = rolledBackVersions()] (Run& current) {
        auto post = [&] (std::function<void (Updater&)> change) { return token->post (token, self, std::move (change)); };
        auto info = fetchInfo (options, &current.cancellation);
        if (current.cancellation.isCancelled())
            return;

        if (! info.reached)
        {
            post ([info] (Updater& u) {
                u.manifest = info;
                u.currentState = State::Idle;
                u.checkedOnce = true;
                u.checking = false;
                u.changed();
            });
        }
        else if (! info.ok || ! info.verified)
        {
            // A 2xx that is no manifest, or whose token does not vouch for it, says nothing.
            post ([info] (Updater& u) {
                u.manifest = info;
                u.error = text::invalidReply;
                u.reason = {};
                u.currentState = State::Error;
                u.checkedOnce = true;
                u.checking = false;
                u.changed();
            });
        }
        else if (info.updateAvailable && isNewerVersion (info.latest, options.version) && ! passedOver.contains (info.latest))
        {
            // The install could not put the new program in place, or back up the settings first:
            // nothing is downloaded, and no restart is offered that would only fail.
            auto problem = programFolderProblem (options);
            if (problem.isEmpty())
                problem = backupProblem (options, &current.cancellation);
            if (current.cancellation.isCancelled())
                return;
            if (problem.isNotEmpty())
            {
                post ([info, problem] (Updater& u) {
                    u.takeOffer (info);
                    u.checkedOnce = true;
                    u.checking = false;
                    u.failBecause (text::availableElsewhere (info.latest), problem);
                });
                return;
            }

            shared->store (0.0f);
            const bool posted = post ([info] (Updater& u) {
                u.takeOffer (info);
                // The check's trial backup passed: whatever made an install's backup fail is mended.
                u.forgetBackupFailure();
                u.currentState = State::Downloading;
                u.changed();
            });
            if (! posted)
                return;
            juce::File file;
            juce::String errorText, why;
            const bool ok = download (options, info, file, errorText, *shared, &current.cancellation, &why);
            // What the archive holds must fit where it is unpacked and installed; the download
            // stays for a check once room was made.
            if (const auto noRoom = ok ? spaceProblem (options, file) : juce::String(); noRoom.isNotEmpty())
            {
                post ([info, problem = noRoom] (Updater& u) {
                    u.installer = juce::File();
                    u.checking = false;
                    u.failBecause (text::availableElsewhere (info.latest), problem);
                });
                return;
            }
            post ([ok, file, errorText, why] (Updater& u) {
                u.installer = file;
                u.checking = false;
                if (! ok)
                {
                    u.failBecause (errorText, why);
                    return;
                }
                u.error = {};
                u.reason = {};
                u.currentState = State::Ready;
                u.changed();
            });
        }
        else
        {
            post ([info] (Updater& u) {
                u.manifest = info;
                u.currentState = State::Idle;
                u.checkedOnce = true;
                u.checking = false;
                u.changed();
            });
        }
    });
}

bool Updater::installAndQuit (std::function<void (bool)> done)
{
    if (currentState != State::Ready || ! installer.existsAsFile() || checking.exchange (true))
        return false;

    // Hashing an installer of up to a gigabyte and unpacking it take seconds: none of it on the
    // message thread.
    currentState = State::Verifying;
    changed();

    InstallJob job;
    job.options = opts;
    job.latest = manifest.latest;
    job.sha512 = manifest.sha512;
    job.installer = installer;
    if (offersVst3Folder())
    {
        job.vst3Folder = vst3Folder();
        job.customVst3Folder = hasCustomVst3Folder();
    }
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    job.processId = (int) ::getpid();
#endif

    launch ([token = liveness, self = this, job = std::move (job), shared = progress, done = std::move (done)] (Run& current) {
        shared->store (0.0f);
        const auto outcome = install (
            job, *shared, current.cancellation,
            [&] {
                token->post (token, self, [] (Updater& u) {
                    u.currentState = State::Installing;
                    u.changed();
                });
            },
            [&] (const std::function<void()>& step) { return token->whileAlive (step); });
        if (outcome.cancelled)
            return;
        token->post (token, self, [outcome, done] (Updater& u) { u.finishInstall (outcome, done); });
    });
    return true;
}

void Updater::logFailure (const juce::String& text, const juce::String& why)
{
    if (why.isNotEmpty())
        juce::Logger::writeToLog ("MUP_Chords: " + text + ": " + why);
}

void Updater::failBecause (const juce::String& text, const juce::String& why)
{
    logFailure (text, why);
    reason = why;
    fail (text);
}

void Updater::finishInstall (const InstallOutcome& outcome, const std::function<void (bool)>& done)
{
    checking = false;
    reason = {};
    // Causes no check before the install can see are kept beside the offer, which would otherwise
    // come back at the next check as if nothing had failed.
    if (outcome.error == text::cantStart || outcome.error == text::backupFailed)
        rememberInstallFailure (outcome.error, outcome.reason);
    else if (outcome.error.isEmpty())
        forgetInstallFailure();

    if (outcome.error == text::cantStart)
    {
        // The verified download stays on offer for another try.
        logFailure (outcome.error, outcome.reason);
        error = {};
        currentState = State::Ready;
        changed();
    }
    else if (outcome.error.isNotEmpty())
    {
        // The install removed a download it could not put in place: the next check looks at the
        // program's folder again and, if nothing it can see stands in the way, downloads the update
        // afresh.
        if (outcome.droppedDownload)
            installer = juce::File();
        failBecause (outcome.error, outcome.reason);
    }
    else
    {
        currentState = State::Ready;
        changed();
    }
    if (done)
        done (outcome.quitNow);
}

//==============================================================================
UpdateInfo Updater::fetchInfo (const Options& options, Cancellation* cancellation)
{
    const auto os = options.os.isEmpty() ? systemOs() : options.os;
    const auto transport = options.transport ? options.transport : httpTransport (serviceBaseUrl);
    const auto path = "/v1/update?product=" + escapeParameter (options.productId)
                      + "&version=" + escapeParameter (options.version) + "&os=" + os;

    Cancellation unused;
    const auto reply = transport ("GET", path, juce::var(), cancellation != nullptr ? *cancellation : unused);
    if (reply.status < 200 || reply.status > 299)
        return {};

    auto info = parseUpdate (reply.json, isZeroKey (options.publicKey) ? servicePublicKey : options.publicKey,
                             options.productId, options.version, os);
    info.reached = true;
    return info;
}

bool Updater::download (const Options& options, const UpdateInfo& info, juce::File& fileOut, juce::String& errorOut,
                        std::atomic<float>& progress, Cancellation* cancellation, juce::String* reasonOut)
{
    fileOut = juce::File();
    errorOut = {};
    if (reasonOut != nullptr)
        *reasonOut = {};
    if (info.url.isEmpty() || info.sha512.isEmpty() || ! isWebAddress (info.url))
    {
        errorOut = text::noDownload;
        return false;
    }

    // Only the kind of installer this system installs is fetched at all.
    const auto name = downloadFileName (info.url);
    const auto os = options.os.isEmpty() ? systemOs() : options.os;
    const auto extension = juce::File::createFileWithoutCheckingPath ("/" + name).getFileExtension();
    if (extension.isEmpty() || ! extension.equalsIgnoreCase (installerExtension (os)))
    {
        errorOut = text::noDownload;
        return false;
    }
    // After shut-down the network library must not be touched again.
    if (cancellation != nullptr && cancellation->isCancelled())
    {
        errorOut = text::cantReach;
        return false;
    }

    const auto folderPath = isUnset (options.downloadDir) ? defaultDownloadDir() : options.downloadDir;
    detail::FolderRefusal refusal;
    // Held open from here on: the download is made, written, checked and named inside this very
    // folder, whatever is done meanwhile to the folders on its path.
    const auto folder = detail::DownloadFolder::prepare (folderPath, &refusal);
    if (folder == nullptr)
    {
        errorOut = text::cantSave;
        if (reasonOut != nullptr)
            *reasonOut = refusal.describe();
        return false;
    }
    const auto target = folderPath.getChildFile (name);
    const auto partialName = name + ".part";
    auto because = [&] (const juce::String& why) {
        if (reasonOut != nullptr)
            *reasonOut = why;
    };

    // A file left from before counts only as the install will read it: opened without a link,
    // this user's, and nobody else's to change.
    if (const auto present = folder->openFile (name);
        present != nullptr && present->sha512 (cancellation).equalsIgnoreCase (info.sha512))
    {
        progress.store (1.0f);
        fileOut = target;
        return true;
    }
    folder->remove (name);

    auto fail = [&] (const char* message) {
        folder->remove (partialName);
        errorOut = message;
        return false;
    };
    // The folder held open was removed, or moved, while the download was on its way: nothing more
    // can be made in it, or what is made there would not be found by its path.
    auto lostFolder = [&]() -> juce::String {
        const auto path = detail::readablePath (folderPath);
        if (folder->wasRemoved())
            return path + (folderPath.exists() ? " Was Replaced During The Download" : " Was Removed During The Download");
        if (! folder->isStillAt (folderPath))
            return path + " Was Moved Or Replaced During The Download";
        return {};
    };
    auto failToWrite = [&] (int systemError, const juce::String& written) {
        if (const auto lost = lostFolder(); lost.isNotEmpty())
            because (lost);
        else
            because (detail::isNoSpaceError (systemError) ? text::noSpaceFor ("The Download", detail::readablePath (folderPath))
                                                          : detail::readablePath (folderPath.getChildFile (written)) + " Can't Be Written");
        return fail (text::cantSave);
    };

    juce::WebInputStream stream (juce::URL (info.url), false);
    stream.withConnectionTimeout (15000);
    const Cancellation::Attachment attachment (cancellation, stream);
    if (! attachment.attached() || ! stream.connect (nullptr) || stream.getStatusCode() != 200)
        return fail (text::cantReach);

    const auto total = stream.getTotalLength();
    if (total > options.maxDownloadBytes)
        return fail (text::tooLarge);

    int systemError = 0;
    if (! folder->startFile (partialName, systemError))
        return failToWrite (systemError, partialName);
    // A download that cannot fit is not begun: it would only fill the disk and fail.
    if (const auto free = folder->freeBytes(); total > 0 && free >= 0 && total > free)
    {
        because (text::noSpaceFor ("The Download", detail::readablePath (folderPath), total, free));
        return fail (text::cantSave);
    }

    juce::HeapBlock<char> block (kBlockBytes);
    std::int64_t received = 0;
    for (;;)
    {
        const int got = stream.read (block.get(), kBlockBytes);
        if (cancellation != nullptr && cancellation->isCancelled())
            return fail (text::cantReach);
        if (got <= 0)
            break;
        received += got;
        if (received > options.maxDownloadBytes)
            return fail (text::tooLarge);
        if (! folder->write (block.get(), (size_t) got, systemError))
            return failToWrite (systemError, partialName);
        if (total >= 1)
            progress.store ((float) ((double) received / (double) total));
    }

    const auto digest = folder->sha512OfFile (cancellation);
    if (digest.isEmpty() || ! digest.equalsIgnoreCase (info.sha512))
        return fail (text::damaged);
    if (! folder->keepFileAs (name, systemError))
        return failToWrite (systemError, name);

    // The install finds the download by its path: a folder moved away meanwhile, with another put
    // in its place, would leave it reading something else.
    if (const auto lost = lostFolder(); lost.isNotEmpty())
    {
        folder->remove (name);
        because (lost);
        errorOut = text::cantSave;
        return false;
    }
    progress.store (1.0f);
    fileOut = target;
    return true;
}

juce::String Updater::programFolderProblem (const Options& options)
{
    const auto os = options.os.isEmpty() ? systemOs() : options.os;
    if (options.isPlugin || installerExtension (os) != ".zip")
        return {};
    const auto& name = options.productName;
    const auto howTo = ": Update It With Whatever Installed It There";
    if (isUnset (options.executableFile))
        return "Can't Tell Where " + name + " Is Installed";
    const auto folder = detail::readablePath (options.executableFile.getParentDirectory());
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    const auto path = options.executableFile.getParentDirectory().getFullPathName().toStdString();
    struct statvfs fileSystem
    {
    };
    if (::statvfs (path.c_str(), &fileSystem) == 0 && (fileSystem.f_flag & ST_RDONLY) != 0)
        return name + " Is In " + folder + ", On A Read-Only File System" + howTo;
    // The install keeps the program it replaces beside it and renames the new one into place.
    if (::faccessat (AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return name + " Is In " + folder + ", Which This User Can't Change" + howTo;
#endif
    // Whatever an earlier install left beside the program goes first, and the program itself is
    // renamed: a folder anybody may write can still forbid both.
    juce::File leftOver;
    bool ofAnotherUser = false, mayNotRename = false;
    detail::findReplaceObstacles (options.executableFile.getParentDirectory(), options.executableFile.getFileName(), leftOver,
                                  ofAnotherUser, mayNotRename);
    if (! isUnset (leftOver))
        return text::leftOver (detail::readablePath (leftOver), ofAnotherUser);
    if (mayNotRename)
        return text::mayNotRename (name, folder);
    return {};
}

juce::String Updater::spaceProblem (const Options& options, const juce::File& archive)
{
    const auto os = options.os.isEmpty() ? systemOs() : options.os;
    if (installerExtension (os) != ".zip")
        return {};
    const auto file = detail::DownloadedFile::open (archive);
    if (file == nullptr)
        return {};
    const auto in = file->read();
    juce::ZipFile zip (*in);

    // The archive is unpacked beside itself; the program is then moved into its folder, or
    // copied there from another file system.
    std::int64_t unpacked = 0, program = 0;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        const auto size = onDisk (entry->uncompressedSize);
        unpacked += size;
        const auto path = entry->filename.replaceCharacter ('\\', '/');
        if (! options.isPlugin && ! entry->isSymbolicLink && path.fromLastOccurrenceOf ("/", false, false) == options.productName)
            program = juce::jmax (program, size);
    }

    const auto downloads = isUnset (options.downloadDir) ? defaultDownloadDir() : options.downloadDir;
    std::uint64_t downloadDevice = 0, programDevice = 0;
    const auto downloadFree = detail::freeBytesNear (downloads, downloadDevice);
    if (downloadFree >= 0 && unpacked > downloadFree)
        return text::noSpaceFor ("The Unpacked Update", detail::readablePath (downloads), unpacked, downloadFree);
    if (options.isPlugin || isUnset (options.executableFile))
        return {};
    const auto folder = options.executableFile.getParentDirectory();
    const auto programFree = detail::freeBytesNear (folder, programDevice);
    if (programFree >= 0 && programDevice != downloadDevice && program > programFree)
        return text::noSpaceFor ("The New " + options.productName, detail::readablePath (folder), program, programFree);
    return {};
}

juce::String Updater::installerExtension (const juce::String& os)
{
    if (os == "linux")
        return ".zip";
    if (os == "mac")
        return ".pkg";
    if (os == "win")
        return ".exe";
    return {};
}

juce::String Updater::sha512Of (const juce::File& file, const Cancellation* cancellation)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};
    auto digest = detail::sha512OfStream (in, cancellation);
    return in.getStatus().failed() ? juce::String() : digest;
}

//==============================================================================
juce::String Updater::statusText() const
{
    switch (currentState)
    {
        case State::Idle:
            if (checking.load())
                return text::checking;
            if (manifest.reached && manifest.verified)
                return text::upToDate;
            if (checkedOnce)
                return text::unreachable;
            return {};
        case State::Downloading:
            return "Downloading " + juce::String (juce::roundToInt (progress->load() * 100.0f)) + "%";
        case State::Verifying:
            return text::verifying;
        case State::Installing:
            return "Installing " + juce::String (juce::roundToInt (progress->load() * 100.0f)) + "%";
        case State::Ready:
            if (opts.isPlugin)
                return "Update " + manifest.latest + " Ready, Close Your DAW To Install";
            return "Restart To Update To " + manifest.latest;
        case State::Error:
            return error;
    }
    return {};
}
} // namespace mup::update
