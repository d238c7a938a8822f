// Shared helpers of the MIDI page tests: the MIDI tab on an engine over the loopback ports, and
// the preferences as the store will write them.
#pragma once

#include "midi/MidiEngine.h"
#include "midi/MidiLoopback.h"
#include "midi/pages/MidiPane.h"
#include "persistence/Prefs.h"
#include "ui/UiTestKit.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mup::test
{

using Bytes = std::vector<std::uint8_t>;

inline juce::MidiMessage midiMessage (const Bytes& bytes)
{
    return juce::MidiMessage (bytes.data(), (int) bytes.size());
}

/** An initialised engine on loopback ports with two devices each way, and the MIDI tab on it. */
class MidiPaneTest : public ui::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        loop = mup_chords::LoopbackMidiPorts::create();
        for (const auto* name : { "Keys In", "Pads In" })
            loop->addInputDevice (name);
        for (const auto* name : { "Synth Out", "Drum Out" })
            loop->addOutputDevice (name);
        engine = std::make_unique<mup_chords::MidiEngine> (loop);
        // Ports are chosen by the tests, not by the engine's auto-connect.
        engine->autoConnectInput = false;
        engine->autoConnectOutput = false;
        ASSERT_TRUE (engine->initialise());
        engine->stopTimer(); // hot-plug polls are run by the tests, one tick at a time
        pane = std::make_unique<mup::MidiPane> (*engine);
        pane->setSize (1200, 800);
    }

    void TearDown() override
    {
        pane.reset();
        engine.reset();
        loop.reset();
        UiTest::TearDown();
    }

    /** Messages arriving on an input device, handled as the application handles them. */
    void receive (const juce::String& device, const std::vector<Bytes>& messages)
    {
        for (const auto& m : messages)
            loop->sendToInput (device, midiMessage (m));
        loop->waitUntilDelivered();
        handlePosted();
    }

    /** Runs the message loop until everything posted so far has run. */
    static void handlePosted()
    {
        auto done = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([done] { *done = true; });
        for (int i = 0; i < 2000 && ! *done; ++i)
            ui::settle (1);
        ASSERT_TRUE (*done) << "the message loop did not get through the posted calls";
    }

    /** A user's choice in a drop-down: the box reports it as it does after its menu. */
    static void choose (juce::ComboBox& box, int itemId) { box.setSelectedId (itemId, juce::sendNotificationSync); }

    std::shared_ptr<mup_chords::LoopbackMidiPorts> loop;
    std::unique_ptr<mup_chords::MidiEngine> engine;
    std::unique_ptr<mup::MidiPane> pane;
};

inline std::string prefString (const char* key)
{
    const auto prefs = prefsLoad();
    const auto it = prefs.find (key);
    return it != prefs.end() && std::holds_alternative<std::string> (it->second) ? std::get<std::string> (it->second)
                                                                                 : std::string ("<not a string>");
}

inline int prefInt (const char* key)
{
    const auto prefs = prefsLoad();
    const auto it = prefs.find (key);
    return it != prefs.end() && std::holds_alternative<int> (it->second) ? std::get<int> (it->second) : -999;
}

inline bool prefBool (const char* key, bool otherwise)
{
    const auto prefs = prefsLoad();
    const auto it = prefs.find (key);
    return it != prefs.end() && std::holds_alternative<bool> (it->second) ? std::get<bool> (it->second) : otherwise;
}

} // namespace mup::test
