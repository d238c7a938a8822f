// Incoming MIDI: notes play the Palette tab, mapped controllers move the voicing, the volume, the
// filter cutoff or the root bass, and the clock sets the synthesizer's tempo.
#include "app/MainContent.h"

#include "app/detail/PrefAccess.h"
#include "synth/SynthCore.h"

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
