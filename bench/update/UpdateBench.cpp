// The installer digest streams the file in 64 KiB blocks: how fast, for an installer-sized file.
// And the token check that every update reply goes through.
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
} // namespace
