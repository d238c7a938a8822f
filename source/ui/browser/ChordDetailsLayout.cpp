#include "ui/browser/ChordDetailsLayout.h"

#include "ui/controls/Fretboard.h"
#include "ui/controls/Metrics.h"
#include "ui/views/Fret5Widget.h"
#include "ui/views/FretboardWidget.h"
#include "ui/views/PianoWidget.h"

#include <algorithm>

namespace mup::ui
{

namespace
{

using Rect = ChordDetailsLayout::Rect;

constexpr int kMargin = controls::kCardMargin;
constexpr int kTitleBand = controls::kCardTitleBand;
constexpr int kCardGap = controls::kPageGap;

constexpr int kStep = 28; // step, save and lock buttons are square
/** A stepper's buttons and value box overlap so that their outlines merge into one. */
constexpr int kStepOverlap = 2;
constexpr int kTagGap = 8;
/** Between steppers in one row, and between a stepper and the control after it. */
constexpr int kStepperGap = 18;
constexpr int kSwitchGap = 8;
/** Between the guitar-voicing stepper's row neighbours: the fret view button and the switches. */
constexpr int kFretViewGap = 32;
/** The space between a label and what follows it on its right. */
constexpr int kLabelGap = 8;

// The panel layout.
/** The piano shows one octave per this many pixels of width, rounded. */
constexpr int kOctaveWidth = 342;
constexpr int kMinPanelOctaves = 2;
constexpr int kMaxPanelOctaves = 8;
/** Kept under the piano for the two stepper rows, the gaps around them and the bottom margin. */
constexpr int kRowsUnderPiano = 157;
/** The first stepper row keeps at least this much below the piano. */
constexpr int kFirstRowMinGap = 24;
/** From the first stepper row's bottom to the divider, and to the second row. */
constexpr int kDividerDrop = 12;
constexpr int kSecondRowGap = 25;
/** Between the two fret figures side by side. */
constexpr int kFigureGap = 24;
/** Smallest sizes of the fret figures. */
constexpr int kMinNeckHeight = 140;
constexpr int kMinNeckWidth = 480;
constexpr int kMinBoxHeight = 143;
constexpr int kMinBoxWidth = 150;

// The neck is 24 units along for 7 across, the chord box 23 for 22.
constexpr float kNeckAlong = 24.0f;
constexpr float kNeckAcross = 7.0f;
constexpr float kNeckAspect = kNeckAlong / kNeckAcross;
constexpr float kBoxLong = 23.0f;
constexpr float kBoxShort = 22.0f;
constexpr float kBoxAspect = kBoxLong / kBoxShort;
/** Guards the figure sizes of a very wide area. */
constexpr float kFigureHeightCap = 10000.0f;

// The cards layout.
/** The band's gap to the chord column slot under it. */
constexpr int kSlotGap = 10;
constexpr int kVoicingCardWidth = 360;
constexpr int kMiddleCardsHeight = 218;
constexpr int kFretboardCardHeight = 298;
constexpr int kMinCardsOctaves = 2;
constexpr int kMaxCardsOctaves = 5;
/** Rounds the Keys card's octave count up from three quarters of an octave. */
constexpr float kOctaveRounding = 0.25f;
/** The chord box takes this share of the Fretboard card's width, the neck the rest. */
constexpr int kBoxShareNumerator = 2;
constexpr int kBoxShareDenominator = 5;
constexpr int kFigurePairGap = 32;
/** The Fretboard card's hover note sits this far right of the title, this wide. */
constexpr int kCardHoverOffset = 112;
constexpr int kCardHoverWidth = 64;
/** The card switches keep clear of the title and the hover note. */
constexpr int kCardSwitchesMinX = kMargin + kCardHoverOffset + kCardHoverWidth;

// The editor layout.
constexpr int kEditorBandWidth = 280;
constexpr int kEditorColumnGap = 28;
constexpr int kEditorColumnWidth = 262;
constexpr int kEditorRootWidth = 76;
constexpr int kEditorQualityWidth = 108;
constexpr int kEditorSelectGap = 8;
constexpr int kEditorSaveGap = 6;
constexpr int kEditorMinRowGap = 6;
constexpr int kEditorNeckTop = 8;
constexpr int kEditorHoverWidth = 64;

// The horizontal layout.
constexpr int kPianoWidthPercent = 44;
/** The piano is drawn a little flatter than its natural shape. */
constexpr float kFlatPiano = 0.88f;
constexpr int kPianoGap = 8;
constexpr int kBottomRowGap = 16;
constexpr int kRootSelectWidth = 72;
constexpr int kQualitySelectWidth = 104;
constexpr int kSelectGap = 8;
constexpr int kSelectsWidth = kRootSelectWidth + kSelectGap + kQualitySelectWidth + kStepperGap;
/** The value boxes of the inversion, octave and guitar voicing steppers. */
constexpr int kHorizontalValueWidths[] = { 40, 24, 40 };
constexpr int kSaveLockGap = 4;

/** Never a negative size: a layout squeezed below its minimum gives empty controls. */
Rect sized (int x, int y, int w, int h)
{
    return { x, y, std::max (w, 0), std::max (h, 0) };
}

Rect sized (Rect r)
{
    return sized (r.getX(), r.getY(), r.getWidth(), r.getHeight());
}

/** The neck's x plus the middle of its fret span. */
int fretSpanCentreX (Rect neck)
{
    const auto span = Fretboard::fretSpanForSize (neck.getWidth(), neck.getHeight());
    return neck.getX() + (span.getStart() + span.getEnd()) / 2;
}

/** Left-Handed, then the two switches in the given order, inside a group this wide. */
ChordDetailsLayout::Switches switchGroup (int gx, int y, int h, int group, int leftHandedWidth, int switchWidth, bool scaleFirst)
{
    ChordDetailsLayout::Switches out;
    int remaining = group;
    const int lw = std::min (group, leftHandedWidth);
    out.leftHanded = sized (gx, y, lw, h);
    int at = gx + lw;
    remaining -= lw;
    for (auto* toggle : { scaleFirst ? &out.showScale : &out.showNotes, scaleFirst ? &out.showNotes : &out.showScale })
    {
        const int gap = std::min (remaining, kSwitchGap);
        at += gap;
        remaining -= gap;
        const int width = std::min (switchWidth, remaining);
        *toggle = sized (at, y, width, h);
        at += width;
        remaining -= width;
    }
    return out;
}

int switchGroupWidth (const ChordDetailsLayout::Widths& widths)
{
    const int switchWidth = std::max (widths.showNotes, widths.showScale);
    return widths.leftHanded + 2 * (switchWidth + kSwitchGap);
}

/** A neck fitted into an area: its full height while the area is wide enough, at least its
    smallest size. */
Rect fitNeck (int areaWidth, int areaHeight)
{
    int w = areaWidth, h = areaHeight;
    if (areaWidth >= 1 && areaHeight >= 1)
    {
        h = std::max ((float) areaWidth / (float) areaHeight > kNeckAspect ? areaHeight : (int) ((float) areaWidth / kNeckAspect),
                      kMinNeckHeight);
        w = std::max (juce::roundToInt ((float) h * kNeckAspect), kMinNeckWidth);
    }
    return { 0, 0, w, h };
}

} // namespace

//==============================================================================
int ChordDetailsLayout::stepperWidth (int tagWidth, int valueWidth)
{
    return tagWidth + kTagGap + valueWidth + 2 * (kStep - kStepOverlap);
}

ChordDetailsLayout::StepperBounds ChordDetailsLayout::stepperAt (int x, int y, int h, int tagWidth, int valueWidth)
{
    StepperBounds out;
    out.tag = sized (x, y, tagWidth, h);
    const int buttonX = x + tagWidth + kTagGap;
    const int valueX = buttonX + kStep - kStepOverlap;
    out.previous = sized (buttonX, y, kStep, h);
    out.value = sized (valueX, y, valueWidth, h);
    out.next = sized (valueX + valueWidth - kStepOverlap, y, kStep, h);
    return out;
}

int ChordDetailsLayout::secondRowWidth (const Metrics& m, const Widths& widths)
{
    const int switchWidth = std::max (widths.showNotes, widths.showScale);
    return stepperWidth (widths.voicingTag, m.chipValueWidth) + kStepperGap + widths.fretView + kFretViewGap + 2 * switchWidth
           + kSwitchGap;
}

int ChordDetailsLayout::naturalCardsHeight (int extraHeight)
{
    const int topCard = extraHeight + 2 * kMargin + kBandHeight + kSlotGap;
    return topCard + kCardGap + kMiddleCardsHeight + kCardGap + kFretboardCardHeight + kCardShadow;
}

int ChordDetailsLayout::naturalPanelHeight (const Metrics& m, int keyboardHeight)
{
    const int chrome = kPanelMarginTop + kPanelInsetTop + kBandHeight + kFirstRowMinGap + kSecondRowGap + kPanelMarginBottom;
    return keyboardHeight + 2 * m.gap + m.rowHeight + std::max (m.toggleHeight, m.rowHeight)
           + std::max (m.chordBoxDesignHeight, m.neckDesignHeight) + chrome;
}

int ChordDetailsLayout::naturalStripHeight (const Metrics& m)
{
    return m.gap + m.rowHeight + std::max ({ m.degreeRowHeight, m.notesRowHeight, m.nameRowHeight }) + kPanelMarginTop
           + kPanelInsetTop + kPanelMarginBottom;
}

//==============================================================================
ChordDetailsLayout::Panel ChordDetailsLayout::panel (const Input& in)
{
    const auto& m = in.metrics;
    const auto& widths = in.widths;
    Panel out;

    const int marginTop = std::min (in.height, kPanelMarginTop);
    const int contentY = marginTop;
    int contentH = in.height - marginTop;
    contentH -= std::min (contentH, kPanelMarginBottom);
    out.content = { 0, contentY, std::max (in.width, 0), contentH };
    out.header = { 0, 0, in.width, kPanelMarginTop + kPanelInsetTop + kBandHeight };

    int cw = std::max (in.width, 0);
    cw -= std::min (cw, m.padRight);
    const int padLeft = std::min (cw, m.padLeft);
    cw -= padLeft;
    const int cx = padLeft;
    if (cw < 1 || contentH <= kPanelInsetTop)
        return out;
    out.placed = true;

    const int bandY = contentY + std::min (contentH, kPanelInsetTop);

    // Keyboard: as many octaves as the width carries.
    out.octaves = std::clamp ((cw + kOctaveWidth / 2) / kOctaveWidth, kMinPanelOctaves, kMaxPanelOctaves);
    const int whiteKeys = 7 * out.octaves;
    const int kbY = bandY + m.gap + kBandHeight;
    const int bottom = contentY + contentH;
    const int figMin = in.neckActive ? kMinNeckHeight : kMinBoxHeight;
    const int figH = std::max ({ m.neckDesignHeight, m.chordBoxDesignHeight, figMin });
    const int activeFigureH = std::max (in.neckActive ? m.neckDesignHeight : m.chordBoxDesignHeight, figMin);
    int kbH = std::max (juce::roundToInt ((float) cw / mup::PianoWidget::naturalAspectRatio (whiteKeys)), m.minKeyboardHeight);
    if (bottom > kbY)
        kbH = std::min (kbH, std::max (bottom - kRowsUnderPiano - kbY - activeFigureH, m.minKeyboardHeight));
    out.keyboard = sized (mup::PianoWidget::boundsForArea ({ cx, kbY, cw, kbH }, whiteKeys, kKeyHeightInKeyWidths));

    // Everything below lines up with the keys, not with the piano's margins.
    const auto keys = mup::PianoWidget::keyAreaForSize (out.keyboard.getWidth(), out.keyboard.getHeight(), whiteKeys);
    const int kx = keys.isEmpty() ? cx : out.keyboard.getX() + keys.getX();
    const int kw = keys.isEmpty() ? cw : keys.getWidth();
    out.band = sized (kx, bandY, kw, kBandHeight);
    const int pianoBottom = out.keyboard.getBottom();

    // First row: inversion and octave steppers (and the lock), centred over the keys.
    const int valueW = m.chipValueWidth;
    const int groupGap = m.chipGroupGap;
    const int inversionW = stepperWidth (widths.inversionTag, valueW);
    const int octaveW = stepperWidth (widths.octaveTag, valueW);
    const int lockW = in.lockVisible ? groupGap + kStep : 0;
    const int free = kw - lockW - inversionW - groupGap - octaveW;
    const int row1X = kx + std::max (free / 2, 0);
    const int row1 = pianoBottom + std::max (std::max (bottom - figH - pianoBottom - kRowsUnderPiano, 0) / 3, kFirstRowMinGap);
    out.steppers.inversion = stepperAt (row1X, row1, m.rowHeight, widths.inversionTag, valueW);
    const int octaveX = row1X + inversionW + groupGap;
    out.steppers.octave = stepperAt (octaveX, row1, m.rowHeight, widths.octaveTag, valueW);
    if (in.lockVisible)
        out.lock = sized (octaveX + octaveW + groupGap, row1, kStep, kStep);
    out.divider = { kx, row1 + m.rowHeight + kDividerDrop, kw, 1 };

    // Second row: guitar voicing, fret view, the two switches; the hover note at the right. The row
    // lines up with the keys when they are wide enough for it and the hover note, else with the
    // whole content width (the piano may be narrower than the panel). Centred where that still
    // leaves the hover note its room, else shifted left to leave it.
    const int row2 = row1 + m.rowHeight + kSecondRowGap;
    const int switchW = std::max (widths.showNotes, widths.showScale);
    const int lead = stepperWidth (widths.voicingTag, valueW) + kStepperGap;
    const int rowW = secondRowWidth (m, widths);
    const int room = widths.hoverRoom;
    const bool alongKeys = kw >= rowW + room;
    const int spanX = alongKeys ? kx : cx;
    const int spanW = alongKeys ? kw : cw;
    const int row2X = spanW >= rowW + 2 * room ? spanX + (spanW - rowW) / 2 : spanX + std::max (spanW - room - rowW, 0) / 2;
    out.steppers.voicing = stepperAt (row2X, row2, m.rowHeight, widths.voicingTag, valueW);
    out.fretView = sized (row2X + lead, row2, widths.fretView, m.rowHeight);
    out.showNotes = sized (out.fretView.getRight() + kFretViewGap, row2, switchW, m.rowHeight);
    out.showScale = sized (out.showNotes.getRight() + kSwitchGap, row2, switchW, m.rowHeight);
    out.hoverMinX = out.showScale.getRight() + kLabelGap;
    out.hover = sized (std::max (spanX + spanW - widths.hover - kHoverRightMargin, out.hoverMinX), row2, widths.hover, m.rowHeight);

    // Fret figures: the active one alone when the keys are narrow, else both, the active first.
    const int fy = row2 + m.gap + std::max (m.toggleHeight, m.rowHeight);
    int avail = bottom - fy;
    const int bothWidth = m.chordBoxDesignWidth + m.neckDesignWidth;
    out.bothFigures = kw >= bothWidth + kFigureGap;
    if (! out.bothFigures)
    {
        avail = std::max (avail, figMin);
        const Rect area { kx, fy, kw, avail };
        if (in.neckActive)
        {
            const auto r = mup::FretboardWidget::boundsForArea (area, mup::FretOrientation::Horizontal);
            out.neck = sized (r.withY (fy + std::max ((avail - r.getHeight()) / 2, 0)));
        }
        else
        {
            const auto orientation = in.chordBoxVertical ? mup::FretOrientation::Vertical : mup::FretOrientation::Horizontal;
            const auto r = mup::Fret5Widget::boundsForArea (area, orientation);
            out.box = sized (r.withX (kx + std::max ((kw - r.getWidth()) / 2, 0)));
        }
    }
    else
    {
        const int fh = std::max ({ avail, 1, figMin });
        const int share = in.neckActive ? m.neckDesignWidth : m.chordBoxDesignWidth;
        const int first = juce::roundToInt ((float) (kw - kFigureGap) * (float) share / (float) bothWidth);
        const Rect firstArea { kx, fy, first, fh };
        const Rect secondArea { kx + first + kFigureGap, fy, kw - first - kFigureGap, fh };
        const auto neckRect = mup::FretboardWidget::boundsForArea (in.neckActive ? firstArea : secondArea, mup::FretOrientation::Horizontal);
        const auto boxRect = mup::Fret5Widget::boundsForArea (in.neckActive ? secondArea : firstArea, mup::FretOrientation::Vertical);
        out.neck = sized (neckRect.withY (fy + std::max ((fh - neckRect.getHeight()) / 2, 0)));
        out.box = sized (boxRect.withY (fy + std::max ((fh - boxRect.getHeight()) / 2, 0)));
    }

    out.content = out.content.withWidth (kw + m.padLeft + m.padRight);
    return out;
}

//==============================================================================
ChordDetailsLayout::Cards ChordDetailsLayout::cards (const Input& in)
{
    const auto& m = in.metrics;
    const int valueW = m.chipValueWidth;
    Cards out;

    // Room for the cards' shadows at the right and bottom.
    const int cw = in.width > kCardShadow ? in.width - kCardShadow : 0;
    const int ch = in.height > kCardShadow ? in.height - kCardShadow : 0;
    const int topH = std::min (ch, in.cardsExtra + 2 * kMargin + kBandHeight + kSlotGap);
    out.cards.top = { 0, 0, cw, topH };

    const int innerW = std::max (in.width - kCardShadow - 2 * kMargin, 0);
    const int inner = std::max (topH - 2 * kMargin, 0);
    const int bandH = std::min (inner, kBandHeight);
    out.band = sized (kMargin, kMargin, innerW, bandH);
    const int slotGap = std::min (inner - bandH, kSlotGap);
    out.slot = { kMargin, kMargin + bandH + slotGap, innerW, inner - bandH - slotGap };

    const int gap1 = std::min (ch - topH, kCardGap);
    const int row2 = topH + gap1;
    const int voicingW = std::min (cw, kVoicingCardWidth);
    const int middleH = std::min (ch - topH - gap1, kMiddleCardsHeight);
    out.cards.voicing = { cw - voicingW, row2, voicingW, middleH };
    out.cards.keys = { 0, row2, cw - voicingW - std::min (cw - voicingW, kCardGap), middleH };
    const int rest = ch - topH - gap1 - middleH;
    const int gap2 = std::min (rest, kCardGap);
    out.cards.fretboard = { 0, row2 + middleH + gap2, cw, rest - gap2 };

    // Keys card: as many octaves as its shape carries.
    {
        const int keysW = std::max (out.cards.keys.getWidth() - 2 * kMargin, 0);
        const int innerH = std::max (middleH - 2 * kMargin, 0);
        const int title = std::min (innerH, kTitleBand);
        const int keysH = innerH - title;
        // A card too low for keys under its title would divide by nothing: it keeps the fewest.
        out.octaves = kMinCardsOctaves;
        if (keysH > 0)
            out.octaves = std::clamp ((int) ((float) keysW / (mup::PianoWidget::naturalAspectRatio (7) * (float) keysH) + kOctaveRounding),
                                      kMinCardsOctaves, kMaxCardsOctaves);
        out.keyboard = sized (mup::PianoWidget::boundsForArea ({ kMargin, row2 + title + kMargin, keysW, keysH }, 7 * out.octaves,
                                                               kKeyHeightInKeyWidths));
    }

    // Voicing card: the three steppers in rows, the lock in the title row at the right.
    {
        const int cardX = out.cards.voicing.getX();
        const int innerW2 = std::max (voicingW - 2 * kMargin, 0);
        const int innerH = std::max (middleH - 2 * kMargin, 0);
        const int title = std::min (innerH, kTitleBand);
        const int tagW = innerW2 - valueW - stepperWidth (0, 0);
        const int pitch = m.rowHeight + (innerH - 3 * m.rowHeight - title) / 2;
        const int firstRow = row2 + title + kMargin;
        out.steppers.inversion = stepperAt (cardX + kMargin, firstRow, m.rowHeight, tagW, valueW);
        out.steppers.octave = stepperAt (cardX + kMargin, firstRow + pitch, m.rowHeight, tagW, valueW);
        out.steppers.voicing = stepperAt (cardX + kMargin, firstRow + 2 * pitch, m.rowHeight, tagW, valueW);
        if (in.lockVisible)
            out.lock = sized (cardX + innerW2 - kMargin, row2 + std::min (innerH, kCardTitleRow) / 2, kStep, kStep);
    }

    // Fretboard card: the neck at the left, the chord box at the right, centred as a pair.
    const auto& card = out.cards.fretboard;
    const int fw = std::max (card.getWidth() - 2 * kMargin, 0);
    {
        int boxW = fw * kBoxShareNumerator / kBoxShareDenominator;
        int neckW = std::max (fw - boxW - kFigurePairGap, 0);
        int fh = std::max (card.getHeight() - 2 * kMargin, 0);
        const int title = std::min (fh, kTitleBand);
        fh -= title;
        const int top = card.getY() + title + kMargin;

        int neckH = fh;
        if (fw - boxW - kFigurePairGap >= 1 && fh >= 1)
        {
            const auto fitted = fitNeck (neckW, fh);
            neckH = fitted.getHeight();
            neckW = fitted.getWidth();
        }
        int boxH = fh;
        if (fw >= 3 && fh >= 1)
        {
            boxH = std::max ((float) boxW / (float) fh > kBoxAspect ? fh : (int) ((float) boxW / kBoxAspect), kMinBoxHeight);
            boxW = std::max (juce::roundToInt ((float) boxH * kBoxAspect), kMinBoxWidth);
        }
        const int spare = fw - boxW - neckW - kFigurePairGap;
        const int neckX = card.getX() + std::max (spare / 2, 0) + kMargin;
        out.neck = sized (neckX, top + (fh - neckH) / 2, neckW, neckH);
        out.box = sized (neckX + neckW + kFigurePairGap, top + (fh - boxH) / 2, boxW, boxH);
    }

    // Fretboard card title row: Left-Handed, Show Notes, Show Scale over the middle of the frets.
    const int titleH = std::min (std::max (card.getHeight() - 2 * kMargin, 0), kCardTitleRow);
    {
        const int group = switchGroupWidth (in.widths);
        int gx = fretSpanCentreX (out.neck) - group / 2;
        const int left = card.getX() + kMargin;
        const int right = left + fw - group;
        const int leftmost = std::min (right, card.getX() + kCardSwitchesMinX);
        if (gx < leftmost)
            gx = leftmost;
        else if (gx > std::max (right, left))
            gx = std::max (right, left);
        const int switchY = card.getY() + kMargin + (titleH - controls::kControlHeight) / 2;
        out.switches = switchGroup (gx, switchY, controls::kControlHeight, group, in.widths.leftHanded, std::max (in.widths.showNotes, in.widths.showScale),
                                    false);
    }

    // The hover note right of the card's title.
    const int hoverOffset = std::min (fw, kCardHoverOffset);
    out.hover = sized (card.getX() + kMargin + hoverOffset, card.getY() + kMargin, std::min (fw - hoverOffset, kCardHoverWidth), titleH);
    return out;
}

//==============================================================================
ChordDetailsLayout::Editor ChordDetailsLayout::editor (const Input& in)
{
    const auto& m = in.metrics;
    const int valueW = m.chipValueWidth;
    const int w = in.width, h = in.height;
    Editor out;

    const int bandW = std::min (w, kEditorBandWidth);
    out.band = sized (0, 0, bandW, h);

    const int lead = std::min (w - bandW, kEditorColumnGap);
    const int cx = bandW + lead;
    const int rest = w - bandW - lead;
    const int rowH = std::min (h, kStep);

    // Top row of the column: root, quality, save and lock.
    const int col = std::min (rest, kEditorColumnWidth);
    const int rootW = std::min (rest, kEditorRootWidth);
    out.root = sized (cx, 0, rootW, rowH);
    const int gap = std::min (col - rootW, kEditorSelectGap);
    const int qualityW = std::min (col - rootW - gap, kEditorQualityWidth);
    out.quality = sized (cx + rootW + gap, 0, qualityW, rowH);
    const int lockW = std::min (col - rootW - gap - qualityW, kStep);
    out.lock = sized (cx + col - lockW, 0, lockW, rowH);
    int saveRoom = col - rootW - gap - qualityW - lockW;
    saveRoom -= std::min (saveRoom, kEditorSaveGap);
    const int saveW = std::min (saveRoom, kStep);
    out.save = sized (cx + rootW + gap + qualityW + saveRoom - saveW, 0, saveW, rowH);

    // The three steppers below, spread over the height.
    const int below = h - rowH;
    const int rowGap = std::max ((below - 3 * m.rowHeight) / 3, kEditorMinRowGap);
    const int tagW = col - valueW - stepperWidth (0, 0);
    int row = rowH + rowGap;
    for (auto* stepper : { &out.steppers.inversion, &out.steppers.octave, &out.steppers.voicing })
    {
        *stepper = stepperAt (cx, row, m.rowHeight, tagW, valueW);
        row += m.rowHeight + rowGap;
    }

    // The neck right of the column.
    const int neckGap = std::min (rest - col, kEditorColumnGap);
    const int neckX = cx + col + neckGap;
    const int neckAreaW = rest - col - neckGap;
    const int neckTop = std::min (below, kEditorNeckTop);
    const int neckAreaH = below - neckTop;
    const auto neck = fitNeck (neckAreaW, neckAreaH);
    out.neck = sized (neckX + (neckAreaW - neck.getWidth()) / 2, rowH + neckTop + (neckAreaH - neck.getHeight()) / 2, neck.getWidth(),
                      neck.getHeight());

    // Switches above the neck: Left-Handed, Show Scale, Show Notes.
    const int group = switchGroupWidth (in.widths);
    const int gx = std::clamp (fretSpanCentreX (out.neck) - group / 2, neckX, std::max (neckX, w - group));
    out.switches = switchGroup (gx, 0, rowH, group, in.widths.leftHanded, std::max (in.widths.showNotes, in.widths.showScale), true);

    out.hover = sized (neckX, 0, std::min (gx - neckX, kEditorHoverWidth), rowH);
    return out;
}

//==============================================================================
ChordDetailsLayout::Strip ChordDetailsLayout::strip (const Input& in)
{
    const auto& m = in.metrics;
    const auto& widths = in.widths;
    const int w = in.width, h = in.height;
    Strip out;

    out.content = { 0, 0, w, h };
    const int lx = std::min (w, m.padLeft);
    int cw = w - std::min (w, m.padLeft);
    cw -= std::min (cw, m.padRight);
    const int marginTop = std::min (h, kPanelMarginTop);
    if (cw <= 0 || h - marginTop - std::min (h - marginTop, kPanelMarginBottom) <= kPanelInsetTop)
        return out;
    out.placed = true;

    const int ty = marginTop + kPanelInsetTop;
    const int th = std::max ({ m.degreeRowHeight, m.notesRowHeight, m.nameRowHeight });
    out.degree = sized (lx, ty, widths.degree, th);
    out.notes = sized (lx + cw - widths.notes, ty, widths.notes, th);
    out.name = sized (lx + widths.degree + m.gap, ty, std::max (cw - 2 * m.gap - widths.notes - widths.degree, 0), th);

    const int row = ty + th + m.gap;
    int gx = lx;
    const std::pair<StepperBounds*, int> steppers[] = { { &out.steppers.inversion, widths.inversionTag },
                                                        { &out.steppers.octave, widths.octaveTag },
                                                        { &out.steppers.voicing, widths.voicingTag } };
    for (const auto& [stepper, tagW] : steppers)
    {
        *stepper = stepperAt (gx, row, m.rowHeight, tagW, m.chipValueWidth);
        gx += stepperWidth (tagW, m.chipValueWidth) + kStepperGap;
    }
    if (in.lockVisible)
        out.lock = sized (gx, row, kStep, kStep);
    return out;
}

//==============================================================================
ChordDetailsLayout::Horizontal ChordDetailsLayout::horizontal (const Input& in)
{
    const auto& m = in.metrics;
    const auto& widths = in.widths;
    const int w = in.width, h = in.height;
    Horizontal out;

    out.content = { 0, 0, w, h };
    const int th = std::max (m.notesRowHeight, m.nameRowHeight);
    out.header = { 0, 0, w, th };
    const int lx = std::min (w, m.padLeft);
    int cw = w - std::min (w, m.padLeft);
    cw -= std::min (cw, m.padRight);
    if (cw <= 0 || h - kPanelMarginBottom <= 0)
        return out;
    out.placed = true;

    // Title row: degree, name, notes up to the centre; save and lock; shape and hover; switches.
    out.degree = sized (lx, 0, widths.degree, th);
    const int saveAndLock = in.lockVisible ? 2 * kStep + kSaveLockGap : 0;
    const int centre = lx + (cw - saveAndLock) / 2;
    out.notes = sized (centre - m.gap - widths.notes, 0, widths.notes, th);
    const int nameX = lx + widths.degree + m.gap;
    out.name = sized (nameX, 0, std::max (centre - m.gap - widths.notes - m.gap - nameX, 0), th);
    if (in.lockVisible)
    {
        out.save = sized (centre, 0, kStep, th);
        out.lock = sized (centre + kStep + kSaveLockGap, 0, kStep, th);
    }
    const int shapeX = centre + saveAndLock + m.gap;
    out.shape = sized (shapeX, 0, widths.shape, th);
    out.showNotes = sized (lx + cw - widths.showNotes, 0, widths.showNotes, th);
    out.showScale = sized (lx + cw - widths.showNotes - kSwitchGap - widths.showScale, 0, widths.showScale, th);
    // The hover note takes the room up to the switches, so a note name never needs a relayout.
    const int hoverX = shapeX + widths.shape + m.gap;
    out.hover = sized (hoverX, 0, out.showScale.getX() - m.gap - hoverX, th);

    // Piano at the left, the active figure at the right.
    const int y1 = th + m.gap;
    const int pianoShare = std::max (cw * kPianoWidthPercent / 100, kPianoGap);
    const int pianoW = pianoShare - kPianoGap;
    out.octaves = std::clamp ((pianoW + kOctaveWidth / 2) / kOctaveWidth, kMinPanelOctaves, kMaxPanelOctaves);
    const int pianoH = std::max (juce::roundToInt (kFlatPiano * (float) pianoW / mup::PianoWidget::naturalAspectRatio (7 * out.octaves)), 1);

    const int figureAreaW = cw - cw * kPianoWidthPercent / 100 - kPianoGap;
    int figW = 0, figH = 0;
    if (figureAreaW > 0)
    {
        const bool vertical = in.neckActive ? in.neckVertical : in.chordBoxVertical;
        if (in.neckActive && ! vertical)
        {
            figH = std::max ((int) std::min ((float) figureAreaW / kNeckAspect, kFigureHeightCap), kMinNeckHeight);
            figW = std::max (juce::roundToInt ((float) figH * kNeckAspect), kMinNeckWidth);
        }
        else if (in.neckActive)
        {
            figH = std::max ((int) std::min ((float) figureAreaW / (kNeckAcross / kNeckAlong), kFigureHeightCap), kMinNeckWidth);
            figW = std::max (juce::roundToInt ((float) figH * kNeckAcross / kNeckAlong), kMinNeckHeight);
        }
        else
        {
            figH = std::max ((int) std::min ((float) figureAreaW / (kBoxShort / kBoxLong), kFigureHeightCap), kMinBoxWidth);
            figW = std::max (juce::roundToInt ((float) figH * kBoxShort / kBoxLong), kMinBoxHeight);
        }
    }
    const int tallest = std::max (pianoH, figH);
    out.keyboard = sized (lx, y1 + (tallest - pianoH) / 2, pianoW, pianoH);
    out.figure = sized (lx + cw * kPianoWidthPercent / 100 + kPianoGap, y1 + (tallest - figH) / 2, figW, figH);

    // Bottom row: root, quality and the three steppers, centred.
    const int by = y1 + tallest + kBottomRowGap;
    const int tags[] = { widths.inversionTag, widths.octaveTag, widths.voicingTag };
    int rowW = kSelectsWidth;
    for (int i = 0; i < 3; ++i)
        rowW += stepperWidth (tags[i], kHorizontalValueWidths[i]) + (i < 2 ? kStepperGap : 0);
    const int bx = lx + std::max ((cw - rowW) / 2, 0);
    out.root = sized (bx, by, kRootSelectWidth, m.rowHeight);
    out.quality = sized (bx + kRootSelectWidth + kSelectGap, by, kQualitySelectWidth, m.rowHeight);
    int gx = bx + kSelectsWidth;
    StepperBounds* steppers[] = { &out.steppers.inversion, &out.steppers.octave, &out.steppers.voicing };
    for (int i = 0; i < 3; ++i)
    {
        *steppers[i] = stepperAt (gx, by, m.rowHeight, tags[i], kHorizontalValueWidths[i]);
        gx += stepperWidth (tags[i], kHorizontalValueWidths[i]) + kStepperGap;
    }
    return out;
}

} // namespace mup::ui
