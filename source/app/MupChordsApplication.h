// The application object the framework starts: one instance, one main window, the snapshot mode of
// the command line, and a quit on SIGINT or SIGTERM that runs the normal shut-down.
#pragma once

#include "app/InfoPane.h"
#include "app/MainWindow.h"
#include "persistence/seams/FileReportDialogs.h"
#include "platform/QuitSignalPipe.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace mup::app
{

class MupChordsApplication : public juce::JUCEApplication
{
public:
    MupChordsApplication();
    ~MupChordsApplication() override;

    const juce::String getApplicationName() override { return ui::InfoPane::kAppName; }
    const juce::String getApplicationVersion() override { return ui::InfoPane::kVersion; }
    bool moreThanOneInstanceAllowed() override { return false; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    class SnapshotTimer;

    std::unique_ptr<FileReportDialogs> fileReports;
    std::unique_ptr<platform::QuitSignalPipe> quitSignals;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<SnapshotTimer> snapshotTimer;
    bool initialised = false;
};

} // namespace mup::app
