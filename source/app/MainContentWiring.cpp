// Page wiring: every callback of the toolbar and the pages is assigned here once, and the saved
// interface preferences are pushed into the pages.
#include "app/MainContent.h"

#include "app/SettingsPane.h"
#include "app/detail/PrefAccess.h"
#include "synth/SynthCore.h"
#include "ui/studio/ThemeStudioWindow.h"

namespace mup::app
{

// The toolbar is updated without notifying, so its onPortamentoChange does not call back into this
// method; the Sound tab then re-reads the engine and the choice is saved.
void MainContent::setPortamento (bool on)
{
    synth.setPortamentoEnabled (on);
    appToolbar.setPortamento (on, false);
    sound->syncFromAudioEngine();
    writePref ("portamento_enabled", on);
}

// Both random-velocity switches, on the toolbar and on the Humanize tab, store through here under
// the one key.
void MainContent::storeRandomVelocity (bool on)
{
    writePref ("random_velocity", on);
}

void MainContent::wireAppToolbar()
{
    // Synth preferences are loaded first so the toolbar state below shows the saved volume,
    // portamento and play mode.
    sound->loadSynthPrefs();
    // Any playback mode other than Toggle is shown as Hold.
    const bool holdMode = synth.playbackMode != SynthCore::PlaybackMode::Toggle;
    // The synth volume runs from 0 to 1 and the toolbar uses whole percents, so 0.8 shows as 80.
    appToolbar.setState (juce::roundToInt (synth.volume * 100.0f), true, synth.portamentoEnabled, true, true, true,
                         holdMode ? ui::AppToolbar::kPlayModeHold : ui::AppToolbar::kPlayModeToggle, false);
    appToolbar.setMuted (synth.muted);

    // Toolbar
    appToolbar.onVolumeChange = [this] (int percent) {
        // Percent back to the engine's range, so 50 becomes 0.5; the mute indicator is then
        // re-read from the synth so it follows whatever state setVolume left.
        synth.setVolume (static_cast<float> (percent) / 100.0f);
        appToolbar.setMuted (synth.muted);
    };
    appToolbar.onLegatoChange = [this] (bool on) { synth.setLegato (on); };
    appToolbar.onPortamentoChange = [this] (bool on) { setPortamento (on); };
    appToolbar.onMidiBassChange = [this] (bool on) {
        scale->setMidiBass (on);
        palette->setMidiBass (on);
        synth.setBassEnabled (on);
    };
    appToolbar.onShowKeybindsChange = [this] (bool on) {
        scale->setShowKeybinds (on);
        palette->setShowKeybinds (on);
    };
    appToolbar.onUseFlatsChange = [this] (bool on) {
        scale->setUseFlats (on);
        palette->setUseFlats (on);
    };
    // Any id other than kPlayModeToggle selects Hold; the Sound tab is re-synced from the engine
    // afterwards.
    appToolbar.onPlayModeChange = [this] (int id) {
        synth.setPlaybackMode (id == ui::AppToolbar::kPlayModeToggle ? SynthCore::PlaybackMode::Toggle
                                                                     : SynthCore::PlaybackMode::Hold);
        sound->syncFromAudioEngine();
    };

    // Chord road
    scale->onChordPlayed = [this] (const std::vector<int>& notes, bool revoice) {
        // Each tab reports its chord tagged with its own surface; isActiveSurface below lets a tab
        // ask whether the sounding chord is its own by checking that same surface value.
        playedOn (ScaleSurface, notes, revoice);
    };
    palette->onChordPlayed = [this] (const std::vector<int>& notes, bool revoice) {
        playedOn (PaletteSurface, notes, revoice);
    };
    scale->onChordReleased = [this] { releasedOn(); };
    palette->onChordReleased = [this] { releasedOn(); };
    scale->onHeldKeysEmpty = [this] { handleHeldKeysEmpty (ScaleSurface); };
    palette->onHeldKeysEmpty = [this] { handleHeldKeysEmpty (PaletteSurface); };
    scale->isActiveSurface = [this] { return surface == ScaleSurface; };
    palette->isActiveSurface = [this] { return surface == PaletteSurface; };

    // The chord tabs toward each other and the toolbar
    scale->onUseFlatsChanged = [this] (bool flats) { appToolbar.setUseFlats (flats, false); };
    // Not notifying, so the toolbar's onUseFlatsChange does not push the spelling back into the
    // tabs.
    palette->onUseFlatsChanged = [this] (bool flats) { appToolbar.setUseFlats (flats, false); };
    // Left-handedness is crossed over: each tab passes its change to the other.
    scale->onLeftHandedChanged = [this] (bool leftHanded) { palette->setLeftHanded (leftHanded); };
    palette->onLeftHandedChanged = [this] (bool leftHanded) { scale->setLeftHanded (leftHanded); };
    // Notifying, so both tabs take the spelling the undo brought back.
    palette->onAccidentalRestored = [this] (bool flats) { appToolbar.setUseFlats (flats, true); };
    palette->onChordNotes = [this] (const juce::StringArray& notes, juce::Colour colour) {
        // Notes of the Palette chord are highlighted on the Scale tab in the Palette's colour.
        scale->highlightChordNotes (notes, colour);
    };
    // The Palette strip mirrors a Scale chord only while the Palette is in view; its arrows then
    // step that chord's inversion on the Scale tab. The chord is announced just before it is
    // played and shown once it sounds (playedOn).
    scale->onPerformanceChord = [this] (const ChordPage::PerformanceChord& chord) {
        if (pageTabs.currentTabId() == TabID::Palette)
            mirrorAfterSound = chord;
    };
    // Palette arrow steps go to the Scale tab, which owns the mirrored chord.
    palette->onInversionStep = [this] (int step) { scale->cycleInversion (step); };
    // A settings change made before a palette edit becomes its step first, so undo takes back the
    // later of the two.
    palette->onEditMade = [this] {
        // Without a settings undo there is nothing to poll, and the edit proceeds alone.
        if (settingsUndo != nullptr)
            settingsUndo->pollSettingsEdit (true);
    };

    // Strummer and Humanize tab
    chordStrummer.onNotes = [this] (const std::vector<int>& notes, const std::vector<std::uint8_t>& velocities) {
        std::vector<float> floats;
        juce::Array<int> midiNotes;
        juce::Array<juce::uint8> bytes;
        // Notes and velocities are paired up to the shorter list; each velocity is clamped to
        // 1..127 for MIDI and scaled for the synth, so 0 becomes 1 and then about 0.0079.
        for (size_t i = 0; i < notes.size() && i < velocities.size(); ++i)
        {
            const auto v = static_cast<juce::uint8> (juce::jlimit (1, 127, static_cast<int> (velocities[i])));
            floats.push_back (v / 127.0f);
            midiNotes.add (notes[i]);
            bytes.add (v);
        }
        // One chord goes to three places: the synthesizer, the MIDI output and the MIDI tab's
        // display.
        synth.playChordExplicit (notes, floats, lastNotes, true, true);
        midiEngine.sendChord (midiNotes, bytes, true);
        midiPane->setChordOutput (midiNotes, bytes);
    };
    chordStrummer.onRelease = [this] {
        // The activity callback runs before any sound stops; then the synth is released and its
        // note history cleared, and every chord note on the MIDI output is stopped.
        if (onChordActivity)
            onChordActivity();
        synth.releaseAll();
        synth.resetNoteHistory();
        midiEngine.stopAllChordNotes();
    };
    chordStrummer.onSchedule = [this] (const std::vector<StrumEvent>& events) {
        // Scheduled strum events feed the Humanize tab: the strum card shows them and the velocity
        // card adds their velocities.
        humanize->strumCard.setLastPlayed (events);
        juce::Array<int> velocities;
        for (const auto& e : events)
            velocities.add (e.velocity);
        humanize->velocityCard.addVelocities (velocities);
    };
    humanize->onStrumSettingsChanged = [this] (const StrumSettings& s) {
        // The strummer takes the new settings at once, and the six values are saved under the keys
        // applySavedInterfacePrefs reads back.
        chordStrummer.settings = s;
        auto prefs = prefsLoad();
        prefs["strum_enabled"] = s.enabled;
        prefs["strum_time_ms"] = s.spreadMs;
        prefs["strum_humanize_ms"] = s.jitterMs;
        prefs["strum_direction"] = s.direction;
        prefs["strum_bass_mode"] = s.bassMode;
        prefs["strum_scope"] = s.scope;
        prefsSave (prefs);
    };
    // The strummer starts from the card's current settings; applySavedInterfacePrefs below
    // replaces both with the saved ones.
    chordStrummer.settings = humanize->strumCard.settings;
    humanize->onVelocityRangeChanged = nullptr;

    // MIDI tab
    midiPane->onSyncActivity = [this] { appToolbar.setBeatPulse (true); };
    // A MIDI-tab mapping change is applied and saved through setCcMapping; the target none removes
    // it.
    midiPane->onCcMappingChanged = [this] (int cc, int target) { setCcMapping (cc, target); };

    // Saved interface preferences are applied once the callbacks above are in place, then the
    // Settings page is wired.
    applySavedInterfacePrefs();
    wireSettingsPage();

    appToolbar.onRandomVelocityChange = [this] (bool on) {
        // Toolbar to Humanize card; the card's own switch goes the other way, setting the toolbar
        // without notifying, so neither echoes back.
        humanize->velocityCard.setRandomOn (on);
        storeRandomVelocity (on);
    };
    humanize->onRandomVelocityChanged = [this] (bool on) {
        appToolbar.setRandomVelocity (on, false);
        storeRandomVelocity (on);
    };

    // Sound tab: its switches go through the toolbar, which owns the engine calls.
    sound->onPortamentoChange = [this] (bool on) { setPortamento (on); };
    // Notifying, so the toolbar's onPlayModeChange, and below its onMidiBassChange, reach the
    // engine.
    sound->onPlayModeChange = [this] (int id) { appToolbar.setPlayModeId (id, true); };
    sound->onRootBassChange = [this] (bool on) { appToolbar.setMidiBass (on, true); };
    appToolbar.onPlayStateChanged = [this] { sound->setPlayState (appToolbar.playModeId(), appToolbar.midiBass()); };
    // Called once here so the Sound tab starts with the toolbar's current play mode and root bass.
    appToolbar.onPlayStateChanged();
    // The weak reference makes a cutoff report arriving after this content is destroyed do
    // nothing.
    synth.onEffectiveCutoff = [weak = juce::WeakReference<MainContent> (this)] (float hz) {
        if (auto* self = weak.get())
            self->sound->setEffectiveCutoff (hz);
    };

    {
        const auto prefs = prefsLoad();
        // Both automatic MIDI connections default to on when nothing is saved.
        midiEngine.autoConnectInput = prefBool (prefs, "midi_auto_input").value_or (true);
        midiEngine.autoConnectOutput = prefBool (prefs, "midi_auto_output").value_or (true);
    }
    // The controller map is loaded last, from the cc_map_ preferences, into both the map and the
    // MIDI tab.
    loadCcMap();
}

void MainContent::wireSettingsPage()
{
    // Each callback comes after the Settings page stored its own preference.
    settings->onUseJazzSymbolsChanged = [this] (bool on) {
        scale->setUseJazzSymbols (on);
        palette->setUseJazzSymbols (on);
    };
    settings->onShowKeybindsChanged = [this] (bool on) {
        scale->setShowKeybinds (on);
        palette->setShowKeybinds (on);
        // Notifying, so the toolbar's own callback also runs.
        appToolbar.setShowKeybinds (on, true);
    };
    settings->onAnimateFiguresChanged = [this] (bool on) {
        scale->setFigureAnimationEnabled (on);
        palette->setFigureAnimationEnabled (on);
    };
    settings->onPreferredOctaveChanged = [this] (int octave) {
        scale->setPreferredOctave (octave);
        palette->setPreferredOctave (octave);
    };
    settings->onOctaveCorrectionSpeedChanged = [this] (float speed) {
        scale->setOctaveCorrectionSpeed (speed);
        palette->setOctaveCorrectionSpeed (speed);
    };
    // The bass octave lock applies only to the Scale tab.
    settings->onBassOctaveLockChanged = [this] (bool lock, int octave) { scale->setBassOctaveLock (lock, octave); };
    settings->onKeybindsChanged = [this] {
        scale->refreshKeybindTexts();
        palette->refreshKeybindTexts();
        appToolbar.refreshKeybindTexts();
    };
    settings->onKeepPlayingOnScaleChangeChanged = [this] (bool on) { scale->setKeepPlayingOnScaleChange (on); };
    settings->onUpdateChordOnScaleChangeChanged = [this] (bool on) { scale->setUpdateChordOnScaleChange (on); };
    settings->onMidiAutoConnectInputChanged = [this] (bool on) { midiEngine.autoConnectInput = on; };
    settings->onMidiAutoConnectOutputChanged = [this] (bool on) { midiEngine.autoConnectOutput = on; };
    settings->onThemeSelected = [this] (const std::string& themeId) {
        // The theme id is converted from UTF-8 and forwarded only if the window has set a handler.
        if (onThemeSelected)
            onThemeSelected (juce::String::fromUTF8 (themeId.c_str()));
    };
    settings->openThemeStudio = ui::showThemeStudio;
}

void MainContent::applySavedInterfacePrefs()
{
    const auto prefs = prefsLoad();
    // A preference that is absent leaves the tab as it is, except figure animation and the bass
    // octave lock, which are always set (the lock defaults to off at octave 2).
    if (const auto jazz = prefBool (prefs, "use_jazz_symbols"))
    {
        scale->setUseJazzSymbols (*jazz);
        palette->setUseJazzSymbols (*jazz);
    }
    const bool animateFigures = prefsAnimateLaserGraphs (prefs);
    scale->setFigureAnimationEnabled (animateFigures);
    palette->setFigureAnimationEnabled (animateFigures);
    if (const auto octave = prefInt (prefs, "preferred_octave"))
    {
        scale->setPreferredOctave (*octave);
        palette->setPreferredOctave (*octave);
    }
    if (const auto speed = prefNumber (prefs, "octave_correction_speed"))
    {
        scale->setOctaveCorrectionSpeed (*speed);
        palette->setOctaveCorrectionSpeed (*speed);
    }
    // The Settings page shows these from the same preferences, so the Scale tab must act on them
    // from the start, not only after a switch is touched.
    if (const auto keep = prefBool (prefs, "keep_playing_on_scale_change"))
        scale->setKeepPlayingOnScaleChange (*keep);
    if (const auto update = prefBool (prefs, "update_chord_on_scale_change"))
        scale->setUpdateChordOnScaleChange (*update);
    scale->setBassOctaveLock (prefBool (prefs, "bass_octave_lock").value_or (false),
                              prefInt (prefs, "bass_lock_octave").value_or (2));

    // Strum defaults for values that were never saved: off, 30 ms spread, 15 ms jitter, direction
    // 4, bass mode 1, scope 1.
    StrumSettings strum;
    strum.enabled = false;
    strum.spreadMs = 30;
    strum.jitterMs = 15;
    strum.direction = 4;
    strum.bassMode = 1;
    strum.scope = 1;
    if (const auto v = prefBool (prefs, "strum_enabled"))
        strum.enabled = *v;
    if (const auto v = prefInt (prefs, "strum_time_ms"))
        strum.spreadMs = juce::jlimit (0, 250, *v);
    if (const auto v = prefInt (prefs, "strum_humanize_ms"))
        strum.jitterMs = juce::jlimit (0, 50, *v);
    if (const auto v = prefInt (prefs, "strum_direction"))
        strum.direction = juce::jlimit (0, 4, *v);
    if (const auto v = prefInt (prefs, "strum_bass_mode"))
        strum.bassMode = juce::jlimit (0, 2, *v);
    if (const auto v = prefInt (prefs, "strum_scope"))
        strum.scope = *v > 0 ? 1 : 0;
    // The card and the strummer take the same settings, so what is shown is what plays.
    humanize->strumCard.setSettings (strum);
    chordStrummer.settings = strum;

    if (const auto random = prefBool (prefs, "random_velocity"))
    {
        // Not notifying here, with the velocity card set directly; the preference is only read,
        // not stored again.
        appToolbar.setRandomVelocity (*random, false);
        humanize->velocityCard.setRandomOn (*random);
    }
}

} // namespace mup::app
