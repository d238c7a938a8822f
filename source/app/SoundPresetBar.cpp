/*
 * Lays out a caption, the preset combo and the save and delete buttons in one row from the left.
 * The caption is painted into the area that resized keeps. None of the three controls takes
 * keyboard focus, and delete starts disabled.
 */
#include "app/SoundPresetBar.h"

#include "ui/controls/CardFrame.h"

namespace mup::ui
{

SoundPresetBar::SoundPresetBar()
{
    presetCombo.setComponentID ("presetCombo");
    presetCombo.setTooltip ("Sound preset. Right-click a user preset to delete it.");
    presetSave.setComponentID ("presetSave");
    presetSave.setTooltip ("Save the current sound as a preset");
    presetDelete.setComponentID ("presetDelete");
    presetDelete.setTooltip ("Delete the selected user preset");
    presetDelete.setEnabled (false);
    for (juce::Component* c : std::initializer_list<juce::Component*> { &presetCombo, &presetSave, &presetDelete })
    {
        c->setWantsKeyboardFocus (false);
        c->setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (c);
    }
}

int SoundPresetBar::naturalWidth() const
{
    return juce::roundToInt (card::captionWidth (kCaption)) + presetSave.naturalWidth() + presetDelete.naturalWidth()
           + 210;
}

void SoundPresetBar::resized()
{
    auto area = getLocalBounds();
    // Each take is clamped to the width left, so on a narrow bar the controls further right get
    // zero width. At 100 pixels with a 60-pixel caption, the caption area takes 68, the combo 32
    // and both buttons nothing.
    auto take = [&area] (int wanted) { return area.removeFromLeft (juce::jlimit (0, area.getWidth(), wanted)); };
    // The caption area is stored for paint and is 8 pixels wider than the caption itself.
    captionArea = take (juce::roundToInt (card::captionWidth (kCaption)) + 8);
    presetCombo.setBounds (take (kComboWidth));
    take (kGap);
    presetSave.setBounds (take (presetSave.naturalWidth()));
    take (kGap);
    presetDelete.setBounds (take (presetDelete.naturalWidth()));
}

void SoundPresetBar::paint (juce::Graphics& g)
{
    card::drawCaption (g, kCaption, captionArea.toFloat());
}

} // namespace mup::ui
