// The application object the framework starts: one instance per data folder, one main window, the
// snapshot mode of the command line, and a quit on SIGINT or SIGTERM that runs the normal shut-down.
#pragma once

#include "app/InfoPane.h"
#include "app/MainWindow.h"
#include "persistence/seams/FileReportDialogs.h"
#include "platform/DisplayQueueWatch.h"
#include "platform/InstanceLock.h"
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
    /** The framework's check is one lock for the whole machine; the instance lock taken in
        `initialise` allows one instance per data folder instead. */
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    class SnapshotTimer;

    // Released last, once the preferences are flushed and the window is gone.
    std::unique_ptr<platform::InstanceLock> instanceLock;
    std::unique_ptr<FileReportDialogs> fileReports;
    std::unique_ptr<platform::QuitSignalPipe> quitSignals;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<platform::DisplayQueueWatch> displayQueueWatch;
    std::unique_ptr<SnapshotTimer> snapshotTimer;
};

} // namespace mup::app
