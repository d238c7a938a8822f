// The Palette tab: seventeen chord keys drawn as tiles on a piano, played from the computer keys
// a w s e d f t g y h u j k o l p ;, the mouse and MIDI input; a chord strip that shows and edits
// the selected key's chord and voicing; a suggestion picker; a preset bar; its own key and scale
// bar, which the application hosts in its toolbar. The keys live in a PaletteModel; this component
// keeps its children in step with it, hands every chord to its owner through the hooks (it never
// sounds anything itself) and records settled edits as undo steps. Message thread only.
//
// Sources: ProgressionPane.cpp (construction, keys and their display, setters, layout),
// ProgressionPanePlayback.cpp (keys, mouse, MIDI, the Hold poll, the outside-chord mirror, the
// realtime chord path),
// ProgressionPaneEditing.cpp (clipboard, drags, suggestions, dice), ProgressionPanePresets.cpp
// (presets, transposition, preset files), ProgressionPaneUndo.cpp (snapshots and undo steps).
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
#include "ui/palette/PaletteModel.h"
#include "ui/palette/PaletteState.h"
#include "ui/views/PianoWidget.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

class SynthCore;

namespace mup::ui
{

class ProgressionPane : public juce::Component
    , public juce::DragAndDropContainer
    , public juce::Timer
{
public:
    using VoicingState = ChordDetails::VoicingState;
    using KeyContents = PaletteKeyContents;
    using PaletteState = mup::ui::PaletteState;

    /** The settle time of an edit: changes closer together than this make one undo step. */
    static constexpr int kEditSettleMs = 300;
    /** How often the Hold mode looks for released computer keys. */
    static constexpr int kHoldPollHz = 30;
    /** The octave the bass note under a palette chord is played in. */
    static constexpr int kBassLockOctave = 2;
    static inline const juce::String kUndoLabel { "Palette edit" };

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
    void setMidiBass (bool on);
    void setPreferredOctave (int octave);
    void setOctaveCorrectionSpeed (float speed);
    void setVoicingPosition (float position);
    void setLeftHanded (bool leftHanded);
    /** The application's undo manager; null returns to the tab's own. */
    void setUndoManager (mup::UndoManager* manager) { undoManager = manager; }

    bool useJazzSymbols() const { return jazzSymbols; }
    bool showKeybinds() const { return keybindsShown; }
    bool midiBass() const { return bassOn; }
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
    bool isShowingOutsideChord() const { return showingOutsideChord; }

    /** The laid-out key a computer key plays, or -1. */
    int editableIndexForKeyCode (int keyCode) const;
    /** The computer key (lower case) that plays a key, or 0. */
    char keyCodeForIndex (int index) const;

    /** Lays the key bar's key and scale out on fresh keys in the current layout mode. */
    void rebuildSlots();
    /** The switch "Map as C Scale". */
    void setMappedToC (bool on);
    std::string voicingContextKey() const;
    void applySlotToStrip (int index);
    void selectKey (int index, bool play);
    void updatePianoLabels();
    void updateKeyHints();
    void updatePianoVisuals();
    void updateLockIndicators();
    void refreshSuggestionPicker();
    PaletteKeyRoles currentKeyRoles() const;
    void toggleSelectedLock();
    void setAllLocks (bool locked);
    void saveSelectedVoicing();

    //==============================================================================
    // Playing.
    bool keyPressed (const juce::KeyPress& key) override;
    void midiNoteOn (int note, std::uint8_t velocity);
    void midiNoteOff (int note);
    void midiAllNotesOff();
    void releasePlayback();
    void stopPlayback() { releasePlayback(); }
    void clearPlaybackStateOnly();
    void replayNewestHeld();
    void showPerformanceChord (const juce::String& root, const juce::String& quality, const juce::StringArray& notes,
                               const juce::String& keyName, const juce::String& scaleName, VoicingState voicing);
    void restorePerformanceChord();
    bool isPadSounding() const;
    /** The notes the selected key would play now, bass note first when Root Bass is on. */
    std::vector<int> playbackMidis() const;
    void playSelectedKey();
    /** One tick of the Hold-mode poll (the timer calls it 30 times a second while keys are held). */
    void pollHeldKeys();

    /** Writes the chord each MIDI note plays here (the nearest laid-out key of its pitch class) and
        the palette's voicing options into a chordify map. Saved and locked keys keep their voicing;
        the others are voiced from the chord before. */
    void fillChordifyKeys (mup_chordify_map_t& map) const;
    /** Shows a chord that a realtime path played (`playing`, with its notes) or released on a key
        (-1: none), voiced by `step` and `octave` when playing. Calls no hook: the sound is not the
        palette's. */
    void mirrorRealtimeChord (int keyIndex, int step, int octave, const std::vector<int>& notes, bool playing);

    bool isSounding() const { return sounding; }
    const std::vector<int>& soundingNotes() const { return notesSounding; }
    const HeldPaletteKeys& heldKeys() const { return held; }
    bool isHoldPollRunning() const { return isTimerRunning(); }

    //==============================================================================
    // Editing.
    KeyContents keyContents (int index) const { return palette.keyContents (index); }
    void setKeyContents (int index, const KeyContents& contents) { palette.setKeyContents (index, contents); }
    const std::optional<KeyContents>& clipboard() const { return clipboardContents; }
    void copyKey (int index);
    void pasteKey (int index);
    void clearKey (int index);
    void moveKey (int from, int to);
    void showClearMenu (int index);
    /** The clear menu's choice for a key: 1 clears, 2 copies, 3 pastes. */
    void handleClearMenuResult (int index, int result);
    std::vector<Suggestion> suggestionsFor (int index) const;
    std::vector<Suggestion> suggestionsForSelectedSlot() const;
    void storeSuggestionOnKey (int index, const Suggestion& suggestion);
    void applySuggestionToSlot (const Suggestion& suggestion, bool play);
    /** A picker tile dropped on a piano key. */
    void dropSuggestionOnKey (int note, const Suggestion& suggestion);
    void pickSuggestion (const Suggestion& suggestion);
    void mutateSelected();
    void fillSelected();
    void diceRoll();
    /** Restarts the dice's generator; the tab seeds it from the system once. */
    void seedRandom (std::uint32_t seed) { random.seed (seed); }
    /** The core's random source over a generator. */
    static mup_rng_t systemRng (std::mt19937& generator);
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails& details) override;

    //==============================================================================
    // Presets.
    void rebuildPresetCombo();
    mup::ProgressionPreset captureCurrentPreset (const std::string& name) const;
    void applyPresetToSlots (const mup::ProgressionPreset& preset);
    void selectPreset (int index);
    void loadSelectedPreset();
    /** The choice for a user preset in another key: 1 transposes it, 2 keeps its key, 3 cancels. */
    void handleLoadChoice (const mup::ProgressionPreset& preset, int result);
    void saveSelectedPreset (bool saveAs);
    void deleteSelectedPreset();
    void createNewPreset();
    void promptTranspose();
    /** The Transpose menu's choice; `fromPc` and `fromStyle` are the key as the menu opened. */
    void handleTransposeResult (int result, int fromPc, const juce::String& fromStyle);
    void transposeTo (int targetPc, int fromPc, const juce::String& fromStyle);
    void exportPreset();
    void importPreset();
    /** Exports to a file; false (and a message) when it could not be written. */
    bool exportPresetTo (const juce::File& file);
    /** Imports and applies a preset file; false (and a message, palette unchanged) when it is none. */
    bool importPresetFrom (const juce::File& file);
    void promptPresetName (const juce::String& title, const juce::String& defaultName,
                           std::function<void (const juce::String&)> onName);

    const std::vector<mup::ProgressionPreset>& presetList() const { return presets; }
    int selectedPresetIndex() const { return selectedPreset; }
    int factoryPresetCount() const;

    //==============================================================================
    // Undo.
    void notePaletteEdit();
    void recordPaletteEdit();
    bool hasPendingEdit() const { return editTimer.isTimerRunning(); }
    PaletteState capturePaletteState() const;
    static bool samePaletteContent (const PaletteState& a, const PaletteState& b)
    {
        return PaletteState::sameContent (a, b);
    }
    void restorePaletteState (const PaletteState& state);
    void resetUndoHistory();
    void undo();
    void redo();
    mup::UndoManager& activeUndoManager() { return undoManager != nullptr ? *undoManager : ownUndoManager; }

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
    SwitchToggle& mapAsCScaleSwitch() { return mapSwitch; }
    RuledButton& stopButton() { return stop; }
    RuledButton& printButton() { return print; }
    RuledButton& loadButton() { return load; }
    RuledButton& saveButton() { return save; }
    RuledButton& saveAsButton() { return saveAs; }
    RuledButton& newButton() { return newPreset; }
    RuledButton& deleteButton() { return remove; }
    RuledButton& transposeButton() { return transpose; }

    //==============================================================================
    void mouseDown (const juce::MouseEvent& e) override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

private:
    /** A one-shot timer that calls a function. */
    class EditTimer : public juce::Timer
    {
    public:
        std::function<void()> onFire;
        void timerCallback() override
        {
            stopTimer();
            if (onFire)
                onFire();
        }
    };

    /** A chord of another tab, as the strip mirrors it. */
    struct MirroredChord
    {
        juce::String root, quality;
        juce::StringArray notes;
        juce::String key, scale;
        VoicingState voicing;
    };

    void bindCallbacks();
    void configureChildren();
    /** The key's chord into the strip, without the suggestions and the layout that follow it. */
    void loadSlotIntoStrip (int index);
    /** Runs an action that may play, redrawing the strip only after the chord left. */
    void soundFirst (const std::function<void()>& action);

    // Display helpers.
    juce::String keyName() const;
    juce::String scaleName() const;
    juce::String accidentalStyle() const;
    int harmonicFunctionOf (int index) const;
    juce::String numeralOf (int index) const;
    juce::String tileName (int index) const;
    bool hasValidSelection() const;
    void updatePlayingTile();
    void setPlayingTile (int key);
    void relayoutStrip();

    // Strip callbacks.
    void handleStripDetailsChanged();
    void handleStripChordEdited (const juce::String& root, const juce::String& quality);
    void handleStripNotes (const juce::StringArray& notes, juce::Colour colour);
    void handleStripLeftHanded (bool leftHanded);
    void handleStripSaved (bool saved);
    void handleStripLocked (bool locked);
    void storeSelectedVoicing();

    // Playing helpers.
    void silence (bool callHook);
    void resoundAfterStripEdit();
    void heldKeysEmptied();
    void midiKeysEmptied();
    void handlePianoKeyClick (int note);
    bool handleKeybinding (const juce::KeyPress& key);
    void endMirror();
    void leaveMirror();
    /** Puts the mirrored chord back in the strip after an edit that only the strip took. */
    void reshowMirroredChord();

    // Editing helpers.
    void handleTileDrop (int note, juce::Component* source);
    void refreshAfterKeyChange();

    // Presets helpers.
    void storeUserPresets();
    void showLoadChoice (const mup::ProgressionPreset& preset);

    SynthCore& synth;
    PaletteModel palette;

    bool nonHeptatonic = false;
    bool mappedToC = true;
    bool showingOutsideChord = false;
    MirroredChord mirroredChord; // what the strip shows while showingOutsideChord
    bool pickerRefreshPending = false;
    bool keybindsShown = true;
    bool jazzSymbols = false;
    bool bassOn = true;
    int octavePreferred = 4;
    float correctionSpeed = 0.5f;

    // Playing.
    std::vector<int> notesSounding;
    bool sounding = false;
    HeldPaletteKeys held;

    // Editing.
    std::optional<KeyContents> clipboardContents;
    std::mt19937 random;

    // Presets.
    std::vector<mup::ProgressionPreset> presets;
    int selectedPreset = -1;

    // Layout.
    juce::Rectangle<int> topCard, stripCard, pickerCard, titleBox;

    // Undo.
    PaletteState committedState;
    bool restoring = false;
    EditTimer editTimer;
    mup::UndoManager ownUndoManager;
    mup::UndoManager* undoManager = nullptr;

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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgressionPane)
};

} // namespace mup::ui
