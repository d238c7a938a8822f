// The theme studio window and its one-per-process holder.
#include "ui/studio/ThemeStudioWindow.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupUiTrace.h"
#include "ui/studio/MupThemeStudio.h"
#include "ui/studio/detail/Recolour.h"

#include <algorithm>

namespace mup::ui
{

namespace
{

/** The window's content: the window colour around the studio, 16 px on every side. */
class StudioFrame final : public juce::Component
{
public:
    StudioFrame() { addAndMakeVisible (studio); }

    void paint (juce::Graphics& g) override { g.fillAll (MUPColors::COLOR_WINDOW); }

    void resized() override
    {
        // The 16-px margin comes off each side and each size is clamped at 0, so a frame of 20 x
        // 40 gives the studio 0 x 8 at (16, 16).
        studio.setBounds (16, 16, std::max (0, getWidth() - 32), std::max (0, getHeight() - 32));
    }

    MupThemeStudio studio;
};

/** Owns the one window; the framework deletes it at shut-down. */
class ThemeStudioHolder final : public juce::DeletedAtShutdown
{
public:
    ~ThemeStudioHolder() override
    {
        // The window is destroyed first and the static pointer cleared after, so a later
        // showThemeStudio builds a new holder rather than reaching this deleted one.
        window.reset();
        current() = nullptr;
    }

    // A function-local static, so the pointer exists before any holder does; it returns a
    // reference so that callers such as showThemeStudio can set it.
    static ThemeStudioHolder*& current()
    {
        static ThemeStudioHolder* holder = nullptr;
        return holder;
    }

    std::unique_ptr<ThemeStudioWindow> window;
};

} // namespace

void showThemeStudio (juce::Component& origin, std::function<void()> onApplied)
{
    // The holder is made once and is then deleted by the framework at shut-down. The window inside
    // it is made on the first call and kept while hidden, so later calls bring back the same
    // studio state.
    auto*& holder = ThemeStudioHolder::current();
    if (holder == nullptr)
        holder = new ThemeStudioHolder();
    if (holder->window == nullptr)
        holder->window = std::make_unique<ThemeStudioWindow>();

    auto& window = *holder->window;
    // Each call replaces both the origin and the callback, so only the latest caller's
    // look-and-feel and onApplied are used.
    window.setOrigin (origin);
    window.onApplied = std::move (onApplied);
    // The window is restored before it is shown, so that toFront acts on a window that is not
    // minimised.
    if (window.isMinimised())
        window.setMinimised (false);
    window.setVisible (true);
    window.toFront (true);
}

ThemeStudioWindow* ThemeStudioWindow::instance()
{
    auto* holder = ThemeStudioHolder::current();
    return holder != nullptr ? holder->window.get() : nullptr;
}

ThemeStudioWindow::ThemeStudioWindow()
    : juce::DocumentWindow ("Theme Studio", MUPColors::COLOR_WINDOW, juce::DocumentWindow::allButtons, true)
{
    // The content is created here so the studio's address can be taken before ownership passes to
    // the window. frame keeps the content's address so that applyEditedTheme can check it is still
    // the window's content.
    auto content = std::make_unique<StudioFrame>();
    studioComponent = &content->studio;
    frame = content.get();
    studioComponent->onThemeEdited = [this] { themeEdited(); };

    setContentOwned (content.release(), false);
    setUsingNativeTitleBar (true);
    setResizable (true, false);
    setResizeLimits (760, 520, 3000, 2000);
    centreWithSize (1040, 760);
}

ThemeStudioWindow::~ThemeStudioWindow()
{
    // The timer is stopped and the studio's callback detached before the content is cleared, so
    // neither a pending re-colour nor an edit notification reaches this window while it is being
    // torn down.
    stopTimer();
    studioComponent->onThemeEdited = nullptr;
    origin = nullptr;
    onApplied = nullptr;
    clearContentComponent();
}

void ThemeStudioWindow::closeButtonPressed()
{
    // A preview is only ever shown while the studio is open to be decided on.
    studioComponent->revertPendingEdit();
    // Any edit still waiting for its interval is applied after the revert, before the window
    // hides.
    flushPendingRecolour();
    setVisible (false);
}

void ThemeStudioWindow::themeEdited()
{
    // An edit at 0 ms applies at once and starts the 16 ms timer. Edits at 5 and 10 ms only set
    // the flag. At 16 ms the callback applies them together and keeps the timer running. If
    // nothing arrives by 32 ms the timer stops, so the next edit applies at once again.
    if (isTimerRunning())
    {
        recolourPending = true;
        return;
    }
    applyEditedTheme();
    startTimer (kRecolourIntervalMs);
}

void ThemeStudioWindow::timerCallback()
{
    MUP_TRACE_SCOPE ("ThemeStudioWindow::timerCallback");
    if (recolourPending)
    {
        recolourPending = false;
        applyEditedTheme(); // the timer keeps running: the next edits wait for the next interval
    }
    else
    {
        stopTimer();
    }
}

void ThemeStudioWindow::flushPendingRecolour()
{
    if (! recolourPending)
        return;
    recolourPending = false;
    applyEditedTheme();
}

void ThemeStudioWindow::setOrigin (juce::Component& component)
{
    origin = &component;
}

MupLookAndFeel* ThemeStudioWindow::resolveLookAndFeel() const
{
    // origin is a SafePointer, so a deleted origin reads as null and the search falls through to
    // the desktop's top-level components in their desktop order.
    if (origin != nullptr)
        if (auto* laf = dynamic_cast<MupLookAndFeel*> (&origin->getLookAndFeel()))
            return laf;

    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i))
            if (auto* laf = dynamic_cast<MupLookAndFeel*> (&window->getLookAndFeel()))
                return laf;
    return nullptr;
}

void ThemeStudioWindow::applyEditedTheme()
{
    MUP_TRACE_SCOPE ("ThemeStudioWindow::applyEditedTheme");
    // Nothing is applied once the content is no longer frame, because studioComponent lives inside
    // frame.
    if (getContentComponent() != frame)
        return;
    // A re-colour waiting for its interval must not make the theme that left active again.
    if (studioComponent->followOutsideSwitch())
        return;

    auto* laf = resolveLookAndFeel();
    const auto& id = studioComponent->currentThemeId();
    const auto& themes = MupDesign::allThemes();
    // The studio's theme becomes active only when its id is non-empty and appears in the design's
    // theme list; otherwise the active theme is applied again to the look-and-feel. In both cases
    // the preference is then saved.
    const bool listed = ! id.empty() && std::any_of (themes.begin(), themes.end(), [&id] (const MupDesign::ThemeInfo& row) { return row.id == id; });
    if (listed)
        MupDesign::setActiveTheme (id, laf);
    else
        MupDesign::applyActiveTheme (laf);
    MupDesign::saveActiveThemeToPrefs();

    auto& desktop = juce::Desktop::getInstance();
    // Every top-level component on the desktop gets the window colour if it is a resizable window,
    // then has its controls re-coloured and is repainted.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i))
        {
            if (auto* resizable = dynamic_cast<juce::ResizableWindow*> (window))
                resizable->setBackgroundColour (MUPColors::COLOR_WINDOW);
            studio::recolourThemedControls (*window);
            window->repaint();
        }

    // onApplied runs last, after every window has been re-coloured.
    if (onApplied)
        onApplied();
}

} // namespace mup::ui
