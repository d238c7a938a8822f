/*
 * Builds the Sync & Transport card. The owner pushes tempo, transport text, elapsed time and
 * tapped tempo through the setters, and each one stores text or a number and repaints only its own
 * box. The three buttons forward clicks to onPlay, onStop and onTap. resized computes the three
 * readout boxes as plain rectangles that paint draws into, so paint relies on resized having set
 * them.
 */
#include "midi/pages/MidiSync.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupUiTrace.h"
#include "ui/controls/CardFrame.h"
#include "ui/controls/Metrics.h"

#include <algorithm>

namespace mup
{
namespace
{

using ui::controls::kCardMargin;
// The height of the content row and of each readout box, whatever the card's height.
constexpr int kBoxHeight = 44;

} // namespace

MidiSync::MidiSync()
{
    // Clicks are dropped while the matching callback is unset.
    playButton.onClick = [this] {
        if (onPlay)
            onPlay();
    };
    stopButton.onClick = [this] {
        if (onStop)
            onStop();
    };
    tapButton.onClick = [this] {
        if (onTap)
            onTap();
    };
    addAndMakeVisible (playButton);
    addAndMakeVisible (stopButton);
    addAndMakeVisible (tapButton);
}

MidiSync::~MidiSync() = default;

juce::Rectangle<int> MidiSync::contentRow() const
{
    const int I = std::max (0, getWidth() - 2 * kCardMargin);
    const int J = std::max (0, getHeight() - 2 * kCardMargin);
    // The row sits below a 40-pixel header, or as much of it as fits, and spans the inner width.
    return { kCardMargin, kCardMargin + std::min (J, 40), I, kBoxHeight };
}

void MidiSync::setBPM (double bpm)
{
    // Shows one decimal place, so 120.04 becomes "120.0".
    bpmText = juce::String (bpm, 1);
    repaint (bpmBox);
}

void MidiSync::setTransportState (const juce::String& text)
{
    transportText = text;
    // The match ignores case, so "Playing" and "PLAY" both mark the play button primary.
    playButton.setPrimary (text.containsIgnoreCase ("play"));
    repaint (transportBox);
}

void MidiSync::setSongPosition (const juce::String&) {}

void MidiSync::setElapsedTime (double seconds)
{
    // Truncates toward zero and never wraps minutes: 125.9 s shows as "02:05" and 6000 s as
    // "100:00".
    const int whole = (int) seconds;
    elapsedText = juce::String::formatted ("%02d:%02d", whole / 60, whole % 60);
    repaint (transportBox);
}

void MidiSync::setTempoTap (double bpm)
{
    // Any value of zero or less is drawn as "--" in paint.
    tappedBpm = bpm;
    repaint (tapBox);
}

void MidiSync::resized()
{
    MUP_TRACE_SCOPE ("MidiSync::resized");

    const auto row = contentRow();
    const int X = row.getX();
    const int I = row.getWidth();
    const int T = row.getY();
    const int buttonY = T + 8;

    bpmBox = { X, T, std::min (I, 112), kBoxHeight };
    int cursor = X + bpmBox.getWidth();
    int R = I - bpmBox.getWidth();
    // take hands out up to amount from the remaining width R and advances cursor, so on a narrow
    // card the pieces shrink to zero instead of running past the edge.
    const auto take = [&] (int amount) {
        const int g = std::min (R, amount);
        cursor += g;
        R -= g;
        return g;
    };

    take (10);
    for (auto* button : { &playButton, &stopButton })
    {
        const int slotX = cursor;
        const int slot = take (36);
        // Buttons stay 36 wide; when their slot shrinks they are centred on it.
        button->setBounds (slotX - (36 - slot) / 2, buttonY, 36, 28);
        take (4);
    }
    // The gap after the stop button is 14 in all (4 taken above).
    take (10);

    // The tap button is at least 64 wide and right-aligned, and 4 more pixels are kept clear
    // before it.
    const int t = std::max (64, tapButton.naturalWidth());
    const int slot = std::min (R, t);
    tapButton.setBounds (X + I - slot + (slot - t) / 2, buttonY, t, 28);
    R -= slot;
    R -= std::min (R, 4);

    // Example with an inner width of 400 and a tap button no wider than 64: the BPM box takes 112
    // and the buttons with their gaps take 100, leaving 188. The tap button and its gap leave 120,
    // the tap box takes the last 64 of that, and the transport box gets the first 56.
    const int q = std::min (R, 64);
    tapBox = { cursor + R - q, T, q, kBoxHeight };
    transportBox = { cursor, T, std::min (R - q, 120), kBoxHeight };
}

void MidiSync::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("MidiSync::paint");

    ui::card::drawCard (g, getLocalBounds().toFloat());
    const int I = std::max (0, getWidth() - 2 * kCardMargin);
    const int J = std::max (0, getHeight() - 2 * kCardMargin);
    ui::card::drawTitle (g, "Sync & Transport", juce::Rectangle<int> (kCardMargin, kCardMargin, I, std::min (J, 30)).toFloat());

    g.setColour (MUPColors::COLOR_SURFACE_HIGHER);
    g.fillRect (bpmBox);
    g.setColour (MUPColors::COLOR_BORDER);
    g.drawRect (bpmBox, 2);
    const int inner = std::max (0, bpmBox.getHeight() - 4);
    // The figure takes up to 28 pixels of the box's inner height, and the BPM caption takes what
    // is left below it.
    const int th = std::min (inner, 28);
    const int textW = std::max (0, bpmBox.getWidth() - 16);
    g.setColour (MUPColors::COLOR_TEXT);
    g.setFont (getDefaultFont (22.0f).boldened());
    g.drawText (bpmText, bpmBox.getX() + 8, bpmBox.getY() + 2, textW, th, juce::Justification::centredLeft, false);
    ui::card::drawCaption (g, "BPM", juce::Rectangle<int> (bpmBox.getX() + 8, bpmBox.getY() + 2 + th, textW, inner - th).toFloat());

    const int half = transportBox.getHeight() / 2;
    g.setColour (MUPColors::COLOR_TEXT);
    g.setFont (getDefaultFont (14.0f).boldened());
    g.drawText (transportText, transportBox.withHeight (half), juce::Justification::bottomLeft, true);
    g.setColour (MUPColors::COLOR_TEXT_DIM);
    g.setFont (getDefaultFont (12.0f));
    g.drawText (elapsedText, transportBox.withTrimmedTop (half), juce::Justification::topLeft, true);

    const int tapHalf = tapBox.getHeight() / 2;
    g.setColour (tappedBpm > 0 ? MUPColors::COLOR_TEXT : MUPColors::COLOR_TEXT_DIM);
    g.setFont (getDefaultFont (14.0f).boldened());
    g.drawText (tappedBpm > 0 ? juce::String (tappedBpm, 1) : juce::String ("--"), tapBox.withHeight (tapHalf),
                juce::Justification::bottomLeft, false);
    ui::card::drawCaption (g, "Tap BPM", juce::Rectangle<int> (tapBox.getX(), tapBox.getY() + tapHalf + 2, tapBox.getWidth(), 14).toFloat());
}

} // namespace mup
