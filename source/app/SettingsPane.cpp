/*
 * Wraps the settings content in a vertically scrolling viewport and forwards every content
 * callback to the pane's callback of the same name. The pane's getters and setters read and set
 * the content's controls directly. The private Impl owns both the content and the viewport; the
 * content is built in Impl's constructor and wired by build, which the pane's constructor calls at
 * once. Setters use dontSendNotification, so a control changes without any callback firing.
 */
#include "app/SettingsPane.h"

#include "app/SettingsContent.h"
#include "theme/MupDesign.h"

#include <cmath>

namespace mup::ui
{

namespace
{
/** A callback that calls `target` as it stands when it fires (nothing while it is empty). */
template <typename... Args>
std::function<void (Args...)> forwardTo (std::function<void (Args...)>& target)
{
    // The lambda captures the target by reference, so it sees an assignment made after wiring;
    // impl is declared after the callbacks, so it is destroyed first and no forwarder outlives its
    // target.
    return [&target] (Args... args) {
        // An empty target swallows the call, so the content may raise callbacks before the owner
        // assigns any.
        if (target)
            target (std::forward<Args> (args)...);
    };
}
} // namespace

struct SettingsPane::Impl
{
    explicit Impl (SynthCore& synth)
        : content (synth)
    {
    }

    void build (SettingsPane& pane)
    {
        // Each forwarder reads the pane's callback when it fires, so the owner may assign later.
        content.onUseJazzSymbolsChanged = forwardTo (pane.onUseJazzSymbolsChanged);
        content.onShowKeybindsChanged = forwardTo (pane.onShowKeybindsChanged);
        content.onAnimateFiguresChanged = forwardTo (pane.onAnimateFiguresChanged);
        content.onPreferredOctaveChanged = forwardTo (pane.onPreferredOctaveChanged);
        content.onOctaveCorrectionSpeedChanged = forwardTo (pane.onOctaveCorrectionSpeedChanged);
        content.onBassOctaveLockChanged = forwardTo (pane.onBassOctaveLockChanged);
        content.onKeybindsChanged = forwardTo (pane.onKeybindsChanged);
        content.onKeepPlayingOnScaleChangeChanged = forwardTo (pane.onKeepPlayingOnScaleChangeChanged);
        content.onUpdateChordOnScaleChangeChanged = forwardTo (pane.onUpdateChordOnScaleChangeChanged);
        content.onMidiAutoConnectInputChanged = forwardTo (pane.onMidiAutoConnectInputChanged);
        content.onMidiAutoConnectOutputChanged = forwardTo (pane.onMidiAutoConnectOutputChanged);
        content.onThemeSelected = forwardTo (pane.onThemeSelected);
        content.openThemeStudio = forwardTo (pane.openThemeStudio);

        // Only the vertical scroll bar is shown, since the pane's resized keeps the content as
        // wide as the pane.
        viewport.setScrollBarsShown (true, false, false, false);
        viewport.setScrollBarThickness (8);
        // False leaves ownership of the content with Impl; the viewport is declared after the
        // content, so it is destroyed first.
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
    // The stepper holds whole hundredths: a speed of 0.257 becomes lround(25.7) = 26 and reads
    // back as 0.26.
    impl->content.speedStepper.setValue (static_cast<int> (std::lround (speed * 100.0f)), juce::dontSendNotification);
}

float SettingsPane::octaveCorrectionSpeed() const
{
    return static_cast<float> (impl->content.speedStepper.getValue()) / 100.0f;
}

void SettingsPane::setBassOctaveLock (bool on)
{
    impl->content.bassLockSwitch.setToggleState (on, juce::dontSendNotification);
    // No notification is sent, so the bass-lock enablement is refreshed here to match the new
    // switch state.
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
    // The content takes the pane's width, at least 1 even when the pane is collapsed, and keeps
    // its own height for the viewport to scroll through.
    const auto width = juce::jmax (1, getWidth());
    if (impl->content.getWidth() != width)
        impl->content.setSize (width, impl->content.getHeight());
}

void SettingsPane::lookAndFeelChanged()
{
    // The content's colours are pushed again for the new look and feel before the pane repaints
    // its own fill.
    impl->content.reapplyColors();
    repaint();
}

} // namespace mup::ui
