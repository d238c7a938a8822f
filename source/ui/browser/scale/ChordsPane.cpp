/*
 * Runs the Scale tab. Key bar choices flow into the diatonic chord column, the selected row flows
 * into the chord details, and the notes to play come from the details' voicing under the bass
 * settings. The fields playing, playingMidis, playingRoot and playingQuality record what was last
 * sent to the owner through onChordPlayed or onChordReleased. updatePlaybackIndicator mirrors that
 * state onto the column's play marker. A voicing per degree is cached only while the key bar's
 * save-changes option is on, and scales that are not heptatonic leave the details empty.
 */
#include "ui/browser/scale/ChordsPane.h"

#include "core/MupCoreCpp.h"
#include "core/mup_scales.h"
#include "persistence/ChordText.h"
#include "persistence/Prefs.h"
#include "platform/System.h"

#include <algorithm>

namespace mup
{

namespace
{
// Degree bounds come from the column's degree count, so the range checks here and the column
// agree.
constexpr int kDegrees = ui::DiatonicChordColumn::kDegrees;
// The same extra card height is given to the details and used in naturalHeight, so the reported
// size fits the cards.
constexpr int kCardsExtraHeight = 96;

bool isDegree (int degree) { return degree >= 0 && degree < kDegrees; }
} // namespace

//==============================================================================
void ChordsPane::DegreeVoicingCache::clear()
{
    // Resetting each slot to its default marks it invalid.
    for (auto& slot : slots)
        slot = {};
}

void ChordsPane::DegreeVoicingCache::save (int degree, const VoicingState& state)
{
    // An out-of-range degree is ignored rather than written.
    if (isDegree (degree))
        slots[(size_t) degree] = { state, true };
}

bool ChordsPane::DegreeVoicingCache::load (int degree, VoicingState& state) const
{
    // On failure the caller's state is left as it was.
    if (! isDegree (degree) || ! slots[(size_t) degree].valid)
        return false;
    state = slots[(size_t) degree].state;
    return true;
}

//==============================================================================
ChordsPane::ChordsPane (SynthCore& synthToUse)
    : synth (synthToUse)
{
    // The key bar is added as a child without being made visible, so the tab never shows it
    // itself.
    addChildComponent (keyBar);

    // The chips take the chord's function, not its colour of the moment, so a theme change
    // recolours them.
    details.onChordNotesChanged = [this] (const juce::StringArray& notes, juce::Colour) {
        // The colour argument is dropped; only the details' shown function is passed on.
        keyBar.scaleNotesField.setHighlight (notes, details.shownFunction());
    };
    // A left-handed change from the details is applied to both fretboards and stored, then
    // reported to the owner.
    details.onLeftHandedChanged = [this] (bool left) {
        setLeftHanded (left);
        if (onLeftHandedChanged)
            onLeftHandedChanged (left);
    };

    addAndMakeVisible (details);
    addAndMakeVisible (chordColumn);
    addAndMakeVisible (printButton);

    printButton.setTooltip ("Save a chord sheet to print (" + mup::platform::commandKeyName() + "+P)");
    // The button takes no keyboard focus, so the pane keeps the keys after a click.
    printButton.setWantsKeyboardFocus (false);
    printButton.onClick = [this] { printChordSheet(); };

    chordColumn.setHorizontal (true);
    details.setCardsMode (true, kCardsExtraHeight);
    keyBar.setDiatonicToggleVisible (false);
    keyBar.setUseDiatonics (false, false);

    // Callbacks are wired before the first sync so the initial state flows through them; passing
    // false keeps any remembered voicings.
    wireCallbacks();
    syncColumnFromToolbar (false);
    syncDetailsFromColumn();

    setWantsKeyboardFocus (true);

    // The details and the column both start from the stored fret-view options.
    const auto options = getFretViewOptions();
    details.setFretViewOptions (options, false);
    chordColumn.setFretViewOptions (options, false);
}

// The hold poll's timer is stopped before members are destroyed, so it cannot fire on a dying
// pane.
ChordsPane::~ChordsPane() { stopTimer(); }

void ChordsPane::wireCallbacks()
{
    keyBar.onSaveChangesChanged = [this] (bool on) {
        // Turning saving off forgets every cached voicing. Turning it on caches the current
        // chord's voicing at once.
        if (! on)
            voicingCache.clear();
        else if (! details.isEmpty())
            voicingCache.save (chordColumn.selectedIndex(), details.voicingState());
    };
    keyBar.onSelectionChanged = [this] { handleSelectionChanged(); };
    keyBar.onAccidentalChanged = [this] (ui::KeyScaleToolbar::AccidentalStyle style) {
        if (onUseFlatsChanged)
            onUseFlatsChanged (style == ui::KeyScaleToolbar::AccidentalStyle::Flat);
    };

    // A row selection first loads the row into the details, then plays it.
    chordColumn.onRowSelected = [this] (int) {
        syncDetailsFromColumn();
        playSelectedChord();
    };
    chordColumn.onRowReleased = [this] (int) { handleChordRelease(); };
    chordColumn.onColumnChanged = [this] { syncDetailsFromColumn(); };

    // A change in the details writes the voicing index back to the selected row. It caches the
    // voicing while saving is on, then re-sends the notes if they changed while sounding.
    details.onDetailsChanged = [this] {
        if (! details.isEmpty())
        {
            const int selected = chordColumn.selectedIndex();
            chordColumn.setGuitarVoicingAt (selected, details.voicingIndex(), false);
            if (keyBar.saveChanges())
                voicingCache.save (selected, details.voicingState());
        }
        playVoicingIfChanged();
    };
}

//==============================================================================
void ChordsPane::setShowKeybinds (bool show)
{
    chordColumn.setShowKeybinds (show, false);
    details.setShowKeybinds (show, false);
    repaint();
}

void ChordsPane::refreshKeybindTexts()
{
    details.refreshKeybindTexts();
    keyBar.refreshTooltipTexts();
}

void ChordsPane::setUseJazzSymbols (bool jazz)
{
    // An unchanged value returns before either view is touched.
    if (jazz == useJazzSymbols)
        return;
    useJazzSymbols = jazz;
    chordColumn.setUseJazzSymbols (jazz, false);
    details.setUseJazzSymbols (jazz, true);
}

void ChordsPane::setPreferredOctave (int octave) { details.setPreferredOctave (octave, false); }
void ChordsPane::setOctaveCorrectionSpeed (float speed) { details.setOctaveCorrectionSpeed (speed, false); }
void ChordsPane::setVoicingPosition (float position) { details.setVoicingPosition (position, true); }

void ChordsPane::setUseFlats (bool flats)
{
    keyBar.setAccidentalStyle (flats ? ui::KeyScaleToolbar::AccidentalStyle::Flat
                                     : ui::KeyScaleToolbar::AccidentalStyle::Sharp,
                               true);
}

void ChordsPane::setMidiBass (bool on)
{
    // Unchanged values return early; otherwise a sounding chord is re-sent with the new bass.
    if (on == midiBass)
        return;
    midiBass = on;
    refreshPlaybackIfPlaying();
}

void ChordsPane::setBassOctaveLock (bool on, int octave)
{
    // The octave is clamped before the comparison, so 11 is stored as 8 and a later 9 counts as no
    // change.
    octave = std::clamp (octave, 0, 8);
    if (on == bassOctaveLock && octave == bassLockOctave)
        return;
    bassOctaveLock = on;
    bassLockOctave = octave;
    refreshPlaybackIfPlaying();
}

void ChordsPane::setLeftHanded (bool leftHanded)
{
    // The live options of the details drive both views. Only the mirror flag is changed in the
    // separately read stored options, so their other fields keep their stored values.
    auto options = details.fretViewOptions();
    options.mirrored = leftHanded ? 1 : 0;
    details.setFretViewOptions (options, false);
    chordColumn.setFretViewOptions (options, false);

    auto stored = getFretViewOptions();
    stored.mirrored = leftHanded ? 1 : 0;
    setFretViewOptions (stored);
}

void ChordsPane::cycleInversion (int delta) { details.cycleInversion (delta, true); }

void ChordsPane::clearPlaybackState() { forgetPlayback(); }

//==============================================================================
bool ChordsPane::scaleIsHeptatonic() const
{
    // An unknown scale name counts as not heptatonic.
    const auto& table = mup_core::scaleNameToEnum();
    const auto found = table.find (keyBar.scaleName().toStdString());
    return found != table.end() && mup_is_scale_heptatonic (found->second);
}

void ChordsPane::syncColumnFromToolbar (bool clearRemembered)
{
    // Passing true clears the column's remembered voicings before the update and rebuilds its
    // chords at the end.
    if (clearRemembered)
        chordColumn.clearRememberedGuitarVoicings();
    const bool heptatonic = scaleIsHeptatonic();
    chordColumn.setShowFallbackMessage (! heptatonic);
    // A scale that is not heptatonic only turns on the fallback message; the key, scale and symbol
    // settings are not pushed.
    if (! heptatonic)
        return;

    chordColumn.setKey (keyBar.keyName(), false);
    chordColumn.setScale (keyBar.scaleName(), false);
    chordColumn.setIncludeSevenths (keyBar.includeSevenths(), false);
    chordColumn.setAccidentalStyle (keyBar.accidentalStyleString(), false);
    chordColumn.setUseJazzSymbols (useJazzSymbols, false);
    if (clearRemembered)
        chordColumn.refreshDiatonicChords (true);
}

void ChordsPane::syncDetailsFromColumn()
{
    // A scale that is not heptatonic leaves the details empty.
    if (! scaleIsHeptatonic())
    {
        details.clear (false);
        return;
    }

    const int d = chordColumn.selectedIndex();
    details.setAccidentalStyle (keyBar.accidentalStyleString(), false);
    details.setKey (keyBar.keyName(), false);
    details.setScale (keyBar.scaleName(), false);
    details.setUseJazzSymbols (useJazzSymbols, false);
    // Auto inversions are set only when they differ from the key bar, so an unchanged state is not
    // pushed again.
    if (details.useAutoInversions() != keyBar.useAutoInversions())
        details.setAutoInversions (keyBar.useAutoInversions(), false);

    // An empty row clears the details instead of showing a chord.
    if (chordColumn.rowIsEmpty (d))
    {
        details.clear (false);
        return;
    }

    VoicingState cached;
    // The cache is read only while saving is on. The cached voicing index goes into the column
    // before setChord, so setChord receives it through guitarVoicingAt. The inversion and octave
    // are applied after setChord.
    const bool restore = keyBar.saveChanges() && voicingCache.load (d, cached);
    if (restore)
        chordColumn.setGuitarVoicingAt (d, cached.voicingIndex, false);

    details.setChord (chordColumn.rootAt (d), chordColumn.qualityAt (d), chordColumn.notesAt (d), keyBar.keyName(),
                      keyBar.scaleName(), chordColumn.guitarVoicingAt (d), false);
    if (restore)
        details.restoreVoicing (cached.inversionStep, cached.baseOctave, false);
    // The voicing the details settled on is written back to the column.
    chordColumn.setGuitarVoicingAt (d, details.voicingIndex(), false);
}

//==============================================================================
std::vector<int> ChordsPane::playbackMidis() const
{
    if (details.isEmpty())
        return {};
    // The bass octave is passed only while the lock is on; otherwise nullopt is passed.
    return playbackMidisWithSub (details.chordRootPc(), details.voicingMidiNotes(), midiBass,
                                 bassOctaveLock ? std::optional<int> (bassLockOctave) : std::nullopt);
}

void ChordsPane::updatePlaybackIndicator()
{
    // The marker shows only while sounding with a chord in the details; -1 clears it.
    const bool marked = isSounding() && ! details.isEmpty();
    chordColumn.setPlayingIndex (marked ? chordColumn.selectedIndex() : -1, false);
}

void ChordsPane::forgetPlayback()
{
    // Only the record of playback is cleared; the synthesizer is not told.
    playing = false;
    playingMidis.clear();
    playingRoot.clear();
    playingQuality.clear();
    updatePlaybackIndicator();
}

void ChordsPane::silenceSynth()
{
    // All voices are released and the note history is reset.
    synth.releaseAll();
    synth.resetNoteHistory();
}

// Reports the chord and voicing state now in the details, not the notes passed in.
void ChordsPane::raisePerformanceChord (const std::vector<int>&)
{
    if (onPerformanceChord)
        onPerformanceChord (details.root(), details.quality(), details.notes(), keyBar.keyName(), keyBar.scaleName(),
                            details.voicingState());
}

void ChordsPane::playSelectedChord()
{
    // With no chord, or no notes to play, only the marker is refreshed and nothing is sent.
    if (details.isEmpty())
    {
        updatePlaybackIndicator();
        return;
    }
    const auto notes = playbackMidis();
    if (notes.empty())
    {
        updatePlaybackIndicator();
        return;
    }

    bool released = false;
    // In Toggle mode with a chord playing, pressing a chord whose pitch-class set matches what is
    // playing, per samePitchClassSet, releases it. Any other chord replaces it.
    if (playbackMode() == SynthCore::PlaybackMode::Toggle && playing)
    {
        released = samePitchClassSet (notes, playingMidis);
        playing = ! released;
        playingMidis = released ? std::vector<int> {} : notes;
    }
    else
    {
        playing = true;
        playingMidis = notes;
    }

    if (released)
    {
        playingRoot.clear();
        playingQuality.clear();
    }
    else
    {
        playingRoot = details.root();
        playingQuality = details.quality();
    }
    updatePlaybackIndicator();

    // A release silences the synthesizer and reports it. A play reports the chord, then sends the
    // notes with revoice false.
    if (released)
    {
        silenceSynth();
        if (onChordReleased)
            onChordReleased();
        return;
    }
    raisePerformanceChord (notes);
    if (onChordPlayed)
        onChordPlayed (notes, false);
}

void ChordsPane::refreshPlaybackIfPlaying()
{
    // When nothing is sounding, only the play marker is cleared.
    if (! isSounding())
    {
        chordColumn.setPlayingIndex (-1, false);
        return;
    }
    const auto notes = playbackMidis();
    // If the notes vanished, the synthesizer is silenced, the record is forgotten and the release
    // is reported.
    if (notes.empty())
    {
        silenceSynth();
        forgetPlayback();
        if (onChordReleased)
            onChordReleased();
        return;
    }
    // The synthesizer's own same-chord test must not take the re-send for a repeat.
    synth.resetNoteHistory();
    playing = true;
    playingMidis = notes;
    updatePlaybackIndicator();
    if (onChordPlayed)
        onChordPlayed (notes, false);
}

void ChordsPane::playVoicingIfChanged()
{
    // A voicing change is re-sent only while sounding or while the synthesizer's bank still has
    // active voices.
    if (details.isEmpty() || (! isSounding() && ! synth.bank.hasActiveVoices()))
    {
        updatePlaybackIndicator();
        return;
    }
    const auto notes = playbackMidis();
    if (notes.empty())
    {
        // The owner silences what it sent; the synthesizer is not told from here.
        forgetPlayback();
        if (onChordReleased)
            onChordReleased();
        return;
    }
    // Identical notes send nothing, so a details change that keeps the voicing does not retrigger.
    if (notes == playingMidis)
    {
        updatePlaybackIndicator();
        return;
    }
    playingMidis = notes;
    playingRoot = details.root();
    playingQuality = details.quality();
    updatePlaybackIndicator();
    raisePerformanceChord (notes);
    // Sent with revoice true, unlike a fresh play.
    if (onChordPlayed)
        onChordPlayed (notes, true);
}

void ChordsPane::handleSelectionChanged()
{
    // What was sounding is captured before the release and resync can change it.
    const bool wasSounding = isSounding();
    const auto oldRoot = playingRoot;
    const auto oldQuality = playingQuality;

    // Without keep-playing, playback is released before the column and details follow the new key
    // and scale.
    if (! keepPlayingOnScaleChange)
        releasePlayback();

    syncColumnFromToolbar (true);
    syncDetailsFromColumn();

    // Nothing more happens unless a chord was sounding and keep-playing is on.
    if (! wasSounding || ! keepPlayingOnScaleChange)
        return;

    if (updateChordOnScaleChange)
    {
        const auto notes = playbackMidis();
        // In update mode the newly selected chord is sent, unless it has no notes or equals what
        // is playing.
        if (notes.empty() || notes == playingMidis)
            return;
        playingMidis = notes;
        playing = true;
        playingRoot = details.root();
        playingQuality = details.quality();
        updatePlaybackIndicator();
        if (onChordPlayed)
            onChordPlayed (notes, false);
    }
    else if (oldRoot.isNotEmpty())
    {
        // Otherwise the marker follows the old chord to the row with the same root and quality, or
        // is cleared with -1. From C major to A minor, the C major chord is found at degree 2.
        int match = -1;
        for (int r = 0; r < kDegrees && match < 0; ++r)
            if (chordColumn.rootAt (r) == oldRoot && chordColumn.qualityAt (r) == oldQuality)
                match = r;
        chordColumn.setPlayingIndex (match, false);
    }
}

void ChordsPane::playDegree (int degree)
{
    // A degree outside the column's range is ignored.
    if (! isDegree (degree))
        return;
    // The degree already selected is played again. Any other degree is selected with true, whose
    // row-selected callback syncs the details and plays.
    if (chordColumn.selectedIndex() == degree)
        playSelectedChord();
    else
        chordColumn.setSelectedIndex (degree, true);
}

//==============================================================================
int ChordsPane::naturalWidth() const { return ui::ChordDetails::naturalCardsWidth() + 32; }
// 11 pixels are left below the details, matching the height subtracted in resized.
int ChordsPane::naturalHeight() const { return ui::ChordDetails::naturalCardsHeight (kCardsExtraHeight) + 11; }

void ChordsPane::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The details are inset 16 pixels on the left and sized from the pane, clamped so small panes
    // give no negative size.
    details.setBounds (16, 0, std::max (0, w - 32) + 5, std::max (h, 11) - 11);
    // The column fills the details' card slot, moved into the pane's coordinates.
    chordColumn.setBounds (details.cardsSlotBounds() + details.getPosition());

    const auto keysCard = details.cards().keys;
    // Without a keys card the print button keeps its bounds.
    if (keysCard.getWidth() < 1 || keysCard.getHeight() < 1)
        return;
    auto inner = (keysCard + details.getPosition()).reduced (14);
    inner.setSize (std::max (0, inner.getWidth()), std::max (0, inner.getHeight()));
    // The button sits in a row at most 30 high inside the keys card inset by 14, right-aligned at
    // 28 high. When the row is narrower than the button, the button is centred on the row: a
    // 60-wide row and an 80-wide button start 10 left of the row.
    const auto row = inner.withHeight (std::min (30, inner.getHeight()));
    const int natural = printButton.naturalWidth();
    const int span = std::min (row.getWidth(), natural);
    const int spanX = row.getRight() - span;
    printButton.setBounds (spanX + (span - natural) / 2, row.getY() + (row.getHeight() - 28) / 2, natural, 28);
}

// A click takes keyboard focus so digit and key presses reach the pane.
void ChordsPane::mouseDown (const juce::MouseEvent&) { grabKeyboardFocus(); }

void ChordsPane::visibilityChanged()
{
    // Becoming visible also takes focus, for the same reason.
    if (isShowing())
        grabKeyboardFocus();
}

} // namespace mup
