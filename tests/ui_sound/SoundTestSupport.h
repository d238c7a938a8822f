// Shared by the Sound page tests: the kit's themed fixture, a synthesizer prepared as a device start
// leaves it (rendered offline, no device), a Sound page over it, the preferences as the page
// stores them, and a frame clock whose time the test moves.
#pragma once

#include "persistence/Prefs.h"
#include "synth/SynthCore.h"
#include "synth/dsp/VoiceBankProbe.h"
#include "theme/MupDesign.h"
#include "ui/UiTestKit.h"
#include "ui/sound/SoundPane.h"
#include "ui/sound/detail/FrameBeat.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace mup::test
{

using ui::kContrastingThemes;
using ui::kDarkTheme;
using ui::kLightTheme;
using ui::leftButton;
using ui::mouseAt;
using ui::near;
using ui::rightButton;

inline constexpr float kRate = 48000.0f;
inline constexpr int kBlock = 512;

/** A synthesizer that renders offline: what the page sets is applied at the next block. */
struct OfflineSynth
{
    OfflineSynth()
        : core (std::make_unique<SynthCore>())
    {
        core->prepare (kRate);
    }

    /** Renders `samples` frames of stereo in device-sized blocks (the taps fill as they would).
        First, as the audio engine's timer does, the state is sent again if the ring dropped any. */
    void render (int samples = kBlock)
    {
        core->serviceCommandQueue();
        std::vector<float> left ((size_t) kBlock), right ((size_t) kBlock);
        float* channels[] { left.data(), right.data() };
        for (int done = 0; done < samples; done += kBlock)
            core->renderBlock (channels, 2, std::min (kBlock, samples - done));
    }

    /** Plays a C major triad at full velocity. */
    void playChord (std::vector<int> notes = { 60, 64, 67 })
    {
        core->playChordExplicit (notes, std::vector<float> (notes.size(), 1.0f), notes, false, true);
    }

    const dsp::Voice& voice (int i = 0) const { return dsp::VoiceBankProbe::getVoice (core->bank, i); }

    std::unique_ptr<SynthCore> core;
};

/** The themed fixture with a synthesizer and a page over it. */
class SoundTest : public ui::UiTest
{
protected:
    void TearDown() override
    {
        page.reset();
        ui::UiTest::TearDown();
    }

    mup::ui::SoundPane& makePage()
    {
        page = std::make_unique<mup::ui::SoundPane> (*synth.core);
        return *page;
    }

    SynthCore& core() { return *synth.core; }

    OfflineSynth synth;
    std::unique_ptr<mup::ui::SoundPane> page;
};

/** The value a preference holds now (a waiting save included), or none. */
inline std::optional<mup::PrefValue> pref (const std::string& key)
{
    const auto prefs = mup::prefsLoad();
    const auto it = prefs.find (key);
    if (it == prefs.end())
        return std::nullopt;
    return it->second;
}

inline void setPrefs (std::initializer_list<std::pair<const std::string, mup::PrefValue>> values)
{
    auto prefs = mup::prefsLoad();
    for (const auto& [key, value] : values)
        prefs[key] = value;
    mup::prefsSave (prefs);
}

/** The time of a frame clock, and the wake-ups it asks for, in the test's hands. */
struct ManualFrameSource : mup::ui::sound::detail::FrameClock::Source
{
    std::int64_t nowMs() override { return now; }
    void wakeAt (std::optional<std::int64_t> dueMs) override { requests.push_back (dueMs); }
    /** The wake-up asked for last: nothing when none is, or when the last request asked for none. */
    std::optional<std::int64_t> asked() const { return requests.empty() ? std::nullopt : requests.back(); }

    std::int64_t now = 1000;
    std::vector<std::optional<std::int64_t>> requests;
};

/** A frame clock on a ManualFrameSource, current for the FrameTimers made while it lives: make it
    before them. */
struct ManualFrameClock
{
    ManualFrameClock()
        : source (new ManualFrameSource())
        , clock (std::unique_ptr<mup::ui::sound::detail::FrameClock::Source> (source))
        , scope (clock)
    {
    }

    /** Wakes the clock at each wake-up it asks for up to `untilMs`; the times it woke. */
    std::vector<std::int64_t> runUntil (std::int64_t untilMs)
    {
        std::vector<std::int64_t> woken;
        while (source->asked() && *source->asked() <= untilMs)
        {
            source->now = *source->asked();
            woken.push_back (source->now);
            clock.wake();
        }
        source->now = std::max (source->now, untilMs);
        return woken;
    }

    ManualFrameSource* source; // owned by the clock
    mup::ui::sound::detail::FrameClock clock;
    mup::ui::sound::detail::ScopedFrameClock scope;
};

} // namespace mup::test
