// The root component inside the main window: owns the toolbar, the tabs and every page, the undo
// manager, the strummer, the CC map and the updater, and is the only place where pages meet (its
// PageWiring connects them). It turns every chord a tab plays into sound and MIDI, keeps the
// keyboard focus and routes keys, and applies incoming MIDI.
#pragma once

#include "app/AppToolbar.h"
#include "app/ChordPage.h"
#include "app/HoverTooltips.h"
#include "app/HumanizePageAccess.h"
#include "app/MupTabbedComponent.h"
#include "app/PageWiring.h"
#include "app/ScrollPage.h"
#include "app/SettingsPane.h"
#include "app/SettingsUndo.h"
#include "app/SoundStateAccess.h"
#include "app/SynthPresetManager.h"
#include "midi/ChordStrummer.h"
#include "midi/MidiEngine.h"
#include "midi/pages/CcMapTarget.h"
#include "midi/pages/HumanizePane.h"
#include "midi/pages/MidiPane.h"
#include "persistence/UndoManager.h"
#include "ui/sound/FxPane.h"
#include "ui/sound/SoundPane.h"
#include "update/Updater.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace mup
{
class SynthCore;
} // namespace mup

namespace mup::app
{

class MainContent : public juce::Component
    , public juce::KeyListener
    , public juce::FocusChangeListener
    , public mup_chords::MidiEngineListener
{
public:
    using TabID = ui::MupTabbedComponent::TabID;
    enum PerformanceSurface
    {
        None = 0,
        ScaleSurface = 1,
        PaletteSurface = 2
    };

    /** Built by the main window; both engines outlive it. `adjustUpdater` may change the updater's
        options before it is made (tests give it a transport of their own). */
    MainContent (SynthCore& synth, mup_chords::MidiEngine& midi,
                 const std::function<void (update::Updater::Options&)>& adjustUpdater = {});
    ~MainContent() override;

    /** Runs first in every dispatched chord and every strum release; nothing assigns it here. */
    std::function<void()> onChordActivity;

    int naturalWidth() const;
    int naturalHeight() const;
    void setOnCycleTheme (std::function<void (int)> handler);
    void setOnThemeSelected (std::function<void (const juce::String&)> handler);

    /** One picture per page, in display order, named after the captions ("scale.png", ...), of
        `target` (of this component when null). The names of the pictures that could not be
        written; empty when every one was. */
    juce::StringArray writePageSnapshots (const juce::File& folder, juce::Component* target);

    void switchToTab (TabID tabId);
    juce::Component* activePane() const;

    // Chords (both chord tabs lead here)
    /** A tab played a chord: the other tab lets go of its own, then the chord is dispatched. */
    void playedOn (PerformanceSurface playing, const std::vector<int>& notes, bool revoice);
    void releasedOn();
    /** A Scale chord about to be played; while the Palette is in view its strip shows the chord
        once it sounds, and the strip's arrows then step that chord's inversion on the Scale tab. */
    void mirrorOnPalette (const ChordPage::PerformanceChord& chord);
    void dispatchChord (const std::vector<int>& notes, bool revoice);
    std::vector<StrumNote> buildStrumNotes (const std::vector<int>& notes);
    void handleHeldKeysEmpty (PerformanceSurface surface);
    PerformanceSurface activeSurface() const noexcept { return surface; }
    const std::vector<int>& lastChordNotes() const noexcept { return lastNotes; }

    // Keys
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    void globalFocusChanged (juce::Component* focusedComponent) override;
    bool processGlobalShortcut (const juce::KeyPress& key);
    bool activePaneKeyPressed (const juce::KeyPress& key);
    static bool isInversionOrOctaveKey (const juce::KeyPress& key);
    bool keepsKeyFocus (juce::Component* component) const;
    void undo();
    void redo();

    // MIDI input
    void midiNoteOn (int note, juce::uint8 velocity) override;
    void midiNoteOff (int note) override;
    void midiAllNotesOff() override;
    void ccChanged (int cc, int value, const juce::String& name) override;
    void syncChanged() override;
    void setCcMapping (int cc, mup_chords::Midi::CcMapTarget target);
    const std::map<int, mup_chords::Midi::CcMapTarget>& ccMapping() const noexcept { return ccMap; }
    /** One entry for incoming notes: a negative note releases every held key, else a note on or off. */
    void handleMidiNote (int note, juce::uint8 velocity, bool on);

    // A realtime chord path over the flat chordify map; nothing in the application drives it yet.
    /** The Palette tab's keys with the Humanize tab's velocity and strum rules. */
    void fillChordifyMap (mup_chordify_map_t& map);
    /** Shows what the path did with one note event on the tabs, the Humanize tab and the
        synthesizer's display; the path sounds the notes itself. */
    void mirrorRealtimeChord (const mup_chordify_result_t& result);

    /** Sets portamento on the synthesizer, the toolbar and the Sound page, and stores it. */
    void setPortamento (bool on);

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // The parts, for the window and for tests.
    UndoManager& undoManager() noexcept { return undoSteps; }
    ui::AppToolbar& toolbar() noexcept { return appToolbar; }
    ui::MupTabbedComponent& tabs() noexcept { return pageTabs; }
    ChordPage& scalePage() noexcept { return *scale; }
    ChordPage& palettePage() noexcept { return *palette; }
    HumanizePane& humanizePage() noexcept { return *humanize; }
    MidiPane& midiPage() noexcept { return *midiPane; }
    ui::SoundPane& soundPage() noexcept { return *sound; }
    ui::SettingsPane& settingsPage() noexcept { return *settings; }
    ChordStrummer& strummer() noexcept { return chordStrummer; }
    update::Updater* updater() noexcept { return appUpdater.get(); }
    ui::SynthPresetManager& presets() noexcept { return *presetManager; }
    ui::SettingsUndo& settingsHistory() noexcept { return *settingsUndo; }

private:
    /** Once, while constructing: the saved sound, the toolbar brought in line with the synthesizer,
        every page's callbacks connected (the PageWiring) with the saved interface preferences, and
        the CC map. */
    void wireAppToolbar();
    void linkTabs();
    void loadCcMap();
    void tabChanged (TabID tabId);
    /** Only the chord tab in view lets a chord it merely shows lead the voicing. */
    void showChordPagesInView (TabID tabId);
    /** Records a palette edit and a settings change still settling as steps, in that order. */
    void commitSettlingEdits();
    int velocityMin() const;
    int velocityMax() const;
    ChordPage& pageFor (PerformanceSurface s) noexcept { return s == ScaleSurface ? *scale : *palette; }

    UndoManager undoSteps;
    SynthCore& synth;
    mup_chords::MidiEngine& midiEngine;
    // Made once the parts it connects exist; declared before them, so the callbacks it gave them
    // stay valid while they go.
    std::unique_ptr<PageWiring> wiring;
    ui::AppToolbar appToolbar;
    ui::MupTabbedComponent pageTabs;
    HoverTooltips tooltips { *this, 600 };
    // Both chord tabs' details lead from and write to this one, so voice leading runs on across the
    // tabs. Declared before the pages, which keep a pointer to it.
    ui::ChordDetails::AutoInversionState sharedInversion;
    PerformanceSurface surface = None;
    /** A Scale chord the Palette strip shows once it has been dispatched. */
    std::optional<ChordPage::PerformanceChord> mirrorAfterSound;
    std::unique_ptr<ChordPage> scale;
    std::unique_ptr<ChordPage> palette;
    std::unique_ptr<MidiPane> midiPane;
    std::unique_ptr<HumanizePane> humanize;
    std::unique_ptr<ui::SettingsPane> settings;
    std::unique_ptr<ui::SoundPane> sound;
    std::unique_ptr<ScrollPage> soundScroll;
    std::unique_ptr<ui::FxPane> fx;
    std::unique_ptr<ScrollPage> fxScroll;
    std::unique_ptr<juce::Component> about;
    ChordStrummer chordStrummer;
    std::vector<int> lastNotes;
    std::map<int, mup_chords::Midi::CcMapTarget> ccMap;
    std::unique_ptr<update::Updater> appUpdater;
    // After the pages they look at, so they go first.
    std::unique_ptr<ui::SoundPageAccess<ui::SoundPane>> soundAccess;
    std::unique_ptr<ui::HumanizePageAccess<HumanizePane>> humanizeAccess;
    std::unique_ptr<ui::SynthPresetManager> presetManager;
    std::unique_ptr<ui::SettingsUndo> settingsUndo;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MainContent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContent)
};

} // namespace mup::app
