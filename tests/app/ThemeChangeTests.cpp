// A theme changed while the application runs (the theme key, a theme card, an edit in the theme
// studio) leaves every tab as a fresh start in that theme shows it: nothing keeps a colour of the
// theme that left, on the tab in view or on the tabs out of view.
#include "ShellTestSupport.h"

#include "JuceTestSupport.h"
#include "app/MainWindow.h"
#include "app/PalettePage.h"
#include "app/ScalePage.h"
#include "persistence/Prefs.h"
#include "theme/MupDesign.h"
#include "theme/MupTokens.h"
#include "ui/studio/MupThemeStudio.h"
#include "ui/studio/ThemeStudioWindow.h"

#include <functional>
#include <vector>

namespace mup::app::test
{
namespace kit = mup::test::ui;

namespace
{
struct TabPicture
{
    juce::String name;
    juce::Image image;
};

class ThemeChangeTest : public ShellTest
{
protected:
    void TearDown() override
    {
        if (auto* studio = mup::ui::ThemeStudioWindow::instance())
        {
            studio->onApplied = nullptr;
            studio->closeButtonPressed();
            kit::settle (mup::ui::ThemeStudioWindow::kRecolourIntervalMs * 3);
        }
        ShellTest::TearDown();
    }

    /** Starts the application's window in a theme, does what a user does on the chord tabs (a
        Scale chord, then a Palette chord, so the key bars, the fretboards and the tiles all show
        harmonic colours), lets `change` act on the running window and takes a picture of every
        tab. Every run starts from the same preferences but for the theme. */
    std::vector<TabPicture> picturesOfEveryTab (const char* themeId, const std::function<void (MainWindow&)>& change = {})
    {
        mup::PrefsMap prefs;
        prefs["color_theme"] = std::string (themeId);
        prefs["animate_laser_graphs"] = false;
        prefs["random_velocity"] = false;
        mup::prefsSave (prefs);
        mup::prefsFlush();

        MainWindow window ("MUP Chords", std::make_unique<mup_chords::MidiEngine> (ports));
        auto& c = *window.content();
        c.toolbar().setPlayMode (mup::SynthCore::PlaybackMode::Toggle, true);
        dynamic_cast<ScalePage&> (c.scalePage()).pane().playDegree (1);
        c.switchToTab (mup::ui::MupTabbedComponent::Palette);
        EXPECT_TRUE (mup::test::pumpMessagesUntil ([&] { return c.toolbar().currentKeyToolbar() == &c.palettePage().keyBar(); }));
        EXPECT_TRUE (c.keyPressed (juce::KeyPress ('d')));
        c.switchToTab (mup::ui::MupTabbedComponent::Scale);
        mup::test::pumpMessagesFor (50);

        if (change)
            change (window);
        mup::test::pumpMessagesFor (50);
        // The log's times are the run's own.
        c.midiPage().eventLog.clear();

        std::vector<TabPicture> pictures;
        const auto folder = juce::File::createTempFile ("theme-pictures");
        EXPECT_TRUE (c.writePageSnapshots (folder, nullptr).isEmpty());
        for (const auto& name : c.tabs().getTabNames())
        {
            const auto file = folder.getChildFile (name.toLowerCase().replace (" ", "-") + ".png");
            pictures.push_back ({ name, juce::ImageFileFormat::loadFrom (file) });
        }
        folder.deleteRecursively();
        c.palettePage().midiAllNotesOff();
        return pictures;
    }

    static void expectSamePictures (const std::vector<TabPicture>& live, const std::vector<TabPicture>& fresh,
                                    const juce::String& label)
    {
        ASSERT_EQ (live.size(), fresh.size());
        for (std::size_t i = 0; i < live.size(); ++i)
        {
            SCOPED_TRACE (live[i].name.toStdString());
            ASSERT_TRUE (live[i].image.isValid() && fresh[i].image.isValid());
            const auto difference = kit::differenceOf (live[i].image, fresh[i].image, 6);
            if (difference.share > 0.0)
            {
                kit::savePng (live[i].image, label + "-live-" + live[i].name);
                kit::savePng (fresh[i].image, label + "-fresh-" + live[i].name);
            }
            EXPECT_EQ (difference.share, 0.0) << "in " << difference.bounds.toString() << "; pictures in build/test-pictures/"
                                              << label << "-*";
        }
    }
};
} // namespace

TEST_F (ThemeChangeTest, EveryTabAfterTheThemeKeyLooksAsAfterAStartInTheNewTheme)
{
    const auto live = picturesOfEveryTab (kit::kLightTheme, [] (MainWindow& window) {
        window.content()->scalePage().onCycleTheme (1);
    });
    const std::string reached (MupDesign::activeThemeId());
    ASSERT_NE (reached, kit::kLightTheme);
    expectSamePictures (live, picturesOfEveryTab (reached.c_str()), "theme-key");
}

TEST_F (ThemeChangeTest, EveryTabAfterAThemeCardLooksAsAfterAStartInThatTheme)
{
    const auto live = picturesOfEveryTab (kit::kLightTheme, [] (MainWindow& window) {
        window.content()->settingsPage().onThemeSelected (kit::kDarkTheme);
    });
    ASSERT_EQ (MupDesign::activeThemeId(), kit::kDarkTheme);
    expectSamePictures (live, picturesOfEveryTab (kit::kDarkTheme), "theme-card");
}

TEST_F (ThemeChangeTest, EveryTabAfterAStudioEditLooksAsAfterAStartWithTheEditSaved)
{
    // The harmonic colours come from palette slots; the edit gives the slots of all four new
    // colours, so every chord shown changes colour.
    const auto live = picturesOfEveryTab (kit::kLightTheme, [] (MainWindow& window) {
        mup::ui::showThemeStudio (*window.content(), {});
        kit::settle (20);
        auto* studioWindow = mup::ui::ThemeStudioWindow::instance();
        ASSERT_NE (studioWindow, nullptr);
        auto& studio = studioWindow->studio();
        const juce::Colour edits[] { juce::Colour (0xFF2E8B57), juce::Colour (0xFF8A2BE2), juce::Colour (0xFFD2691E),
                                     juce::Colour (0xFF4682B4) };
        int i = 0;
        for (const auto* token : { "harmony.tonic", "harmony.predominant", "harmony.dominant", "harmony.outside" })
        {
            const auto a = mup::ui::ThemeRegistry::instance().assignmentFor (token);
            ASSERT_TRUE (studio.selectPaletteSwatch (a.slot, a.variant));
            ASSERT_TRUE (studio.setPendingSwatchColour (edits[i++]));
            ASSERT_TRUE (studio.savePendingEdit());
        }
        std::string error;
        ASSERT_TRUE (studio.saveCurrent (true, error)) << error;
        kit::settle (mup::ui::ThemeStudioWindow::kRecolourIntervalMs * 3);
        studioWindow->flushPendingRecolour();
        studioWindow->closeButtonPressed();
        kit::settle (20);
    });
    expectSamePictures (live, picturesOfEveryTab (kit::kLightTheme), "studio-edit");
}

} // namespace mup::app::test
