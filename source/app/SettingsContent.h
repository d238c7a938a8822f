// The body of the Settings page: the cards "Theme", "Appearance", "MIDI", "Voicing & Audio",
// "Palette" and "Keybinds", the updates card and "Reset All Settings". Every control stores its
// own preference the moment it changes and then raises its callback; the theme alone is handed to
// the owner, which activates and saves it. Message thread only.
#pragma once

#include "app/KeybindEditorContent.h"
#include "ui/controls/RuledButton.h"
#include "ui/controls/SelectBox.h"
#include "ui/controls/SwitchToggle.h"
#include "ui/controls/ThemeSwatches.h"
#include "ui/controls/ValueStepper.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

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

class UpdatesCard;

class SettingsContent : public juce::Component
    , private juce::Timer
{
public:
    struct Card
    {
        juce::Rectangle<int> bounds;
        juce::String title;
    };

    static constexpr int kUpdatesCardHeight = 272;
    static constexpr int kRescanDelayMs = 100;

    explicit SettingsContent (SynthCore& synth);
    ~SettingsContent() override;

    // The page's callbacks (the pane forwards them to its own).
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
    std::function<void (const std::string& themeId)> onThemeSelected;

    /** Opens the theme studio for "Edit Theme": the origin, and what to call once the studio has
        applied an edited theme. "Edit Theme" does nothing while it is empty. */
    std::function<void (juce::Component& origin, std::function<void()> onApplied)> openThemeStudio;

    /** Every control from a fresh preference load; called once by the constructor. */
    void build();

    void setUpdater (mup::update::Updater& updater);
    UpdatesCard* getUpdatesCard() const { return updatesCard.get(); }

    void refreshThemeComboSelection();
    void refillThemeCombo();
    void updateFontCombo();
    void updateBassLockEnablement();
    void refreshDeviceList();
    void reapplyColors();

    /** What a confirmed "Reset All Settings" does (public for the owner's tests). */
    void resetAllSettings();

    const std::vector<Card>& getCards() const { return cards; }

    // The controls, in card order.
    SelectBox fontCombo;
    SwitchToggle jazzSwitch { juce::String() };
    SwitchToggle animateSwitch { juce::String() };
    SwitchToggle showKeybindsSwitch { juce::String() };
    SwitchToggle midiInSwitch { juce::String() };
    SwitchToggle midiOutSwitch { juce::String() };
    ValueStepper octaveStepper { ValueStepper::PlusMinus };
    ValueStepper speedStepper { ValueStepper::PlusMinus };
    SwitchToggle bassLockSwitch { juce::String() };
    ValueStepper bassOctaveStepper { ValueStepper::PlusMinus };
    SelectBox deviceCombo;
    SwitchToggle keepPlayingSwitch { juce::String() };
    SwitchToggle updateChordSwitch { juce::String() };

    SelectBox themeCombo; // never shown: the selection "Next Theme" steps through
    ThemeSwatches swatches;
    RuledButton nextThemeButton { "Next Theme" };
    RuledButton editThemeButton { "Edit Theme" };
    RuledButton refreshButton { "Refresh" };
    RuledButton saveKeybindsButton { "Save Keybinds" };
    RuledButton resetKeybindsButton { "Reset to Defaults" };
    RuledButton resetAllButton { "Reset All Settings" };

    KeybindEditorContent& keybindEditor() { return editor; }
    juce::Label* rowLabelFor (const juce::String& text);

    void resized() override;
    void paint (juce::Graphics& g) override;
    void lookAndFeelChanged() override;

private:
    struct Row
    {
        juce::Label* label = nullptr;
        std::vector<std::pair<juce::Component*, int>> controls; // from the right, with the width asked
    };

    void timerCallback() override;
    void wireHandlers();
    void layoutCard (juce::Rectangle<int> bounds, const juce::String& title, const std::vector<Row>& rows);
    void placeTitleButtons (juce::Rectangle<int> cardBounds, int stripHeight, RuledButton& right, RuledButton& left,
                            int gap);
    juce::Label& makeRowLabel (const juce::String& text, const juce::String& tooltip = {});
    void deviceChosen();
    void confirmResetAll();
    void saveKeybinds();
    void resetKeybinds();
    void keybindsEdited();

    KeybindEditorContent editor; // built before the controls
    SynthCore& synth;
    std::vector<std::unique_ptr<juce::Label>> rowLabels;
    std::unique_ptr<UpdatesCard> updatesCard;
    std::vector<Card> cards;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsContent)
};

} // namespace mup::ui
