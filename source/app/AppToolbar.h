// The bar across the top of the MUP Chords window: two stacked cards with the wordmark, the page
// selector, the hosted key and scale selects, the beat dot and the volume knob on top, and the
// hosted key bar with Toggle/Hold, Legato, Glide and Flats below. It also owns the "Sound" preset
// bar (shown by the Sound page) and keeps two hidden switches whose settings other pages show.
// It holds no engine: user actions leave through callbacks, programmatic changes arrive through
// setters with a notify flag. Message thread only.
#pragma once

#include "app/SoundPresetBar.h"
#include "synth/dsp/DspTypes.h"
#include "ui/controls/RingKnob.h"
#include "ui/controls/SegmentedControl.h"
#include "ui/controls/SwitchToggle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace mup::ui
{

class KeyScaleToolbar;

class AppToolbar : public juce::Component
    , public juce::ChangeListener
{
public:
    static constexpr int kNaturalHeight = 148;

    using PlayMode = mup::dsp::PlaybackMode;

    /** Everything `setState` shows at once; the defaults are the bar's look before anything is set. */
    struct State
    {
        int volume = 75;
        bool legato = true;
        bool glide = false;
        bool rootBass = true;
        bool showKeybinds = true;
        bool flats = true;
        /** Toggle shows as Toggle, every other mode as Hold. */
        PlayMode playMode = PlayMode::Toggle;
    };

    AppToolbar();
    ~AppToolbar() override;

    std::function<void (int percent)> onVolumeChange;
    std::function<void (bool)> onLegatoChange;
    std::function<void (bool)> onPortamentoChange;
    std::function<void (const juce::String& name)> onPresetSelected;
    std::function<void()> onSavePreset;
    std::function<void (const juce::String& name)> onDeletePreset;
    std::function<void (bool)> onRandomVelocityChange;
    std::function<void (bool)> onMidiBassChange;
    std::function<void (bool)> onShowKeybindsChange; // never raised here; a slot for the owner
    std::function<void (bool)> onUseFlatsChange;
    std::function<void (PlayMode)> onPlayModeChange;
    std::function<void()> onToolbarChanged;
    std::function<void()> onPlayStateChanged;
    std::function<void (int index)> onTabSelected;

    //==============================================================================
    void setState (const State& state, bool notify);
    /** The same with the play mode as an id (1 Toggle, 2 Hold; see `setPlayModeId`). */
    void setState (int volume, bool legato, bool glide, bool rootBass, bool showKeybinds, bool flats, int playModeId,
                   bool notify);
    void setVolumePercent (int percent, bool notify);
    void setLegato (bool value, bool notify);
    void setPortamento (bool value, bool notify);
    void setRandomVelocity (bool value, bool notify);
    void setMidiBass (bool value, bool notify);
    void setUseFlats (bool value, bool notify);
    /** Toggle shows as Toggle, every other mode as Hold. */
    void setPlayMode (PlayMode mode, bool notify);
    /** Play mode ids: 1 Toggle, 2 Hold. 0 or 1 selects Toggle, any id above 1 Hold. */
    void setPlayModeId (int playModeId, bool notify);
    void setShowKeybinds (bool value, bool notify);
    void setMuted (bool shouldMute);
    void setBeatPulse (bool lit);

    void setTabs (const juce::StringArray& captions);
    void setCurrentTab (int index);

    void addKeyToolbar (KeyScaleToolbar& bar);
    void showKeyToolbar (KeyScaleToolbar* bar);
    KeyScaleToolbar* currentKeyToolbar() const { return currentKeyBar; }

    void setPresets (const juce::StringArray& names, const juce::String& selected);
    void setPresetControlsEnabled (bool saveEnabled, bool deleteEnabled);

    int volumePercent() const;
    bool legato() const { return legatoToggle.getToggleState(); }
    bool portamento() const { return glideToggle.getToggleState(); }
    bool randomVelocity() const { return randomVelocityToggle.getToggleState(); }
    bool midiBass() const { return rootBassToggle.getToggleState(); }
    bool useFlats() const { return accidentalToggle.getToggleState(); }
    PlayMode playMode() const;
    /** 1 while Toggle is selected, 2 while Hold is. */
    int playModeId() const;
    bool getShowKeybinds() const { return showKeybinds; }
    bool isMuted() const { return muted; }
    bool beatPulseLit() const { return beatPulse; }
    juce::String selectedPresetName() const { return presetCombo->getText(); }

    void refreshKeybindTexts();
    void showPlayState();
    void notifyToolbarChanged();

    int naturalHeight() const { return kNaturalHeight; }
    int naturalWidth() const;
    int wordmarkWidth() const;
    juce::Rectangle<int> cardBounds() const;
    juce::Rectangle<int> stripBounds() const;
    juce::Rectangle<int> wordmarkBounds() const { return wordmarkArea; }
    juce::Rectangle<int> beatDotBounds() const { return beatArea; }
    juce::Rectangle<int> dividerBounds() const { return dividerArea; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    void layoutControls();
    void volumeMoved();
    void switchClicked (SwitchToggle& toggle, const std::function<void (bool)>& callback);
    void playModePicked();
    void presetPicked();
    void deleteAsked();
    void raisePlayStateChanged();

    bool muted = false;
    double volumeBeforeMute = 75.0;
    bool updating = false;
    bool showKeybinds = true;
    juce::Rectangle<int> wordmarkArea, beatArea, dividerArea;

public:
    // The child controls; none takes the keyboard focus, so shortcuts keep reaching the owner.
    SegmentedControl tabSelector { juce::StringArray { "Chords" }, 0 };
    RingKnob volumeSlider { "Volume" };
    SwitchToggle legatoToggle { "Legato" };
    SwitchToggle glideToggle { "Glide" };
    SoundPresetBar presetBar;
    PresetCombo* const presetCombo = &presetBar.presetCombo;
    RuledButton* const presetSave = &presetBar.presetSave;
    RuledButton* const presetDelete = &presetBar.presetDelete;
    SwitchToggle randomVelocityToggle { "Rand. Velocity" };
    SwitchToggle rootBassToggle { "Root Bass" };
    SegmentedControl playModeControl { juce::StringArray { "Toggle", "Hold" }, 0 };
    SwitchToggle accidentalToggle { "Flats" };

private:
    bool beatPulse = false;
    std::vector<KeyScaleToolbar*> keyBars;
    KeyScaleToolbar* currentKeyBar = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppToolbar)
};

} // namespace mup::ui
