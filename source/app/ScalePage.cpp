/*
 * Builds the Scale tab around its chords pane. Each pane hook is forwarded to the page hook of the
 * same kind, and that hook is checked only when it fires.
 */
#include "app/ScalePage.h"

namespace mup::app
{

ScalePage::ScalePage (SynthCore& synth)
    : chords (synth)
{
    // The pane's six chord fields are packed, in order, into one chord value for the seam's hook.
    chords.onPerformanceChord = [this] (const juce::String& root, const juce::String& quality,
                                        const juce::StringArray& notes, const juce::String& key,
                                        const juce::String& scale, const ChordsPane::VoicingState& voicing) {
        if (onPerformanceChord)
            onPerformanceChord ({ root, quality, notes, key, scale, voicing });
    };
    chords.onChordPlayed = [this] (const std::vector<int>& notes, bool revoice) {
        if (onChordPlayed)
            onChordPlayed (notes, revoice);
    };
    chords.onChordReleased = [this] {
        if (onChordReleased)
            onChordReleased();
    };
    chords.onHeldKeysEmpty = [this] {
        if (onHeldKeysEmpty)
            onHeldKeysEmpty();
    };
    // Unassigned, the page counts as the active surface.
    chords.isActiveSurface = [this] { return isActiveSurface ? isActiveSurface() : true; };
    chords.onCycleTheme = [this] (int delta) {
        if (onCycleTheme)
            onCycleTheme (delta);
    };
    chords.onUseFlatsChanged = [this] (bool flats) {
        if (onUseFlatsChanged)
            onUseFlatsChanged (flats);
    };
    chords.onLeftHandedChanged = [this] (bool leftHanded) {
        if (onLeftHandedChanged)
            onLeftHandedChanged (leftHanded);
    };
    addAndMakeVisible (chords);
}

ScalePage::~ScalePage() = default;

// The setting is kept in the base page too, then passed to the pane.
void ScalePage::setMidiBass (bool on)
{
    ChordPage::setMidiBass (on);
    chords.setMidiBass (on);
}

} // namespace mup::app
