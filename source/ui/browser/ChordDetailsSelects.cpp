/*
 * Fills the root and quality selects and sets their selection from a chord model, without sending
 * change notifications. Each fill or selection runs under a scoped guard on the updating flag, so
 * a listener that checks isUpdating() can tell these changes from a user's pick. Ids start at
 * kEmptyItemId for the empty entry. Root ids follow as kEmptyItemId + 1 + pitch class, and quality
 * ids follow the order of the quality list.
 */
#include "ui/browser/ChordDetailsSelects.h"

#include "core/MusicTheory.h"
#include "ui/browser/ChordDetailsControls.h"

namespace mup::ui
{

namespace
{

// The order here fixes the quality ids: the first entry gets kEmptyItemId + 1, the next one more,
// and so on down the list.
const char* const kQualityItems[] = { "M", "m", "dim", "aug", "7", "maj7", "m7", "dim7", "m7b5", "mmaj7", "aug7", "augmaj7", "sus2", "sus4" };

} // namespace

ChordDetailsSelects::ChordDetailsSelects()
{
    root.setComponentID ("rootCombo");
    quality.setComponentID ("qualityCombo");
    root.setWantsKeyboardFocus (false);
    quality.setWantsKeyboardFocus (false);
}

void ChordDetailsSelects::populateRoot (const juce::String& accidentalStyle)
{
    // The guard puts updating back to its earlier value when it leaves scope, on every return
    // path.
    const juce::ScopedValueSetter<bool> guard (updating, true);
    root.clear (juce::dontSendNotification);
    root.addItem (ChordDetailsControls::emptyValue(), kEmptyItemId);
    const auto style = accidentalStyle.toStdString();
    for (int pc = 0; pc < 12; ++pc)
    {
        const auto name = pcToNote (pc, style);
        // Pitch class 0 gets id 2 and 11 gets id 13, the same arithmetic select uses to pick a
        // root.
        root.addItem (juce::String::fromUTF8 (name.c_str(), (int) name.size()), kEmptyItemId + 1 + pc);
    }
}

void ChordDetailsSelects::populateQuality()
{
    const juce::ScopedValueSetter<bool> guard (updating, true);
    quality.clear (juce::dontSendNotification);
    quality.addItem (ChordDetailsControls::emptyValue(), kEmptyItemId);
    int id = kEmptyItemId + 1;
    for (const char* code : kQualityItems)
        quality.addItem (code, id++);
}

void ChordDetailsSelects::select (const ChordDetailsModel& model)
{
    const juce::ScopedValueSetter<bool> guard (updating, true);
    // An empty model picks the empty item; otherwise root pitch class 7 picks id 9, the id
    // populateRoot gave that root.
    root.setSelectedId (model.isEmpty() ? kEmptyItemId : kEmptyItemId + 1 + model.chordRootPc(), juce::dontSendNotification);
    if (model.quality().isEmpty())
    {
        quality.setSelectedId (kEmptyItemId, juce::dontSendNotification);
        return;
    }
    // Matching is by item text, so the model's quality must be spelled exactly as the list spells
    // it.
    for (int i = 0; i < quality.getNumItems(); ++i)
        if (quality.getItemText (i) == model.quality())
        {
            quality.setSelectedItemIndex (i, juce::dontSendNotification);
            return;
        }
    // A quality the list does not name (B9, A13): the select shows nothing rather than the last
    // quality it showed, which the chord does not have. Any item can still be picked.
    quality.setSelectedId (0, juce::dontSendNotification);
}

void ChordDetailsSelects::setEnabled (bool enabled)
{
    root.setEnabled (enabled);
    quality.setEnabled (enabled);
}

} // namespace mup::ui
