/*
 * Provides the shell with a chord page that, when playing degrees, plays the seven diatonic chords
 * of the key bar's key and scale from keys 1 to 7; otherwise it shows only a caption. Chords are
 * worked out as MIDI notes from note 60 and handed to onChordPlayed, while the page itself only
 * tracks the sounding degree and the held key. In any mode other than Toggle, a 30 Hz timer polls
 * the held key and, once it is up, clears the hold and calls onHeldKeysEmpty.
 */
#include "app/detail/StandInChordPage.h"

#include "app/detail/PlaceholderPage.h"
#include "core/MusicTheory.h"
#include "persistence/KeybindMap.h"
#include "synth/SynthCore.h"
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"

#include <algorithm>

namespace mup::app
{
namespace
{
std::vector<ChordInfo> diatonic (int keyPc, const juce::String& scaleName)
{
    try
    {
        // The key is wrapped into 0 to 11 first, so -1 becomes 11 and 14 becomes 2, before it
        // indexes KEY_NAMES.
        return getDiatonicChords (KEY_NAMES[static_cast<size_t> ((keyPc % 12 + 12) % 12)], scaleName.toStdString(), false,
                                  "");
    }
    catch (const std::exception&)
    {
        // An exception from the theory code gives an empty list, which each caller treats as no
        // chord.
        return {};
    }
}
} // namespace

StandInChordPage::StandInChordPage (SynthCore& s, juce::String titleText, bool degrees)
    : synth (s)
    , title (std::move (titleText))
    , playsDegrees (degrees)
{
    // Degree 0 maps to the key '1' and degree 6 to '7'.
    isDegreeKeyDown = [] (int degree) { return juce::KeyPress::isKeyCurrentlyDown ('1' + degree); };
    bar.onSelectionChanged = [this] { repaint(); };
}

StandInChordPage::~StandInChordPage()
{
    // Stops the polling timer before the members are destroyed.
    stopTimer();
}

std::vector<int> StandInChordPage::triadFor (int keyPc, const juce::String& scaleName, int degree, int inversion)
{
    const auto chords = diatonic (keyPc, scaleName);
    if (degree < 0 || degree >= static_cast<int> (chords.size()))
        return {};
    const auto& chord = chords[static_cast<size_t> (degree)];
    const int root = noteToPc (chord.root);
    std::vector<int> notes;
    for (const int interval : chord.intervals)
        notes.push_back (60 + root + interval);
    std::sort (notes.begin(), notes.end());
    const int size = static_cast<int> (notes.size());
    // The inversion is wrapped into 0 to size - 1, negative values included, and each step moves
    // the lowest note up an octave. Example: 62, 66, 69 with inversion 1 gives 66, 69, 74. An
    // empty chord skips the loop.
    for (int i = 0; size > 0 && i < ((inversion % size) + size) % size; ++i)
    {
        notes.push_back (notes.front() + 12);
        notes.erase (notes.begin());
    }
    return notes;
}

juce::String StandInChordPage::degreeLabel (int degree) const
{
    const auto chords = diatonic (bar.keyPc(), bar.scaleName());
    if (degree < 0 || degree >= static_cast<int> (chords.size()))
        return {};
    const auto& chord = chords[static_cast<size_t> (degree)];
    // The label is the root name plus the quality symbol.
    return juce::String::fromUTF8 ((chord.root + qualitySymbol (chord.quality)).c_str());
}

void StandInChordPage::play (int degree, bool revoice)
{
    soundingDegree = degree;
    if (onChordPlayed)
        onChordPlayed (triadFor (bar.keyPc(), bar.scaleName(), degree, currentInversion), revoice);
    repaint();
}

void StandInChordPage::release()
{
    soundingDegree = -1;
    if (onChordReleased)
        onChordReleased();
    repaint();
}

void StandInChordPage::clearPlaybackState()
{
    soundingDegree = -1;
    repaint();
}

void StandInChordPage::replayNewestHeld()
{
    // Replays without revoicing, and does nothing when no key is held.
    if (heldDegree >= 0)
        play (heldDegree, false);
}

bool StandInChordPage::keyPressed (const juce::KeyPress& key)
{
    if (! playsDegrees)
        return false;
    const auto c = key.getKeyCode();
    // Only unmodified 1 to 7 play degrees; a modified digit falls through to the keybind checks.
    if (! key.getModifiers().isAnyModifierKeyDown() && c >= '1' && c <= '7')
    {
        const int degree = c - '1';
        // Any mode other than Toggle counts as holding.
        const bool hold = synth.playbackMode != SynthCore::PlaybackMode::Toggle;
        if (hold && heldDegree == degree)
            return true; // key repeat of the held key
        // In Toggle mode no degree is held, so the timer does not start and replayNewestHeld does
        // nothing.
        heldDegree = hold ? degree : -1;
        // In Toggle mode the sounding degree pressed again is toggled off by the shell's dispatch,
        // which then clears this page's playback state.
        play (degree, false);
        if (hold)
            startTimerHz (30);
        return true;
    }
    auto& keys = KeybindMap::instance();
    const int keyStep = key == keys.get ("next_key") ? 1 : key == keys.get ("prev_key") ? -1
                                                                                        : 0;
    if (keyStep != 0)
    {
        // Wraps around: a step down from 0 gives 11, and a step up from 11 gives 0.
        bar.setKeyPc ((bar.keyPc() + keyStep + 12) % 12, true);
        repaint();
        return true;
    }
    const int step = key == keys.get ("inversion_up") ? 1 : key == keys.get ("inversion_down") ? -1
                                                                                               : 0;
    if (step != 0)
    {
        // Inversions cycle through 0, 1 and 2, so a step down from 0 gives 2. A sounding chord is
        // replayed with revoice set.
        currentInversion = (currentInversion + step + 3) % 3;
        if (soundingDegree >= 0)
            play (soundingDegree, true);
        repaint();
        return true;
    }
    return false;
}

void StandInChordPage::timerCallback()
{
    // While the held key is still down, the tick does nothing. Without a key checker, the hold
    // ends at the first tick.
    if (heldDegree >= 0 && isDegreeKeyDown && isDegreeKeyDown (heldDegree))
        return;
    stopTimer();
    heldDegree = -1;
    if (onHeldKeysEmpty)
        onHeldKeysEmpty();
    repaint();
}

void StandInChordPage::paint (juce::Graphics& g)
{
    g.fillAll (MUPColors::COLOR_WINDOW);
    auto area = getLocalBounds().reduced (24);
    PlaceholderPage::paintCaption (g, area.removeFromTop (96), title,
                                   playsDegrees ? "Keys 1 to 7 play the degrees of the key and scale above; Left "
                                                  "and Right change the inversion, [ and ] the key."
                                                : "This page is not part of this build yet.");
    if (! playsDegrees)
        return;
    auto row = area.removeFromTop (72);
    // Each of the seven cells is at most 110 pixels wide.
    const int w = juce::jmin (110, row.getWidth() / 7);
    for (int d = 0; d < 7; ++d)
    {
        auto cell = row.removeFromLeft (w).reduced (4).toFloat();
        // The sounding degree is drawn with accent fill and window-coloured text.
        const bool on = d == soundingDegree;
        g.setColour (on ? MUPColors::COLOR_ACCENT_PRIMARY : MUPColors::COLOR_SURFACE_CARD);
        g.fillRoundedRectangle (cell, 8.0f);
        g.setColour (MUPColors::COLOR_BORDER);
        g.drawRoundedRectangle (cell, 8.0f, 1.0f);
        g.setColour (on ? MUPColors::COLOR_WINDOW : MUPColors::COLOR_TEXT_PRIMARY);
        g.setFont (getDefaultFont (18.0f).boldened());
        // A degree beyond the chord list gets an empty label.
        g.drawText (degreeLabel (d), cell, juce::Justification::centred);
    }
}

} // namespace mup::app
