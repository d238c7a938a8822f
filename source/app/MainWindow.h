// The one window of MUP Chords. Its constructor is the application's start-up: preferences and
// theme, the audio and MIDI engines with their saved settings, the main content, the fit to the
// display and the audio start. Its destructor is the shut-down, in the reverse order.
#pragma once

#include "app/MainContent.h"
#include "app/MediaKeys.h"
#include "midi/MidiEngine.h"
#include "synth/AudioEngine.h"
#include "theme/MupTheme.h"
#include "ui/controls/ScaleToFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace mup::app
{

class MainWindow : public juce::DocumentWindow
{
public:
    /** The engines may be given (tests use a MIDI engine on the loopback ports); otherwise the
        platform's own are made. */
    explicit MainWindow (const juce::String& title, std::unique_ptr<mup_chords::MidiEngine> midi = {},
                         std::unique_ptr<AudioEngine> audio = {});
    ~MainWindow() override;

    bool keyPressed (const juce::KeyPress& key) override;
    void closeButtonPressed() override;
    /** The window taking the focus (the system activated it) hands it to the content, which plays
        from the keyboard. */
    void focusGained (FocusChangeType cause) override;

    MainContent* content() noexcept { return mainContent.get(); }
    AudioEngine& audioEngine() noexcept { return *audio; }
    mup_chords::MidiEngine& midiEngine() noexcept { return *midi; }
    ui::ScaleToFit* wrapper() noexcept { return scaleToFit.get(); }

    /** Background and every themed control in the current theme. */
    void recolour();

    /** The window's first size on a display's user area, for a design of w by h; the frame is the
        native border (top, left, bottom, right), with a stand-in when the system reports none. */
    static juce::Rectangle<int> fitArea (juce::Rectangle<double> userArea, juce::BorderSize<int> frame);

    /** Lets a benchmark time the start-up step by step: when set, the constructor calls it with each
        step's name as that step ends. Never set in the application. */
    static inline void (*onStartupStep) (const char* step) = nullptr;

private:
    static void startupStepDone (const char* step)
    {
        if (onStartupStep != nullptr)
            onStartupStep (step);
    }

    void restoreAudioPrefs();
    void restoreMidiPrefs();
    void fitToDisplay (int w, int h);

    std::unique_ptr<MupLookAndFeel> lookAndFeel;
    juce::LookAndFeel* previousDefaultLookAndFeel = nullptr;
    std::unique_ptr<AudioEngine> audio;
    std::unique_ptr<mup_chords::MidiEngine> midi;
    std::unique_ptr<MainContent> mainContent;
    std::unique_ptr<ui::ScaleToFit> scaleToFit;
    std::unique_ptr<MediaKeys> mediaKeys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};

} // namespace mup::app
