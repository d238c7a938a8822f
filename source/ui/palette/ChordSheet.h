// The chord sheet: a printable summary of a set of chords (title block, optional keyboard legend,
// a grid of chord cells with fret diagrams), its entries, its paper and its page grid.
#pragma once

#include "core/GuitarShapes.h"

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <string_view>
#include <vector>

namespace mup::chords
{

enum class SheetPaper
{
    Letter = 0, // 612 x 792 pt
    A4 = 1      // 595.28 x 841.89 pt
};

/** The page rectangle in points (1/72 inch), at the origin. */
juce::Rectangle<float> sheetPageBounds (SheetPaper paper);

/** One key of the keyboard legend. */
struct ChordSheetKey
{
    std::string label; // chord symbol on the key; empty: the key carries no chord
    std::string roman;
    juce::Colour colour; // fill of the key's tag (the harmonic-function colour)
    bool inScale = false;
};

/** One chord cell. */
struct ChordSheetEntry
{
    std::string symbol;
    std::string roman;    // empty hides the badge
    std::string function; // harmonic-function label; empty hides it
    juce::Colour colour;  // badge fill; fully transparent means no colour
    std::vector<std::string> notes;
    int rootPc = 0;
    bool hasShape = false;
    mup::ShapeCandidate shape;
    std::vector<std::string> stringNotes; // per string, low E first; empty for a muted string
};

/** A whole sheet, a plain value that export callbacks copy. */
struct ChordSheet
{
    std::string title; // empty shows "Chord Sheet"
    std::string subtitle;
    std::vector<ChordSheetEntry> entries;
    std::vector<ChordSheetKey> keys; // empty: no legend
    int firstKeyNote = 60;           // only its pitch class matters
    bool leftHanded = false;
};

/** Sheet colours: printed on white, never themed. */
namespace sheetColours
{
inline const juce::Colour paper { 0xFFFFFFFF };
inline const juce::Colour ink { 0xFF1B1B1B };
inline const juce::Colour muted { 0xFF6B6B6B };
inline const juce::Colour rule { 0xFFC9C9C9 };
inline const juce::Colour shade { 0xFFE9E9E9 };
} // namespace sheetColours

/** An entry for a chord: notes spelled in `accidentalStyle` ("flat" spells with flats), the guitar
    shape number `voicingIndex` (clamped) of the ten best with the note of every string. An unknown
    root leaves the entry without notes or shape (root pitch class 0). */
ChordSheetEntry makeChordSheetEntry (const std::string& root, const std::string& quality, int voicingIndex,
                                     const std::string& symbol, const std::string& roman,
                                     const std::string& function, juce::Colour colour,
                                     const std::string& accidentalStyle);

/** Keeps the first of entries that share their symbol and their frets; order is kept. */
void removeDuplicateChords (ChordSheet& sheet);

/** Letter for the regions that print on it (US, CA, MX, PH, any letter case), A4 elsewhere. */
SheetPaper defaultSheetPaper (std::string_view regionCode);

/** The paper of the user's region (the platform's region code). */
SheetPaper defaultSheetPaper();

/** Paper white on a dark fill (perceived brightness below 0.6), ink otherwise. */
juce::Colour textColourOn (juce::Colour fill);

/** How the cells of a sheet fall on its pages, all in points. */
struct ChordSheetGrid
{
    int columns = 0;
    float slotWidth = 0.0f; // width of one column slot
    float scale = 1.0f;     // of a 120 x 172 cell
    float rowPitch = 0.0f;
    int rowsPerPage = 1;
    int cellsPerPage = 0;
    int pages = 1;
    float top = 0.0f; // of the first row

    /** Where entry number `indexOnPage` of a page goes: scale, then move into its slot. */
    juce::AffineTransform cellTransform (int indexOnPage) const;
};

ChordSheetGrid chordSheetGrid (const ChordSheet& sheet, SheetPaper paper);

/** At least 1. */
int chordSheetPageCount (const ChordSheet& sheet, SheetPaper paper);

/** Draws page `pageIndex` (0-based) into a context whose unit is the point. A page past the last
    draws the header, footer and legend only. Today's date (the platform clock's) goes into the
    footer. */
void drawChordSheetPage (juce::Graphics& g, const ChordSheet& sheet, int pageIndex, SheetPaper paper);

/** The page as an RGB image at `dpi` (300 dpi Letter: 2550 x 3300 pixels). */
juce::Image renderChordSheetPage (const ChordSheet& sheet, int pageIndex, SheetPaper paper, int dpi);

} // namespace mup::chords
