// The export command of the chord sheet.
#include "ui/palette/ChordSheetExport.h"

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "ui/palette/ChordSheetWriters.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace mup::chords
{
namespace
{
// Whether the file's name ends in `extension`, letters in either case. Compared as bytes: as text,
// a name that is not UTF-8 may read as one that ends in the extension, and stop there.
bool hasExtension (const juce::File& file, std::string_view extension)
{
    const auto name = file.getFileName().toStdString();
    const auto lower = [] (char c) { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; };
    return name.size() >= extension.size()
           && std::equal (extension.begin(), extension.end(), name.end() - (std::ptrdiff_t) extension.size(),
                          [&lower] (char wanted, char got) { return wanted == lower (got); });
}

bool isPng (const juce::File& file)
{
    return hasExtension (file, ".png");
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
    if (isPng (chosen) || hasExtension (chosen, ".pdf"))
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
