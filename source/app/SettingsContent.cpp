/*
 * Builds and lays out the Settings page. Controls read their start values from the stored
 * preferences; each change is written back at once and reported through a hook. resized stacks
 * titled cards for theme, appearance, MIDI, voicing and audio, palette and keybinds, plus an
 * optional updates card, and paint draws those cards behind the controls. Row labels are found
 * again by their text during layout, so the strings given to makeRowLabel and to resized must
 * match. Device rescans are deferred through the timer, and reset-all deletes the preference and
 * keybind files, then pushes the resulting values through every hook.
 */
#include "app/SettingsContent.h"

#include "persistence/KeybindMap.h"
#include "persistence/Prefs.h"
#include "platform/Dialogs.h"
#include "synth/SynthCore.h"
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "ui/controls/CardFrame.h"
#include "update/UpdatesCard.h"

#include <cmath>

namespace mup::ui
{

namespace
{

// These are the outer margin and the card's inner padding; kMargin + kInset = 30 is the x at which
// the swatches and the keybind editor start.
constexpr int kMargin = 16;
constexpr int kInset = 14;
// Each row is 32 high with 6 between rows, and controls within one row sit 8 apart.
constexpr int kRowHeight = 32;
constexpr int kRowGap = 6;
constexpr int kControlGap = 8;
// After 14 of padding on each side and a 40 title strip, a 214 card has 146 left. That fits four
// 32-high rows with three 6 gaps, and the last gap is clipped to zero.
constexpr int kRowCardHeight = 214;
constexpr int kVoicingCardHeight = 214; // max(176, 38 x 4 + 62): four rows

// Each store loads the whole map, replaces one key and saves the map again.
void storePref (const std::string& key, mup::PrefValue value)
{
    auto prefs = mup::prefsLoad();
    prefs[key] = std::move (value);
    mup::prefsSave (prefs);
}

// The stored value is returned only if the key is present and holds exactly type T. A key stored
// under another type, such as an int where a bool is asked for, gives the fallback.
template <typename T>
T prefOr (const mup::PrefsMap& prefs, const std::string& key, T fallback)
{
    const auto found = prefs.find (key);
    if (found != prefs.end())
        if (const auto* value = std::get_if<T> (&found->second))
            return *value;
    return fallback;
}

/** A stored speed 0..1 (integer or floating) as the stepper's percent; the fallback otherwise. */
int speedPercent (const mup::PrefsMap& prefs, int fallback)
{
    // Both an int and a double are accepted. For example, 0.25 becomes 25 and an int 1 becomes
    // 100, and anything outside 0..1 is clamped to 0..100.
    const auto found = prefs.find ("octave_correction_speed");
    if (found == prefs.end())
        return fallback;
    if (const auto* i = std::get_if<int> (&found->second))
        return juce::jlimit (0, 100, static_cast<int> (std::lround (*i * 100.0)));
    if (const auto* d = std::get_if<double> (&found->second))
        return juce::jlimit (0, 100, static_cast<int> (std::lround (static_cast<float> (*d) * 100.0f)));
    return fallback;
}

// Sets the switch without notification, so its onClick does not run and nothing is stored.
void setToggle (SwitchToggle& toggle, bool on)
{
    toggle.setToggleState (on, juce::dontSendNotification);
}

} // namespace

// The keybind editor is rebuilt before the other controls are built.
SettingsContent::SettingsContent (SynthCore& synthCore)
    : synth (synthCore)
{
    editor.rebuild();
    build();
}

// Cancels any pending device rescan.
SettingsContent::~SettingsContent()
{
    stopTimer();
}

// rowLabels owns the label. The reference stays valid as the vector grows, because each label sits
// behind its own unique_ptr.
juce::Label& SettingsContent::makeRowLabel (const juce::String& text, const juce::String& tooltip)
{
    auto label = std::make_unique<juce::Label> (text, text);
    label->setFont (getDefaultFont (13.0f).boldened());
    label->setColour (juce::Label::textColourId, MUPColors::COLOR_TEXT);
    label->setJustificationType (juce::Justification::centredLeft);
    // A label that explains itself keeps the mouse, or its tooltip could never show.
    label->setTooltip (tooltip);
    // A label without a tooltip lets clicks pass through.
    label->setInterceptsMouseClicks (tooltip.isNotEmpty(), false);
    rowLabels.push_back (std::move (label));
    return *rowLabels.back();
}

// This is an exact text match. An unmatched text gives nullptr, and layoutCard then places that
// row's controls without a label.
juce::Label* SettingsContent::rowLabelFor (const juce::String& text)
{
    for (auto& label : rowLabels)
        if (label->getText() == text)
            return label.get();
    return nullptr;
}

// Reads the preferences once and seeds every control from them without notifications, then wires
// the handlers and adds the children.
void SettingsContent::build()
{
    const auto prefs = mup::prefsLoad();

    // Theme.
    refillThemeCombo();
    themeCombo.setWantsKeyboardFocus (false);
    swatches.setColumns (4);
    nextThemeButton.setTooltip ("Switch to the next theme");
    editThemeButton.setTooltip ("Edit theme colours");

    // Appearance.
    makeRowLabel ("Font");
    // Only these two families are offered; updateFontCombo selects whichever one matches the
    // current app font.
    fontCombo.addItem ("DejaVu Sans", 1);
    fontCombo.addItem ("Lucida Grande", 2);
    updateFontCombo();

    makeRowLabel ("Jazz Symbols");
    setToggle (jazzSwitch, prefOr (prefs, "use_jazz_symbols", false));
    jazzSwitch.setTooltip (juce::String::fromUTF8 ("Use jazz chord symbols (\xe2\x88\x92, \xe2\x96\xb3, \xc3\xb8, etc.)")
                           + mup::KeybindMap::instance().keyHintSuffix ("jazz_symbols"));

    makeRowLabel ("Animate Laser Graphs");
    setToggle (animateSwitch, mup::prefsAnimateLaserGraphs (prefs));
    animateSwitch.setTooltip ("Turn the interval figures in the chord band");

    makeRowLabel ("Show Keybinds");
    setToggle (showKeybindsSwitch, prefOr (prefs, "show_keybinds", true));
    showKeybindsSwitch.setTooltip ("Show keyboard shortcut labels on chord cells");

    // MIDI.
    const juce::String inTip = "When only one MIDI input device is connected, connect to it automatically";
    const juce::String outTip = "When only one MIDI output device is connected, connect to it automatically";
    makeRowLabel ("Auto-connect Input", inTip);
    setToggle (midiInSwitch, prefOr (prefs, "midi_auto_input", true));
    midiInSwitch.setTooltip (inTip);
    makeRowLabel ("Auto-connect Output", outTip);
    setToggle (midiOutSwitch, prefOr (prefs, "midi_auto_output", true));
    midiOutSwitch.setTooltip (outTip);

    // Voicing & Audio.
    makeRowLabel ("Preferred Octave");
    // Both octave steppers run 0..8, while the speed stepper shows whole percent and stores a
    // fraction.
    octaveStepper.setRange (0, 8);
    octaveStepper.setValue (prefOr (prefs, "preferred_octave", 4), juce::dontSendNotification);

    makeRowLabel ("Correction Speed");
    speedStepper.setRange (0, 100);
    speedStepper.setFormatter ([] (int v) { return juce::String (v) + "%"; });
    speedStepper.setValue (speedPercent (prefs, 50), juce::dontSendNotification);

    makeRowLabel ("Lock Bass Octave");
    setToggle (bassLockSwitch, prefOr (prefs, "bass_octave_lock", false));
    bassLockSwitch.setTooltip ("Force the added MIDI bass note to a fixed octave");
    bassOctaveStepper.setRange (0, 8);
    bassOctaveStepper.setValue (prefOr (prefs, "bass_lock_octave", 2), juce::dontSendNotification);
    // Applied after both bass values are set, so the octave stepper starts disabled when the lock
    // is off.
    updateBassLockEnablement();

    makeRowLabel ("Output Device");
    deviceCombo.setTooltip ("Select the audio output device");
    deviceCombo.setWantsKeyboardFocus (false);
    refreshButton.setTooltip ("Scan for audio output devices");
    refreshButton.setWantsKeyboardFocus (false);
    refreshDeviceList();

    // Palette.
    makeRowLabel ("Keep Playing on Scale Change");
    setToggle (keepPlayingSwitch, prefOr (prefs, "keep_playing_on_scale_change", false));
    keepPlayingSwitch.setTooltip ("When on, changing key or scale does not stop playback");
    const juce::String updateTip = "When on, changing scale updates the current chord (only has effect when Keep "
                                   "Playing is on)";
    makeRowLabel ("Update Chord on Scale Change", updateTip);
    setToggle (updateChordSwitch, prefOr (prefs, "update_chord_on_scale_change", true));
    updateChordSwitch.setTooltip (updateTip);

    resetAllButton.setTooltip ("Delete preferences and keybinds, restoring factory defaults");

    // Handlers are attached only after every start value is in place.
    wireHandlers();

    for (auto& label : rowLabels)
        addAndMakeVisible (*label);
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &fontCombo, &jazzSwitch, &animateSwitch, &showKeybindsSwitch, &midiInSwitch, &midiOutSwitch,
             &octaveStepper, &speedStepper, &bassLockSwitch, &bassOctaveStepper, &deviceCombo, &keepPlayingSwitch,
             &updateChordSwitch, &swatches, &nextThemeButton, &editThemeButton, &refreshButton, &saveKeybindsButton,
             &resetKeybindsButton, &resetAllButton })
        addAndMakeVisible (c);
    // The theme combo is added hidden. It still holds the theme list that the next-theme button
    // cycles through, and its onChange reports the pick.
    addChildComponent (themeCombo);
    addAndMakeVisible (editor);
}

void SettingsContent::wireHandlers()
{
    // Each switch handler stores its key and then calls its hook. The hook is read through the
    // reference at click time, so hooks assigned after construction still fire.
    auto switchHandler = [this] (SwitchToggle& toggle, const char* key, std::function<void (bool)>& callback) {
        // The toggle and the hook are captured by reference to members of this page; the key is a
        // string literal.
        toggle.onClick = [&toggle, key, &callback] {
            const auto on = toggle.getToggleState();
            storePref (key, on);
            if (callback)
                callback (on);
        };
    };
    switchHandler (jazzSwitch, "use_jazz_symbols", onUseJazzSymbolsChanged);
    switchHandler (animateSwitch, "animate_laser_graphs", onAnimateFiguresChanged);
    switchHandler (showKeybindsSwitch, "show_keybinds", onShowKeybindsChanged);
    switchHandler (midiInSwitch, "midi_auto_input", onMidiAutoConnectInputChanged);
    switchHandler (midiOutSwitch, "midi_auto_output", onMidiAutoConnectOutputChanged);
    switchHandler (keepPlayingSwitch, "keep_playing_on_scale_change", onKeepPlayingOnScaleChangeChanged);
    switchHandler (updateChordSwitch, "update_chord_on_scale_change", onUpdateChordOnScaleChangeChanged);

    octaveStepper.onChange = [this] (int octave) {
        storePref ("preferred_octave", octave);
        if (onPreferredOctaveChanged)
            onPreferredOctaveChanged (octave);
    };
    speedStepper.onChange = [this] (int percent) {
        // Percent becomes a fraction: 50 is stored as 0.5 and passed on as 0.5f.
        const auto speed = static_cast<float> (percent) / 100.0f;
        storePref ("octave_correction_speed", static_cast<double> (speed));
        if (onOctaveCorrectionSpeedChanged)
            onOctaveCorrectionSpeedChanged (speed);
    };
    bassLockSwitch.onClick = [this] {
        // Enablement is updated first, and the hook then gets the lock state together with the
        // stepper's current octave.
        updateBassLockEnablement();
        const auto on = bassLockSwitch.getToggleState();
        storePref ("bass_octave_lock", on);
        if (onBassOctaveLockChanged)
            onBassOctaveLockChanged (on, bassOctaveStepper.getValue());
    };
    // The octave is stored and reported even while the lock is off, with the lock flag alongside
    // it.
    bassOctaveStepper.onChange = [this] (int octave) {
        storePref ("bass_lock_octave", octave);
        if (onBassOctaveLockChanged)
            onBassOctaveLockChanged (bassLockSwitch.getToggleState(), octave);
    };

    fontCombo.onChange = [this] {
        const auto family = fontCombo.getText();
        // An empty text means nothing is selected, so nothing changes.
        if (family.isEmpty())
            return;
        MupDesign::setAppFont (family.toStdString());
        // Fonts are refreshed across the whole window, and only once the page is on screen.
        if (getPeer() != nullptr)
            refreshFonts (*getTopLevelComponent());
    };

    swatches.onPick = [this] (const std::string& themeId) {
        if (onThemeSelected)
            onThemeSelected (themeId);
        // After the hook has run, the combo and the swatches are brought back in line with the
        // active theme.
        refreshThemeComboSelection();
    };
    nextThemeButton.onClick = [this] {
        const auto count = themeCombo.getNumItems();
        if (count == 0)
            return;
        // Ids are 1-based, so selected % count + 1 moves to the next theme and wraps. With 5
        // themes, id 5 goes to 1, and no selection (0) also goes to 1. The synchronous
        // notification runs themeCombo.onChange at once.
        const auto selected = juce::jmax (0, themeCombo.getSelectedId());
        themeCombo.setSelectedId ((selected % count) + 1, juce::sendNotificationSync);
    };
    themeCombo.onChange = [this] {
        const auto id = themeCombo.getSelectedId();
        const auto& themes = MupDesign::allThemes();
        // Ids outside 1 to the number of themes are ignored; id n picks theme n − 1.
        if (id >= 1 && id <= static_cast<int> (themes.size()) && onThemeSelected)
            onThemeSelected (themes[static_cast<std::size_t> (id - 1)].id);
    };
    editThemeButton.onClick = [this] {
        if (! openThemeStudio)
            return;
        // The callback may run after this page has gone, so it checks a SafePointer before
        // refilling the theme list, recolouring and laying out again.
        openThemeStudio (*this, [safeThis = juce::Component::SafePointer<SettingsContent> (this)] {
            if (safeThis == nullptr)
                return;
            safeThis->refillThemeCombo();
            safeThis->reapplyColors();
            safeThis->resized();
        });
    };

    deviceCombo.onChange = [this] { deviceChosen(); };
    refreshButton.onClick = [this] {
        // The button stays disabled until timerCallback has rescanned and refilled the list.
        refreshButton.setEnabled (false);
        startTimer (kRescanDelayMs);
    };

    editor.onChanged = [this] { keybindsEdited(); };
    saveKeybindsButton.onClick = [this] { saveKeybinds(); };
    resetKeybindsButton.onClick = [this] { resetKeybinds(); };
    resetAllButton.onClick = [this] { confirmResetAll(); };
}

//==============================================================================
void SettingsContent::refillThemeCombo()
{
    // Cleared without notification, so refilling reports no theme pick; each item id is its theme
    // index + 1.
    themeCombo.clear (juce::dontSendNotification);
    int id = 1;
    for (const auto& theme : MupDesign::allThemes())
        themeCombo.addItem (juce::String (theme.name), id++);
    refreshThemeComboSelection();
}

void SettingsContent::refreshThemeComboSelection()
{
    // If the active id matches no theme, the previous selection stays as it was.
    const auto active = MupDesign::activeThemeId();
    const auto& themes = MupDesign::allThemes();
    for (std::size_t i = 0; i < themes.size(); ++i)
        if (themes[i].id == active)
        {
            themeCombo.setSelectedId (static_cast<int> (i) + 1, juce::dontSendNotification);
            swatches.repaint();
            return;
        }
}

void SettingsContent::updateFontCombo()
{
    // If the app font is not in the list, the selection is left unchanged.
    const juce::String family (std::string (MupDesign::appFont()));
    for (int i = 0; i < fontCombo.getNumItems(); ++i)
        if (fontCombo.getItemText (i) == family)
        {
            fontCombo.setSelectedItemIndex (i, juce::dontSendNotification);
            return;
        }
}

void SettingsContent::updateBassLockEnablement()
{
    const auto on = bassLockSwitch.getToggleState();
    bassOctaveStepper.setEnabled (on);
    // A disabled octave stepper is also drawn at half opacity.
    bassOctaveStepper.setAlpha (on ? 1.0f : 0.5f);
}

// Runs on look-and-feel changes and after the theme editor closes, so labels take the current text
// colour.
void SettingsContent::reapplyColors()
{
    for (auto& label : rowLabels)
        label->setColour (juce::Label::textColourId, MUPColors::COLOR_TEXT);
    refreshThemeComboSelection();
    updateFontCombo();
    repaint();
}

void SettingsContent::lookAndFeelChanged()
{
    reapplyColors();
}

//==============================================================================
void SettingsContent::refreshDeviceList()
{
    // Cleared without notification and refilled with ids of index + 1, so a current index of −1
    // asks for id 0.
    deviceCombo.clear (juce::dontSendNotification);
    const auto names = synth.getDeviceNames();
    const auto current = synth.getCurrentDeviceIndex();
    for (int i = 0; i < names.size(); ++i)
        deviceCombo.addItem (names[i], i + 1);
    deviceCombo.setSelectedId (current + 1, juce::dontSendNotification);
}

void SettingsContent::deviceChosen()
{
    const auto index = deviceCombo.getSelectedItemIndex();
    // A negative index means no item is selected.
    if (index < 0)
        return;
    if (! synth.setDevice (index))
    {
        // The engine is back on the device it had; show that one again and remember nothing.
        refreshDeviceList();
        return;
    }
    // The first entry is stored as system_default, and any other device by its name rather than
    // its index.
    storePref ("audio_device", index == 0 ? std::string ("system_default") : deviceCombo.getText().toStdString());
}

void SettingsContent::timerCallback()
{
    // This is a one-shot: the timer is stopped before the rescan so it does not repeat.
    stopTimer();
    synth.rescanDevices();
    refreshDeviceList();
    refreshButton.setEnabled (true);
}

//==============================================================================
void SettingsContent::keybindsEdited()
{
    // The primary look marks the save button as having unsaved edits.
    saveKeybindsButton.setPrimary (true);
    saveKeybindsButton.repaint();
    if (onKeybindsChanged)
        onKeybindsChanged();
}

void SettingsContent::saveKeybinds()
{
    std::string failure;
    if (! mup::KeybindMap::instance().saveToFile (&failure))
    {
        // The bindings stay in effect and the button keeps asking to be pressed.
        const auto path = mup::KeybindMap::keybindsFilePath();
        // An empty path means no settings folder was found; otherwise the message shows the path
        // and the write failure text.
        const juce::String why = path.empty()
                                     ? juce::String ("There is no folder for settings: the home folder is not set.")
                                     : "The file " + juce::String (path) + " could not be written: "
                                           + juce::String (failure) + ".";
        mup::platform::dialogs().showMessage (mup::platform::MessageKind::Warning, "Save Keybinds",
                                              why + "\nThe new keys work until MUP Chords quits.");
        return;
    }
    // The button loses its primary look only after a successful write.
    saveKeybindsButton.setPrimary (false);
    saveKeybindsButton.repaint();
    if (onKeybindsChanged)
        onKeybindsChanged();
}

void SettingsContent::resetKeybinds()
{
    // Keybinds return to their defaults and the editor's key texts are refreshed to match.
    mup::KeybindMap::instance().resetAll();
    editor.refreshKeyTexts();
    saveKeybindsButton.setPrimary (false);
    saveKeybindsButton.repaint();
    if (onKeybindsChanged)
        onKeybindsChanged();
}

void SettingsContent::confirmResetAll()
{
    // The dialog answers later. Button index 1 is Reset, and the SafePointer skips the reset if
    // the page has gone meanwhile.
    mup::platform::dialogs().ask (
        mup::platform::MessageKind::Warning, "Reset All Settings",
        "This deletes all preferences and custom keybinds.\n"
        "Keybinds and the settings on this page return to their defaults at once. The theme, the font, the "
        "audio device, the sound and the other pages keep their current state until MUP Chords starts "
        "again.\n\nContinue?",
        { "Cancel", "Reset" }, [safeThis = juce::Component::SafePointer<SettingsContent> (this)] (int button) {
            if (button == 1 && safeThis != nullptr)
                safeThis->resetAllSettings();
        });
}

void SettingsContent::resetAllSettings()
{
    // Pending preference writes are flushed before the file is deleted.
    mup::prefsFlush();
    const juce::File prefsFile { juce::String (mup::prefsPath()) };
    // An empty path is never deleted, and a missing file is skipped.
    if (prefsFile.getFullPathName().isNotEmpty() && prefsFile.existsAsFile())
        prefsFile.deleteFile();
    const auto keybindsPath = mup::KeybindMap::keybindsFilePath();
    if (! keybindsPath.empty())
    {
        const juce::File keybindsFile { juce::String (keybindsPath) };
        if (keybindsFile.existsAsFile())
            keybindsFile.deleteFile();
    }

    // Preferences are loaded again after the deletion, and each control is reset from them,
    // falling back to the defaults written here.
    const auto prefs = mup::prefsLoad();
    setToggle (jazzSwitch, prefOr (prefs, "use_jazz_symbols", false));
    octaveStepper.setValue (prefOr (prefs, "preferred_octave", 3), juce::dontSendNotification);
    speedStepper.setValue (speedPercent (prefs, 25), juce::dontSendNotification);
    // Every control of the page shows what a fresh start would show.
    setToggle (showKeybindsSwitch, prefOr (prefs, "show_keybinds", true));
    setToggle (animateSwitch, mup::prefsAnimateLaserGraphs (prefs));
    setToggle (bassLockSwitch, prefOr (prefs, "bass_octave_lock", false));
    bassOctaveStepper.setValue (prefOr (prefs, "bass_lock_octave", 2), juce::dontSendNotification);
    updateBassLockEnablement();

    updateFontCombo();
    if (getPeer() != nullptr)
        refreshFonts (*getTopLevelComponent());

    setToggle (keepPlayingSwitch, prefOr (prefs, "keep_playing_on_scale_change", true));
    setToggle (updateChordSwitch, prefOr (prefs, "update_chord_on_scale_change", true));

    mup::KeybindMap::instance().resetAll();
    editor.refreshKeyTexts();
    saveKeybindsButton.setPrimary (false);
    saveKeybindsButton.repaint();

    // Every hook is then raised with the value now shown, so the rest of the app follows the page.
    if (onKeybindsChanged)
        onKeybindsChanged();
    if (onUseJazzSymbolsChanged)
        onUseJazzSymbolsChanged (jazzSwitch.getToggleState());
    if (onPreferredOctaveChanged)
        onPreferredOctaveChanged (octaveStepper.getValue());
    if (onOctaveCorrectionSpeedChanged)
        onOctaveCorrectionSpeedChanged (static_cast<float> (speedStepper.getValue()) / 100.0f);
    if (onKeepPlayingOnScaleChangeChanged)
        onKeepPlayingOnScaleChangeChanged (keepPlayingSwitch.getToggleState());
    if (onUpdateChordOnScaleChangeChanged)
        onUpdateChordOnScaleChangeChanged (updateChordSwitch.getToggleState());
    if (onShowKeybindsChanged)
        onShowKeybindsChanged (showKeybindsSwitch.getToggleState());
    if (onAnimateFiguresChanged)
        onAnimateFiguresChanged (animateSwitch.getToggleState());
    if (onBassOctaveLockChanged)
        onBassOctaveLockChanged (bassLockSwitch.getToggleState(), bassOctaveStepper.getValue());

    // The MIDI auto-connect switches are reset and reported last.
    setToggle (midiInSwitch, prefOr (prefs, "midi_auto_input", true));
    setToggle (midiOutSwitch, prefOr (prefs, "midi_auto_output", true));
    if (onMidiAutoConnectInputChanged)
        onMidiAutoConnectInputChanged (midiInSwitch.getToggleState());
    if (onMidiAutoConnectOutputChanged)
        onMidiAutoConnectOutputChanged (midiOutSwitch.getToggleState());
}

//==============================================================================
void SettingsContent::setUpdater (mup::update::Updater& updater)
{
    // A second call replaces the previous updates card; the old one is removed as a child before
    // the new one takes its place.
    if (updatesCard != nullptr)
        removeChildComponent (updatesCard.get());
    updatesCard = std::make_unique<UpdatesCard> (updater);
    // Quit requests go to the running application, if there is one.
    updatesCard->onQuitRequested = [] {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    };
    addAndMakeVisible (*updatesCard);
    // Lays out again so the new card gets its bounds and the reset button moves below it.
    resized();
}

//==============================================================================
void SettingsContent::placeTitleButtons (juce::Rectangle<int> cardBounds, int stripHeight, RuledButton& right,
                                         RuledButton& left, int gap)
{
    // Buttons are 28 high and centred vertically in the title strip. They are placed right to
    // left, starting with the right button.
    const auto y = cardBounds.getY() + kInset + (stripHeight - 28) / 2;
    auto roomRight = cardBounds.getRight() - kInset;
    auto room = juce::jmax (0, cardBounds.getWidth() - 2 * kInset);
    for (auto* button : { &right, &left })
    {
        const auto natural = button->naturalWidth();
        // For example, a card 400 wide leaves 372. A right button 80 wide ends 14 from the card's
        // right edge, and then 80 plus a 10 gap come off, leaving 282 for the left button.
        if (natural <= room)
            button->setBounds (roomRight - natural, y, natural, 28);
        else // too little room: keep the natural width, centred on what is left
            button->setBounds (roomRight - room / 2 - natural / 2, y, natural, 28);
        // Room never drops below zero, because each button and gap takes at most the room that is
        // left.
        const auto used = juce::jmin (room, natural);
        roomRight -= used;
        room -= used;
        const auto g = juce::jmin (room, gap);
        roomRight -= g;
        room -= g;
    }
}

void SettingsContent::layoutCard (juce::Rectangle<int> bounds, const juce::String& title, const std::vector<Row>& rows)
{
    // Every card is recorded for painting, even one with no rows.
    cards.push_back ({ bounds, title });
    if (rows.empty())
        return;

    auto area = bounds.reduced (kInset);
    // A card smaller than its padding is clamped to zero size.
    if (area.getWidth() < 0 || area.getHeight() < 0)
        area = area.withSize (juce::jmax (0, area.getWidth()), juce::jmax (0, area.getHeight()));
    // The title takes 40, or less on a card under 68 high.
    area.removeFromTop (juce::jmax (0, juce::jmin (bounds.getHeight() - 28, 40)));

    for (const auto& row : rows)
    {
        auto rowArea = area.removeFromTop (juce::jmin (kRowHeight, area.getHeight()));
        area.removeFromTop (juce::jmin (kRowGap, area.getHeight()));
        // Controls are placed right to left in the order given, so the first one listed sits at
        // the far right. The label takes whatever is left on the left.
        for (const auto& [control, asked] : row.controls)
        {
            // A control never gets more than half of what remains of the row; in a 448-wide row, a
            // control asking for 240 gets 224.
            const auto slotWidth = juce::jmin (asked, rowArea.getWidth() / 2, rowArea.getWidth());
            const auto slot = rowArea.removeFromRight (slotWidth);
            // A switch keeps a fixed 36 × 24 box at the slot's right edge, or centred on a slot
            // narrower than 36. Other controls take the slot's width and a height of 28.
            if (dynamic_cast<SwitchToggle*> (control) != nullptr)
            {
                const juce::Rectangle<int> box (0, 0, 36, 24);
                if (slot.getWidth() >= 36)
                    control->setBounds (box.withPosition (slot.getRight() - 36, slot.getCentreY() - 12));
                else
                    control->setBounds (box.withCentre (slot.getCentre()));
            }
            else
            {
                control->setBounds (juce::Rectangle<int> (slot.getWidth(), 28).withCentre (slot.getCentre()));
            }
            rowArea.removeFromRight (juce::jmin (kControlGap, rowArea.getWidth()));
        }
        if (row.label != nullptr)
            row.label->setBounds (rowArea);
    }
}

void SettingsContent::resized()
{
    const auto width = getWidth();
    const auto inner = juce::jmax (0, width - 2 * kMargin);
    const auto swatchHeight = ThemeSwatches::heightForWidth (inner);
    // Two columns share a 16 gutter. At width 1000, inner is 968, half is 476 and secondX is 508,
    // so the second card ends 16 from the right edge.
    const auto half = (inner - 16) / 2;
    // innerless is inner less both insets: the width left inside a full-width card.
    const auto innerless = inner > 28 ? inner - 28 : 0;
    // Labels are looked up by the exact texts that were given to makeRowLabel.
    auto label = [this] (const char* text) { return rowLabelFor (text); };

    // Cards are rebuilt on every layout.
    cards.clear();

    // Theme.
    const juce::Rectangle<int> themeCard (kMargin, 0, inner, swatchHeight + 68);
    cards.push_back ({ themeCard, "Theme" });
    // The title strip is 30 high unless the swatches are very short, and the swatches start at x
    // 30 below a 40 title area.
    placeTitleButtons (themeCard, juce::jmin (juce::jmax (0, swatchHeight + 40), 30), nextThemeButton, editThemeButton,
                       10);
    swatches.setBounds (30, themeCard.getY() + kInset + juce::jmin (juce::jmax (0, swatchHeight + 40), 40), innerless,
                        swatchHeight);

    // Appearance and MIDI.
    const auto secondX = inner - half + kMargin;
    // Cards stack downward. Appearance and MIDI start 16 below the theme card, at swatchHeight +
    // 68 + 16. Voicing & Audio and Palette start 16 below those, and Keybinds at swatchHeight +
    // 544.
    layoutCard ({ kMargin, swatchHeight + 84, half, kRowCardHeight }, "Appearance",
                { { label ("Font"), { { &fontCombo, 168 } } },
                  { label ("Jazz Symbols"), { { &jazzSwitch, 168 } } },
                  { label ("Animate Laser Graphs"), { { &animateSwitch, 168 } } },
                  { label ("Show Keybinds"), { { &showKeybindsSwitch, 168 } } } });
    layoutCard ({ secondX, swatchHeight + 84, half, kRowCardHeight }, "MIDI",
                { { label ("Auto-connect Input"), { { &midiInSwitch, 168 } } },
                  { label ("Auto-connect Output"), { { &midiOutSwitch, 168 } } } });

    // Voicing & Audio and Palette.
    layoutCard ({ kMargin, swatchHeight + 314, half, kVoicingCardHeight }, "Voicing & Audio",
                { { label ("Preferred Octave"), { { &octaveStepper, octaveStepper.naturalWidth() } } },
                  { label ("Correction Speed"), { { &speedStepper, speedStepper.naturalWidth() } } },
                  { label ("Lock Bass Octave"),
                    { { &bassOctaveStepper, bassOctaveStepper.naturalWidth() }, { &bassLockSwitch, 36 } } },
                  { label ("Output Device"), { { &refreshButton, refreshButton.naturalWidth() }, { &deviceCombo, 240 } } } });
    layoutCard ({ secondX, swatchHeight + 314, half, kVoicingCardHeight }, "Palette",
                { { label ("Keep Playing on Scale Change"), { { &keepPlayingSwitch, 168 } } },
                  { label ("Update Chord on Scale Change"), { { &updateChordSwitch, 168 } } } });

    // Keybinds.
    editor.setSize (innerless, editor.getHeight());
    const auto editorHeight = editor.contentHeight();
    if (editor.getHeight() != editorHeight)
        editor.setSize (innerless, editorHeight);
    const auto keysTop = swatchHeight + kVoicingCardHeight + 330;
    const juce::Rectangle<int> keysCard (kMargin, keysTop, inner, editorHeight + 68);
    cards.push_back ({ keysCard, "Keybinds" });
    placeTitleButtons (keysCard, juce::jmin (juce::jmax (0, editorHeight + 40), 30), resetKeybindsButton,
                       saveKeybindsButton, 8);
    editor.setTopLeftPosition (30, keysTop + kInset + juce::jmin (juce::jmax (0, editorHeight + 40), 40));

    // The next item starts 16 below the keybinds card.
    auto y = keysTop + editorHeight + 84;
    if (updatesCard != nullptr)
    {
        updatesCard->setBounds (kMargin, y, inner, kUpdatesCardHeight);
        y += kUpdatesCardHeight + 16;
    }
    resetAllButton.setBounds (kMargin, y, resetAllButton.naturalWidth() + 24, 28);

    // The page sets its own height to end 16 below the reset button. The layout reads only the
    // width, so the resized call this causes finds the size already right.
    if (getHeight() != y + 44)
        setSize (width, y + 44);
}

void SettingsContent::paint (juce::Graphics& g)
{
    g.setColour (MUPColors::COLOR_BORDER);
    // All shadows are painted before any card, so a shadow never lies on top of a neighbouring
    // card; cards of zero size get none.
    for (const auto& c : cards)
        if (c.bounds.getWidth() > 0 && c.bounds.getHeight() > 0)
            g.fillRect (c.bounds.translated (5, 5));
    // The updates card paints itself, so only its shadow is drawn here.
    if (updatesCard != nullptr && updatesCard->isVisible() && ! updatesCard->getBounds().isEmpty())
        g.fillRect (updatesCard->getBounds().translated (5, 5));

    for (const auto& c : cards)
    {
        card::drawCard (g, c.bounds.toFloat());
        // The title area mirrors the one used in layout: inset by 14 and at most 30 high.
        const juce::Rectangle<int> titleArea (c.bounds.getX() + kInset, c.bounds.getY() + kInset,
                                              juce::jmax (0, c.bounds.getWidth() - 28),
                                              juce::jmin (juce::jmax (0, c.bounds.getHeight() - 28), 30));
        card::drawTitle (g, c.title, titleArea.toFloat());
    }
}

} // namespace mup::ui
