// One colour change in the theme studio with a main window open: the registry re-resolved, the
// design colours and look-and-feel re-coloured, every window's controls re-coloured, and every
// window repainted. A drag keeps up at 60 steps a second when a step takes under 16 ms. Run it on a display (scripts/with-displays build/bench/ui_studio/ui_studio_bench).
#include "BenchKit.h"
#include "TestDisplay.h"
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "ui/studio/MupThemeStudio.h"
#include "ui/studio/ThemeStudioWindow.h"
#include "ui/studio/detail/Recolour.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

/** A main window of about the application's weight: a few hundred themed framework controls in
    cards, as the eight pages hold them. */
class MainWindowStandIn final : public juce::DocumentWindow
{
public:
    class Content final : public juce::Component
    {
    public:
        Content()
        {
            for (int i = 0; i < 320; ++i)
            {
                std::unique_ptr<juce::Component> control;
                switch (i % 5)
                {
                    case 0: control = std::make_unique<juce::Label> ("", "Label " + juce::String (i)); break;
                    case 1: control = std::make_unique<juce::TextButton> ("Button " + juce::String (i)); break;
                    case 2: control = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow); break;
                    case 3:
                    {
                        auto combo = std::make_unique<juce::ComboBox>();
                        combo->addItemList ({ "One", "Two", "Three" }, 1);
                        combo->setSelectedId (1);
                        control = std::move (combo);
                        break;
                    }
                    default: control = std::make_unique<juce::ToggleButton> ("Toggle " + juce::String (i)); break;
                }
                addAndMakeVisible (*control);
                controls.push_back (std::move (control));
            }
            setSize (1280, 860);
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (MUPColors::COLOR_WINDOW);
            for (int card = 0; card < 16; ++card)
            {
                const juce::Rectangle<int> area ((card % 4) * 318 + 6, (card / 4) * 212 + 6, 306, 200);
                g.setColour (MUPColors::COLOR_SURFACE);
                g.fillRect (area);
                g.setColour (MUPColors::COLOR_BORDER);
                g.drawRect (area, 3);
            }
        }

        void resized() override
        {
            for (size_t i = 0; i < controls.size(); ++i)
                controls[i]->setBounds ((int) (i % 20) * 63 + 10, (int) (i / 20) * 52 + 10, 58, 44);
        }

        std::vector<std::unique_ptr<juce::Component>> controls;
    };

    MainWindowStandIn()
        : juce::DocumentWindow ("MUP Chords", MUPColors::COLOR_WINDOW, 0, true)
    {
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

/** Takes a display before the framework opens one. */
struct ClaimedDisplay
{
    ClaimedDisplay() { mup::test::claimTestDisplay(); }
};

struct Interface
{
    Interface()
    {
        main = std::make_unique<MainWindowStandIn>();
        mup::ui::showThemeStudio (main->content, {});
        settle();
        studio = &mup::ui::ThemeStudioWindow::instance()->studio();
        studio->selectPaletteSwatch (1, mup::ui::PaletteVariant::Base);
    }

    static void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (50); }

    /** Paints every window whole, as the display's next frame does: the framework renders a
        window in software into an image and hands it to the display. */
    static void repaintAllNow()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
        {
            auto* window = desktop.getComponent (i);
            if (! window->isVisible() || window->getWidth() <= 0 || window->getHeight() <= 0)
                continue;
            juce::Image frame (juce::Image::RGB, window->getWidth(), window->getHeight(), false, juce::SoftwareImageType());
            juce::Graphics g (frame);
            window->paintEntireComponent (g, true);
            benchmark::DoNotOptimize (frame.getPixelAt (0, 0));
        }
    }

    juce::Colour nextColour()
    {
        ++step;
        return juce::Colour ((juce::uint8) (step * 7), (juce::uint8) (step * 13), (juce::uint8) (step * 29));
    }

    ClaimedDisplay display;
    MupLookAndFeel& defaultLook = mup::bench::needInterface ("natural"); // the theme of a first start
    std::unique_ptr<MainWindowStandIn> main;
    mup::ui::MupThemeStudio* studio = nullptr;
    int step = 0;
};

Interface& interface()
{
    return mup::bench::forTheRun<Interface>();
}

/** Re-resolve the tokens, re-colour the design constants and look-and-feels, re-colour every
    window's controls; the repaint is only requested. Each change is applied in full, as if the
    window's re-colour were not throttled. */
void BM_ColourChangeRecolour (benchmark::State& state)
{
    auto& ui = interface();
    auto& window = *mup::ui::ThemeStudioWindow::instance();
    for (auto _ : state)
    {
        ui.studio->setPendingSwatchColour (ui.nextColour());
        window.flushPendingRecolour();
        benchmark::DoNotOptimize (MUPColors::COLOR_SURFACE);
    }
    Interface::repaintAllNow();
}
BENCHMARK (BM_ColourChangeRecolour)->Unit (benchmark::kMillisecond);

/** The same, and every window painted before the next change. */
void BM_ColourChangeRecolourAndRepaint (benchmark::State& state)
{
    auto& ui = interface();
    auto& window = *mup::ui::ThemeStudioWindow::instance();
    for (auto _ : state)
    {
        ui.studio->setPendingSwatchColour (ui.nextColour());
        window.flushPendingRecolour();
        Interface::repaintAllNow();
    }
}
BENCHMARK (BM_ColourChangeRecolourAndRepaint)->Unit (benchmark::kMillisecond);

/** The parts of one change, each on its own: the registry's re-resolve of every token, the theme
    projected onto the design colours and look-and-feel, and the controls of each window re-coloured
    as the studio does it (and, for comparison, refreshed as after a theme switch elsewhere, which
    makes their text boxes again). */
void BM_PartRegistryResolve (benchmark::State& state)
{
    auto& ui = interface();
    auto& registry = mup::ui::ThemeRegistry::instance();
    for (auto _ : state)
    {
        auto palette = registry.palette();
        palette.slots[1].base = ui.nextColour();
        registry.setPalette (palette);
    }
}
BENCHMARK (BM_PartRegistryResolve)->Unit (benchmark::kMillisecond);

void BM_PartApplyTheme (benchmark::State& state)
{
    auto& ui = interface();
    for (auto _ : state)
        MupDesign::setActiveTheme (ui.studio->currentThemeId(), &ui.main->look);
}
BENCHMARK (BM_PartApplyTheme)->Unit (benchmark::kMillisecond);

void BM_PartRecolourMainWindow (benchmark::State& state)
{
    auto& ui = interface();
    for (auto _ : state)
        mup::ui::studio::recolourThemedControls (*ui.main);
    Interface::repaintAllNow();
}
BENCHMARK (BM_PartRecolourMainWindow)->Unit (benchmark::kMillisecond);

void BM_PartRecolourStudioWindow (benchmark::State& state)
{
    interface();
    for (auto _ : state)
        mup::ui::studio::recolourThemedControls (*mup::ui::ThemeStudioWindow::instance());
    Interface::repaintAllNow();
}
BENCHMARK (BM_PartRecolourStudioWindow)->Unit (benchmark::kMillisecond);

void BM_PartFullRefreshMainWindow (benchmark::State& state)
{
    auto& ui = interface();
    for (auto _ : state)
        refreshThemedControls (*ui.main);
    Interface::repaintAllNow();
}
BENCHMARK (BM_PartFullRefreshMainWindow)->Unit (benchmark::kMillisecond);

void BM_PartRepaintAllWindows (benchmark::State& state)
{
    interface();
    for (auto _ : state)
    {
        Interface::repaintAllNow();
    }
}
BENCHMARK (BM_PartRepaintAllWindows)->Unit (benchmark::kMillisecond);

} // namespace
