/*
 * Shows one chord as a JUCE component: a model holds the chord's root, quality, key, scale,
 * voicing, lock and save state, and child groups (heading, steppers and switches, selects, piano,
 * guitar figures) display it. Setters change the model first and, when it reports a change,
 * refresh labels, piano highlights, fret figure and selects, calling onDetailsChanged only when
 * told to notify. While the display is held those refreshes and the layout wait for
 * releaseDisplay. The strip, horizontal, cards and editor flags choose one of five layouts
 * computed by ChordDetailsLayout from layoutInput's measurements, and paint draws what those
 * layouts leave.
 */
#include "ui/browser/ChordDetails.h"

#include "persistence/KeybindMap.h"
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "ui/browser/ChordDetailsMeasures.h"
#include "ui/controls/CardFrame.h"
#include "ui/controls/Metrics.h"

#include <algorithm>

namespace mup::ui
{

namespace
{

// Font height for the shape label's text.
constexpr float kShapeTextHeight = 18.0f;
/** The cards and the editor show the hover note larger, bold. */
constexpr float kLargeHoverTextHeight = 22.0f;
/** The narrowest content carries a piano of two octaves at its design shape. */
constexpr int kTwoOctaveWhiteKeys = 14;

void place (juce::Component& c, juce::Rectangle<int> r)
{
    c.setBounds (r);
}

// A layout that yields no rectangle leaves the component where it was instead of collapsing it.
void place (juce::Component& c, const std::optional<juce::Rectangle<int>>& r)
{
    if (r.has_value())
        c.setBounds (*r);
}

} // namespace

//==============================================================================
ChordDetails::ChordDetails()
{
    // Children are added and their callbacks wired before any state is set, because the setters
    // below already drive the labels, selects and piano.
    setUpChildren();
    wireControls();

    hover.setJustificationType (juce::Justification::centredRight);
    shape.setJustificationType (juce::Justification::centredLeft);

    selects.root.onChange = [this] { handleRootComboChange(); };
    selects.quality.onChange = [this] { handleQualityComboChange(); };
    // The quality list is filled once; only the root list is refilled later, when the accidental
    // style changes.
    populateRootCombo();
    populateQualityCombo();

    // Save and lock stay hidden until setLockVisible shows them.
    save.setVisible (false);
    lock.setVisible (false);
    save.onClick = [this] { handleSaveClick(); };
    lock.onClick = [this] { handleLockClick(); };
    lock.onRightClick = [this] { showLockMenu(); };

    // Starts in note-name mode without notifying, while the component is still being built.
    setShowNoteNames (true, false);
    controls.showScale.setToggleState (scaleShown, juce::dontSendNotification);
    // An initial C chord in C major at voicing 0 gives every part something to show; setChord does
    // not read the note list argument.
    setChord ("C", "M", { "C4", "E4", "G4" }, "C", "Major", 0, false);
    refreshKeybindTexts();
    applyThemeColours();
    repaintHeaderSection();
    // Keybind changes arrive through changeListenerCallback; the destructor unregisters so the
    // shared map stops calling this panel.
    KeybindMap::instance().addChangeListener (this);
}

ChordDetails::~ChordDetails()
{
    KeybindMap::instance().removeChangeListener (this);
}

void ChordDetails::setUpChildren()
{
    addAndMakeVisible (heading.degree);
    addAndMakeVisible (heading.name);
    addAndMakeVisible (heading.notes);
    for (auto* stepper : controls.steppers())
    {
        addAndMakeVisible (stepper->tag);
        addAndMakeVisible (stepper->previous);
        addAndMakeVisible (stepper->value);
        addAndMakeVisible (stepper->next);
    }
    addAndMakeVisible (controls.fretView);
    // Components added with addChildComponent start hidden; the layouts and setLockVisible decide
    // when they appear.
    addChildComponent (controls.leftHanded);
    addAndMakeVisible (controls.showNotes);
    addAndMakeVisible (controls.showScale);
    addAndMakeVisible (hover);
    addAndMakeVisible (shape);
    addAndMakeVisible (keys.piano());
    addChildComponent (figures.box);
    addAndMakeVisible (figures.neck);
    addChildComponent (save);
    addChildComponent (lock);
    addChildComponent (heading.band);
    addAndMakeVisible (selects.root);
    addAndMakeVisible (selects.quality);
}

void ChordDetails::wireControls()
{
    // Stepper clicks always ask for notification, since they are user edits.
    controls.inversion.previous.onClick = [this] { cycleInversion (-1, true); };
    controls.inversion.next.onClick = [this] { cycleInversion (1, true); };
    controls.octave.previous.onClick = [this] { cycleBaseOctave (-1, true); };
    controls.octave.next.onClick = [this] { cycleBaseOctave (1, true); };
    // Voicing steps go through stepGuitarVoicing, which refuses while locked or with no voicings.
    controls.voicing.previous.onClick = [this] { stepGuitarVoicing (-1); };
    controls.voicing.next.onClick = [this] { stepGuitarVoicing (1); };
    controls.showNotes.onClick = [this] { setShowNoteNames (controls.showNotes.getToggleState(), true); };
    controls.showScale.onClick = [this] { handleShowScaleClick(); };
    controls.fretView.onClick = [this] { toggleFretDiagram (false); };
    controls.leftHanded.onClick = [this] { handleLeftHandedClick(); };

    // Both figures share one hover label; each hovered note replaces its text.
    figures.neck.onHoverNote = [this] (const juce::String& note) { updateFretHoverLabel (note); };
    figures.box.onHoverNote = [this] (juce::String note) { updateFretHoverLabel (note); };
}

//==============================================================================
// State operations and their notification rules.

void ChordDetails::notifyDetailsChanged()
{
    // onDetailsChanged may be unset, so it is checked before every call.
    if (onDetailsChanged)
        onDetailsChanged();
}

// Common tail for the model setters that report whether anything changed: an unchanged model costs
// no redraw and no notification.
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
    // The whole display is refreshed even when the chord is the same, and the selects are moved to
    // match.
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
    // Clearing also drops the explicit degree label and the shape text.
    explicitDegree.reset();
    figures.clearShape();
    shape.setText ({}, juce::dontSendNotification);
    refreshLabels();
    updateComboSelection();
    updatePianoHighlights();
    if (notify)
        notifyDetailsChanged();
}

void ChordDetails::setKey (const juce::String& newKey, bool notify)
{
    // The model returns false for an unchanged key, which skips both the refresh and the
    // notification; setScale works the same way.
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
    // The figures, labels and root list all spell notes by the style, so the root list is refilled
    // and its selection put back.
    figures.setAccidentalStyle (model.accidentalStyle());
    refreshLabels();
    populateRootCombo();
    updateComboSelection();
    updatePianoHighlights();
    if (notify)
        notifyDetailsChanged();
}

// An empty label removes the override; no notification follows either way.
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
    // The save button follows the request even when the model's saved state does not change.
    save.setToggleState (shouldBeSaved, juce::dontSendNotification);
    finishVoicingChange (model.setSaved (shouldBeSaved), notify);
}

void ChordDetails::setLocked (bool shouldBeLocked, bool notify)
{
    // Returns early only when the model and the lock button both already agree with the request,
    // so a button out of step is still corrected.
    if (shouldBeLocked == model.isLocked() && lock.getToggleState() == shouldBeLocked)
        return;
    model.setLocked (shouldBeLocked);
    // Locking also shows the voicing as saved; unlocking leaves the save button as it is.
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
    // An empty chord has nothing to redraw, but the change is still reported.
    if (! isEmpty())
    {
        updatePianoHighlights();
        refreshLabels();
    }
    if (notify)
        notifyDetailsChanged();
}

// The notify flag is ignored: a speed change never calls onDetailsChanged.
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
    // A voicing index change redraws the fret figure and labels but not the piano.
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
    // The step notifies even when cycleVoicing reports no change.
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
    // Label mode, toggle and figures are set on every call; only the notification depends on an
    // actual change.
    const bool changed = show != noteNamesShown;
    labelMode = show ? "note" : "fret";
    noteNamesShown = show;
    controls.showNotes.setToggleState (show, juce::dontSendNotification);
    figures.setLabelMode (labelMode);
    updatePianoHighlights();
    if (changed && notify)
        notifyDetailsChanged();
}

void ChordDetails::setFretMode (const juce::String& mode, bool notify)
{
    // Any other mode text changes nothing but still refreshes the piano and notifies when asked.
    if (mode == "fret" || mode == "note")
    {
        labelMode = mode;
        figures.neck.setMode (mode);
        figures.box.setMode (mode);
        noteNamesShown = mode == "note";
        controls.showNotes.setToggleState (noteNamesShown, juce::dontSendNotification);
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
    controls.showScale.setToggleState (show, juce::dontSendNotification);
    updatePianoHighlights();
    if (notify)
        notifyDetailsChanged();
}

//==============================================================================
// What the parts show. While the display is held, each refresh is owed to releaseDisplay.

void ChordDetails::releaseDisplay()
{
    // Nothing runs until release reports that the hold is over; then the owed display refreshes
    // run together, and an owed layout after them, since layout measures the labels those
    // refreshes set.
    if (! hold.release())
        return;
    if (hold.takeDisplayOwed())
    {
        applyVoicingToFretDiagram();
        updatePianoHighlights();
        refreshLabels();
        updateComboSelection();
    }
    if (hold.takeLayoutOwed())
        layoutPanel();
}

void ChordDetails::refreshLabels()
{
    if (hold.deferDisplay())
        return;
    heading.showLabels (model, explicitDegree, jazzSymbols);
    if (isEmpty())
        controls.showEmpty();
    else
        controls.showVoicing (model);
    // The selects stay usable without a chord: they are how a user picks one again after choosing
    // the empty item.
    selects.setEnabled (! model.isLocked());
    // The band is refreshed last and passes the chord's colour and note chips on to
    // onChordNotesChanged.
    updateBand();
}

void ChordDetails::populateRootCombo()
{
    selects.populateRoot (model.accidentalStyle());
}

void ChordDetails::populateQualityCombo()
{
    selects.populateQuality();
}

void ChordDetails::updateComboSelection()
{
    if (hold.deferDisplay())
        return;
    selects.select (model);
}

std::vector<int> ChordDetails::collectScalePitchClasses() const
{
    return model.scalePitchClasses();
}

void ChordDetails::updatePianoHighlights()
{
    if (hold.deferDisplay())
        return;
    // Scale pitch classes are passed only while the scale switch is on, and an empty list clears
    // them; the last argument is true in note-label mode.
    keys.show (model, scaleShown ? collectScalePitchClasses() : std::vector<int>(), labelMode == "note");
    updateFret12ScaleHighlights();
}

void ChordDetails::updateFret12ScaleHighlights()
{
    figures.showScale (scaleShown ? collectScalePitchClasses() : std::vector<int>());
}

void ChordDetails::applyVoicingToFretDiagram()
{
    if (hold.deferDisplay())
        return;
    // When showShape returns no text the shape label is emptied.
    const auto text = figures.showShape (model);
    if (! text.has_value())
    {
        shape.setText ({}, juce::dontSendNotification);
        return;
    }
    setLabelFontForAccidentalText (shape, *text, kShapeTextHeight, false);
    shape.setText (*text, juce::dontSendNotification);
}

void ChordDetails::updateFretHoverLabel (const juce::String& note)
{
    // A repeated report of the same note changes nothing, sparing a font change and repaint.
    if (hover.getText() == note)
        return;
    hover.setText (note, juce::dontSendNotification);
    if (cardsMode || editorMode)
        setLabelFontForAccidentalText (hover, note, kLargeHoverTextHeight, true);
    else
        setLabelFontForAccidentalText (hover, note, ChordDetailsLayout::kHoverTextHeight, false);
    if (! stripMode && ! horizontalMode && ! cardsMode)
    {
        // In the panel layout the label is right-justified: it grows to the left, its right edge
        // stays, and it never reaches into the switches beside it.
        const int right = hover.getRight();
        // Example: right edge 300, text width 80, hoverMinX 250 gives left = max (220, min (250,
        // 300)) = 250, a 50-pixel label; with hoverMinX past the right edge the label gets width
        // 0.
        const int left = std::max (right - measureLabelTextWidth (hover), std::min (hoverMinX, right));
        hover.setBounds (left, hover.getY(), right - left, hover.getHeight());
    }
    hover.repaint();
}

mup::FretViewOptions ChordDetails::fretViewOptions() const
{
    return figures.viewOptions();
}

void ChordDetails::setFretViewOptions (mup::FretViewOptions options, bool notify)
{
    figures.setViewOptions (options);
    // The left-handed switch follows the options' mirrored flag, then the panel is laid out again.
    controls.leftHanded.setToggleState (options.mirrored != 0, juce::dontSendNotification);
    layoutPanel();
    if (notify)
        notifyDetailsChanged();
}

void ChordDetails::toggleFretDiagram (bool notify)
{
    figures.toggleActive();
    refreshFretViewButton();
    applyVoicingToFretDiagram();
    // The hover text belonged to the figure just hidden, so it is cleared.
    hover.setText ({}, juce::dontSendNotification);
    // Scale highlights are refreshed only when the neck becomes the active figure.
    if (figures.neckActive())
        updateFret12ScaleHighlights();
    layoutPanel();
    if (notify)
        notifyDetailsChanged();
}

void ChordDetails::updateBand()
{
    const auto shown = heading.updateBand (model);
    // The neck keeps its last colour while the chord is empty.
    if (! isEmpty())
        figures.neck.setChordColour (shown.colour);
    if (onChordNotesChanged)
    {
        juce::StringArray chips;
        for (const auto& chip : shown.chips)
            chips.add (chip);
        onChordNotesChanged (chips, shown.colour);
    }
}

void ChordDetails::setFigureAnimationEnabled (bool on)
{
    figureAnimation = on;
    updateFigureAnimation();
}

void ChordDetails::updateFigureAnimation()
{
    // The band's figures animate only when enabled and the cards or editor layout is in use.
    heading.band.setFiguresAnimated (figureAnimation && (cardsMode || editorMode));
}

//==============================================================================
// Controls.

void ChordDetails::handleRootComboChange()
{
    // Changes made while the selects are updating themselves are ignored, so programmatic
    // selections never count as edits.
    if (selects.isUpdating())
        return;
    if (model.isLocked())
    {
        // A locked chord cannot be edited here: the combo is put back to the model's chord.
        updateComboSelection();
        return;
    }
    // The calls below may delete this panel, so each later callback checks the SafePointer first.
    const juce::Component::SafePointer<ChordDetails> alive (this);
    // Choosing the empty item clears the chord and reports an empty root and quality.
    if (selects.root.getSelectedId() <= ChordDetailsSelects::kEmptyItemId)
    {
        clear (true);
        if (alive != nullptr && onChordEdited)
            onChordEdited ({}, {});
        return;
    }
    const auto text = selects.root.getText();
    if (text == model.root())
        return;
    const auto chordQuality = model.quality();
    // A new root keeps the current quality, key and scale and restarts at voicing 0.
    setChord (text, chordQuality, {}, model.key(), model.scale(), 0, true);
    if (alive != nullptr && onChordEdited)
        onChordEdited (text, chordQuality);
}

void ChordDetails::handleQualityComboChange()
{
    if (selects.isUpdating())
        return;
    if (model.isLocked())
    {
        updateComboSelection();
        return;
    }
    const juce::Component::SafePointer<ChordDetails> alive (this);
    if (selects.quality.getSelectedId() <= ChordDetailsSelects::kEmptyItemId)
    {
        clear (true);
        if (alive != nullptr && onChordEdited)
            onChordEdited ({}, {});
        return;
    }
    const auto text = selects.quality.getText();
    if (text == model.quality())
        return;
    const auto chordRoot = model.root();
    // A new quality keeps the root, key and scale and restarts at voicing 0.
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
    // Redraws if the saved state changed, without notifying; the click is reported only through
    // onSavedChanged.
    finishVoicingChange (model.setSaved (nowSaved), false);
    if (onSavedChanged)
        onSavedChanged (nowSaved);
}

void ChordDetails::handleLockClick()
{
    const bool nowLocked = lock.getToggleState(); // the button has already turned
    const juce::Component::SafePointer<ChordDetails> alive (this);
    // Notification is off here; the click reaches listeners through onLockChanged instead.
    setLocked (nowLocked, false);
    if (alive != nullptr && onLockChanged)
        onLockChanged (nowLocked);
}

void ChordDetails::showLockMenu()
{
    enum
    {
        lockAll = 1,
        unlockAll
    };
    juce::PopupMenu menu;
    menu.addItem (lockAll, "Lock All");
    menu.addItem (unlockAll, "Unlock All");
    const juce::Component::SafePointer<ChordDetails> alive (this);
    // The menu is asynchronous, so the callback holds a SafePointer; result 0 means it was
    // dismissed, 1 locks all and 2 unlocks all.
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(), [alive] (int result) {
        if (alive == nullptr || result == 0 || ! alive->onLockAll)
            return;
        alive->onLockAll (result == lockAll);
    });
}

void ChordDetails::handleLeftHandedClick()
{
    auto options = fretViewOptions();
    // Only the mirrored flag changes; the other fret view options are kept.
    options.mirrored = controls.leftHanded.getToggleState() ? 1 : 0;
    const juce::Component::SafePointer<ChordDetails> alive (this);
    setFretViewOptions (options, true);
    if (alive != nullptr && onLeftHandedChanged)
        onLeftHandedChanged (options.mirrored != 0);
}

void ChordDetails::handleShowScaleClick()
{
    const bool show = controls.showScale.getToggleState();
    // Unlike setShowScaleOnFret12, the toggle already shows the new state, and a change always
    // notifies.
    if (show == scaleShown)
        return;
    scaleShown = show;
    updatePianoHighlights();
    notifyDetailsChanged();
}

void ChordDetails::refreshKeybindTexts()
{
    // The shortcut texts depend on whether the neck is the active figure.
    controls.refreshKeybindTexts (keybindsShown, figures.neckActive());
}

void ChordDetails::refreshFretViewButton()
{
    controls.refreshFretViewButton (keybindsShown, figures.neckActive());
}

void ChordDetails::setShowKeybinds (bool show, bool)
{
    // The second argument is ignored; the panel is laid out again after the texts change.
    if (show == keybindsShown)
        return;
    keybindsShown = show;
    refreshKeybindTexts();
    layoutPanel();
}

void ChordDetails::setLockVisible (bool visible)
{
    // Save and lock appear and disappear together, and the layout is redone for them.
    if (visible == lockVisible)
        return;
    lockVisible = visible;
    save.setVisible (visible);
    lock.setVisible (visible);
    layoutPanel();
}

void ChordDetails::applyThemeColours()
{
    controls.applyThemeColours();
}

void ChordDetails::repaintHeaderSection()
{
    // The header area is repainted only once a layout has stored it.
    hover.repaint();
    heading.repaintLabels();
    if (! headerBounds.isEmpty())
        repaint (headerBounds);
}

void ChordDetails::lookAndFeelChanged()
{
    applyThemeColours();
    // The neck keeps the colour it was given: a new theme gives the chord's function another one.
    if (! isEmpty())
        figures.neck.setChordColour (ChordHeader::functionColour (shownFunction()));
    repaintHeaderSection();
}

void ChordDetails::colourChanged()
{
    applyThemeColours();
    repaintHeaderSection();
}

void ChordDetails::visibilityChanged()
{
    // Shortcut texts are refreshed each time the panel becomes visible.
    if (isVisible())
        refreshKeybindTexts();
}

void ChordDetails::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refreshKeybindTexts();
}

//==============================================================================
// Metrics and natural sizes.

int ChordDetails::chipTagNaturalWidth (bool)
{
    // The argument is ignored; the width comes from ChordDetailsMeasures.
    return ChordDetailsMeasures::chipTagNaturalWidth();
}

int ChordDetails::chipValueNaturalWidth()
{
    return ChordDetailsMeasures::chipValueNaturalWidth();
}

int ChordDetails::measureLabelTextWidth (const juce::Label& label)
{
    return ChordDetailsMeasures::labelTextWidth (label);
}

ChordDetails::Metrics ChordDetails::metrics() const
{
    return ChordDetailsMeasures::metrics();
}

int ChordDetails::chipRowMinWidth (const Metrics& m)
{
    // Room for two steppers side by side with the gap between them.
    return m.chipGroupGap + 2 * ChordDetailsLayout::stepperWidth (m.chipTagWidth, m.chipValueWidth);
}

int ChordDetails::contentMinWidth (const Metrics& m)
{
    // The content must hold the wider of that stepper row and a 14-white-key piano at its design
    // key height.
    return std::max (chipRowMinWidth (m), mup::PianoWidget::designKeyboardWidthPx (kTwoOctaveWhiteKeys, ChordDetailsLayout::kKeyHeightInKeyWidths));
}

int ChordDetails::activeFretDiagramDesignHeight (const Metrics& m) const
{
    // Only the active figure's design height counts.
    return figures.neckActive() ? m.neckDesignHeight : m.chordBoxDesignHeight;
}

int ChordDetails::secondRowWidth (const Metrics& m) const
{
    // The second row's width comes from the measured label texts.
    return ChordDetailsLayout::secondRowWidth (m, layoutInput().widths);
}

int ChordDetails::fretSpanCentreX() const
{
    const auto span = figures.neck.fretSpanX();
    // The span is in the neck's coordinates; adding the neck's x gives the midpoint in this
    // panel's coordinates.
    return figures.neck.getX() + (span.getStart() + span.getEnd()) / 2;
}

int ChordDetails::naturalWidth() const
{
    const auto m = metrics();
    // The second stepper row is the widest row of the panel: it must fit too, with room for the
    // hover note after it.
    return m.padLeft + m.padRight + std::max (contentMinWidth (m), secondRowWidth (m) + ChordDetailsMeasures::hoverRoom());
}

int ChordDetails::naturalHeight() const
{
    const auto m = metrics();
    const int content = contentMinWidth (m);
    // Keyboard height follows the content width and the piano's natural aspect ratio, never below
    // minKeyboardHeight: if the ratio were 4.2, a content width of 420 would give 100.
    const int kb = content > 0 ? std::max (m.minKeyboardHeight,
                                           juce::roundToInt ((float) content / mup::PianoWidget::naturalAspectRatio (kTwoOctaveWhiteKeys)))
                               : m.minKeyboardHeight;
    return ChordDetailsLayout::naturalPanelHeight (m, kb);
}

int ChordDetails::naturalStripHeight() const
{
    return ChordDetailsLayout::naturalStripHeight (metrics());
}

//==============================================================================
// Modes and layouts.

void ChordDetails::setStripMode (bool on)
{
    // Strip mode turns horizontal mode off and hides the piano, both figures, the fret view
    // button, the two note switches and the hover label; turning it off shows them again.
    if (on == stripMode)
        return;
    stripMode = on;
    if (on)
        horizontalMode = false;
    for (juce::Component* c : { (juce::Component*) &keys.piano(), (juce::Component*) &figures.box, (juce::Component*) &figures.neck,
                                (juce::Component*) &controls.fretView, (juce::Component*) &controls.showNotes,
                                (juce::Component*) &controls.showScale, (juce::Component*) &hover })
        c->setVisible (! on);
    // The strip has no divider, so any old one is cleared and repainted away.
    if (on)
        updateDividerBounds ({});
    layoutPanel();
}

void ChordDetails::setHorizontalMode (bool on)
{
    if (on == horizontalMode)
        return;
    horizontalMode = on;
    if (on)
    {
        stripMode = false;
        // Horizontal mode lays the chord box horizontally and switches to the neck if it is not
        // already the active figure.
        figures.setChordBoxHorizontal();
        if (! figures.neckActive())
            toggleFretDiagram (false);
    }
    for (juce::Component* c : { (juce::Component*) &keys.piano(), (juce::Component*) &figures.box, (juce::Component*) &figures.neck,
                                (juce::Component*) &controls.showNotes, (juce::Component*) &controls.showScale, (juce::Component*) &hover })
        c->setVisible (true);
    // The fret view button hides and the root and quality selects and shape label show exactly
    // while horizontal mode is on.
    controls.fretView.setVisible (! on);
    selects.root.setVisible (on);
    selects.quality.setVisible (on);
    shape.setVisible (on);
    if (on)
        updateDividerBounds ({});
    layoutPanel();
}

void ChordDetails::setCardsMode (bool on, int extraHeight)
{
    if (on == cardsMode && extraHeight == cardsExtra)
        return;
    cardsMode = on;
    cardsExtra = extraHeight;
    // Cards need the neck active; a change in extra height alone is enough to lay out again.
    if (on && ! figures.neckActive())
        toggleFretDiagram (false);
    updateFigureAnimation();
    layoutPanel();
}

void ChordDetails::setEditorMode (bool on)
{
    if (on == editorMode)
        return;
    editorMode = on;
    updateFigureAnimation();
    // The piano is hidden in editor mode; the shape label shows only in horizontal mode outside
    // the editor.
    keys.piano().setVisible (! on);
    shape.setVisible (! on && horizontalMode);
    layoutPanel();
}

void ChordDetails::resized()
{
    layoutPanel();
}

void ChordDetails::layoutPanel()
{
    // The layout measures the labels, which wait while the display is held.
    if (hold.deferLayout())
        return;
    // Cards apply only outside strip and horizontal modes and the editor only in horizontal mode
    // outside strip, so strip mode wins over both.
    const bool cardsLayout = ! stripMode && cardsMode && ! horizontalMode;
    const bool editorLayout = ! stripMode && horizontalMode && editorMode;
    controls.leftHanded.setVisible (cardsLayout || editorLayout);
    controls.fretView.setVisible (! stripMode && ! horizontalMode && ! cardsLayout);
    // Hover text is left-justified in cards and horizontal layouts and right-justified in the
    // panel and strip.
    hover.setJustificationType ((cardsLayout || (horizontalMode && ! stripMode)) ? juce::Justification::centredLeft
                                                                                 : juce::Justification::centredRight);

    if (cardsLayout)
    {
        heading.band.setVisible (true);
        for (auto* label : { &heading.degree, &heading.name, &heading.notes })
            label->setVisible (false);
        layoutCards();
        return;
    }

    // The colour band and the three heading labels take turns: the band shows in the panel and
    // editor layouts, the labels in the strip and plain horizontal layouts.
    const bool bandShown = ! stripMode && (! horizontalMode || editorMode);
    heading.band.setVisible (bandShown);
    for (auto* label : { &heading.degree, &heading.name, &heading.notes })
        label->setVisible (! bandShown);
    // Card areas and slot bounds belong only to the cards layout and are emptied for the others.
    cardAreas = {};
    slotBounds = {};

    if (stripMode)
        layoutStrip();
    else if (horizontalMode)
        editorMode ? layoutEditor() : layoutHorizontal();
    else
        layoutPanelMode();
}

ChordDetailsLayout::Input ChordDetails::layoutInput() const
{
    // Text widths come from the labels' current texts, so layout must run after the labels are
    // refreshed.
    ChordDetailsLayout::Input in;
    in.width = getWidth();
    in.height = getHeight();
    in.metrics = metrics();
    auto& widths = in.widths;
    widths.inversionTag = measureLabelTextWidth (controls.inversion.tag);
    widths.octaveTag = measureLabelTextWidth (controls.octave.tag);
    widths.voicingTag = measureLabelTextWidth (controls.voicing.tag);
    widths.degree = measureLabelTextWidth (heading.degree);
    widths.notes = measureLabelTextWidth (heading.notes);
    widths.shape = measureLabelTextWidth (shape);
    widths.hover = measureLabelTextWidth (hover);
    widths.fretView = controls.fretView.naturalWidth();
    widths.leftHanded = controls.leftHanded.naturalWidth();
    widths.showNotes = controls.showNotes.naturalWidth();
    widths.showScale = controls.showScale.naturalWidth();
    widths.hoverRoom = ChordDetailsMeasures::hoverRoom();
    in.neckActive = figures.neckActive();
    in.lockVisible = lockVisible;
    in.chordBoxVertical = figures.chordBoxVertical();
    in.neckVertical = figures.neckVertical();
    in.cardsExtra = cardsExtra;
    return in;
}

void ChordDetails::updateDividerBounds (juce::Rectangle<int> r)
{
    // Both the old and new areas are repainted, so a moved or removed divider leaves no trace.
    if (r == divider)
        return;
    repaint (divider);
    divider = r;
    repaint (divider);
}

void ChordDetails::setSwitchBounds (const ChordDetailsLayout::Switches& bounds)
{
    place (controls.leftHanded, bounds.leftHanded);
    // The scale switch is made visible and enabled whenever switch bounds are set.
    controls.showScale.setVisible (true);
    controls.showScale.setEnabled (true);
    place (controls.showNotes, bounds.showNotes);
    place (controls.showScale, bounds.showScale);
}

void ChordDetails::layoutPanelMode()
{
    // Positions come from ChordDetailsLayout::panel; content and header bounds are stored even
    // when nothing is placed, and paint relies on them.
    const auto layout = ChordDetailsLayout::panel (layoutInput());
    contentBounds = layout.content;
    headerBounds = layout.header;
    if (! layout.placed)
        return; // too small to show anything: the children stay where they were

    // The octave count comes from the layout and the first key from the preferred octave.
    keys.showOctaves (layout.octaves, ChordDetailsKeys::firstKeyForOctaves (model.preferredOctave(), layout.octaves));
    place (keys.piano(), layout.keyboard);
    place (heading.band, layout.band);
    controls.inversion.setBounds (layout.steppers.inversion);
    controls.octave.setBounds (layout.steppers.octave);
    place (lock, layout.lock);
    updateDividerBounds (layout.divider);

    controls.voicing.setBounds (layout.steppers.voicing);
    place (controls.fretView, layout.fretView);
    place (controls.showNotes, layout.showNotes);
    controls.showScale.setVisible (true);
    controls.showScale.setEnabled (true);
    place (controls.showScale, layout.showScale);
    hoverMinX = layout.hoverMinX;
    place (hover, layout.hover);

    const bool neckActive = figures.neckActive();
    // When the layout has room for both figures both show; otherwise only the active one.
    figures.box.setVisible (layout.bothFigures || ! neckActive);
    figures.neck.setVisible (layout.bothFigures || neckActive);
    place (figures.neck, layout.neck);
    place (figures.box, layout.box);

    // Highlights follow the new keyboard range, so they are redone after it changes.
    if (! isEmpty())
        updatePianoHighlights();
    repaint();
}

void ChordDetails::layoutCards()
{
    const auto layout = ChordDetailsLayout::cards (layoutInput());
    updateDividerBounds ({});
    // Content and header bounds are emptied, so paint returns after drawing the cards and does not
    // paint the value boxes a second time.
    contentBounds = {};
    headerBounds = {};
    cardAreas = layout.cards;
    place (heading.band, layout.band);
    slotBounds = layout.slot;

    keys.showOctaves (layout.octaves, ChordDetailsKeys::firstKeyForOctaves (model.preferredOctave(), layout.octaves));
    place (keys.piano(), layout.keyboard);

    controls.inversion.setBounds (layout.steppers.inversion);
    controls.octave.setBounds (layout.steppers.octave);
    controls.voicing.setBounds (layout.steppers.voicing);
    // The lock is placed only when visible; otherwise it keeps its old bounds.
    if (lockVisible)
        place (lock, layout.lock);

    figures.box.setVisible (true);
    figures.neck.setVisible (true);
    place (figures.neck, layout.neck);
    place (figures.box, layout.box);
    setSwitchBounds (layout.switches);
    place (hover, layout.hover);

    if (! isEmpty())
        updatePianoHighlights();
    repaint();
}

void ChordDetails::layoutEditor()
{
    updateDividerBounds ({});
    headerBounds = {};
    // The editor treats the whole panel as content, so paint draws the value boxes.
    contentBounds = getLocalBounds();
    // The editor shows only the neck: piano, chord box and shape label are hidden on every layout
    // pass.
    keys.piano().setVisible (false);
    figures.box.setVisible (false);
    shape.setVisible (false);
    figures.neck.setVisible (true);

    const auto layout = ChordDetailsLayout::editor (layoutInput());
    place (heading.band, layout.band);
    place (selects.root, layout.root);
    place (selects.quality, layout.quality);
    place (lock, layout.lock);
    place (save, layout.save);
    controls.inversion.setBounds (layout.steppers.inversion);
    controls.octave.setBounds (layout.steppers.octave);
    controls.voicing.setBounds (layout.steppers.voicing);
    place (figures.neck, layout.neck);
    setSwitchBounds (layout.switches);
    place (hover, layout.hover);
    repaint();
}

void ChordDetails::layoutStrip()
{
    const auto layout = ChordDetailsLayout::strip (layoutInput());
    contentBounds = layout.content;
    headerBounds = {};
    updateDividerBounds ({});
    // When the strip does not fit, the children keep their old bounds.
    if (! layout.placed)
        return;

    place (heading.degree, layout.degree);
    place (heading.notes, layout.notes);
    place (heading.name, layout.name);
    controls.inversion.setBounds (layout.steppers.inversion);
    controls.octave.setBounds (layout.steppers.octave);
    controls.voicing.setBounds (layout.steppers.voicing);
    place (lock, layout.lock);
    repaint();
}

void ChordDetails::layoutHorizontal()
{
    const auto layout = ChordDetailsLayout::horizontal (layoutInput());
    contentBounds = layout.content;
    headerBounds = layout.header;
    updateDividerBounds ({});
    if (! layout.placed)
        return;

    place (heading.degree, layout.degree);
    place (heading.notes, layout.notes);
    place (heading.name, layout.name);
    place (save, layout.save);
    place (lock, layout.lock);
    place (shape, layout.shape);
    place (controls.showNotes, layout.showNotes);
    place (controls.showScale, layout.showScale);
    place (hover, layout.hover);

    // This layout picks the first key from the voicing's own notes as well as the preferred
    // octave.
    keys.showOctaves (layout.octaves, ChordDetailsKeys::firstKeyForVoicing (model.voicingMidiNotes(), model.preferredOctave(), layout.octaves));
    const bool neckActive = figures.neckActive();
    // Only the active figure is shown and placed in the single figure slot; the other is hidden.
    juce::Component& figure = neckActive ? (juce::Component&) figures.neck : (juce::Component&) figures.box;
    (neckActive ? (juce::Component&) figures.box : (juce::Component&) figures.neck).setVisible (false);
    figure.setVisible (true);
    place (keys.piano(), layout.keyboard);
    place (figure, layout.figure);

    place (selects.root, layout.root);
    place (selects.quality, layout.quality);
    controls.inversion.setBounds (layout.steppers.inversion);
    controls.octave.setBounds (layout.steppers.octave);
    controls.voicing.setBounds (layout.steppers.voicing);
    repaint();
}

//==============================================================================
// Painting.

void ChordDetails::paintCards (juce::Graphics& g) const
{
    // Cards are drawn in order top, keys, voicing, fretboard; empty ones are skipped and the top
    // card has no title.
    const juce::Rectangle<int> all[] = { cardAreas.top, cardAreas.keys, cardAreas.voicing, cardAreas.fretboard };
    const char* titles[] = { nullptr, "Keys", "Voicing", "Fretboard" };
    constexpr int margin = controls::kCardMargin;
    for (int i = 0; i < 4; ++i)
    {
        const auto card = all[i];
        if (card.isEmpty())
            continue;
        g.setColour (MUPColors::COLOR_BORDER);
        // A border-coloured rectangle offset by kCardShadow is drawn first and the card over it,
        // which leaves a shadow.
        g.fillRect (card.translated (ChordDetailsLayout::kCardShadow, ChordDetailsLayout::kCardShadow));
        card::drawCard (g, card.toFloat());
        // The title sits inside the card's margin, at most kCardTitleRow tall and never negative
        // in size for a tiny card.
        if (titles[i] != nullptr)
            card::drawTitle (g, titles[i],
                             juce::Rectangle<float> ((float) (card.getX() + margin), (float) (card.getY() + margin),
                                                     (float) std::max (card.getWidth() - 2 * margin, 0),
                                                     (float) std::min (std::max (card.getHeight() - 2 * margin, 0),
                                                                       ChordDetailsLayout::kCardTitleRow)));
    }
    controls.paintValueBoxes (g);
}

void ChordDetails::paint (juce::Graphics& g)
{
    const bool cardsLayout = ! stripMode && cardsMode && ! horizontalMode;
    if (cardsLayout)
        paintCards (g);
    // An empty content area ends painting here; the cards layout has already drawn its value
    // boxes.
    if (contentBounds.isEmpty())
        return;
    if (! divider.isEmpty())
    {
        g.setColour (MUPColors::COLOR_BORDER);
        g.fillRect (divider);
    }
    controls.paintValueBoxes (g);
}

} // namespace mup::ui
