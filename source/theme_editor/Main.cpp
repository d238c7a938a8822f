// MUP Theme Editor's entry point: one window, a single instance per data folder, an orderly quit on
// SIGINT and SIGTERM as on the close button.
#include "persistence/Prefs.h"
#include "persistence/seams/FileReportDialogs.h"
#include "platform/DisplayQueueWatch.h"
#include "platform/GraphicalDisplay.h"
#include "platform/InstanceLock.h"
#include "platform/QuitSignalPipe.h"
#include "theme_editor/ThemeEditorWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace mup::theme_editor
{

class ThemeEditorApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "ThemeEditor"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    // The framework's check is one lock for the whole machine; the instance lock taken in
    // `initialise` allows one instance per data folder instead.
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        // Without a display there is no window to make: say so before anything else is touched.
        if (const auto missing = platform::missingDisplayMessage ("MUP Theme Editor"); missing.isNotEmpty())
        {
            std::cerr << missing << std::endl;
            setApplicationReturnValue (1);
            quit();
            return;
        }
        // A second instance on the same data folder steps back and leaves the first as it is.
        instanceLock = std::make_unique<platform::InstanceLock> (std::filesystem::path (prefsDir()), getApplicationName());
        if (! instanceLock->isHeld())
        {
            quit();
            return;
        }
        quitSignals = std::make_unique<platform::QuitSignalPipe> ([this] {
            // Keys typed before the signal still count.
            if (displayQueueWatch != nullptr)
                displayQueueWatch->afterPendingInput ([this] { systemRequestedQuit(); });
            else
                systemRequestedQuit();
        });
        fileReports = std::make_unique<FileReportDialogs>();
        window = std::make_unique<ThemeEditorWindow>();
        // Keys and clicks that the display library read while the window waited for a reply reach it.
        displayQueueWatch = std::make_unique<platform::DisplayQueueWatch>();
    }

    void shutdown() override
    {
        fileReports.reset();
        displayQueueWatch.reset();
        window.reset();
        quitSignals.reset();
    }

private:
    // Released last, once the window is gone.
    std::unique_ptr<platform::InstanceLock> instanceLock;
    std::unique_ptr<FileReportDialogs> fileReports;
    std::unique_ptr<platform::QuitSignalPipe> quitSignals;
    std::unique_ptr<ThemeEditorWindow> window;
    std::unique_ptr<platform::DisplayQueueWatch> displayQueueWatch;
};

} // namespace mup::theme_editor

START_JUCE_APPLICATION (mup::theme_editor::ThemeEditorApplication)
