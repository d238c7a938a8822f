#include "app/SettingsPane.h"

#include "app/SettingsContent.h"
#include "theme/MupDesign.h"

#include <cmath>

namespace mup::ui
{

struct SettingsPane::Impl
{
    explicit Impl (SynthCore& synth)
        : content (synth)
    {
    }

    void build (SettingsPane& pane)
    {
        // Each forwarder reads the pane's callback when it fires, so the owner may assign later.
        content.onUseJazzSymbolsChanged = [&pane] (bool on) {
            if (pane.onUseJazzSymbolsChanged)
                pane.onUseJazzSymbolsChanged (on);
        };
        content.onShowKeybindsChanged = [&pane] (bool on) {
            if (pane.onShowKeybindsChanged)
                pane.onShowKeybindsChanged (on);
        };
        content.onAnimateFiguresChanged = [&pane] (bool on) {
            if (pane.onAnimateFiguresChanged)
                pane.onAnimateFiguresChanged (on);
        };
        content.onPreferredOctaveChanged = [&pane] (int octave) {
            if (pane.onPreferredOctaveChanged)
                pane.onPreferredOctaveChanged (octave);
        };
        content.onOctaveCorrectionSpeedChanged = [&pane] (float speed) {
            if (pane.onOctaveCorrectionSpeedChanged)
                pane.onOctaveCorrectionSpeedChanged (speed);
        };
        content.onBassOctaveLockChanged = [&pane] (bool lock, int octave) {
            if (pane.onBassOctaveLockChanged)
                pane.onBassOctaveLockChanged (lock, octave);
        };
        content.onKeybindsChanged = [&pane] {
            if (pane.onKeybindsChanged)
                pane.onKeybindsChanged();
        };
        content.onKeepPlayingOnScaleChangeChanged = [&pane] (bool on) {
            if (pane.onKeepPlayingOnScaleChangeChanged)
                pane.onKeepPlayingOnScaleChangeChanged (on);
        };
        content.onUpdateChordOnScaleChangeChanged = [&pane] (bool on) {
            if (pane.onUpdateChordOnScaleChangeChanged)
                pane.onUpdateChordOnScaleChangeChanged (on);
        };
        content.onMidiAutoConnectInputChanged = [&pane] (bool on) {
            if (pane.onMidiAutoConnectInputChanged)
                pane.onMidiAutoConnectInputChanged (on);
        };
        content.onMidiAutoConnectOutputChanged = [&pane] (bool on) {
            if (pane.onMidiAutoConnectOutputChanged)
                pane.onMidiAutoConnectOutputChanged (on);
        };
        content.onThemeSelected = [&pane] (const std::string& id) {
            if (pane.onThemeSelected)
                pane.onThemeSelected (id);
        };
        content.openThemeStudio = [&pane] (juce::Component& origin, std::function<void()> onApplied) {
            if (pane.openThemeStudio)
                pane.openThemeStudio (origin, std::move (onApplied));
        };

        viewport.setScrollBarsShown (true, false, false, false);
        viewport.setScrollBarThickness (8);
        viewport.setViewedComponent (&content, false);
        pane.addAndMakeVisible (viewport);
    }

    SettingsContent content;
    juce::Viewport viewport;
};

SettingsPane::SettingsPane (SynthCore& synth)
    : impl (std::make_unique<Impl> (synth))
{
    impl->build (*this);
}

SettingsPane::~SettingsPane() = default;

SettingsContent& SettingsPane::content()
{
    return impl->content;
}

juce::Viewport& SettingsPane::viewport()
{
    return impl->viewport;
}

void SettingsPane::setUseJazzSymbols (bool on)
{
    impl->content.jazzSwitch.setToggleState (on, juce::dontSendNotification);
}

bool SettingsPane::useJazzSymbols() const
{
    return impl->content.jazzSwitch.getToggleState();
}

void SettingsPane::setMidiAutoConnectInput (bool on)
{
    impl->content.midiInSwitch.setToggleState (on, juce::dontSendNotification);
}

void SettingsPane::setMidiAutoConnectOutput (bool on)
{
    impl->content.midiOutSwitch.setToggleState (on, juce::dontSendNotification);
}

bool SettingsPane::midiAutoConnectInput() const
{
    return impl->content.midiInSwitch.getToggleState();
}

bool SettingsPane::midiAutoConnectOutput() const
{
    return impl->content.midiOutSwitch.getToggleState();
}

void SettingsPane::setPreferredOctave (int octave)
{
    impl->content.octaveStepper.setValue (octave, juce::dontSendNotification);
}

int SettingsPane::preferredOctave() const
{
    return impl->content.octaveStepper.getValue();
}

void SettingsPane::setOctaveCorrectionSpeed (float speed)
{
    impl->content.speedStepper.setValue (static_cast<int> (std::lround (speed * 100.0f)), juce::dontSendNotification);
}

float SettingsPane::octaveCorrectionSpeed() const
{
    return static_cast<float> (impl->content.speedStepper.getValue()) / 100.0f;
}

void SettingsPane::setBassOctaveLock (bool on)
{
    impl->content.bassLockSwitch.setToggleState (on, juce::dontSendNotification);
    impl->content.updateBassLockEnablement();
}

bool SettingsPane::bassOctaveLock() const
{
    return impl->content.bassLockSwitch.getToggleState();
}

void SettingsPane::setBassLockOctave (int octave)
{
    impl->content.bassOctaveStepper.setValue (octave, juce::dontSendNotification);
}

int SettingsPane::bassLockOctave() const
{
    return impl->content.bassOctaveStepper.getValue();
}

void SettingsPane::setUpdater (mup::update::Updater& updater)
{
    impl->content.setUpdater (updater);
}

void SettingsPane::paint (juce::Graphics& g)
{
    g.fillAll (MUPColors::COLOR_WINDOW);
}

void SettingsPane::resized()
{
    impl->viewport.setBounds (getLocalBounds());
    const auto width = juce::jmax (1, getWidth());
    if (impl->content.getWidth() != width)
        impl->content.setSize (width, impl->content.getHeight());
}

void SettingsPane::lookAndFeelChanged()
{
    impl->content.reapplyColors();
    repaint();
}

} // namespace mup::ui
