// Incoming MIDI: notes play the Palette tab, mapped controllers move the voicing, the volume, the
// filter cutoff or the root bass, and the clock sets the synthesizer's tempo. Also the shell's side
// of a realtime chord path that turns single notes into chords through the flat chordify map.
#include "app/MainContent.h"

#include "app/detail/PrefAccess.h"
#include "synth/SynthCore.h"

#include <algorithm>
#include <cmath>

namespace mup::app
{
namespace
{
constexpr const char* kCcPrefix = "cc_map_";
}

void MainContent::midiNoteOn (int note, juce::uint8 velocity)
{
    if (note < 0)
        palette->midiAllNotesOff();
    else
        palette->midiNoteOn (note, velocity);
}

void MainContent::midiNoteOff (int note)
{
    if (note < 0)
        palette->midiAllNotesOff();
    else
        palette->midiNoteOff (note);
}

void MainContent::midiAllNotesOff()
{
    palette->midiAllNotesOff();
}

void MainContent::handleMidiNote (int note, juce::uint8 velocity, bool on)
{
    if (on)
        midiNoteOn (note, velocity);
    else
        midiNoteOff (note);
}

//==============================================================================
void MainContent::fillChordifyMap (mup_chordify_map_t& map)
{
    mup_chordify_map_clear (&map);
    palette->fillChordifyKeys (map);

    auto& card = humanize->velocityCard;
    const auto velocity = [] (int v) { return static_cast<std::uint8_t> (juce::jlimit (1, 127, v)); };
    map.velocity = velocity (velocityMax());
    map.bass_velocity = card.bassVelocity.has_value() && scale->midiBass()
                            ? static_cast<std::int16_t> (velocity (*card.bassVelocity))
                            : std::int16_t (-1);
    // The path runs where nothing may draw at random, so the draws are made here, ahead of it.
    map.velocity_pattern_length = 0;
    if (appToolbar.randomVelocity() && velocityMin() < velocityMax())
    {
        for (auto& v : map.velocity_pattern)
            v = velocity (card.randomVelocity());
        map.velocity_pattern_length = MUP_CHORDIFY_PATTERN_MAX;
    }

    const auto& strum = humanize->strumCard.settings;
    map.strum_enabled = strum.enabled ? 1 : 0;
    map.strum.spread_ms = static_cast<std::uint16_t> (juce::jlimit (0, 65535, strum.spreadMs));
    map.strum.jitter_ms = static_cast<std::uint8_t> (juce::jlimit (0, 255, strum.jitterMs));
    map.strum.direction = static_cast<std::uint8_t> (juce::jlimit (0, 255, strum.direction));
    map.strum.bass_mode = static_cast<std::uint8_t> (juce::jlimit (0, 255, strum.bassMode));
}

void MainContent::mirrorRealtimeChord (const mup_chordify_result_t& result)
{
    chordStrummer.cancelPending();
    const int key = result.key_index == 255 ? -1 : result.key_index;
    switch (result.kind)
    {
        case MUP_CHORDIFY_NOTHING:
            // Only a key struck without a chord to play says something here: it silences the tab.
            if (key < 0)
                return;
            palette->mirrorRealtimeChord (key, result.step, result.octave, {}, false);
            surface = None;
            chordStrummer.releaseAll();
            break;
        case MUP_CHORDIFY_CHORD_OFF:
            // The path stops its own notes; the synthesizer must not take its next chord for a repeat.
            if (surface == PaletteSurface)
                surface = None;
            synth.resetNoteHistory();
            palette->mirrorRealtimeChord (key, result.step, result.octave, {}, false);
            break;
        case MUP_CHORDIFY_CHORD_ON:
        {
            surface = PaletteSurface;
            scale->clearPlaybackState();
            std::vector<int> notes;
            juce::Array<int> velocities;
            std::vector<StrumEvent> events;
            bool timed = false;
            const int count = std::min<int> (result.event_count, MUP_STRUM_MAX_EVENTS);
            for (int i = 0; i < count; ++i)
            {
                const auto& e = result.events[i];
                notes.push_back (e.note);
                velocities.add (e.velocity);
                events.push_back ({ e.note, e.velocity, e.time_ms });
                timed = timed || e.time_ms != 0;
            }
            std::sort (notes.begin(), notes.end());
            if (! notes.empty())
                synth.notePlayedChordNow (notes.front());
            humanize->velocityCard.addVelocities (velocities);
            humanize->strumCard.setLastPlayed (timed ? events : std::vector<StrumEvent> {});
            palette->mirrorRealtimeChord (key, result.step, result.octave, notes, true);
            break;
        }
        default: break;
    }
}

void MainContent::ccChanged (int cc, int value, const juce::String&)
{
    const auto it = ccMap.find (cc);
    if (it == ccMap.end())
        return;
    const float x = juce::jlimit (0.0f, 1.0f, static_cast<float> (value) / 127.0f);
    switch (it->second)
    {
        case mup_chords::Midi::kCcMapVoicing:
            (pageTabs.currentTabId() == TabID::Palette ? palette : scale)->setVoicingPosition (x);
            break;
        case mup_chords::Midi::kCcMapMasterVolume:
            // The knob's own callback sets whole percents; the controller's finer value goes last so
            // the synthesizer keeps it.
            appToolbar.setVolumePercent (juce::roundToInt (x * 100.0f), true);
            synth.setVolume (x);
            appToolbar.setMuted (synth.muted);
            break;
        case mup_chords::Midi::kCcMapFilterCutoff:
        {
            const float cutoff = std::fma (x, 19980.0f, 20.0f);
            synth.filterCutoff = cutoff;
            // With no device rendering nothing drains the command ring; the mirror is applied at
            // the next device start.
            if (synth.isCommandQueueLive())
                synth.bank.setFilterCutoff (cutoff);
            break;
        }
        case mup_chords::Midi::kCcMapBassToggle:
        {
            const bool on = value > 63;
            if (on != scale->midiBass())
            {
                synth.setBassEnabled (on);
                scale->setMidiBass (on);
                palette->setMidiBass (on);
            }
            break;
        }
        default: break;
    }
}

void MainContent::syncChanged()
{
    const double tempo = midiEngine.clockBpm > 0 ? midiEngine.clockBpm : 120.0;
    synth.setTempoBpm (static_cast<float> (tempo));
}

void MainContent::setCcMapping (int cc, mup_chords::Midi::CcMapTarget target)
{
    const auto key = kCcPrefix + std::to_string (cc);
    auto prefs = prefsLoad();
    if (target != mup_chords::Midi::kCcMapNone)
    {
        ccMap[cc] = target;
        prefs[key] = target;
    }
    else
    {
        ccMap.erase (cc);
        prefs.erase (key);
    }
    prefsSave (prefs);
}

void MainContent::loadCcMap()
{
    const auto prefs = prefsLoad();
    for (const auto& [key, value] : prefs)
    {
        if (key.rfind (kCcPrefix, 0) != 0)
            continue;
        const auto* target = std::get_if<int> (&value);
        if (target == nullptr || *target < mup_chords::Midi::kCcMapVoicing || *target > mup_chords::Midi::kCcMapBassToggle)
            continue;
        const int cc = juce::String (key.substr (std::char_traits<char>::length (kCcPrefix))).getIntValue();
        ccMap[cc] = *target;
        midiPane->setCcMapping (cc, *target);
    }
}

} // namespace mup::app
