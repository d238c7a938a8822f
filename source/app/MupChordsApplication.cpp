#include "app/MupChordsApplication.h"

#include "app/CommandLine.h"
#include "persistence/Prefs.h"
#include "platform/Dialogs.h"
#include "platform/GraphicalDisplay.h"

#include <iostream>

namespace mup::app
{
namespace
{
constexpr int kSnapshotDelayMs = 800;
} // namespace

class MupChordsApplication::SnapshotTimer : private juce::Timer
{
public:
    SnapshotTimer (MupChordsApplication& a, SnapshotRequest r)
        : app (a)
        , request (std::move (r))
    {
        startTimer (kSnapshotDelayMs);
    }

private:
    void timerCallback() override
    {
        stopTimer();
        auto* w = app.window.get();
        if (w != nullptr && w->content() != nullptr)
        {
            const auto folder = snapshotFolder (request.folder, juce::File::getCurrentWorkingDirectory());
            const auto failed = w->content()->writePageSnapshots (
                folder, request.sizeGiven ? w->getContentComponent() : nullptr);
            // A run asked for pictures must not look successful when one is missing.
            if (! failed.isEmpty())
            {
                std::cerr << "MUP Chords: could not write " << failed.joinIntoString (", ") << " in "
                          << folder.getFullPathName() << std::endl;
                app.setApplicationReturnValue (1);
            }
        }
        app.systemRequestedQuit();
    }

    MupChordsApplication& app;
    SnapshotRequest request;
};

MupChordsApplication::MupChordsApplication() = default;

MupChordsApplication::~MupChordsApplication()
{
    snapshotTimer.reset();
    window.reset();
    fileReports.reset();
    instanceLock.reset();
}

void MupChordsApplication::initialise (const juce::String&)
{
    // The arguments one by one, not the line the framework joined from them: that line cannot be
    // split back into a folder that holds quotes or white space.
    const auto request = parseSnapshotRequest (getCommandLineParameterArray());
    if (request && request->error.isNotEmpty())
    {
        std::cerr << "MUP Chords: " << request->error << std::endl;
        setApplicationReturnValue (1);
        quit();
        return;
    }

    // Without a display there is no window to make: say so before anything else is touched.
    if (const auto missing = platform::missingDisplayMessage ("MUP Chords"); missing.isNotEmpty())
    {
        std::cerr << missing << std::endl;
        setApplicationReturnValue (1);
        quit();
        return;
    }

    instanceLock = std::make_unique<platform::InstanceLock> (std::filesystem::path (prefsDir()), getApplicationName());
    if (! instanceLock->isHeld())
    {
        // A second instance on the same data folder steps back and leaves the first as it is; a
        // run asked for pictures must not end as if it had written them.
        if (request)
        {
            std::cerr << "MUP Chords: another MUP Chords is running; close it to write snapshots. No pictures were written."
                      << std::endl;
            setApplicationReturnValue (1);
        }
        quit();
        return;
    }

    // SIGINT and SIGTERM quit as the close button does, so the preferences are flushed.
    quitSignals = std::make_unique<platform::QuitSignalPipe> ([this] {
        // Keys typed before the signal still count.
        if (displayQueueWatch != nullptr)
            displayQueueWatch->afterPendingInput ([this] { systemRequestedQuit(); });
        else
            systemRequestedQuit();
    });
    fileReports = std::make_unique<FileReportDialogs>();
    window.reset();
    window = std::make_unique<MainWindow> (getApplicationName());
    // Keys and clicks that the display library read while the window waited for a reply reach it.
    displayQueueWatch = std::make_unique<platform::DisplayQueueWatch>();

    if (! request)
        return;
    if (request->hasSize())
        window->setContentComponentSize (request->width, request->height);
    snapshotTimer = std::make_unique<SnapshotTimer> (*this, *request);
}

void MupChordsApplication::shutdown()
{
    snapshotTimer.reset();
    // A file chooser still open (the chord sheet's, a preset's) goes while the framework runs.
    platform::closeOpenChoosers();
    // No box can open any more: what the last writes report goes to the standard error stream.
    fileReports.reset();
    prefsFlush();
    displayQueueWatch.reset();
    window.reset();
    quitSignals.reset();
}

void MupChordsApplication::systemRequestedQuit()
{
    juce::JUCEApplicationBase::quit();
}

} // namespace mup::app
