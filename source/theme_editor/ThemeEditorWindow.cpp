// The theme editor window's start-up order and its console lines.
#include "theme_editor/ThemeEditorWindow.h"

#include "persistence/DamagedFilesAtStart.h"
#include "platform/Dialogs.h"
#include "platform/System.h"
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme_editor/WidgetShell.h"

#include <iostream>

namespace mup::theme_editor
{
ThemeEditorWindow::ThemeEditorWindow()
    : ThemeEditorWindow (std::cout)
{
}

ThemeEditorWindow::ThemeEditorWindow (std::ostream& out)
    // Put on the screen only once its style is final: each change of the title bar, the look or
    // the resizing on a window already there replaces it with a new one, which a desktop shows as
    // a second window.
    : juce::DocumentWindow ("MUP Theme Editor", MUPColors::COLOR_WINDOW, juce::DocumentWindow::allButtons, false)
    , console (out)
{
    lookAndFeel = std::make_unique<MupLookAndFeel>();
    setLookAndFeel (lookAndFeel.get());
    // Message boxes, the New Theme dialog and tooltips are windows of their own, and fonts are
    // resolved by the default look-and-feel: as the default it gives them the edited theme's
    // colours and the bundled typefaces.
    previousDefaultLookAndFeel = &juce::LookAndFeel::getDefaultLookAndFeel();
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    setUsingNativeTitleBar (true);

    root = std::make_unique<ThemeEditorRoot> (lookAndFeel.get());
    root->bindThemeFiles();
    root->loadInitialTheme();
    setBackgroundColour (MUPColors::COLOR_WINDOW);
    mup::platform::dialogs().parent = root.get();

    setContentNonOwned (root.get(), false);
    setResizable (true, true);
    setResizeLimits (900, 620, 10000, 10000);
    centreWithSize (900, 780);
    addToDesktop();
    setVisible (true);
    // Files found damaged while starting are told of now, before the user does anything.
    reportDamagedFilesFoundAtStart();

    auto rows = mup::widget_preview::shortcutList();
    const auto command = mup::platform::commandKeyName();
    rows.push_back ({ command + "+S", "Save themes.json" });
    rows.push_back ({ command + "+E", "Export JSON to Desktop" });
    rows.push_back ({ "Esc", "Close colour picker" });
    WidgetShell::printHelp (juce::String::fromUTF8 ("MUP Theme Editor \xE2\x80\x94 Shortcuts"), rows, console);

    juce::Process::makeForegroundProcess();
    root->grabKeyboardFocus();
    // Once more when the window has settled on the screen. The window owns the timer, so a
    // window closed sooner takes it along.
    focusAgain.startTimer (100);
}

ThemeEditorWindow::~ThemeEditorWindow()
{
    stopTimer();
    focusAgain.stopTimer();
    setLookAndFeel (nullptr);
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == lookAndFeel.get())
        juce::LookAndFeel::setDefaultLookAndFeel (previousDefaultLookAndFeel);
    clearContentComponent();
    root.reset();
    lookAndFeel.reset();
}

void ThemeEditorWindow::resized()
{
    juce::DocumentWindow::resized();
    startTimer (150);
}

void ThemeEditorWindow::timerCallback()
{
    stopTimer();
    console << "Theme Editor window size: " << getWidth() << " x " << getHeight() << '\n';
    console.flush();
}

void ThemeEditorWindow::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();
    if (isActiveWindow() && root != nullptr)
        root->grabKeyboardFocus();
}

void ThemeEditorWindow::FocusAgain::timerCallback()
{
    stopTimer();
    if (auto* root = window.root.get(); root != nullptr && root->isShowing())
        root->grabKeyboardFocus();
}

void ThemeEditorWindow::focusGained (FocusChangeType)
{
    // The window wants the focus for itself when the system hands it back (after a dialog, for
    // one) and no child of it had it last; the keys belong to the root.
    if (root != nullptr && root->isShowing())
        root->grabKeyboardFocus();
}

void ThemeEditorWindow::closeButtonPressed()
{
    if (onCloseRequested)
        onCloseRequested();
    else if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

} // namespace mup::theme_editor
