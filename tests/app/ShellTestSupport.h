// A main content over a synthesizer that renders nothing and a MIDI engine on the loopback ports,
// with an output port open so every chord sent is recorded.
#pragma once

#include "app/MainContent.h"
#include "midi/MidiLoopback.h"
#include "synth/SynthCore.h"
#include "ui/UiTestKit.h"

#include <memory>
#include <vector>

namespace mup::app::test
{

// The same port name is used by addOutputDevice, openOutputPort and sentTo, so the sent chords can
// be read back under it.
inline constexpr const char* kOutputPort = "Test Synth";

class ShellTest : public mup::test::ui::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The loopback output device is added before the engine is built. Automatic output
        // connection is then turned off, so shell() opens the port itself.
        ports = mup_chords::LoopbackMidiPorts::create();
        ports->addOutputDevice (kOutputPort);
        midi = std::make_unique<mup_chords::MidiEngine> (ports);
        midi->initialise();
        midi->autoConnectOutput = false;
        synth = std::make_unique<SynthCore>();
    }

    void TearDown() override
    {
        // The content is destroyed first because it was built over *synth and *midi. The engine is
        // shut down before it is destroyed.
        content.reset();
        midi->shutdown();
        midi.reset();
        synth.reset();
        UiTest::TearDown();
    }

    /** Built on demand, so a test can seed preferences first. */
    MainContent& shell()
    {
        if (content == nullptr)
        {
            // The updater's transport is replaced so that any update request gets an empty
            // HttpResponse.
            content = std::make_unique<MainContent> (*synth, *midi, [] (update::Updater::Options& o) {
                o.transport = [] (const juce::String&, const juce::String&, const juce::var&, update::Cancellation&) {
                    return update::HttpResponse {};
                };
            });
            // The port is opened after construction and the sent log is then cleared, so sentNotes
            // starts from the ready shell.
            midi->openOutputPort (kOutputPort);
            ports->clearSent();
        }
        return *content;
    }

    /** (status, note, velocity) of every note message sent, in order. */
    std::vector<std::vector<int>> sentNotes() const
    {
        std::vector<std::vector<int>> out;
        // Keeps only 3-byte note-on (0x9n) and note-off (0x8n) messages and drops the channel
        // nibble, e.g. 0x93 60 100 becomes {0x90, 60, 100}.
        for (const auto& bytes : ports->sentTo (kOutputPort))
            if (bytes.size() == 3 && ((bytes[0] & 0xF0) == 0x90 || (bytes[0] & 0xF0) == 0x80))
                out.push_back ({ bytes[0] & 0xF0, bytes[1], bytes[2] });
        return out;
    }

    std::vector<int> soundingMidiNotes() const
    {
        std::vector<int> on;
        for (const auto& m : sentNotes())
        {
            // A note-on with velocity 0 counts as a note-off, as MIDI defines. A repeated note-on
            // or a stray note-off leaves the list unchanged.
            const bool noteOn = m[0] == 0x90 && m[2] > 0;
            const auto it = std::find (on.begin(), on.end(), m[1]);
            if (noteOn && it == on.end())
                on.push_back (m[1]);
            else if (! noteOn && it != on.end())
                on.erase (it);
        }
        // Sorted, so comparisons ignore the order notes were sent in.
        std::sort (on.begin(), on.end());
        return on;
    }

    std::vector<int> synthHistory() const
    {
        std::vector<int> notes;
        // noteHistory entries are strings, and getIntValue parses each one to a note number.
        for (const auto& s : synth->noteHistory)
            notes.push_back (s.getIntValue());
        std::sort (notes.begin(), notes.end());
        return notes;
    }

    std::shared_ptr<mup_chords::LoopbackMidiPorts> ports;
    std::unique_ptr<mup_chords::MidiEngine> midi;
    std::unique_ptr<SynthCore> synth;
    std::unique_ptr<MainContent> content;
};

} // namespace mup::app::test
