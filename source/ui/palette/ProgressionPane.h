// The Palette tab: seventeen chord keys drawn as tiles on a piano, played from the computer keys
// a w s e d f t g y h u j k o l p ;, the mouse and MIDI input; a chord strip that shows and edits
// the selected key's chord and voicing; a suggestion picker; a preset bar; its own key and scale
// bar, which the application hosts in its toolbar. The keys live in a PaletteModel; this component
// lays its children out, keeps them in step with the keys and routes input to the parts that own
// each job: PalettePlayer (playing), PaletteStripEdits and PaletteKeyEdits (editing),
// PalettePresets (the preset bar), PaletteUndo (undo steps), PalettePianoDisplay (what the piano
// shows of the keys) and OutsideChordMirror (another tab's chord in the strip). It hands every
// chord to its owner through the hooks and never sounds anything itself. Message thread only.
#pragma once

#include "core/PaletteKeys.h"
#include "core/Suggestions.h"
#include "core/mup_chordify.h"
#include "core/mup_random.h"
#include "persistence/ProgressionPresets.h"
#include "persistence/UndoManager.h"
#include "ui/browser/ChordDetails.h"
#include "ui/browser/ChordSuggestionPicker.h"
#include "ui/browser/KeyScaleToolbar.h"
#include "ui/controls/RuledButton.h"
#include "ui/controls/SelectBox.h"
#include "ui/controls/SwitchToggle.h"
#include "ui/palette/ChordSheet.h"
#include "ui/palette/HeldPaletteKeys.h"
#include "ui/palette/OutsideChordMirror.h"
#include "ui/palette/PaletteKeyEdits.h"
#include "ui/palette/PaletteModel.h"
#include "ui/palette/PalettePianoDisplay.h"
#include "ui/palette/PalettePlayer.h"
#include "ui/palette/PalettePresets.h"
#include "ui/palette/PaletteState.h"
#include "ui/palette/PaletteStripEdits.h"
#include "ui/palette/PaletteUndo.h"
#include "ui/palette/PaletteView.h"
#include "ui/views/PianoWidget.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace mup
{
class SynthCore;
} // namespace mup

namespace mup::ui
{

class ProgressionPane : public juce::Component
    , public juce::DragAndDropContainer
    , private PaletteView
{
public:
    using VoicingState = ChordDetails::VoicingState;
    using KeyContents = PaletteKeyContents;
    using PaletteState = mup::ui::PaletteState;
    /** The 300 ms one-shot timer after which a palette edit is recorded as an undo step. */
    using EditTimer = PaletteUndo::EditTimer;

    static constexpr int kEditSettleMs = PaletteUndo::kEditSettleMs;
    static constexpr int kHoldPollHz = PalettePlayer::kHoldPollHz;
    static constexpr int kBassLockOctave = PalettePlayer::kBassLockOctave;
    static inline const juce::String& kUndoLabel = PaletteUndo::kUndoLabel;

    explicit ProgressionPane (SynthCore& synth);
    ~ProgressionPane() override;

    //==============================================================================
    // Hooks, assigned by the owner; each may be empty.

    /** A chord starts sounding; `revoice`: the sounding key was re-voiced. */
    std::function<void (const std::vector<int>& notes, bool revoice)> onChordPlayed;
    std::function<void()> onChordReleased;
    /** The last held computer key or MIDI key went up. */
    std::function<void()> onHeldKeysEmpty;
    /** Whether the palette is still the surface that sounds. */
    std::function<bool()> isActiveSurface;
    /** Left or right arrow while the strip shows another tab's chord. */
    std::function<void (int step)> onInversionStep;
    std::function<void (bool flats)> onUseFlatsChanged;
    std::function<void (bool leftHanded)> onLeftHandedChanged;
    std::function<void (const juce::StringArray& notes, juce::Colour colour)> onChordNotes;
    /** Undo restored another spelling; the owner applies it to the whole application. */
    std::function<void (bool flats)> requestUseFlats;
    /** An edit was made and settles from now on; the owner records its own edits still settling
        as undo steps first, so that steps keep the order in which the edits were made. */
    std::function<void()> onEditMade;

    /** Whether a computer key is down now (the Hold poll asks with the lower-case character).
        The framework's key state by default; tests hold and release keys through it. */
    std::function<bool (int character)> isKeyDown;

    //==============================================================================
    // Setters of the owner.
    void setUseJazzSymbols (bool on);
    void setUseFlats (bool flats);
    void setShowKeybinds (bool show);
    void refreshKeybindTexts();
    void setMidiBass (bool on) { player.setRootBass (on); }
    void setPreferredOctave (int octave);
    void setOctaveCorrectionSpeed (float speed);
    void setVoicingPosition (float position);
    void setLeftHanded (bool leftHanded);
    /** The application's undo manager; null returns to the tab's own. */
    void setUndoManager (mup::UndoManager* manager) { undoHistory.setManager (manager); }

    bool useJazzSymbols() const { return jazzSymbols; }
    bool showKeybinds() const { return keybindsShown; }
    bool midiBass() const { return player.hasRootBass(); }
    int preferredOctave() const { return octavePreferred; }
    float octaveCorrectionSpeed() const { return correctionSpeed; }

    //==============================================================================
    // The keys.
    const PaletteModel& model() const { return palette; }
    int keyCount() const { return palette.keyCount(); }
    int firstNote() const { return palette.firstNote; }
    int selectedKey() const { return palette.selectedKey; }
    bool isNonHeptatonic() const { return nonHeptatonic; }
    bool isMappedToC() const { return mappedToC; }
    bool isShowingOutsideChord() const { return mirror.isShowing(); }

    /** The laid-out key a computer key plays, or -1. */
    int editableIndexForKeyCode (int keyCode) const;
    /** The computer key (lower case) that plays a key, or 0. */
    char keyCodeForIndex (int index) const;

    /** Lays the key bar's key and scale out on fresh keys in the current layout mode. */
    void rebuildSlots();
    /** The switch "Map as C Scale". */
    void setMappedToC (bool on);
    std::string voicingContextKey() const;
    void applySlotToStrip (int index) override;
    void selectKey (int index, bool play) override;
    void updatePianoLabels() override;
    void updateKeyHints();
    void updatePianoVisuals() override;
    void updateLockIndicators() override;
    void refreshSuggestionPicker() override;
    PaletteKeyRoles currentKeyRoles() const;
    void toggleSelectedLock() { stripEdits.toggleSelectedLock(); }
    void setAllLocks (bool locked) { stripEdits.setAllLocks (locked); }
    void saveSelectedVoicing() { stripEdits.storeSelectedVoicing(); }

    //==============================================================================
    // Playing.
    bool keyPressed (const juce::KeyPress& key) override;
    void midiNoteOn (int note, std::uint8_t velocity);
    void midiNoteOff (int note) { player.midiNoteOff (note); }
    void midiAllNotesOff() { player.midiAllNotesOff(); }
    void releasePlayback() override;
    void stopPlayback() { releasePlayback(); }
    void clearPlaybackStateOnly() { player.silence (false); }
    void replayNewestHeld() { player.replayNewestHeld(); }
    void showPerformanceChord (const juce::String& root, const juce::String& quality, const juce::StringArray& notes,
                               const juce::String& keyName, const juce::String& scaleName, VoicingState voicing);
    void restorePerformanceChord();
    bool isPadSounding() const { return player.isPadSounding(); }
    /** The notes the selected key would play now, bass note first when Root Bass is on. */
    std::vector<int> playbackMidis() const { return player.playbackMidis(); }
    void playSelectedKey() { player.playSelectedKey(); }
    /** One tick of the Hold-mode poll (the timer calls it 30 times a second while keys are held). */
    void pollHeldKeys() { player.pollHeldKeys(); }

    /** Writes the chord each MIDI note plays here (the nearest laid-out key of its pitch class) and
        the palette's voicing options into a chordify map. Saved and locked keys keep their voicing;
        the others are voiced from the chord before. */
    void fillChordifyKeys (mup_chordify_map_t& map) const;
    /** Shows a chord that a realtime path played (`playing`, with its notes) or released on a key
        (-1: none), voiced by `step` and `octave` when playing. Calls no hook: the sound is not the
        palette's. */
    void mirrorRealtimeChord (int keyIndex, int step, int octave, const std::vector<int>& notes, bool playing);

    bool isSounding() const { return player.isSounding(); }
    const std::vector<int>& soundingNotes() const { return player.soundingNotes(); }
    const HeldPaletteKeys& heldKeys() const { return player.heldKeys(); }
    bool isHoldPollRunning() const { return player.isHoldPollRunning(); }

    //==============================================================================
    // Editing.
    KeyContents keyContents (int index) const { return palette.keyContents (index); }
    void setKeyContents (int index, const KeyContents& contents) { palette.setKeyContents (index, contents); }
    const std::optional<KeyContents>& clipboard() const { return keyEdits.clipboard(); }
    void copyKey (int index) { keyEdits.copyKey (index); }
    void pasteKey (int index) { keyEdits.pasteKey (index); }
    void clearKey (int index) { keyEdits.clearKey (index); }
    void moveKey (int from, int to) { keyEdits.moveKey (from, to); }
    void showClearMenu (int index);
    /** The clear menu's choice for a key: 1 clears, 2 copies, 3 pastes. */
    void handleClearMenuResult (int index, int result) { keyEdits.handleClearMenuResult (index, result); }
    std::vector<Suggestion> suggestionsFor (int index) const { return keyEdits.suggestionsFor (index); }
    std::vector<Suggestion> suggestionsForSelectedSlot() const { return keyEdits.suggestionsForSelectedSlot(); }
    void storeSuggestionOnKey (int index, const Suggestion& suggestion) { keyEdits.storeSuggestionOnKey (index, suggestion); }
    void applySuggestionToSlot (const Suggestion& suggestion, bool play) { keyEdits.applySuggestionToSlot (suggestion, play); }
    /** A picker tile dropped on a piano key. */
    void dropSuggestionOnKey (int note, const Suggestion& suggestion) { keyEdits.dropSuggestionOnKey (note, suggestion); }
    void pickSuggestion (const Suggestion& suggestion) { keyEdits.pickSuggestion (suggestion); }
    void mutateSelected() { keyEdits.mutateSelected(); }
    void fillSelected() { keyEdits.fillSelected(); }
    void diceRoll() { keyEdits.diceRoll(); }
    /** Restarts the dice's generator; the tab seeds it from the system once. */
    void seedRandom (std::uint32_t seed) { keyEdits.seedRandom (seed); }
    /** The core's random source over a generator. */
    static mup_rng_t systemRng (std::mt19937& generator) { return PaletteKeyEdits::systemRng (generator); }
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails& details) override;

    //==============================================================================
    // Presets.
    void rebuildPresetCombo() { presetBar.rebuildList(); }
    mup::ProgressionPreset captureCurrentPreset (const std::string& name) const;
    void applyPresetToSlots (const mup::ProgressionPreset& preset);
    void selectPreset (int index) { presetBar.select (index); }
    void loadSelectedPreset() { presetBar.loadSelected(); }
    /** The choice for a user preset in another key: 1 transposes it, 2 keeps its key, 3 cancels. */
    void handleLoadChoice (const mup::ProgressionPreset& preset, int result) { presetBar.handleLoadChoice (preset, result); }
    void saveSelectedPreset (bool saveAs) { presetBar.saveSelected (saveAs); }
    void deleteSelectedPreset() { presetBar.deleteSelected(); }
    void createNewPreset() { keyEdits.clearAllKeys(); }
    void promptTranspose() { presetBar.promptTranspose(); }
    /** The Transpose menu's choice; `fromPc` and `fromStyle` are the key as the menu opened. */
    void handleTransposeResult (int result, int fromPc, const juce::String& fromStyle)
    {
        presetBar.handleTransposeResult (result, fromPc, fromStyle);
    }
    void transposeTo (int targetPc, int fromPc, const juce::String& fromStyle)
    {
        presetBar.transposeTo (targetPc, fromPc, fromStyle);
    }
    /** Exports to a file; false (and a message) when it could not be written. */
    bool exportPresetTo (const juce::File& file) { return presetBar.exportTo (file); }
    /** Imports and applies a preset file; false (and a message, palette unchanged) when it is none. */
    bool importPresetFrom (const juce::File& file) { return presetBar.importFrom (file); }
    void promptPresetName (const juce::String& title, const juce::String& defaultName,
                           std::function<void (const juce::String&)> onName)
    {
        presetBar.promptName (title, defaultName, std::move (onName));
    }

    const std::vector<mup::ProgressionPreset>& presetList() const { return presetBar.list(); }
    int selectedPresetIndex() const { return presetBar.selectedIndex(); }

    //==============================================================================
    // Undo.
    void notePaletteEdit() { undoHistory.noteEdit(); }
    void recordPaletteEdit() { undoHistory.recordEdit(); }
    bool hasPendingEdit() const { return undoHistory.hasPendingEdit(); }
    PaletteState capturePaletteState() const;
    static bool samePaletteContent (const PaletteState& a, const PaletteState& b)
    {
        return PaletteState::sameContent (a, b);
    }
    void restorePaletteState (const PaletteState& state) { undoHistory.restore (state); }
    void resetUndoHistory() { undoHistory.reset(); }
    void undo() { undoHistory.undo(); }
    void redo() { undoHistory.redo(); }
    mup::UndoManager& activeUndoManager() { return undoHistory.activeManager(); }

    //==============================================================================
    // Chord sheet.
    mup::chords::ChordSheet chordSheet() const;
    void printChordSheet();

    //==============================================================================
    // Children, for the owner (which hosts the key bar) and for tests.
    KeyScaleToolbar& keyBar() { return keyScaleBar; }
    const KeyScaleToolbar& keyBar() const { return keyScaleBar; }
    mup::PianoWidget& piano() { return keyboard; }
    ChordDetails& strip() { return chordStrip; }
    const ChordDetails& strip() const { return chordStrip; }
    ChordSuggestionPicker& picker() { return suggestionPicker; }
    SelectBox& presetSelect() { return presetBox; }
    RuledButton& stopButton() { return stop; }

    //==============================================================================
    void mouseDown (const juce::MouseEvent& e) override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    void bindCallbacks();
    void bindParts();
    /** The key's chord into the strip, without the suggestions and the layout that follow it. */
    void loadSlotIntoStrip (int index);
    /** Runs an action that may play, redrawing the strip only after the chord left. */
    void soundFirst (const std::function<void()>& action);

    // Display helpers.
    juce::String keyName() const;
    juce::String scaleName() const;
    juce::String accidentalStyle() const;
    bool hasValidSelection() const;
    void updatePlayingTile();
    void relayoutStrip();
    void redraw() override { repaint(); }

    // Strip callbacks the edits do not own: they reach the key bar and the owner.
    void handleStripNotes (const juce::StringArray& notes, juce::Colour colour);
    void handleStripLeftHanded (bool leftHanded);

    // Keys and the mirror.
    bool handleKeybinding (const juce::KeyPress& key);
    void handlePianoKeyClick (int note);
    void handleTileDrop (int note, juce::Component* source);
    void endMirror();
    void leaveMirror();
    void reshowMirroredChord() override;

    // Undo.
    /** Lays a snapshot onto the tab: key bar, layout mode, keys, marks, memos and selection. */
    void applyPaletteState (const PaletteState& state);

    SynthCore& synth;
    PaletteModel palette;

    bool nonHeptatonic = false;
    bool mappedToC = true;
    bool pickerRefreshPending = false;
    bool keybindsShown = true;
    bool jazzSymbols = false;
    int octavePreferred = 4;
    float correctionSpeed = 0.5f;

    // Layout.
    juce::Rectangle<int> topCard, stripCard, pickerCard, titleBox;

    // Children, in the order they are made.
    KeyScaleToolbar keyScaleBar { KeyScaleToolbar::Style::Full };
    RuledButton stop { "Stop" };
    RuledButton print { "Print" };
    SwitchToggle mapSwitch { "Map as C Scale" };
    SelectBox presetBox;
    RuledButton load { "Load" };
    RuledButton save { "Save" };
    RuledButton saveAs { "Save As" };
    RuledButton newPreset { "New" };
    RuledButton remove { "Delete" };
    RuledButton transpose { "Transpose" };
    mup::PianoWidget keyboard;
    ChordDetails chordStrip;
    ChordSuggestionPicker suggestionPicker;

    // The parts that own the tab's jobs; they keep references to the keys and the children above.
    OutsideChordMirror mirror { chordStrip };
    PalettePianoDisplay pianoDisplay { keyboard, palette, keyScaleBar };
    PalettePlayer player { synth, palette, chordStrip, isKeyDown };
    PaletteUndo undoHistory { [this] { return capturePaletteState(); },
                              [this] (const PaletteState& state) { applyPaletteState (state); } };
    PaletteStripEdits stripEdits { palette, chordStrip, mirror, *this, player, undoHistory };
    PaletteKeyEdits keyEdits { palette, chordStrip, keyScaleBar, *this, player };
    PalettePresets presetBar { presetBox, transpose, keyScaleBar };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgressionPane)
};

} // namespace mup::ui
