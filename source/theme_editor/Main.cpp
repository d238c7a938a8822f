// MUP Theme Editor's entry point: one window, a single instance, an orderly quit on SIGINT and
// SIGTERM as on the close button.
#include "persistence/seams/FileReportDialogs.h"
#include "platform/QuitSignalPipe.h"
#include "theme_editor/ThemeEditorWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ThemeEditorApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "ThemeEditor"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return false; }

    void initialise (const juce::String&) override
    {
        quitSignals = std::make_unique<mup::platform::QuitSignalPipe> ([this] { systemRequestedQuit(); });
        fileReports = std::make_unique<mup::FileReportDialogs>();
        window = std::make_unique<ThemeEditorWindow>();
    }

    void shutdown() override
    {
        fileReports.reset();
        window.reset();
        quitSignals.reset();
    }

private:
    std::unique_ptr<mup::FileReportDialogs> fileReports;
    std::unique_ptr<mup::platform::QuitSignalPipe> quitSignals;
    std::unique_ptr<ThemeEditorWindow> window;
};

START_JUCE_APPLICATION (ThemeEditorApplication)
