// Drawing one chord sheet page in points: header, footer, keyboard legend and the chord cells with
// their fret diagrams; and rendering a page to pixels.
#include "ui/palette/ChordSheet.h"

#include "platform/Clock.h"
#include "theme/MupTheme.h"
#include "ui/palette/detail/ChordSheetMetrics.h"

#include <algorithm>
#include <cmath>

namespace mup::chords
{
namespace
{
juce::String text (const std::string& s)
{
    // The explicit length makes the bytes read as UTF-8 without relying on a terminator.
    return juce::String::fromUTF8 (s.data(), (int) s.size());
}

/** Text with real sharp and flat signs, placed in the box rounded to whole points. */
void drawMusicalText (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> box, juce::Justification justification,
                      float height, bool bold, juce::Colour colour)
{
    // The box is rounded to whole points before drawing, so text positions snap to the point grid.
    drawTextWithMusicalAccidentals (g, formatMusicalTextForDisplay (s), box.toNearestInt(), justification, height, bold, colour);
}

juce::Font interfaceFont (float height, bool bold)
{
    const auto font = getDefaultFont (height);
    return bold ? font.boldened() : font;
}

bool isBlackKey (int pitchClass)
{
    // Pitch classes counted from C, as in MIDI note numbers modulo 12.
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
}

void drawHeader (juce::Graphics& g, const ChordSheet& sheet, const detail::PageGeometry& page)
{
    const float cW = page.contentWidth;
    // The subtitle gets at most 200 points at the right; the title takes the rest of the content
    // width and is cut with an ellipsis when too long.
    const float subtitleWidth = std::min (cW, 200.0f);
    drawMusicalText (g, text (sheet.subtitle), { detail::kMargin + cW - subtitleWidth, detail::kMargin, subtitleWidth, 30.0f },
                     juce::Justification::bottomRight, 13.0f, false, sheetColours::muted);

    g.setColour (sheetColours::ink);
    g.setFont (interfaceFont (22.0f, true));
    g.drawText (sheet.title.empty() ? juce::String ("Chord Sheet") : text (sheet.title),
                juce::Rectangle<float> (detail::kMargin, detail::kMargin, cW - subtitleWidth, 30.0f), juce::Justification::bottomLeft, true);
    // The header rule sits at a fixed 78 points from the page top.
    g.fillRect (juce::Rectangle<float> (detail::kMargin, 78.0f, cW, 1.2f));
}

void drawFooter (juce::Graphics& g, const detail::PageGeometry& page, int pageIndex, int pageCount)
{
    // The bottom 12 points of the content area hold the brand and date on the left and the page
    // count on the right.
    const juce::Rectangle<float> line (detail::kMargin, detail::kMargin + page.contentHeight - 12.0f, page.contentWidth, 12.0f);
    g.setColour (sheetColours::muted);
    g.setFont (interfaceFont (8.0f, false));
    // The clock gives seconds; juce::Time takes milliseconds, hence the factor of 1000.
    g.drawText ("MUP Chords  " + juce::Time (mup::platform::wallClock().secondsSinceEpoch() * 1000).formatted ("%Y-%m-%d"), line, juce::Justification::centredLeft, false);
    // A one-page sheet shows no page count.
    if (pageCount >= 2)
        g.drawText ("Page " + juce::String (pageIndex + 1) + " of " + juce::String (pageCount), line,
                    juce::Justification::centredRight, false);
}

void drawKeyTag (juce::Graphics& g, const ChordSheetKey& key, juce::Rectangle<float> tag)
{
    // A key without a chord gets no tag at all, only its key body.
    if (key.label.empty())
        return;

    g.setColour (key.colour);
    g.fillRoundedRectangle (tag, 2.5f);
    g.setColour (sheetColours::ink);
    g.drawRoundedRectangle (tag, 2.5f, 0.6f);

    const auto colour = textColourOn (key.colour);
    // Label height is 26% of the tag width, capped at 9 points; the roman numeral below is drawn
    // at 80% of that.
    const float f = std::min (tag.getWidth() * 0.26f, 9.0f);
    auto lower = tag;
    // The upper 58% of the tag holds the symbol, the rest the roman numeral.
    const auto upper = lower.removeFromTop (tag.getHeight() * 0.58f);
    drawMusicalText (g, text (key.label), upper.reduced (1.0f, 0.0f), juce::Justification::centredBottom, f, true, colour);
    drawMusicalText (g, text (key.roman), lower, juce::Justification::centredTop, 0.8f * f, false, colour);
}

void drawLegend (juce::Graphics& g, const ChordSheet& sheet, const detail::PageGeometry& page)
{
    // Normalised so negative notes work too: -1 gives ((-1 % 12) + 12) % 12 = 11, and key k then
    // has pitch class (11 + k) % 12.
    const int firstPc = ((sheet.firstKeyNote % 12) + 12) % 12;
    const auto pitchClassOf = [firstPc] (std::size_t k) { return (firstPc + (int) (k % 12)) % 12; };

    int whiteKeys = 0;
    for (std::size_t k = 0; k < sheet.keys.size(); ++k)
        whiteKeys += isBlackKey (pitchClassOf (k)) ? 0 : 1;
    // Returning here also keeps the white-key width below from dividing by zero.
    if (whiteKeys == 0)
        return;

    const float top = page.legendTop;
    // Only white keys share the content width; black keys lie on top of them.
    const float ww = page.contentWidth / (float) whiteKeys;
    const float blackWidth = 0.58f * ww;
    const float blackHeight = 0.6f * detail::kLegendHeight;

    // Each black key sits on the boundary after the white key before it.
    std::vector<float> blackLeft (sheet.keys.size(), detail::kMargin - blackWidth / 2.0f);
    float x = detail::kMargin;
    for (std::size_t k = 0; k < sheet.keys.size(); ++k)
    {
        const auto& key = sheet.keys[k];
        if (isBlackKey (pitchClassOf (k)))
        {
            // A black key before any white key keeps the default position, centred on the left
            // margin.
            if (x > detail::kMargin)
                blackLeft[k] = x - blackWidth / 2.0f;
            continue;
        }
        const juce::Rectangle<float> body (x, top, ww, detail::kLegendHeight);
        // In-scale keys without a chord are shaded; keys with a chord show their tag on plain
        // paper.
        g.setColour (key.inScale && key.label.empty() ? sheetColours::shade : sheetColours::paper);
        g.fillRect (body);
        g.setColour (sheetColours::ink);
        g.drawRect (body, 0.7f);
        drawKeyTag (g, key, { x + 3.0f, top + detail::kLegendHeight - 25.0f, ww - 6.0f, 22.0f });
        x += ww;
    }

    // Black keys are drawn in a second pass so they cover the white keys they overlap.
    for (std::size_t k = 0; k < sheet.keys.size(); ++k)
    {
        if (! isBlackKey (pitchClassOf (k)))
            continue;
        const auto& key = sheet.keys[k];
        const float left = blackLeft[k];
        g.setColour (key.inScale && key.label.empty() ? sheetColours::muted : sheetColours::ink);
        g.fillRect (juce::Rectangle<float> (left, top, blackWidth, blackHeight));
        drawKeyTag (g, key, { left + 2.0f, top + blackHeight - 24.0f, blackWidth - 4.0f, 21.0f });
    }

    g.setColour (sheetColours::ink);
    // A heavier outline round the whole keyboard, drawn last so it stays on top.
    g.drawRect (juce::Rectangle<float> (detail::kMargin, top, page.contentWidth, detail::kLegendHeight), 0.9f);
}

// The top of the fret grid in cell coordinates (a 120 x 172 cell).
constexpr float kGridTop = 58.0f;

void drawFretDiagram (juce::Graphics& g, const ChordSheetEntry& entry, bool leftHanded)
{
    // Right-handed strings run left to right from x 28; left-handed ones are mirrored from x 96,
    // so both span the same 68 points.
    const auto stringX = [leftHanded] (int s) { return leftHanded ? 96.0f - 13.6f * (float) s : 28.0f + 13.6f * (float) s; };
    std::array<int, 6> frets;
    // A shapeless entry draws as six muted strings.
    frets.fill (-1);
    if (entry.hasShape)
        frets = detail::stringFrets (entry.shape);

    // maxFret ignores muted strings (it starts at 0); minFret counts only fretted notes.
    int maxFret = 0, minFret = 99;
    for (auto f : frets)
    {
        maxFret = std::max (maxFret, f);
        if (f >= 1)
            minFret = std::min (minFret, f);
    }
    // Shapes below fret 6 start at fret 1 with a nut; higher ones start at their lowest fretted
    // note, e.g. frets 5 7 7 6 5 5 give base 5 and max(5, 3) = 5 rows.
    const int base = maxFret < 6 ? 1 : minFret;
    const int rows = maxFret == 0 ? 5 : std::max (5, maxFret - base + 1);
    // Fret spacing shrinks so taller shapes stay within 70 points: 5 rows give 14 points each, 7
    // rows give 10.
    const float fp = std::min (70.0f / (float) rows, 14.0f);
    const float gridHeight = (float) rows * fp;

    g.setColour (sheetColours::ink);
    if (base == 1)
        g.fillRect (juce::Rectangle<float> (27.65f, 56.5f, 68.7f, 3.0f));
    // With a nut the top fret line is skipped, since the thick bar already draws it.
    for (int i = base == 1 ? 1 : 0; i <= rows; ++i)
        g.fillRect (juce::Rectangle<float> (27.65f, kGridTop + (float) i * fp - 0.35f, 68.7f, 0.7f));
    for (int s = 0; s < 6; ++s)
        g.fillRect (juce::Rectangle<float> (stringX (s) - 0.35f, kGridTop, 0.7f, gridHeight));

    // Shapes off the nut name their first fret beside the grid, on the side away from the low
    // string.
    if (base > 1)
    {
        g.setFont (interfaceFont (7.0f, false));
        if (leftHanded)
            g.drawText (juce::String (base) + "fr", juce::Rectangle<float> (105.0f, kGridTop, 14.0f, fp), juce::Justification::centredLeft, false);
        else
            g.drawText (juce::String (base) + "fr", juce::Rectangle<float> (1.0f, kGridTop, 19.0f, fp), juce::Justification::centredRight, false);
    }

    // Shapeless cells stop after the empty grid, with no barres, dots or captions.
    if (! entry.hasShape)
    {
        g.setColour (sheetColours::muted);
        g.setFont (interfaceFont (8.0f, false));
        g.drawText ("No Shape", juce::Rectangle<float> (28.0f, kGridTop, 68.0f, gridHeight), juce::Justification::centred, false);
        return;
    }

    for (int v : entry.shape.barres)
    {
        // Barres outside the visible rows are skipped, as are barre frets that no string, or only
        // one string, plays.
        if (v < base || v >= base + rows)
            continue;
        int lowest = -1, highest = -1;
        for (int s = 0; s < 6; ++s)
            if (frets[(std::size_t) s] == v)
            {
                lowest = lowest < 0 ? s : lowest;
                highest = s;
            }
        if (lowest < 0 || lowest == highest)
            continue;
        const float left = std::min (stringX (lowest), stringX (highest)) - 5.0f;
        const float right = std::max (stringX (lowest), stringX (highest)) + 5.0f;
        g.fillRoundedRectangle (juce::Rectangle<float> (left, kGridTop + ((float) (v - base) + 0.5f) * fp - 4.0f, right - left, 8.0f), 4.0f);
    }

    // Finger letters are used only when there is exactly one per string.
    const bool fingered = entry.shape.fingers.size() == 6;
    for (int s = 0; s < 6; ++s)
    {
        const float x = stringX (s);
        const int f = frets[(std::size_t) s];
        const int openPc = mup::OPEN_STRING_PCS[(std::size_t) s];
        g.setColour (sheetColours::ink);
        // Muted strings get a cross above the nut, open strings a ring; an open string that sounds
        // the root gets a square instead.
        if (f < 0)
        {
            g.drawLine (x - 2.6f, 48.4f, x + 2.6f, 53.6f, 0.9f);
            g.drawLine (x - 2.6f, 53.6f, x + 2.6f, 48.4f, 0.9f);
        }
        else if (f == 0)
        {
            const juce::Rectangle<float> ring (x - 2.8f, 48.2f, 5.6f, 5.6f);
            if (openPc == entry.rootPc)
                g.drawRect (ring, 0.9f);
            else
                g.drawEllipse (ring, 0.9f);
        }
        else
        {
            const juce::Rectangle<float> dot (x - 5.0f, kGridTop + ((float) (f - base) + 0.5f) * fp - 5.0f, 10.0f, 10.0f);
            // A fretted note that sounds the root is a rounded square, any other a round dot.
            if ((openPc + f) % 12 == entry.rootPc)
                g.fillRoundedRectangle (dot.reduced (0.3f), 1.6f);
            else
                g.fillEllipse (dot);

            const char finger = fingered ? entry.shape.fingers[(std::size_t) s] : ' ';
            // Blank, '0' and 'x' mean no finger, so nothing is written in the dot.
            if (finger != ' ' && finger != '0' && finger != 'x' && finger != 'X')
            {
                g.setColour (sheetColours::paper);
                g.setFont (interfaceFont (7.0f, true));
                g.drawText (juce::String::charToString ((juce::juce_wchar) (unsigned char) finger), dot, juce::Justification::centred, false);
            }
        }
    }

    // Under the grid each string shows its fret number (x when muted) and, smaller, its note name.
    const float captionTop = kGridTop + gridHeight + 4.0f;
    for (int s = 0; s < 6; ++s)
    {
        const float x = stringX (s);
        const int f = frets[(std::size_t) s];
        g.setColour (sheetColours::ink);
        g.setFont (getDrawFont (8.0f));
        g.drawText (f < 0 ? juce::String ("x") : juce::String (f), juce::Rectangle<float> (x - 6.8f, captionTop, 13.6f, 10.0f),
                    juce::Justification::centred, false);

        // An entry with fewer string names than strings leaves the missing captions empty.
        const auto note = (std::size_t) s < entry.stringNotes.size() ? text (entry.stringNotes[(std::size_t) s]) : juce::String();
        const juce::Rectangle<int> noteBox (juce::roundToInt (x - 6.8f), juce::roundToInt (captionTop + 10.0f), 14, 10);
        drawTextWithMusicalAccidentals (g, formatMusicalTextForDisplay (note), noteBox, juce::Justification::centred, 6.5f, false,
                                        sheetColours::muted);
    }
}

void drawCell (juce::Graphics& g, const ChordSheetEntry& entry, bool leftHanded)
{
    g.setColour (sheetColours::ink);
    // Cell coordinates: 120 x 172 points, scaled and placed by the page's cell transform.
    g.drawRoundedRectangle (juce::Rectangle<float> (0.4f, 0.4f, 119.2f, 171.2f), 5.0f, 0.8f);

    float badgeWidth = 0.0f;
    if (! entry.roman.empty())
    {
        const auto roman = text (entry.roman);
        // The badge is as wide as its text plus 10 points, right-aligned at x 112, and the
        // symbol's box shrinks by the same width.
        badgeWidth = interfaceFont (8.5f, true).getStringWidthFloat (roman) + 10.0f;
        const juce::Rectangle<float> badge (112.0f - badgeWidth, 10.0f, badgeWidth, 15.0f);
        // A fully transparent colour falls back to the rule grey, and the badge text colour
        // follows the fill actually drawn.
        const auto fill = entry.colour.isTransparent() ? sheetColours::rule : entry.colour;
        g.setColour (fill);
        g.fillRoundedRectangle (badge, 3.0f);
        g.setColour (sheetColours::ink);
        g.drawRoundedRectangle (badge, 3.0f, 0.6f);
        drawMusicalText (g, roman, badge, juce::Justification::centred, 8.5f, true, textColourOn (fill));
    }

    drawMusicalText (g, text (entry.symbol), { 8.0f, 7.0f, 100.0f - badgeWidth, 22.0f }, juce::Justification::centredLeft, 17.0f, true,
                     sheetColours::ink);

    if (! entry.function.empty())
    {
        g.setColour (sheetColours::muted);
        g.setFont (interfaceFont (7.0f, false));
        g.drawText (text (entry.function).toUpperCase(), juce::Rectangle<float> (8.0f, 29.0f, 80.0f, 10.0f), juce::Justification::centredLeft,
                    false);
    }

    drawFretDiagram (g, entry, leftHanded);

    g.setColour (sheetColours::rule);
    g.fillRect (juce::Rectangle<float> (8.0f, 150.0f, 104.0f, 0.6f));
    juce::StringArray notes;
    for (const auto& note : entry.notes)
        notes.add (text (note));
    // All spelled notes on one centred line, two spaces apart, under the thin rule.
    drawMusicalText (g, notes.joinIntoString ("  "), { 8.0f, 153.0f, 104.0f, 14.0f }, juce::Justification::centred, 8.5f, true,
                     sheetColours::ink);
}

} // namespace

void drawChordSheetPage (juce::Graphics& g, const ChordSheet& sheet, int pageIndex, SheetPaper paper)
{
    const auto page = detail::pageGeometry (sheet, paper);
    // Geometry and grid are recomputed from the sheet for each page, so every page of a sheet lays
    // out the same.
    const auto grid = chordSheetGrid (sheet, paper);

    g.setColour (sheetColours::paper);
    g.fillRect (sheetPageBounds (paper));

    drawHeader (g, sheet, page);
    drawFooter (g, page, pageIndex, grid.pages);
    if (! sheet.keys.empty())
        drawLegend (g, sheet, page);

    // A negative page or an empty sheet draws only header, footer and legend; a page past the last
    // gets the same because its first index is beyond the entries.
    if (pageIndex < 0 || sheet.entries.empty())
        return;
    const auto first = (std::size_t) pageIndex * (std::size_t) grid.cellsPerPage;
    const auto end = std::min (first + (std::size_t) grid.cellsPerPage, sheet.entries.size());
    for (auto i = first; i < end; ++i)
    {
        // Each cell's transform is undone when its state is restored, so transforms never pile up.
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (grid.cellTransform ((int) (i - first)));
        drawCell (g, sheet.entries[i], sheet.leftHanded);
    }
}

juce::Image renderChordSheetPage (const ChordSheet& sheet, int pageIndex, SheetPaper paper, int dpi)
{
    // Pixels per point: 300 dpi gives about 4.17, so Letter's 612 points become 2550 pixels.
    const float factor = (float) dpi / 72.0f;
    const auto bounds = sheetPageBounds (paper);
    const int width = juce::roundToInt (bounds.getWidth() * factor);
    const int height = juce::roundToInt (bounds.getHeight() * factor);
    // A dpi of zero or below yields an empty image.
    if (width <= 0 || height <= 0)
        return {};

    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    // A4 is a fraction of a pixel narrower than its pixel size: paper under that last column too.
    g.fillAll (sheetColours::paper);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // From here on one unit is one point, the unit drawChordSheetPage expects.
    g.addTransform (juce::AffineTransform::scale (factor));
    drawChordSheetPage (g, sheet, pageIndex, paper);
    return image;
}

} // namespace mup::chords
