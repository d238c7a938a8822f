// The theme editor's one window: the look-and-feel and the root, the help screen at start and a
// console line with the window size after every resize.
#pragma once

#include "theme_editor/ThemeEditorRoot.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iosfwd>
#include <memory>

class MupLookAndFeel;

namespace mup::theme_editor
{
class ThemeEditorWindow : public juce::DocumentWindow
    , private juce::Timer
{
public:
    /** `console` receives the help screen and the size lines (standard output in the program). */
    explicit ThemeEditorWindow (std::ostream& console);
    ThemeEditorWindow();
    ~ThemeEditorWindow() override;

    ThemeEditorRoot& getRoot() { return *root; }

    /** Called when the user closes the window; the program quits. */
    std::function<void()> onCloseRequested;

    void resized() override;
    void activeWindowStatusChanged() override;
    void closeButtonPressed() override;
    void focusGained (FocusChangeType cause) override;

private:
    void timerCallback() override;

    std::ostream& console;
    std::unique_ptr<MupLookAndFeel> lookAndFeel;
    juce::LookAndFeel* previousDefaultLookAndFeel = nullptr;

    /** The root's second focus grab, shortly after start. */
    struct FocusAgain final : juce::Timer
    {
        explicit FocusAgain (ThemeEditorWindow& owner)
            : window (owner)
        {
        }
        void timerCallback() override;
        ThemeEditorWindow& window;
    };
    FocusAgain focusAgain { *this };
    std::unique_ptr<ThemeEditorRoot> root;
};

} // namespace mup::theme_editor
