/*
 * Draws a circular arrow that rotates once when triggered. `trigger` resets the angle, starts a 60
 * Hz timer and calls `onClick`. Each tick advances the angle until one full turn, then resets it
 * to 0 and stops. `paint` builds the arc and arrowhead unrotated, then rotates both about the
 * centre by the current angle.
 */
#include "ui/controls/RefreshButton.h"

#include "theme/MupDesign.h"
#include "theme/MupUiTrace.h"

#include <cmath>

namespace mup::ui
{
namespace
{
constexpr float kTwoPi = juce::MathConstants<float>::twoPi;
constexpr float kSpinStep = 0.20933f; // one turn in 31 ticks at 60 Hz, about half a second
constexpr float kGapEnd = 0.35f;
} // namespace

RefreshButton::RefreshButton()
{
    // The button takes clicks itself; child components get none.
    setInterceptsMouseClicks (true, false);
}

RefreshButton::~RefreshButton()
{
    stopTimer();
}

void RefreshButton::trigger()
{
    // Resetting here makes a click during a spin start a fresh full turn instead of finishing the
    // old one.
    angle = 0.0f;
    startTimerHz (60);
    if (onClick)
        onClick();
}

void RefreshButton::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("RefreshButton::paint");

    const auto bounds = getLocalBounds().toFloat();
    // A 1-pixel margin is kept on every side; too small a square (under 6 px) draws nothing.
    const float w = std::max (bounds.getWidth() - 2.0f, 0.0f);
    const float h = std::max (bounds.getHeight() - 2.0f, 0.0f);
    const float d = std::min (w, h);
    if (d < 6.0f)
        return;

    const juce::Point<float> c (bounds.getX() + 1.0f + w * 0.5f, bounds.getY() + 1.0f + h * 0.5f);
    // Example: a 24×24 button gives w = h = d = 22, r ≈ 6.8 and stroke t ≈ 2.4.
    const float r = 0.31f * d;
    const float t = std::max (0.11f * d, 2.0f);

    juce::Path arc;
    // JUCE arc angles run clockwise from 12 o'clock, so the arc leaves a gap near the top between
    // −kGapEnd and 0.9.
    arc.addCentredArc (c.x, c.y, r, r, 0.0f, 0.9f, kTwoPi - kGapEnd, true);

    // The tip sits at the arc's end angle (2π − kGapEnd). `along` is the clockwise tangent there,
    // so the head points onward in the arc's direction; `across` spans the stroke.
    const juce::Point<float> tip (c.x - r * std::sin (kGapEnd), c.y - r * std::cos (kGapEnd));
    const juce::Point<float> along (std::cos (kGapEnd), -std::sin (kGapEnd));
    const juce::Point<float> across (std::sin (kGapEnd), std::cos (kGapEnd));
    juce::Path head;
    const auto a = tip + across * (1.7f * t);
    const auto b = tip - across * (1.7f * t);
    const auto p = tip + along * (2.4f * t);
    head.addTriangle (a, b, p);

    if (angle != 0.0f)
    {
        const auto spin = juce::AffineTransform::rotation (angle, c.x, c.y);
        arc.applyTransform (spin);
        head.applyTransform (spin);
    }

    g.setColour (hovered ? MUPColors::COLOR_ACCENT : MUPColors::COLOR_TEXT);
    g.strokePath (arc, juce::PathStrokeType (t, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.fillPath (head);
}

void RefreshButton::mouseDown (const juce::MouseEvent& e)
{
    MUP_TRACE_SCOPE ("RefreshButton::mouseDown");
    // Fires on press, not on release, and only for the left button.
    if (e.mods.isLeftButtonDown())
        trigger();
}

void RefreshButton::mouseEnter (const juce::MouseEvent&)
{
    // Repaints only when the hover state actually changes.
    if (! hovered)
    {
        hovered = true;
        repaint();
    }
}

void RefreshButton::mouseExit (const juce::MouseEvent&)
{
    if (hovered)
    {
        hovered = false;
        repaint();
    }
}

void RefreshButton::timerCallback()
{
    MUP_TRACE_SCOPE ("RefreshButton::timerCallback");
    angle += kSpinStep;
    if (angle >= kTwoPi)
    {
        // Leaving the angle at 0 makes `paint` skip the rotation and `isSpinning` report false.
        angle = 0.0f;
        stopTimer();
    }
    repaint();
}

} // namespace mup::ui
