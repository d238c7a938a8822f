// The inline value editor: where it opens, how Return, Escape and focus loss finish it, and that it
// never calls back into a control that is gone.
#include "ui/UiTestKit.h"
#include "ui/controls/ValueEntry.h"

namespace mup::test::ui
{
using mup::ui::ValueEntry;

namespace
{

/** A control that wants focus and holds an editor, with a neighbour to move the focus to. */
class Panel final : public juce::Component
{
public:
    Panel()
    {
        control = std::make_unique<Control>();
        addAndMakeVisible (*control);
        addAndMakeVisible (neighbour);
        neighbour.setWantsKeyboardFocus (true);
    }

    void resized() override
    {
        if (control != nullptr)
            control->setBounds (0, 0, 100, 40);
        neighbour.setBounds (0, 50, 100, 40);
    }

    struct Control final : juce::Component
    {
        Control() { setWantsKeyboardFocus (true); }
    };

    std::unique_ptr<Control> control;
    juce::Component neighbour;
};

class ValueEditor : public UiTest
{
protected:
    ValueEntry::Editor* editor() { return ValueEntry::Editor::current_.getComponent(); }

    void open (juce::Component& owner, juce::Rectangle<int> area, const juce::String& text = "0.50")
    {
        ValueEntry::open (owner, area, text, [this, &owner] (const juce::String& committed) {
            commits.add (committed);
            // The callback runs after the editor has left the screen.
            editorStillOnOwner = owner.getNumChildComponents() > 0;
        });
    }

    juce::StringArray commits;
    bool editorStillOnOwner = false;
};

} // namespace

TEST_F (ValueEditor, OpensCentredOnTheAreaAtLeastFortyEightByTwentyInsideTheOwner)
{
    Panel panel;
    TestWindow window (panel, 200, 100);
    auto& control = *panel.control;

    open (control, { 40, 10, 20, 10 });
    ASSERT_NE (editor(), nullptr);
    EXPECT_EQ (editor()->getBounds(), juce::Rectangle<int> (26, 5, 48, 20));
    EXPECT_TRUE (editor()->hasKeyboardFocus (false));
    EXPECT_EQ (editor()->getHighlightedText(), "0.50");
    EXPECT_TRUE (ValueEntry::isOpen (&control));
    EXPECT_TRUE (ValueEntry::isOpen());
    EXPECT_FALSE (ValueEntry::isOpen (&panel.neighbour));
    ValueEntry::cancelOpen();

    // Near an edge it is moved inside the owner, and cut to the owner's size.
    open (control, { 90, 30, 10, 10 });
    EXPECT_EQ (editor()->getBounds(), juce::Rectangle<int> (52, 20, 48, 20));
    ValueEntry::cancelOpen();
    open (control, { 0, 0, 300, 60 });
    EXPECT_EQ (editor()->getBounds(), control.getLocalBounds());
}

TEST_F (ValueEditor, ReturnCommitsWhatWasTypedOnceTheEditorHasLeft)
{
    Panel panel;
    TestWindow window (panel, 200, 100);
    open (*panel.control, { 0, 0, 100, 20 });
    const juce::Component::SafePointer<ValueEntry::Editor> opened (editor());

    typeText ("250 ms"); // replaces the selected text
    pressKey (juce::KeyPress::returnKey);

    EXPECT_EQ (commits, juce::StringArray ("250 ms"));
    EXPECT_FALSE (editorStillOnOwner);
    EXPECT_FALSE (ValueEntry::isOpen());
    EXPECT_TRUE (panel.control->hasKeyboardFocus (false)); // focus back on the control

    settle();
    EXPECT_EQ (opened, nullptr); // its deletion was posted, then ran
}

TEST_F (ValueEditor, EscapeCancelsAndFocusLossCommits)
{
    Panel panel;
    TestWindow window (panel, 200, 100);

    open (*panel.control, { 0, 0, 100, 20 });
    typeText ("7");
    pressKey (juce::KeyPress::escapeKey);
    EXPECT_TRUE (commits.isEmpty());
    EXPECT_FALSE (ValueEntry::isOpen());

    open (*panel.control, { 0, 0, 100, 20 });
    typeText ("8");
    click (panel.neighbour, centreOf (panel.neighbour));
    EXPECT_EQ (commits, juce::StringArray ("8"));
    EXPECT_TRUE (panel.neighbour.hasKeyboardFocus (false));
}

TEST_F (ValueEditor, OpeningASecondEditorCommitsTheFirstToItsOwner)
{
    Panel panel;
    TestWindow window (panel, 200, 100);
    juce::StringArray second;

    open (*panel.control, { 0, 0, 100, 20 }, "1");
    typeText ("42");
    ValueEntry::open (panel.neighbour, { 0, 0, 100, 20 }, "x", [&] (const juce::String& t) { second.add (t); });

    EXPECT_EQ (commits, juce::StringArray ("42"));
    EXPECT_TRUE (ValueEntry::isOpen (&panel.neighbour));
    ValueEntry::commitOpen();
    EXPECT_EQ (second, juce::StringArray ("x"));
}

TEST_F (ValueEditor, OpenForParsesTheCommittedTextAndDropsWhatDoesNotParse)
{
    Panel panel;
    TestWindow window (panel, 200, 100);
    std::vector<double> values;
    const ValueEntry::Field entry { 0.0, 2.0, 0.0, 0.25, [] (double s) { return juce::String (juce::roundToInt (s * 1000.0)) + " ms"; } };

    ValueEntry::openFor (*panel.control, { 0, 0, 100, 20 }, entry, [&] (double v) { values.push_back (v); });
    EXPECT_EQ (editor()->getText(), "250 ms"); // the control's own text of its value
    typeText ("1.5 s");
    pressKey (juce::KeyPress::returnKey);

    ValueEntry::openFor (*panel.control, { 0, 0, 100, 20 }, entry, [&] (double v) { values.push_back (v); });
    typeText ("loud");
    pressKey (juce::KeyPress::returnKey);

    EXPECT_EQ (values, std::vector<double> { 1.5 });
}

TEST_F (ValueEditor, DeletingTheOwnerWhileTheEditorIsOpenCallsNothing)
{
    Panel panel;
    TestWindow window (panel, 200, 100);
    bool called = false;
    ValueEntry::openFor (*panel.control, { 0, 0, 100, 20 }, { 0.0, 10.0, 0.0, 1.0, {} }, [&] (double) { called = true; });
    const juce::Component::SafePointer<ValueEntry::Editor> opened (editor());
    typeText ("5");

    panel.control.reset(); // the editor has the focus while its owner goes

    EXPECT_FALSE (called);
    EXPECT_FALSE (ValueEntry::isOpen());
    ASSERT_NE (opened, nullptr); // still there until the message loop runs
    settle();
    EXPECT_EQ (opened, nullptr);
    EXPECT_FALSE (called);

    // Nothing is left to commit or cancel.
    ValueEntry::commitOpen();
    ValueEntry::cancelOpen();
    EXPECT_FALSE (called);
}

} // namespace mup::test::ui
