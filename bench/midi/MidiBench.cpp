// MIDI engine costs: sending a chord on the loopback ports, and the latency of one incoming
// message from a foreign input thread to the listener on the message thread.
#include "MidiEngine.h"
#include "MidiLoopback.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{

using mup_chords::LoopbackMidiPorts;
using mup_chords::MidiEngine;

/** JUCE's message manager on the benchmark's thread, made once. */
void ensureMessageThread()
{
    static juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

struct LoopbackRig
{
    LoopbackRig()
    {
        ensureMessageThread();
        loop->addInputDevice ("Keys");
        loop->addOutputDevice ("Synth");
        loop->setRecording (false);
        engine.initialise();
        engine.stopTimer();
        engine.openInputPort ("Keys");
        engine.openOutputPort ("Synth");
    }

    std::shared_ptr<LoopbackMidiPorts> loop = LoopbackMidiPorts::create();
    MidiEngine engine { loop };
};

void BM_SendChord (benchmark::State& state)
{
    LoopbackRig rig;
    const bool legato = state.range (0) != 0;
    const juce::Array<int> chords[] = { { 60, 64, 67 }, { 60, 65, 69 }, { 59, 62, 67, 71 } };
    const juce::Array<juce::uint8> velocities { 100, 90, 80, 70 };
    std::size_t i = 0;
    for (auto _ : state)
    {
        rig.engine.sendChord (chords[i++ % 3], velocities, legato);
        benchmark::ClobberMemory();
    }
    state.SetLabel (legato ? "legato" : "not legato");
}
BENCHMARK (BM_SendChord)->Arg (0)->Arg (1);

struct LatencyListener : mup_chords::MidiEngineListener
{
    void midiNoteOn (int, juce::uint8) override { ++received; }
    int received = 0;
};

void BM_InputToListenerLatency (benchmark::State& state)
{
    LoopbackRig rig;
    LatencyListener listener;
    rig.engine.addListener (&listener);
    auto* mm = juce::MessageManager::getInstance();

    for (auto _ : state)
    {
        const int expected = listener.received + 1;
        const auto start = std::chrono::steady_clock::now();
        rig.loop->sendToInput ("Keys", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
        while (listener.received < expected)
            mm->runDispatchLoopUntil (1);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime (std::chrono::duration<double> (end - start).count());
    }
    rig.engine.removeListener (&listener);
}
BENCHMARK (BM_InputToListenerLatency)->UseManualTime()->Unit (benchmark::kMicrosecond);

} // namespace
