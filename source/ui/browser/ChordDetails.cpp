// The chord details panel: its children, how they are wired to the state, the state operations
// with their notification rules, key hints, tooltips and colours. Labels and figures are in
// ChordDetailsDisplay.cpp, layouts and painting in ChordDetailsLayout.cpp.
#include "ui/browser/ChordDetails.h"

#include "core/MusicTheory.h"
#include "persistence/KeybindMap.h"
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"

namespace mup::ui
{

namespace
{

juce::String keyDisplay (const char* actionId)
{
    return KeybindMap::instance().keyDisplay (actionId);
}

juce::String keyHintSuffix (const char* actionId)
{
    return KeybindMap::instance().keyHintSuffix (actionId);
}

} // namespace

//==============================================================================
ChordDetails::ChordDetails()
{
    setUpChildren();
    wireControls();

    for (auto* label : { &degree, &nameText, &notesText, &hover, &shape })
        label->setInterceptsMouseClicks (false, false);
    degree.setJustificationType (juce::Justification::centredLeft);
    nameText.setJustificationType (juce::Justification::centredLeft);
    notesText.setJustificationType (juce::Justification::centredRight);
    hover.setJustificationType (juce::Justification::centredRight);
    shape.setJustificationType (juce::Justification::centredLeft);
    for (auto* stepper : { &inversionControls, &octaveControls, &voicingControls })
    {
        stepper->tag.setJustificationType (juce::Justification::centredLeft);
        stepper->value.setJustificationType (juce::Justification::centred);
        stepper->value.setMinimumHorizontalScale (1.0f);
        stepper->value.setInterceptsMouseClicks (false, false);
    }

    rootBox.setComponentID ("rootCombo");
    qualityBox.setComponentID ("qualityCombo");
    rootBox.setWantsKeyboardFocus (false);
    qualityBox.setWantsKeyboardFocus (false);
    rootBox.onChange = [this] { handleRootComboChange(); };
    qualityBox.onChange = [this] { handleQualityComboChange(); };
    populateRootCombo();
    populateQualityCombo();

    save.setVisible (false);
    lock.setVisible (false);
    save.onClick = [this] { handleSaveClick(); };
    lock.onClick = [this] { handleLockClick(); };
    lock.onRightClick = [this] { showLockMenu(); };

    keyboard.setScrollRange (24, 8);
    keyboard.setViewportMode (mup::PianoWidget::ViewportMode::Fixed);
    keyboard.defaultStartMidi = 60;
    keyboard.setStartMidi (60);
    keyboard.clicksEnabled = false;

    box.setViewOptions ({ 1, 0 });
    box.setAccidentalStyle ("flat");
    box.setClickEnabled (false);
    box.editable = false;
    neckView.setViewOptions ({ 0, 0 });
    neckView.setAccidentalStyle ("flat");
    neckView.setMode (labelMode);
    neckView.setClickEnabled (false);

    setShowNoteNames (true, false);
    showScale.setToggleState (scaleShown, juce::dontSendNotification);
    setChord ("C", "M", { "C4", "E4", "G4" }, "C", "Major", 0, false);
    refreshKeybindTexts();
    applyThemeColours();
    repaintHeaderSection();
    KeybindMap::instance().addChangeListener (this);
}

ChordDetails::~ChordDetails()
{
    KeybindMap::instance().removeChangeListener (this);
}

void ChordDetails::setUpChildren()
{
    addAndMakeVisible (degree);
    addAndMakeVisible (nameText);
    addAndMakeVisible (notesText);
    for (auto* stepper : { &inversionControls, &octaveControls, &voicingControls })
    {
        addAndMakeVisible (stepper->tag);
        addAndMakeVisible (stepper->previous);
        addAndMakeVisible (stepper->value);
        addAndMakeVisible (stepper->next);
    }
    addAndMakeVisible (fretView);
    addChildComponent (leftHanded);
    addAndMakeVisible (showNotes);
    addAndMakeVisible (showScale);
    addAndMakeVisible (hover);
    addAndMakeVisible (shape);
    addAndMakeVisible (keyboard);
    addChildComponent (box);
    addAndMakeVisible (neckView);
    addChildComponent (save);
    addChildComponent (lock);
    addChildComponent (header);
    header.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (rootBox);
    addAndMakeVisible (qualityBox);
}

void ChordDetails::wireControls()
{
    inversionControls.previous.onClick = [this] { cycleInversion (-1, true); };
    inversionControls.next.onClick = [this] { cycleInversion (1, true); };
    octaveControls.previous.onClick = [this] { cycleBaseOctave (-1, true); };
    octaveControls.next.onClick = [this] { cycleBaseOctave (1, true); };
    voicingControls.previous.onClick = [this] { stepGuitarVoicing (-1); };
    voicingControls.next.onClick = [this] { stepGuitarVoicing (1); };
    showNotes.onClick = [this] { setShowNoteNames (showNotes.getToggleState(), true); };
    showScale.onClick = [this] { handleShowScaleClick(); };
    fretView.onClick = [this] { toggleFretDiagram (false); };
    leftHanded.onClick = [this] { handleLeftHandedClick(); };

    neckView.onHoverNote = [this] (const juce::String& note) { updateFretHoverLabel (note); };
    box.onHoverNote = [this] (juce::String note) { updateFretHoverLabel (note); };

    // Tooltips name the keys bound when the panel is made; the tags' badges follow rebinding.
    voicingControls.previous.setTooltip ("Previous guitar voicing (Shift+" + keyDisplay ("cycle_voicing") + ")");
    voicingControls.next.setTooltip ("Next guitar voicing" + keyHintSuffix ("cycle_voicing"));
    inversionControls.previous.setTooltip ("Previous inversion" + keyHintSuffix ("inversion_down"));
    inversionControls.next.setTooltip ("Next inversion" + keyHintSuffix ("inversion_up"));
    octaveControls.previous.setTooltip ("Lower chord octave" + keyHintSuffix ("octave_down"));
    octaveControls.next.setTooltip ("Raise chord octave" + keyHintSuffix ("octave_up"));
    showNotes.setTooltip ("Toggle note name display on fretboard" + keyHintSuffix ("show_note_names"));
    showScale.setTooltip ("Toggle scale display on fretboard" + keyHintSuffix ("scale_fret12"));
    leftHanded.setTooltip ("Mirror the fretboards for left-handed players" + keyHintSuffix ("handedness"));
}

//==============================================================================
void ChordDetails::notifyDetailsChanged()
{
    if (onDetailsChanged)
        onDetailsChanged();
}

void ChordDetails::finishVoicingChange (bool changed, bool notify)
{
    if (! changed)
        return;
    updatePianoHighlights();
    refreshLabels();
    if (notify)
        notifyDetailsChanged();
}

void ChordDetails::setChord (const juce::String& newRoot, const juce::String& newQuality, const juce::StringArray&,
                             const juce::String& newKey, const juce::String& newScale, int newVoicingIndex, bool notify)
{
    model.setChord (newRoot, newQuality, newKey, newScale, newVoicingIndex);
    applyVoicingToFretDiagram();
    updatePianoHighlights();
    refreshLabels();
    updateComboSelection();
    if (notify)
        notifyDetailsChanged();
}

void ChordDetails::clear (bool notify)
{
    model.clear();
    explicitDegree.reset();
    neckView.clearDots();
    box.clearDots();
    shape.setText ({}, juce::dontSendNotification);
    refreshLabels();
    updateComboSelection();
    updatePianoHighlights();
    if (notify)
        notifyDetailsChanged();
}

void ChordDetails::setKey (const juce::String& newKey, bool notify)
{
    if (! model.setKey (newKey))
        return;
    refreshLabels();
    updatePianoHighlights();
    if (notify)
        notifyDetailsChanged();
}

void ChordDetails::setScale (const juce::String& newScale, bool notify)
{
    if (! model.setScale (newScale))
        return;
    refreshLabels();
    updatePianoHighlights();
    if (notify)
        notifyDetailsChanged();
}

void ChordDetails::setAccidentalStyle (const juce::String& style, bool notify)
{
    if (! model.setAccidentalStyle (style))
        return;
    neckView.setAccidentalStyle (model.accidentalStyle());
    box.setAccidentalStyle (model.accidentalStyle());
    refreshLabels();
    populateRootCombo();
    updateComboSelection();
    updatePianoHighlights();
    if (notify)
        notifyDetailsChanged();
}

void ChordDetails::setDegreeLabel (const juce::String& label)
{
    if (label.isNotEmpty())
        explicitDegree = label;
    else
        explicitDegree.reset();
    refreshLabels();
}

void ChordDetails::setUseJazzSymbols (bool on, bool notify)
{
    if (on == jazzSymbols)
        return;
    jazzSymbols = on;
    refreshLabels();
    if (notify)
        notifyDetailsChanged();
}

void ChordDetails::setAutoInversions (bool on, bool notify)
{
    finishVoicingChange (model.setAutoInversions (on), notify);
}

void ChordDetails::setSharedAutoInversionState (AutoInversionState* state)
{
    model.setSharedAutoInversionState (state);
}

void ChordDetails::setSaved (bool shouldBeSaved, bool notify)
{
    save.setToggleState (shouldBeSaved, juce::dontSendNotification);
    finishVoicingChange (model.setSaved (shouldBeSaved), notify);
}

void ChordDetails::setLocked (bool shouldBeLocked, bool notify)
{
    if (shouldBeLocked == model.isLocked() && lock.getToggleState() == shouldBeLocked)
        return;
    model.setLocked (shouldBeLocked);
    if (shouldBeLocked)
        save.setToggleState (true, juce::dontSendNotification);
    lock.setToggleState (shouldBeLocked, juce::dontSendNotification);
    updatePianoHighlights();
    refreshLabels();
    if (notify)
        notifyDetailsChanged();
}

void ChordDetails::setPreferredOctave (int octave, bool notify)
{
    if (! model.setPreferredOctave (octave))
        return;
    if (! isEmpty())
    {
        updatePianoHighlights();
        refreshLabels();
    }
    if (notify)
        notifyDetailsChanged();
}

void ChordDetails::setOctaveCorrectionSpeed (float speed, bool)
{
    if (model.setOctaveCorrectionSpeed (speed) && ! isEmpty())
    {
        updatePianoHighlights();
        refreshLabels();
    }
}

void ChordDetails::setInversion (int newInversion, bool notify)
{
    finishVoicingChange (model.setInversion (newInversion), notify);
}

void ChordDetails::cycleInversion (int delta, bool notify)
{
    finishVoicingChange (model.cycleInversion (delta), notify);
}

void ChordDetails::restoreVoicing (int step, int octave, bool notify)
{
    finishVoicingChange (model.restoreVoicing (step, octave), notify);
}

void ChordDetails::cycleBaseOctave (int delta, bool notify)
{
    finishVoicingChange (model.cycleBaseOctave (delta), notify);
}

void ChordDetails::setVoicingPosition (float position, bool notify)
{
    finishVoicingChange (model.setVoicingPosition (position), notify);
}

void ChordDetails::setVoicingIndex (int index, bool notify)
{
    if (! model.setVoicingIndex (index))
        return;
    applyVoicingToFretDiagram();
    refreshLabels();
    if (notify)
        notifyDetailsChanged();
}

void ChordDetails::cycleVoicing (int delta, bool notify)
{
    if (! model.cycleVoicing (delta))
        return;
    applyVoicingToFretDiagram();
    refreshLabels();
    if (notify)
        notifyDetailsChanged();
}

void ChordDetails::stepGuitarVoicing (int delta)
{
    if (model.isLocked() || model.voicingCount() == 0)
        return;
    model.cycleVoicing (delta);
    applyVoicingToFretDiagram();
    refreshLabels();
    notifyDetailsChanged();
}

void ChordDetails::canonicalizeInversionStep()
{
    model.canonicalizeInversionStep();
}

void ChordDetails::setShowNoteNames (bool show, bool notify)
{
    const bool changed = show != noteNamesShown;
    labelMode = show ? "note" : "fret";
    noteNamesShown = show;
    showNotes.setToggleState (show, juce::dontSendNotification);
    if (neckView.getMode() != labelMode)
        neckView.setMode (labelMode);
    if (box.getMode() != labelMode)
        box.setMode (labelMode);
    updatePianoHighlights();
    if (changed && notify)
        notifyDetailsChanged();
}

void ChordDetails::setFretMode (const juce::String& mode, bool notify)
{
    if (mode == "fret" || mode == "note")
    {
        labelMode = mode;
        neckView.setMode (mode);
        box.setMode (mode);
        noteNamesShown = mode == "note";
        showNotes.setToggleState (noteNamesShown, juce::dontSendNotification);
    }
    updatePianoHighlights();
    if (notify)
        notifyDetailsChanged();
}

void ChordDetails::setShowScaleOnFret12 (bool show, bool notify)
{
    if (show == scaleShown)
        return;
    scaleShown = show;
    showScale.setToggleState (show, juce::dontSendNotification);
    updatePianoHighlights();
    if (notify)
        notifyDetailsChanged();
}

//==============================================================================
// Controls.

void ChordDetails::handleRootComboChange()
{
    if (updatingControls)
        return;
    if (model.isLocked())
    {
        updateComboSelection();
        return;
    }
    const juce::Component::SafePointer<ChordDetails> alive (this);
    if (rootBox.getSelectedId() <= 1)
    {
        clear (true);
        if (alive != nullptr && onChordEdited)
            onChordEdited ({}, {});
        return;
    }
    const auto text = rootBox.getText();
    if (text == model.root())
        return;
    const auto chordQuality = model.quality();
    setChord (text, chordQuality, {}, model.key(), model.scale(), 0, true);
    if (alive != nullptr && onChordEdited)
        onChordEdited (text, chordQuality);
}

void ChordDetails::handleQualityComboChange()
{
    if (updatingControls)
        return;
    if (model.isLocked())
    {
        updateComboSelection();
        return;
    }
    const juce::Component::SafePointer<ChordDetails> alive (this);
    if (qualityBox.getSelectedId() <= 1)
    {
        clear (true);
        if (alive != nullptr && onChordEdited)
            onChordEdited ({}, {});
        return;
    }
    const auto text = qualityBox.getText();
    if (text == model.quality())
        return;
    const auto chordRoot = model.root();
    setChord (chordRoot, text, {}, model.key(), model.scale(), 0, true);
    if (alive != nullptr && onChordEdited)
        onChordEdited (chordRoot, text);
}

void ChordDetails::handleSaveClick()
{
    if (model.isLocked())
    {
        // A locked voicing is always saved.
        save.setToggleState (true, juce::dontSendNotification);
        return;
    }
    const bool nowSaved = save.getToggleState();
    finishVoicingChange (model.setSaved (nowSaved), false);
    if (onSavedChanged)
        onSavedChanged (nowSaved);
}

void ChordDetails::handleLockClick()
{
    const bool nowLocked = lock.getToggleState(); // the button has already turned
    const juce::Component::SafePointer<ChordDetails> alive (this);
    setLocked (nowLocked, false);
    if (alive != nullptr && onLockChanged)
        onLockChanged (nowLocked);
}

void ChordDetails::showLockMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, "Lock All");
    menu.addItem (2, "Unlock All");
    const juce::Component::SafePointer<ChordDetails> alive (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(), [alive] (int result) {
        if (alive == nullptr || result == 0 || ! alive->onLockAll)
            return;
        alive->onLockAll (result == 1);
    });
}

void ChordDetails::handleLeftHandedClick()
{
    auto options = fretViewOptions();
    options.mirrored = leftHanded.getToggleState() ? 1 : 0;
    const juce::Component::SafePointer<ChordDetails> alive (this);
    setFretViewOptions (options, true);
    if (alive != nullptr && onLeftHandedChanged)
        onLeftHandedChanged (options.mirrored != 0);
}

void ChordDetails::handleShowScaleClick()
{
    const bool show = showScale.getToggleState();
    if (show == scaleShown)
        return;
    scaleShown = show;
    updatePianoHighlights();
    notifyDetailsChanged();
}

void ChordDetails::refreshKeybindTexts()
{
    const auto hint = [this] (const juce::String& text) { return keybindsShown ? text : juce::String(); };
    inversionControls.tag.setNameAndHint ("Inversion", hint (keyDisplay ("inversion_down") + " " + keyDisplay ("inversion_up")));
    octaveControls.tag.setNameAndHint ("Octave", hint (keyDisplay ("octave_down") + " " + keyDisplay ("octave_up")));
    voicingControls.tag.setNameAndHint ("Guitar Voicing", hint (keyDisplay ("cycle_voicing")));
    showNotes.setKeyHint (hint (keyDisplay ("show_note_names")));
    // Unbound, the scale switch shows no badge rather than the "-" of an unbound key.
    const bool scaleKeyBound = KeybindMap::instance().get ("scale_fret12").isValid();
    showScale.setKeyHint (scaleKeyBound ? hint (keyDisplay ("scale_fret12")) : juce::String());
    refreshFretViewButton();
}

void ChordDetails::refreshFretViewButton()
{
    const auto key = keyDisplay ("fret_diagram");
    fretView.setButtonText (keybindsShown ? "Fret View [" + key + "]" : juce::String ("Fret View"));
    fretView.setTooltip (neckActive ? "Switch to 5-fret chord diagram (" + key + ")"
                                    : "Switch to 12-fret neck view (" + key + ")");
}

void ChordDetails::setShowKeybinds (bool show, bool)
{
    if (show == keybindsShown)
        return;
    keybindsShown = show;
    refreshKeybindTexts();
    layoutPanel();
}

void ChordDetails::setLockVisible (bool visible)
{
    if (visible == lockVisible)
        return;
    lockVisible = visible;
    save.setVisible (visible);
    lock.setVisible (visible);
    layoutPanel();
}

void ChordDetails::applyThemeColours()
{
    const auto font = getDefaultFont (14.0f).boldened();
    for (auto* stepper : { &inversionControls, &octaveControls, &voicingControls })
    {
        stepper->tag.setFont (font);
        stepper->value.setFont (font);
        stepper->value.setColour (juce::Label::textColourId, MUPColors::COLOR_TEXT);
    }
    for (auto* toggle : { &leftHanded, &showNotes, &showScale })
    {
        toggle->setColour (juce::ToggleButton::textColourId, MUPColors::COLOR_TEXT);
        toggle->setColour (juce::ToggleButton::tickColourId, MUPColors::COLOR_ACCENT);
        toggle->setColour (juce::ToggleButton::tickDisabledColourId, MUPColors::COLOR_CHORD_BORDER);
    }
}

void ChordDetails::repaintHeaderSection()
{
    hover.repaint();
    degree.repaint();
    nameText.repaint();
    notesText.repaint();
    if (! headerBounds.isEmpty())
        repaint (headerBounds);
}

void ChordDetails::lookAndFeelChanged()
{
    applyThemeColours();
    repaintHeaderSection();
}

void ChordDetails::colourChanged()
{
    applyThemeColours();
    repaintHeaderSection();
}

void ChordDetails::visibilityChanged()
{
    if (isVisible())
        refreshKeybindTexts();
}

void ChordDetails::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refreshKeybindTexts();
}

} // namespace mup::ui
