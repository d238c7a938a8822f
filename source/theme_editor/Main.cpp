// MUP Theme Editor's entry point: one window, a single instance, an orderly quit on SIGINT and
// SIGTERM as on the close button.
#include "persistence/seams/FileReportDialogs.h"
#include "platform/QuitSignalPipe.h"
#include "theme_editor/ThemeEditorWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace mup::theme_editor
{

class ThemeEditorApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "ThemeEditor"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return false; }

    void initialise (const juce::String&) override
    {
        quitSignals = std::make_unique<platform::QuitSignalPipe> ([this] { systemRequestedQuit(); });
        fileReports = std::make_unique<FileReportDialogs>();
        window = std::make_unique<ThemeEditorWindow>();
    }

    void shutdown() override
    {
        fileReports.reset();
        window.reset();
        quitSignals.reset();
    }

private:
    std::unique_ptr<FileReportDialogs> fileReports;
    std::unique_ptr<platform::QuitSignalPipe> quitSignals;
    std::unique_ptr<ThemeEditorWindow> window;
};

} // namespace mup::theme_editor

START_JUCE_APPLICATION (mup::theme_editor::ThemeEditorApplication)
