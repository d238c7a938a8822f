// The export command of the chord sheet.
#include "ui/palette/ChordSheetExport.h"

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "ui/palette/ChordSheetWriters.h"

namespace mup::chords
{
namespace
{
bool isPng (const juce::File& file)
{
    return file.getFileExtension().equalsIgnoreCase (".png");
}

void writeAndOpen (const ChordSheet& sheet, const juce::File& chosen)
{
    const auto file = chordSheetTargetFile (chosen);
    const auto paper = defaultSheetPaper();
    ChordSheetWriteFailure failure { file, {} };
    const bool written = isPng (file) ? writeChordSheetPng (sheet, file, paper, &failure)
                                      : writeChordSheetPdf (sheet, file, paper, &failure);

    if (written)
        mup::platform::launcher().openFile (file);
    else
        mup::platform::dialogs().showMessage (mup::platform::MessageKind::Warning, "Chord Sheet",
                                              "Could not save " + failure.file.getFullPathName() + ": "
                                                  + juce::String (failure.reason) + ".");
}
} // namespace

juce::File chordSheetTargetFile (const juce::File& chosen)
{
    if (isPng (chosen) || chosen.getFileExtension().equalsIgnoreCase (".pdf"))
        return chosen;
    // Appended, not swapped in: "Vol. 2 - C Major" must not become "Vol.pdf".
    return chosen.getSiblingFile (chosen.getFileName() + ".pdf");
}

void exportChordSheet (const ChordSheet& sheet)
{
    const juce::Time now (mup::platform::wallClock().secondsSinceEpoch() * 1000);
    const auto initial = mup::platform::documentsFolder().getChildFile (chordSheetFileName (sheet, now) + ".pdf");

    mup::platform::dialogs().chooseFileToSave ("Save Chord Sheet", initial, "*.pdf;*.png", [sheet] (juce::File chosen) {
        if (chosen != juce::File())
            writeAndOpen (sheet, chosen);
    });
}

} // namespace mup::chords
