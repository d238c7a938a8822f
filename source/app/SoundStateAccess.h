// What the shell needs of the page that owns the sound being edited: the current sound as a
// preset, and a preset made the current sound (pushed into the synthesizer and persisted by the
// page). The Sound page provides both; SoundPageAccess adapts any page with these two members.
#pragma once

#include "persistence/SynthPresets.h"

namespace mup::ui
{

class SoundStateAccess
{
public:
    virtual ~SoundStateAccess() = default;
    virtual mup::SynthPreset capturePresetState() const = 0;
    virtual void applyPresetState (const mup::SynthPreset& preset) = 0;
};

template <typename Page>
class SoundPageAccess final : public SoundStateAccess
{
public:
    explicit SoundPageAccess (Page& soundPage)
        : page (soundPage)
    {
    }

    mup::SynthPreset capturePresetState() const override { return page.capturePresetState(); }
    void applyPresetState (const mup::SynthPreset& preset) override { page.applyPresetState (preset); }

private:
    Page& page;
};

} // namespace mup::ui
