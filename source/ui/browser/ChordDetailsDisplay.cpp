// How the chord details show their state: label texts and enabling, the root and quality selects,
// the piano with the voicing and the scale, the guitar shape on both fret figures, the hover note,
// the view options and the header band.
#include "ui/browser/ChordDetails.h"

#include "core/GuitarShapes.h"
#include "core/MusicTheory.h"
#include "core/mup_notes.h"
#include "persistence/ChordText.h"
#include "theme/MupTheme.h"
#include "ui/controls/Metrics.h"
#include "ui/views/ChordDegree.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace mup::ui
{

namespace
{

/** The placeholder of an empty value. */
const juce::String& dash()
{
    // Built once on first use and shared by every call.
    static const juce::String text = juce::String::charToString ((juce::juce_wchar) 0x2014);
    return text;
}

// Converts with the byte length, so embedded accidental glyphs keep their UTF-8 encoding.
juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.c_str(), (int) text.size());
}

// Ordinals for inversions 0 to 3. Higher numbers take "th", so 4 becomes "4th".
juce::String inversionText (int inversion)
{
    switch (inversion)
    {
        case 0: return "Root";
        case 1: return "1st";
        case 2: return "2nd";
        case 3: return "3rd";
        default: break;
    }
    return juce::String (inversion) + "th";
}

// Quality codes in select order. Entries take ids 2 onward after the placeholder, and
// updateComboSelection finds an entry by its text.
const char* const kQualityItems[] = { "M", "m", "dim", "aug", "7", "maj7", "m7", "dim7", "m7b5", "mmaj7", "aug7", "augmaj7", "sus2", "sus4" };

} // namespace

//==============================================================================
bool ChordDetails::deferDisplay() noexcept
{
    // With no hold, the caller goes ahead and refreshes. Under a hold, it records that the display
    // is stale and returns true, so the caller skips its work.
    if (displayHolds == 0)
        return false;
    displayStale = true;
    return true;
}

void ChordDetails::releaseDisplay()
{
    // Returns unless this call drops the count from 1 to 0. A call with no hold leaves the count
    // at zero.
    if (displayHolds == 0 || --displayHolds > 0)
        return;
    // The holds are gone now, so each of these refreshes passes its own deferDisplay check.
    // refreshLabels comes after the figures and piano so the band it rebuilds reads fresh label
    // texts.
    if (displayStale)
    {
        displayStale = false;
        applyVoicingToFretDiagram();
        updatePianoHighlights();
        refreshLabels();
        updateComboSelection();
    }
    // A layout owed during the hold is done once, whether or not the display was stale.
    if (std::exchange (layoutOwed, false))
        layoutPanel();
}

void ChordDetails::refreshLabels()
{
    if (deferDisplay())
        return;
    const bool unlocked = ! model.isLocked();
    if (isEmpty())
    {
        // Each label has its font sized for its text first, then receives that text.
        setLabelFontForAccidentalText (degree, "Chord", 18.0f, true);
        degree.setText ("Chord", juce::dontSendNotification);
        setLabelFontForAccidentalText (nameText, dash(), 20.0f, true);
        nameText.setText (dash(), juce::dontSendNotification);
        setLabelFontForAccidentalText (notesText, {}, 16.0f, false);
        notesText.setText ({}, juce::dontSendNotification);
        for (auto* stepper : { &inversionControls, &octaveControls, &voicingControls })
        {
            stepper->value.setText (dash(), juce::dontSendNotification);
            stepper->previous.setEnabled (false);
            stepper->next.setEnabled (false);
        }
    }
    else
    {
        // An explicit degree wins over the one worked out from root, key and scale. An empty
        // result falls back to "Chord".
        juce::String degreeText = explicitDegree.value_or (ChordDegree::getDegreeForRoot (model.root(), model.key(), model.scale(), {}));
        if (degreeText.isEmpty())
            degreeText = "Chord";
        setLabelFontForAccidentalText (degree, degreeText, 18.0f, true);
        degree.setText (degreeText, juce::dontSendNotification);

        const auto code = model.quality().toStdString();
        // The quality is spelled out, or shown as a jazz symbol when jazzSymbols is set. An empty
        // quality leaves the root alone with no trailing space.
        const auto qualityText = formatMusicalTextForDisplay (fromUtf8 (jazzSymbols ? qualitySymbolJazz (code) : qualitySpelled (code)));
        auto chordName = formatNoteNameForDisplay (model.root());
        if (qualityText.isNotEmpty())
            chordName << " " << qualityText;
        setLabelFontForAccidentalText (nameText, chordName, 20.0f, true);
        nameText.setText (chordName, juce::dontSendNotification);

        const auto spelled = model.notes().joinIntoString (" ");
        setLabelFontForAccidentalText (notesText, spelled, 16.0f, false);
        notesText.setText (spelled, juce::dontSendNotification);

        inversionControls.value.setText (inversionText (model.inversion()), juce::dontSendNotification);
        octaveControls.value.setText (juce::String (model.effectiveMidiOctave()), juce::dontSendNotification);
        voicingControls.value.setText (model.voicingCount() == 0
                                           ? dash()
                                           : juce::String (model.voicingIndex() + 1) + "/" + juce::String (model.voicingCount()),
                                       juce::dontSendNotification);

        const bool inversions = model.voicingMidiNotes().size() >= 2 && unlocked;
        inversionControls.previous.setEnabled (inversions);
        inversionControls.next.setEnabled (inversions);
        // The base octave, not the one the step carries to, decides: the arrows move the base. A
        // chord already moved down to fit MIDI cannot sound any higher.
        const bool movedDown = model.effectiveMidiOctave() < model.steppedOctave();
        // Example: a base octave of 2 disables the down arrow, and 7 disables the up arrow. An
        // effective octave of 4 against a stepped octave of 5 also disables the up arrow.
        octaveControls.previous.setEnabled (unlocked && model.baseOctave() > 2);
        octaveControls.next.setEnabled (unlocked && model.baseOctave() < 7 && ! movedDown);
        const bool voicings = model.voicingCount() >= 2 && unlocked;
        voicingControls.previous.setEnabled (voicings);
        voicingControls.next.setEnabled (voicings);
    }
    // The selects stay usable without a chord: they are how a user picks one again after choosing
    // the empty item.
    rootBox.setEnabled (unlocked);
    qualityBox.setEnabled (unlocked);
    // The band reads the degree, name and notes labels set above, so it is rebuilt last.
    updateBand();
}

//==============================================================================
void ChordDetails::populateRootCombo()
{
    // Keeps updatingControls true while the select is rebuilt. The setter restores the previous
    // value on return.
    const juce::ScopedValueSetter<bool> guard (updatingControls, true);
    rootBox.clear (juce::dontSendNotification);
    rootBox.addItem (dash(), 1);
    const auto style = model.accidentalStyle().toStdString();
    // Pitch class pc gets id pc + 2, after the placeholder's id 1. Pitch class 9 therefore has id
    // 11.
    for (int pc = 0; pc < 12; ++pc)
        rootBox.addItem (fromUtf8 (pcToNote (pc, style)), pc + 2);
}

void ChordDetails::populateQualityCombo()
{
    const juce::ScopedValueSetter<bool> guard (updatingControls, true);
    qualityBox.clear (juce::dontSendNotification);
    qualityBox.addItem (dash(), 1);
    int id = 2;
    for (const char* code : kQualityItems)
        qualityBox.addItem (code, id++);
}

void ChordDetails::updateComboSelection()
{
    if (deferDisplay())
        return;
    const juce::ScopedValueSetter<bool> guard (updatingControls, true);
    // Uses the same mapping as populateRootCombo. An empty chord selects the placeholder.
    rootBox.setSelectedId (isEmpty() ? 1 : model.chordRootPc() + 2, juce::dontSendNotification);
    if (model.quality().isEmpty())
    {
        qualityBox.setSelectedId (1, juce::dontSendNotification);
        return;
    }
    // Searches by text. Index 0 is the placeholder, so a real quality code matches a later entry.
    for (int i = 0; i < qualityBox.getNumItems(); ++i)
        if (qualityBox.getItemText (i) == model.quality())
        {
            qualityBox.setSelectedItemIndex (i, juce::dontSendNotification);
            return;
        }
    // A quality the select does not list leaves it as it was.
}

//==============================================================================
std::vector<int> ChordDetails::collectScalePitchClasses() const
{
    std::vector<std::string> names;
    try
    {
        // Throws for an unknown key or scale, handled below.
        names = getScaleNotes (model.key().toStdString(), model.scale().toStdString(), model.accidentalStyle().toStdString());
    }
    catch (const std::exception&)
    {
        return {}; // an unknown key or scale shows no scale tones
    }

    std::vector<int> pcs;
    for (const auto& raw : names)
    {
        auto text = fromUtf8 (raw).trim();
        if (text.isEmpty())
            continue;
        // Drops a single trailing digit and turns the musical sharp and flat glyphs into '#' and
        // 'b'. "F♯4" becomes "F#" before lookup.
        if (juce::CharacterFunctions::isDigit (text.getLastCharacter()))
            text = text.dropLastCharacters (1);
        text = text.removeCharacters (" ")
                   .replace (musicalSharpGlyph(), "#")
                   .replace (musicalFlatGlyph(), "b");
        const auto pc = mup_note_to_pc (text.toRawUTF8());
        // Names that give no pitch class are skipped, so the result can be shorter than the scale.
        if (pc != MUP_PC_NONE)
            pcs.push_back ((int) pc);
    }
    return pcs;
}

void ChordDetails::updatePianoHighlights()
{
    if (deferDisplay())
        return;
    keyboard.clearHighlights();
    // Scale tones are set even without a chord. Turning the scale off passes an empty list.
    keyboard.setScalePcs (scaleShown ? collectScalePitchClasses() : std::vector<int>());

    const auto& voicing = model.voicingMidiNotes();
    if (! isEmpty() && ! voicing.empty())
    {
        const auto bass = subMidi (model.chordRootPc(), voicing, true, std::nullopt);
        // A missing bass note from subMidi is passed as -1. The labels show note names only while
        // labelMode is "note".
        keyboard.highlightChordNotes (voicing, model.chordRootPc(), labelMode == "note", bass.value_or (-1));
        keepVoicingInView();
    }
    // Runs even for an empty chord, so the fret figures' scale marks follow scaleShown.
    updateFret12ScaleHighlights();
}

void ChordDetails::keepVoicingInView()
{
    const auto& voicing = model.voicingMidiNotes();
    if (voicing.empty())
        return;
    int start = keyboard.startMidi;
    const int last = start + keyboard.numKeys - 1;
    const int lo = voicing.front();
    const int hi = voicing.back();
    // The start moves by whole octaves until the out-of-range end is shown. Example: start 48 with
    // 24 keys gives last 71. A top note of 74 is 3 over, so the start moves by 0 + 12 to 60,
    // showing up to 83.
    if (hi > last)
        start += (hi - last) / 12 * 12 + 12;
    else if (lo < start)
        start -= (start - lo) / 12 * 12 + 12;
    else
        return;
    // Keeps the start within MIDI 24 and 120 minus the shown octaves. With 2 octaves that is 96. A
    // wide keyboard can only go up to 24.
    start = std::clamp (start, 24, std::max (24, 120 - 12 * keyboard.numOctaves));
    if (start != keyboard.startMidi)
        keyboard.setStartMidi (start);
}

void ChordDetails::updateFret12ScaleHighlights()
{
    // Both figures are cleared first, so hiding the scale or an unknown scale leaves no stale
    // marks.
    neckView.clearHighlights();
    box.clearHighlights();
    if (! scaleShown)
        return;
    const auto pcs = collectScalePitchClasses();
    if (pcs.empty())
        return;
    neckView.highlightNotes (pcs, juce::Colours::transparentBlack);
    box.highlightNotes (pcs, juce::Colours::transparentBlack);
}

void ChordDetails::applyVoicingToFretDiagram()
{
    if (deferDisplay())
        return;
    neckView.setAccidentalStyle (model.accidentalStyle());
    box.setAccidentalStyle (model.accidentalStyle());

    const auto* selected = model.selectedShape();
    // With no guitar shape, both figures lose their dots and the shape label empties.
    if (selected == nullptr)
    {
        neckView.clearDots();
        box.clearDots();
        shape.setText ({}, juce::dontSendNotification);
        return;
    }

    mup::FretShape frets;
    // Every string starts empty, so only the strings that shapeToDiagram names get a fret.
    for (int string = 0; string < 6; ++string)
        frets[string] = std::nullopt;
    for (const auto& [string, fret] : shapeToDiagram (*selected))
        frets[string] = fret;
    neckView.setChordShape (frets, model.chordRootPc());
    box.setChordShape (frets, model.chordRootPc());

    const auto text = fromUtf8 (selected->fretString());
    setLabelFontForAccidentalText (shape, text, 18.0f, false);
    shape.setText (text, juce::dontSendNotification);
}

void ChordDetails::updateFretHoverLabel (const juce::String& note)
{
    // An unchanged note returns early, skipping font sizing, bounds and repaint.
    if (hover.getText() == note)
        return;
    hover.setText (note, juce::dontSendNotification);
    // Cards and editor modes show the note larger and bold. Other layouts show it at 16 points,
    // regular weight.
    if (cardsMode || editorMode)
    {
        setLabelFontForAccidentalText (hover, note, 22.0f, true);
    }
    else
    {
        setLabelFontForAccidentalText (hover, note, 16.0f, false);
    }
    if (! stripMode && ! horizontalMode && ! cardsMode)
    {
        // In the panel layout the label is right-justified: it grows to the left, its right edge
        // stays, and it never reaches into the switches beside it.
        const int right = hover.getRight();
        // Example: with right 300, text width 80 and hoverMinX 250, left is max(220, 250) = 250,
        // leaving 50 pixels. A hoverMinX past the right edge gives zero width.
        const int left = std::max (right - measureLabelTextWidth (hover), std::min (hoverMinX, right));
        hover.setBounds (left, hover.getY(), right - left, hover.getHeight());
    }
    hover.repaint();
}

//==============================================================================
mup::FretViewOptions ChordDetails::fretViewOptions() const
{
    if (neckActive)
    {
        const auto options = neckView.getViewOptions();
        // The neck's values are normalised, so any value other than 1 reads as 0.
        return { options.orientation == 1 ? 1 : 0, options.mirrored == 1 ? 1 : 0 };
    }
    return box.getViewOptions();
}

void ChordDetails::setFretViewOptions (mup::FretViewOptions options, bool notify)
{
    // While the neck is active, the box keeps its orientation and only takes the mirroring. The
    // neck always gets orientation 0.
    box.setViewOptions ({ neckActive ? box.getViewOptions().orientation : options.orientation, options.mirrored });
    neckView.setViewOptions ({ 0, options.mirrored == 1 ? 1 : 0 });
    // Updates the switch without notification, so its click handling is not triggered again.
    leftHanded.setToggleState (options.mirrored != 0, juce::dontSendNotification);
    layoutPanel();
    if (notify)
        notifyDetailsChanged();
}

void ChordDetails::toggleFretDiagram (bool notify)
{
    neckActive = ! neckActive;
    box.setVisible (! neckActive);
    neckView.setVisible (neckActive);
    refreshFretViewButton();
    if (neckActive)
        neckView.setViewOptions ({ 0, neckView.getViewOptions().mirrored });
    else
        box.setViewOptions ({ 1, box.getViewOptions().mirrored });
    applyVoicingToFretDiagram();
    // The hover note came from the figure just hidden, so it is cleared.
    hover.setText ({}, juce::dontSendNotification);
    if (neckActive)
        updateFret12ScaleHighlights();
    layoutPanel();
    if (notify)
        notifyDetailsChanged();
}

//==============================================================================
void ChordDetails::updateBand()
{
    ChordHeader::State state;
    state.showLock = false; // the panel has its own lock button
    juce::Colour colour = juce::Colours::transparentBlack;
    if (isEmpty())
    {
        state.degree = "-";
        state.name = dash();
        state.function = ChordHeader::outside;
        state.activeChip = -1;
    }
    else
    {
        const auto degreeText = degree.getText();
        int function = ChordHeader::outside;
        // A secondary chord such as "V/V" stays outside. Otherwise only leading I, V, i and v
        // letters count: "IV7" gives "IV" and is predominant, "vii" gives "VII" and is dominant,
        // and "bVII" gives an empty numeral and is outside.
        if (! degreeText.containsChar ('/'))
        {
            // The leading numeral decides; anything else (a borrowed chord's sign) is outside.
            const auto numeral = degreeText.initialSectionContainingOnly ("IViv").toUpperCase();
            if (numeral == "I" || numeral == "III" || numeral == "VI")
                function = ChordHeader::tonic;
            else if (numeral == "II" || numeral == "IV")
                function = ChordHeader::predominant;
            else if (numeral == "V" || numeral == "VII")
                function = ChordHeader::dominant;
        }
        state.degree = degreeText;
        state.name = formatNoteNameForDisplay (model.root()) + formatMusicalTextForDisplay (fromUtf8 (qualitySymbol (model.quality().toStdString())));
        // The role is looked up by the function's value, which stays outside when no case above
        // matches.
        state.role = kRoles[function];
        state.detail = nameText.getText();
        // Chips are the notes label's names, split on spaces and skipping empty tokens. The first
        // chip starts active.
        for (const auto& chip : juce::StringArray::fromTokens (notesText.getText(), " ", {}))
            if (chip.isNotEmpty())
                state.chips.push_back (chip);
        state.activeChip = state.chips.empty() ? -1 : 0;
        state.function = function;
        // Intervals are reduced to one octave, and unisons and octaves are dropped. 16 adds 4,
        // while 0 and 12 add nothing.
        for (const int interval : model.intervals())
            if (interval % 12 != 0)
                state.intervals.push_back (interval % 12);
        colour = ChordHeader::functionColour ((ChordHeader::Function) function);
    }

    header.setState (state);
    // An empty chord leaves the neck's last chord colour as it was.
    if (! isEmpty())
        neckView.setChordColour (colour);
    // Listeners get the chips and the function colour. Both are empty or transparent for an empty
    // chord.
    if (onChordNotesChanged)
    {
        juce::StringArray chips;
        for (const auto& chip : state.chips)
            chips.add (chip);
        onChordNotesChanged (chips, colour);
    }
}

void ChordDetails::setFigureAnimationEnabled (bool on)
{
    figureAnimation = on;
    updateFigureAnimation();
}

void ChordDetails::updateFigureAnimation()
{
    // Figures animate only when animation is on and the panel is in cards or editor mode.
    header.setFiguresAnimated (figureAnimation && (cardsMode || editorMode));
}

} // namespace mup::ui
