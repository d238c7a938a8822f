// The chord details painted: every layout in a dark and a light theme (written to the build's
// test-pictures folder to be looked at), checked for what a user sees: value boxes, the divider,
// the cards with their shadows and titles, step buttons, stepper tags and label inks, each in the
// colours of the theme in use after a theme change.
#include "ChordDetailsTestSupport.h"

namespace mup::test::ui
{
namespace
{

using mup::ui::ChordDetails;

class ChordDetailsPictureTest : public ChordDetailsTestBase
{
protected:
    /** The value boxes: outlined in the border colour, filled with the inactive control colour,
        the value in the text colour. */
    void expectValueBoxes (ChordDetails& d, const juce::Image& image, const std::string& what)
    {
        // All three steppers share the same box drawing, so one check covers inversion, octave and
        // voicing.
        for (auto* s : { &d.inversionStepper(), &d.octaveStepper(), &d.voicingStepper() })
        {
            const auto box = s->value.getBounds();
            // The box's top row must be the border colour and the row four pixels lower the
            // inactive fill, each within a colour distance of 8.
            EXPECT_LE (colourDistance (colourAt (image, box.getCentreX(), box.getY()), MUPColors::COLOR_BORDER), 8) << what;
            EXPECT_LE (colourDistance (colourAt (image, box.getCentreX(), box.getY() + 4), MUPColors::COLOR_CONTROL_INACTIVE), 8) << what;
            // Shrinking the box by 3 keeps the outline out of the search for the value's text ink.
            EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_TEXT, 40, box.reduced (3))) << what << ": the value";
            // The step buttons overlap the box, so the outlines merge.
            EXPECT_EQ (s->previous.getRight() - box.getX(), 2) << what;
            // Both buttons reach 2 px into the box, one from each side.
            EXPECT_EQ (box.getRight() - s->next.getX(), 2) << what;
        }
    }

    // Pictures go through savePng as chord-details-<name>-<theme>, one per layout and theme.
    void keep (const juce::Image& image, const juce::String& name, const char* theme)
    {
        savePng (image, "chord-details-" + name + "-" + theme);
    }
};

TEST_F (ChordDetailsPictureTest, TheCardsLayout)
{
    ChordDetails d;
    d.setLockVisible (true);
    d.setCardsMode (true, 96);
    d.setSize (1098, 775);
    d.setChord ("A", "m7", {}, "C", "Major", 0, false);
    d.cycleInversion (1, false);
    // The themes are switched on the same component, so every colour check below also covers
    // repainting after a theme change.
    for (const char* theme : kContrastingThemes)
    {
        switchTheme (theme, d);
        const auto image = paint (d);
        keep (image, "cards", theme);
        const auto& cards = d.cards();
        for (const auto& card : { cards.top, cards.keys, cards.voicing, cards.fretboard })
        {
            // Two pixels past each card's bottom right corner lies the shadow, in the border
            // colour; two pixels right of its top corner the window still shows, because the
            // shadow is offset downward.
            EXPECT_LE (colourDistance (colourAt (image, card.getRight() + 2, card.getBottom() + 2), MUPColors::COLOR_BORDER), 8)
                << theme << ": shadow of " << card.toString();
            EXPECT_LE (colourDistance (colourAt (image, card.getRight() + 2, card.getY() + 2), MUPColors::COLOR_WINDOW), 8)
                << theme << ": the shadow is offset by 5";
        }
        // Most of the cards slot is the surface colour.
        EXPECT_LE (colourDistance (dominantColour (image, d.cardsSlotBounds()), MUPColors::COLOR_SURFACE), 8) << theme;
        // The three named cards carry their titles.
        for (const auto& card : { cards.keys, cards.voicing, cards.fretboard })
            EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_TEXT, 40, { card.getX() + 14, card.getY() + 14, 60, 30 })) << theme;
        expectValueBoxes (d, image, std::string ("cards ") + theme);
        // The inverted A minor seventh must light keys in the chord highlight colour.
        EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_PIANO_HIGHLIGHT_CHORD, 24, d.piano().getBounds())) << theme;
    }
}

TEST_F (ChordDetailsPictureTest, ThePanelLayout)
{
    ChordDetails d;
    d.setSize (1000, 760);
    d.setChord ("F#", "7", {}, "B", "Major", 0, false);
    for (const char* theme : kContrastingThemes)
    {
        switchTheme (theme, d);
        const auto image = paint (d);
        keep (image, "panel", theme);
        const auto divider = d.dividerBounds();
        // An empty divider would make the colour probe below meaningless, so the test stops there.
        ASSERT_FALSE (divider.isEmpty());
        EXPECT_LE (colourDistance (colourAt (image, divider.getCentreX(), divider.getY()), MUPColors::COLOR_BORDER), 8) << theme;
        expectValueBoxes (d, image, std::string ("panel ") + theme);
    }

    // With the fret diagram hidden and a wider size the layout changes; these pictures are saved
    // to look at, with no pixel checks.
    d.toggleFretDiagram (false);
    d.setSize (1400, 820);
    for (const char* theme : kContrastingThemes)
    {
        switchTheme (theme, d);
        keep (paint (d), "panel-wide-box-first", theme);
    }
}

TEST_F (ChordDetailsPictureTest, TheEditorStripAndHorizontalLayouts)
{
    ChordDetails editor;
    editor.setLockVisible (true);
    editor.setHorizontalMode (true);
    editor.setEditorMode (true);
    editor.setSize (1100, 190);
    editor.setChord ("Eb", "maj7", {}, "Eb", "Major", 0, false);
    // Locked before painting, so the editor's step buttons are drawn disabled.
    editor.setLocked (true, false);

    ChordDetails strip;
    strip.setLockVisible (true);
    strip.setStripMode (true);
    strip.setSize (820, strip.naturalStripHeight());

    ChordDetails horizontal;
    horizontal.setLockVisible (true);
    horizontal.setHorizontalMode (true);
    horizontal.setSize (1100, 360);

    for (const char* theme : kContrastingThemes)
    {
        // The theme is switched once through the editor; the strip and horizontal views only
        // refresh their themed controls for it.
        switchTheme (theme, editor);
        refreshThemedControls (strip);
        refreshThemedControls (horizontal);
        const auto editorImage = paint (editor);
        keep (editorImage, "editor", theme);
        expectValueBoxes (editor, editorImage, std::string ("editor ") + theme);
        // Locked: the step buttons are disabled.
        const auto next = editor.inversionStepper().next.getBounds();
        // A disabled button's fill is the chord background, not the inactive control colour.
        EXPECT_LE (colourDistance (colourAt (editorImage, next.getX() + 4, next.getY() + 4), MUPColors::COLOR_CHORD_BG), 8) << theme;

        const auto stripImage = paint (strip);
        keep (stripImage, "strip", theme);
        expectValueBoxes (strip, stripImage, std::string ("strip ") + theme);
        // The strip's degree label carries accent ink.
        EXPECT_TRUE (containsColourNear (stripImage, MUPColors::COLOR_ACCENT, 30, strip.degreeLabel().getBounds())) << theme;

        keep (paint (horizontal), "horizontal", theme);
    }
}

TEST_F (ChordDetailsPictureTest, AHighChordShowsEveryNoteOnThePiano)
{
    // The Scale tab's cards and the Palette tab's editor strip with A thirteenth and B ninth as
    // high as they go: every note that sounds is a highlighted key.
    ChordDetails cards;
    cards.setCardsMode (true, 96);
    cards.setSize (1098, 775);
    ChordDetails editor;
    editor.setLockVisible (true);
    editor.setHorizontalMode (true);
    editor.setEditorMode (true);
    editor.setSize (1100, 190);

    for (const char* theme : kContrastingThemes)
    {
        switchTheme (theme, cards);
        refreshThemedControls (editor);
        for (const auto& [root, quality] : { std::pair ("A", "13"), std::pair ("B", "9") })
            for (auto* d : { &cards, &editor })
            {
                const bool isCards = d == &cards;
                d->setChord (root, quality, {}, "C", "Major", 0, false);
                d->restoreVoicing (d->maxInversion() - 1, 7, false); // the last inversion, at the top
                const auto name = juce::String (isCards ? "cards-" : "editor-") + root + quality;
                keep (paint (*d), "high-" + name, theme);

                // Every failure below names the chord, the layout and the theme.
                SCOPED_TRACE ((name + " in " + theme).toStdString());
                for (const int note : d->voicingMidiNotes())
                {
                    // Each sounding note must both lie on the drawn keyboard and have a highlight.
                    EXPECT_TRUE (d->piano().isMidiOnKeyboard (note)) << note;
                    EXPECT_NE (d->piano().highlightFor (note), nullptr) << note;
                }
            }
    }
}

TEST_F (ChordDetailsPictureTest, StepButtonsShowStateAndDirection)
{
    for (const char* theme : kContrastingThemes)
    {
        useTheme (theme);
        for (const int direction : { mup::ui::StepButton::previous, mup::ui::StepButton::next })
            for (const bool enabled : { true, false })
            {
                // Four buttons per theme: each direction, enabled and disabled, 28 px square.
                mup::ui::StepButton button (direction);
                button.setSize (28, 28);
                button.setEnabled (enabled);
                const auto image = paint (button);
                const auto what = std::string (theme) + (direction == 0 ? " previous" : " next") + (enabled ? "" : " disabled");
                // Columns 0 and 1 at mid height are both border colour, a 2 px outline.
                EXPECT_LE (colourDistance (colourAt (image, 0, 14), MUPColors::COLOR_BORDER), 8) << what << ": outline";
                EXPECT_LE (colourDistance (colourAt (image, 1, 14), MUPColors::COLOR_BORDER), 8) << what << ": 2 px";
                // The fill just inside the outline tells enabled from disabled.
                EXPECT_LE (colourDistance (colourAt (image, 4, 4), enabled ? MUPColors::COLOR_CONTROL_INACTIVE : MUPColors::COLOR_CHORD_BG), 8) << what;
                const auto ink = enabled ? MUPColors::COLOR_TEXT : MUPColors::COLOR_TEXT_DIM;
                // The chevron is found as the ink-coloured area inside the 18 px inner square; an
                // empty one fails at once.
                const auto chevron = boundsOfColour (image, ink, 40, { 5, 5, 18, 18 });
                ASSERT_FALSE (chevron.isEmpty()) << what;
                // The tip is in the middle row, the open ends at the top and bottom.
                const auto tipRow = boundsOfColour (image, ink, 40, { 5, 13, 18, 2 });
                const auto topRow = boundsOfColour (image, ink, 40, { 5, chevron.getY(), 18, 2 });
                if (direction == mup::ui::StepButton::previous)
                    EXPECT_LT (tipRow.getX(), topRow.getX()) << what << ": points left";
                else
                    EXPECT_GT (tipRow.getRight(), topRow.getRight()) << what << ": points right";
            }
    }
}

TEST_F (ChordDetailsPictureTest, TagsAndLabelsDrawInTheirInks)
{
    for (const char* theme : kContrastingThemes)
    {
        useTheme (theme);
        mup::ui::StepperTagLabel tag;
        tag.setFont (getDefaultFont (14.0f).boldened());
        tag.setNameAndHint ("Octave", juce::String::fromUTF8 ("\xE2\x86\x93 \xE2\x86\x91"));
        // The width comes from measureLabelTextWidth, so the badge must fit inside it.
        tag.setSize (ChordDetails::measureLabelTextWidth (tag), 28);
        const auto image = paint (tag);
        const auto badge = tag.hintBounds().getSmallestIntegerContainer();
        // The badge sits to the right of the name, past x 40, and inside the tag.
        EXPECT_GT (badge.getX(), 40) << theme << ": after the name";
        EXPECT_LE (badge.getRight(), tag.getWidth());
        EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_TEXT, 40, { 0, 0, badge.getX() - 2, 28 })) << theme << ": the name";
        // The badge's left edge is checked against the dim text colour with a wider tolerance of
        // 60.
        EXPECT_LE (colourDistance (colourAt (image, badge.getX(), badge.getCentreY()), MUPColors::COLOR_TEXT_DIM), 60) << theme << ": the badge";
        savePng (image, juce::String ("chord-details-tag-") + theme);

        tag.setNameAndHint ("Octave", {});
        // With no hint there is no badge area.
        EXPECT_TRUE (tag.hintBounds().isEmpty());

        // Each header ink is paired with the theme colour it must paint in.
        const std::pair<mup::ui::ChordDetailsHeaderLabel::Ink, juce::Colour> inks[] = {
            { mup::ui::ChordDetailsHeaderLabel::accent, MUPColors::COLOR_ACCENT },
            { mup::ui::ChordDetailsHeaderLabel::text, MUPColors::COLOR_TEXT },
            { mup::ui::ChordDetailsHeaderLabel::dim, MUPColors::COLOR_TEXT_DIM },
        };
        for (const auto& [ink, colour] : inks)
        {
            mup::ui::ChordDetailsHeaderLabel label (ink);
            label.setSize (120, 30);
            // The font is chosen for the accidental text before the text itself is set.
            setLabelFontForAccidentalText (label, "Bb7", 20.0f, true);
            label.setText ("Bb7", juce::dontSendNotification);
            EXPECT_TRUE (containsColourNear (paint (label), colour, 30)) << theme << " ink " << (int) ink;
        }
    }
}

} // namespace
} // namespace mup::test::ui
