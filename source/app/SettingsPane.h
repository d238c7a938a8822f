// The Settings tab: the settings content in a vertically scrolling viewport. The owner assigns the
// callbacks so that the other pages follow the controls, hands it the updater for the updates
// card and the opener of the theme studio for "Edit Theme".
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>

namespace mup
{
class SynthCore;
} // namespace mup

namespace mup::update
{
class Updater;
}

namespace mup::ui
{

class SettingsContent;

class SettingsPane : public juce::Component
{
public:
    explicit SettingsPane (SynthCore& synth);
    ~SettingsPane() override;

    std::function<void (bool)> onUseJazzSymbolsChanged;
    std::function<void (bool)> onShowKeybindsChanged;
    std::function<void (bool)> onAnimateFiguresChanged;
    std::function<void (int)> onPreferredOctaveChanged;
    std::function<void (float)> onOctaveCorrectionSpeedChanged;
    std::function<void (bool lock, int octave)> onBassOctaveLockChanged;
    std::function<void()> onKeybindsChanged;
    std::function<void (bool)> onKeepPlayingOnScaleChangeChanged;
    std::function<void (bool)> onUpdateChordOnScaleChangeChanged;
    std::function<void (bool)> onMidiAutoConnectInputChanged;
    std::function<void (bool)> onMidiAutoConnectOutputChanged;
    /** The theme the user chose; the page never activates a theme itself. */
    std::function<void (const std::string& themeId)> onThemeSelected;

    /** Opens the theme studio from "Edit Theme" (the application passes its studio's opener); the
        second argument is to be called after the studio applied an edited theme. */
    std::function<void (juce::Component& origin, std::function<void()> onApplied)> openThemeStudio;

    // Setters change the control only: no preference is stored and no callback raised.
    void setUseJazzSymbols (bool on);
    bool useJazzSymbols() const;
    void setMidiAutoConnectInput (bool on);
    void setMidiAutoConnectOutput (bool on);
    bool midiAutoConnectInput() const;
    bool midiAutoConnectOutput() const;
    void setPreferredOctave (int octave);
    int preferredOctave() const;
    void setOctaveCorrectionSpeed (float speed);
    float octaveCorrectionSpeed() const;
    void setBassOctaveLock (bool on);
    bool bassOctaveLock() const;
    void setBassLockOctave (int octave);
    int bassLockOctave() const;

    /** Shows the updates card of this updater (replacing an earlier card); the updater outlives
        the page. */
    void setUpdater (mup::update::Updater& updater);

    SettingsContent& content();
    juce::Viewport& viewport();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPane)
};

} // namespace mup::ui
