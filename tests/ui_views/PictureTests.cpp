// Every view painted in a light and a dark theme, written to the build's test-pictures folder for
// people to look at; the tests check only that something was drawn.
#include "ViewsTestSupport.h"
#include "ui/views/ADSRWidget.h"
#include "ui/views/ChainOrder.h"
#include "ui/views/ChordCell.h"
#include "ui/views/Fret5Widget.h"
#include "ui/views/FretboardWidget.h"
#include "ui/views/GlyphActionButton.h"
#include "ui/views/LfoViewer.h"
#include "ui/views/LockToggleButton.h"
#include "ui/views/MiniFretboardWidget.h"
#include "ui/views/PianoWidget.h"
#include "ui/views/SaveToggleButton.h"
#include "ui/views/WaveformViewer.h"

namespace mup::test
{
namespace
{

// Fixture whose keep() paints a view once and keeps the picture as "views-<name>-<theme>"; it then
// checks the window colour at tolerance 0, so it must match exactly. At least one pixel must have
// that colour, and not every pixel may. A picture that is window colour throughout fails, with the
// view's name in the message.
class PictureTest : public ViewsTest
{
protected:
    void keep (juce::Component& c, const juce::String& name, const char* theme)
    {
        const auto image = ui::paint (c);
        ui::savePng (image, "views-" + name + "-" + theme);
        EXPECT_GT (countNear (image, image.getBounds(), MUPColors::COLOR_WINDOW, 0), 0);
        EXPECT_LT (countNear (image, image.getBounds(), MUPColors::COLOR_WINDOW, 0), image.getWidth() * image.getHeight())
            << name << " drew nothing";
    }
};

TEST_F (PictureTest, Piano)
{
    // useTheme runs before any widget of the pass is built, so each theme gets freshly made views
    // rather than ones left over from the previous pass.
    for (const char* theme : kContrastingThemes)
    {
        useTheme (theme);
        PianoWidget piano;
        piano.setBounds (PianoWidget::boundsForArea ({ 0, 0, 760, 200 }, 21, 5.0f).withPosition (10, 10));
        piano.applyStartMidi (48);
        piano.highlightChordNotes ({ 48, 64, 67, 72, 76 }, 0, false, 48);
        piano.highlightNote (70, juce::Colour (0xFF9060D0));
        piano.setScalePcs ({ 0, 2, 3, 5, 7, 8, 10 });
        piano.setNoteLabel (48, "C3");
        // The embedded newline puts a label on two lines, next to one-line labels on a white key
        // (48) and a black key (61).
        piano.setNoteLabel (64, "E\n3");
        piano.setNoteLabel (61, "C#");
        piano.setKeyHint (50, "Q");
        piano.setKeyHint (66, "W");
        // Locked, saved and disabled keys are each set on different notes, so every state shows on
        // its own key.
        piano.setKeyLocked (55, true);
        piano.setKeySaved (57, true);
        piano.setKeySaved (58, true);
        piano.setDisabledKeys ({ 81, 82 });

        // host is declared after piano, so it is destroyed before the piano it holds.
        juce::Component host;
        host.setSize (780, piano.getBottom() + 10);
        host.addAndMakeVisible (piano);
        keep (host, "piano", theme);
    }
}

TEST_F (PictureTest, PianoTiles)
{
    for (const char* theme : kContrastingThemes)
    {
        useTheme (theme);
        PianoWidget piano;
        piano.setStartMidi (60);
        piano.setKeyCount (17);
        piano.setTileMode (true);
        piano.setBounds (10, 10, 760, 220);
        const auto tonic = juce::Colour (0xFF4C9A6A), dominant = juce::Colour (0xFFD0643C), pre = juce::Colour (0xFFE0B040);
        // Tiles sit on white keys (60, 62, 65, 67, 69) and on black keys (61, 70), each coloured
        // by one of the three colours above.
        piano.setKeyTile (60, { "C", "I", tonic });
        piano.setKeyTile (61, { "Db7", "bII7", dominant });
        piano.setKeyTile (62, { "Dm7", "ii7", pre });
        piano.setKeyTile (65, { "Fmaj7", "IV", pre });
        piano.setKeyTile (67, { "G7", "V7", dominant });
        piano.setKeyTile (69, { "Am", "vi", tonic });
        piano.setKeyTile (70, { "Bb", "bVII", dominant });
        // The selected tile (65) and the playing tile (67) are different keys, so both highlights
        // appear side by side.
        piano.setSelectedTileKey (65);
        piano.setPlayingTileKey (67);
        piano.setKeyHint (60, "1");
        piano.setKeyHint (61, "Q");
        piano.setKeyHint (62, "2");
        // Key 62 carries a tile, a key hint and a lock at once, which tests how the overlays
        // stack.
        piano.setKeyLocked (62, true);
        piano.setKeySaved (69, true);
        piano.setKeySaved (70, true);
        piano.setDisabledKeys ({ 76 });

        juce::Component host;
        host.setSize (780, 240);
        host.addAndMakeVisible (piano);
        keep (host, "piano_tiles", theme);
    }
}

TEST_F (PictureTest, ChordBoxes)
{
    const auto none = std::optional<int>();
    for (const char* theme : kContrastingThemes)
    {
        useTheme (theme);
        juce::Component host;
        // A grid of 4 columns by 2 rows of 240-pixel cells plus a 10-pixel margin: 970 × 490.
        host.setSize (4 * 240 + 10, 2 * 240 + 10);
        Fret5Widget boxes[8];
        const FretShape openC { { 0, none }, { 1, 3 }, { 2, 2 }, { 3, 0 }, { 4, 1 }, { 5, 0 } };
        const FretShape barre { { 0, 5 }, { 1, 7 }, { 2, 7 }, { 3, 6 }, { 4, 5 }, { 5, 5 } };
        const FretShape wide { { 1, 1 }, { 2, 8 } };
        for (int i = 0; i < 8; ++i)
        {
            auto& box = boxes[i];
            // The top row (0–3) gets view option 1 and the bottom row (4–7) gets 0. Only the last
            // column (3, 7) gets 1 as its second option.
            const bool horizontal = i >= 4;
            box.setViewOptions ({ horizontal ? 0 : 1, i % 4 == 3 ? 1 : 0 });
            // Box i goes to column i % 4 and row i / 4. For example, box 6 lands at (490, 250)
            // with size 220 × 230.
            box.setBounds (10 + (i % 4) * 240, 10 + (i / 4) * 240, horizontal ? 220 : 230, horizontal ? 230 : 220);
            host.addAndMakeVisible (box);
        }
        // Each setting goes to a pair {i, i + 4}, so every shape is drawn once in each row's
        // orientation.
        for (const int i : { 0, 4 })
        {
            // openC's first entry has no fret value (none), and root 0 goes with it.
            boxes[i].setChordShape (openC, 0);
            boxes[i].highlightNotes ({ 0, 2, 4, 5, 7, 9, 11 }, {});
        }
        for (const int i : { 1, 5 })
        {
            boxes[i].setChordShape (barre, 9);
            boxes[i].setMode ("note");
        }
        for (const int i : { 2, 6 })
        {
            // Two entries seven frets apart (1 and 8) force the diagram to span a wide range.
            boxes[i].setChordShape (wide, 1);
            boxes[i].setMode ("note");
            boxes[i].setAccidentalStyle ("flat");
        }
        for (const int i : { 3, 7 }) // left-handed open C in note mode
        {
            boxes[i].setChordShape (openC, 0);
            boxes[i].setMode ("note");
        }
        keep (host, "chord_boxes", theme);
    }
}

TEST_F (PictureTest, ChordCells)
{
    for (const char* theme : kContrastingThemes)
    {
        useTheme (theme);
        juce::Component host;
        host.setSize (800, 330);
        // cells owns every ChordCell. Declared after host, it is destroyed before host.
        std::vector<std::unique_ptr<ChordCell>> cells;
        // add places a cell, adds it to host, moves ownership into cells and returns a raw pointer
        // so the caller can go on setting it up.
        const auto add = [&] (std::unique_ptr<ChordCell> cell, int x, int y) {
            cell->setTopLeftPosition (x, y);
            host.addAndMakeVisible (*cell);
            cells.push_back (std::move (cell));
            return cells.back().get();
        };
        const char* roots[] { "C", "Dm", "G", "Bb" };
        const char* qualities[] { "maj7", "m7", "7", "M" };
        const char* noteSets[][4] { { "C", "E", "G", "B" }, { "D", "F", "A", "C" }, { "G", "B", "D", "F" }, { "Bb", "D", "F", "" } };
        for (int i = 0; i < 4; ++i)
        {
            auto* box = add (ChordCell::createChordBox(), 10 + i * 150, 10);
            juce::StringArray notes;
            for (const char* n : noteSets[i])
                if (*n != 0)
                    notes.add (n);
            // The root keeps two characters only when its second character is 'b': "Bb" stays
            // "Bb", "Dm" becomes "D", and "C" becomes "C" because its second character is the
            // terminator.
            box->setCell (juce::String (roots[i]).substring (0, roots[i][1] == 'b' ? 2 : 1), qualities[i], notes, "C", "Major");
            box->setIndex (i);
            box->setShowKeybind (true);
            box->setShowPlayBar (i == 2);
            box->setSelected (i == 1);
        }
        // A chord box with no setCell call, drawn as the empty case at the end of the first row.
        add (ChordCell::createChordBox(), 610, 10)->setShowKeybind (true); // empty

        const char* progression[] { "C", "F", "G", "Ab" };
        for (int i = 0; i < 4; ++i)
        {
            // Progression cells are 98 pixels apart at y 110 (x 10, 108, 206, 304). Their indices
            // run 8–11.
            auto* cell = add (ChordCell::createProgressionCell(), 10 + i * 98, 110);
            cell->setCell (progression[i], i == 3 ? "M" : "7", {}, "C", "Major");
            cell->setIndex (i + 8);
            cell->setShowKeybind (true);
            // Locked, saved and play-bar states each fall on a different cell.
            cell->setLocked (i == 1);
            cell->setSaved (i == 2);
            cell->setShowPlayBar (i == 0);
        }
        auto* wide = add (ChordCell::createProgressionCellWide(), 410, 110);
        wide->setCell ("E", "m7", {}, "C", "Major");
        auto* square = add (ChordCell::createProgressionCellSquare(), 500, 110);
        square->setCell ("A", "m", { "A", "C", "E" }, "C", "Major");

        for (int i = 0; i < 3; ++i)
        {
            // Built directly with ChordCell::chordBox, 140 and 90, then resized to 220 × 110 in
            // tile mode. The third row at y 210 ends at 320, inside the 330-pixel host.
            auto tile = std::make_unique<ChordCell> (ChordCell::chordBox, 140, 90);
            tile->setSize (220, 110);
            tile->setCell (i == 0 ? "C#" : i == 1 ? "F"
                                                  : "G",
                           i == 0 ? "mmaj7" : i == 1 ? "maj7"
                                                     : "7",
                           {}, "A", "Major");
            tile->setTileMode (true);
            tile->setIndex (i);
            tile->setShowKeybind (true);
            tile->setShowPlayBar (i != 1);
            tile->setSelected (i == 2);
            // Only the first tile passes 100. The others pass -1.
            tile->setTileNameRight (i == 0 ? 100 : -1);
            add (std::move (tile), 10 + i * 240, 210);
        }
        keep (host, "chord_cells", theme);
    }
}

TEST_F (PictureTest, MiniDiagrams)
{
    const auto none = std::optional<int>();
    for (const char* theme : kContrastingThemes)
    {
        useTheme (theme);
        juce::Component host;
        // Five diagrams 125 pixels apart with a 10-pixel margin: 635 pixels wide.
        host.setSize (5 * 125 + 10, 110);
        MiniFretboardWidget minis[5];
        const FretShape shapes[] {
            { { 0, none }, { 1, 3 }, { 2, 2 }, { 3, 0 }, { 4, 1 }, { 5, 0 } },
            { { 0, 5 }, { 1, 7 }, { 2, 7 }, { 3, 6 }, { 4, 5 }, { 5, 5 } },
            { { 0, 0 }, { 1, 4 }, { 2, 2 } },
            { { 0, none }, { 1, 3 }, { 2, 2 }, { 3, 0 }, { 4, 1 }, { 5, 0 } },
            { { 0, none }, { 1, 0 }, { 2, 2 }, { 3, 2 }, { 4, 1 }, { 5, 0 } },
        };
        const int roots[] { 0, 9, 4, 0, 9 };
        for (int i = 0; i < 5; ++i)
        {
            minis[i].setChordShape (shapes[i], roots[i]);
            minis[i].setBounds (10 + i * 125, 10, 115, 90);
            host.addAndMakeVisible (minis[i]);
        }
        minis[1].setMode ("note");
        // shapes[3] repeats shapes[0], so this diagram differs only by its view options.
        minis[3].setViewOptions ({ 1, 1 });
        // The fifth diagram combines white ink with the tight layout in both themes.
        minis[4].setInk (juce::Colours::white);
        minis[4].setTightLayout (true);
        keep (host, "mini_diagrams", theme);
    }
}

TEST_F (PictureTest, Necks)
{
    const auto none = std::optional<int>();
    for (const char* theme : kContrastingThemes)
    {
        useTheme (theme);
        juce::Component host;
        host.setSize (1000, 640);
        // Three necks: a full one in note mode with seven pitch classes highlighted, one limited
        // to 5 frets, and a tall vertical one beside them.
        FretboardWidget full, windowed, vertical;
        full.setBounds (10, 10, 800, 140);
        full.setChordShape ({ { 0, none }, { 1, 3 }, { 2, 2 }, { 3, 0 }, { 4, 1 }, { 5, 0 } }, 0);
        full.highlightNotes ({ 0, 2, 4, 5, 7, 9, 11 }, {});
        full.setMode ("note");
        windowed.setBounds (10, 170, 800, 140);
        windowed.setChordShape ({ { 0, 5 }, { 1, 7 }, { 2, 7 }, { 3, 6 }, { 4, 5 }, { 5, 5 } }, 9);
        windowed.setMaxFrets (5);
        vertical.setBounds (830, 10, 140, 620);
        vertical.setViewOptions ({ 1, 0 });
        vertical.setChordShape ({ { 0, 3 }, { 1, 2 }, { 2, 0 }, { 3, 0 }, { 4, 0 }, { 5, 3 } }, 7);
        for (auto* neck : { &full, &windowed, &vertical })
            host.addAndMakeVisible (*neck);
        keep (host, "necks", theme);
    }
}

TEST_F (PictureTest, EnvelopesAndPreviews)
{
    for (const char* theme : kContrastingThemes)
    {
        useTheme (theme);
        juce::Component host;
        host.setSize (700, 420);
        ADSRWidget idle, live, inverted;
        idle.setBounds (10, 10, 320, 140);
        idle.setEnvelope (0.4f, 0.6f, 0.6f, 1.2f);
        live.setBounds (350, 10, 320, 140);
        live.setEnvelope (0.4f, 0.6f, 0.6f, 1.2f);
        // idle and live share the same envelope, so any difference between them comes from the
        // live state and the external highlight alone.
        live.setLiveState (0.8f, ADSRWidget::Stage::Decay);
        live.setExternalHighlight (ADSRWidget::Stage::Sustain);
        inverted.setBounds (10, 160, 320, 140);
        inverted.setEnvelope (1.0f, 0.3f, 0.4f, 2.0f);
        // depth is set as a public field, and a negative value draws the envelope turned over.
        inverted.depth = -0.8f;
        inverted.setCurveColour (juce::Colour (0xFF4488CC));

        WaveformViewer waves[4];
        const dsp::WaveformType types[] { dsp::WaveformType::Sine, dsp::WaveformType::Triangle, dsp::WaveformType::Sawtooth,
                                          dsp::WaveformType::Square };
        for (int i = 0; i < 4; ++i)
        {
            // A 2 × 2 grid at x 350 and 515, y 160 and 230.
            waves[i].setBounds (350 + (i % 2) * 165, 160 + (i / 2) * 70, 155, 62);
            waves[i].setWaveformType (types[i]);
            // Sine gets 0.9, triangle 0.2, and sawtooth and square both 0.5.
            waves[i].setShape (i == 0 ? 0.9f : i == 1 ? 0.2f
                                                      : 0.5f);
        }
        LfoViewer lfo, sampleHold;
        lfo.setBounds (10, 310, 200, 70);
        lfo.setPhase (0.3f);
        // The level is the sine at the same phase 0.3, scaled by the same depth 0.7 passed to
        // setDepth.
        lfo.setLevel (std::sin (juce::MathConstants<float>::twoPi * 0.3f) * 0.7f);
        lfo.setDepth (0.7f);
        sampleHold.setBounds (220, 310, 200, 70);
        sampleHold.setWaveform (dsp::LfoWaveform::SampleAndHold);
        sampleHold.setPreviewEnabled (false);
        ChainOrder order;
        order.setBounds (430, 320, 240, 40);

        LockToggleButton lockOff, lockOn;
        SaveToggleButton saveOff, saveOn;
        GlyphActionButton apply (GlyphActionButton::Apply, "Apply"), dice (GlyphActionButton::Dice, "Dice"),
            bin (GlyphActionButton::Delete, "Delete"), other (GlyphActionButton::Other, "Other");
        // dontSendNotification sets the toggled look without running any click handler.
        lockOn.setToggleState (true, juce::dontSendNotification);
        saveOn.setToggleState (true, juce::dontSendNotification);
        juce::Component* buttons[] { &lockOff, &lockOn, &saveOff, &saveOn, &apply, &dice, &bin, &other };
        // Eight 30-pixel buttons, 40 pixels apart in one row at y 388.
        for (int i = 0; i < 8; ++i)
            buttons[i]->setBounds (10 + i * 40, 388, 30, 30);

        // The views have different types, so the list is spelled out as Component* for the braces
        // to form one list.
        for (juce::Component* c : std::initializer_list<juce::Component*> { &idle, &live, &inverted, &waves[0], &waves[1], &waves[2], &waves[3],
                                                                            &lfo, &sampleHold, &order })
            host.addAndMakeVisible (c);
        for (auto* b : buttons)
            host.addAndMakeVisible (b);
        keep (host, "envelopes_previews_buttons", theme);
    }
}

} // namespace
} // namespace mup::test
