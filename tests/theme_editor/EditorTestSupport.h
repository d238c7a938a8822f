// Shared by the theme editor tests: the kit's themed fixture, the preview widgets as the editor
// owns them, and console output captured from standard output.
#pragma once

#include "theme_editor/WidgetPreviewInput.h"
#include "ui/UiTestKit.h"
#include "ui/views/ChordCell.h"
#include "ui/views/Fret5Widget.h"
#include "ui/views/FretboardWidget.h"
#include "ui/views/MiniFretboardWidget.h"
#include "ui/views/PianoWidget.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace mup::test
{

class EditorTest : public ui::UiTest
{
};

/** The widgets the preview state drives, each present. */
struct PreviewWidgets
{
    PianoWidget piano;
    FretboardWidget fretboard;
    Fret5Widget fret5;
    MiniFretboardWidget mini;
    std::unique_ptr<ChordCell> cells[3] { ChordCell::createChordBox(), ChordCell::createChordBox(), ChordCell::createChordBox() };

    widget_preview::PreviewTargets targets()
    {
        return { &piano, &fretboard, &fret5, &mini, { cells[0].get(), cells[1].get(), cells[2].get() } };
    }

    std::vector<int> highlighted() const
    {
        std::vector<int> notes;
        for (int n = 0; n < 128; ++n)
            if (piano.highlightFor (n) != nullptr)
                notes.push_back (n);
        return notes;
    }
};

/** Everything written to standard output while it lives. */
class CapturedStdout
{
public:
    CapturedStdout()
        : previous (std::cout.rdbuf (buffer.rdbuf()))
    {
    }
    ~CapturedStdout() { std::cout.rdbuf (previous); }

    std::string text() const { return buffer.str(); }

private:
    std::ostringstream buffer;
    std::streambuf* previous;
};

inline juce::KeyPress key (int code, juce::ModifierKeys modifiers = {})
{
    return juce::KeyPress (code, modifiers, 0);
}

} // namespace mup::test
