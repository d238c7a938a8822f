// The five arrangements of the chord details (panel, cards, editor, strip, horizontal), their
// design metrics and natural sizes, and the panel's own painting: divider, value boxes and cards.
#include "ui/browser/ChordDetails.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "ui/controls/CardFrame.h"
#include "ui/controls/Metrics.h"
#include "ui/views/FretboardWidget.h"

#include <algorithm>
#include <cmath>

namespace mup::ui
{

namespace
{

constexpr int kStep = 28;      // step and lock buttons are square
constexpr int kFigureGap = 24; // between the two fret figures side by side
constexpr float kNeckAspect = 24.0f / 7.0f;
constexpr float kBoxAspect = 23.0f / 22.0f;

/** Never a negative size: a layout squeezed below its minimum gives empty controls. */
void place (juce::Component& c, int x, int y, int w, int h)
{
    c.setBounds (x, y, std::max (w, 0), std::max (h, 0));
}

void place (juce::Component& c, juce::Rectangle<int> r)
{
    place (c, r.getX(), r.getY(), r.getWidth(), r.getHeight());
}

int floorDiv (int a, int b)
{
    const int q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int measure (const juce::Font& font, const juce::String& text)
{
    return juce::roundToInt (controls::stringWidth (font, text));
}

/** Room for the hover note after the panel's second row: a wide note name at the hover label's
    size, the label's padding, its margin and a gap. */
int hoverRoom()
{
    return measure (letterFontForHeight (16.0f, false), formatNoteNameForDisplay ("G#9")) + 6 + 16 + 8;
}

} // namespace

//==============================================================================
// Metrics and natural sizes.

int ChordDetails::chipTagNaturalWidth (bool)
{
    const auto font = getDefaultFont (14.0f);
    const juce::String texts[] = {
        "Inversion [" + stepPrevGlyph() + " " + stepNextGlyph() + "]",
        "Inversion",
        juce::String::fromUTF8 ("Octave [\xE2\x86\x91 \xE2\x86\x93]"),
        "Octave",
        "Guitar Voicing [V]",
        "Guitar Voicing",
    };
    int widest = 0;
    for (const auto& text : texts)
        widest = std::max (widest, measure (font, text));
    return std::max (widest, 0) + 6;
}

int ChordDetails::chipValueNaturalWidth()
{
    const auto font = getDefaultFont (14.0f);
    const juce::String samples[] = { "Root", "1st", "2nd", "3rd", "10th", "7", "10/10", juce::String::charToString ((juce::juce_wchar) 0x2014) };
    int widest = 0;
    for (const auto& text : samples)
        widest = std::max (widest, measure (font, text));
    return widest;
}

int ChordDetails::measureLabelTextWidth (const juce::Label& label)
{
    return measure (label.getFont(), label.getText()) + 6;
}

ChordDetails::Metrics ChordDetails::metrics() const
{
    Metrics m;
    m.chipTagWidth = chipTagNaturalWidth();
    m.chipValueWidth = chipValueNaturalWidth() + 12;
    return m;
}

int ChordDetails::chipRowMinWidth (const Metrics& m)
{
    return m.chipGroupGap + 2 * (m.chipTagWidth + m.chipValueWidth) + 120;
}

int ChordDetails::contentMinWidth (const Metrics& m)
{
    return std::max (chipRowMinWidth (m), mup::PianoWidget::designKeyboardWidthPx (14, 5.0f));
}

int ChordDetails::activeFretDiagramDesignHeight (const Metrics& m) const
{
    return neckActive ? m.neckDesignHeight : m.chordBoxDesignHeight;
}

int ChordDetails::secondRowWidth (const Metrics& m) const
{
    const int sw = std::max (showNotes.naturalWidth(), showScale.naturalWidth());
    return m.chipValueWidth + measureLabelTextWidth (voicingControls.tag) + 78 + fretView.naturalWidth() + 2 * sw + 40;
}

int ChordDetails::fretSpanCentreX() const
{
    const auto span = neckView.fretSpanX();
    return neckView.getX() + (span.getStart() + span.getEnd()) / 2;
}

int ChordDetails::naturalWidth() const
{
    const auto m = metrics();
    // The second stepper row is the widest row of the panel: it must fit too, with room for the
    // hover note after it.
    return m.padLeft + m.padRight + std::max (contentMinWidth (m), secondRowWidth (m) + hoverRoom());
}

int ChordDetails::naturalHeight() const
{
    const auto m = metrics();
    const int content = contentMinWidth (m);
    const int kb = content > 0 ? std::max (80, juce::roundToInt ((float) content / mup::PianoWidget::naturalAspectRatio (14))) : 80;
    return kb + 2 * m.gap + m.rowHeight + std::max (m.toggleHeight, m.rowHeight)
           + std::max (m.chordBoxDesignHeight, m.neckDesignHeight) + 169;
}

int ChordDetails::naturalStripHeight() const
{
    const auto m = metrics();
    return m.gap + m.rowHeight + std::max ({ m.degreeRowHeight, m.notesRowHeight, m.nameRowHeight }) + 32;
}

//==============================================================================
// Modes.

void ChordDetails::setStripMode (bool on)
{
    if (on == stripMode)
        return;
    stripMode = on;
    if (on)
        horizontalMode = false;
    for (juce::Component* c : { (juce::Component*) &keyboard, (juce::Component*) &box, (juce::Component*) &neckView,
                                (juce::Component*) &fretView, (juce::Component*) &showNotes, (juce::Component*) &showScale,
                                (juce::Component*) &hover })
        c->setVisible (! on);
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
        box.setViewOptions ({ 0, box.getViewOptions().mirrored });
        if (! neckActive)
            toggleFretDiagram (false);
    }
    for (juce::Component* c : { (juce::Component*) &keyboard, (juce::Component*) &box, (juce::Component*) &neckView,
                                (juce::Component*) &showNotes, (juce::Component*) &showScale, (juce::Component*) &hover })
        c->setVisible (true);
    fretView.setVisible (! on);
    rootBox.setVisible (on);
    qualityBox.setVisible (on);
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
    if (on && ! neckActive)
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
    keyboard.setVisible (! on);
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
    if (displayHolds > 0)
    {
        layoutOwed = true;
        return;
    }
    const bool cardsLayout = ! stripMode && cardsMode && ! horizontalMode;
    const bool editorLayout = ! stripMode && horizontalMode && editorMode;
    leftHanded.setVisible (cardsLayout || editorLayout);
    fretView.setVisible (! stripMode && ! horizontalMode && ! cardsLayout);
    hover.setJustificationType ((cardsLayout || (horizontalMode && ! stripMode)) ? juce::Justification::centredLeft
                                                                                 : juce::Justification::centredRight);

    if (cardsLayout)
    {
        header.setVisible (true);
        for (auto* label : { &degree, &nameText, &notesText })
            label->setVisible (false);
        layoutCards();
        return;
    }

    const bool bandShown = ! stripMode && (! horizontalMode || editorMode);
    header.setVisible (bandShown);
    for (auto* label : { &degree, &nameText, &notesText })
        label->setVisible (! bandShown);
    cardAreas = {};
    slotBounds = {};

    if (stripMode)
        layoutStrip();
    else if (horizontalMode)
        editorMode ? layoutEditor() : layoutHorizontal();
    else
        layoutPanelMode();
}

void ChordDetails::layoutChipGroup (int x, int y, int h, Stepper& stepper, int tagWidth, int valueWidth, bool compact)
{
    place (stepper.tag, x, y, tagWidth, h);
    const int g = x + tagWidth + (compact ? 4 : 8);
    // Buttons and value box overlap by 2 px so their outlines merge into one.
    place (stepper.previous, g, y, kStep, h);
    place (stepper.value, g + 26, y, valueWidth, h);
    place (stepper.next, g + valueWidth + 24, y, kStep, h);
}

void ChordDetails::updateDividerBounds (juce::Rectangle<int> r)
{
    if (r == divider)
        return;
    repaint (divider);
    divider = r;
    repaint (divider);
}

void ChordDetails::updateHeaderBounds (const Metrics&, int height)
{
    headerBounds = { 0, 0, getWidth(), height };
}

int ChordDetails::firstKeyForOctaves (int octaves) const
{
    const int first = floorDiv (12 * model.preferredOctave() + 12 - 6 * octaves, 12) * 12;
    return std::clamp (first, 24, std::max (24, 120 - 12 * octaves));
}

//==============================================================================
// The panel layout: band, piano, two stepper rows, the fret figures.

void ChordDetails::layoutPanelMode()
{
    const auto m = metrics();
    const int x = 0, y = 0, w = getWidth(), h = getHeight();

    const int top = std::min (h, panelMarginTop);
    const int contentY = y + top;
    int contentH = h - top;
    contentH -= std::min (contentH, panelMarginBottom);
    contentBounds = { x, contentY, std::max (w, 0), contentH };
    updateHeaderBounds (m, 112);

    int cw = std::max (w, 0);
    cw -= std::min (cw, m.padRight);
    const int lp = std::min (cw, m.padLeft);
    cw -= lp;
    const int cx = x + lp;
    if (cw < 1 || contentH < 17)
        return; // too small to show anything: the children stay where they were

    const int bandY = contentY + std::min (contentH, panelInsetTop);
    place (header, cx, bandY, cw, 88);

    // Keyboard: as many octaves as the width carries, starting near the preferred octave.
    const int octaves = std::clamp ((cw + 171) / 342, 2, 8);
    keyboard.setOctaveCount (octaves);
    keyboard.setStartMidi (firstKeyForOctaves (octaves));
    const int kbY = bandY + m.gap + 88;
    const int bottom = contentY + contentH;
    const int figMin = neckActive ? 140 : 143;
    const int figH = std::max ({ m.neckDesignHeight, m.chordBoxDesignHeight, figMin });
    int kbH = std::max (juce::roundToInt ((float) cw / mup::PianoWidget::naturalAspectRatio (7 * octaves)), m.minKeyboardHeight);
    if (bottom > kbY)
        kbH = std::min (kbH, std::max (bottom - 157 - kbY - std::max (activeFretDiagramDesignHeight (m), figMin), m.minKeyboardHeight));
    place (keyboard, mup::PianoWidget::boundsForArea ({ cx, kbY, cw, kbH }, 7 * octaves, 5.0f));

    // Everything below lines up with the keys, not with the piano's margins.
    const auto keys = keyboard.getKeyAreaBounds();
    const int kx = keys.isEmpty() ? cx : keyboard.getX() + keys.getX();
    const int kw = keys.isEmpty() ? cw : keys.getWidth();
    place (header, kx, bandY, kw, 88);
    const int pianoBottom = keyboard.getBottom();

    // First row: inversion and octave steppers (and the lock), centred over the keys.
    const int p = m.chipValueWidth;
    const int q = m.chipGroupGap;
    const int t1 = measureLabelTextWidth (inversionControls.tag);
    const int t2 = measureLabelTextWidth (octaveControls.tag);
    const int free = kw - (lockVisible ? q + kStep : 0) - q - p - t1 - p - t2 - 120;
    int rx = kx + std::max (free / 2, 0);
    const int row1 = pianoBottom + std::max (std::max (bottom - figH - pianoBottom - 157, 0) / 3, 24);
    layoutChipGroup (rx, row1, m.rowHeight, inversionControls, t1, p, false);
    const int ox = rx + t1 + p + 60 + q;
    layoutChipGroup (ox, row1, m.rowHeight, octaveControls, t2, p, false);
    if (lockVisible)
        place (lock, ox + t2 + p + 60 + q, row1, kStep, kStep);
    updateDividerBounds ({ kx, row1 + m.rowHeight + 12, kw, 1 });

    // Second row: guitar voicing, fret view, the two switches; the hover note at the right. The row
    // lines up with the keys when they are wide enough for it and the hover note, else with the
    // whole content width (the piano may be narrower than the panel). Centred where that still
    // leaves the hover note its room, else shifted left to leave it.
    const int row2 = row1 + m.rowHeight + 25;
    const int fv = fretView.naturalWidth();
    const int sw = std::max (showNotes.naturalWidth(), showScale.naturalWidth());
    const int t3 = measureLabelTextWidth (voicingControls.tag);
    const int hv = measureLabelTextWidth (hover);
    const int lead = p + t3 + 78;
    const int rowW = fv + lead + 2 * sw + 40;
    const int room = hoverRoom();
    const bool alongKeys = kw >= rowW + room;
    const int sx = alongKeys ? kx : cx;
    const int sw2 = alongKeys ? kw : cw;
    if (sw2 >= rowW + 2 * room)
        rx = sx + (sw2 - rowW) / 2;
    else
        rx = sx + std::max (sw2 - room - rowW, 0) / 2;
    layoutChipGroup (rx, row2, m.rowHeight, voicingControls, t3, p, false);
    place (fretView, rx + lead, row2, fv, m.rowHeight);
    place (showNotes, rx + lead + fv + 32, row2, sw, m.rowHeight);
    showScale.setVisible (true);
    showScale.setEnabled (true);
    place (showScale, rx + lead + fv + sw + 40, row2, sw, m.rowHeight);
    hoverMinX = showScale.getRight() + 8;
    place (hover, std::max (sx + sw2 - hv - 16, hoverMinX), row2, hv, m.rowHeight);

    // Fret figures: the active one alone when the keys are narrow, else both, the active first.
    const int fy = row2 + m.gap + std::max (m.toggleHeight, m.rowHeight);
    int avail = bottom - fy;
    if (kw < m.chordBoxDesignWidth + m.neckDesignWidth + kFigureGap)
    {
        box.setVisible (! neckActive);
        neckView.setVisible (neckActive);
        avail = std::max (avail, figMin);
        if (neckActive)
        {
            auto r = mup::FretboardWidget::boundsForArea ({ kx, fy, kw, avail }, mup::FretOrientation::Horizontal);
            place (neckView, r.withY (fy + std::max ((avail - r.getHeight()) / 2, 0)));
        }
        else
        {
            const auto orientation = box.getViewOptions().orientation == 1 ? mup::FretOrientation::Vertical : mup::FretOrientation::Horizontal;
            auto r = mup::Fret5Widget::boundsForArea ({ kx, fy, kw, avail }, orientation);
            place (box, r.withX (kx + std::max ((kw - r.getWidth()) / 2, 0)));
        }
    }
    else
    {
        box.setVisible (true);
        neckView.setVisible (true);
        const int fh = std::max ({ avail, 1, figMin });
        const int share = neckActive ? m.neckDesignWidth : m.chordBoxDesignWidth;
        const int first = juce::roundToInt ((float) (kw - kFigureGap) * (float) share / 666.0f);
        const juce::Rectangle<int> firstArea { kx, fy, first, fh };
        const juce::Rectangle<int> secondArea { kx + first + kFigureGap, fy, kw - first - kFigureGap, fh };
        const auto neckArea = neckActive ? firstArea : secondArea;
        const auto boxArea = neckActive ? secondArea : firstArea;
        const auto neckRect = mup::FretboardWidget::boundsForArea (neckArea, mup::FretOrientation::Horizontal);
        const auto boxRect = mup::Fret5Widget::boundsForArea (boxArea, mup::FretOrientation::Vertical);
        place (neckView, neckRect.withY (fy + std::max ((fh - neckRect.getHeight()) / 2, 0)));
        place (box, boxRect.withY (fy + std::max ((fh - boxRect.getHeight()) / 2, 0)));
    }

    contentBounds = contentBounds.withWidth (kw + m.padLeft + m.padRight);
    if (! isEmpty())
        updatePianoHighlights();
    repaint();
}

//==============================================================================
// The cards layout of the Scale tab: top card with the band and the chord column slot, Keys and
// Voicing cards side by side, the Fretboard card below.

void ChordDetails::layoutCards()
{
    const auto m = metrics();
    const int p = m.chipValueWidth;
    const int x = 0, y = 0, w = getWidth(), h = getHeight();

    updateDividerBounds ({});
    contentBounds = {};
    headerBounds = {};

    // Room for the cards' shadows at the right and bottom.
    const int cw = w >= 6 ? w - 5 : 0;
    const int ch = h >= 6 ? h - 5 : 0;
    const int tc = std::min (ch, cardsExtra + 126);
    cardAreas.top = { x, y, cw, tc };

    const int inner = std::max (tc - 28, 0);
    const int bh = std::min (inner, 88);
    place (header, x + 14, y + 14, std::max (w - 33, 0), bh);
    const int s = std::min (inner - bh, 10);
    slotBounds = { x + 14, y + 14 + bh + s, std::max (w - 33, 0), inner - bh - s };

    const int g1 = std::min (ch - tc, 16);
    const int r2 = y + tc + g1;
    const int vw = std::min (cw, 360);
    const int vh = std::min (ch - tc - g1, 218);
    cardAreas.voicing = { x + cw - vw, r2, vw, vh };
    cardAreas.keys = { x, r2, cw - vw - std::min (cw - vw, 16), vh };
    const int rest = ch - tc - g1 - vh;
    const int g2 = std::min (rest, 16);
    cardAreas.fretboard = { x, r2 + vh + g2, cw, rest - g2 };

    // Keys card: as many octaves (2 to 5) as its shape carries.
    {
        const int kw = std::max (cardAreas.keys.getWidth() - 28, 0);
        const int kh = std::max (vh - 28, 0);
        const int title = std::min (kh, 40);
        const int keysHeight = kh - title;
        // A card too low for keys under its title would divide by nothing: it keeps the fewest.
        int octaves = 2;
        if (keysHeight > 0)
            octaves = std::clamp ((int) ((float) kw / (mup::PianoWidget::naturalAspectRatio (7) * (float) keysHeight) + 0.25f), 2, 5);
        keyboard.setOctaveCount (octaves);
        keyboard.setStartMidi (firstKeyForOctaves (octaves));
        place (keyboard, mup::PianoWidget::boundsForArea ({ x + 14, r2 + title + 14, kw, keysHeight }, 7 * octaves, 5.0f));
    }

    // Voicing card: the three steppers in rows, the lock in the title row at the right.
    {
        const int vx = cardAreas.voicing.getX();
        const int cx = vx + 14;
        const int innerH = std::max (vh - 28, 0);
        const int title = std::min (innerH, 40);
        const int u = std::max (vw - 28, 0) - p;
        const int pitch = m.rowHeight + (innerH - 3 * m.rowHeight - title) / 2;
        const int vy0 = r2 + title + 14;
        layoutChipGroup (cx, vy0, m.rowHeight, inversionControls, u - 60, p, false);
        layoutChipGroup (cx, vy0 + pitch, m.rowHeight, octaveControls, u - 60, p, false);
        layoutChipGroup (cx, vy0 + 2 * pitch, m.rowHeight, voicingControls, u - 60, p, false);
        if (lockVisible)
            place (lock, vx + std::max (vw - 28, 0) - 14, r2 + std::min (innerH, 30) / 2, kStep, kStep);
    }

    // Fretboard card: the neck at the left, the chord box at the right, centred as a pair.
    const auto& fc = cardAreas.fretboard;
    const int fx = fc.getX(), fy0 = fc.getY(), fw0 = fc.getWidth(), fh0 = fc.getHeight();
    const int fw = std::max (fw0 - 28, 0);
    {
        box.setVisible (true);
        neckView.setVisible (true);
        int boxW = fw * 2 / 5;
        int neckW = std::max (fw - boxW - 32, 0);
        int fh = std::max (fh0 - 28, 0);
        const int title = std::min (fh, 40);
        fh -= title;
        const int top = fy0 + title + 14;

        int nh = fh;
        if (fw - boxW - 32 >= 1 && fh >= 1)
        {
            nh = std::max ((float) neckW / (float) fh > kNeckAspect ? fh : (int) ((float) neckW / kNeckAspect), 140);
            neckW = std::max (juce::roundToInt ((float) nh * kNeckAspect), 480);
        }
        int bh2 = fh;
        if (fw >= 3 && fh >= 1)
        {
            bh2 = std::max ((float) boxW / (float) fh > kBoxAspect ? fh : (int) ((float) boxW / kBoxAspect), 143);
            boxW = std::max (juce::roundToInt ((float) bh2 * kBoxAspect), 150);
        }
        const int spare = fw - boxW - neckW - 32;
        const int nx = fx + std::max (spare / 2, 0) + 14;
        place (neckView, nx, top + (fh - nh) / 2, neckW, nh);
        place (box, nx + neckW + 32, top + (fh - bh2) / 2, boxW, bh2);
    }

    // Fretboard card title row: Left-Handed, Show Notes, Show Scale over the middle of the frets.
    const int titleH = std::min (std::max (fh0 - 28, 0), 30);
    {
        const int sw = std::max (showNotes.naturalWidth(), showScale.naturalWidth());
        const int lh = leftHanded.naturalWidth();
        const int group = lh + 2 * sw + 16;
        int gx = fretSpanCentreX() - group / 2;
        const int tx = fx + 14;
        const int right = tx + fw - group;
        if (gx < std::min (right, fx + 190))
            gx = std::min (right, fx + 190);
        else if (gx > std::max (right, tx))
            gx = std::max (right, tx);
        const int sy = fy0 + 14 + (titleH - 28) / 2;
        placeSwitchGroup (gx, sy, 28, group, lh, sw, false);
    }

    // The hover note right of the card's title.
    place (hover, fx + 14 + std::min (fw, 112), fy0 + 14, std::min (fw - std::min (fw, 112), 64), titleH);

    if (! isEmpty())
        updatePianoHighlights();
    repaint();
}

void ChordDetails::placeSwitchGroup (int gx, int y, int h, int group, int lh, int sw, bool scaleFirst)
{
    int remaining = group;
    const int lw = std::min (group, lh);
    place (leftHanded, gx, y, lw, h);
    int at = gx + lw;
    remaining -= lw;

    auto* first = scaleFirst ? &showScale : &showNotes;
    auto* second = scaleFirst ? &showNotes : &showScale;
    showScale.setVisible (true);
    showScale.setEnabled (true);
    for (auto* toggle : { first, second })
    {
        const int gap = std::min (remaining, 8);
        at += gap;
        remaining -= gap;
        const int width = std::min (sw, remaining);
        place (*toggle, at, y, width, h);
        at += width;
        remaining -= width;
    }
}

//==============================================================================
// The editor layout of the Palette tab: band at the left, a column of selects and steppers, the
// neck at the right with its switches above it.

void ChordDetails::layoutEditor()
{
    const auto m = metrics();
    const int p = m.chipValueWidth;
    const int x = 0, y = 0, w = getWidth(), h = getHeight();

    updateDividerBounds ({});
    headerBounds = {};
    contentBounds = getLocalBounds();
    keyboard.setVisible (false);
    box.setVisible (false);
    shape.setVisible (false);
    neckView.setVisible (true);

    const int bandW = std::min (w, 280);
    place (header, x, y, bandW, h);

    const int lead = std::min (w - bandW, 28);
    const int cx = x + bandW + lead;
    const int rest = w - bandW - lead;
    const int ch = std::min (h, 28);

    // Top row of the column: root, quality, save and lock.
    const int col = std::min (rest, 262);
    const int rw = std::min (rest, 76);
    place (rootBox, cx, y, rw, ch);
    const int g = std::min (col - rw, 8);
    const int qw = std::min (col - rw - g, 108);
    place (qualityBox, cx + rw + g, y, qw, ch);
    const int lw = std::min (col - rw - g - qw, 28);
    place (lock, cx + col - lw, y, lw, ch);
    int s = col - rw - g - qw - lw;
    s -= std::min (s, 6);
    place (save, cx + rw + g + qw + s - std::min (s, 28), y, std::min (s, 28), ch);

    // The three steppers below, spread over the height.
    const int below = h - ch;
    const int rowGap = std::max ((below - 3 * m.rowHeight) / 3, 6);
    int row = y + ch + rowGap;
    for (auto* stepper : { &inversionControls, &octaveControls, &voicingControls })
    {
        layoutChipGroup (cx, row, m.rowHeight, *stepper, col - p - 60, p, false);
        row += m.rowHeight + rowGap;
    }

    // The neck right of the column.
    const int nx0 = cx + col + std::min (rest - col, 28);
    const int nw = rest - col - std::min (rest - col, 28);
    const int nt = std::min (below, 8);
    const int nh = below - nt;
    int fw = nw, fh = nh;
    if (nw >= 1 && nh >= 1)
    {
        fh = std::max ((float) nw / (float) nh > kNeckAspect ? nh : (int) ((float) nw / kNeckAspect), 140);
        fw = std::max (juce::roundToInt ((float) fh * kNeckAspect), 480);
    }
    place (neckView, nx0 + (nw - fw) / 2, y + ch + nt + (nh - fh) / 2, fw, fh);

    // Switches above the neck: Left-Handed, Show Scale, Show Notes.
    const int sw = std::max (showNotes.naturalWidth(), showScale.naturalWidth());
    const int lh = leftHanded.naturalWidth();
    const int group = lh + 2 * sw + 16;
    const int gx = std::clamp (fretSpanCentreX() - group / 2, nx0, std::max (nx0, x + w - group));
    placeSwitchGroup (gx, y, ch, group, lh, sw, true);

    place (hover, nx0, y, std::min (gx - nx0, 64), ch);
    repaint();
}

//==============================================================================
// The strip layout: a title row of labels and one row of steppers.

void ChordDetails::layoutStrip()
{
    const auto m = metrics();
    const int p = m.chipValueWidth;
    const int x = 0, y = 0, w = getWidth(), h = getHeight();

    contentBounds = getLocalBounds();
    headerBounds = {};
    updateDividerBounds ({});
    const int lx = x + std::min (w, m.padLeft);
    int cw = w - std::min (w, m.padLeft);
    cw -= std::min (cw, m.padRight);
    const int top = std::min (h, panelMarginTop);
    if (cw <= 0 || h - top - std::min (h - top, panelMarginBottom) <= 16)
        return;

    const int ty = y + top + 16;
    const int th = std::max ({ m.degreeRowHeight, m.notesRowHeight, m.nameRowHeight });
    const int dw = measureLabelTextWidth (degree);
    const int nw = measureLabelTextWidth (notesText);
    place (degree, lx, ty, dw, th);
    place (notesText, lx + cw - nw, ty, nw, th);
    place (nameText, lx + dw + m.gap, ty, std::max (cw - 2 * m.gap - nw - dw, 0), th);

    const int row = ty + th + m.gap;
    int gx = lx;
    for (auto* stepper : { &inversionControls, &octaveControls, &voicingControls })
    {
        const int t = measureLabelTextWidth (stepper->tag);
        layoutChipGroup (gx, row, m.rowHeight, *stepper, t, p, false);
        gx += t + p + 78;
    }
    if (lockVisible)
        place (lock, gx, row, kStep, kStep);
    repaint();
}

//==============================================================================
// The horizontal layout, passed through between the Palette tab's two mode calls.

void ChordDetails::layoutHorizontal()
{
    const auto m = metrics();
    const int x = 0, y = 0, w = getWidth(), h = getHeight();

    contentBounds = getLocalBounds();
    const int th = std::max (m.notesRowHeight, m.nameRowHeight);
    updateHeaderBounds (m, th);
    updateDividerBounds ({});
    const int lx = x + std::min (w, m.padLeft);
    int cw = w - std::min (w, m.padLeft);
    cw -= std::min (cw, m.padRight);
    const int contentH = h - 8;
    if (cw <= 0 || contentH <= 0)
        return;

    // Title row: degree, name, notes up to the centre; save and lock; shape and hover; switches.
    const int y0 = y;
    const int dw = measureLabelTextWidth (degree);
    place (degree, lx, y0, dw, th);
    const int d = lockVisible ? 60 : 0;
    const int e = lx + (cw - d) / 2;
    const int nw = measureLabelTextWidth (notesText);
    place (notesText, e - m.gap - nw, y0, nw, th);
    place (nameText, lx + dw + m.gap, y0, std::max (e - m.gap - nw - m.gap - (lx + dw + m.gap), 0), th);
    if (lockVisible)
    {
        place (save, e, y0, kStep, th);
        place (lock, e + 32, y0, kStep, th);
    }
    const int sx = e + d + m.gap;
    const int shw = measureLabelTextWidth (shape);
    place (shape, sx, y0, shw, th);
    const int swN = showNotes.naturalWidth();
    const int swS = showScale.naturalWidth();
    place (showNotes, lx + cw - swN, y0, swN, th);
    place (showScale, lx + cw - swN - 8 - swS, y0, swS, th);
    // The hover note takes the room up to the switches, so a note name never needs a relayout.
    const int hx = sx + shw + m.gap;
    place (hover, hx, y0, showScale.getX() - m.gap - hx, th);

    // Piano at the left, the active figure at the right.
    const int y1 = y0 + th + m.gap;
    const int a = cw * 44 / 100;
    const int pw = std::max (a, 8) - 8;
    const int octaves = std::clamp ((std::max (a, 8) + 163) / 342, 2, 8);
    const int ph = std::max (juce::roundToInt (0.88f * (float) pw / mup::PianoWidget::naturalAspectRatio (7 * octaves)), 1);
    keyboard.setOctaveCount (octaves);
    int first = firstKeyForOctaves (octaves);
    if (! model.voicingMidiNotes().empty())
    {
        const int lo = model.voicingMidiNotes().front();
        const int hi = model.voicingMidiNotes().back();
        first = floorDiv (lo, 12) * 12;
        if (hi >= first + 12 * octaves)
            first = floorDiv (hi, 12) * 12 - 12 * (octaves - 1);
    }
    keyboard.setStartMidi (std::clamp (first, 24, std::max (24, 120 - 12 * octaves)));

    const int fw = cw - a - 8;
    juce::Component& figure = neckActive ? (juce::Component&) neckView : (juce::Component&) box;
    (neckActive ? (juce::Component&) box : (juce::Component&) neckView).setVisible (false);
    figure.setVisible (true);
    int figW = 0, figH = 0;
    if (fw > 0)
    {
        const bool vertical = neckActive ? neckView.getViewOptions().orientation == 1 : box.getViewOptions().orientation == 1;
        if (neckActive && ! vertical)
        {
            figH = std::max ((int) std::min ((float) fw / kNeckAspect, 10000.0f), 140);
            figW = std::max (juce::roundToInt ((float) figH * kNeckAspect), 480);
        }
        else if (neckActive)
        {
            figH = std::max ((int) std::min ((float) fw / (7.0f / 24.0f), 10000.0f), 480);
            figW = std::max (juce::roundToInt ((float) figH * 7.0f / 24.0f), 140);
        }
        else
        {
            figH = std::max ((int) std::min ((float) fw / (22.0f / 23.0f), 10000.0f), 150);
            figW = std::max (juce::roundToInt ((float) figH * 22.0f / 23.0f), 143);
        }
    }
    const int tallest = std::max (ph, figH);
    place (keyboard, lx, y1 + (tallest - ph) / 2, pw, ph);
    place (figure, lx + a + 8, y1 + (tallest - figH) / 2, figW, figH);

    // Bottom row: root, quality and the three steppers, centred.
    const int by = y1 + tallest + 16;
    const int widths[] = { 40, 24, 40 };
    Stepper* steppers[] = { &inversionControls, &octaveControls, &voicingControls };
    int rowW = 202;
    for (int i = 0; i < 3; ++i)
        rowW += measureLabelTextWidth (steppers[i]->tag) + widths[i] + 60 + (i < 2 ? 18 : 0);
    const int bx = lx + std::max ((cw - rowW) / 2, 0);
    place (rootBox, bx, by, 72, m.rowHeight);
    place (qualityBox, bx + 80, by, 104, m.rowHeight);
    int gx = bx + 202;
    for (int i = 0; i < 3; ++i)
    {
        const int t = measureLabelTextWidth (steppers[i]->tag);
        layoutChipGroup (gx, by, m.rowHeight, *steppers[i], t, widths[i], false);
        gx += t + widths[i] + 78;
    }
    repaint();
}

//==============================================================================
// Painting.

void ChordDetails::paintValueBoxes (juce::Graphics& g) const
{
    for (const auto* stepper : { &inversionControls, &octaveControls, &voicingControls })
    {
        const auto& value = stepper->value;
        if (! value.isVisible() || value.getBounds().isEmpty())
            continue;
        g.setColour (MUPColors::COLOR_CONTROL_INACTIVE);
        g.fillRect (value.getBounds());
        g.setColour (MUPColors::COLOR_BORDER);
        g.drawRect (value.getBounds(), 2);
    }
}

void ChordDetails::paintCards (juce::Graphics& g) const
{
    const juce::Rectangle<int> all[] = { cardAreas.top, cardAreas.keys, cardAreas.voicing, cardAreas.fretboard };
    const char* titles[] = { nullptr, "Keys", "Voicing", "Fretboard" };
    for (int i = 0; i < 4; ++i)
    {
        const auto card = all[i];
        if (card.isEmpty())
            continue;
        g.setColour (MUPColors::COLOR_BORDER);
        g.fillRect (card.translated (5, 5));
        card::drawCard (g, card.toFloat());
        if (titles[i] != nullptr)
            card::drawTitle (g, titles[i],
                             juce::Rectangle<float> ((float) card.getX() + 14.0f, (float) card.getY() + 14.0f,
                                                     (float) std::max (card.getWidth() - 28, 0),
                                                     (float) std::min (std::max (card.getHeight() - 28, 0), 30)));
    }
    paintValueBoxes (g);
}

void ChordDetails::paint (juce::Graphics& g)
{
    const bool cardsLayout = ! stripMode && cardsMode && ! horizontalMode;
    if (cardsLayout)
        paintCards (g);
    if (contentBounds.isEmpty())
        return;
    if (! divider.isEmpty())
    {
        g.setColour (MUPColors::COLOR_BORDER);
        g.fillRect (divider);
    }
    paintValueBoxes (g);
}

} // namespace mup::ui
