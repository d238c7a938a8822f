// Shared helpers of the MIDI tests: an engine on the loopback ports and a listener that records
// every notification as text, checking that each arrives on the message thread.
#pragma once

#include "midi/MidiEngine.h"
#include "midi/MidiLoopback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace mup::test
{

using Bytes = std::vector<std::uint8_t>;

// Turns each listener callback into a line of text, such as "bend 8192" or "cc 7 100 Vol", so
// tests compare whole sequences. Log entries go to log rather than calls, and any callback off the
// message thread sets offMessageThread.
struct RecordingListener : mup_chords::MidiEngineListener
{
    std::vector<std::string> calls;
    std::vector<mup_chords::MidiEngine::LogEntry> log;
    bool offMessageThread = false;

    // The flag is only ever set, never reset, so one off-thread call anywhere in a test leaves it
    // true.
    void record (std::string call)
    {
        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
            offMessageThread = true;
        calls.push_back (std::move (call));
    }

    void pianoChanged() override { record ("piano"); }
    void pitchBendChanged (int v) override { record ("bend " + std::to_string (v)); }
    void modWheelChanged (int v) override { record ("mod " + std::to_string (v)); }
    void syncChanged() override { record ("sync"); }
    void ccChanged (int cc, int v, const juce::String& name) override
    {
        record ("cc " + std::to_string (cc) + " " + std::to_string (v) + " " + name.toStdString());
    }
    void midiLogEntry (const mup_chords::MidiEngine::LogEntry& e) override
    {
        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
            offMessageThread = true;
        log.push_back (e);
    }
    void portsChanged() override { record ("ports"); }
    void midiNoteOn (int note, juce::uint8 vel) override
    {
        record ("on " + std::to_string (note) + " " + std::to_string (vel));
    }
    void midiNoteOff (int note) override { record ("off " + std::to_string (note)); }
    void midiAllNotesOff() override { record ("allOff"); }

    // Counts exact matches only, so count ("sync") does not count "sync on" or similar texts.
    int count (const std::string& call) const
    {
        return (int) std::count (calls.begin(), calls.end(), call);
    }
};

/** An initialised engine on fresh loopback ports, with a recording listener registered. */
class LoopbackEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Fresh ports for each test, shared with the engine, so bytes and devices never carry over
        // between tests.
        loop = mup_chords::LoopbackMidiPorts::create();
        engine = std::make_unique<mup_chords::MidiEngine> (loop);
    }

    void TearDown() override
    {
        // The listener is removed before the engine is reset, while the engine is still alive to
        // accept the call.
        if (engine != nullptr)
            engine->removeListener (&listener);
        engine.reset();
    }

    // A failed ASSERT here returns only from start(), and the listener is then never registered.
    void start()
    {
        ASSERT_TRUE (engine->initialise());
        engine->addListener (&listener);
    }

    /** Texts of the engine's log entries, oldest first. */
    std::vector<std::string> logTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& e : engine->logEntries)
            texts.push_back (e.text.toStdString());
        return texts;
    }

    std::vector<std::string> logTextsSince (std::size_t first) const
    {
        auto texts = logTexts();
        // std::min caps the mark at the log's size, so a mark past the end gives an empty list
        // rather than an iterator out of range.
        return { texts.begin() + (std::ptrdiff_t) std::min (first, texts.size()), texts.end() };
    }

    std::shared_ptr<mup_chords::LoopbackMidiPorts> loop;
    std::unique_ptr<mup_chords::MidiEngine> engine;
    RecordingListener listener;
};

inline juce::MidiMessage message (const Bytes& bytes)
{
    return juce::MidiMessage (bytes.data(), (int) bytes.size());
}

// Copies the bytes into the juce::Array form that sendRaw takes.
inline juce::Array<juce::uint8> byteArray (const Bytes& bytes)
{
    return juce::Array<juce::uint8> (bytes.data(), (int) bytes.size());
}

} // namespace mup::test
