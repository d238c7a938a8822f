// The installer digest streams the file in 64 KiB blocks: how fast, for an installer-sized file.
// The token check that every update reply goes through. The trial backup that every check offering
// an update makes of the settings, and removes, before it downloads anything; and the backup the
// install makes.
#include "TemporaryFolder.h"

#include "update/SignedManifest.h"
#include "update/Updater.h"

#include <benchmark/benchmark.h>

namespace
{
void digestOfAFile (benchmark::State& state)
{
    const auto size = (size_t) state.range (0);
    const auto file = juce::File::createTempFile ("bench");
    {
        juce::FileOutputStream out (file);
        juce::HeapBlock<char> block (65536);
        for (size_t i = 0; i < 65536; ++i)
            block[i] = (char) (i * 131);
        for (size_t written = 0; written < size; written += 65536)
            out.write (block.get(), std::min<size_t> (65536, size - written));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize (mup::update::Updater::sha512Of (file));
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) size);
    file.deleteFile();
}
BENCHMARK (digestOfAFile)->Arg (1 << 20)->Arg (64 << 20)->Unit (benchmark::kMillisecond);

void rejectAForgedToken (benchmark::State& state)
{
    const mup::update::PublicKey key { 1 };
    const juce::String token = "eyJ2IjoxLCJraW5kIjoidXBkYXRlIn0."
                               "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    for (auto _ : state)
        benchmark::DoNotOptimize (mup::update::verifiedJson (token, key));
}
BENCHMARK (rejectAForgedToken);

// Settings folders of `files` files of 2 KiB in ten folders, and one file of `large` MiB (a sound
// kept with the settings, say), in `root`; the options that back them up into "Backups" there.
mup::update::Updater::Options settingsToBackUp (const juce::File& root, int files, int large)
{
    const auto settings = root.getChildFile ("MUP_Chords");
    const juce::String preset = juce::String::repeatedString ("p", 2048);
    for (int i = 0; i < files; ++i)
    {
        const auto file = settings.getChildFile ("folder " + juce::String (i % 10)).getChildFile ("preset " + juce::String (i) + ".json");
        file.getParentDirectory().createDirectory();
        file.replaceWithText (preset);
    }
    if (large > 0)
    {
        juce::FileOutputStream out (settings.getChildFile ("sound.bin"));
        juce::HeapBlock<char> block (1 << 20, true);
        for (int i = 0; i < large; ++i)
            out.write (block.get(), 1 << 20);
    }

    mup::update::Updater::Options options;
    options.productName = "MUP Chords";
    options.version = "1.0.0";
    options.settingsFolders = { settings.getFullPathName().toStdString() };
    options.backupsDir = root.getChildFile ("Backups").getFullPathName().toStdString();
    options.now = [] { return std::int64_t (1'700'000'000); };
    return options;
}

// The settings copied as a trial and removed.
void trialBackupOfTheSettings (benchmark::State& state)
{
    const auto files = (int) state.range (0);
    const mup::bench::TemporaryFolder scratch ("mup-bench-backup");
    const auto options = settingsToBackUp (juce::File (juce::String (scratch.path().string())), files, (int) state.range (1));
    for (auto _ : state)
        benchmark::DoNotOptimize (mup::update::Updater::backupProblem (options));
    state.SetItemsProcessed ((int64_t) state.iterations() * files);
}
BENCHMARK (trialBackupOfTheSettings)->Args ({ 60, 0 })->Args ({ 600, 0 })->Args ({ 60, 32 })->Unit (benchmark::kMillisecond);

// The backup an install makes: copied, counted again to find whether anything was taken from it
// meanwhile, and named. Each is removed again, untimed.
void backupOfTheSettings (benchmark::State& state)
{
    const auto files = (int) state.range (0);
    const mup::bench::TemporaryFolder scratch ("mup-bench-backup");
    auto options = settingsToBackUp (juce::File (juce::String (scratch.path().string())), files, 0);
    options.keepBackups = 1000;
    for (auto _ : state)
    {
        juce::String error;
        const auto made = mup::update::Updater::backupSettings (options, error);
        state.PauseTiming();
        if (made.empty())
        {
            state.SkipWithError (error.toRawUTF8());
            break;
        }
        juce::File (juce::String (made.string())).deleteRecursively();
        state.ResumeTiming();
    }
    state.SetItemsProcessed ((int64_t) state.iterations() * files);
}
BENCHMARK (backupOfTheSettings)->Arg (600)->Arg (1501)->Unit (benchmark::kMillisecond);
} // namespace
