// The chord details layouts: the cards layout at the Scale tab's size with its numbers, the panel,
// editor and strip layouts, the modes that switch between them, natural sizes, and that at the
// smallest sizes nothing overlaps and nothing falls outside (or, far below them, nothing breaks).
#include "ChordDetailsTestSupport.h"

#include <map>

namespace mup::test
{
namespace
{

using mup::ui::ChordDetails;
using Rect = juce::Rectangle<int>;

// The fixture adds nothing to the support base; it only groups these tests.
class ChordDetailsLayoutTest : public ChordDetailsTestBase
{
};

// A named child, so overlap and containment failures can say which parts collided.
struct Part
{
    std::string name;
    juce::Component* component;
    int group; // controls of one stepper overlap by design (2 px); 0 for everything else
};

// Collects every child, hidden or not; callers filter when they need only the shown ones.
std::vector<Part> partsOf (ChordDetails& d)
{
    std::vector<Part> parts {
        { "degree", &d.degreeLabel(), 0 },
        { "name", &d.nameLabel(), 0 },
        { "notes", &d.notesLabel(), 0 },
        { "fret view", &d.fretViewButton(), 0 },
        { "left-handed", &d.leftHandedSwitch(), 0 },
        { "show notes", &d.showNotesSwitch(), 0 },
        { "show scale", &d.showScaleSwitch(), 0 },
        { "hover", &d.hoverLabel(), 0 },
        { "shape", &d.shapeLabel(), 0 },
        { "piano", &d.piano(), 0 },
        { "chord box", &d.chordBox(), 0 },
        { "neck", &d.neck(), 0 },
        { "save", &d.saveButton(), 0 },
        { "lock", &d.lockButton(), 0 },
        { "band", &d.band(), 0 },
        { "root", &d.rootSelect(), 0 },
        { "quality", &d.qualitySelect(), 0 },
    };
    // Each stepper gets its own group, starting at 1. Its four parts skip the overlap check
    // against each other, but are still checked against the other steppers and every group-0 part.
    const std::pair<const char*, ChordDetails::Stepper*> steppers[] = {
        { "inversion", &d.inversionStepper() }, { "octave", &d.octaveStepper() }, { "voicing", &d.voicingStepper() }
    };
    int group = 1;
    for (const auto& [name, s] : steppers)
    {
        parts.push_back ({ std::string (name) + " tag", &s->tag, group });
        parts.push_back ({ std::string (name) + " previous", &s->previous, group });
        parts.push_back ({ std::string (name) + " value", &s->value, group });
        parts.push_back ({ std::string (name) + " next", &s->next, group });
        ++group;
    }
    return parts;
}

/** The parts a user sees: visible and with an area. */
std::vector<Part> shownParts (ChordDetails& d)
{
    std::vector<Part> shown;
    for (const auto& part : partsOf (d))
        if (part.component->isVisible() && ! part.component->getBounds().isEmpty())
            shown.push_back (part);
    return shown;
}

// Runs two checks on the shown parts: each lies inside the component, and no two overlap. Each
// pair is compared once, since j starts after i.
void expectTidy (ChordDetails& d, const std::string& what)
{
    const auto shown = shownParts (d);
    for (const auto& part : shown)
        EXPECT_TRUE (d.getLocalBounds().contains (part.component->getBounds()))
            << what << ": " << part.name << " " << part.component->getBounds().toString() << " outside " << d.getLocalBounds().toString();
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j)
        {
            // Only matching nonzero groups are skipped, so two group-0 parts are always compared.
            if (shown[i].group != 0 && shown[i].group == shown[j].group)
                continue;
            const auto a = shown[i].component->getBounds();
            const auto b = shown[j].component->getBounds();
            EXPECT_FALSE (a.intersects (b)) << what << ": " << shown[i].name << " " << a.toString() << " overlaps "
                                            << shown[j].name << " " << b.toString();
        }
}

// Goes through every part, shown or not, because the tiny sizes that can push a width or height
// below zero often hide the part too.
void expectNoNegativeSizes (ChordDetails& d, const std::string& what)
{
    for (const auto& part : partsOf (d))
        EXPECT_TRUE (part.component->getWidth() >= 0 && part.component->getHeight() >= 0) << what << ": " << part.name;
}

// The mode is set before the size, so the resize that setSize triggers is laid out as cards. The
// default slot height of 96 matches the natural cards height.
ChordDetails& inCards (ChordDetails& d, int w, int h, int extra = 96)
{
    d.setCardsMode (true, extra);
    d.setSize (w, h);
    return d;
}

ChordDetails& inEditor (ChordDetails& d, int w, int h)
{
    d.setHorizontalMode (true); // as the Palette tab does: horizontal, then editor
    d.setEditorMode (true);
    d.setSize (w, h);
    return d;
}

//==============================================================================
TEST_F (ChordDetailsLayoutTest, TheCardsLayoutAtTheScaleTabsSize)
{
    // The lock is made visible before the layout so that its place in the voicing card is checked
    // below.
    ChordDetails d;
    d.setLockVisible (true);
    inCards (d, 1098, 775);

    EXPECT_EQ (d.cards().top, Rect (0, 0, 1093, 222));
    EXPECT_EQ (d.band().getBounds(), Rect (14, 14, 1065, 88));
    // At 1098 wide the band and slot are 1098 - 33 = 1065 px wide, inset 14 px from the top card.
    EXPECT_EQ (d.cardsSlotBounds(), Rect (14, 112, 1065, 96));
    EXPECT_EQ (d.cards().voicing, Rect (733, 238, 360, 218));
    EXPECT_EQ (d.cards().keys, Rect (0, 238, 717, 218));
    EXPECT_EQ (d.cards().fretboard, Rect (0, 472, 1093, 298));

    // Voicing card: three rows 61 apart under the title, the value boxes right-aligned.
    const int p = d.metrics().chipValueWidth;
    // The first row starts at the card's top, 238, plus the 40 px title and a 14 px inset: 292.
    // Later rows follow at 353 and 414.
    int row = 238 + 40 + 14;
    for (auto* s : { &d.inversionStepper(), &d.octaveStepper(), &d.voicingStepper() })
    {
        // u is the card width less one button and the value box. If p is 47, as in the table
        // tests, u is 285, the tag is 225 wide, previous starts at 980, value at 1006 and next at
        // 1051.
        const int u = 360 - 28 - p;
        EXPECT_EQ (s->tag.getBounds(), Rect (747, row, u - 60, 28));
        EXPECT_EQ (s->previous.getBounds(), Rect (747 + u - 52, row, 28, 28));
        EXPECT_EQ (s->value.getBounds(), Rect (747 + u - 26, row, p, 28));
        EXPECT_EQ (s->next.getBounds(), Rect (747 + u + p - 28, row, 28, 28));
        // Every row ends 14 px inside the card's right edge, so the value boxes line up.
        EXPECT_EQ (s->next.getRight(), 1093 - 14);
        row += 61;
    }
    // The lock sits in the title row, 15 px below the card's top, at the same x as the next
    // buttons: 1051.
    EXPECT_EQ (d.lockButton().getBounds(), Rect (733 + 332 - 14, 238 + 15, 28, 28));

    // Keys card: three octaves in the area under the title.
    EXPECT_EQ (d.piano().numOctaves, 3);
    // The piano must stay inside the keys card less 14 px insets and the title: from 292 down to
    // 456 - 14 = 442.
    EXPECT_TRUE (Rect (14, 292, 689, 150).contains (d.piano().getBounds()));

    // Fretboard card: the neck left and the chord box right, centred as a pair under the title.
    EXPECT_EQ (d.neck().getBounds(), Rect (107, 552, 607, 177));
    // The chord box is taller than the neck, so its top (526) is above the neck's (552) when the
    // pair is centred.
    EXPECT_EQ (d.chordBox().getBounds(), Rect (746, 526, 240, 230));
    EXPECT_TRUE (d.neck().isVisible() && d.chordBox().isVisible());
    EXPECT_FALSE (d.fretViewButton().isVisible());
    EXPECT_TRUE (d.leftHandedSwitch().isVisible());
    EXPECT_LT (d.leftHandedSwitch().getX(), d.showNotesSwitch().getX()) << "Left-Handed, Show Notes, Show Scale";
    EXPECT_LT (d.showNotesSwitch().getX(), d.showScaleSwitch().getX());
    EXPECT_EQ (d.hoverLabel().getBounds(), Rect (126, 486, 64, 30));
    // Hover text is left-justified in the cards; the panel right-justifies it.
    EXPECT_EQ (d.hoverLabel().getJustificationType(), juce::Justification::centredLeft);

    EXPECT_TRUE (d.band().isVisible());
    EXPECT_FALSE (d.degreeLabel().isVisible());
    // The cards layout uses neither the panel's content area nor its divider, so both stay empty.
    EXPECT_TRUE (d.contentArea().isEmpty());
    EXPECT_TRUE (d.dividerBounds().isEmpty());
    expectTidy (d, "cards 1098 x 775");
}

TEST_F (ChordDetailsLayoutTest, NaturalSizes)
{
    ChordDetails d;
    // The first cards row in the table has exactly this natural size.
    EXPECT_EQ (ChordDetails::naturalCardsHeight (96), 775);
    EXPECT_EQ (ChordDetails::naturalCardsWidth(), 1093);
    EXPECT_EQ (d.naturalStripHeight(), 92);

    const auto m = d.metrics();
    // The content's minimum width is the larger of the chip row and the keyboard's design width,
    // and the natural width must fit it plus padding.
    EXPECT_EQ (ChordDetails::contentMinWidth (m), std::max (ChordDetails::chipRowMinWidth (m), mup::PianoWidget::designKeyboardWidthPx (14, 5.0f)));
    EXPECT_GE (d.naturalWidth(), m.padLeft + m.padRight + ChordDetails::contentMinWidth (m));
    EXPECT_EQ (d.naturalMinWidth(), d.naturalWidth());
    // The expected keyboard height is that minimum width divided by the keyboard's aspect ratio,
    // rounded, and never below 80 px.
    const int kb = std::max (80, juce::roundToInt ((float) ChordDetails::contentMinWidth (m) / mup::PianoWidget::naturalAspectRatio (14)));
    EXPECT_EQ (d.naturalHeight(), kb + 16 + 28 + 28 + 158 + 169);
    // The value box is its text's natural width plus 12 px.
    EXPECT_EQ (m.chipValueWidth, ChordDetails::chipValueNaturalWidth() + 12);
}

TEST_F (ChordDetailsLayoutTest, NothingOverlapsOrFallsOutsideAtTheSmallestSizes)
{
    // Four combinations of key hints and lock, each tried in the panel, cards, editor and strip
    // layouts.
    for (const bool hints : { true, false })
        for (const bool lock : { false, true })
        {
            const auto what = std::string (hints ? "hints" : "no hints") + (lock ? ", lock" : "");
            {
                ChordDetails d;
                d.setShowKeybinds (hints, false);
                d.setLockVisible (lock);
                d.setSize (d.naturalWidth(), d.naturalHeight());
                expectTidy (d, "panel at its natural size, " + what);
                // A hover note changes the hover label's text, so the panel is checked again with
                // it.
                d.updateFretHoverLabel (juce::String::fromUTF8 ("G\u266F"
                                                                "4"));
                expectTidy (d, "panel with a hover note, " + what);
                // Switching to the chord box swaps which figure is shown, so the panel is checked
                // a third time.
                d.toggleFretDiagram (false);
                expectTidy (d, "panel with the chord box, " + what);
            }
            {
                ChordDetails d;
                d.setShowKeybinds (hints, false);
                d.setLockVisible (lock);
                inCards (d, ChordDetails::naturalCardsWidth(), ChordDetails::naturalCardsHeight (96));
                expectTidy (d, "cards at the natural size, " + what);
                // Beyond fitting the component, each shown part must lie wholly in one of the four
                // cards.
                for (const auto& part : shownParts (d))
                {
                    const auto& c = d.cards();
                    const auto b = part.component->getBounds();
                    EXPECT_TRUE (c.top.contains (b) || c.keys.contains (b) || c.voicing.contains (b) || c.fretboard.contains (b))
                        << what << ": " << part.name << " " << b.toString() << " is in no card";
                }
            }
            {
                ChordDetails d;
                d.setShowKeybinds (hints, false);
                d.setLockVisible (lock);
                inEditor (d, 1078, 176); // band, column and the smallest neck
                expectTidy (d, "editor at 1078 x 176, " + what);
            }
            {
                ChordDetails d;
                d.setShowKeybinds (hints, false);
                d.setLockVisible (lock);
                d.setStripMode (true);
                // The strip is checked at its own natural height with a fixed 800 px width.
                d.setSize (800, d.naturalStripHeight());
                expectTidy (d, "strip, " + what);
            }
        }
}

TEST_F (ChordDetailsLayoutTest, TheCardsPianoShowsTwoToFiveOctaves)
{
    struct Case
    {
        int w, h, octaves;
    };
    // These sizes match the Cards table rows, so the counts agree with it.
    const Case cases[] = {
        { 1098, 775, 3 },
        { 2400, 775, 5 }, // a wide Keys card
        { 760, 775, 2 },  // a narrow one
        { 1098, 323, 5 }, // low keys: the ratio grows, the count stops at 5
    };
    for (const auto& c : cases)
    {
        ChordDetails d;
        inCards (d, c.w, c.h);
        EXPECT_EQ (d.piano().numOctaves, c.octaves) << c.w << " x " << c.h;
        // The piano's key count follows its octave count, 12 per octave: 60 at five octaves.
        EXPECT_EQ (d.piano().numKeys, 12 * c.octaves);
    }
}

// 262 px, for example, leaves the keys card 19 px tall. The piano then takes the fewest octaves
// and no height.
TEST_F (ChordDetailsLayoutTest, AKeysCardWithNoRoomUnderItsTitleIsSafe)
{
    // Heights that leave the Keys card 28 px or less: no keys fit under its title.
    for (const int h : { 250, 256, 262, 266 })
    {
        ChordDetails d;
        inCards (d, 1098, h);
        EXPECT_LE (d.cards().keys.getHeight(), 28) << h;
        EXPECT_EQ (d.piano().numOctaves, 2) << h;
        EXPECT_EQ (d.piano().getHeight(), 0) << h;
        expectNoNegativeSizes (d, "cards " + std::to_string (h));
    }
}

TEST_F (ChordDetailsLayoutTest, FarBelowTheirSizesLayoutsNeverBreak)
{
    // Runs from nothing at all up to sizes still well below every natural size, where the paddings
    // alone exceed the space.
    const std::pair<int, int> sizes[] = { { 0, 0 }, { 1, 1 }, { 5, 5 }, { 6, 6 }, { 40, 30 }, { 200, 120 }, { 400, 300 } };
    for (const auto& [w, h] : sizes)
    {
        const auto what = std::to_string (w) + " x " + std::to_string (h);
        ChordDetails panel, cards, editor, strip;
        panel.setSize (w, h);
        inCards (cards, w, h);
        inEditor (editor, w, h);
        strip.setStripMode (true);
        strip.setSize (w, h);
        // Each layout must give no negative size, then survive setting a chord, stepping the
        // inversion and painting. Nothing further is checked on these steps; the test passes if
        // they complete.
        for (auto* d : { &panel, &cards, &editor, &strip })
        {
            expectNoNegativeSizes (*d, what);
            d->setChord ("B", "13", {}, "C", "Major", 0, true);
            // Steps one inversion forward after setChord, so the tiny layout also runs with a
            // changed voicing.
            d->cycleInversion (1, true);
            (void) ui::paint (*d);
        }
    }
}

TEST_F (ChordDetailsLayoutTest, ThePanelShowsOneFigureWhenNarrowAndBothWhenWide)
{
    ChordDetails d;
    d.setSize (d.naturalWidth(), d.naturalHeight());
    // A key area under 690 px fits only one figure. The wide panel below reaches 690 and shows
    // both.
    const auto keys = d.piano().getKeyAreaBounds();
    ASSERT_LT (keys.getWidth(), 690);
    EXPECT_TRUE (d.neck().isVisible());
    EXPECT_FALSE (d.chordBox().isVisible());
    d.toggleFretDiagram (false);
    EXPECT_FALSE (d.neck().isVisible());
    EXPECT_TRUE (d.chordBox().isVisible());

    ChordDetails wide;
    wide.setSize (1400, 900);
    ASSERT_GE (wide.piano().getKeyAreaBounds().getWidth(), 690);
    EXPECT_TRUE (wide.neck().isVisible() && wide.chordBox().isVisible());
    // With the neck active it is placed first; after the toggle the chord box leads.
    EXPECT_LT (wide.neck().getX(), wide.chordBox().getX()) << "the active figure comes first";
    // The expected orientation for the wide panel's neck is 0.
    EXPECT_EQ (wide.neck().getViewOptions().orientation, 0);
    wide.toggleFretDiagram (false);
    EXPECT_TRUE (wide.neck().isVisible() && wide.chordBox().isVisible());
    EXPECT_LT (wide.chordBox().getX(), wide.neck().getX());
    expectTidy (wide, "wide panel");
}

TEST_F (ChordDetailsLayoutTest, ThePanelLinesUpWithTheKeys)
{
    ChordDetails d;
    d.setSize (1000, 800);
    // The key area is given relative to the piano, so it is moved into this component's
    // coordinates before comparing with the band.
    const auto keys = d.piano().getKeyAreaBounds().translated (d.piano().getX(), d.piano().getY());
    EXPECT_EQ (d.band().getX(), keys.getX());
    EXPECT_EQ (d.band().getWidth(), keys.getWidth());
    // The band starts 24 px down, and the piano 8 px under the 88 px band at 120, as in the panel
    // table.
    EXPECT_EQ (d.band().getY(), 8 + 16);
    EXPECT_EQ (d.piano().getY(), 8 + 16 + 88 + 8);
    // The divider runs the key area's width, 40 px under the first stepper row: 390 + 40 = 430 at
    // this size.
    EXPECT_EQ (d.dividerBounds(), Rect (keys.getX(), d.inversionStepper().tag.getY() + 40, keys.getWidth(), 1));
    EXPECT_EQ (d.headerSection(), Rect (0, 0, 1000, 112));
    EXPECT_EQ (d.inversionStepper().tag.getY(), d.octaveStepper().tag.getY());
    // The second stepper row is 53 px under the first: 443 at this size.
    EXPECT_EQ (d.voicingStepper().tag.getY(), d.inversionStepper().tag.getY() + 53);
    EXPECT_TRUE (d.band().isVisible());
    EXPECT_EQ (d.hoverLabel().getJustificationType(), juce::Justification::centredRight);

    // The piano shows 2 to 8 octaves, as many as the width carries.
    for (const auto& [w, octaves] : { std::pair { 760, 2 }, std::pair { 1200, 3 }, std::pair { 4000, 8 } })
    {
        // Sizes whose widths carry 2, 3 and 8 octaves at a fixed height of 900.
        ChordDetails sized;
        sized.setSize (w, 900);
        EXPECT_EQ (sized.piano().numOctaves, octaves) << w;
    }
}

TEST_F (ChordDetailsLayoutTest, TheLockShiftsThePanelsFirstRowAndTheSaveButtonStaysUnplaced)
{
    ChordDetails d;
    d.setSize (1000, 800);
    // The first row moves left to make room for the lock: 275 to 245 at this size, per the panel
    // table.
    const int without = d.inversionStepper().tag.getX();
    d.setLockVisible (true);
    EXPECT_LT (d.inversionStepper().tag.getX(), without);
    EXPECT_EQ (d.lockButton().getY(), d.octaveStepper().tag.getY());
    // The lock sits 32 px past the octave stepper: 695 + 32 = 727.
    EXPECT_EQ (d.lockButton().getX(), d.octaveStepper().next.getRight() + 32);
    EXPECT_TRUE (d.saveButton().isVisible());
    // The save button stays visible but gets no area, so shownParts leaves it out of the tidy
    // checks.
    EXPECT_TRUE (d.saveButton().getBounds().isEmpty());
}

TEST_F (ChordDetailsLayoutTest, AVeryShortPanelKeepsItsChildrenWhereTheyWere)
{
    ChordDetails d;
    d.setSize (900, 700);
    // Each child's bounds are recorded by name from a normal layout.
    std::map<std::string, Rect> before;
    for (const auto& part : partsOf (d))
        before[part.name] = part.component->getBounds();
    // Sixteen px of content is below the 17 px minimum, so nothing is laid out and every child
    // must keep its earlier bounds.
    d.setSize (900, 32); // 16 px of content
    for (const auto& part : partsOf (d))
        EXPECT_EQ (part.component->getBounds(), before[part.name]) << part.name;
}

TEST_F (ChordDetailsLayoutTest, TheEditorLayoutOfThePaletteTab)
{
    ChordDetails d;
    d.setLockVisible (true);
    inEditor (d, 1100, 190);
    EXPECT_EQ (d.band().getBounds(), Rect (0, 0, 280, 190));
    EXPECT_TRUE (d.band().isVisible());
    EXPECT_FALSE (d.piano().isVisible());
    EXPECT_FALSE (d.chordBox().isVisible());
    EXPECT_FALSE (d.shapeLabel().isVisible());
    EXPECT_FALSE (d.fretViewButton().isVisible());
    EXPECT_TRUE (d.neck().isVisible());
    EXPECT_FALSE (d.nameLabel().isVisible());
    EXPECT_EQ (d.rootSelect().getBounds(), Rect (308, 0, 76, 28));
    EXPECT_EQ (d.qualitySelect().getBounds(), Rect (392, 0, 108, 28));
    // The lock is right-aligned to the column's edge at 570, while the save button sits 8 px after
    // quality at 508.
    EXPECT_EQ (d.lockButton().getBounds(), Rect (308 + 262 - 28, 0, 28, 28));
    EXPECT_EQ (d.saveButton().getBounds(), Rect (308 + 200, 0, 28, 28));
    EXPECT_EQ (d.inversionStepper().next.getRight(), 308 + 262);
    EXPECT_EQ (d.neck().getBounds(), Rect (598, 40, 501, 146));
    EXPECT_LT (d.leftHandedSwitch().getX(), d.showScaleSwitch().getX()) << "Left-Handed, Show Scale, Show Notes";
    EXPECT_LT (d.showScaleSwitch().getX(), d.showNotesSwitch().getX());
    // The hover label starts at the neck's left edge and must end before Left-Handed.
    EXPECT_EQ (d.hoverLabel().getX(), 598);
    EXPECT_LE (d.hoverLabel().getRight(), d.leftHandedSwitch().getX());
    // The editor has no insets: its content area is the whole component.
    EXPECT_EQ (d.contentArea(), d.getLocalBounds());
    expectTidy (d, "editor 1100 x 190");
}

TEST_F (ChordDetailsLayoutTest, ModesSwitchWhatIsShown)
{
    ChordDetails d;
    d.setSize (1100, 400);
    // Horizontal mode brings in the root and quality selects and the shape label, and drops the
    // band and the fret view button.
    d.setHorizontalMode (true);
    EXPECT_FALSE (d.fretViewButton().isVisible());
    EXPECT_TRUE (d.rootSelect().isVisible() && d.qualitySelect().isVisible());
    EXPECT_TRUE (d.shapeLabel().isVisible());
    EXPECT_FALSE (d.band().isVisible());
    EXPECT_TRUE (d.nameLabel().isVisible());
    EXPECT_EQ (d.headerSection().getHeight(), 24);
    // Figure animation is off in horizontal mode but on in the editor and cards layouts, and can
    // be turned off there with setFigureAnimationEnabled.
    EXPECT_FALSE (d.band().areFiguresAnimated());
    d.updateFretHoverLabel (juce::String::fromUTF8 ("G\u266F"
                                                    "4"));
    // After a hover note the label must be at least as wide as its text, yet still end before Show
    // Scale.
    EXPECT_GE (d.hoverLabel().getWidth(), ChordDetails::measureLabelTextWidth (d.hoverLabel())) << "room for the note";
    EXPECT_LE (d.hoverLabel().getRight(), d.showScaleSwitch().getX());

    // Editor mode is turned on over horizontal mode and then off first, the reverse order, so the
    // last step lands back in the panel.
    d.setEditorMode (true);
    EXPECT_TRUE (d.band().isVisible());
    EXPECT_FALSE (d.nameLabel().isVisible());
    EXPECT_FALSE (d.piano().isVisible());
    EXPECT_FALSE (d.shapeLabel().isVisible());
    EXPECT_TRUE (d.band().areFiguresAnimated());
    d.setFigureAnimationEnabled (false);
    EXPECT_FALSE (d.band().areFiguresAnimated());
    d.setFigureAnimationEnabled (true);

    d.setEditorMode (false);
    d.setHorizontalMode (false);
    EXPECT_TRUE (d.fretViewButton().isVisible());
    EXPECT_FALSE (d.rootSelect().isVisible());
    EXPECT_TRUE (d.piano().isVisible());
    EXPECT_FALSE (d.band().areFiguresAnimated());

    // The chord box is chosen first, yet the cards still report the neck as the active figure.
    d.toggleFretDiagram (false);
    d.setCardsMode (true, 96);
    EXPECT_TRUE (d.usesFret12Diagram()) << "the cards show the neck as the active figure";
    EXPECT_TRUE (d.band().areFiguresAnimated());

    // Cards are turned off before strip mode. The strip hides the piano, neck and band, keeps the
    // name, and leaves the cards slot empty.
    d.setCardsMode (false, 96);
    d.setStripMode (true);
    EXPECT_FALSE (d.piano().isVisible());
    EXPECT_FALSE (d.neck().isVisible());
    EXPECT_FALSE (d.band().isVisible());
    EXPECT_TRUE (d.nameLabel().isVisible());
    EXPECT_TRUE (d.cardsSlotBounds().isEmpty());
}

} // namespace
} // namespace mup::test
