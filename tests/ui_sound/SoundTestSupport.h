// Shared by the Sound page tests: the kit's themed fixture, a synthesizer prepared as a device start
// leaves it (rendered offline, no device), a Sound page over it, and the preferences as the page
// stores them.
#pragma once

#include "persistence/Prefs.h"
#include "synth/SynthCore.h"
#include "synth/dsp/VoiceBankProbe.h"
#include "theme/MupDesign.h"
#include "ui/UiTestKit.h"
#include "ui/sound/SoundPane.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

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

} // namespace mup::test
