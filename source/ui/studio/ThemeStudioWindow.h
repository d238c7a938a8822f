// The theme studio's own top-level window, one per process, and the entry point that opens it:
// every edit the studio makes becomes the application's active theme and re-colours every window.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class MupLookAndFeel;

namespace mup::ui
{

class MupThemeStudio;

/** Opens the theme studio, creating its window on first use and otherwise bringing the same
    window (with its edits, selection and history) back to the front. `origin` is the component
    that asks (the Settings page); its look-and-feel is the one re-coloured after each edit.
    `onApplied` runs after every applied edit and replaces the one given before. Message thread. */
void showThemeStudio (juce::Component& origin, std::function<void()> onApplied);

class ThemeStudioWindow : public juce::DocumentWindow
    , private juce::Timer
{
public:
    /** One frame at 60 Hz: an edit re-colours at once, further edits within this interval are
        applied together at its end, so a drag re-colours the application at most once a frame
        (re-colouring takes a few milliseconds, the repaint that follows about ten). */
    static constexpr int kRecolourIntervalMs = 16;

    ThemeStudioWindow();
    ~ThemeStudioWindow() override;

    /** Hides the window; an open preview is taken back, everything else stays for the next time. */
    void closeButtonPressed() override;

    void setOrigin (juce::Component& component);

    /** Carries the registry's edited theme over to the application: active theme, preference,
        design colours, the look-and-feel, and every window repainted. */
    void applyEditedTheme();

    /** The studio's edit notification: `applyEditedTheme` now, or at the end of the current
        interval when one ran less than `kRecolourIntervalMs` ago. */
    void themeEdited();

    /** Applies an edit that is still waiting for its interval. */
    void flushPendingRecolour();

    /** The origin's look-and-feel when it is the application's, else that of the first window that
        has one, else none. */
    MupLookAndFeel* resolveLookAndFeel() const;

    MupThemeStudio& studio() noexcept { return *studioComponent; }

    /** The one window, or null before the first `showThemeStudio` and after shut-down. */
    static ThemeStudioWindow* instance();

    std::function<void()> onApplied;

private:
    void timerCallback() override;

    bool recolourPending = false;
    juce::Component* frame = nullptr;
    MupThemeStudio* studioComponent = nullptr;
    juce::Component::SafePointer<juce::Component> origin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThemeStudioWindow)
};

} // namespace mup::ui
