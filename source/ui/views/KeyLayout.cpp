/*
 * Scales the design key sizes by one factor s, the smaller of the height and width ratios. It
 * floors each size to whole pixels, corrects the white width and the height only when the 1-px
 * minimums overflow, centres what remains, and lists each white key's left edge.
 */
#include "ui/views/KeyLayout.h"

#include <algorithm>
#include <cmath>

namespace mup
{

KeyLayout KeyLayout::compute (int width, int height, int n)
{
    KeyLayout k;
    if (width < 1 || height < 1 || n < 1)
        return k;

    // Example: width 491, height 242 and 10 keys give 240/240 and 489/489, so s = 1 and the exact
    // design size.
    const float s = std::min ((float) (height - 2 * k.marginY) / 240.0f,
                              (float) (width - 2 * k.marginX) / (float) (48 * n + (n - 1) * k.gap));
    if (s <= 0.001f)
        return k;

    int whiteWidth = std::max (1, (int) std::floor (48.0f * s));
    k.whiteKeyHeight = std::max (1, (int) std::floor (240.0f * s));
    k.blackKeyWidth = std::max (1, (int) std::floor (30.0f * s));
    k.blackKeyHeight = std::max (1, (int) std::floor (150.0f * s));
    k.cornerRadius = std::max (3.0f * s, 1.0f);

    const int fixed = 2 * k.marginX + (n - 1) * k.gap;
    // This only applies when the 1-px minimum pushes the keys past the width, and only when one
    // pixel per key still fits.
    if (fixed + n * whiteWidth > width && width - fixed >= n)
        whiteWidth = std::max (1, (width - fixed) / n);

    k.totalWidth = fixed + n * whiteWidth;
    k.totalHeight = 2 * k.marginY + k.whiteKeyHeight;
    if (k.totalHeight > height && height - 2 * k.marginY >= 1)
    {
        k.whiteKeyHeight = height - 2 * k.marginY;
        k.totalHeight = height;
    }

    // Leftover space is split evenly on both sides; an overflow clamps the offset to 0 instead of
    // going negative.
    k.offsetX = std::max (0, (width - k.totalWidth) / 2);
    k.offsetY = std::max (0, (height - k.totalHeight) / 2);

    k.whiteX.resize ((size_t) n);
    k.whiteWidth.assign ((size_t) n, whiteWidth);
    for (int i = 0; i < n; ++i)
        k.whiteX[(size_t) i] = k.offsetX + k.marginX + i * (whiteWidth + k.gap);
    return k;
}

} // namespace mup
