/*
 * Builds the Strum card. Each control's callback writes one field of the held settings record and
 * then reports the whole record through onChange. setSettings works the other way: it normalises
 * an incoming record and pushes it into the controls without notifications. The nested Timeline
 * only draws, placing each event's time against the spread on x and its velocity as height, with
 * the faint preview set under the last-played set. resized lays out a header of two switches, then
 * the timeline, then two knobs beside a direction and bass column.
 */
#include "midi/pages/MidiStrum.h"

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

// Rounds to a whole millisecond before labelling, so 29.6 shows as "30 ms".
juce::String msText (double v)
{
    return juce::String (juce::roundToInt (v)) + " ms";
}

// The menu items are numbered 1..5 in the order Up, Down, Inward, Outward, Random, so directions
// 1..4 become ids 2..5 and anything else, 0 included, falls back to id 1.
int directionItemId (int direction)
{
    return direction >= 1 && direction <= 4 ? direction + 1 : 1;
}

// Id 1 and an id of 0 (nothing selected) both give direction 0, so a round trip through
// directionItemId turns an out-of-range direction such as 9 into 0.
int directionFromItemId (int id)
{
    return id >= 2 && id <= 5 ? id - 1 : 0;
}

// Only modes 1 and 2 survive; any other index, negative ones included, becomes mode 0, the first
// segment.
int bassModeFromIndex (int index)
{
    return index == 1 || index == 2 ? index : 0;
}

} // namespace

//==============================================================================================
// Timeline

MidiStrum::Timeline::Timeline()
{
    // The timeline only displays, so clicks fall through to the card beneath it.
    setInterceptsMouseClicks (false, false);
}

juce::Point<float> MidiStrum::Timeline::markerPosition (const StrumEvent& event) const
{
    // E and C are the plot's height and width inside a 12-pixel margin above and below and a
    // 14-pixel margin left and right, floored at zero for tiny bounds.
    const float E = (float) std::max (getHeight() - 24, 0);
    const float C = (float) std::max (getWidth() - 28, 0);
    const float base = 12.0f + E;
    // The max with 1 keeps a zero spread from dividing by zero, and the clamp keeps late notes on
    // the right edge. Example: 228 x 124 bounds give C 200, E 100 and base 112, so an event at 15
    // ms of a 30 ms spread with velocity 127 lands at (114, 12), while velocity 0 would sit on the
    // baseline.
    const float p = std::clamp ((float) event.timeMs / (float) std::max (spreadMs, 1), 0.0f, 1.0f);
    return { 14.0f + p * C, base - E * (float) event.velocity / 127.0f };
}

void MidiStrum::Timeline::paintMarkers (juce::Graphics& g, const std::vector<StrumEvent>& events, float opacity,
                                        float stemWidth) const
{
    if (events.empty())
        return;

    // Each stem runs from the marker's head down to this baseline, and the round head is 4 pixels
    // wider than the stem.
    const float base = 12.0f + (float) std::max (getHeight() - 24, 0);
    const float head = stemWidth + 4.0f;
    g.setColour (MUPColors::COLOR_ACCENT.withMultipliedAlpha (opacity));
    for (const auto& event : events)
    {
        const auto m = markerPosition (event);
        g.fillRect (m.x - stemWidth / 2.0f, m.y, stemWidth, base - m.y);
        g.fillEllipse (m.x - head / 2.0f, m.y - head / 2.0f, head, head);
    }
}

void MidiStrum::Timeline::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("MidiStrum::Timeline::paint");

    const int E = std::max (getHeight() - 24, 0);
    const int C = std::max (getWidth() - 28, 0);
    const int base = 12 + E;

    g.setColour (MUPColors::COLOR_SURFACE_HIGHER);
    g.fillRect (getLocalBounds());
    g.setColour (MUPColors::COLOR_BORDER);
    g.drawRect (getLocalBounds().toFloat(), 2.0f);

    g.setColour (MUPColors::COLOR_TEXT_DIM.withMultipliedAlpha (0.6f));
    // Baseline as the time axis and left edge as the velocity axis.
    g.fillRect (14, base, C, 1);
    g.fillRect (14, 12, 1, E);

    // The preview is drawn first, faint and thin, so the last played strum draws over it.
    paintMarkers (g, preview, 0.35f, 2.0f);
    paintMarkers (g, lastPlayed, 1.0f, 3.0f);

    g.setColour (MUPColors::COLOR_TEXT_DIM);
    g.setFont (getDefaultFont (10.0f));
    g.drawText (juce::String (spreadMs) + " ms", 14 + C - 60, 2, 60, 12, juce::Justification::centredRight, false);
}

//==============================================================================================
// Card

MidiStrum::MidiStrum()
{
    enableSwitch.setTooltip ("Stagger chord notes over time (strum)");
    inversionsSwitch.setTooltip ("Also strum inversion, octave and voicing changes");

    spreadKnob.setRange (0, 250, 1, false);
    spreadKnob.defaultValue = 30;
    spreadKnob.setFormatter (msText);
    jitterKnob.setRange (0, 50, 1, false);
    jitterKnob.defaultValue = 15;
    jitterKnob.setFormatter (msText);

    // Item ids are index + 1, matching directionItemId and directionFromItemId.
    const char* directions[] = { "Up", "Down", "Inward", "Outward", "Random" };
    for (int i = 0; i < 5; ++i)
        directionBox.addItem (directions[i], i + 1);

    enableSwitch.onClick = [this] {
        settings.enabled = enableSwitch.getToggleState();
        updateEnablement();
        changed();
    };
    // The timeline keeps its own copy of the spread so its markers rescale at once.
    spreadKnob.onValueChange = [this] (double v) {
        settings.spreadMs = juce::roundToInt (v);
        timeline.spreadMs = settings.spreadMs;
        timeline.repaint();
        changed();
    };
    jitterKnob.onValueChange = [this] (double v) {
        settings.jitterMs = juce::roundToInt (v);
        changed();
    };
    directionBox.onChange = [this] {
        settings.direction = directionFromItemId (directionBox.getSelectedId());
        changed();
    };
    bassControl.onChange = [this] (int index) {
        settings.bassMode = bassModeFromIndex (index);
        changed();
    };
    inversionsSwitch.onClick = [this] {
        settings.scope = inversionsSwitch.getToggleState() ? 1 : 0;
        changed();
    };

    for (juce::Component* c : std::initializer_list<juce::Component*> { &enableSwitch, &spreadKnob, &jitterKnob, &directionBox,
                                                                        &bassControl, &inversionsSwitch, &timeline })
    {
        c->setWantsKeyboardFocus (false);
        addAndMakeVisible (c);
    }

    // Pushes the default record into the controls so they match it from the start, without
    // reporting.
    setSettings (settings);
}

MidiStrum::~MidiStrum() = default;

void MidiStrum::changed()
{
    if (onChange)
        onChange (settings);
}

void MidiStrum::setSettings (const StrumSettings& newSettings)
{
    settings = newSettings;
    // A round trip through the menu id, so settings hold only values the controls can show.
    settings.direction = directionFromItemId (directionItemId (settings.direction));
    settings.bassMode = bassModeFromIndex (settings.bassMode);
    settings.scope = settings.scope == 1 ? 1 : 0;

    // Every control is set with dontSendNotification, so none of the constructor's callbacks fire
    // and onChange is not called.
    enableSwitch.setToggleState (settings.enabled, juce::dontSendNotification);
    spreadKnob.setValue (settings.spreadMs, juce::dontSendNotification);
    jitterKnob.setValue (settings.jitterMs, juce::dontSendNotification);
    directionBox.setSelectedId (directionItemId (settings.direction), juce::dontSendNotification);
    bassControl.setSelectedIndex (settings.bassMode, juce::dontSendNotification);
    inversionsSwitch.setToggleState (settings.scope == 1, juce::dontSendNotification);
    timeline.spreadMs = settings.spreadMs;
    updateEnablement();
    repaint();
}

void MidiStrum::updateEnablement()
{
    // The enable switch itself is left out so the user can turn strumming back on.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &spreadKnob, &jitterKnob, &directionBox, &bassControl,
                                                                        &inversionsSwitch })
        c->setEnabled (settings.enabled);
    // The timeline is dimmed rather than disabled, since it takes no input.
    timeline.setAlpha (settings.enabled ? 1.0f : 0.5f);
    repaint();
}

void MidiStrum::setLastPlayed (std::vector<StrumEvent> events)
{
    timeline.lastPlayed = std::move (events);
    timeline.repaint();
}

void MidiStrum::setPreview (std::vector<StrumEvent> events)
{
    timeline.preview = std::move (events);
    timeline.repaint();
}

void MidiStrum::pushSettings()
{
    // Reports the current settings even though nothing changed.
    changed();
}

void MidiStrum::lookAndFeelChanged()
{
    repaint();
}

void MidiStrum::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("MidiStrum::paint");

    ui::card::drawCard (g, getLocalBounds().toFloat());
    const int I = std::max (0, getWidth() - 2 * kCardMargin);
    const int J = std::max (0, getHeight() - 2 * kCardMargin);
    // The title starts after the enable switch plus an 8-pixel gap, never beyond the inner width.
    const int c = std::min (I, enableSwitch.getWidth() + 8);
    ui::card::drawTitle (g, "Strum", juce::Rectangle<int> (kCardMargin + c, kCardMargin, I - c, std::min (J, 30)).toFloat());
    ui::card::drawCaption (g, "Direction", directionCaptionArea.toFloat());
    ui::card::drawCaption (g, "Bass", bassCaptionArea.toFloat());
}

void MidiStrum::resized()
{
    MUP_TRACE_SCOPE ("MidiStrum::resized");

    const int I = std::max (0, getWidth() - 2 * kCardMargin);
    const int J = std::max (0, getHeight() - 2 * kCardMargin);

    // Centres the 24-pixel switches in the 30-pixel title band, 3 pixels down when there is room.
    const int switchY = kCardMargin + (std::min (J, 30) - 24) / 2;
    // When the inner width is under 34, the switch shifts left by half the shortfall instead of
    // shrinking.
    enableSwitch.setBounds (kCardMargin - (34 - std::min (I, 34)) / 2, switchY, 34, 24);
    const int n = inversionsSwitch.naturalWidth();
    // s is what the right switch may occupy after the enable switch. When s is narrower than the
    // natural width n, the switch is centred on that slot and overhangs it.
    const int s = std::min (I - std::min (I, 34), n);
    inversionsSwitch.setBounds (kCardMargin + I - s + (s - n) / 2, switchY, n, 24);

    const int T = kCardMargin + std::min (J, 40);
    const int K = J - std::min (J, 40);
    // K is everything below the 40-pixel header. The timeline gets K minus 104, held between 40
    // and 96 and never more than K: K 200 gives 96, K 150 gives 46 and K 100 gives 40.
    const int m = std::min (K, std::clamp (K, 144, 200) - 104);
    timeline.setBounds (kCardMargin, T, I, m);

    const int gap = std::min (K - m, 12);
    const int R = K - m - gap;
    // The knobs get at most 92 pixels, centred vertically in what remains after the timeline and a
    // gap of up to 12.
    const int k = std::min (R, 92);
    const int knobY = T + m + gap + (R - k) / 2;

    // The knob area is up to 160 wide and split into halves. Each knob takes its natural width or
    // the half, whichever is less, centred in its half; for an odd A the second half is capped at
    // t too.
    const int A = std::min (I, 160);
    const int t = A / 2;
    const int spreadWidth = std::min (spreadKnob.naturalWidth(), t);
    spreadKnob.setBounds (kCardMargin + (t - spreadWidth) / 2, knobY, spreadWidth, k);
    const int secondHalf = std::min (A - t, t);
    const int jitterWidth = std::min (jitterKnob.naturalWidth(), t);
    jitterKnob.setBounds (kCardMargin + t + (secondHalf - jitterWidth) / 2, knobY, jitterWidth, k);

    // The right column starts after the knobs and a gap of up to 10. Both captions share one
    // width: the wider caption plus 8.
    const int columnGap = std::min (I - A, 10);
    const int columnX = kCardMargin + A + columnGap;
    const int r = I - A - columnGap;
    const int captionWidth = std::max (juce::roundToInt (ui::card::captionWidth ("Bass")),
                                       juce::roundToInt (ui::card::captionWidth ("Direction")))
                             + 8;
    const int f = std::min (r, captionWidth);
    // Centres the two 28-pixel rows, 10 pixels apart and 66 pixels in all, in the knob band.
    const int rowTop = T + m + gap + (R - 66) / 2;
    directionCaptionArea = { columnX, rowTop, f, 28 };
    directionBox.setBounds (columnX + f, rowTop, std::min (r - f, 150), 28);
    bassCaptionArea = { columnX, rowTop + 38, f, 28 };
    bassControl.setBounds (columnX + f, rowTop + 38, std::min (bassControl.naturalWidth(), r - f), 28);
}

} // namespace mup
