/*
 * Lays out one child, which it does not own, at a fixed design size and scales it to the host with
 * an affine transform. resized works out the scale from the host size, the maximum scale and an
 * optional grow base. It then sizes the child in design units so that, once scaled, the child
 * fills the host. The setters store a new value and lay out again only when it differs, and the
 * two static helpers compute scales and first window sizes without needing an instance.
 */
#include "ui/controls/ScaleToFit.h"

#include "theme/MupUiTrace.h"

#include <cmath>

namespace mup::ui
{

ScaleToFit::ScaleToFit (juce::Component& c, int width, int height)
    : content (c)
    , designWidth (std::max (width, 1))
    , designHeight (std::max (height, 1))
{
    addAndMakeVisible (content);
    setSize (designWidth, designHeight);
}

void ScaleToFit::setMaxScale (float s)
{
    // A maximum below 1 is raised to 1, so the limit can never force content smaller than the host
    // allows.
    s = std::max (s, 1.0f);
    if (juce::approximatelyEqual (s, maxScale))
        return;
    maxScale = s;
    resized();
}

void ScaleToFit::setGrowBase (int width, int height)
{
    if (width == growWidth && height == growHeight)
        return;
    growWidth = width;
    growHeight = height;
    resized();
}

float ScaleToFit::scaleFor (int width, int height, int dw, int dh, float limit)
{
    // Takes the smallest of the width ratio, the height ratio and the limit; for example, a
    // 1600x900 area over a 1200x800 design with limit 2 gives min(1.333, 1.125, 2) = 1.125.
    return std::min ({ (float) std::max (width, 1) / (float) std::max (dw, 1),
                       (float) std::max (height, 1) / (float) std::max (dh, 1), std::max (limit, 1.0f) });
}

juce::Point<int> ScaleToFit::fittedSize (int dw, int dh, juce::Rectangle<int> area)
{
    const float w = (float) std::max (dw, 1);
    const float h = (float) std::max (dh, 1);
    // Shrinks the design but never grows it, and never goes below 0.6: a 1200x800 design on a
    // 900x900 area gets k = 0.75 and becomes 900x600, while on a 600x400 area k = 0.5 is raised to
    // 0.6, giving 720x480, which is larger than the area.
    const float k = std::max (std::min ({ (float) area.getWidth() / w, (float) area.getHeight() / h, 1.0f }), 0.6f);
    return { (int) std::floor (k * w), (int) std::floor (k * h) };
}

void ScaleToFit::resized()
{
    MUP_TRACE_SCOPE ("ScaleToFit::resized");

    const float hostW = (float) std::max (getWidth(), 1);
    const float hostH = (float) std::max (getHeight(), 1);
    const float w = (float) designWidth;
    const float h = (float) designHeight;
    const float m = std::max (maxScale, 1.0f);

    scale = std::min ({ hostW / w, hostH / h, m });
    // The grow base matters only when the plain fit would scale up and a grow base has been set.
    if (scale > 1.0f && (growWidth >= 1 || growHeight >= 1))
    {
        // Past the design size the content grows only as far as the larger base allows.
        const float bw = (float) std::max ({ growWidth, designWidth, 1 });
        const float bh = (float) std::max ({ growHeight, designHeight, 1 });
        // The larger base absorbs the spare space before any upscaling. For example, with a
        // 1000x700 design, a 1400x900 base, a 2100x1350 host and a maximum of 2, the plain scale
        // is 1.93 but this gives min(1.5, 1.5, 2) = 1.5. The content is then laid out at 1400x900.
        scale = std::max (std::min ({ hostW / bw, hostH / bh, m }), 1.0f);
    }

    // The transform is cleared before the bounds are set, and a new one is applied only when the
    // scale is not 1, so at scale 1 the child keeps an identity transform.
    content.setTransform ({});
    // The child gets the host size expressed in design units, rounded up, and never less than the
    // design size; at scale 1.5 a 2100-pixel-wide host gives a 1400-unit-wide child.
    content.setBounds (0, 0, std::max ((int) std::ceil (hostW / scale), designWidth),
                       std::max ((int) std::ceil (hostH / scale), designHeight));
    if (! juce::approximatelyEqual (scale, 1.0f))
        content.setTransform (juce::AffineTransform::scale (scale));
}

} // namespace mup::ui
