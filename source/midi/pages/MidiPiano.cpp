/*
 * Shows what the keyboard monitor card displays. setNotesActive stores the held input notes and
 * the last chord, each with its velocities, and refreshHighlights relights the whole keyboard from
 * those four arrays. The bars and pedal dots are set by their own setters, each of which repaints
 * only its control. Layout puts the two bars on the left, the pedal dots on the right and the
 * keyboard between them.
 */
#include "midi/pages/MidiPiano.h"

#include "theme/MupUiTrace.h"
#include "ui/controls/CardFrame.h"
#include "ui/controls/Metrics.h"

#include <algorithm>
#include <cmath>

namespace mup
{
namespace
{

using ui::controls::kCardMargin;
constexpr int kPedalWidth = 72;
constexpr float kKeyHeightInKeyWidths = 5.0f;

// A note with no velocity at its index is shown at 64, so the velocity arrays may be shorter than
// the note arrays.
int velocityAt (const juce::Array<int>& velocities, int index)
{
    return index < velocities.size() ? velocities.getUnchecked (index) : 64;
}

} // namespace

MidiPiano::MidiPiano()
{
    // Fixed view of 84 keys from MIDI 12 (7 × 12), with clicks off, so the monitor only displays.
    keyboard.setScrollRange (kFirstNote, 8);
    keyboard.setViewportMode (PianoWidget::ViewportMode::Fixed);
    keyboard.defaultStartMidi = kFirstNote;
    keyboard.applyStartMidi (kFirstNote);
    keyboard.numOctaves = 7;
    keyboard.numKeys = kKeyCount;
    // The key lists are rebuilt after the key count is set, because heightForWidth and resized
    // size the keyboard from getWhiteKeys.
    keyboard.rebuildKeyLists();
    keyboard.repaint();
    keyboard.clicksEnabled = false;

    addAndMakeVisible (keyboard);
    addAndMakeVisible (pitchBendBar);
    addAndMakeVisible (modWheelBar);
    addAndMakeVisible (sustainDot);
    addAndMakeVisible (softDot);
}

MidiPiano::~MidiPiano() = default;

juce::Colour MidiPiano::velocityColour (int velocity)
{
    // Hue falls linearly from 0.667 at velocity 0 to 0 at 127, and out-of-range velocities are
    // clamped. Velocity 64 gives f ≈ 0.504 and a hue of ≈ 0.331.
    const float f = (float) velocity / 127.0f;
    const float hue = f < 0.0f ? 0.667f : f > 1.0f ? 0.0f
                                                   : 0.667f - 0.667f * f;
    return juce::Colour::fromHSV (hue, 0.85f, 1.0f, 1.0f);
}

void MidiPiano::setNotesActive (const juce::Array<int>& inNotes, const juce::Array<int>& inVelocities,
                                const juce::Array<int>& outNotes, const juce::Array<int>& outVelocities)
{
    // The caller may pass these same member arrays back in, so copying is skipped when source and
    // target are the same object.
    if (&inNotes != &inputNotes)
        inputNotes = inNotes;
    if (&inVelocities != &inputVelocities)
        inputVelocities = inVelocities;
    if (&outNotes != &outputNotes)
        outputNotes = outNotes;
    if (&outVelocities != &outputVelocities)
        outputVelocities = outVelocities;
    refreshHighlights();
}

void MidiPiano::refreshHighlights()
{
    // Clearing first turns off notes that are no longer held or sent.
    keyboard.clearAll();

    for (int i = 0; i < inputNotes.size(); ++i)
    {
        const int note = inputNotes.getUnchecked (i);
        int v = velocityAt (inputVelocities, i);
        if (const int j = outputNotes.indexOf (note); j >= 0)
            v = (v + velocityAt (outputVelocities, j)) / 2;
        keyboard.highlightNote (note, velocityColour (v));
    }

    for (int j = 0; j < outputNotes.size(); ++j)
    {
        const int note = outputNotes.getUnchecked (j);
        // Notes already lit in the first pass are skipped, so each note is highlighted once.
        if (! inputNotes.contains (note))
            keyboard.highlightNote (note, velocityColour (velocityAt (outputVelocities, j)));
    }
}

void MidiPiano::setPitchBend (int value)
{
    pitchBend = value;
    pitchBendBar.value = value;
    pitchBendBar.repaint();
}

void MidiPiano::setModWheel (int value)
{
    modWheel = value;
    modWheelBar.value = value;
    // The maximum is set again to 127 on every update.
    modWheelBar.maximum = 127;
    modWheelBar.repaint();
}

void MidiPiano::setPedal (const juce::String& name, bool on)
{
    if (name == "Sustain")
    {
        sustainOn = on;
        sustainDot.on = on;
        sustainDot.repaint();
    }
    else if (name == "Soft")
    {
        softOn = on;
        softDot.on = on;
        softDot.repaint();
    }
}

int MidiPiano::heightForWidth (int width) const
{
    const double aspect = PianoWidget::naturalAspectRatio ((int) keyboard.getWhiteKeys().size());
    // Estimates the keyboard's height from the width, leaving 180 px for the side strip and
    // pedals, and keeps it between 96 and 132. The extra 68 px cover the title and margins. An
    // estimate of 150 gives 132 + 68 = 200.
    const int k = (int) std::nearbyint ((double) (width - 180) / aspect);
    return std::clamp (k, 96, 132) + 68;
}

void MidiPiano::resized()
{
    MUP_TRACE_SCOPE ("MidiPiano::resized");

    const int I = std::max (0, getWidth() - 2 * kCardMargin);
    const int J = std::max (0, getHeight() - 2 * kCardMargin);
    const int X = kCardMargin;
    const int T = kCardMargin + std::min (J, 40);
    const int K = J - std::min (J, 40);
    // The bars leave 16 px at the bottom for their captions: 2 px of spacing and 14 px of text.
    const int B = std::max (K, 16) - 16;

    // The left strip is at most 50 px: pitch bend 20 px, a 10 px gap, then mod wheel 20 px.
    const int S = std::min (I, 50);
    const int p = std::min (I, 20);
    pitchBendBar.setBounds (X, T, p, B);
    const int stripGap = std::min (S - p, 10);
    modWheelBar.setBounds (X + p + stripGap, T, std::min (S - p - stripGap, 20), B);

    const int gap = std::min (I - S, 20);
    const int M = I - S - gap;

    const int d = std::min (M, kPedalWidth);
    // The pedal column keeps the right edge; when less than 72 px is free, it moves left by half
    // the shortfall. The two 28 px dots and their 10 px gap make a 66 px stack, which is centred
    // in the height below the title.
    const int dotX = X + I - d - (kPedalWidth - d) / 2;
    const int dotY = T + (K - 66) / 2;
    sustainDot.setBounds (dotX, dotY, kPedalWidth, 28);
    softDot.setBounds (dotX, dotY + 38, kPedalWidth, 28);

    // The keyboard fills the space between the strip and the pedals, less a 10 px gap.
    // boundsForArea fits it inside that area at the set key proportion.
    const juce::Rectangle<int> area (X + S + gap, T, M - d - std::min (M - d, 10), K);
    keyboard.setBounds (PianoWidget::boundsForArea (area, (int) keyboard.getWhiteKeys().size(), kKeyHeightInKeyWidths));
}

void MidiPiano::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("MidiPiano::paint");

    ui::card::drawCard (g, getLocalBounds().toFloat());
    const int I = std::max (0, getWidth() - 2 * kCardMargin);
    const int J = std::max (0, getHeight() - 2 * kCardMargin);
    ui::card::drawTitle (g, "Keyboard Monitor", juce::Rectangle<int> (kCardMargin, kCardMargin, I, std::min (J, 30)).toFloat());

    for (const auto& [bar, caption] : { std::pair<const MidiPianoBar*, const char*> { &pitchBendBar, "PB" },
                                        std::pair<const MidiPianoBar*, const char*> { &modWheelBar, "MW" } })
    {
        const auto b = bar->getBounds();
        ui::card::drawCaption (g, caption, juce::Rectangle<int> (b.getX(), b.getBottom() + 2, b.getWidth(), 14).toFloat());
    }
}

} // namespace mup
