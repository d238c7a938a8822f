// Every view painted in a light and a dark theme, written to the build's test-pictures folder for
// people to look at; the tests check only that something was drawn.
#include "ViewsTestSupport.h"
#include "ui/views/Fret5Widget.h"
#include "ui/views/PianoWidget.h"

namespace mup::test
{
namespace
{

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
        piano.setNoteLabel (64, "E\n3");
        piano.setNoteLabel (61, "C#");
        piano.setKeyHint (50, "Q");
        piano.setKeyHint (66, "W");
        piano.setKeyLocked (55, true);
        piano.setKeySaved (57, true);
        piano.setKeySaved (58, true);
        piano.setDisabledKeys ({ 81, 82 });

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
        piano.setKeyTile (60, { "C", "I", tonic });
        piano.setKeyTile (61, { "Db7", "bII7", dominant });
        piano.setKeyTile (62, { "Dm7", "ii7", pre });
        piano.setKeyTile (65, { "Fmaj7", "IV", pre });
        piano.setKeyTile (67, { "G7", "V7", dominant });
        piano.setKeyTile (69, { "Am", "vi", tonic });
        piano.setKeyTile (70, { "Bb", "bVII", dominant });
        piano.setSelectedTileKey (65);
        piano.setPlayingTileKey (67);
        piano.setKeyHint (60, "1");
        piano.setKeyHint (61, "Q");
        piano.setKeyHint (62, "2");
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
        host.setSize (4 * 240 + 10, 2 * 240 + 10);
        Fret5Widget boxes[8];
        const FretShape openC { { 0, none }, { 1, 3 }, { 2, 2 }, { 3, 0 }, { 4, 1 }, { 5, 0 } };
        const FretShape barre { { 0, 5 }, { 1, 7 }, { 2, 7 }, { 3, 6 }, { 4, 5 }, { 5, 5 } };
        const FretShape wide { { 1, 1 }, { 2, 8 } };
        for (int i = 0; i < 8; ++i)
        {
            auto& box = boxes[i];
            const bool horizontal = i >= 4;
            box.setViewOptions ({ horizontal ? 0 : 1, i % 4 == 3 ? 1 : 0 });
            box.setBounds (10 + (i % 4) * 240, 10 + (i / 4) * 240, horizontal ? 220 : 230, horizontal ? 230 : 220);
            host.addAndMakeVisible (box);
        }
        for (const int i : { 0, 4 })
        {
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

} // namespace
} // namespace mup::test
