// The shell's toolbar: page selector, volume, the play switches and the play mode, with the same
// setters (notification flag) and callbacks as the full application toolbar, so the main content
// wires it the same way.
#pragma once

#include "ui/browser/KeyScaleToolbar.h"
#include "ui/controls/RingKnob.h"
#include "ui/controls/SegmentedControl.h"
#include "ui/controls/SwitchToggle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace mup::app
{

class ShellToolbar : public juce::Component
{
public:
    // These are mode ids as passed to onPlayModeChange and setPlayModeId, not segment indices:
    // Toggle is segment 0 and Hold is segment 1.
    static constexpr int kToggleModeId = 1;
    static constexpr int kHoldModeId = 2;

    ShellToolbar();
    ~ShellToolbar() override;

    // Called with a whole percent from 0 to 100, after a user drag or from setVolumePercent with
    // notify.
    std::function<void (int percent)> onVolumeChange;
    std::function<void (bool)> onLegatoChange;
    std::function<void (bool)> onPortamentoChange;
    std::function<void (bool)> onMidiBassChange;
    std::function<void (bool)> onShowKeybindsChange;
    std::function<void (bool)> onUseFlatsChange;
    std::function<void (int modeId)> onPlayModeChange;
    std::function<void (int index)> onTabSelected;
    // Takes no arguments. It fires on Root Bass or play-mode changes, from the user or from the
    // setters, whether or not they notify.
    std::function<void()> onPlayStateChanged;
    std::function<void (bool)> onRandomVelocityChange;

    // Applies each value through its own setter, in order. Random velocity is not part of it.
    void setState (int volume, bool legato, bool glide, bool rootBass, bool showKeybinds, bool flats, int playModeId,
                   bool notify);
    void setVolumePercent (int percent, bool notify);
    void setLegato (bool value, bool notify);
    void setPortamento (bool value, bool notify);
    void setRandomVelocity (bool value, bool notify);
    void setMidiBass (bool value, bool notify);
    void setUseFlats (bool value, bool notify);
    void setPlayModeId (int playModeId, bool notify);
    void setShowKeybinds (bool value, bool notify);
    void setMuted (bool muted);
    void setBeatPulse (bool on);
    /** Hosts a chord tab's key bar (hidden until shown). */
    void addKeyToolbar (ui::KeyScaleToolbar& bar);
    /** Shows that hosted bar and hides the others. */
    void showKeyToolbar (ui::KeyScaleToolbar* bar);
    // Null until showKeyToolbar has been given a bar.
    ui::KeyScaleToolbar* shownKeyToolbar() const noexcept { return shownKeyBar; }
    void setTabs (const juce::StringArray& captions);
    void setCurrentTab (int index);

    int volumePercent() const;
    bool legato() const { return legatoSwitch.getToggleState(); }
    bool portamento() const { return glideSwitch.getToggleState(); }
    bool randomVelocity() const { return randomVelocitySwitch.getToggleState(); }
    bool midiBass() const { return rootBassSwitch.getToggleState(); }
    bool useFlats() const { return flatsSwitch.getToggleState(); }
    // Maps the selected segment back to an id: segment 0 is Toggle and anything else is Hold.
    int playModeId() const { return playMode.getSelectedIndex() == 0 ? kToggleModeId : kHoldModeId; }
    bool showKeybinds() const { return keyHints; }
    bool isMuted() const { return muted; }
    // An index into the captions last passed to setTabs.
    int currentTab() const { return pages.getSelectedIndex(); }

    int naturalWidth() const;
    // Static, because it depends only on fixed row sizes and the full key bar height, not on which
    // bar is shown.
    static int naturalHeight();

    void paint (juce::Graphics& g) override;
    void resized() override;

    ui::SegmentedControl pages;
    ui::RingKnob volumeKnob { "Volume" };
    ui::SwitchToggle legatoSwitch { "Legato" };
    ui::SwitchToggle glideSwitch { "Glide" };
    ui::SwitchToggle rootBassSwitch { "Root Bass" };
    ui::SwitchToggle flatsSwitch { "Flats" };
    ui::SwitchToggle randomVelocitySwitch { "Rand. Velocity" };
    ui::SegmentedControl playMode { juce::StringArray { "Toggle", "Hold" }, 1 };

private:
    void setSwitch (ui::SwitchToggle& toggle, bool value, bool notify, const std::function<void (bool)>& callback);
    void refreshKeybindTexts();

    // Non-owning pointers to the hosted bars, in the order added; each is also a child component.
    std::vector<ui::KeyScaleToolbar*> keyBars;
    ui::KeyScaleToolbar* shownKeyBar = nullptr;
    // Starts true, so key hints show until setShowKeybinds (false) is called.
    bool keyHints = true;
    bool muted = false;
    // Raised while the toolbar changes its own controls, so their handlers skip the user
    // callbacks.
    bool updating = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShellToolbar)
};

} // namespace mup::app
