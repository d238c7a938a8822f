/*
 * Connects the chord pages, toolbar, Humanize, MIDI, Sound and Settings pages to each other, to
 * the synth and to the MIDI engine, by setting their callbacks, and gives them the saved
 * preferences. The constructor does all of it in one fixed order: it links the two key bars,
 * connects the callbacks, applies the saved interface preferences, then connects the Settings and
 * Sound pages and applies the saved MIDI switches. Every callback captures this object, so it must
 * stay alive for as long as the pages can call them.
 */
#include "app/PageWiring.h"

#include "app/AppToolbar.h"
#include "app/ChordPage.h"
#include "app/MainContent.h"
#include "app/MupTabbedComponent.h"
#include "app/SettingsPane.h"
#include "app/SettingsUndo.h"
#include "app/detail/PrefAccess.h"
#include "midi/ChordStrummer.h"
#include "midi/MidiEngine.h"
#include "midi/pages/HumanizePane.h"
#include "midi/pages/MidiPane.h"
#include "synth/SynthCore.h"
#include "ui/browser/KeyScaleToolbar.h"
#include "ui/sound/SoundPane.h"
#include "ui/studio/ThemeStudioWindow.h"

namespace mup::app
{
namespace
{
// The toolbar and the Humanize page both end in this one write, so the preference holds whichever
// side changed last.
void storeRandomVelocity (bool on)
{
    writePref ("random_velocity", on);
}
} // namespace

PageWiring::PageWiring (MainContent& owner, SynthCore& synthCore, mup_chords::MidiEngine& midi,
                        const std::unique_ptr<ui::SettingsUndo>& undo)
    : shell (owner)
    , synth (synthCore)
    , midiEngine (midi)
    , settingsUndo (undo)
    , toolbar (owner.toolbar())
    , tabs (owner.tabs())
    , scale (owner.scalePage())
    , palette (owner.palettePage())
    , humanize (owner.humanizePage())
    , midiPage (owner.midiPage())
    , sound (owner.soundPage())
    , settings (owner.settingsPage())
    , strummer (owner.strummer())
{
    // One link for each direction, so a change on either tab's key bar reaches the other.
    linkKeyScale (scale.keyBar(), palette.keyBar());
    linkKeyScale (palette.keyBar(), scale.keyBar());
    connectToolbar();
    connectChordRoad();
    connectChordTabs();
    connectStrummer();
    connectMidiPage();
    applySavedInterfacePrefs();
    connectSettingsPage();
    connectRandomVelocity();
    connectSoundPage();
    applySavedMidiConnections();
}

void PageWiring::linkKeyScale (ui::KeyScaleToolbar& source, ui::KeyScaleToolbar& target)
{
    // The handler that was set before is kept and runs first, so linking adds to a bar's reaction
    // and does not replace it.
    source.onSelectionChanged = [this, &source, &target, previous = std::move (source.onSelectionChanged)] {
        if (previous)
            previous();
        if (syncingKeyScale)
            return;
        // The target's own reaction still runs; the guard only stops it from echoing back here.
        const juce::ScopedValueSetter<bool> guard (syncingKeyScale, true);
        // The target is set with notification, so its own handlers run. The flag set just above
        // stops the link back to the source from firing.
        target.setKeyPc (source.keyPc(), true);
        target.setScaleName (source.scaleName(), true);
    };
}

void PageWiring::connectToolbar()
{
    toolbar.onVolumeChange = [this] (int percent) {
        // Percent becomes a gain: 75 gives 0.75.
        synth.setVolume (static_cast<float> (percent) / 100.0f);
        // The toolbar shows the synth's muted flag as it stands after the new volume has been set.
        toolbar.setMuted (synth.muted);
    };
    toolbar.onLegatoChange = [this] (bool on) { synth.setLegato (on); };
    toolbar.onPortamentoChange = [this] (bool on) { shell.setPortamento (on); };
    toolbar.onMidiBassChange = [this] (bool on) {
        scale.setMidiBass (on);
        palette.setMidiBass (on);
        synth.setBassEnabled (on);
    };
    toolbar.onShowKeybindsChange = [this] (bool on) {
        scale.setShowKeybinds (on);
        palette.setShowKeybinds (on);
    };
    toolbar.onUseFlatsChange = [this] (bool on) {
        scale.setUseFlats (on);
        palette.setUseFlats (on);
    };
    toolbar.onPlayModeChange = [this] (SynthCore::PlaybackMode mode) {
        synth.setPlaybackMode (mode);
        // The Sound page reads the mode back from the engine, so it shows what the engine took.
        sound.syncFromAudioEngine();
    };
}

void PageWiring::connectChordRoad()
{
    scale.onChordPlayed = [this] (const std::vector<int>& notes, bool revoice) {
        // Both surfaces go to the same shell method, tagged with their surface, so the shell can
        // tell which one is playing.
        shell.playedOn (MainContent::ScaleSurface, notes, revoice);
    };
    palette.onChordPlayed = [this] (const std::vector<int>& notes, bool revoice) {
        shell.playedOn (MainContent::PaletteSurface, notes, revoice);
    };
    scale.onChordReleased = [this] { shell.releasedOn(); };
    palette.onChordReleased = [this] { shell.releasedOn(); };
    scale.onHeldKeysEmpty = [this] { shell.handleHeldKeysEmpty (MainContent::ScaleSurface); };
    palette.onHeldKeysEmpty = [this] { shell.handleHeldKeysEmpty (MainContent::PaletteSurface); };
    scale.isActiveSurface = [this] { return shell.activeSurface() == MainContent::ScaleSurface; };
    palette.isActiveSurface = [this] { return shell.activeSurface() == MainContent::PaletteSurface; };
}

void PageWiring::connectChordTabs()
{
    // Without notifying, so the toolbar's own spelling handler does not set the spelling back on
    // the tabs that reported it.
    scale.onUseFlatsChanged = [this] (bool flats) { toolbar.setUseFlats (flats, false); };
    palette.onUseFlatsChanged = [this] (bool flats) { toolbar.setUseFlats (flats, false); };
    scale.onLeftHandedChanged = [this] (bool leftHanded) { palette.setLeftHanded (leftHanded); };
    palette.onLeftHandedChanged = [this] (bool leftHanded) { scale.setLeftHanded (leftHanded); };
    // Notifying, so both tabs take the spelling the undo brought back.
    palette.onAccidentalRestored = [this] (bool flats) { toolbar.setUseFlats (flats, true); };
    // The Scale tab's bar takes what the Palette's bar shows, its harmonic function included, so
    // both follow a theme change.
    palette.onChordNotes = [this] (const juce::StringArray&, juce::Colour) {
        // The callback's notes and colour are not used; the Scale bar copies the Palette field's
        // highlight as it stands.
        scale.keyBar().scaleNotesField.showHighlightOf (palette.keyBar().scaleNotesField);
    };
    // The chord is announced just before it is played; the Palette strip shows it once it sounds.
    scale.onPerformanceChord = [this] (const ChordPage::PerformanceChord& chord) { shell.mirrorOnPalette (chord); };
    // An inversion step taken on the Palette is carried out on the Scale tab.
    palette.onInversionStep = [this] (int step) { scale.cycleInversion (step); };
    // A settings change made before a palette edit becomes its step first, so undo takes back the
    // later of the two.
    palette.onEditMade = [this] {
        if (settingsUndo != nullptr)
            settingsUndo->pollSettingsEdit (true);
    };
}

void PageWiring::connectStrummer()
{
    strummer.onNotes = [this] (const std::vector<int>& notes, const std::vector<std::uint8_t>& velocities) {
        std::vector<float> floats;
        juce::Array<int> midiNotes;
        juce::Array<juce::uint8> bytes;
        // Pairs note and velocity by position and stops at the shorter list. Each velocity is
        // clamped to 1–127, so 0 becomes 1, and its float is v / 127, so 64 gives about 0.504.
        for (size_t i = 0; i < notes.size() && i < velocities.size(); ++i)
        {
            const auto v = static_cast<juce::uint8> (juce::jlimit (1, 127, static_cast<int> (velocities[i])));
            floats.push_back (v / 127.0f);
            midiNotes.add (notes[i]);
            bytes.add (v);
        }
        synth.playChordExplicit (notes, floats, shell.lastChordNotes(), true, true);
        // The same clamped velocities go to the synth, to the MIDI output and to the MIDI page's
        // display.
        midiEngine.sendChord (midiNotes, bytes, true);
        midiPage.setChordOutput (midiNotes, bytes);
    };
    strummer.onRelease = [this] {
        if (shell.onChordActivity)
            shell.onChordActivity();
        // The synth's sounding notes and note history are cleared and the MIDI chord notes are
        // stopped, after the shell has been told of the activity.
        synth.releaseAll();
        synth.resetNoteHistory();
        midiEngine.stopAllChordNotes();
    };
    strummer.onSchedule = [this] (const std::vector<StrumEvent>& events) {
        // The Humanize page is shown what was just scheduled: the strum timing and each event's
        // velocity.
        humanize.strumCard.setLastPlayed (events);
        juce::Array<int> velocities;
        for (const auto& e : events)
            velocities.add (e.velocity);
        humanize.velocityCard.addVelocities (velocities);
    };
    humanize.onStrumSettingsChanged = [this] (const StrumSettings& s) {
        strummer.settings = s;
        // Load, change, save: the other stored preferences are kept and only the six strum keys
        // are rewritten.
        auto prefs = prefsLoad();
        prefs["strum_enabled"] = s.enabled;
        prefs["strum_time_ms"] = s.spreadMs;
        prefs["strum_humanize_ms"] = s.jitterMs;
        prefs["strum_direction"] = s.direction;
        prefs["strum_bass_mode"] = s.bassMode;
        prefs["strum_scope"] = s.scope;
        prefsSave (prefs);
    };
    // A starting value only; the saved strum settings applied later in the constructor replace it.
    strummer.settings = humanize.strumCard.settings;
}

void PageWiring::connectMidiPage()
{
    midiPage.onSyncActivity = [this] { toolbar.setBeatPulse (true); };
    midiPage.onCcMappingChanged = [this] (int cc, int target) { shell.setCcMapping (cc, target); };
}

void PageWiring::applySavedInterfacePrefs()
{
    const auto prefs = prefsLoad();
    // Each preference is applied only when it is stored; a missing key leaves the pages' own
    // defaults.
    if (const auto jazz = prefBool (prefs, "use_jazz_symbols"))
    {
        scale.setUseJazzSymbols (*jazz);
        palette.setUseJazzSymbols (*jazz);
    }
    const bool animateFigures = prefsAnimateLaserGraphs (prefs);
    scale.setFigureAnimationEnabled (animateFigures);
    palette.setFigureAnimationEnabled (animateFigures);
    if (const auto octave = prefInt (prefs, "preferred_octave"))
    {
        scale.setPreferredOctave (*octave);
        palette.setPreferredOctave (*octave);
    }
    if (const auto speed = prefNumber (prefs, "octave_correction_speed"))
    {
        scale.setOctaveCorrectionSpeed (*speed);
        palette.setOctaveCorrectionSpeed (*speed);
    }
    // The Settings page shows these from the same preferences, so the Scale tab must act on them
    // from the start, not only after a switch is touched.
    if (const auto keep = prefBool (prefs, "keep_playing_on_scale_change"))
        scale.setKeepPlayingOnScaleChange (*keep);
    if (const auto update = prefBool (prefs, "update_chord_on_scale_change"))
        scale.setUpdateChordOnScaleChange (*update);
    // Missing keys give no lock and octave 2.
    scale.setBassOctaveLock (prefBool (prefs, "bass_octave_lock").value_or (false),
                             prefInt (prefs, "bass_lock_octave").value_or (2));

    // The defaults used for any strum key that is not stored.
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
    // The card and the strummer get the same settings, so what the page shows is what plays.
    humanize.strumCard.setSettings (strum);
    strummer.settings = strum;

    if (const auto random = prefBool (prefs, "random_velocity"))
    {
        // Not notified: the stored value is only shown, not written back.
        toolbar.setRandomVelocity (*random, false);
        humanize.velocityCard.setRandomOn (*random);
    }
}

void PageWiring::connectSettingsPage()
{
    // Each callback comes after the Settings page stored its own preference.
    settings.onUseJazzSymbolsChanged = [this] (bool on) {
        scale.setUseJazzSymbols (on);
        palette.setUseJazzSymbols (on);
    };
    settings.onShowKeybindsChanged = [this] (bool on) {
        scale.setShowKeybinds (on);
        palette.setShowKeybinds (on);
        // Notifying the toolbar runs its own handler as well, which sets the same value on both
        // tabs.
        toolbar.setShowKeybinds (on, true);
    };
    settings.onAnimateFiguresChanged = [this] (bool on) {
        scale.setFigureAnimationEnabled (on);
        palette.setFigureAnimationEnabled (on);
    };
    settings.onPreferredOctaveChanged = [this] (int octave) {
        scale.setPreferredOctave (octave);
        palette.setPreferredOctave (octave);
    };
    settings.onOctaveCorrectionSpeedChanged = [this] (float speed) {
        scale.setOctaveCorrectionSpeed (speed);
        palette.setOctaveCorrectionSpeed (speed);
    };
    settings.onBassOctaveLockChanged = [this] (bool lock, int octave) { scale.setBassOctaveLock (lock, octave); };
    settings.onKeybindsChanged = [this] {
        scale.refreshKeybindTexts();
        palette.refreshKeybindTexts();
        toolbar.refreshKeybindTexts();
    };
    settings.onKeepPlayingOnScaleChangeChanged = [this] (bool on) { scale.setKeepPlayingOnScaleChange (on); };
    settings.onUpdateChordOnScaleChangeChanged = [this] (bool on) { scale.setUpdateChordOnScaleChange (on); };
    // The auto-connect switches go straight to the engine's flags.
    settings.onMidiAutoConnectInputChanged = [this] (bool on) { midiEngine.autoConnectInput = on; };
    settings.onMidiAutoConnectOutputChanged = [this] (bool on) { midiEngine.autoConnectOutput = on; };
    settings.onThemeSelected = [this] (const std::string& themeId) {
        // The theme's UTF-8 identifier is converted, and it is forwarded only when a receiver is
        // set.
        if (onThemeSelected)
            onThemeSelected (juce::String::fromUTF8 (themeId.c_str()));
    };
    settings.openThemeStudio = ui::showThemeStudio;
}

void PageWiring::connectRandomVelocity()
{
    toolbar.onRandomVelocityChange = [this] (bool on) {
        humanize.velocityCard.setRandomOn (on);
        storeRandomVelocity (on);
    };
    humanize.onRandomVelocityChanged = [this] (bool on) {
        toolbar.setRandomVelocity (on, false);
        storeRandomVelocity (on);
    };
}

void PageWiring::connectSoundPage()
{
    // The Sound page's switches go through the toolbar, which owns the engine calls.
    sound.onPortamentoChange = [this] (bool on) { shell.setPortamento (on); };
    sound.onPlayModeChange = [this] (SynthCore::PlaybackMode mode) { toolbar.setPlayMode (mode, true); };
    sound.onRootBassChange = [this] (bool on) { toolbar.setMidiBass (on, true); };
    // The Sound page mirrors the toolbar's play mode and bass switch. The call just below gives it
    // the current state once, before any change.
    toolbar.onPlayStateChanged = [this] { sound.setPlayState (toolbar.playMode(), toolbar.midiBass()); };
    toolbar.onPlayStateChanged();
    // A weak reference: cutoff reports that arrive after the main content is gone are dropped.
    synth.onEffectiveCutoff = [weak = juce::WeakReference<MainContent> (&shell)] (float hz) {
        if (auto* self = weak.get())
            self->soundPage().setEffectiveCutoff (hz);
    };
}

void PageWiring::applySavedMidiConnections()
{
    const auto prefs = prefsLoad();
    // When nothing is stored, both directions connect automatically.
    midiEngine.autoConnectInput = prefBool (prefs, "midi_auto_input").value_or (true);
    midiEngine.autoConnectOutput = prefBool (prefs, "midi_auto_output").value_or (true);
}

} // namespace mup::app
