// Chord sheet files: a PDF of full-page pictures, or one PNG picture per page, and the name a
// sheet suggests for its file. A file is replaced whole or not at all.
#pragma once

#include "ui/palette/ChordSheet.h"

#include <juce_core/juce_core.h>

#include <string>

namespace mup::chords
{

/** The PDF document's bytes: one 300-dpi RGB picture per page, deflated. Empty when a page could
    not be rendered. */
std::string chordSheetPdfBytes (const ChordSheet& sheet, SheetPaper paper);

/** Why a chord sheet was not written, for the user: the file that failed and the reason ("the disk
    is full"), worded as the program's other file messages word it. */
struct ChordSheetWriteFailure
{
    juce::File file;
    std::string reason;
};

/** Replaces `file` with the PDF; false, with the file as it was, when that fails (`failure`, when
    given, says why). */
bool writeChordSheetPdf (const ChordSheet& sheet, const juce::File& file, SheetPaper paper,
                         ChordSheetWriteFailure* failure = nullptr);

/** Page 1 at 200 dpi to `file`, page k >= 2 to its sibling "Name-k.ext". Stops at the first page
    that fails, with false (`failure`, when given, says which file and why); pages written before
    it stay. */
bool writeChordSheetPng (const ChordSheet& sheet, const juce::File& file, SheetPaper paper,
                         ChordSheetWriteFailure* failure = nullptr);

/** The file of page `pageIndex` (0-based) of a PNG export to `file`. */
juce::File chordSheetPngPageFile (const juce::File& file, int pageIndex);

/** "Title - Subtitle - 2024-05-01" made a legal file name, without extension. */
juce::String chordSheetFileName (const ChordSheet& sheet, juce::Time time);

} // namespace mup::chords
