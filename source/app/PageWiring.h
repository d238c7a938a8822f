// The connections between the parts the main content holds: the callbacks of the toolbar, the
// chord tabs, the strummer and the Humanize, MIDI, Sound and Settings pages, assigned once, and
// the saved interface preferences pushed into the pages. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace mup
{
class SynthCore;
} // namespace mup

namespace mup_chords
{
class MidiEngine;
}

namespace mup
{
class ChordStrummer;
class HumanizePane;
class MidiPane;
} // namespace mup

namespace mup::ui
{
class AppToolbar;
class KeyScaleToolbar;
class MupTabbedComponent;
class SettingsPane;
class SettingsUndo;
class SoundPane;
} // namespace mup::ui

namespace mup::app
{

class ChordPage;
class MainContent;

class PageWiring
{
public:
    /** Connects the parts `shell` holds. The settings undo is made after the wiring and goes before
        the pages, so the palette's edits reach it only while `settingsUndo` holds one. The shell
        and everything it holds outlive the connections, or are disconnected by the shell first. */
    PageWiring (MainContent& shell, SynthCore& synth, mup_chords::MidiEngine& midi,
                const std::unique_ptr<ui::SettingsUndo>& settingsUndo);

    /** Raised with the theme the Settings page picked. */
    std::function<void (const juce::String& themeId)> onThemeSelected;

private:
    /** Chains the source bar's selection callback so the target bar follows its key and scale. */
    void linkKeyScale (ui::KeyScaleToolbar& source, ui::KeyScaleToolbar& target);
    void connectToolbar();
    void connectChordRoad();
    void connectChordTabs();
    void connectStrummer();
    void connectMidiPage();
    void applySavedInterfacePrefs();
    void connectSettingsPage();
    void connectRandomVelocity();
    void connectSoundPage();
    void applySavedMidiConnections();

    MainContent& shell;
    SynthCore& synth;
    mup_chords::MidiEngine& midiEngine;
    const std::unique_ptr<ui::SettingsUndo>& settingsUndo;
    ui::AppToolbar& toolbar;
    ui::MupTabbedComponent& tabs;
    ChordPage& scale;
    ChordPage& palette;
    HumanizePane& humanize;
    MidiPane& midiPage;
    ui::SoundPane& sound;
    ui::SettingsPane& settings;
    ChordStrummer& strummer;
    bool syncingKeyScale = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PageWiring)
};

} // namespace mup::app
