// Stand-ins for the pages the shell pieces talk to: a sound page that keeps a preset and pushes
// its volume into the synthesizer as the real page does, and a Humanize tab's strum and velocity
// cards that record which of their setters and hooks ran.
#pragma once

#include "app/SettingsUndo.h"
#include "app/SoundStateAccess.h"
#include "synth/SynthCore.h"

#include <juce_core/juce_core.h>

namespace mup::test::app
{

class FakeSoundPage final : public mup::ui::SoundStateAccess
{
public:
    explicit FakeSoundPage (SynthCore& synthCore)
        : synth (synthCore)
    {
    }

    mup::SynthPreset capturePresetState() const override
    {
        auto preset = sound;
        preset.name = "Preset";
        preset.volume = synth.volume;
        preset.glide_enabled = synth.portamentoEnabled;
        return preset;
    }

    void applyPresetState (const mup::SynthPreset& preset) override
    {
        sound = preset;
        synth.setVolume (preset.volume);
        synth.setPortamentoEnabled (preset.glide_enabled);
        applied.push_back (preset);
    }

    SynthCore& synth;
    mup::SynthPreset sound = mup::makeInitPreset();
    std::vector<mup::SynthPreset> applied;
};

class FakeHumanize final : public mup::ui::HumanizeAccess
{
public:
    mup::StrumSettings strumSettings() const override { return strum; }
    void restoreStrumSettings (const mup::StrumSettings& settings) override
    {
        strum = settings;
        calls.add ("strum");
    }
    int velocityCentre() const override { return centre; }
    int velocityRange() const override { return range; }
    std::optional<int> bassVelocity() const override { return bass; }
    void setVelocityCentre (int c) override
    {
        centre = c;
        calls.add ("centre");
    }
    void setVelocityRange (int r) override
    {
        range = r;
        calls.add ("range");
    }
    void setBassVelocity (std::optional<int> v) override
    {
        bass = v;
        calls.add ("bass");
    }

    mup::StrumSettings strum;
    int centre = 80;
    int range = 15;
    std::optional<int> bass;
    juce::StringArray calls;
};

} // namespace mup::test::app
