// The chord road: every chord a tab plays leaves through dispatchChord, strummed or at once, to the
// synthesizer, the MIDI output and the Humanize and MIDI tabs' displays.
#include "app/MainContent.h"

#include "synth/SynthCore.h"

#include <algorithm>
#include <utility>

namespace mup::app
{
namespace
{
juce::uint8 velocityByte (int v)
{
    return static_cast<juce::uint8> (juce::jlimit (1, 127, v));
}

/** What the synthesizer's Toggle rule is about to do with this chord: release the sounding one. */
bool synthWillToggleOff (const SynthCore& synth, const std::vector<int>& notes, bool legato, bool allowToggle)
{
    if (! allowToggle || legato || synth.playbackMode != SynthCore::PlaybackMode::Toggle || synth.noteHistory.empty()
        || ! synth.enabled.load())
        return false;
    std::vector<int> history;
    for (const auto& text : synth.noteHistory)
        history.push_back (text.getIntValue());
    return samePitchClassSet (notes, history);
}
} // namespace

int MainContent::velocityMin() const
{
    return humanize->velocityCard.velocityMin();
}

int MainContent::velocityMax() const
{
    return humanize->velocityCard.velocityMax();
}

void MainContent::playedOn (PerformanceSurface playing, const std::vector<int>& notes, bool revoice)
{
    // Voice leading follows the chord played, also when its tab is out of view (MIDI notes, keys
    // routed from another tab).
    pageFor (playing).rememberPlayedVoicing();
    surface = playing;
    pageFor (playing == ScaleSurface ? PaletteSurface : ScaleSurface).clearPlaybackState();
    dispatchChord (notes, revoice);
    // Showing the chord on the Palette strip is display work; it waits until the chord sounds.
    if (auto mirror = std::exchange (mirrorAfterSound, std::nullopt))
        palette->showPerformanceChord (*mirror);
}

void MainContent::mirrorOnPalette (const ChordPage::PerformanceChord& chord)
{
    if (pageTabs.currentTabId() == TabID::Palette)
        mirrorAfterSound = chord;
}

void MainContent::releasedOn()
{
    mirrorAfterSound.reset();
    surface = None;
    chordStrummer.releaseAll();
}

std::vector<StrumNote> MainContent::buildStrumNotes (const std::vector<int>& notes)
{
    std::vector<StrumNote> result;
    if (notes.empty())
        return result;
    auto& card = humanize->velocityCard;
    const bool bass = scale->midiBass() && notes.size() >= 2;
    const bool random = appToolbar.randomVelocity() && velocityMin() < velocityMax();
    const auto draw = [&] { return random ? card.randomVelocity() : velocityMax(); };
    result.reserve (notes.size());
    for (size_t i = 0; i < notes.size(); ++i)
    {
        StrumNote n;
        n.note = notes[i];
        n.isBass = i == 0 && bass;
        const int v = n.isBass && card.bassVelocity.has_value() ? *card.bassVelocity : draw();
        n.velocity = velocityByte (v);
        result.push_back (n);
    }
    return result;
}

void MainContent::dispatchChord (const std::vector<int>& chord, bool revoice)
{
    // A note outside the MIDI range has no pitch on either output; it is dropped, not folded, so
    // the chord never gains a pitch it did not have.
    std::vector<int> notes;
    notes.reserve (chord.size());
    std::copy_if (chord.begin(), chord.end(), std::back_inserter (notes), [] (int n) { return n >= 0 && n <= 127; });
    if (notes.empty())
        return;
    if (onChordActivity)
        onChordActivity();

    const auto& strum = humanize->strumCard.settings;
    const bool strummed = strum.enabled && strum.spreadMs >= 1 && notes.size() >= 2 && (! revoice || strum.scope == 1);
    lastNotes = notes;

    if (strummed)
    {
        if (revoice)
        {
            synth.releaseAll();
            midiEngine.stopAllChordNotes();
        }
        chordStrummer.strum (buildStrumNotes (notes));
        return;
    }

    chordStrummer.cancelPending();
    const auto strumNotes = buildStrumNotes (notes);
    juce::Array<int> midiNotes;
    juce::Array<juce::uint8> bytes;
    juce::Array<int> ints;
    std::vector<float> floats;
    for (const auto& n : strumNotes)
    {
        midiNotes.add (n.note);
        bytes.add (n.velocity);
        ints.add (n.velocity);
        floats.push_back (n.velocity / 127.0f);
    }
    const bool legato = appToolbar.legato();
    const bool allowToggle = ! revoice;

    // The synthesizer toggles a chord off by its pitch classes; MIDI and the tabs must follow it,
    // or the synthesizer falls silent while MIDI keeps the chord sounding.
    if (synthWillToggleOff (synth, notes, legato, allowToggle))
    {
        const auto playing = surface;
        synth.playChordExplicit (notes, floats, notes, legato, allowToggle);
        midiEngine.stopAllChordNotes();
        midiPane->setChordOutput ({}, {});
        surface = None;
        if (playing != None)
            pageFor (playing).clearPlaybackState();
        humanize->strumCard.setLastPlayed ({});
        return;
    }

    synth.playChordExplicit (notes, floats, notes, legato, allowToggle);
    midiEngine.sendChord (midiNotes, bytes, legato);
    midiPane->setChordOutput (midiNotes, bytes);
    humanize->velocityCard.addVelocities (ints);
    humanize->strumCard.setLastPlayed ({});
}

void MainContent::handleHeldKeysEmpty (PerformanceSurface released)
{
    if (surface != None && surface != released)
        return;
    if (released == ScaleSurface && palette->holdsKeys())
    {
        palette->replayNewestHeld();
        if (surface == PaletteSurface)
            return;
    }
    if (released == PaletteSurface && scale->holdsKeys())
    {
        scale->replayNewestHeld();
        if (surface == ScaleSurface)
            return;
    }
    surface = None;
    palette->restorePerformanceChord();
    chordStrummer.releaseAll();
}

} // namespace mup::app
