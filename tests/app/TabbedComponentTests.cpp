// The page switcher: identifiers against captions in the application's display order, the
// deferred change report, the gutter layout and the rule under a visible bar.
#include "app/MupTabbedComponent.h"

#include "theme/MupDesign.h"
#include "ui/UiTestKit.h"

namespace mup::test::ui
{
using mup::ui::MupTabbedComponent;

namespace
{

// Fixture for the tab tests. It keeps the pages so that they outlive each test's local
// `MupTabbedComponent`. It also gets `settle`, `paint`, `useTheme` and `fractionNear` from
// `UiTest`.
class TabbedComponentTest : public UiTest
{
protected:
    /** Eight empty pages in the order the main content adds them. */
    void addPagesInDisplayOrder (MupTabbedComponent& tabs)
    {
        // Tabs are added in `kDisplayOrder`, not in identifier order, so the position of a tab
        // differs from its numeric identifier.
        for (auto id : MupTabbedComponent::kDisplayOrder)
        {
            pages.push_back (std::make_unique<juce::Component>());
            // The last argument `false` tells the JUCE tab component not to delete the page, so
            // ownership stays with `pages`.
            tabs.addTab (MupTabbedComponent::tabName (id), MUPColors::COLOR_WINDOW, pages.back().get(), false);
        }
    }

    // Owns every page added by `addPagesInDisplayOrder` or by a test. Because it is a fixture
    // member, it is destroyed after the tab components that point at its pages.
    std::vector<std::unique_ptr<juce::Component>> pages;
};

} // namespace

TEST_F (TabbedComponentTest, IdentifiersMapToTheirCaptions)
{
    // Identifiers 0 to 7 each have a caption, and both 8 and -1 fall outside and give an empty
    // string. The numeric order is not the display order: MIDI is 3 but is shown sixth, and FX is
    // 7 but is shown fourth.
    const std::pair<int, const char*> table[] = { { 0, "Scale" }, { 1, "Palette" }, { 2, "Sound" }, { 3, "MIDI" }, { 4, "Humanize" }, { 5, "Settings" }, { 6, "About" }, { 7, "FX" }, { 8, "" }, { -1, "" } };
    for (const auto& [id, caption] : table)
        EXPECT_EQ (MupTabbedComponent::tabName (static_cast<MupTabbedComponent::TabID> (id)), juce::String (caption))
            << id;
}

TEST_F (TabbedComponentTest, LookupsGoThroughCaptionsNotPositions)
{
    MupTabbedComponent tabs;
    addPagesInDisplayOrder (tabs);
    // FX (identifier 7) sits at index 3 and MIDI (identifier 3) at index 5. If `setCurrentTab`
    // used the identifier as an index, both checks below would fail.
    EXPECT_EQ (tabs.getTabNames(), juce::StringArray ({ "Scale", "Palette", "Sound", "FX", "Humanize", "MIDI",
                                                        "Settings", "About" }));

    tabs.setCurrentTab (MupTabbedComponent::Fx);
    EXPECT_EQ (tabs.getCurrentTabIndex(), 3);
    EXPECT_EQ (tabs.currentTabId(), MupTabbedComponent::Fx);

    tabs.setCurrentTab (MupTabbedComponent::Midi);
    EXPECT_EQ (tabs.getCurrentTabIndex(), 5);
    EXPECT_EQ (tabs.currentTabId(), MupTabbedComponent::Midi);
}

TEST_F (TabbedComponentTest, ChangeIsReportedOnceAfterTheSelectionCallReturned)
{
    MupTabbedComponent tabs;
    addPagesInDisplayOrder (tabs);
    // Dispatches any report queued while the tabs were added, so only the selection below can
    // reach `reported`.
    settle();
    std::vector<MupTabbedComponent::TabID> reported;
    tabs.onTabChanged = [&] (MupTabbedComponent::TabID id) { reported.push_back (id); };

    tabs.setCurrentTab (MupTabbedComponent::Settings);
    EXPECT_TRUE (reported.empty()) << "the report must wait for the message loop";
    settle (20);
    ASSERT_EQ (reported.size(), 1u);
    EXPECT_EQ (reported[0], MupTabbedComponent::Settings);

    // Selecting the tab already in view must queue no second report, so the count stays at one.
    tabs.setCurrentTab (MupTabbedComponent::Settings); // already shown
    settle (20);
    EXPECT_EQ (reported.size(), 1u);
}

// Only Scale and Palette exist here. About has a caption but no tab, and identifier 9 has an empty
// caption. Neither is found, so the selection stays at index 1 and nothing is reported.
TEST_F (TabbedComponentTest, UnknownCaptionChangesAndReportsNothing)
{
    MupTabbedComponent tabs;
    pages.push_back (std::make_unique<juce::Component>());
    pages.push_back (std::make_unique<juce::Component>());
    tabs.addTab ("Scale", MUPColors::COLOR_WINDOW, pages[0].get(), false);
    tabs.addTab ("Palette", MUPColors::COLOR_WINDOW, pages[1].get(), false);
    tabs.setCurrentTab (MupTabbedComponent::Palette);
    settle (20);

    int reports = 0;
    tabs.onTabChanged = [&] (MupTabbedComponent::TabID) { ++reports; };
    tabs.setCurrentTab (MupTabbedComponent::About);
    tabs.setCurrentTab (static_cast<MupTabbedComponent::TabID> (9));
    settle (20);
    EXPECT_EQ (tabs.getCurrentTabIndex(), 1);
    EXPECT_EQ (reports, 0);
}

// The report is queued, but the component is destroyed before the message loop runs, so the
// callback must never fire. `reports` is declared outside the scope so the check can still read
// it.
TEST_F (TabbedComponentTest, ComponentDeletedBeforeTheReportReceivesNothing)
{
    int reports = 0;
    {
        MupTabbedComponent tabs;
        addPagesInDisplayOrder (tabs);
        tabs.onTabChanged = [&] (MupTabbedComponent::TabID) { ++reports; };
        tabs.setCurrentTab (MupTabbedComponent::About);
    }
    settle (20);
    EXPECT_EQ (reports, 0);
}

TEST_F (TabbedComponentTest, BarKeepsALeadingGutterEvenWhenNarrow)
{
    MupTabbedComponent tabs;
    addPagesInDisplayOrder (tabs);
    tabs.setTabBarDepth (30);

    tabs.setSize (600, 400);
    // The bar starts 8 pixels in and takes the rest of the width: 600 − 8 = 592.
    EXPECT_EQ (tabs.getTabbedButtonBar().getBounds(), juce::Rectangle<int> (8, 0, 592, 30));

    tabs.setSize (5, 400);
    // At a width of 5, the rest would be 5 − 8 = −3. The bar keeps its x of 8 and a width of 1
    // instead of a negative width.
    EXPECT_EQ (tabs.getTabbedButtonBar().getBounds(), juce::Rectangle<int> (8, 0, 1, 30));
}

TEST_F (TabbedComponentTest, RuleUnderAVisibleBarOnlyWhenTheBarHasDepth)
{
    useTheme (kDarkTheme);
    MupTabbedComponent tabs;
    addPagesInDisplayOrder (tabs);

    tabs.setTabBarDepth (0);
    tabs.setSize (300, 100);
    EXPECT_EQ (tabs.getTabbedButtonBar().getHeight(), 0);
    // With no bar depth, under half of each of the top three rows may match the border colour, so
    // there is no full-width rule.
    auto image = paint (tabs);
    // At most the page outline; no rule across the top.
    for (int y = 0; y < 3; ++y)
        EXPECT_LT (fractionNear (image, MUPColors::COLOR_BORDER, 4, { 0, y, 300, 1 }), 0.5f) << y;

    tabs.setTabBarDepth (30);
    image = paint (tabs);
    // With a depth of 30, row 29 is the last row of the bar. Over 80% of it must match the border
    // colour, which is the rule under the bar.
    EXPECT_GT (fractionNear (image, MUPColors::COLOR_BORDER, 4, { 0, 29, 300, 1 }), 0.8f);
}

} // namespace mup::test::ui
