// The MIDI tab under a flood of incoming messages (notes, controllers and pitch bend, each one
// logged and shown on its card), and the paint cost of the MIDI and Humanize tabs.
#include "BenchKit.h"
#include "midi/MidiEngine.h"
#include "midi/MidiLoopback.h"
#include "midi/pages/HumanizePane.h"
#include "midi/pages/MidiPane.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace
{

using mup::bench::needInterface;

/** An engine on loopback ports with an input and an output connected, and the MIDI tab on it. */
struct MidiTab
{
    MidiTab()
    {
        loop->addInputDevice ("Keys");
        loop->addOutputDevice ("Synth");
        loop->setRecording (false);
        engine.initialise();
        engine.stopTimer();
        engine.openInputPort ("Keys");
        engine.openOutputPort ("Synth");
        pane.setSize (1200, 800);
        pane.refreshPortBar();
    }

    std::shared_ptr<mup_chords::LoopbackMidiPorts> loop = mup_chords::LoopbackMidiPorts::create();
    mup_chords::MidiEngine engine { loop };
    mup::MidiPane pane { engine };
};

/** A keyboard player's traffic: notes on and off, eight controllers and pitch bend. */
std::vector<std::array<juce::uint8, 3>> traffic()
{
    std::vector<std::array<juce::uint8, 3>> messages;
    for (int i = 0; i < 256; ++i)
    {
        const auto note = (juce::uint8) (36 + (i * 7) % 60);
        switch (i % 4)
        {
            case 0: messages.push_back ({ 0x90, note, (juce::uint8) (20 + i % 100) }); break;
            case 1: messages.push_back ({ 0xB0, (juce::uint8) (1 + (i / 4) % 8), (juce::uint8) (i % 128) }); break;
            case 2: messages.push_back ({ 0x80, (juce::uint8) (36 + ((i - 2) * 7) % 60), 0 }); break;
            default: messages.push_back ({ 0xE0, (juce::uint8) (i % 128), (juce::uint8) (32 + i % 64) }); break;
        }
    }
    return messages;
}

void BM_MidiTabFlood (benchmark::State& state)
{
    needInterface();
    MidiTab tab;
    const auto messages = traffic();
    std::size_t i = 0;
    double time = 0;
    for (auto _ : state)
    {
        const auto& m = messages[i++ % messages.size()];
        tab.engine.processMidiBytes (m.data(), 3, time += 0.001);
    }
    state.SetItemsProcessed (state.iterations());
    state.SetLabel ("messages handled: log, CC table, keyboard monitor");
    if (state.iterations() >= 1000 && (tab.pane.eventLog.getNumRows() != 200 || tab.pane.ccTable.getNumRows() != 8))
        state.SkipWithError ("the cards did not follow the flood");
}
BENCHMARK (BM_MidiTabFlood);

void BM_MidiTabFloodFromInputThread (benchmark::State& state)
{
    // End to end: the loopback's thread delivers, the engine posts, the message loop handles.
    needInterface();
    MidiTab tab;
    const auto messages = traffic();
    for (auto _ : state)
    {
        for (const auto& m : messages)
            tab.loop->sendToInput ("Keys", juce::MidiMessage (m.data(), 3));
        tab.loop->waitUntilDelivered();
        // Every message is posted by now; the marker posted after them runs last.
        bool done = false;
        juce::MessageManager::callAsync ([&done] { done = true; });
        while (! done)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    state.SetItemsProcessed (state.iterations() * (int64_t) messages.size());
}
BENCHMARK (BM_MidiTabFloodFromInputThread)->Unit (benchmark::kMillisecond);

void paintTab (benchmark::State& state, juce::Component& tab)
{
    juce::Image image (juce::Image::ARGB, tab.getWidth(), tab.getHeight(), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        tab.paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }
    state.SetLabel ("whole tab, 1200 x 800");
}

void BM_MidiTabPaint (benchmark::State& state)
{
    needInterface();
    MidiTab tab;
    const auto messages = traffic();
    for (int i = 0; i < 40; ++i)
        tab.engine.processMidiBytes (messages[(size_t) i].data(), 3, i * 0.01);
    tab.pane.setChordOutput ({ 48, 52, 55, 59 }, { 90, 80, 70, 100 });
    paintTab (state, tab.pane);
}
BENCHMARK (BM_MidiTabPaint)->Unit (benchmark::kMillisecond);

void BM_HumanizeTabPaint (benchmark::State& state)
{
    needInterface();
    mup::HumanizePane tab;
    tab.setSize (1200, 800);
    tab.velocityCard.setBassVelocityConstant (110);
    tab.velocityCard.addVelocities ({ 110, 72, 80, 91 });
    tab.strumCard.setSettings ({ true, 60, 10, 0, 1, 1 });
    tab.strumCard.setLastPlayed ({ { 36, 110, 0 }, { 48, 72, 20 }, { 52, 80, 40 }, { 55, 91, 60 } });
    paintTab (state, tab);
}
BENCHMARK (BM_HumanizeTabPaint)->Unit (benchmark::kMillisecond);

} // namespace
