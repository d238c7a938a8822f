#include "FreshStateForEachTest.h"

#include "persistence/KeybindMap.h"
#include "persistence/Prefs.h"
#include "persistence/UndoManager.h"
#include "theme/MupDesign.h"
#include "theme/MupThemeJson.h"

namespace mup::test
{

FreshStateForEachTest::FreshStateForEachTest()
    : startTheme (mup::ui::ThemeRegistry::instance().theme())
    , startFont (MUPColors::FONT_NAME_UI)
{
    // Built here, in the process's HOME: built in a test's, it would make the data folder there
    // before the test could see that HOME empty.
    KeybindMap::instance();
}

void FreshStateForEachTest::OnTestStart (const ::testing::TestInfo&)
{
    // The key bindings as their first use builds them in a HOME without a keybinds file: the
    // defaults. The broadcast of the reset goes out now rather than into the test.
    auto& keys = KeybindMap::instance();
    keys.resetAll();
    keys.dispatchPendingMessages();

    // Recorded steps hold functions over objects of the test that recorded them.
    getUndoManager().clear();

    // Nothing loaded, cached or set up: a test installs the start-up seam itself (the interface
    // test kit does), as the application does at start.
    MupThemeJson::forgetBundledThemes();
    MupThemeJson::setBundledThemesFile ({});
    MupThemeJson::setUserThemesFile ({});
    MupDesign::forgetCatalogue();
    mup::ui::ThemeRegistry::instance().setTheme (startTheme);
    // The design constants start as a variant of the default colours; every test, in a whole
    // run or in a process of its own, starts from the default colours themselves.
    MupDesign::applyColorsToGlobals (MupDesign::defaultThemeColors());
    MUPColors::FONT_NAME_UI = startFont;
}

void FreshStateForEachTest::OnTestEnd (const ::testing::TestInfo&)
{
    // A save still waiting would be written by a timer in a later test, into that test's HOME.
    prefsSave ({});
    prefsFlush();
}

} // namespace mup::test
