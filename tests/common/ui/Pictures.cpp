/*
 * Paints components, or a free painter, into software ARGB images over an opaque background, and
 * reads their pixels for tests: a per-channel colour distance, the most frequent colour, the share
 * and bounding box of pixels near a colour, and where two pictures differ. The readers that take
 * an area all walk pixels through one clipped loop. An empty area means the whole image, and an
 * area outside the image reads no pixels. savePng writes into a sibling ".part" file and renames
 * it only after the write succeeded, so a failed write does not reach the final name.
 */
#include "ui/UiTestKit.h"

#include "theme/MupDesign.h"

#include <cstdlib>
#include <unordered_map>

namespace mup::test::ui
{
namespace
{

juce::Colour backgroundOr (juce::Colour background)
{
    return background.isTransparent() ? MUPColors::COLOR_WINDOW : background;
}

// An area is cut to the image, so pixel reads stay in range; an area wholly outside yields an
// empty rectangle and no pixels.
juce::Rectangle<int> clipped (const juce::Image& image, juce::Rectangle<int> area)
{
    return area.isEmpty() ? image.getBounds() : area.getIntersection (image.getBounds());
}

template <typename Visit>
void forEachPixel (const juce::Image& image, juce::Rectangle<int> area, Visit&& visit)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    const auto r = clipped (image, area);
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
            visit (x, y, pixels.getPixelColour (x, y));
}

} // namespace

juce::Image paint (juce::Component& component, float scale, juce::Colour background)
{
    // The size rounds up from the scaled size and is at least 1: a 72 px wide component at scale
    // 1.5 gives 108, at 0.3 gives ceil(21.6) = 22, and a zero-width component still gets a 1-pixel
    // image.
    const int width = std::max (1, juce::roundToInt (std::ceil ((float) component.getWidth() * scale)));
    const int height = std::max (1, juce::roundToInt (std::ceil ((float) component.getHeight() * scale)));
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // The fill happens before the scale transform is added, so it covers the whole image in pixel
    // units.
    g.fillAll (backgroundOr (background));
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, true);
    return image;
}

juce::Image paint (int width, int height, const std::function<void (juce::Graphics&)>& painter, juce::Colour background)
{
    juce::Image image (juce::Image::ARGB, std::max (width, 1), std::max (height, 1), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (backgroundOr (background));
    painter (g);
    return image;
}

// Takes the largest single channel difference rather than a sum: (10,20,30,255) against
// (12,15,30,255) gives 5.
int colourDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs ((int) a.getRed() - (int) b.getRed()), std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()), std::abs ((int) a.getAlpha() - (int) b.getAlpha()) });
}

bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return colourDistance (a, b) <= tolerance;
}

juce::Colour colourAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}

juce::Colour dominantColour (const juce::Image& image, juce::Rectangle<int> area)
{
    std::unordered_map<juce::uint32, int> counts;
    forEachPixel (image, area, [&] (int, int, juce::Colour c) { ++counts[c.getARGB()]; });

    // Ties go to the smaller ARGB value, so the result does not depend on the hash map's order; an
    // area with no pixels leaves best at 0, a transparent black.
    juce::uint32 best = 0;
    int bestCount = -1;
    for (const auto& [argb, count] : counts)
        if (count > bestCount || (count == bestCount && argb < best))
        {
            best = argb;
            bestCount = count;
        }
    return juce::Colour (best);
}

float fractionNear (const juce::Image& image, juce::Colour colour, int tolerance, juce::Rectangle<int> area)
{
    int near = 0;
    int all = 0;
    forEachPixel (image, area, [&] (int, int, juce::Colour c) {
        ++all;
        if (colourDistance (c, colour) <= tolerance)
            ++near;
    });
    // An area with no pixels gives 0 instead of dividing by zero.
    return all == 0 ? 0.0f : (float) near / (float) all;
}

bool containsColourNear (const juce::Image& image, juce::Colour colour, int tolerance, juce::Rectangle<int> area)
{
    return ! boundsOfColour (image, colour, tolerance, area).isEmpty();
}

juce::Rectangle<int> boundsOfColour (const juce::Image& image, juce::Colour colour, int tolerance, juce::Rectangle<int> area)
{
    // right stays -1 until a pixel matches, which is how no match is told apart; matches at (3,5)
    // and (7,2) give the rectangle at (3,2) of size 5 by 4.
    int left = std::numeric_limits<int>::max(), top = left, right = -1, bottom = -1;
    forEachPixel (image, area, [&] (int x, int y, juce::Colour c) {
        if (colourDistance (c, colour) <= tolerance)
        {
            left = std::min (left, x);
            top = std::min (top, y);
            right = std::max (right, x);
            bottom = std::max (bottom, y);
        }
    });
    if (right < 0)
        return {};
    return { left, top, right - left + 1, bottom - top + 1 };
}

PictureDifference differenceOf (const juce::Image& a, const juce::Image& b, int tolerance)
{
    // Pictures of different bounds, or of zero width, count as wholly differing and report the
    // first picture's bounds.
    if (a.getBounds() != b.getBounds() || a.getWidth() == 0)
        return { 1.0, a.getBounds() };
    int differing = 0;
    juce::Rectangle<int> where;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (colourDistance (a.getPixelAt (x, y), b.getPixelAt (x, y)) > tolerance)
            {
                ++differing;
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                where = where.isEmpty() ? pixel : where.getUnion (pixel);
            }
    // The share is differing pixels over all pixels: 6 differing in a 10 by 10 picture gives 0.06.
    return { (double) differing / (a.getWidth() * a.getHeight()), where };
}

juce::File savePng (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (MUP_TEST_PICTURES_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile (juce::File::createLegalFileName (name) + ".png");
    const auto partial = file.getSiblingFile (file.getFileName() + ".part");
    {
        // A stale partial file is removed first, so the stream starts on an empty file rather than
        // after old contents.
        partial.deleteFile();
        juce::FileOutputStream out (partial);
        juce::PNGImageFormat png;
        if (! out.openedOk() || ! png.writeImageToStream (image, out))
        {
            ADD_FAILURE() << "could not write " << partial.getFullPathName();
            return {};
        }
    }
    // Reached only after the inner block closed the stream, so the rename moves a finished file.
    partial.moveFileTo (file);
    return file;
}

} // namespace mup::test::ui
