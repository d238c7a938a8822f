// MIDI engine costs: sending a chord on the loopback ports, and the latency of one incoming
// message from a foreign input thread to the listener on the message thread.
#include "midi/MidiEngine.h"
#include "midi/MidiLoopback.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace
{

using mup_chords::LoopbackMidiPorts;
using mup_chords::MidiEngine;

/** A JUCE message thread running the framework's own blocking dispatch loop, as the application
    does, so that measured latencies include a real wake-up rather than a polling interval. One per
    benchmark run: JUCE must be shut down before static destruction begins. */
class MessageThread
{
public:
    MessageThread()
    {
        std::promise<void> ready;
        thread = std::thread ([this, &ready] {
            juce::ScopedJuceInitialiser_GUI juce;
            manager = juce::MessageManager::getInstance();
            ready.set_value();
            manager->runDispatchLoop();
        });
        ready.get_future().wait();
    }

    ~MessageThread()
    {
        manager->stopDispatchLoop();
        thread.join();
    }

    /** Runs f on the message thread and waits for it. */
    template <typename F>
    void run (F&& f)
    {
        std::promise<void> done;
        juce::MessageManager::callAsync ([&] {
            f();
            done.set_value();
        });
        done.get_future().wait();
    }

private:
    std::thread thread;
    juce::MessageManager* manager = nullptr;
};

/** An engine with an open input "Keys" and output "Synth" on the loopback; recording is off so
    that memory stays flat. Made and destroyed on the message thread. */
struct LoopbackRig
{
    LoopbackRig()
    {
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
    const bool legato = state.range (0) != 0;
    MessageThread messageThread;
    messageThread.run ([&] {
        LoopbackRig rig;
        const juce::Array<int> chords[] = { { 60, 64, 67 }, { 60, 65, 69 }, { 59, 62, 67, 71 } };
        const juce::Array<juce::uint8> velocities { 100, 90, 80, 70 };
        std::size_t i = 0;
        for (auto _ : state)
        {
            rig.engine.sendChord (chords[i++ % 3], velocities, legato);
            benchmark::ClobberMemory();
        }
    });
    state.SetLabel (legato ? "legato" : "not legato");
}
BENCHMARK (BM_SendChord)->Arg (0)->Arg (1);

struct CountingListener : mup_chords::MidiEngineListener
{
    void midiNoteOn (int, juce::uint8) override { received.fetch_add (1, std::memory_order_release); }
    std::atomic<int> received { 0 };
};

void BM_InputToListenerLatency (benchmark::State& state)
{
    MessageThread messageThread;
    std::unique_ptr<LoopbackRig> rig;
    CountingListener listener;
    messageThread.run ([&] {
        rig = std::make_unique<LoopbackRig>();
        rig->engine.addListener (&listener);
    });

    const auto note = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    for (auto _ : state)
    {
        const int expected = listener.received.load (std::memory_order_acquire) + 1;
        const auto start = std::chrono::steady_clock::now();
        rig->loop->sendToInput ("Keys", note);
        while (listener.received.load (std::memory_order_acquire) < expected)
            std::this_thread::yield();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime (std::chrono::duration<double> (end - start).count());
    }

    messageThread.run ([&] {
        rig->engine.removeListener (&listener);
        rig.reset();
    });
}
BENCHMARK (BM_InputToListenerLatency)->UseManualTime()->Unit (benchmark::kMicrosecond);

} // namespace
