/*
 * Holds the state and behaviour shared by fretboard views: a per-string chord shape, an optional
 * root pitch class, the label mode, the accidental spelling, the view options, highlighted
 * positions and the hovered position. Each setter stores its value and repaints. Subclasses turn
 * mouse positions into Hit values and pass them to hoverMoved and pressed. After hover changes the
 * current note text goes out through onHoverNote. Clicks report through onNoteClick and, when
 * editable, edit the shape. Painting is left to subclasses, which call paintMarker, paintDot,
 * paintShading and showsHoverRings for each position.
 */
#include "ui/views/detail/FretViewBase.h"

#include "core/mup_notes.h"
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupTokens.h"

namespace mup::detail
{

FretViewBase::FretViewBase (FretViewOptions initialOptions)
    : viewOptions (initialOptions)
{
    // The pointing cursor matches clickEnabled's initial true; setClickEnabled keeps cursor and
    // flag in step afterwards.
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void FretViewBase::setChordShape (const FretShape& newShape, std::optional<int> newRootPc)
{
    // The shape is kept only after keepGuitarStrings, so getShape returns that form, not
    // necessarily what the caller passed.
    shape = keepGuitarStrings (newShape);
    rootPc = newRootPc;
    repaint();
}

void FretViewBase::clearDots()
{
    // With the map empty, no string has an entry, so paintMarker draws every string's marker as a
    // muted X.
    shape.clear();
    rootPc.reset();
    repaint();
}

void FretViewBase::setRootPc (std::optional<int> pc)
{
    rootPc = pc;
    repaint();
}

void FretViewBase::setMode (const juce::String& newMode)
{
    // Any other value, including a differently cased "Fret", leaves the mode as it was and does
    // not repaint.
    if (newMode != "fret" && newMode != "note")
        return;
    mode = newMode;
    repaint();
}

void FretViewBase::setAccidentalStyle (const juce::String& style)
{
    // The style is normalised: "FLAT" is stored as "flat", and "natural" or an empty text as
    // "sharp". An unchanged result returns before the hover is reported again.
    const juce::String stored = style.equalsIgnoreCase ("flat") ? "flat" : "sharp";
    if (stored == accidentalStyle)
        return;
    accidentalStyle = stored;
    sendHoverNote(); // the hovered note's name may change
    repaint();
}

void FretViewBase::setViewOptions (FretViewOptions options)
{
    // Equal options change nothing: the hover stays, no note text is sent and no relayout is asked
    // for.
    if (options == viewOptions)
        return;
    const bool orientationChanged = options.orientation != viewOptions.orientation;
    viewOptions = options;
    // The hover is dropped before it is reported, so the listener receives empty text, because the
    // board positions under the pointer move with the new options.
    clearHover();
    sendHoverNote();
    // Only a change of orientation asks the parent to lay out again; any other option change only
    // repaints.
    if (orientationChanged)
        if (auto* parent = getParentComponent())
            parent->resized(); // the owner lays the other orientation out
    repaint();
}

void FretViewBase::setClickEnabled (bool enabled)
{
    if (enabled == clickEnabled)
        return;
    clickEnabled = enabled;
    setMouseCursor (enabled ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void FretViewBase::clearHighlights()
{
    highlights.clear();
    repaint();
}

void FretViewBase::highlightPitchClasses (const std::vector<int>& pitchClasses, juce::Colour colour, int lastFret)
{
    // The default juce::Colour has ARGB zero, so a colour left unset falls back to the chord
    // colour.
    const auto stored = colour.getARGB() == 0 ? MUPColors::COLOR_FRETBOARD_CHORD : colour;
    // Covers all six strings and frets 0 to lastFret inclusive; a negative lastFret adds nothing.
    // Matching positions are overwritten with the new colour, and every other entry is kept,
    // because the map is not cleared first.
    for (int string = 0; string < 6; ++string)
        for (int fret = 0; fret <= lastFret; ++fret)
            if (std::find (pitchClasses.begin(), pitchClasses.end(), pcAt (string, fret)) != pitchClasses.end())
                highlights[{ string, fret }] = stored;
    repaint();
}

bool FretViewBase::hasDot (int string, int fret) const
{
    const auto it = shape.find (string);
    // A muted string, whose entry holds no value, has no dot at any fret, not even at fret 0.
    return it != shape.end() && it->second.has_value() && *it->second == fret;
}

juce::String FretViewBase::noteLabelAt (int string, int fret) const
{
    const int pc = pcAt (string, fret);
    if (pc < 0)
        return {};
    // The buffer starts zero-filled and its size is passed along, so the note call knows how much
    // room it has.
    char name[4] {};
    mup_pc_to_note (pc, accidentalStyle == "flat" ? MUP_ACCIDENTAL_FLAT : MUP_ACCIDENTAL_SHARP, name, sizeof (name));
    return formatNoteNameForDisplay (juce::String (name));
}

//==============================================================================
void FretViewBase::hoverMoved (Hit hit)
{
    // While a button is held with clicks enabled, as in a drag, the hover is dropped rather than
    // moved.
    if (clickEnabled && juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
    {
        clearHover();
    }
    else if (hit.string != hoverString || hit.fret != hoverFret)
    {
        hoverString = hit.string;
        hoverFret = hit.fret;
        repaint();
    }
    // Sent on every move, even one that stays on the same position, so the listener may hear the
    // same text many times.
    sendHoverNote();
}

void FretViewBase::clearHover()
{
    // With no hover there is nothing to clear, so no repaint is made.
    if (! hoverString.has_value() && ! hoverFret.has_value())
        return;
    hoverString.reset();
    hoverFret.reset();
    repaint();
}

void FretViewBase::sendHoverNote()
{
    if (! onHoverNote)
        return;
    // The text is empty unless both the hovered string and fret are known.
    onHoverNote (hoverString.has_value() && hoverFret.has_value() ? noteLabelAt (*hoverString, *hoverFret) : juce::String());
}

void FretViewBase::pressed (const juce::MouseEvent& e, Hit hit, bool reportClearedHover)
{
    // The caller chooses whether the listener hears of the cleared hover. In the other branch the
    // hover is dropped silently, and there is no repaint unless the edit below makes one.
    if (reportClearedHover)
    {
        clearHover();
        sendHoverNote();
    }
    else
    {
        hoverString.reset();
        hoverFret.reset();
    }

    // Only a left-button press on a known string and fret goes on to be reported or to edit.
    if (! e.mods.isLeftButtonDown() || ! hit.string.has_value() || ! hit.fret.has_value())
        return;

    const int string = *hit.string;
    const int fret = *hit.fret;
    // The click is reported before any edit, and it is reported even when the view is not
    // editable.
    if (onNoteClick)
        onNoteClick (string, fret, pcAt (string, fret));
    if (! editable)
        return;

    const auto it = shape.find (string);
    const bool present = it != shape.end() && it->second.has_value();
    // Suppose string 2 holds fret 3. Clicking fret 3 removes the entry, and clicking fret 0 sets
    // it to 0. Clicking fret 0 again sets it to muted. Both the removed and the muted state paint
    // as X.
    if (fret >= 1 && present && *it->second == fret)
        shape.erase (string); // a second click on a dot takes the string out
    else if (fret == 0 && present && *it->second == 0)
        shape[string] = std::nullopt; // an open string becomes muted
    else
        shape[string] = fret;
    repaint();
}

bool FretViewBase::showsHoverRings() const
{
    // A hover exists only from a move over the board until the mouse leaves or presses, so it
    // stands for "the mouse is over the component" without asking the platform for the pointer.
    if (! hoverString.has_value() || ! hoverFret.has_value())
        return false;
    // Rings hide during a press-and-drag for the same reason hoverMoved drops the hover then.
    return ! (clickEnabled && juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown());
}

//==============================================================================
juce::Colour FretViewBase::dotColour (int string, int fret) const
{
    // The root is folded into 0..11 so that negative or large values still match: -1 becomes 11
    // and 14 becomes 2. In fret mode the root gets the chord colour and every other dot the fret
    // colour.
    if (rootPc.has_value() && pcAt (string, fret) == ((*rootPc % 12) + 12) % 12)
        return mode == "note" ? MUPColors::COLOR_FRETBOARD_ROOT : MUPColors::COLOR_FRETBOARD_CHORD;
    return MUPColors::COLOR_FRETBOARD_FRET;
}

void FretViewBase::paintMarker (juce::Graphics& g, int string, juce::Point<float> centre, float radius,
                                const juce::Font& font) const
{
    const auto it = shape.find (string);
    const juce::String name (FretboardConstants::stringNames[(size_t) string]);
    if (it == shape.end() || ! it->second.has_value())
    {
        drawLetterAtVisualCentre (g, font, "X", centre, MUPColors::COLOR_MUTED);
        return;
    }
    // An open string gets a translucent disc with an outline under its letter; a fretted string
    // shows only the letter.
    if (*it->second == 0)
    {
        const auto disc = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);
        g.setColour (MUPColors::COLOR_OPEN.withAlpha (0.25f));
        g.fillEllipse (disc);
        g.setColour (MUPColors::COLOR_OPEN);
        g.drawEllipse (disc, 1.5f);
    }
    drawLetterAtVisualCentre (g, font, name, centre, MUPColors::COLOR_FRETBOARD_LABEL);
}

void FretViewBase::paintShading (juce::Graphics& g, juce::Point<float> centre, float radius, int string, int fret) const
{
    // The root test uses the same 0..11 folding as dotColour.
    const bool isRoot = rootPc.has_value() && pcAt (string, fret) == ((*rootPc % 12) + 12) % 12;
    g.setColour (isRoot ? mup::ui::ThemeRegistry::instance().resolve ("fretboard.scaleDotRoot").withAlpha (0.42f)
                        : MUPColors::COLOR_TEXT.withAlpha (0.16f));
    g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre));
}

void FretViewBase::paintDot (juce::Graphics& g, int string, int fret, juce::Point<float> centre, float radius,
                             int fontSize) const
{
    const auto colour = dotColour (string, fret);
    const auto square = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);
    g.setColour (colour);
    g.fillEllipse (square);

    // In fret mode the label is the fret number itself, for example "5".
    const auto label = mode == "note" ? noteLabelAt (string, fret) : juce::String (fret);
    const auto ink = colour.contrasting (0.9f);
    // Labels with musical accidentals are drawn by their own routine in the same square and
    // colour, so the plain-font path below is skipped.
    if (textUsesMusicalAccidentals (label))
    {
        drawTextWithMusicalAccidentals (g, label, square.toNearestInt(), juce::Justification::centred, (float) fontSize, true, ink);
        return;
    }
    g.setColour (ink);
    g.setFont (getDefaultFont ((float) fontSize).boldened());
    g.drawText (label, square, juce::Justification::centred, false);
}

void FretViewBase::drawLetterAtVisualCentre (juce::Graphics& g, const juce::Font& font, const juce::String& text,
                                             juce::Point<float> centre, juce::Colour colour)
{
    if (textUsesMusicalAccidentals (text))
    {
        // The box is the measured mixed-text width and the font height, each padded by 4 pixels,
        // and centred on the point.
        const int w = mixedAccidentalTextWidth (text, font.getHeight(), font.isBold()) + 4;
        const int h = juce::roundToInt (font.getHeight()) + 4;
        drawTextWithMusicalAccidentals (g, text, juce::Rectangle<int> (w, h).withCentre (centre.roundToInt()),
                                        juce::Justification::centred, font.getHeight(), font.isBold(), colour);
        return;
    }

    // The glyphs are laid out at the origin and their bounding box is measured. The whole run is
    // then shifted so the box's centre lands on the point, which ignores the font's ascent and
    // descent.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    const auto ink = glyphs.getBoundingBox (0, -1, true);
    glyphs.moveRangeOfGlyphs (0, -1, centre.x - ink.getCentreX(), centre.y - ink.getCentreY());
    g.setColour (colour);
    glyphs.draw (g);
}

} // namespace mup::detail
