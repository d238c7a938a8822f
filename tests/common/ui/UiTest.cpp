/*
 * Sets up and tears down the shared interface-test fixture: the start-up seam, a fresh
 * look-and-feel installed as the default, and theme switches that re-colour every window on the
 * desktop.
 */
#include "ui/UiTestKit.h"

#include "persistence/seams/MupUiSeams.h"
#include "theme/MupDesign.h"

namespace mup::test::ui
{

void installUiSeams()
{
    mup::installMupUiSeams();
}

void UiTest::SetUp()
{
    installUiSeams();
    lookAndFeelInstance = std::make_unique<MupLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeelInstance.get());
    useTheme (kLightTheme);
}

void UiTest::TearDown()
{
    // Menus are closed and messages run while the look-and-feel still exists, before it is unset
    // and destroyed.
    dismissMenus();
    settle (5);
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    lookAndFeelInstance.reset();
}

void UiTest::useTheme (std::string_view themeId)
{
    MupDesign::setActiveTheme (themeId, lookAndFeelInstance.get());
    ASSERT_EQ (MupDesign::activeThemeId(), MupDesign::resolveThemeAlias (themeId)) << "no built-in theme " << themeId;

    // What the shell does after a theme change: every window re-coloured and repainted.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i))
            refreshThemedControls (*window);
}

} // namespace mup::test::ui
