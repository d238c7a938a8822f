// The studio window inside a running interface: one window per process, the live preview that
// re-colours another window, and what closing the window keeps and takes back.
#include "StudioFixture.h"
#include "persistence/seams/MupUiSeams.h"
#include "theme/MupTheme.h"
#include "theme/MupThemeLegacy.h"
#include "ui/controls/SelectBox.h"
#include "ui/studio/MupThemeStudio.h"
#include "ui/studio/ThemeStudioWindow.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

using mup::ui::MupThemeStudio;
using mup::ui::PaletteVariant;
using mup::ui::ThemeStudioWindow;
namespace kit = mup::test::ui;

namespace
{

/** A stand-in for the application's main window: its own look-and-feel, the window colour behind
    a card filled with the surface colour, and a framework button coloured by the look-and-feel. */
class MainWindowStandIn final : public juce::DocumentWindow
{
public:
    class Content final : public juce::Component
    {
    public:
        Content()
        {
            addAndMakeVisible (button);
            setSize (600, 400);
        }

        void paint (juce::Graphics& g) override
        {
            g.setColour (MUPColors::COLOR_SURFACE);
            g.fillRect (card);
        }

        void resized() override { button.setBounds (400, 300, 120, 40); }

        const juce::Rectangle<int> card { 40, 40, 200, 120 };
        juce::TextButton button { "Play" };
    };

    MainWindowStandIn()
        : juce::DocumentWindow ("MUP Chords", MUPColors::COLOR_WINDOW, 0, true)
    {
        // Opens at the display's corner: wherever an earlier test process left the pointer, it
        // must not hover a control of the window.
        mup::test::ui::parkPointer();
        setLookAndFeel (&look);
        setUsingNativeTitleBar (true);
        setContentNonOwned (&content, true);
        setVisible (true);
    }

    ~MainWindowStandIn() override
    {
        clearContentComponent();
        setLookAndFeel (nullptr);
    }

    MupLookAndFeel look;
    Content content;
};

/** The standard controls that keep colours of their own: sliders whose value boxes and combo boxes
    whose text boxes copy colours when they are made (the kit's drop-down among them, one disabled),
    a label that its owner colours, buttons and a toggle. */
class ThemedControls final : public juce::Component
{
public:
    ThemedControls()
    {
        combo.addItemList ({ "One", "Two" }, 1);
        combo.setSelectedId (2);
        disabledCombo.addItemList ({ "Off" }, 1);
        disabledCombo.setSelectedId (1);
        disabledCombo.setEnabled (false);
        select.addItemList ({ "Kit", "Drop-down" }, 1);
        select.setSelectedId (1);
        colourLabel();
        for (auto* slider : { &linear, &rotary, &stepper })
            slider->setValue (3.0);
        for (auto& [control, bounds] : layout())
            addAndMakeVisible (control);
        setSize (420, 200);
    }

    void resized() override
    {
        for (auto& [control, bounds] : layout())
            control->setBounds (bounds);
    }

    // As the pages do: a colour of its own from the theme, given again after a change of look.
    void lookAndFeelChanged() override { colourLabel(); }
    void colourLabel() { label.setColour (juce::Label::textColourId, MUPColors::COLOR_TEXT_DIM); }

    juce::Slider linear { juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight };
    juce::Slider rotary { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow };
    juce::Slider stepper { juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft };
    juce::ComboBox combo, disabledCombo;
    mup::ui::SelectBox select;
    juce::Label label { {}, "Label" };
    juce::TextButton button { "Button" };
    juce::ToggleButton toggle { "Toggle" };

private:
    std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> layout()
    {
        return { { &linear, { 0, 0, 200, 24 } }, { &rotary, { 0, 26, 200, 70 } }, { &stepper, { 0, 98, 200, 24 } }, { &combo, { 0, 124, 200, 24 } }, { &disabledCombo, { 0, 150, 200, 24 } }, { &toggle, { 0, 176, 200, 24 } }, { &select, { 210, 0, 200, 24 } }, { &label, { 210, 26, 200, 24 } }, { &button, { 210, 52, 200, 24 } } };
    }
};

/** The box a slider or combo box shows its value in. */
juce::Label* textBoxOf (juce::Component& control)
{
    for (auto* child : control.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

class StudioWindowTest : public mup::test::StudioTest
{
protected:
    void SetUp() override
    {
        StudioTest::SetUp();
        // As the shell starts: the saved theme, then the window in its colours.
        MupDesign::setActiveTheme ("natural", &mainWindow.look);
        mainWindow.setBackgroundColour (MUPColors::COLOR_WINDOW);
        kit::settle (20);
    }

    void TearDown() override
    {
        // The one window outlives the test: it lets go of the test's callback, is closed as a user
        // closes it and waits out its re-colour interval, so no edit of this test reaches the next.
        if (auto* window = ThemeStudioWindow::instance())
        {
            window->onApplied = nullptr;
            window->closeButtonPressed();
            settleRecolour();
        }
        kit::settle (5);
        StudioTest::TearDown();
    }

    ThemeStudioWindow& open (std::function<void()> onApplied = {})
    {
        mup::ui::showThemeStudio (mainWindow.content, std::move (onApplied));
        kit::settle (20);
        auto* window = ThemeStudioWindow::instance();
        EXPECT_NE (window, nullptr);
        return *window;
    }

    juce::Image mainPicture() { return kit::paint (mainWindow); }

    static juce::Point<int> cardPoint (const juce::Image&, MainWindowStandIn& w)
    {
        return w.getLocalPoint (&w.content, w.content.card.getCentre());
    }

    /** Every edit made so far has reached the application: the interval is waited out, and an edit
        that a loaded machine's late timer still holds is applied, so counts never depend on timing. */
    static void settleRecolour()
    {
        kit::settle (ThemeStudioWindow::kRecolourIntervalMs * 3);
        if (auto* window = ThemeStudioWindow::instance())
            window->flushPendingRecolour();
    }

    /** The slot and shade that a token takes its colour from in the theme on screen. */
    static std::pair<int, PaletteVariant> sourceOf (const char* token)
    {
        const auto a = mup::ui::ThemeRegistry::instance().assignmentFor (token);
        return { a.slot, a.variant };
    }

    MainWindowStandIn mainWindow;
};

TEST_F (StudioWindowTest, OpeningTwiceShowsTheSameWindowWithItsStateAndRestoresItFromMinimised)
{
    auto& window = open();
    EXPECT_TRUE (window.isVisible());
    EXPECT_EQ (window.getName(), "Theme Studio");
    ASSERT_TRUE (window.studio().selectToken ("text.dim"));
    ASSERT_TRUE (window.studio().setPendingSwatch (3, PaletteVariant::Dark));
    ASSERT_TRUE (window.studio().savePendingEdit());

    window.setMinimised (true);
    kit::settle (20);
    auto& again = open();
    EXPECT_EQ (&again, &window);
    EXPECT_FALSE (again.isMinimised());
    EXPECT_TRUE (again.isVisible());
    EXPECT_EQ (again.studio().model().selectedTokenId(), "text.dim");
    EXPECT_TRUE (again.studio().canUndo());

    int studioWindows = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        studioWindows += dynamic_cast<ThemeStudioWindow*> (desktop.getComponent (i)) != nullptr ? 1 : 0;
    EXPECT_EQ (studioWindows, 1);
}

TEST_F (StudioWindowTest, WindowSizeLimitsAndTheFrameAroundTheStudio)
{
    auto& window = open();
    EXPECT_EQ (window.getWidth(), 1040);
    // The one window outlives the test: it goes back to its size for the tests after this one.
    const struct RestoreBounds
    {
        juce::Component& window;
        const juce::Rectangle<int> bounds = window.getBounds();
        ~RestoreBounds() { window.setBounds (bounds); }
    } restore { window };
    window.setBoundsConstrained ({ 0, 0, 300, 200 });
    EXPECT_EQ (window.getWidth(), 760);
    EXPECT_EQ (window.getHeight(), 520);
    window.setBoundsConstrained ({ 0, 0, 5000, 5000 });
    EXPECT_EQ (window.getWidth(), 3000);
    EXPECT_EQ (window.getHeight(), 2000);

    auto* content = window.getContentComponent();
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (window.studio().getWidth(), content->getWidth() - 32);
    EXPECT_EQ (window.studio().getHeight(), content->getHeight() - 32);
    EXPECT_TRUE (window.studio().layout().wide);
}

TEST_F (StudioWindowTest, APreviewRecoloursTheMainWindowAndClosingWithoutSavingRestoresIt)
{
    auto& window = open();
    auto& studio = window.studio();
    const auto windowBefore = MUPColors::COLOR_WINDOW;
    const auto cardBefore = MUPColors::COLOR_SURFACE;
    auto picture = mainPicture();
    const auto card = cardPoint (picture, mainWindow);
    ASSERT_EQ (kit::colourAt (picture, card.x, card.y), cardBefore);
    ASSERT_EQ (kit::colourAt (picture, 5, mainWindow.getHeight() - 5), windowBefore);

    const juce::Colour newCard (0xFF7A1F5C);
    const auto [slot, variant] = sourceOf ("surface.card");
    ASSERT_TRUE (studio.selectPaletteSwatch (slot, variant));
    ASSERT_TRUE (studio.setPendingSwatchColour (newCard));
    settleRecolour(); // an interval that an earlier edit started may hold the colour back

    picture = mainPicture();
    EXPECT_EQ (kit::colourAt (picture, card.x, card.y), newCard);
    EXPECT_EQ (mainWindow.look.findColour (juce::ResizableWindow::backgroundColourId), MUPColors::COLOR_WINDOW);

    // Closed without a Save: the preview is taken back everywhere.
    window.closeButtonPressed();
    kit::settle (20);
    EXPECT_FALSE (window.isVisible());
    picture = mainPicture();
    EXPECT_EQ (kit::colourAt (picture, card.x, card.y), cardBefore);
    EXPECT_EQ (MUPColors::COLOR_WINDOW, windowBefore);
    EXPECT_FALSE (studio.hasPendingEdit());
}

TEST_F (StudioWindowTest, ACommittedEditStaysAfterClosingAndTheThemeChoiceIsSaved)
{
    auto& window = open();
    auto& studio = window.studio();
    const juce::Colour newWindow (0xFF204060);
    const auto [slot, variant] = sourceOf ("surface.window");
    ASSERT_TRUE (studio.selectPaletteSwatch (slot, variant));
    ASSERT_TRUE (studio.setPendingSwatchColour (newWindow));
    ASSERT_TRUE (studio.savePendingEdit());

    window.closeButtonPressed();
    kit::settle (20);
    EXPECT_EQ (MUPColors::COLOR_WINDOW, newWindow);
    EXPECT_EQ (mainWindow.getBackgroundColour(), newWindow);
    const auto picture = mainPicture();
    EXPECT_EQ (kit::colourAt (picture, 5, mainWindow.getHeight() - 5), newWindow);

    EXPECT_EQ (mup::seams::readThemePreference ("color_theme"), std::optional<std::string> ("natural"));
    EXPECT_TRUE (open().studio().isDirty());
}

TEST_F (StudioWindowTest, EveryAppliedEditCallsTheLatestCallback)
{
    int first = 0, second = 0;
    auto& window = open ([&first] { ++first; });
    ASSERT_TRUE (window.studio().selectPaletteSwatch (2, PaletteVariant::Base));
    ASSERT_TRUE (window.studio().setPendingSwatchColour (juce::Colours::red));
    settleRecolour();
    ASSERT_TRUE (window.studio().setPendingSwatchColour (juce::Colours::blue));
    settleRecolour();
    EXPECT_EQ (first, 2);

    open ([&second] { ++second; });
    ASSERT_TRUE (window.studio().revertPendingEdit());
    settleRecolour();
    EXPECT_EQ (first, 2);
    EXPECT_EQ (second, 1);
}

TEST_F (StudioWindowTest, EditsOfANewThemeRecolourWithoutChangingTheActiveTheme)
{
    auto& window = open();
    auto& studio = window.studio();
    ASSERT_TRUE (studio.createTheme ("modern_lab", "night", "Night"));
    EXPECT_EQ (MupDesign::activeThemeId(), "natural");
    EXPECT_EQ (MUPColors::COLOR_SURFACE, MupThemeJson::legacyColorsFromDefinition (*studio.library().definitionFor ("modern_lab")).card);

    const auto [slot, variant] = sourceOf ("surface.card");
    ASSERT_TRUE (studio.selectPaletteSwatch (slot, variant));
    ASSERT_TRUE (studio.setPendingSwatchColour (juce::Colour (0xFF112233)));
    settleRecolour();
    EXPECT_EQ (MUPColors::COLOR_SURFACE, juce::Colour (0xFF112233));
    EXPECT_EQ (MupDesign::activeThemeId(), "natural");

    // Leaving the unsaved theme for a third one gives Natural, the active theme it was shown
    // under, its own colours back.
    ASSERT_TRUE (studio.selectTheme ("sk8"));
    EXPECT_EQ (MupDesign::colorsFor ("natural"), MupThemeJson::legacyColorsFromDefinition (*studio.library().definitionFor ("natural")));
}

TEST_F (StudioWindowTest, WithoutItsOriginTheFirstApplicationWindowIsRecoloured)
{
    auto origin = std::make_unique<juce::Component>();
    mup::ui::showThemeStudio (*origin, {});
    auto& window = *ThemeStudioWindow::instance();
    origin.reset();

    auto* laf = window.resolveLookAndFeel();
    ASSERT_NE (laf, nullptr);
    EXPECT_TRUE (dynamic_cast<MupLookAndFeel*> (laf) != nullptr);

    // The new colours still reach the design constants.
    const auto [slot, variant] = sourceOf ("surface.card");
    ASSERT_TRUE (window.studio().selectPaletteSwatch (slot, variant));
    ASSERT_TRUE (window.studio().setPendingSwatchColour (juce::Colour (0xFF445566)));
    settleRecolour();
    EXPECT_EQ (MUPColors::COLOR_SURFACE, juce::Colour (0xFF445566));
}

TEST_F (StudioWindowTest, ABurstOfEditsRecoloursAtOnceAndOnceMoreWithTheLastColour)
{
    int applied = 0;
    auto& window = open ([&applied] { ++applied; });
    auto& studio = window.studio();
    settleRecolour();
    const auto [slot, variant] = sourceOf ("surface.card");
    ASSERT_TRUE (studio.selectPaletteSwatch (slot, variant));

    // A drag through thirty colours: the first re-colours the application at once. The interval
    // of an earlier re-colour may still run when a loaded machine fires its timer late; then the
    // first colour waits as well, and the drag is made again once the interval has had its time.
    int before = applied;
    for (int drag = 0; drag < 20; ++drag)
    {
        before = applied;
        for (int i = 1; i <= 30; ++i)
            ASSERT_TRUE (studio.setPendingSwatchColour (juce::Colour ((juce::uint8) (i * 8), 40, 90)));
        if (applied != before)
            break;
        ASSERT_TRUE (kit::settleUntil ([&applied, before] { return applied != before; }));
        settleRecolour();
    }
    EXPECT_EQ (applied, before + 1);
    EXPECT_EQ (MUPColors::COLOR_SURFACE, juce::Colour ((juce::uint8) 8, 40, 90));

    // The last colour reaches every window at the end of the interval, through the interval's own
    // timer, which a loaded machine may fire late.
    EXPECT_TRUE (kit::settleUntil ([&applied, before] { return applied == before + 2; }));
    kit::settle (ThemeStudioWindow::kRecolourIntervalMs * 3);
    EXPECT_EQ (applied, before + 2);
    EXPECT_EQ (MUPColors::COLOR_SURFACE, juce::Colour ((juce::uint8) 240, 40, 90));
    const auto picture = mainPicture();
    const auto card = cardPoint (picture, mainWindow);
    EXPECT_EQ (kit::colourAt (picture, card.x, card.y), juce::Colour ((juce::uint8) 240, 40, 90));
}

TEST_F (StudioWindowTest, AThemeChosenElsewhereIsTheOneTheStudioEditsFromThen)
{
    auto& window = open();
    auto& studio = window.studio();
    ASSERT_TRUE (studio.selectPaletteSwatch (2, PaletteVariant::Base));
    ASSERT_TRUE (studio.setPendingSwatchColour (juce::Colours::red));
    ASSERT_TRUE (studio.savePendingEdit());
    ASSERT_TRUE (studio.setPendingSwatchColour (juce::Colours::blue)); // a preview left open

    // The Settings page switches themes while the studio is open, with the studio's last
    // re-colour still waiting for its interval.
    MupDesign::setActiveTheme ("modern_lab", &mainWindow.look);
    settleRecolour();
    EXPECT_EQ (MupDesign::activeThemeId(), "modern_lab");
    EXPECT_EQ (studio.currentThemeId(), "modern_lab");
    EXPECT_EQ (studio.parts().header.getText(), "Modern Lab");
    EXPECT_EQ (studio.parts().themeCombo.getText(), "Modern Lab");
    EXPECT_FALSE (studio.hasPendingEdit());
    EXPECT_FALSE (studio.isDirty());
    // Nothing reaches back to the theme that left.
    EXPECT_FALSE (studio.canUndo());
    EXPECT_FALSE (studio.undo());
    EXPECT_EQ (registry().theme().id, "modern_lab");

    // An edit now changes the theme on screen and leaves it active.
    const auto modernSlot2 = registry().palette().slots[2].base;
    ASSERT_TRUE (studio.setPendingSwatchColour (juce::Colours::green));
    settleRecolour();
    EXPECT_EQ (MupDesign::activeThemeId(), "modern_lab");
    EXPECT_EQ (registry().theme().id, "modern_lab");
    EXPECT_EQ (registry().palette().slots[2].base, juce::Colours::green);
    ASSERT_TRUE (studio.revertPendingEdit());
    EXPECT_EQ (registry().palette().slots[2].base, modernSlot2);
    EXPECT_FALSE (studio.isDirty());
}

TEST_F (StudioWindowTest, AfterALiveChangeTheControlsLookAsIfMadeInItAndOnlyTheirColoursChanged)
{
    auto& window = open();
    auto& studio = window.studio();

    const struct
    {
        const char* name;
        std::function<void (MupThemeStudio&)> change;
    } cases[] = {
        { "a colour dragged",
          [] (MupThemeStudio& s) {
              const auto [slot, variant] = sourceOf ("text.primary");
              ASSERT_TRUE (s.selectPaletteSwatch (slot, variant));
              ASSERT_TRUE (s.setPendingSwatchColour (juce::Colour (0xFFB03060)));
          } },
        { "another theme chosen", [] (MupThemeStudio& s) { ASSERT_TRUE (s.selectTheme ("modern_lab")); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto live = std::make_unique<ThemedControls>();
        mainWindow.content.addAndMakeVisible (*live);
        // Held weakly: a box made again may take the old one's address.
        std::vector<juce::Component::SafePointer<juce::Label>> boxesBefore;
        for (auto* control : live->getChildren())
            boxesBefore.emplace_back (textBoxOf (*control));
        const auto textBefore = MUPColors::COLOR_TEXT;

        c.change (studio);
        settleRecolour();
        ASSERT_NE (MUPColors::COLOR_TEXT, textBefore);

        // Made in the colours now on screen.
        auto fresh = std::make_unique<ThemedControls>();
        mainWindow.content.addAndMakeVisible (*fresh);
        kit::settle (5);

        // The boxes were only re-coloured: neither made again nor laid out again.
        for (size_t i = 0; i < boxesBefore.size(); ++i)
            EXPECT_EQ (textBoxOf (*live->getChildComponent ((int) i)), boxesBefore[i].getComponent()) << "control " << i;

        // Every box carries the colours and the font a new one has, and the whole looks the same.
        for (int i = 0; i < live->getNumChildComponents(); ++i)
        {
            auto* liveBox = textBoxOf (*live->getChildComponent (i));
            auto* freshBox = textBoxOf (*fresh->getChildComponent (i));
            ASSERT_EQ (liveBox == nullptr, freshBox == nullptr);
            if (liveBox == nullptr)
                continue;
            for (const int id : std::initializer_list<int> { juce::Label::textColourId, juce::Label::backgroundColourId, juce::Label::outlineColourId,
                                                             juce::TextEditor::textColourId, juce::TextEditor::backgroundColourId,
                                                             juce::TextEditor::highlightColourId, juce::TextEditor::outlineColourId })
                EXPECT_EQ (liveBox->findColour (id), freshBox->findColour (id)) << "control " << i << ", colour " << id;
            EXPECT_EQ (liveBox->getFont(), freshBox->getFont()) << "control " << i;
            EXPECT_EQ (liveBox->getBounds(), freshBox->getBounds()) << "control " << i;
        }
        const auto livePicture = kit::paint (*live);
        const auto freshPicture = kit::paint (*fresh);
        const auto difference = kit::differenceOf (livePicture, freshPicture, 2);
        EXPECT_EQ (difference.share, 0.0) << "in " << difference.bounds.toString();
        if (difference.share > 0.0)
        {
            kit::savePng (livePicture, "studio-live-controls");
            kit::savePng (freshPicture, "studio-fresh-controls");
        }
    }
}

} // namespace
