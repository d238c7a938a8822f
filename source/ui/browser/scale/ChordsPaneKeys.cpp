// The Scale tab's keyboard: bound actions, the digit keys of the seven degrees and the Hold-mode
// tracking of held digits.
#include "ui/browser/scale/ChordsPane.h"

#include "persistence/KeybindMap.h"

#include <algorithm>

namespace mup
{

namespace
{
constexpr int kHoldPollHz = 30;

bool matchesAction (const juce::KeyPress& pressed, const char* actionId)
{
    return KeybindMap::instance().matches (pressed, actionId);
}

bool hasShift (const juce::KeyPress& key) { return key.getModifiers().isShiftDown(); }
} // namespace

void ChordsPane::setKeyDownQuery (KeyDownQuery query) { keyIsDown = std::move (query); }

void ChordsPane::soundFirst (const std::function<void()>& action)
{
    // The chord goes to the owner before the details panel and the column are redrawn: the sound
    // must not wait for seven rows of guitar shapes.
    details.holdDisplay();
    chordColumn.holdDisplay();
    const juce::ScopeGuard redrawAfterwards { [this] {
        chordColumn.releaseDisplay();
        details.releaseDisplay();
    } };
    action();
}

bool ChordsPane::keyPressed (const juce::KeyPress& key)
{
    using K = juce::KeyPress;
    const auto mods = key.getModifiers();
    const int code = key.getKeyCode();

    if (mods.isCommandDown() && (code == 'p' || code == 'P'))
    {
        printChordSheet();
        return true;
    }
    if (matchesAction (key, "play"))
    {
        if (isSounding())
            releasePlayback();
        return true;
    }
    if (code >= '1' && code <= '7' && ! mods.isCtrlDown() && ! mods.isCommandDown())
    {
        soundFirst ([this, code] { playHeldDegree (code - '1'); });
        return true;
    }
    if (matchesAction (key, "cycle_theme"))
    {
        if (onCycleTheme)
            onCycleTheme (hasShift (key) ? -1 : 1);
        return true;
    }
    if (matchesAction (key, "next_key"))
    {
        soundFirst ([this] { keyBar.setKeyPc ((keyBar.keyPc() + 1) % 12, true); });
        return true;
    }
    if (matchesAction (key, "prev_key"))
    {
        soundFirst ([this] { keyBar.setKeyPc ((keyBar.keyPc() + 11) % 12, true); });
        return true;
    }
    if (matchesAction (key, "next_scale"))
    {
        soundFirst ([this] { keyBar.cycleScale (1, true); });
        return true;
    }
    if (matchesAction (key, "prev_scale"))
    {
        soundFirst ([this] { keyBar.cycleScale (-1, true); });
        return true;
    }
    if (matchesAction (key, "toggle_accidental"))
    {
        using Style = ui::KeyScaleToolbar::AccidentalStyle;
        soundFirst ([this] { keyBar.setAccidentalStyle (keyBar.accidentalStyle() == Style::Flat ? Style::Sharp : Style::Flat, true); });
        return true;
    }
    if (matchesAction (key, "inversion_up") || code == K::rightKey)
    {
        soundFirst ([this] { details.cycleInversion (1, true); });
        return true;
    }
    if (matchesAction (key, "inversion_down") || code == K::leftKey)
    {
        soundFirst ([this] { details.cycleInversion (-1, true); });
        return true;
    }
    if (matchesAction (key, "octave_down"))
    {
        soundFirst ([this] { details.cycleBaseOctave (-1, true); });
        return true;
    }
    if (matchesAction (key, "octave_up"))
    {
        soundFirst ([this] { details.cycleBaseOctave (1, true); });
        return true;
    }
    if (matchesAction (key, "cycle_voicing"))
    {
        soundFirst ([this, delta = hasShift (key) ? -1 : 1] { details.cycleVoicing (delta, true); });
        return true;
    }
    if (matchesAction (key, "show_note_names"))
    {
        details.setShowNoteNames (! details.showNoteNames(), true);
        return true;
    }
    if (matchesAction (key, "scale_fret12"))
    {
        details.setShowScaleOnFret12 (! details.showScaleOnFret12(), true);
        return true;
    }
    if (matchesAction (key, "handedness"))
    {
        const bool left = details.fretViewOptions().mirrored == 0;
        setLeftHanded (left);
        if (onLeftHandedChanged)
            onLeftHandedChanged (left);
        return true;
    }
    if (matchesAction (key, "fret_diagram"))
    {
        details.toggleFretDiagram (false);
        resized();
        return true;
    }
    return false;
}

void ChordsPane::playHeldDegree (int degree)
{
    // A key held down repeats its press. In no mode does the repeat play: in Toggle mode it would
    // turn the chord off and on at the repeat rate. A key the system does not report as down
    // cannot be repeating, so its press counts as a new one.
    if (degreeKeyDown[degree] && isDigitDown (degree))
        return;
    degreeKeyDown[degree] = true;
    if (playbackMode() == SynthCore::PlaybackMode::Hold)
    {
        heldDegrees.erase (std::remove (heldDegrees.begin(), heldDegrees.end(), degree), heldDegrees.end());
        heldDegrees.push_back (degree);
    }
    startTimerHz (kHoldPollHz);
    playDegree (degree);
}

bool ChordsPane::isDigitDown (int degree) const
{
    const int code = '1' + degree;
    return keyIsDown ? keyIsDown (code) : juce::KeyPress::isKeyCurrentlyDown (code);
}

void ChordsPane::pollHeldKeys()
{
    const int newestBefore = heldDegrees.empty() ? -1 : heldDegrees.back();
    const bool heldBefore = ! heldDegrees.empty();

    for (int d = 0; d < (int) std::size (degreeKeyDown); ++d)
        if (degreeKeyDown[d] && ! isDigitDown (d))
            degreeKeyDown[d] = false;
    const auto up = std::remove_if (heldDegrees.begin(), heldDegrees.end(), [this] (int d) { return ! degreeKeyDown[d]; });
    const bool changed = up != heldDegrees.end();
    heldDegrees.erase (up, heldDegrees.end());

    if (std::none_of (std::begin (degreeKeyDown), std::end (degreeKeyDown), [] (bool down) { return down; }))
        stopTimer();

    if (heldDegrees.empty())
    {
        // Only the last held digit going up releases; digits pressed in Toggle mode hold nothing.
        if (heldBefore)
            handleChordRelease();
        return;
    }
    if (changed && heldDegrees.back() != newestBefore)
    {
        // Another page is sounding: a held key of this tab must not take the sound back.
        if (isActiveSurface && ! isActiveSurface())
            return;
        chordColumn.setSelectedIndex (heldDegrees.back(), true);
    }
}

void ChordsPane::handleChordRelease()
{
    if (playbackMode() != SynthCore::PlaybackMode::Hold || ! heldDegrees.empty())
        return;
    forgetPlayback();
    if (onHeldKeysEmpty)
    {
        onHeldKeysEmpty();
        return;
    }
    silenceSynth();
    if (onChordReleased)
        onChordReleased();
}

void ChordsPane::replayNewestHeld()
{
    if (heldDegrees.empty())
        return;
    // Cleared first, so the Toggle test cannot take the replay for a repeat.
    forgetPlayback();
    playDegree (heldDegrees.back());
}

void ChordsPane::releasePlayback()
{
    stopTimer();
    heldDegrees.clear();
    std::fill (std::begin (degreeKeyDown), std::end (degreeKeyDown), false);
    silenceSynth();
    forgetPlayback();
    if (onChordReleased)
        onChordReleased();
}

} // namespace mup
