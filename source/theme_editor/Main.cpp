// MUP Theme Editor's entry point: one window, a single instance, an orderly quit on SIGINT and
// SIGTERM as on the close button.
#include "persistence/seams/FileReportDialogs.h"
#include "theme_editor/ThemeEditorWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <csignal>

namespace
{

// A signal handler may only raise a flag; a timer on the message thread turns it into the quit.
std::atomic<bool> quitSignalled { false };

extern "C" void onQuitSignal (int)
{
    quitSignalled.store (true);
}

class QuitSignalWatcher final : private juce::Timer
{
public:
    QuitSignalWatcher()
    {
        std::signal (SIGINT, onQuitSignal);
        std::signal (SIGTERM, onQuitSignal);
        startTimer (100);
    }

private:
    void timerCallback() override
    {
        if (quitSignalled.exchange (false))
            juce::JUCEApplication::getInstance()->systemRequestedQuit();
    }
};

} // namespace

class ThemeEditorApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "ThemeEditor"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return false; }

    void initialise (const juce::String&) override
    {
        quitWatcher = std::make_unique<QuitSignalWatcher>();
        fileReports = std::make_unique<mup::FileReportDialogs>();
        window = std::make_unique<ThemeEditorWindow>();
    }

    void shutdown() override
    {
        fileReports.reset();
        window.reset();
        quitWatcher.reset();
    }

private:
    std::unique_ptr<mup::FileReportDialogs> fileReports;
    std::unique_ptr<QuitSignalWatcher> quitWatcher;
    std::unique_ptr<ThemeEditorWindow> window;
};

START_JUCE_APPLICATION (ThemeEditorApplication)
