// Speed of the framework's text walks on valid UTF-8, a mebibyte of ASCII and of mixed scripts:
// making text of bytes, counting, reading, converting, searching from either end, trimming,
// splitting and replacing. Every path, file name and label the programs handle goes through these.
#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <string>

namespace
{

// 1 << 20 is 1,048,576 bytes, the target size of each text.
constexpr std::size_t kTextBytes = 1 << 20;

enum class Script
{
    ascii,
    mixed,
};

/** A mebibyte of words with spaces, slashes and line ends: plain ASCII, or words in Latin with
    accents, Greek, Cyrillic, Japanese and emoji in turn (one to four bytes a character). */
const std::string& textOf (Script script)
{
    // Appends words in turn, each followed by a separator, until the text is within 64 bytes of
    // the target. The last word then pushes it only a little past that mark, so each text stays
    // just under a mebibyte.
    static const auto make = [] (std::initializer_list<const char*> words) {
        std::string text;
        for (std::size_t i = 0; text.size() < kTextBytes - 64; ++i)
        {
            text += *(words.begin() + (long) (i % words.size()));
            // Every 16th word ends a line, and otherwise every 5th gets a slash. For example, i =
            // 4 gives "/", i = 15 gives a line end and i = 19 gives "/".
            text += i % 16 == 15 ? "\n" : (i % 5 == 4 ? "/" : " ");
        }
        return text;
    };
    // Built once, on first use, and shared by every benchmark of the program.
    static const std::string ascii = make ({ "chord", "palette", "Concert", "voicing", "sheet", "preset" });
    static const std::string mixed = make ({ "caf\xc3\xa9", "\xce\xb1\xcf\x81\xce\xbc\xce\xbf\xce\xbd\xce\xaf\xce\xb1",
                                             "\xd0\xb0\xd0\xba\xd0\xba\xd0\xbe\xd1\x80\xd0\xb4", "\xe5\x92\x8c\xe9\x9f\xb3",
                                             "\xf0\x9f\x8e\xb9\xf0\x9f\x8e\xb8", "na\xc3\xafve" });
    return script == Script::ascii ? ascii : mixed;
}

const juce::String& stringOf (Script script)
{
    // Each String is decoded once here, so the benchmarks below time work on ready text.
    static const juce::String ascii (juce::CharPointer_UTF8 (textOf (Script::ascii).c_str()));
    static const juce::String mixed (juce::CharPointer_UTF8 (textOf (Script::mixed).c_str()));
    return script == Script::ascii ? ascii : mixed;
}

void setBytes (benchmark::State& state, Script script)
{
    // Bytes processed are the UTF-8 byte count of the source for every benchmark, so mixed and
    // ASCII rates compare per byte, not per character.
    state.SetBytesProcessed (state.iterations() * (std::int64_t) textOf (script).size());
}

void makeFromBytes (benchmark::State& state, Script script)
{
    const auto& bytes = textOf (script);
    for (auto _ : state)
        benchmark::DoNotOptimize (juce::String (juce::CharPointer_UTF8 (bytes.c_str())));
    setBytes (state, script);
}

void countCharacters (benchmark::State& state, Script script)
{
    const auto& text = stringOf (script);
    for (auto _ : state)
        benchmark::DoNotOptimize (text.length());
    setBytes (state, script);
}

void readCharacters (benchmark::State& state, Script script)
{
    const auto& text = stringOf (script);
    for (auto _ : state)
    {
        juce::uint32 sum = 0;
        // getAndAdvance decodes one character of one to four bytes and moves past it.
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
            sum += (juce::uint32) p.getAndAdvance();
        benchmark::DoNotOptimize (sum);
    }
    setBytes (state, script);
}

void stepBackOverCharacters (benchmark::State& state, Script script)
{
    const auto& text = stringOf (script);
    const auto start = text.getCharPointer();
    for (auto _ : state)
    {
        juce::uint32 sum = 0;
        // Starts at the terminating null and steps back one character at a time to the start.
        for (auto p = start.findTerminatingNull(); p > start;)
        {
            --p;
            sum += (juce::uint32) *p;
        }
        benchmark::DoNotOptimize (sum);
    }
    setBytes (state, script);
}

void toUtf32AndBack (benchmark::State& state, Script script)
{
    const auto& text = stringOf (script);
    for (auto _ : state)
    {
        const juce::String copy (juce::CharPointer_UTF8 (text.toRawUTF8())); // a copy of its own holds the converted text
        // Building a String from the converted text times both directions.
        benchmark::DoNotOptimize (juce::String (copy.toUTF32()));
    }
    setBytes (state, script);
}

void toUtf16AndBack (benchmark::State& state, Script script)
{
    const auto& text = stringOf (script);
    for (auto _ : state)
    {
        const juce::String copy (juce::CharPointer_UTF8 (text.toRawUTF8()));
        benchmark::DoNotOptimize (juce::String (copy.toUTF16()));
    }
    setBytes (state, script);
}

void searchFromTheEnd (benchmark::State& state, Script script)
{
    const auto& text = stringOf (script);
    for (auto _ : state)
    {
        // The pattern never occurs, so the search covers the whole text; the endsWith check also
        // pays for building the second half.
        benchmark::DoNotOptimize (text.lastIndexOf ("not there"));
        benchmark::DoNotOptimize (text.endsWith (text.substring (text.length() / 2)));
    }
    setBytes (state, script);
}

void trimAndSplit (benchmark::State& state, Script script)
{
    const auto& text = stringOf (script);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (text.trim());
        // Splits on slashes and line ends only; spaces stay inside the tokens.
        benchmark::DoNotOptimize (juce::StringArray::fromTokens (text, "/\n", {}));
    }
    setBytes (state, script);
}

void replaceAndCompare (benchmark::State& state, Script script)
{
    const auto& text = stringOf (script);
    // Equal text in a separate String, so compare has to read to the end before returning 0.
    const juce::String copy (juce::CharPointer_UTF8 (text.toRawUTF8()));
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (text.replaceCharacter ('/', '\\'));
        // No match exists, so this times a search over the whole text.
        benchmark::DoNotOptimize (text.replace ("not there", "here"));
        benchmark::DoNotOptimize (text.compare (copy));
    }
    setBytes (state, script);
}

// Registers each function twice, as function/ascii and function/mixed, reported in microseconds.
#define MUP_TEXT_BENCHMARK(function)                                                    \
    BENCHMARK_CAPTURE (function, ascii, Script::ascii)->Unit (benchmark::kMicrosecond); \
    BENCHMARK_CAPTURE (function, mixed, Script::mixed)->Unit (benchmark::kMicrosecond)

MUP_TEXT_BENCHMARK (makeFromBytes);
MUP_TEXT_BENCHMARK (countCharacters);
MUP_TEXT_BENCHMARK (readCharacters);
MUP_TEXT_BENCHMARK (stepBackOverCharacters);
MUP_TEXT_BENCHMARK (toUtf32AndBack);
MUP_TEXT_BENCHMARK (toUtf16AndBack);
MUP_TEXT_BENCHMARK (searchFromTheEnd);
MUP_TEXT_BENCHMARK (trimAndSplit);
MUP_TEXT_BENCHMARK (replaceAndCompare);

} // namespace
