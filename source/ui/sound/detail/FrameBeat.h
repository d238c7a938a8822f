// The beat the FX page's animations keep: frame n of a rate R falls at ceil(n · 1000 / R) ms of the
// framework's millisecond counter. Timers that ask it for their next interval at every tick fire
// together (the framework's timer thread calls the timers that are due in one message, and the
// window then paints their repaints as one), and the rates come out exactly: 60 Hz in steps of 16
// and 17 ms where a 16-ms timer runs at 62.5 Hz, and every second frame of 60 Hz is a frame of 30 Hz,
// so the page's 30-Hz feed comes with the cards' frames instead of between them.
#pragma once

#include "ui/controls/FramePacer.h"

#include <juce_events/juce_events.h>

namespace mup::ui::sound::detail
{

/** Milliseconds from `nowMs` to the next frame at `framesPerSecond` on the beat, or, when
    `leastMs` is longer than a frame (an animation slowed down because its paint is dear), to the
    first frame on the beat at least `leastMs` away. A tick that comes early or late by less than
    half a frame counts as the frame it belongs to, so it is not followed by a second one at once. */
int msToNextFrame (int framesPerSecond, int leastMs, juce::uint32 nowMs);

/** The same, from now. */
int msToNextFrame (int framesPerSecond, int leastMs);

/** Starts a timer for its next frame on the beat. */
void startOnBeat (juce::Timer& timer, int framesPerSecond, int leastMs = 0);

/** Re-arms a running timer for its next frame on the beat (a timer's own tick calls it); a stopped
    timer stays stopped. */
void keepOnBeat (juce::Timer& timer, int framesPerSecond, int leastMs = 0);

/** The same for an animation paced by `pacer`: at its rate, no sooner than the pacer allows. */
void startOnBeat (juce::Timer& timer, const controls::FramePacer& pacer);
void keepOnBeat (juce::Timer& timer, const controls::FramePacer& pacer);

} // namespace mup::ui::sound::detail
