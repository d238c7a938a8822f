// The chord sheet's entries and its page grid.
#include "ui/palette/ChordSheet.h"

#include "core/GuitarVoicings.h"
#include "core/MusicTheory.h"
#include "platform/System.h"
#include "ui/palette/detail/ChordSheetMetrics.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

namespace mup::chords
{

// Every value other than Letter gets the A4 rectangle, so the ternary needs only one test.
juce::Rectangle<float> sheetPageBounds (SheetPaper paper)
{
    return paper == SheetPaper::Letter ? juce::Rectangle<float> (0.0f, 0.0f, 612.0f, 792.0f)
                                       : juce::Rectangle<float> (0.0f, 0.0f, 595.28f, 841.89f);
}

ChordSheetEntry makeChordSheetEntry (const std::string& root, const std::string& quality, int voicingIndex,
                                     const std::string& symbol, const std::string& roman,
                                     const std::string& function, juce::Colour colour,
                                     const std::string& accidentalStyle)
{
    ChordSheetEntry entry;
    entry.symbol = symbol;
    entry.roman = roman;
    entry.function = function;
    entry.colour = colour;

    // The intervals are looked up outside the try, so only the root lookup, the spelling and the
    // voicing search fall to the catch below.
    const auto intervals = mup::qualityIntervals (quality);
    std::vector<mup::ShapeCandidate> candidates;
    try
    {
        entry.rootPc = mup::noteToPc (root);
        entry.notes = mup::spellChord (entry.rootPc, intervals, accidentalStyle);
        // The 10 caps the ranked list that voicingIndex later picks from.
        candidates = mup::getRankedVoicings (root, quality, intervals, 10);
    }
    catch (const std::invalid_argument&)
    {
        // A root the theory core does not know still gets its cell, empty and shapeless.
        entry.rootPc = 0;
        entry.notes.clear();
        return entry;
    }

    // With no candidate the entry keeps its spelled notes and root pitch class but stays shapeless
    // (hasShape false, stringNotes empty).
    if (candidates.empty())
        return entry;

    // Candidates is non-empty here, so the upper bound is at least 0 and clamp's bounds are
    // ordered; with 4 candidates, index 7 becomes 3 and -2 becomes 0.
    const auto index = std::clamp (voicingIndex, 0, (int) candidates.size() - 1);
    entry.shape = candidates[(std::size_t) index];
    entry.hasShape = true;

    const auto frets = detail::stringFrets (entry.shape);
    entry.stringNotes.reserve (6);
    // One name per string: a negative fret (muted) gives an empty string, otherwise the fret is
    // added to the string's open pitch class and spelled in the entry's accidental style.
    for (std::size_t s = 0; s < 6; ++s)
        entry.stringNotes.push_back (frets[s] < 0 ? std::string() : mup::pcToNote (frets[s] + mup::OPEN_STRING_PCS[s], accidentalStyle));
    return entry;
}

// Quadratic: each entry is compared against all entries already kept, and the first of each symbol
// and fret pair survives in its original position.
void removeDuplicateChords (ChordSheet& sheet)
{
    std::vector<ChordSheetEntry> kept;
    kept.reserve (sheet.entries.size());
    // A shapeless entry counts as an empty fret string, so two shapeless entries with the same
    // symbol are duplicates of each other.
    const auto fretsOf = [] (const ChordSheetEntry& entry) { return entry.hasShape ? entry.shape.fretString() : std::string(); };

    for (auto& entry : sheet.entries)
    {
        const auto frets = fretsOf (entry);
        // Only kept entries are searched, never the moved-from ones left in sheet.entries.
        const bool seen = std::any_of (kept.begin(), kept.end(), [&] (const ChordSheetEntry& other) {
            return other.symbol == entry.symbol && fretsOf (other) == frets;
        });
        if (! seen)
            kept.push_back (std::move (entry));
    }
    sheet.entries = std::move (kept);
}

SheetPaper defaultSheetPaper (std::string_view regionCode)
{
    std::string code (regionCode);
    // Upper-cases byte by byte, so "us" and "Us" both match "US"; an empty or unknown code falls
    // to A4.
    std::transform (code.begin(), code.end(), code.begin(), [] (unsigned char c) { return (char) std::toupper (c); });
    return code == "US" || code == "CA" || code == "MX" || code == "PH" ? SheetPaper::Letter : SheetPaper::A4;
}

SheetPaper defaultSheetPaper()
{
    return defaultSheetPaper (mup::platform::regionCode().toStdString());
}

juce::Colour textColourOn (juce::Colour fill)
{
    return fill.getPerceivedBrightness() < 0.6f ? sheetColours::paper : sheetColours::ink;
}

juce::AffineTransform ChordSheetGrid::cellTransform (int indexOnPage) const
{
    // With no columns every index lands on the first slot of the first row rather than dividing by
    // zero.
    const int column = columns > 0 ? indexOnPage % columns : 0;
    const int row = columns > 0 ? indexOnPage / columns : 0;
    // The scaled cell is centred in its slot; e.g. a slot 150 wide holding a cell scaled to 120
    // wide starts 15 points in.
    const float x = detail::kMargin + (slotWidth + detail::kGap) * (float) column + (slotWidth - detail::kCellWidth * scale) / 2.0f;
    const float y = top + rowPitch * (float) row;
    // Scaling comes first, so x and y are page points, not cell units.
    return juce::AffineTransform::scale (scale).translated (x, y);
}

namespace
{
/** Whole rows of `pitch` (each row's gap included) in `height` + one gap. When the cell scale was
    chosen to fill the height exactly, the quotient is a whole number only up to rounding, and
    whether it lands a hair below depends on the compiler fusing the multiply into the add; the
    tolerance of a thousandth of a row keeps that row on the page everywhere. */
int wholeRows (float height, float pitch)
{
    if (pitch <= 0.0f)
        return 1;
    // One gap is added because the last row needs none after it; e.g. height 700, gap 10, pitch
    // 142 gives 710 / 142 = 5 rows.
    const float rows = (height + detail::kGap) / pitch;
    return std::max (1, (int) std::floor (rows + 1.0e-3f));
}
} // namespace

ChordSheetGrid chordSheetGrid (const ChordSheet& sheet, SheetPaper paper)
{
    const auto page = detail::pageGeometry (sheet, paper);
    const int n = (int) sheet.entries.size();

    ChordSheetGrid grid;
    grid.top = page.gridTop;
    // Fewer than 7 entries take 3 columns, 7 to 12 take 4, 13 or more take 5.
    grid.columns = n < 7 ? 3 : n < 13 ? 4
                                      : 5;
    grid.slotWidth = (page.gridWidth - detail::kGap * (float) (grid.columns - 1)) / (float) grid.columns;
    // Cells never grow past 1.35 times their natural size, however wide the slot.
    const float columnScale = std::min (grid.slotWidth / detail::kCellWidth, 1.35f);

    const int rows = std::max (1, (n + grid.columns - 1) / grid.columns);
    // The scale at which every row of the whole sheet would fit on one page's grid height, gaps
    // included.
    const float rowScale = ((page.gridHeight - detail::kGap * (float) (rows - 1)) / (float) rows) / detail::kCellHeight;
    // The row scale wins only when the column scale would overflow the page and the cells need not
    // shrink below 0.68; otherwise the column scale stays and the rows spill onto further pages.
    grid.scale = rowScale >= 0.68f && rowScale < columnScale ? rowScale : columnScale;

    grid.rowPitch = detail::kCellHeight * grid.scale + detail::kGap;
    grid.rowsPerPage = wholeRows (page.gridHeight, grid.rowPitch);
    grid.cellsPerPage = grid.rowsPerPage * grid.columns;
    // An empty sheet still has one page; e.g. 30 entries in 5 columns with 4 rows per page fill 20
    // cells per page and take 2 pages.
    grid.pages = n == 0 ? 1 : (n + grid.cellsPerPage - 1) / grid.cellsPerPage;
    return grid;
}

int chordSheetPageCount (const ChordSheet& sheet, SheetPaper paper)
{
    return chordSheetGrid (sheet, paper).pages;
}

} // namespace mup::chords
