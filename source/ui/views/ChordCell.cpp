/*
 * A chord cell that draws in one of two ways. In the normal path, paint draws in fixed design
 * coordinates scaled uniformly into contentArea, with the style flags choosing a chord box, a
 * progression cell or a wide progression cell. In tile mode, paintTile draws at real pixel size.
 * Every setter stores its value and repaints. The colours come from one rule: an explicit
 * background wins, otherwise a chord with a root takes its harmonic function's colour from the
 * degree numeral, otherwise the default cell fill is used, and text colours are derived from the
 * resulting fill. The static layout helpers size and place many cells through a callback.
 */
#include "ui/views/ChordCell.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "ui/controls/ChordHeader.h"
#include "ui/controls/PaletteCell.h"
#include "ui/views/ChordDegree.h"
#include "ui/views/ChordQuality.h"
#include "ui/views/ContrastInk.h"
#include "ui/views/LockSaveGlyphs.h"

#include <utility>

namespace mup
{

// These are the default key labels, indexed by the cell's index. keyLabel uses them only when no
// explicit label is set and the index is within 0..31.
const std::array<const char*, 32> ChordCell::KEYBIND_LABELS { "1", "2", "3", "4", "5", "6", "7", "8", "Q", "W", "E",
                                                              "R", "T", "Y", "U", "I", "A", "S", "D", "F", "G", "H",
                                                              "J", "K", "Z", "X", "C", "V", "B", "N", "M", "," };

namespace
{

/** The colour when it reads on the fill at the ratio, else the better of the fill's partners. */
juce::Colour readableOn (juce::Colour colour, juce::Colour fill, float ratio)
{
    // The colour is kept when it meets the contrast ratio. Otherwise the fill's strong and weak
    // contrasting colours are compared, and the one with the higher ratio is used.
    if (MUPColors::contrastRatio (colour, fill) >= ratio)
        return colour;
    const auto strong = fill.contrasting (0.95f);
    const auto weak = fill.contrasting (0.05f);
    return MUPColors::contrastRatio (strong, fill) >= MUPColors::contrastRatio (weak, fill) ? strong : weak;
}

juce::Colour functionColour (int function)
{
    // The integer from ChordDegree::functionForNumeral is cast straight to ChordHeader::Function.
    return mup::ui::ChordHeader::functionColour (static_cast<mup::ui::ChordHeader::Function> (function));
}

juce::Rectangle<int> box (int x, int y, int w, int h)
{
    return { x, y, w, h };
}

} // namespace

ChordCell::ChordCell (int cellStyle, int width, int height)
    : style (cellStyle)
    , designWidth (width)
    , designHeight (height)
{
    // The design size is fixed at construction; paint scales from it whatever size the cell is
    // later given.
    setSize (width, height);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

std::unique_ptr<ChordCell> ChordCell::createChordBox()
{
    // Chord boxes have a 140×90 design. Progression cells are 88×78, 78×78 or 78×39 (wide), and
    // layoutRowInArea and layoutGridInArea key their minimum sizes to those widths and heights.
    return std::make_unique<ChordCell> (chordBox, 140, 90);
}

std::unique_ptr<ChordCell> ChordCell::createProgressionCell()
{
    return std::make_unique<ChordCell> (progression, 88, 78);
}

std::unique_ptr<ChordCell> ChordCell::createProgressionCellSquare()
{
    return std::make_unique<ChordCell> (progression, 78, 78);
}

std::unique_ptr<ChordCell> ChordCell::createProgressionCellWide()
{
    return std::make_unique<ChordCell> (progression | wide, 78, 39);
}

//==============================================================================
void ChordCell::setChord (const juce::String& newRoot, const juce::String& newQuality, const juce::StringArray& newNotes)
{
    root = newRoot;
    quality = newQuality;
    notes = newNotes;
    repaint();
}

// The sixth parameter is ignored.
void ChordCell::setCell (const juce::String& newRoot, const juce::String& newQuality, const juce::StringArray& newNotes,
                         const juce::String& newKey, const juce::String& newScale, const juce::String&)
{
    root = newRoot;
    quality = newQuality;
    notes = newNotes;
    key = newKey;
    scale = newScale;
    repaint();
}

// Only root and notes are cleared. An empty root is what both paint paths treat as an empty cell,
// while quality, key and scale are kept.
void ChordCell::clear()
{
    root.clear();
    notes.clear();
    repaint();
}

void ChordCell::setSelected (bool on)
{
    selected = on;
    repaint();
}

void ChordCell::setShowKeybind (bool on)
{
    showKeybind = on;
    repaint();
}

void ChordCell::setKeybindLabel (const juce::String& label)
{
    keybindLabel = label;
    repaint();
}

void ChordCell::setUseJazzSymbols (bool on)
{
    useJazzSymbols = on;
    repaint();
}

void ChordCell::setShowPlayBar (bool on)
{
    showPlayBar = on;
    repaint();
}

void ChordCell::setSaved (bool on)
{
    saved = on;
    repaint();
}

void ChordCell::setLocked (bool on)
{
    locked = on;
    repaint();
}

void ChordCell::setBgColour (juce::Colour colour)
{
    bgColour = colour;
    repaint();
}

void ChordCell::clearBgColour()
{
    bgColour.reset();
    repaint();
}

void ChordCell::setDegreeLabel (const juce::String& text)
{
    // An empty text drops the override, so the degree is computed again from root, key and scale.
    if (text.isEmpty())
        degreeLabel.reset();
    else
        degreeLabel = text;
    repaint();
}

void ChordCell::setDegreeColour (std::optional<juce::Colour> colour)
{
    degreeColour = colour;
    repaint();
}

void ChordCell::setAlignContentToBottom (bool on)
{
    // A repaint happens only when the flag actually changes.
    if (std::exchange (alignContentToBottom, on) != on)
        repaint();
}

void ChordCell::setTileMode (bool on)
{
    if (std::exchange (tileMode, on) != on)
        repaint();
}

void ChordCell::setTileNameRight (int x)
{
    // Only paintTile reads this position, so a change outside tile mode needs no repaint.
    if (std::exchange (tileNameRight, x) != x && tileMode)
        repaint();
}

//==============================================================================
juce::String ChordCell::degreeText() const
{
    // An explicit degree label overrides the one computed from root, key and scale.
    return degreeLabel.has_value() ? *degreeLabel : ChordDegree::getDegreeForRoot (root, key, scale);
}

int ChordCell::functionFor() const
{
    return ChordDegree::functionForNumeral (degreeText());
}

juce::Colour ChordCell::tileFill() const
{
    if (bgColour.has_value())
        return *bgColour;
    // Unlike colours(), this ignores the wide flag, so a wide cell in tile mode still gets its
    // function colour.
    return root.isNotEmpty() ? functionColour (functionFor()) : MUPColors::COLOR_CHORD_CELL_FILL;
}

juce::Colour ChordCell::inkColour() const
{
    return contrastInk (tileFill());
}

juce::String ChordCell::keyLabel() const
{
    if (keybindLabel.isNotEmpty())
        return keybindLabel;
    // An explicit label wins. An index outside 0..31 gives an empty string, and both paint paths
    // then draw no key label.
    return index >= 0 && index < (int) KEYBIND_LABELS.size() ? juce::String (KEYBIND_LABELS[(size_t) index]) : juce::String();
}

ChordCell::Colours ChordCell::colours() const
{
    Colours c;
    if (bgColour.has_value())
    {
        c.fill = *bgColour;
    }
    else if (root.isNotEmpty() && (style & wide) == 0)
    {
        c.fill = functionColour (functionFor());
        c.functionFilled = true;
    }
    else
    {
        c.fill = MUPColors::COLOR_CHORD_CELL_FILL;
    }

    c.ink = contrastInk (c.fill);
    if (c.functionFilled)
    {
        // On a function-coloured fill, all text uses the single contrast ink.
        c.primary = c.ink;
        c.accent = c.ink;
        c.secondary = c.ink.withAlpha (0.8f);
        c.keyLabel = c.ink;
    }
    else
    {
        // Otherwise each theme colour is checked against the fill: 4.5:1 for text and 3:1 for the
        // accent. The key label colour is used without a check.
        c.primary = readableOn (MUPColors::COLOR_TEXT_PRIMARY, c.fill, 4.5f);
        c.accent = readableOn (MUPColors::COLOR_ACCENT, c.fill, 3.0f);
        c.secondary = readableOn (MUPColors::COLOR_TEXT_DIM, c.fill, 4.5f);
        c.keyLabel = MUPColors::COLOR_CHORD_CELL_KEYBIND_ACCENT;
    }
    return c;
}

juce::String ChordCell::chordName() const
{
    // The display name has a space between the root and the symbol, whereas tileChordName joins
    // them directly.
    auto name = formatNoteNameForDisplay (root);
    const auto symbol = ChordQuality::getQualityDisplay (quality, useJazzSymbols).trim();
    if (symbol.isNotEmpty())
        name << " " << formatMusicalTextForDisplay (symbol);
    return name;
}

juce::String ChordCell::tileChordName (const juce::String& root, const juce::String& quality, bool jazz, int maxWidth)
{
    const auto build = [&] (bool useJazz) {
        return formatNoteNameForDisplay (root)
               + formatMusicalTextForDisplay (ChordQuality::getQualityDisplay (quality, useJazz).trim());
    };
    const auto name = build (jazz);
    // When the plain name measured at 19 px is wider than maxWidth, the jazz-symbol form is
    // returned without measuring it. A name that was already jazz is never swapped.
    if (! jazz && mixedAccidentalTextWidth (name, 19.0f, true) > maxWidth)
        return build (true);
    return name;
}

juce::Rectangle<float> ChordCell::contentArea() const
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float dw = (float) designWidth;
    const float dh = (float) designHeight;
    float drawnWidth = w;
    float drawnHeight = dh * w / dw;
    // The design aspect ratio is letterboxed into the bounds. Example: design 140×90 in 280×90 is
    // height-bound, so it is drawn 140 wide at x = 70. In 140×200 it is width-bound, 90 tall, at y
    // = 55, or y = 110 when aligned to the bottom.
    if (h > 0.0f && w / h > dw / dh)
    {
        drawnWidth = dw * h / dh;
        drawnHeight = h;
    }
    const float y = alignContentToBottom ? h - drawnHeight : (h - drawnHeight) / 2.0f;
    return { (w - drawnWidth) / 2.0f, y, drawnWidth, drawnHeight };
}

//==============================================================================
void ChordCell::mouseDown (const juce::MouseEvent& e)
{
    // onClick fires on a left-button press, while onMouseUp fires on any button's release.
    if (e.mods.isLeftButtonDown() && onClick)
        onClick (index);
}

void ChordCell::mouseUp (const juce::MouseEvent&)
{
    if (onMouseUp)
        onMouseUp (index);
}

void ChordCell::paint (juce::Graphics& g)
{
    // Tile mode draws at real pixel size and skips the design-scaled path entirely.
    if (tileMode)
    {
        paintTile (g);
        return;
    }
    // These guards keep the scale and aspect divisions away from zero.
    if (getWidth() < 1 || getHeight() < 1 || designWidth < 1 || designHeight < 1)
        return;

    const auto area = contentArea();
    // One scale factor serves both axes because contentArea keeps the design's aspect ratio.
    const float s = area.getWidth() / (float) designWidth;
    const int dw = designWidth;
    const int dh = designHeight;
    const bool isBox = (style & progression) == 0;
    const bool isWide = (style & wide) != 0;
    const auto c = colours();

    // The saved state drops the transform again on every exit, including the early return for an
    // empty cell.
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::scale (s).translated (area.getX(), area.getY()));

    g.setColour (c.fill);
    g.fillRect (0, 0, dw, dh);
    g.setColour (MUPColors::COLOR_BORDER);
    // A selected cell gets a 4 px border, otherwise 2 px.
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) dw, (float) dh), selected ? 4.0f : 2.0f);

    if (showPlayBar)
    {
        g.setColour (MUPColors::COLOR_CHORD_CELL_PLAY_BAR);
        if (isBox)
            g.fillRect (2, dh - 8, dw - 5, 5);
        else
            g.fillRect (2, dh - 6, dw - 5, 4);
    }

    if (showKeybind)
    {
        const auto label = keyLabel();
        if (label.isNotEmpty())
        {
            if (isBox)
            {
                const auto font = getDefaultFont (14.0f).boldened();
                // The patch is at least 14 px plus 4 wide, ends 8 px from the right edge, and is
                // painted with the cell fill before it is outlined in the key colour.
                const int p = std::max (14, juce::roundToInt (font.getStringWidthFloat (label)));
                const juce::Rectangle<float> patch ((float) (dw - p - 12), 4.0f, (float) (p + 4), 18.0f);
                g.setColour (c.fill);
                g.fillRect (patch);
                g.setColour (c.keyLabel);
                g.drawRect (patch, 1.5f);
                g.setFont (font);
                g.drawText (label, patch, juce::Justification::centred, false);
            }
            else
            {
                g.setColour (c.keyLabel);
                g.setFont (letterFontForHeight (12.0f, true));
                g.drawText (label, box (8, 5, dw - 16, 14), juce::Justification::topRight, false);
            }
        }
    }

    // An empty cell shows "Empty" and stops, but the play bar and key label above are still drawn.
    if (root.isEmpty())
    {
        g.setColour (c.secondary);
        g.setFont (getDefaultFont (12.0f));
        g.drawText ("Empty", box (0, dh / 2 - 6, dw, 16), juce::Justification::centred, false);
        return;
    }

    // Only progression cells show the degree numeral and a status glyph; a lock takes precedence
    // over a save.
    if (! isBox)
    {
        drawTextWithMusicalAccidentals (g, degreeText(), isWide ? box (5, 4, dw - 10, 13) : box (8, 5, dw - 16, 14), juce::Justification::topLeft,
                                        12.0f, true, degreeColour.value_or (c.accent));
        if (locked)
            drawLockIndicator (g, (float) dw / 2.0f, (float) dh - 24.0f, 11.88f, c.fill);
        else if (saved)
            drawSaveIndicator (g, (float) dw / 2.0f, (float) dh - 24.0f, 18.0f, c.fill);
    }

    const auto name = chordName();
    if (isBox)
        drawTextWithMusicalAccidentals (g, name, box (8, 10, dw - 16, 30), juce::Justification::topLeft, 18.0f, true,
                                        selected ? c.accent : c.primary);
    else if (isWide)
        drawTextWithMusicalAccidentals (g, name, box (5, 18, dw - 10, 18), juce::Justification::topLeft, 14.0f, true, c.primary);
    else
        drawTextWithMusicalAccidentals (g, name, box (0, 0, dw, dh), juce::Justification::centred, 14.0f, true, c.primary);

    // Wide cells have no room for the note list.
    if (! isWide && ! notes.isEmpty())
    {
        juce::StringArray shown;
        for (const auto& note : notes)
            shown.add (formatNoteNameForDisplay (note));
        const auto line = shown.joinIntoString (" ");
        if (isBox)
            drawTextWithMusicalAccidentals (g, line, box (8, 40, dw - 16, 20), juce::Justification::topLeft, 15.0f, false, c.secondary);
        else
            drawTextWithMusicalAccidentals (g, line, box (5, 44, dw - 10, 16), juce::Justification::topLeft, 11.0f, false, c.secondary);
    }
}

void ChordCell::paintTile (juce::Graphics& g)
{
    auto bounds = getLocalBounds().toFloat();
    const auto fill = tileFill();
    const auto ink = contrastInk (fill);

    auto face = bounds;
    // When selected, a border-coloured block offset 4 px down and right acts as a shadow, and the
    // face shrinks by 4 px so the shadow shows.
    if (selected)
    {
        g.setColour (MUPColors::COLOR_BORDER);
        g.fillRect (bounds.getX() + 4.0f, bounds.getY() + 4.0f, bounds.getWidth() - 4.0f, bounds.getHeight() - 4.0f);
        face = { bounds.getX(), bounds.getY(), std::max (bounds.getWidth() - 4.0f, 0.0f), std::max (bounds.getHeight() - 4.0f, 0.0f) };
    }
    g.setColour (fill);
    g.fillRect (face);
    g.setColour (MUPColors::COLOR_BORDER);
    g.drawRect (face, selected ? 4.0f : 2.0f);
    if (root.isEmpty())
        return;

    const int x = juce::roundToInt (bounds.getX());
    // room leaves a 10 px margin on each side of the face.
    const int room = juce::roundToInt (face.getWidth()) - 20;
    // A non-negative tileNameRight caps the width to 14 px short of that position. Example: x = 0,
    // tileNameRight = 100 and a face 150 wide give room 130 and fit min(86, 130) = 86.
    const int fit = tileNameRight >= 0 ? std::min (tileNameRight - x - 14, room) : room;
    drawTextWithMusicalAccidentals (g, tileChordName (root, quality, useJazzSymbols, fit), box (x + 10, 8, room, 24),
                                    juce::Justification::topLeft, 19.0f, true, ink);

    const float n = mup::ui::PaletteCell::numeralHeight (face.getHeight(), false);
    mup::ui::PaletteCell::drawNumeral (g, degreeText(), { (float) (x + 10), 33.0f, (float) fit, n + 4.0f }, n, ink);

    // The bottom row holds the key square, then the play triangle, which moves 25 px right when
    // the square is shown.
    float lx = bounds.getX() + 10.0f;
    const float ly = bounds.getY() + face.getHeight() - 26.0f;
    const auto label = keyLabel();
    if (showKeybind && label.isNotEmpty())
    {
        const juce::Rectangle<float> square (lx, ly, 18.0f, 18.0f);
        g.setColour (ink);
        g.drawRect (square, 1.5f);
        g.setFont (getDefaultFont (14.0f));
        g.drawText (label, square, juce::Justification::centred, false);
        lx += 25.0f;
    }
    if (showPlayBar)
    {
        juce::Path triangle;
        triangle.addTriangle (lx, ly + 2.0f, lx, ly + 16.0f, lx + 11.9f, ly + 9.0f);
        g.setColour (ink);
        g.fillPath (triangle);
    }
}

//==============================================================================
void ChordCell::layoutRowInArea (juce::Rectangle<int> area, int count, int cw, int ch, const CellPlacer& fn, int gap)
{
    // The scale is capped at 1, fitted first to the height and then to the design row width. Sizes
    // are then floored at minimums (48 px wide for 78 or 88 design widths, otherwise 134; 42 px
    // tall for a 78 design height, otherwise 86). Example: area 300×60, four 88×78 cells, gap 4: s
    // = 60/78 ≈ 0.769, giving cells 68×60 with a gap of 3, 281 px in all.
    if (count < 1 || area.isEmpty() || ! fn)
        return;
    const int minW = (cw == 78 || cw == 88) ? 48 : 134;
    const int minH = ch == 78 ? 42 : 86;

    float s = ch < 1 ? 1.0f : std::min (1.0f, (float) area.getHeight() / (float) ch);
    const int designRow = count * cw + (count - 1) * gap;
    if (designRow >= 1)
        s = std::min (s, (float) area.getWidth() / (float) designRow);

    int w = std::max ({ juce::roundToInt (s * (float) cw), 1, minW });
    int h = std::max ({ juce::roundToInt (s * (float) ch), 1, minH });
    int g = std::max (juce::roundToInt (s * (float) gap), 0);

    const int total = count * w + (count - 1) * g;
    // A second proportional shrink applies if rounding or the minimums overran the width, but the
    // minimums still hold, so the row can stay wider than the area.
    if (total > area.getWidth())
    {
        const float f = (float) area.getWidth() / (float) total;
        w = std::max (juce::roundToInt (f * (float) w), minW);
        h = std::max (juce::roundToInt (f * (float) h), minH);
        g = std::max (juce::roundToInt (f * (float) g), 0);
    }
    for (int i = 0; i < count; ++i)
        fn (i, { area.getX() + i * (w + g), area.getY(), w, h });
}

// The grid is fitted the same way, but the gap is used both between columns and between rows.
void ChordCell::layoutGridInArea (juce::Rectangle<int> area, int columns, int rows, int cw, int ch, const CellPlacer& fn, int gap)
{
    if (columns < 1 || rows < 1 || area.isEmpty() || ! fn)
        return;
    const int minW = (cw == 78 || cw == 88) ? 48 : 134;
    const int minH = ch == 78 ? 42 : 86;

    const int designHeightTotal = rows * ch + (rows - 1) * gap;
    const int designWidthTotal = columns * cw + (columns - 1) * gap;
    float s = designHeightTotal < 1 ? 1.0f : std::min (1.0f, (float) area.getHeight() / (float) designHeightTotal);
    if (designWidthTotal >= 1)
        s = std::min (s, (float) area.getWidth() / (float) designWidthTotal);

    int w = std::max ({ juce::roundToInt (s * (float) cw), 1, minW });
    int h = std::max ({ juce::roundToInt (s * (float) ch), 1, minH });
    int g = std::max (juce::roundToInt (s * (float) gap), 0);

    const auto shrink = [&] (float f) {
        w = std::max (juce::roundToInt (f * (float) w), minW);
        h = std::max (juce::roundToInt (f * (float) h), minH);
        g = std::max (juce::roundToInt (f * (float) g), 0);
    };
    // Width and height overruns are each shrunk separately, and the minimums are still kept.
    if (const int total = columns * w + (columns - 1) * g; total > area.getWidth())
        shrink ((float) area.getWidth() / (float) total);
    if (const int total = rows * h + (rows - 1) * g; total > area.getHeight())
        shrink ((float) area.getHeight() / (float) total);

    const int totalWidth = columns * w + (columns - 1) * g;
    // The grid is centred horizontally and aligned to the top, and cells are numbered row by row:
    // the column is i % columns and the row is i / columns.
    const int left = area.getX() + std::max (0, (area.getWidth() - totalWidth) / 2);
    for (int i = 0; i < columns * rows; ++i)
        fn (i, { left + (i % columns) * (w + g), area.getY() + (i / columns) * (h + g), w, h });
}

} // namespace mup
