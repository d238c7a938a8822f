/*
 * Lays out and drives the palette tab: a piano of programmable keys above a chord strip and a
 * suggestion picker, with a preset bar and a key and scale toolbar. Key, scale and mapping changes
 * flow through rebuildSlots, which resets the palette model and refills its keys from the scale.
 * Clicks, computer keys and MIDI go through the player and selectKey, which loads a key's chord
 * into the strip. Key and strip edits go to keyEdits and stripEdits. A mirror mode shows another
 * tab's chord in the strip and hides the selection until endMirror. capturePaletteState and
 * applyPaletteState turn the whole palette into a PaletteState and back.
 */
#include "ui/palette/ProgressionPane.h"

#include "core/MupCoreCpp.h"
#include "core/MusicTheory.h"
#include "core/mup_scales.h"
#include "persistence/ChordText.h"
#include "persistence/KeybindMap.h"
#include "persistence/Prefs.h"
#include "persistence/PresetPlacement.h"
#include "platform/System.h"
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "ui/controls/CardFrame.h"
#include "ui/controls/ChordHeader.h"
#include "ui/controls/Metrics.h"
#include "ui/palette/ChordSheetExport.h"

#include <algorithm>
#include <cmath>

namespace mup::ui
{
namespace
{
bool isCommandKey (const juce::KeyPress& key, char letter)
{
    const auto code = key.getKeyCode();
    // Accepts the letter in either case together with the command modifier, since the key code may
    // arrive as upper or lower case.
    return key.getModifiers().isCommandDown()
           && (code == letter || code == juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) letter));
}

bool matchesBinding (const juce::KeyPress& key, const char* actionId)
{
    return mup::KeybindMap::instance().matches (key, actionId);
}

const juce::String kTitle { "Palette" };
constexpr int kCardShadowOffset = 5;
constexpr int kTitleRowHeight = 30;
/** Room beside the caption inside the title box. */
constexpr int kTitlePadding = 38;
constexpr int kButtonGap = 6;
constexpr int kGroupGap = 12;
constexpr int kSwitchGap = 16;
constexpr int kPresetBoxWidth = 200;

/** Bits set for the pitch classes of the white keys, C = bit 0. */
constexpr int kWhiteKeyPitchClasses = 0xAB5;
/** A key's height over a white key's width. */
constexpr float kPianoKeyAspect = 4.0f;
constexpr int kMaxPianoHeight = 352;
constexpr int kStripHeight = 224;

/** The picker's least height; it grows by a row height for each row height that the piano leaves
    beyond `kPickerRowsOrigin`, once the piano leaves more than `kPickerRowsFrom`. */
constexpr int kPickerHeight = 188;
constexpr int kPickerRowHeight = 64;
constexpr int kPickerRowsFrom = 528;
constexpr int kPickerRowsOrigin = 465;

constexpr float kNoKeysFontSize = 15.0f;
constexpr int kNoKeysPlatePadding = 32;
constexpr int kNoKeysPlateHeight = 36;
} // namespace

ProgressionPane::ProgressionPane (SynthCore& synthToUse)
    : synth (synthToUse)
{
    // The default probe reads the live keyboard state for whether a character key is held.
    isKeyDown = [] (int character) { return juce::KeyPress::isKeyCurrentlyDown (character); };

    addChildComponent (keyScaleBar); // the owner shows it in the application's toolbar

    chordStrip.onChordNotesChanged = [this] (const juce::StringArray& notes, juce::Colour colour) {
        handleStripNotes (notes, colour);
    };
    chordStrip.onLeftHandedChanged = [this] (bool leftHanded) { handleStripLeftHanded (leftHanded); };
    // The strip starts with the fret view options already stored, without notifying.
    chordStrip.setFretViewOptions (mup::getFretViewOptions(), false);

    for (auto* child : std::initializer_list<juce::Component*> { &stop, &print, &mapSwitch, &keyboard, &chordStrip,
                                                                 &suggestionPicker })
        addAndMakeVisible (child);

    // Toolbar toggles that do not apply to the palette are hidden, and diatonics are switched off
    // without notification.
    keyScaleBar.setDiatonicToggleVisible (false);
    keyScaleBar.setUseDiatonics (false, false);
    keyScaleBar.setAutoInversionsToggleVisible (false);
    keyScaleBar.setSaveChangesToggleVisible (false);

    stop.setTooltip ("Release all voices");
    stop.setWantsKeyboardFocus (false);
    print.setTooltip ("Save a chord sheet to print (" + mup::platform::commandKeyName() + "+P)");
    print.setWantsKeyboardFocus (false);

    mapSwitch.setTooltip ("Treat the keyboard as a C-anchored control surface: the 7 white keys play the diatonic "
                          "chords (I\u2013VII), the other keys are programmable.");
    mapSwitch.setWantsKeyboardFocus (false);
    // Set without notification, so no click handler runs for the initial state.
    mapSwitch.setToggleState (mappedToC, juce::dontSendNotification);

    presetBox.setWantsKeyboardFocus (false);
    presetBox.setTextWhenNothingSelected ("Choose");
    addAndMakeVisible (presetBox);

    const std::pair<RuledButton*, const char*> presetButtons[] = {
        { &load, "Load the selected preset" },
        { &save, "Overwrite the selected preset" },
        { &saveAs, "Save the current progression as a new preset" },
        { &newPreset, "Clear the progression" },
        { &remove, "Delete the selected user preset" },
        { &transpose, "Transpose the whole progression to a new key" },
    };
    for (const auto& [button, tip] : presetButtons)
    {
        button->setTooltip (tip);
        button->setWantsKeyboardFocus (false);
        addAndMakeVisible (*button);
    }

    presetBar.rebuildList();

    keyboard.setViewportMode (mup::PianoWidget::ViewportMode::Fixed);
    keyboard.setTileMode (true);

    chordStrip.setShowKeybinds (keybindsShown, false);
    chordStrip.setLockVisible (true);
    chordStrip.setHorizontalMode (true);
    chordStrip.setEditorMode (true);

    // Callbacks and parts are bound before rebuildSlots, so its selection and picker refresh run
    // with every hook in place.
    bindCallbacks();
    bindParts();
    rebuildSlots();

    // Reset last, so the committed snapshot is the freshly built palette and the history holds no
    // steps.
    undoHistory.reset();

    setWantsKeyboardFocus (true);
}

ProgressionPane::~ProgressionPane() = default;

void ProgressionPane::bindCallbacks()
{
    // Any key, scale or sevenths change from the toolbar rebuilds every slot.
    keyScaleBar.onSelectionChanged = [this] { rebuildSlots(); };
    keyScaleBar.onAccidentalChanged = [this] (KeyScaleToolbar::AccidentalStyle style) {
        if (onUseFlatsChanged)
            onUseFlatsChanged (style == KeyScaleToolbar::AccidentalStyle::Flat);
    };

    stop.onClick = [this] { releasePlayback(); };
    print.onClick = [this] { printChordSheet(); };
    mapSwitch.onClick = [this] { setMappedToC (mapSwitch.getToggleState()); };

    load.onClick = [this] { presetBar.loadSelected(); };
    save.onClick = [this] { presetBar.saveSelected (false); };
    saveAs.onClick = [this] { presetBar.saveSelected (true); };
    newPreset.onClick = [this] { keyEdits.clearAllKeys(); };
    remove.onClick = [this] { presetBar.deleteSelected(); };
    transpose.onClick = [this] { presetBar.promptTranspose(); };

    keyboard.onKeyClick = [this] (int note, juce::String) { handlePianoKeyClick (note); };
    keyboard.onKeyRightClick = [this] (int note, juce::String) {
        // The clear menu appears only while the palette has keys; the MIDI note becomes a key
        // index by subtracting firstNote.
        if (! nonHeptatonic)
            showClearMenu (note - palette.firstNote);
    };
    keyboard.canDropTile = [this] (juce::Component* source) {
        // Only tiles the picker can map back to a suggestion may be dropped on the piano.
        return suggestionPicker.suggestionForTile (source) != nullptr;
    };
    keyboard.onTileDrop = [this] (int note, juce::Component* source) { handleTileDrop (note, source); };
    keyboard.onTileMove = [this] (int from, int to) {
        // Both notes become key indices relative to firstNote before the move.
        keyEdits.moveKey (from - palette.firstNote, to - palette.firstNote);
    };

    chordStrip.onSavedChanged = [this] (bool on) { stripEdits.savedChanged (on); };
    chordStrip.onLockChanged = [this] (bool on) { stripEdits.lockChanged (on); };
    chordStrip.onLockAll = [this] (bool on) { stripEdits.setAllLocks (on); };
    chordStrip.onChordEdited = [this] (const juce::String& root, const juce::String& quality) {
        stripEdits.chordEdited (root, quality);
    };
    chordStrip.onDetailsChanged = [this] { stripEdits.detailsChanged(); };

    suggestionPicker.onSuggestionPicked = [this] (const Suggestion& s) { keyEdits.pickSuggestion (s); };
    suggestionPicker.onClear = [this] {
        // Clear does nothing while no key is selected, i.e. while selectedKey is -1.
        if (palette.selectedKey >= 0)
            keyEdits.clearKey (palette.selectedKey);
    };
    suggestionPicker.onMutate = [this] { keyEdits.mutateSelected(); };
    suggestionPicker.onFill = [this] { keyEdits.fillSelected(); };
    suggestionPicker.onDice = [this] { keyEdits.diceRoll(); };
}

void ProgressionPane::bindParts()
{
    // The owner assigns its hooks after construction, so the parts read them as they fire.
    player.onChordPlayed = [this] (const std::vector<int>& notes, bool revoice) {
        if (onChordPlayed)
            onChordPlayed (notes, revoice);
    };
    player.onChordReleased = [this] {
        if (onChordReleased)
            onChordReleased();
    };
    // Without an owner handler, letting go of every held key releases playback here.
    player.onHeldKeysEmpty = [this] {
        if (onHeldKeysEmpty)
            onHeldKeysEmpty();
        else
            releasePlayback();
    };
    // With no owner predicate the pane counts as the active surface.
    player.isActiveSurface = [this] { return ! isActiveSurface || isActiveSurface(); };
    player.onSoundingChanged = [this] { updatePlayingTile(); };
    player.playKey = [this] (int key) { selectKey (key, true); };
    // A replay ends any mirrored chord so the strip shows the palette again.
    player.onReplay = [this] { endMirror(); };

    undoHistory.onEditMade = [this] {
        if (onEditMade)
            onEditMade();
    };

    // The preset bar reads and writes presets only through these two hooks.
    presetBar.capture = [this] (const std::string& name) { return captureCurrentPreset (name); };
    presetBar.apply = [this] (const mup::ProgressionPreset& preset) { applyPresetToSlots (preset); };
}

//==============================================================================
void ProgressionPane::setUseJazzSymbols (bool on)
{
    // Only stored; it takes effect at the next label, picker or chord sheet refresh.
    jazzSymbols = on;
}

void ProgressionPane::setUseFlats (bool flats)
{
    keyScaleBar.setAccidentalStyle (flats ? KeyScaleToolbar::AccidentalStyle::Flat : KeyScaleToolbar::AccidentalStyle::Sharp,
                                    true);
}

void ProgressionPane::setShowKeybinds (bool show)
{
    // Setting the same value again does nothing.
    if (keybindsShown == show)
        return;
    keybindsShown = show;
    chordStrip.setShowKeybinds (show, false);
    updateKeyHints();
}

void ProgressionPane::refreshKeybindTexts()
{
    chordStrip.refreshKeybindTexts();
    keyScaleBar.refreshTooltipTexts();
}

void ProgressionPane::setPreferredOctave (int octave)
{
    // Clamped to 0 through 8, so 11 becomes 8 both here and in the strip.
    octavePreferred = std::clamp (octave, 0, 8);
    chordStrip.setPreferredOctave (octavePreferred, false);
}

void ProgressionPane::setOctaveCorrectionSpeed (float speed)
{
    // Clamped to the range 0 through 1 before it reaches the strip.
    correctionSpeed = std::clamp (speed, 0.0f, 1.0f);
    chordStrip.setOctaveCorrectionSpeed (correctionSpeed, false);
}

void ProgressionPane::setVoicingPosition (float position)
{
    chordStrip.setVoicingPosition (position, true);
}

void ProgressionPane::setLeftHanded (bool leftHanded)
{
    auto options = mup::getFretViewOptions();
    // Updates the strip and the stored options but, unlike the strip's own toggle in
    // handleStripLeftHanded, does not call onLeftHandedChanged.
    options.mirrored = leftHanded ? 1 : 0;
    chordStrip.setFretViewOptions (options, false);
    mup::setFretViewOptions (options);
}

//==============================================================================
juce::String ProgressionPane::keyName() const
{
    return keyScaleBar.keyName();
}

juce::String ProgressionPane::scaleName() const
{
    return keyScaleBar.scaleName();
}

juce::String ProgressionPane::accidentalStyle() const
{
    return keyScaleBar.accidentalStyleString();
}

int ProgressionPane::editableIndexForKeyCode (int keyCode) const
{
    // A negative result means the key code maps to no palette key, which keyPressed relies on.
    return mup::paletteKeyIndexForKeyCode (palette.paletteKeys, palette.firstNote, keyCode);
}

char ProgressionPane::keyCodeForIndex (int index) const
{
    return mup::paletteKeyCodeForIndex (palette.paletteKeys, palette.firstNote, index);
}

std::string ProgressionPane::voicingContextKey() const
{
    // Voicings are remembered per combination of key, scale, accidental style, sevenths and
    // mapping.
    return PaletteModel::voicingContextKey (keyScaleBar.keyPc(), scaleName().toStdString(),
                                            accidentalStyle().toStdString(), keyScaleBar.includeSevenths(), mappedToC);
}

PaletteKeyRoles ProgressionPane::currentKeyRoles() const
{
    return mup::paletteKeyRoles (palette.paletteKeys, keyScaleBar.keyPc(), scaleName().toStdString(), mappedToC);
}

bool ProgressionPane::hasValidSelection() const
{
    return palette.isValidKey (palette.selectedKey);
}

void ProgressionPane::setMappedToC (bool on)
{
    mappedToC = on;
    mapSwitch.setToggleState (on, juce::dontSendNotification);
    rebuildSlots();
}

//==============================================================================
void ProgressionPane::rebuildSlots()
{
    const auto scale = scaleName().toStdString();
    const auto& scales = mup::mup_core::scaleNameToEnum();
    const auto found = scales.find (scale);
    // A scale missing from the table counts as non-heptatonic, so the palette gets no keys.
    nonHeptatonic = found == scales.end() || ! mup_is_scale_heptatonic (found->second);

    chordStrip.clear (false);

    // The piano's span comes from keyboardSpanForCScale whatever the key, so it keeps its keys
    // even when the palette has none.
    const auto [first, count] = mup::keyboardSpanForCScale();
    palette.firstNote = first;
    keyboard.setStartMidi (first);
    keyboard.setKeyCount (count);
    keyboard.rebuildKeyLists();

    // A non-heptatonic scale gives zero palette keys, and every piano key then stays disabled.
    const int n = nonHeptatonic ? 0 : count;
    palette.resetKeys (n, voicingContextKey());

    // The sound goes on; only what is held is forgotten.
    player.forgetHeldKeys (n);

    if (! nonHeptatonic)
    {
        const int keyPc = keyScaleBar.keyPc();
        const auto style = accidentalStyle().toStdString();
        const bool sevenths = keyScaleBar.includeSevenths();
        auto keys = mappedToC ? mup::buildKeyboardSlotsMappedToC (keyPc, scale, sevenths, style)
                              : mup::buildKeyboardSlots (keyPc, first, count, scale, sevenths, style);
        // Resizing guarantees exactly n entries whichever builder ran, truncating extras or
        // padding with default keys.
        keys.resize ((size_t) n);
        palette.paletteKeys = std::move (keys);
    }

    keyboard.setDisabledKeys (palette.notesNotLaidOut());
    updatePianoLabels();
    updateKeyHints();

    // Selects the first laid-out key that holds a chord; if none holds one, the selection stays as
    // resetKeys left it.
    for (int i = 0; i < palette.keyCount(); ++i)
        if (palette.isLaidOut (i) && palette.holdsChord (i))
        {
            palette.selectedKey = i;
            applySlotToStrip (i);
            break;
        }

    updatePianoVisuals();
    updateLockIndicators();
    refreshSuggestionPicker();
    repaint();
}

void ProgressionPane::applySlotToStrip (int index)
{
    loadSlotIntoStrip (index);
    refreshSuggestionPicker();
    relayoutStrip();
}

void ProgressionPane::loadSlotIntoStrip (int index)
{
    // Loading any key first leaves mirror mode, so the strip shows the palette's chord.
    leaveMirror();
    // An invalid index, such as -1, leaves the strip empty.
    if (! palette.isValidKey (index))
    {
        chordStrip.clear (false);
        return;
    }

    const auto i = (size_t) index;
    chordStrip.setAccidentalStyle (accidentalStyle(), false);
    chordStrip.setKey (keyName(), false);
    chordStrip.setScale (scaleName(), false);
    // Jazz symbols are always off in the strip here, whatever jazzSymbols holds.
    chordStrip.setUseJazzSymbols (false, false);
    chordStrip.setPreferredOctave (octavePreferred, false);
    chordStrip.setOctaveCorrectionSpeed (correctionSpeed, false);
    chordStrip.setSaved (palette.savedFlags[i], false);
    chordStrip.setLocked (palette.lockedFlags[i], false);

    const auto& key = palette.paletteKeys[i];
    if (! key.root.empty())
    {
        chordStrip.setChord (key.root, key.quality, {}, keyName(), scaleName(), 0, false);
        // A saved voicing is used only while the key is saved or locked; otherwise the remembered
        // voicing index, if any, is used; otherwise the strip keeps setChord's default.
        const bool kept = palette.savedFlags[i] || palette.lockedFlags[i];
        if (kept && palette.savedVoicings[i])
        {
            const auto& voicing = *palette.savedVoicings[i];
            chordStrip.restoreVoicing (voicing.inversionStep, voicing.baseOctave, false);
            chordStrip.setVoicingIndex (voicing.voicingIndex, false);
        }
        else if (palette.voicingIndexMemo[i])
        {
            chordStrip.setVoicingIndex (*palette.voicingIndexMemo[i], false);
        }
        chordStrip.setDegreeLabel (key.functionLabel);
    }
    else
    {
        chordStrip.clear (false);
    }
}

void ProgressionPane::relayoutStrip()
{
    // The pane's layout is recomputed first, then the strip lays out its own children in its new
    // bounds.
    resized();
    chordStrip.resized();
}

void ProgressionPane::selectKey (int index, bool play)
{
    // Ignores any index that is not laid out, including -1.
    if (! palette.isLaidOut (index))
        return;
    palette.selectedKey = index;
    // Without sound, the strip, picker and piano are updated at once.
    if (! play)
    {
        applySlotToStrip (index);
        updatePianoVisuals();
        return;
    }

    // The chord goes to the owner before the strip, the suggestions and the piano are redrawn.
    const SafePointer<ProgressionPane> alive (this);
    soundFirst ([this, index] {
        loadSlotIntoStrip (index);
        playSelectedKey();
    });
    // The action can run owner hooks that delete this pane, so nothing further is touched when it
    // is gone.
    if (alive == nullptr)
        return;
    refreshSuggestionPicker();
    relayoutStrip();
    updatePianoVisuals();
}

void ProgressionPane::soundFirst (const std::function<void()>& action)
{
    const SafePointer<ProgressionPane> alive (this);
    // The strip's display is held while the action runs; the guard releases it even if the action
    // throws, but only while the pane still exists.
    chordStrip.holdDisplay();
    const juce::ScopeGuard redrawAfterwards { [this, alive] {
        if (alive != nullptr)
            chordStrip.releaseDisplay();
    } };
    action();
}

void ProgressionPane::lookAndFeelChanged()
{
    // The tiles keep the colour they were given: a new theme gives their functions new ones.
    pianoDisplay.showLabels (jazzSymbols);
}

//==============================================================================
void ProgressionPane::updatePianoLabels()
{
    pianoDisplay.showLabels (jazzSymbols);
    notePaletteEdit();
}

void ProgressionPane::updateKeyHints()
{
    pianoDisplay.showKeyHints (keybindsShown);
}

void ProgressionPane::updatePianoVisuals()
{
    // The selection highlight is hidden while a chord is mirrored, with no valid selection, or
    // when the palette has no keys.
    const bool selectionShown = ! mirror.isShowing() && hasValidSelection() && ! nonHeptatonic;
    pianoDisplay.showHighlights ({ mappedToC, chordStrip.showScaleOnFret12(), selectionShown });
    updatePlayingTile();
}

void ProgressionPane::updatePlayingTile()
{
    // The playing tile shows only while the player sounds and the selection highlight's conditions
    // also hold.
    pianoDisplay.showPlayingTile (player.isSounding() && ! mirror.isShowing() && hasValidSelection() && ! nonHeptatonic);
}

void ProgressionPane::updateLockIndicators()
{
    pianoDisplay.showMarks();
    notePaletteEdit();
}

void ProgressionPane::refreshSuggestionPicker()
{
    // While a drag is active the refresh is deferred; dragOperationEnded runs it once the drag
    // ends.
    if (juce::DragAndDropContainer::isDragAndDropActive())
    {
        pickerRefreshPending = true;
        return;
    }
    if (! nonHeptatonic && palette.keyCount() > 0)
    {
        suggestionPicker.setKey (keyScaleBar.keyPc(), keyScaleBar.scalePcs());
        // With no valid selection, suggestions are made for key 0.
        suggestionPicker.setSuggestions (keyEdits.suggestionsFor (hasValidSelection() ? palette.selectedKey : 0),
                                         jazzSymbols);
    }
    else
    {
        suggestionPicker.clear();
    }
}

//==============================================================================
void ProgressionPane::handleStripNotes (const juce::StringArray& notes, juce::Colour colour)
{
    // The chips take the chord's function, not its colour of the moment, so a theme change
    // recolours them.
    keyScaleBar.scaleNotesField.setHighlight (notes, chordStrip.shownFunction());
    if (onChordNotes)
        onChordNotes (notes, colour);
}

void ProgressionPane::handleStripLeftHanded (bool leftHanded)
{
    // Same as setLeftHanded, plus the owner's notification, because this change started in the
    // strip.
    auto options = mup::getFretViewOptions();
    options.mirrored = leftHanded ? 1 : 0;
    chordStrip.setFretViewOptions (options, false);
    mup::setFretViewOptions (options);
    if (onLeftHandedChanged)
        onLeftHandedChanged (leftHanded);
}

//==============================================================================
void ProgressionPane::mouseDown (const juce::MouseEvent&)
{
    // A click anywhere on the pane takes focus, so keyPressed receives computer keys.
    grabKeyboardFocus();
}

void ProgressionPane::visibilityChanged()
{
    if (isShowing())
        grabKeyboardFocus();
}

void ProgressionPane::paint (juce::Graphics& g)
{
    // All shadows are drawn before any card, so no shadow falls across a neighbouring card.
    g.fillAll (MUPColors::COLOR_WINDOW);
    const juce::Rectangle<int> cards[] = { topCard, stripCard, pickerCard };
    g.setColour (MUPColors::COLOR_BORDER);
    for (const auto& area : cards)
        if (! area.isEmpty())
            g.fillRect (area.translated (kCardShadowOffset, kCardShadowOffset));
    for (const auto& area : cards)
        if (! area.isEmpty())
            card::drawCard (g, area.toFloat());
    if (! titleBox.isEmpty())
        card::drawTitle (g, kTitle, titleBox.toFloat());
}

void ProgressionPane::paintOverChildren (juce::Graphics& g)
{
    // Over the piano, which fills the card: without keys the message is what the card is for.
    if (nonHeptatonic)
    {
        const juce::String text ("Heptatonic Scales Only");
        const auto font = getDefaultFont (kNoKeysFontSize).boldened();
        // A card-coloured plate keeps the text readable over black and white keys alike.
        const int plateWidth = std::min (topCard.getWidth(), font.getStringWidth (text) + kNoKeysPlatePadding);
        const int plateHeight = std::min (topCard.getHeight(), kNoKeysPlateHeight);
        const auto plate = topCard.withSizeKeepingCentre (plateWidth, plateHeight);
        card::drawCard (g, plate.toFloat());
        g.setColour (MUPColors::COLOR_TEXT_DIM);
        g.setFont (font);
        g.drawFittedText (text, plate, juce::Justification::centred, 1, 1.0f);
    }
}

void ProgressionPane::resized()
{
    using namespace controls;

    const int width = getWidth();
    // The height is floored at kPageMargin, so the card arithmetic below never starts from less.
    const int height = std::max (getHeight(), kPageMargin);
    const int cardWidth = std::max (width - 2 * kPageMargin, 0);
    const int cardInnerWidth = std::max (width - 2 * (kPageMargin + kCardMargin), 0);

    // The piano's keys keep their proportions: its height follows the width of a white key.
    int whiteKeys = 0;
    // Counts the palette keys whose pitch class is a white key.
    for (const auto& key : palette.paletteKeys)
        if (((kWhiteKeyPitchClasses >> (key.pitchClass % 12)) & 1) != 0)
            ++whiteKeys;
    // With fewer than two white keys, including an empty palette, the divisor becomes 1 and never
    // zero.
    if (whiteKeys < 2)
        whiteKeys = 1;
    const float whiteKeyWidth = (float) (width - 2 * (kPageMargin + kCardMargin)) / (float) whiteKeys;
    // An inner width of 700 over 14 white keys gives 50 per key and a piano 200 high; 100 per key
    // would give 400, which is capped at 352.
    const int pianoHeight = std::min ((int) std::nearbyint (whiteKeyWidth * kPianoKeyAspect), kMaxPianoHeight);

    // The height the piano leaves goes to the picker in whole rows of tiles.
    const int besidePiano = height - pianoHeight;
    // At a height of 1000 and a piano of 352, 648 remains; that exceeds 528, so floor((648 − 465)
    // / 64) = 2 extra rows and a picker of 188 + 128 = 316. At 528 or less, no rows are added.
    const int extraPickerRows = besidePiano <= kPickerRowsFrom
                                    ? 0
                                    : (int) std::floor ((besidePiano - kPickerRowsOrigin) / (double) kPickerRowHeight);
    const int pickerHeight = kPickerHeight + kPickerRowHeight * extraPickerRows;

    // The cards from the bottom up: picker, strip, and the piano's card with what is left.
    const int available = height - kPageMargin;
    // The picker never exceeds the height available above the bottom margin.
    const int pickerCardHeight = std::min (available, pickerHeight);
    pickerCard = { kPageMargin, available - pickerCardHeight, cardWidth, pickerCardHeight };

    // Each card sits a gap above the one below it and is clamped at 0, so a short pane gets empty
    // strip or top cards, which paint skips.
    int bottom = std::max (pickerCard.getY() - kPageGap, 0);
    const int stripCardHeight = std::min (bottom, kStripHeight);
    stripCard = { kPageMargin, bottom - stripCardHeight, cardWidth, stripCardHeight };
    bottom = std::max (stripCard.getY() - kPageGap, 0);
    topCard = { kPageMargin, 0, cardWidth, bottom };

    const auto inset = [] (juce::Rectangle<int> r) { return r.reduced (kCardMargin); };
    const auto innerHeight = [] (juce::Rectangle<int> r) { return std::max (r.getHeight() - 2 * kCardMargin, 0); };
    // Both lower cards' contents are centred at the full inner width and the card's inner height.
    suggestionPicker.setBounds (inset (pickerCard).withSizeKeepingCentre (cardInnerWidth, innerHeight (pickerCard)));
    chordStrip.setBounds (inset (stripCard).withSizeKeepingCentre (cardInnerWidth, innerHeight (stripCard)));

    // The piano card's top row: title, preset bar from the left; map switch, Print and Stop from
    // the right. The piano fills the card below the title band.
    auto top = inset (topCard);
    const int rowHeight = std::min (top.getHeight(), kTitleRowHeight);
    auto row = top.withHeight (rowHeight);
    const int titleWidth = (int) std::round (card::captionWidth (kTitle)) + kTitlePadding;
    titleBox = { top.getX(), top.getY(), std::min (top.getWidth(), titleWidth), rowHeight };

    // Widths are clamped to what the row has left, so a crowded row shrinks controls to nothing
    // rather than overlapping them.
    auto place = [&row] (juce::Component& c, int w, int h, bool fromRight) {
        w = std::clamp (w, 0, std::max (row.getWidth(), 0));
        auto slot = fromRight ? row.removeFromRight (w) : row.removeFromLeft (w);
        c.setBounds (slot.withSizeKeepingCentre (slot.getWidth(), std::min (h, slot.getHeight())));
    };
    auto gap = [&row] (int w, bool fromRight) {
        w = std::clamp (w, 0, std::max (row.getWidth(), 0));
        fromRight ? row.removeFromRight (w) : row.removeFromLeft (w);
    };

    place (stop, stop.naturalWidth(), kControlHeight, true);
    gap (kButtonGap, true);
    place (print, print.naturalWidth(), kControlHeight, true);
    gap (kSwitchGap, true);
    place (mapSwitch, mapSwitch.naturalWidth(), kSwitchHeight, true);
    gap (kGroupGap, true);

    // The left-hand group starts after the title box, and never before the row's own left edge.
    row.setLeft (std::max (row.getX(), titleBox.getRight()));
    place (presetBox, kPresetBoxWidth, kControlHeight, false);
    gap (kGroupGap, false);
    // Gaps go only between buttons, not before the first one.
    bool firstButton = true;
    for (auto* button : { &load, &save, &saveAs, &newPreset, &remove, &transpose })
    {
        if (! firstButton)
            gap (kButtonGap, false);
        firstButton = false;
        place (*button, button->naturalWidth(), kControlHeight, false);
    }

    // The piano fills the card below the title band, which is capped at the card's height.
    const int band = std::min (top.getHeight(), kCardTitleBand);
    keyboard.setBounds (top.withTrimmedTop (band));
}

//==============================================================================
bool ProgressionPane::keyPressed (const juce::KeyPress& key)
{
    // Command shortcuts come first. Copy and paste act only with keys and no mirrored chord, but
    // are consumed either way so they never fall through to note keys.
    if (isCommandKey (key, 'P'))
    {
        printChordSheet();
        return true;
    }
    if (isCommandKey (key, 'C'))
    {
        if (! nonHeptatonic && ! mirror.isShowing())
            keyEdits.copyKey (palette.selectedKey);
        return true;
    }
    if (isCommandKey (key, 'V'))
    {
        if (! nonHeptatonic && ! mirror.isShowing())
            keyEdits.pasteKey (palette.selectedKey);
        return true;
    }
    // Space always releases playback and is consumed.
    if (key.getKeyCode() == juce::KeyPress::spaceKey)
    {
        releasePlayback();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::rightKey || key.getKeyCode() == juce::KeyPress::leftKey)
    {
        const int step = key.getKeyCode() == juce::KeyPress::rightKey ? 1 : -1;
        // While mirrored, inversion steps go to the owner; otherwise the strip cycles its own
        // inversion, sounding first.
        if (mirror.isShowing())
        {
            if (onInversionStep)
                onInversionStep (step);
        }
        else
        {
            soundFirst ([this, step] { chordStrip.cycleInversion (step, true); });
        }
        return true;
    }
    // Keybindings are tried before note keys, so a bound key never plays a palette key.
    if (handleKeybinding (key))
        return true;

    if (nonHeptatonic)
        return false;
    const int index = editableIndexForKeyCode (key.getKeyCode());
    if (index < 0)
        return false;
    // The key is selected and played only when the player accepts the press, but it is consumed
    // either way.
    if (player.pressComputerKey (index, key.getKeyCode()))
        selectKey (index, true);
    return true;
}

bool ProgressionPane::handleKeybinding (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    // The first matching binding wins. The down and up arrows also shift the octave. Stepping the
    // key by 11 modulo 12 moves down a semitone (0 becomes 11). A cycle_voicing binding is also
    // matched with Shift removed, so Shift with that binding cycles backward with a delta of -1.
    if (matchesBinding (key, "show_note_names"))
        chordStrip.setShowNoteNames (! chordStrip.showNoteNames(), true);
    else if (matchesBinding (key, "scale_fret12"))
        chordStrip.setShowScaleOnFret12 (! chordStrip.showScaleOnFret12(), true);
    else if (matchesBinding (key, "lock_chord"))
        stripEdits.toggleSelectedLock();
    else if (matchesBinding (key, "octave_down") || code == juce::KeyPress::downKey)
        soundFirst ([this] { chordStrip.cycleBaseOctave (-1, true); });
    else if (matchesBinding (key, "octave_up") || code == juce::KeyPress::upKey)
        soundFirst ([this] { chordStrip.cycleBaseOctave (1, true); });
    else if (matchesBinding (key, "prev_key"))
        keyScaleBar.setKeyPc ((keyScaleBar.keyPc() + 11) % 12, true);
    else if (matchesBinding (key, "next_key"))
        keyScaleBar.setKeyPc ((keyScaleBar.keyPc() + 1) % 12, true);
    else if (matchesBinding (key, "prev_scale"))
        keyScaleBar.cycleScale (-1, true);
    else if (matchesBinding (key, "next_scale"))
        keyScaleBar.cycleScale (1, true);
    else if (matchesBinding (key, "cycle_voicing")
             || (key.getModifiers().isShiftDown()
                 && matchesBinding (juce::KeyPress (code, key.getModifiers().withoutFlags (juce::ModifierKeys::shiftModifier),
                                                    key.getTextCharacter()),
                                    "cycle_voicing")))
        soundFirst ([this, delta = key.getModifiers().isShiftDown() ? -1 : 1] { chordStrip.cycleVoicing (delta, true); });
    else if (matchesBinding (key, "toggle_accidental"))
        keyScaleBar.setAccidentalStyle (keyScaleBar.accidentalStyle() == KeyScaleToolbar::AccidentalStyle::Flat
                                            ? KeyScaleToolbar::AccidentalStyle::Sharp
                                            : KeyScaleToolbar::AccidentalStyle::Flat,
                                        true);
    else
        return false;
    // Only keys matched by one of the branches above are consumed.
    return true;
}

void ProgressionPane::handlePianoKeyClick (int note)
{
    if (nonHeptatonic)
        return;
    // The MIDI note becomes a key index; selectKey ignores notes outside the laid-out keys.
    selectKey (note - palette.firstNote, true);
}

void ProgressionPane::midiNoteOn (int note, std::uint8_t)
{
    player.midiNoteOn (note);
}

void ProgressionPane::releasePlayback()
{
    // Any mirrored chord is ended before voices are released, so the strip returns to the palette.
    endMirror();
    player.release();
}

//==============================================================================
void ProgressionPane::showPerformanceChord (const juce::String& root, const juce::String& quality,
                                            const juce::StringArray& notes, const juce::String& key,
                                            const juce::String& scale, VoicingState voicing)
{
    // The mirror receives the chord together with the strip settings it should be shown with.
    mirror.show ({ root, quality, notes, key, scale, voicing }, { accidentalStyle(), octavePreferred, correctionSpeed });
    updatePianoVisuals();
    relayoutStrip();
}

void ProgressionPane::reshowMirroredChord()
{
    const auto chord = mirror.chord();
    showPerformanceChord (chord.root, chord.quality, chord.notes, chord.key, chord.scale, chord.voicing);
}

void ProgressionPane::restorePerformanceChord()
{
    // A no-op unless a chord is mirrored.
    if (! mirror.isShowing())
        return;
    endMirror();
}

void ProgressionPane::leaveMirror()
{
    mirror.leave();
}

void ProgressionPane::endMirror()
{
    if (! mirror.isShowing())
        return;
    leaveMirror();
    // After leaving the mirror, the strip shows the selected key if it is laid out, and is cleared
    // otherwise.
    if (palette.isLaidOut (palette.selectedKey))
        applySlotToStrip (palette.selectedKey);
    else
        chordStrip.clear (false);
    updatePianoVisuals();
    relayoutStrip();
}

void ProgressionPane::fillChordifyKeys (mup_chordify_map_t& map) const
{
    player.fillChordifyKeys (map, octavePreferred, correctionSpeed);
}

void ProgressionPane::mirrorRealtimeChord (int keyIndex, int step, int octave, const std::vector<int>& notes,
                                           bool playing)
{
    // A laid-out index becomes the selection and is loaded into the strip, with its voicing
    // restored only while playing; any index still updates the sounding state.
    if (palette.isLaidOut (keyIndex))
    {
        palette.selectedKey = keyIndex;
        applySlotToStrip (keyIndex);
        if (playing)
            chordStrip.restoreVoicing (step, octave, false);
    }
    player.mirrorSounding (playing, notes);
    updatePianoVisuals();
}

//==============================================================================
void ProgressionPane::showClearMenu (int index)
{
    if (nonHeptatonic)
        return;
    keyEdits.showClearMenu (index);
}

void ProgressionPane::handleTileDrop (int note, juce::Component* source)
{
    const auto* suggestion = suggestionPicker.suggestionForTile (source);
    // Drops of tiles the picker does not recognise are ignored.
    if (suggestion == nullptr)
        return;
    keyEdits.dropSuggestionOnKey (note, *suggestion);
}

void ProgressionPane::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&)
{
    keyboard.endTileDrag();
    if (pickerRefreshPending)
    {
        pickerRefreshPending = false;
        refreshSuggestionPicker();
    }
}

//==============================================================================
mup::ProgressionPreset ProgressionPane::captureCurrentPreset (const std::string& name) const
{
    // The preset takes the toolbar's current key, scale and sevenths together with the palette's
    // contents.
    return palette.capturePreset (name, keyName().toStdString(), scaleName().toStdString(),
                                  keyScaleBar.includeSevenths());
}

void ProgressionPane::applyPresetToSlots (const mup::ProgressionPreset& preset)
{
    try
    {
        // noteToPc can throw for a key that names no note.
        keyScaleBar.setKeyPc (mup::noteToPc (preset.key), false);
    }
    catch (const std::exception&)
    {
        // A key that is no note leaves the palette in its key.
    }
    // An empty scale keeps the current scale.
    if (! preset.scale.empty())
        keyScaleBar.setScaleName (preset.scale, false);
    keyScaleBar.setIncludeSevenths (preset.sevenths, false);

    // Rebuilt before placement, so cells land on the keys of the preset's key and scale.
    rebuildSlots();

    // Placement uses the rebuilt keys, their roles and the current mapping.
    const auto placement = mup::presetKeyPlacement (preset, palette.paletteKeys, palette.firstNote, currentKeyRoles(),
                                                    mappedToC);
    palette.applyPresetCells (preset, placement);

    updatePianoLabels();
    updateLockIndicators();
    updatePianoVisuals();
    refreshSuggestionPicker();
    repaint();
}

//==============================================================================
PaletteState ProgressionPane::capturePaletteState() const
{
    PaletteState s;
    s.keyPc = keyScaleBar.keyPc();
    s.scaleName = scaleName();
    s.sevenths = keyScaleBar.includeSevenths();
    s.accidentalStyle = keyScaleBar.accidentalStyle() == KeyScaleToolbar::AccidentalStyle::Flat ? 1 : 0;
    s.mappedToC = mappedToC;
    s.paletteKeys = palette.paletteKeys;
    s.savedVoicings = palette.savedVoicings;
    s.voicingIndexMemo = palette.voicingIndexMemo;
    s.savedFlags = palette.savedFlags;
    s.lockedFlags = palette.lockedFlags;
    s.savedVoicingsByContext = palette.savedVoicingsByContext;
    s.voicingIndexMemoByContext = palette.voicingIndexMemoByContext;
    // A mirrored chord records no selection (-1), so undoing back to this state restores none.
    s.selectedKey = mirror.isShowing() ? -1 : palette.selectedKey;
    return s;
}

void ProgressionPane::applyPaletteState (const PaletteState& s)
{
    // Playback is released first, so no voices from the old state keep sounding.
    releasePlayback();

    const auto style = s.accidentalStyle == 1 ? KeyScaleToolbar::AccidentalStyle::Flat
                                              : KeyScaleToolbar::AccidentalStyle::Sharp;
    if (keyScaleBar.accidentalStyle() != style)
    {
        // With an owner hook, the owner sets the accidental style for everything; otherwise only
        // the toolbar changes.
        if (requestUseFlats)
            requestUseFlats (s.accidentalStyle == 1);
        else
            keyScaleBar.setAccidentalStyle (style, true);
    }

    mappedToC = s.mappedToC;
    mapSwitch.setToggleState (mappedToC, juce::dontSendNotification);

    // Compared before the setters below, which run without notification.
    const bool changed = keyScaleBar.keyPc() != s.keyPc || keyScaleBar.scaleName() != s.scaleName
                         || keyScaleBar.includeSevenths() != s.sevenths;
    keyScaleBar.setIncludeSevenths (s.sevenths, false);
    keyScaleBar.setScaleName (s.scaleName, false);
    keyScaleBar.setKeyPc (s.keyPc, false);

    // Either way the slots are rebuilt exactly once; the hook path lets a reassigned
    // onSelectionChanged see the change.
    if (changed && keyScaleBar.onSelectionChanged)
        keyScaleBar.onSelectionChanged();
    else
        rebuildSlots();

    // Per-key arrays are restored only if the rebuilt palette has the same number of keys; the
    // per-context maps are restored regardless.
    if (palette.keyCount() == (int) s.paletteKeys.size())
    {
        palette.paletteKeys = s.paletteKeys;
        palette.savedVoicings = s.savedVoicings;
        palette.voicingIndexMemo = s.voicingIndexMemo;
        palette.savedFlags = s.savedFlags;
        palette.lockedFlags = s.lockedFlags;
    }
    palette.savedVoicingsByContext = s.savedVoicingsByContext;
    palette.voicingIndexMemoByContext = s.voicingIndexMemoByContext;
    // The context is recomputed from the restored toolbar and mapping state.
    palette.voicingContext = voicingContextKey();

    keyboard.setDisabledKeys (palette.notesNotLaidOut());
    // The selection and strip are cleared, then the saved selection is restored only if that key
    // is still laid out.
    palette.selectedKey = -1;
    chordStrip.clear (false);
    if (palette.isLaidOut (s.selectedKey))
    {
        palette.selectedKey = s.selectedKey;
        applySlotToStrip (s.selectedKey);
    }
    updatePianoLabels();
    updateKeyHints();
    updateLockIndicators();
    updatePianoVisuals();
    refreshSuggestionPicker();
    repaint();
}

//==============================================================================
mup::chords::ChordSheet ProgressionPane::chordSheet() const
{
    mup::chords::ChordSheet sheet;
    if (const auto* preset = presetBar.selectedPreset())
        sheet.title = preset->name;
    sheet.subtitle = (keyName() + " " + scaleName()).toStdString();
    sheet.leftHanded = mup::getFretViewOptions().mirrored != 0;
    sheet.firstKeyNote = palette.firstNote;

    // Legends are sized to every key; keys without a chord keep a default legend and add no entry.
    sheet.keys.resize ((size_t) palette.keyCount());
    for (int i = 0; i < palette.keyCount(); ++i)
    {
        const auto& key = palette.paletteKeys[(size_t) i];
        if (key.root.empty())
            continue;
        // An empty or "M" quality adds no suffix, so a C major key is labelled just "C".
        const auto qualityText = key.quality.empty() || key.quality == "M"
                                     ? std::string()
                                     : mup::getQualityDisplay (key.quality, jazzSymbols);
        const auto label = key.root + qualityText;
        const auto roman = pianoDisplay.numeralOf (i).toStdString();
        const int function = pianoDisplay.harmonicFunctionOf (i);
        const auto colour = ChordHeader::functionColour ((ChordHeader::Function) function);
        auto& legend = sheet.keys[(size_t) i];
        legend.label = label;
        legend.roman = roman;
        legend.colour = colour;

        // A key with no effective voicing uses voicing 0.
        const int voicing = palette.effectiveVoicingIndex (i).value_or (0);
        // The harmonic function is clamped to 0 through 3 before it indexes kRoles.
        sheet.entries.push_back (mup::chords::makeChordSheetEntry (
            key.root, key.quality, voicing, label, roman, ChordDetails::kRoles[std::clamp (function, 0, 3)].toStdString(),
            colour, accidentalStyle().toStdString()));
    }
    // Duplicate chords are removed only after every key has added its entry.
    mup::chords::removeDuplicateChords (sheet);
    return sheet;
}

void ProgressionPane::printChordSheet()
{
    mup::chords::exportChordSheet (chordSheet());
}

} // namespace mup::ui
