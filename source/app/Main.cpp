// MUP Chords application entry point: a single-instance window that quits cleanly on request.
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <csignal>

namespace
{

// SIGINT and SIGTERM only raise a flag (all a signal handler may safely do); a timer on the
// message thread turns it into the application's orderly quit.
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

class MainWindow final : public juce::DocumentWindow
{
public:
    explicit MainWindow (const juce::String& name)
        : DocumentWindow (name, juce::Colours::black, DocumentWindow::allButtons)
    {
        setUsingNativeTitleBar (true);
        setResizable (true, true);
        centreWithSize (1280, 800);
        setVisible (true);
    }

    void closeButtonPressed() override
    {
        juce::JUCEApplication::getInstance()->systemRequestedQuit();
    }
};

} // namespace

class MupChordsApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "MUP Chords"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return false; }

    void initialise (const juce::String&) override
    {
        quitWatcher = std::make_unique<QuitSignalWatcher>();
        window = std::make_unique<MainWindow> (getApplicationName());
    }

    void shutdown() override
    {
        window.reset();
        quitWatcher.reset();
    }

    void systemRequestedQuit() override { quit(); }

private:
    std::unique_ptr<QuitSignalWatcher> quitWatcher;
    std::unique_ptr<MainWindow> window;
};

START_JUCE_APPLICATION (MupChordsApplication)
