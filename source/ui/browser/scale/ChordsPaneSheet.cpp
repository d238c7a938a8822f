// The Scale tab's chord sheet: the diatonic chords of the current key and scale with a one-octave
// key legend.
#include "ui/browser/scale/ChordsPane.h"

#include "core/MusicTheory.h"
#include "persistence/ChordText.h"
#include "persistence/Prefs.h"
#include "ui/browser/ChordSuggestionPicker.h"
#include "ui/controls/ChordHeader.h"
#include "ui/palette/ChordSheetExport.h"
#include "ui/views/ChordDegree.h"

#include <algorithm>

namespace mup
{

namespace
{
// Maps the function index from ChordSuggestionPicker::functionFor to the word printed on each
// sheet entry. Only 0, 1 and 2 have their own words; any other value, negative ones included,
// reads "Outside".
const char* functionLabel (int function)
{
    switch (function)
    {
        case 0: return "Home";
        case 1: return "Lift";
        case 2: return "Tension";
        default: return "Outside";
    }
}
} // namespace

// Builds the sheet from the key bar and the chord column. It writes the title lines, a 13-key
// legend for one octave from the key's note, and one entry for each filled row, then removes
// duplicate chords.
chords::ChordSheet ChordsPane::chordSheet() const
{
    chords::ChordSheet sheet;
    const int k = keyBar.keyPc();
    const auto scalePcs = keyBar.scalePcs();
    const auto keyName = keyBar.keyName();
    const auto scaleName = keyBar.scaleName();
    const auto accidentals = keyBar.accidentalStyleString();

    sheet.title = "Scale Chords";
    sheet.subtitle = (keyName + " " + scaleName).toStdString();
    sheet.leftHanded = getFretViewOptions().mirrored != 0;
    // MIDI note 60 plus the key's pitch class, so in D (k = 2) the legend starts at note 62.
    sheet.firstKeyNote = 60 + k;

    // Key i stands for pitch class (k + i) % 12, so key 12 repeats key 0's pitch class an octave
    // up and closes the legend. Every key starts transparent and only records whether it is in the
    // scale.
    sheet.keys.resize (13);
    for (int i = 0; i < 13; ++i)
    {
        auto& legendKey = sheet.keys[(size_t) i];
        legendKey.colour = juce::Colour (0x00000000);
        legendKey.inScale = std::find (scalePcs.begin(), scalePcs.end(), (k + i) % 12) != scalePcs.end();
    }

    // Behind its fallback message the column still holds the chords of the last seven-note scale;
    // they do not belong on this scale's sheet.
    const int rows = chordColumn.isShowingFallbackMessage() ? 0 : ui::DiatonicChordColumn::kDegrees;
    for (int i = 0; i < rows; ++i)
    {
        if (chordColumn.rowIsEmpty (i))
            continue;
        const auto root = chordColumn.rootAt (i);
        if (root.isEmpty())
            continue;
        const auto quality = chordColumn.qualityAt (i);

        // The numeral reader never throws; an unknown root leaves the badge empty.
        const auto roman = ChordDegree::getDegreeForRoot (root, keyName, scaleName, accidentals).toStdString();
        // The same index selects both the entry's word and, through ChordHeader::functionColour,
        // its colour. The cast assumes both use one numbering.
        const int fn = ui::ChordSuggestionPicker::functionFor (root.toStdString(), quality.toStdString(), k, scalePcs);
        const auto colour = ui::ChordHeader::functionColour (static_cast<ui::ChordHeader::Function> (fn));

        auto symbol = root.toStdString();
        // The plain major quality "M" adds nothing, so root "C" with "M" prints "C". Other
        // qualities go through getQualityDisplay in jazz or plain symbols.
        if (quality.isNotEmpty() && quality != "M")
            symbol += getQualityDisplay (quality.toStdString(), useJazzSymbols);

        int pc = -1;
        // A root that noteToPc cannot read still gets a sheet entry, but it marks no legend key.
        try
        {
            pc = noteToPc (root.toStdString());
        }
        catch (...)
        {
            pc = -1;
        }
        if (pc >= 0)
        {
            // The legend index is the root's distance above the key. In A (k = 9), a root of C (pc
            // 0) gives (0 - 9 + 12) % 12 = 3.
            const int index = (pc - k + 12) % 12;
            chords::ChordSheetKey marked { symbol, roman, colour, true };
            sheet.keys[(size_t) index] = marked;
            // The tonic chord also marks the closing key, so both ends of the legend carry it.
            if (index == 0)
                sheet.keys[12] = marked;
        }

        sheet.entries.push_back (chords::makeChordSheetEntry (root.toStdString(), quality.toStdString(),
                                                              chordColumn.guitarVoicingAt (i), symbol, roman,
                                                              functionLabel (fn), colour, accidentals.toStdString()));
    }

    chords::removeDuplicateChords (sheet);
    return sheet;
}

// Builds the sheet again at each call, so it reflects the key bar and the column at that moment;
// keyPressed calls this on Command+P.
void ChordsPane::printChordSheet() { chords::exportChordSheet (chordSheet()); }

} // namespace mup
