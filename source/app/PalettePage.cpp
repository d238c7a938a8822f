/*
 * Builds the Palette tab around its progression pane. The constructor points the pane at the
 * shared undo manager and forwards each of the pane's hooks to the page's hook of the same kind.
 * Each target is tested only when it fires, so an unassigned hook does nothing. The two methods
 * below combine the pane's state with the base page's.
 */
#include "app/PalettePage.h"

#include "persistence/UndoManager.h"

namespace mup::app
{

PalettePage::PalettePage (SynthCore& synth, UndoManager& undoManager)
    : progression (synth)
{
    progression.setUndoManager (&undoManager);
    progression.onChordPlayed = [this] (const std::vector<int>& notes, bool revoice) {
        if (onChordPlayed)
            onChordPlayed (notes, revoice);
    };
    progression.onChordReleased = [this] {
        if (onChordReleased)
            onChordReleased();
    };
    progression.onHeldKeysEmpty = [this] {
        if (onHeldKeysEmpty)
            onHeldKeysEmpty();
    };
    // With no isActiveSurface hook assigned, the pane treats this page as the active surface.
    progression.isActiveSurface = [this] { return isActiveSurface ? isActiveSurface() : true; };
    progression.onUseFlatsChanged = [this] (bool flats) {
        if (onUseFlatsChanged)
            onUseFlatsChanged (flats);
    };
    // The pane's requestUseFlats leads to onAccidentalRestored, not to onUseFlatsChanged.
    progression.requestUseFlats = [this] (bool flats) {
        if (onAccidentalRestored)
            onAccidentalRestored (flats);
    };
    progression.onLeftHandedChanged = [this] (bool leftHanded) {
        if (onLeftHandedChanged)
            onLeftHandedChanged (leftHanded);
    };
    progression.onInversionStep = [this] (int step) {
        if (onInversionStep)
            onInversionStep (step);
    };
    progression.onChordNotes = [this] (const juce::StringArray& notes, juce::Colour colour) {
        if (onChordNotes)
            onChordNotes (notes, colour);
    };
    progression.onEditMade = [this] {
        if (onEditMade)
            onEditMade();
    };
    addAndMakeVisible (progression);
}

PalettePage::~PalettePage() = default;

// Keys count as held when either computer keys or MIDI keys are down in the pane.
bool PalettePage::holdsKeys() const
{
    const auto& held = progression.heldKeys();
    return held.hasComputerKeys() || held.hasMidiKeys();
}

// The setting is recorded in the base page as well as passed to the pane.
void PalettePage::setMidiBass (bool on)
{
    ChordPage::setMidiBass (on);
    progression.setMidiBass (on);
}

} // namespace mup::app
