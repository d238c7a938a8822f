/*
 * An envelope editor built around the values attack, decay, sustain and release. Setters clamp and
 * store them and repaint, while the geometry helpers work out every handle position from the
 * current bounds on each call, each x building on the one before it. Mouse handlers hit-test those
 * positions; a drag rewrites one value, repaints and calls notify. The hover, drag and external
 * handles choose which guides paint emphasises, and liveLevel and liveStage choose the stage
 * shading. The trigger flash is computed from the millisecond counter at paint time, so it only
 * fades visibly while repaints keep arriving during its 300 ms.
 */
#include "ui/views/ADSRWidget.h"

#include "synth/dsp/DspTypes.h"
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"

#include <utility>

namespace mup
{

ADSRWidget::ADSRWidget() = default;

void ADSRWidget::setEnvelope (float a, float d, float s, float r)
{
    // These ranges match the divisors in attackX, decayX and releaseX, so a value at its maximum
    // fills its whole segment.
    attack = juce::jlimit (0.0f, 2.0f, a);
    decay = juce::jlimit (0.0f, 2.0f, d);
    sustain = juce::jlimit (0.0f, 1.0f, s);
    release = juce::jlimit (0.0f, 3.0f, r);
    repaint();
}

void ADSRWidget::setCurveColour (juce::Colour colour)
{
    curveColour = colour;
    repaint();
}

juce::Colour ADSRWidget::curveColourNow() const
{
    // With no colour set, the curve falls back to the theme accent.
    return curveColour.value_or (MUPColors::COLOR_ACCENT);
}

void ADSRWidget::setExternalHighlight (Stage stage)
{
    // Idle, or any stage without a handle, clears the external emphasis.
    int handle = noHandle;
    switch (stage)
    {
        case Stage::Attack: handle = attackHandle; break;
        case Stage::Decay: handle = decayHandle; break;
        case Stage::Sustain: handle = sustainHandle; break;
        case Stage::Release: handle = releaseHandle; break;
        case Stage::Idle:
        default: break;
    }
    // std::exchange returns the old handle, so a repaint happens only when the emphasis actually
    // changes.
    if (std::exchange (externalHandle, handle) != handle)
        repaint();
}

void ADSRWidget::setLiveState (float level, Stage stage)
{
    // The exact comparison lets an owner feed the same state on every tick without forcing
    // repaints.
    if (level == liveLevel && stage == liveStage)
        return;
    liveLevel = level;
    liveStage = stage;
    repaint();
}

ADSRWidget::Stage ADSRWidget::stageFromSynth (int synthStage)
{
    // Any number outside the known stages falls to the default case and shows as Idle.
    switch (static_cast<dsp::EnvelopeStage> (synthStage))
    {
        // The fade only clears the way for a retriggered attack: show it as the attack.
        case dsp::EnvelopeStage::Fade:
        case dsp::EnvelopeStage::Attack: return Stage::Attack;
        case dsp::EnvelopeStage::Decay: return Stage::Decay;
        case dsp::EnvelopeStage::Sustain: return Stage::Sustain;
        case dsp::EnvelopeStage::Release: return Stage::Release;
        case dsp::EnvelopeStage::Idle:
        default: return Stage::Idle;
    }
}

void ADSRWidget::followSynth (float level, int synthStage)
{
    const auto stage = stageFromSynth (synthStage);
    // Idle sends the negative sentinel, which hides both the level line and the stage shading. A
    // negative level in an active stage is raised to 0, so the line stays visible on the centre
    // line.
    if (stage == Stage::Idle)
        setLiveState (-1.0f, Stage::Idle);
    else
        setLiveState (juce::jmax (level, 0.0f), stage);
}

void ADSRWidget::flashTrigger()
{
    // Zero means "no flash"; a counter that reads zero still flashes.
    flashStartMs = juce::jmax ((juce::uint32) 1, (juce::uint32) juce::Time::getMillisecondCounterHiRes());
    repaint();
}

void ADSRWidget::notify()
{
    // onChange may be empty, so it is checked before the call.
    if (onChange)
        onChange (attack, decay, sustain, release);
}

//==============================================================================
juce::Rectangle<float> ADSRWidget::plot() const
{
    const auto b = getLocalBounds().toFloat();
    // The plot is inset 8 px on every side, and its size is clamped so a tiny component gives an
    // empty plot rather than a negative one.
    return { b.getX() + 8.0f, b.getY() + 8.0f, juce::jmax (b.getWidth() - 16.0f, 0.0f), juce::jmax (b.getHeight() - 16.0f, 0.0f) };
}

float ADSRWidget::segment() const
{
    // Three segments plus the fixed sustain plateau (0.2 of the width) add up to the full plot
    // width: 3 × 4/15 + 3/15 = 1. For a plot 300 px wide, each segment is 80 − 3 = 77 px, and the
    // 3 px goes back as the gap each handle adds.
    return juce::jmax (plot().getWidth() * 4.0f / 15.0f - 3.0f, 1.0f);
}

float ADSRWidget::attackX() const
{
    // The 3 px offset keeps a zero attack handle clear of the plot edge. Example: attack 1.0 with
    // a segment of 77 gives p.x + 0.5 × 77 + 3 = p.x + 41.5.
    return plot().getX() + juce::jlimit (0.0f, 1.0f, attack / 2.0f) * segment() + 3.0f;
}

float ADSRWidget::decayX() const
{
    return attackX() + juce::jlimit (0.0f, 1.0f, decay / 2.0f) * segment() + 3.0f;
}

float ADSRWidget::sustainStartX() const
{
    // The sustain plateau has a fixed width that does not depend on any envelope value.
    return decayX() + 0.2f * plot().getWidth();
}

float ADSRWidget::releaseX() const
{
    return sustainStartX() + juce::jlimit (0.0f, 1.0f, release / 3.0f) * segment() + 3.0f;
}

float ADSRWidget::levelY (float level) const
{
    const auto p = plot();
    // Level 1 at depth 1 reaches the top of the plot, and a negative depth mirrors the curve below
    // the centre line. Example: plot height 100 with centre 58 and level 0.5 gives 58 − 25 = 33.
    return p.getCentreY() - 0.5f * level * depth * p.getHeight();
}

float ADSRWidget::sustainY() const
{
    return levelY (sustain);
}

int ADSRWidget::hitHandle (juce::Point<float> point) const
{
    // Handles are tested in this order, so when two vertical handles lie within 6 px of each other
    // the earlier one wins. Sustain is tested on y alone, anywhere along its line, and only when
    // no vertical handle is near.
    if (std::abs (point.x - attackX()) <= 6.0f)
        return attackHandle;
    if (std::abs (point.x - decayX()) <= 6.0f)
        return decayHandle;
    if (std::abs (point.x - releaseX()) <= 6.0f)
        return releaseHandle;
    if (std::abs (point.y - sustainY()) <= 6.0f)
        return sustainHandle;
    return noHandle;
}

//==============================================================================
void ADSRWidget::mouseMove (const juce::MouseEvent& e)
{
    const int hit = hitHandle (e.position);
    // The hover handle only drives guide emphasis, so a repaint happens only when it changes.
    if (std::exchange (hoverHandle, hit) != hit)
        repaint();
    setMouseCursor (hit == noHandle        ? juce::MouseCursor::NormalCursor
                    : hit == sustainHandle ? juce::MouseCursor::UpDownResizeCursor
                                           : juce::MouseCursor::LeftRightResizeCursor);
}

void ADSRWidget::mouseDown (const juce::MouseEvent& e)
{
    // The handle is fixed at the press and kept until mouseUp, even if the pointer leaves it.
    dragHandle = hitHandle (e.position);
}

void ADSRWidget::mouseUp (const juce::MouseEvent&)
{
    dragHandle = noHandle;
}

void ADSRWidget::mouseDrag (const juce::MouseEvent& e)
{
    const auto p = plot();
    // This returns when there is nothing to drag or the plot has no width, so segment's floor of 1
    // is never divided into here.
    if (dragHandle == noHandle || p.getWidth() * 4.0f / 15.0f <= 0.0f)
        return;

    const float seg = segment();
    const float mx = e.position.x;
    switch (dragHandle)
    {
        // Each case inverts its position formula relative to the previous handle, so a drag
        // changes only its own value while the later handles move with it. Example: with a segment
        // of 77, mx = p.x + 41.5 gives 38.5 / 77 × 2 = 1.0.
        case attackHandle: attack = juce::jlimit (0.0f, 2.0f, (mx - p.getX() - 3.0f) / seg * 2.0f); break;
        case decayHandle: decay = juce::jlimit (0.0f, 2.0f, (mx - attackX() - 3.0f) / seg * 2.0f); break;
        case releaseHandle: release = juce::jlimit (0.0f, 3.0f, (mx - sustainStartX() - 3.0f) / seg * 3.0f); break;
        case sustainHandle:
            // The drag spans the whole plot height, bottom 0 to top 1.
            sustain = p.getHeight() > 0.0f ? juce::jlimit (0.0f, 1.0f, (p.getBottom() - e.position.y) / p.getHeight()) : sustain;
            break;
        default: return;
    }
    repaint();
    notify();
}

// Nothing is cached, because every geometry helper reads the current bounds.
void ADSRWidget::resized() {}

void ADSRWidget::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (MUPColors::COLOR_SURFACE_HIGHER);
    g.fillRoundedRectangle (bounds, 4.0f);
    g.setColour (MUPColors::COLOR_BORDER);
    // The 0.5 px inset puts the 1 px border on pixel centres.
    g.drawRoundedRectangle (bounds.getX() + 0.5f, bounds.getY() + 0.5f, juce::jmax (bounds.getWidth() - 1.0f, 0.0f),
                            juce::jmax (bounds.getHeight() - 1.0f, 0.0f), 4.0f, 1.0f);

    const auto p = plot();
    const float y0 = p.getCentreY();
    g.setColour (MUPColors::COLOR_BORDER.withAlpha (0.6f));
    // The centre line marks level zero, where the curve starts and ends.
    g.drawHorizontalLine (juce::roundToInt (y0), p.getX(), p.getRight());

    const float x1 = attackX(), x2 = decayX(), x3 = sustainStartX(), x4 = releaseX();
    const float ys = sustainY();
    const float yTop = levelY (1.0f);
    const auto colour = curveColourNow();

    juce::Path curve;
    // The curve runs from zero at the plot's left edge to the peak, down to sustain, across the
    // plateau, then back to zero at the end of release.
    curve.startNewSubPath (p.getX(), y0);
    curve.lineTo (x1, yTop);
    curve.lineTo (x2, ys);
    curve.lineTo (x3, ys);
    curve.lineTo (x4, y0);

    // When nothing plays, the closed curve gets one translucent fill. When something plays, each
    // stage gets its own shading.
    const bool live = liveLevel >= 0.0f && liveStage != Stage::Idle;
    if (! live)
    {
        auto area = curve;
        area.closeSubPath();
        g.setColour (colour.withAlpha (0.18f));
        g.fillPath (area);
    }
    else
    {
        // Each stage is a quad between its two x edges, closed down to the centre line. The live
        // stage is filled at alpha 0.3 and the others at 0.1.
        const auto stageArea = [&] (float xa, float ya, float xb, float yb, Stage stage, juce::Colour stageColour) {
            juce::Path area;
            area.startNewSubPath (xa, y0);
            area.lineTo (xa, ya);
            area.lineTo (xb, yb);
            area.lineTo (xb, y0);
            area.closeSubPath();
            g.setColour (stageColour.withAlpha (stage == liveStage ? 0.3f : 0.1f));
            g.fillPath (area);
        };
        stageArea (p.getX(), y0, x1, yTop, Stage::Attack, attackColour);
        stageArea (x1, yTop, x2, ys, Stage::Decay, decayColour);
        stageArea (x2, ys, x3, ys, Stage::Sustain, sustainColour);
        stageArea (x3, ys, x4, y0, Stage::Release, releaseColour);
    }

    g.setColour (colour);
    g.strokePath (curve, juce::PathStrokeType (2.0f));

    // The level line depends only on a non-negative level, so it shows even if the stage is Idle.
    if (liveLevel >= 0.0f)
    {
        juce::Path levelLine;
        const float y = levelY (liveLevel);
        levelLine.startNewSubPath (p.getX(), y);
        levelLine.lineTo (p.getRight(), y);
        juce::Path dashed;
        const float dashes[] { 2.0f, 4.0f };
        juce::PathStrokeType (1.5f).createDashedStroke (dashed, levelLine, dashes, 2);
        g.setColour (colour.withAlpha (0.7f));
        g.fillPath (dashed);
    }

    const auto guide = [&] (juce::Point<float> from, juce::Point<float> to, int handle) {
        // Hover, drag and external highlight each emphasise a guide independently.
        const bool emphasised = handle == hoverHandle || handle == dragHandle || handle == externalHandle;
        juce::Path line;
        line.startNewSubPath (from);
        line.lineTo (to);
        juce::Path dashed;
        const float dashes[] { 3.0f, 3.0f };
        juce::PathStrokeType (emphasised ? 2.0f : 1.0f).createDashedStroke (dashed, line, dashes, 2);
        g.setColour (emphasised ? colour : MUPColors::COLOR_TEXT_DIM.withAlpha (0.7f));
        g.fillPath (dashed);
    };
    guide ({ x1, p.getY() }, { x1, p.getBottom() }, attackHandle);
    guide ({ x2, p.getY() }, { x2, p.getBottom() }, decayHandle);
    guide ({ x4, p.getY() }, { x4, p.getBottom() }, releaseHandle);
    guide ({ p.getX(), ys }, { p.getRight(), ys }, sustainHandle);

    g.setFont (getDefaultFont (10.0f));
    const auto letter = [&] (const char* text, float xa, float xb, Stage stage, juce::Colour stageColour) {
        // A letter takes its stage colour only while that stage is live.
        g.setColour (liveLevel >= 0.0f && liveStage == stage ? stageColour : MUPColors::COLOR_TEXT_DIM);
        g.drawText (text, juce::Rectangle<float> (xa, p.getBottom() - 12.0f, xb - xa, 12.0f), juce::Justification::centred, false);
    };
    letter ("A", p.getX(), x1, Stage::Attack, attackColour);
    letter ("D", x1, x2, Stage::Decay, decayColour);
    letter ("S", x2, x3, Stage::Sustain, sustainColour);
    letter ("R", x3, x4, Stage::Release, releaseColour);

    if (flashStartMs != 0)
    {
        // Unsigned subtraction gives the right elapsed time even across a counter wrap. The white
        // overlay fades from alpha 0.35 to 0 over 300 ms; at 150 ms it is 0.175.
        const auto elapsed = (juce::uint32) juce::Time::getMillisecondCounterHiRes() - flashStartMs;
        if (elapsed <= 300)
        {
            g.setColour (juce::Colours::white.withAlpha ((1.0f - (float) elapsed / 300.0f) * 0.35f));
            g.fillAll();
        }
    }
}

} // namespace mup
