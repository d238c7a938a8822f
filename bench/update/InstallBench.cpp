// How long the window goes without answering while a downloaded update is installed: the longest
// single turn of the message loop from the click until the install has reported back. Unpacking,
// the settings backup and the swap belong on the updater's background thread, so this stays near
// the loop's own granularity however large the archive.
#include "BenchKit.h"
#include "LoopbackServer.h"
#include "TemporaryFolder.h"
#include "TestSigning.h"

#include "platform/Launcher.h"
#include "update/Updater.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>

namespace mup::update
{
namespace
{

// A zip holding the program: `bytes` of zeros, which compress to almost nothing, as an archive
// that unpacks large does.
std::string programArchive (const juce::File& staging, std::int64_t bytes)
{
    const auto program = staging.getChildFile ("program");
    {
        juce::FileOutputStream out (program);
        juce::HeapBlock<char> block (1 << 20, true);
        for (std::int64_t written = 0; written < bytes; written += 1 << 20)
            out.write (block.get(), (size_t) std::min<std::int64_t> (1 << 20, bytes - written));
    }
    juce::ZipFile::Builder builder;
    builder.addFile (program, 1, "MUP Chords");
    juce::MemoryOutputStream zip;
    builder.writeToStream (zip, nullptr);
    program.deleteFile();
    return std::string (static_cast<const char*> (zip.getData()), zip.getDataSize());
}

void pumpUntil (const std::function<bool()>& done)
{
    while (! done())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

void windowStallWhileInstalling (benchmark::State& state)
{
    mup::bench::needFramework();
    const mup::bench::TemporaryFolder scratch ("mup-install-bench");
    const juce::File root (juce::String (scratch.path().string()));
    const auto archive = programArchive (root, std::int64_t (state.range (0)) << 20);

    juce::var manifest;
    test::LoopbackServer server ([&] (const test::LoopbackServer::Request& request) {
        test::LoopbackServer::Reply reply;
        if (request.target.rfind ("/v1/update", 0) == 0)
        {
            reply.body = juce::JSON::toString (manifest, true).toStdString();
        }
        else
        {
            reply.body = archive;
            reply.contentType = "application/octet-stream";
        }
        return reply;
    });
    const auto baseUrl = juce::String (server.baseUrl());
    manifest = test::signedManifest ("chords", "1.1.0", baseUrl + "/files/MUP%20Chords%201.1.0.zip", test::sha512Hex (archive));

    // Nothing is started: the stand-in only records.
    mup::platform::RecordingLauncher launcher;
    const mup::platform::ScopedLauncher scopedLauncher (launcher);

    double longestMs = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (const char* name : { "bin", "downloads", "data" })
            root.getChildFile (name).deleteRecursively();
        Updater::Options options;
        options.productId = "chords";
        options.productName = "MUP Chords";
        options.version = "1.0.0";
        options.os = "linux";
        options.transport = httpTransport (baseUrl);
        options.publicKey = test::testPublicKey();
        options.settingsFile = root.getChildFile ("data/Updates.json").getFullPathName().toStdString();
        options.backupsDir = root.getChildFile ("data/Backups").getFullPathName().toStdString();
        options.downloadDir = root.getChildFile ("downloads");
        options.executableFile = root.getChildFile ("bin/MUP Chords");
        options.settingsFolders.push_back (root.getChildFile ("no settings here").getFullPathName().toStdString());
        options.executableFile.create();
        Updater updater (options);
        updater.checkNow();
        pumpUntil ([&] { return ! updater.isChecking(); });
        if (updater.state() != Updater::State::Ready)
        {
            state.SkipWithError ("the update was not downloaded");
            break;
        }
        state.ResumeTiming();

        bool reported = false;
        updater.installAndQuit ([&] (bool) { reported = true; });
        while (! reported)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
            longestMs = std::max (longestMs, juce::Time::getMillisecondCounterHiRes() - start);
        }
    }
    state.counters["longest_turn_ms"] = longestMs;
}
BENCHMARK (windowStallWhileInstalling)->Arg (256)->Iterations (3)->UseRealTime()->Unit (benchmark::kMillisecond);
} // namespace
} // namespace mup::update
