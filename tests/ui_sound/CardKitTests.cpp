// The card kit the Sound and FX cards share: value texts, the even knob row, the tag and the order
// handle with its badge.
#include "SoundTestSupport.h"
#include "ui/sound/CardPainters.h"
#include "ui/sound/Formatters.h"
#include "ui/sound/OrderHandle.h"

namespace mup::ui::sound
{
namespace
{

using CardKit = test::SoundTest;

TEST (Formatters, TextsAtTheirRoundingEdges)
{
    struct Case
    {
        juce::String (*format) (double);
        double value;
        const char* text;
    };
    const Case cases[] = {
        { fmtPercent, 0.0, "0%" },
        { fmtPercent, 49.5, "50%" },
        { fmtPercent, 50.5, "50%" },
        { fmtPercent, 51.5, "52%" },
        { fmtPercent, 100.0, "100%" },
        { fmtHz, 0.4, "0.40 Hz" },
        { fmtHz, 0.995, "1 Hz" },
        { fmtHz, 440.0, "440 Hz" },
        { fmtHz, 999.6, "1000 Hz" },
        { fmtHz, 1000.0, "1.0 kHz" },
        { fmtHz, 1250.0, "1.3 kHz" },
        { fmtHz, 5000.0, "5.0 kHz" },
        { fmtHz, 9999.96, "10.0 kHz" },
        { fmtHz, 10000.0, "10 kHz" },
        { fmtHz, 12500.0, "12.5 kHz" },
        { fmtHz, 12345.6, "12.3456 kHz" },
        { fmtMs, 375.0, "375 ms" },
        { fmtMs, 999.4, "999 ms" },
        { fmtMs, 999.5, "1000 ms" },
        { fmtMs, 1000.0, "1.00 s" },
        { fmtMs, 1500.0, "1.50 s" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.format (c.value), juce::String (c.text)) << "value " << c.value;

    EXPECT_EQ (withDecimals (1.25, 1), "1.3");
    EXPECT_EQ (withDecimals (0.4, 2), "0.40");
    EXPECT_EQ (withDecimals (-2.05, 1), "-2.1");
    EXPECT_EQ (withDecimals (-0.001, 2), "0.00"); // no "-0.00"
}

TEST_F (CardKit, KnobsShareTheRowInEvenSlots)
{
    juce::OwnedArray<mup::ui::RingKnob> owned;
    std::vector<mup::ui::RingKnob*> knobs;
    for (int i = 0; i < 4; ++i)
    {
        knobs.push_back (owned.add (new mup::ui::RingKnob ("Knob")));
        knobs.back()->setVisible (true);
    }

    layoutKnobsEven (knobs, { 0, 10, 372, 92 });
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (knobs[(size_t) i]->getBounds(), juce::Rectangle<int> (10 + 93 * i, 10, 72, 92)) << i;

    knobs[1]->setVisible (false);
    layoutKnobsEven (knobs, { 0, 10, 372, 50 });
    EXPECT_EQ (knobs[0]->getBounds(), juce::Rectangle<int> (26, 10, 72, 50)); // three slots of 124
    EXPECT_EQ (knobs[2]->getX(), 124 + 26);
    EXPECT_EQ (knobs[3]->getX(), 248 + 26);

    // A row narrower than 72 per knob shrinks them; mini knobs stay at most 34 high.
    knobs[0]->setMini (true);
    layoutKnobsEven (knobs, { 0, 0, 150, 92 });
    EXPECT_EQ (knobs[0]->getBounds(), juce::Rectangle<int> (0, 0, 50, 34));
    EXPECT_EQ (knobs[2]->getBounds(), juce::Rectangle<int> (50, 0, 50, 92));

    for (auto* k : knobs)
        k->setVisible (false);
    const auto before = knobs[0]->getBounds();
    layoutKnobsEven (knobs, { 500, 500, 300, 92 });
    EXPECT_EQ (knobs[0]->getBounds(), before);
}

TEST_F (CardKit, EmptyTitleTagDrawsNothing)
{
    EXPECT_EQ (titleTagWidth ({}), 0.0f);
    EXPECT_GT (titleTagWidth ("BUS"), 14.0f);
    const auto image = test::ui::paint (
        120, 40, [] (juce::Graphics& g) { drawTitleTag (g, {}, 10.0f, { 0, 0, 120, 40 }); },
        MUPColors::COLOR_WINDOW);
    EXPECT_FLOAT_EQ (test::ui::fractionNear (image, MUPColors::COLOR_WINDOW, 0), 1.0f);
}

TEST_F (CardKit, ValueBoxFillsWithTheAccentWhileHighlighted)
{
    const juce::Rectangle<float> box (10, 10, 80, 20);
    for (const bool highlighted : { false, true })
    {
        const auto image = test::ui::paint (100, 40, [&] (juce::Graphics& g) { drawValueBox (g, "2.0 kHz", box, highlighted); });
        const auto fill = highlighted ? MUPColors::COLOR_ACCENT : MUPColors::COLOR_SURFACE;
        EXPECT_TRUE (test::near (test::ui::colourAt (image, 14, 14), fill)) << highlighted;
        EXPECT_TRUE (test::near (test::ui::colourAt (image, 10, 20), MUPColors::COLOR_BORDER, 40)) << highlighted;
    }
}

/** Counts the repaints that reach a handle. */
class CountingHandle : public mup::ui::OrderHandle
{
public:
    void paint (juce::Graphics& g) override
    {
        ++paints;
        OrderHandle::paint (g);
    }
    int paints = 0;
};

/** Counts its layouts, as a card does that places a handle, and its paints: those that reached
    `mark`, and those that reached its top-left corner, where only a paint of the whole window
    reaches. */
class Host : public juce::Component
{
public:
    void resized() override { ++layouts; }
    void paint (juce::Graphics& g) override
    {
        markPaints += g.clipRegionIntersects (mark) ? 1 : 0;
        windowPaints += g.clipRegionIntersects ({ 0, 0, 4, 4 }) ? 1 : 0;
    }
    int layouts = 0;
    juce::Rectangle<int> mark;
    int markPaints = 0;
    int windowPaints = 0;
};

TEST_F (CardKit, OrderHandleShowsItsOrderAndHover)
{
    Host host;
    CountingHandle handle;
    host.addAndMakeVisible (handle);
    host.setSize (100, 40);
    handle.setBounds (10, 9, 34, 22);
    test::ui::TestWindow window (host, 100, 40);
    ASSERT_TRUE (test::ui::settleUntil ([&] { return handle.paints > 0; })) << "the window never painted";

    // The number already shown repaints nothing. Whether it did shows once a repaint asked for
    // after it, beside the handle, is painted: a repaint of the handle would have been painted with
    // it. The window's own first pictures may still be on their way (a paint waits until the
    // display server has taken the one before), and one of them would paint the handle too: such a
    // round proves nothing and is tried again.
    host.mark = { 70, 0, 30, 40 };
    for (int round = 0; round < 10; ++round)
    {
        handle.paints = host.markPaints = host.windowPaints = 0;
        handle.setOrder (1); // the number already shown
        host.repaint (host.mark);
        ASSERT_TRUE (test::ui::settleUntil ([&] { return host.markPaints > 0; })) << "the repaint beside the handle";
        if (host.windowPaints == 0)
            break;
    }
    ASSERT_EQ (host.windowPaints, 0) << "the window kept painting itself whole";
    EXPECT_EQ (handle.paints, 0);
    handle.setOrder (2);
    EXPECT_TRUE (test::ui::settleUntil ([&] { return handle.paints > 0; }));

    // Without callbacks the handle still shows hover and press.
    auto image = test::ui::paint (handle);
    const auto badge = handle.badgeBounds().toNearestInt();
    EXPECT_TRUE (test::near (test::ui::colourAt (image, badge.getX() + 2, badge.getY() + 2), MUPColors::COLOR_TEXT, 8));
    test::ui::mouseMove (handle, { 3.0f, 11.0f });
    EXPECT_TRUE (handle.isHovered());
    test::ui::mouseDown (handle, { 3.0f, 11.0f });
    EXPECT_TRUE (handle.isPressed());
    test::ui::mouseUp (handle, { 3.0f, 11.0f });
    EXPECT_FALSE (handle.isPressed());

    // The grip turns from dim to full text colour while active.
    image = test::ui::paint (handle);
    EXPECT_TRUE (test::ui::containsColourNear (image, MUPColors::COLOR_TEXT, 30, { 0, 4, 8, 14 }));
}

TEST_F (CardKit, OrderHandleReportsTheGestureAndRelaysOutItsCard)
{
    Host host;
    mup::ui::OrderHandle handle;
    host.addAndMakeVisible (handle);
    host.setSize (100, 40);
    handle.setBounds (10, 9, 34, 22);
    test::ui::TestWindow window (host, 100, 40);

    juce::StringArray log;
    handle.onDragStart = [&] (const juce::MouseEvent&) { log.add ("start"); };
    handle.onDrag = [&] (const juce::MouseEvent& e) { log.add ("drag " + juce::String (e.getDistanceFromDragStartX())); };
    handle.onDragEnd = [&] (const juce::MouseEvent&) { log.add ("end"); };
    test::ui::drag (handle, { 5, 11 }, { 45, 11 }, 2);
    EXPECT_EQ (log.joinIntoString (","), "start,drag 20,drag 40,end");

    host.layouts = 0;
    handle.setVisible (false);
    EXPECT_EQ (host.layouts, 1);
    handle.setVisible (true);
    EXPECT_EQ (host.layouts, 2);
}

TEST_F (CardKit, OrderBadgeIsTheNumberOnTheTextColour)
{
    const auto image = test::ui::paint (22, 22, [] (juce::Graphics& g) { drawOrderBadge (g, { 0, 0, 22, 22 }, 3); });
    EXPECT_TRUE (test::near (test::ui::dominantColour (image), MUPColors::COLOR_TEXT, 2));
    EXPECT_TRUE (test::ui::containsColourNear (image, MUPColors::COLOR_SURFACE, 40));
}

} // namespace
} // namespace mup::ui::sound
