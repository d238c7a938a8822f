// The "Sound" preset bar: the preset select with Save and Delete. The toolbar owns and drives it;
// the Sound page shows it.
#pragma once

#include "app/PresetCombo.h"
#include "ui/controls/RuledButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace mup::ui
{

class SoundPresetBar : public juce::Component
{
public:
    static constexpr const char* kCaption = "Sound";
    static constexpr int kComboWidth = 190;
    static constexpr int kGap = 6;

    SoundPresetBar();

    PresetCombo presetCombo;
    RuledButton presetSave { "Save" };
    RuledButton presetDelete { "Delete" };

    int naturalWidth() const;
    juce::Rectangle<int> captionBounds() const { return captionArea; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::Rectangle<int> captionArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundPresetBar)
};

} // namespace mup::ui
