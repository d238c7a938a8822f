// The theme studio's layout.
#include "ui/studio/detail/StudioLayout.h"

#include <algorithm>

namespace mup::ui::studio
{

namespace
{

using Rect = juce::Rectangle<int>;

// Every removal takes at most what is left; a negative size counts as 0.
Rect takeLeft (Rect& r, int amount) { return r.removeFromLeft (std::max (0, amount)); }
Rect takeRight (Rect& r, int amount) { return r.removeFromRight (std::max (0, amount)); }
Rect takeTop (Rect& r, int amount) { return r.removeFromTop (std::max (0, amount)); }
Rect takeBottom (Rect& r, int amount) { return r.removeFromBottom (std::max (0, amount)); }

void layoutDetail (StudioLayout& layout, Rect area, const StudioNaturalWidths& natural, ThemeEditModel::Mode mode,
                   bool knobVisible, bool gridVisible)
{
    // Every take removes from the same shrinking rectangle (area, strip or buttons), so the order
    // of the calls decides what each part gets.
    const int w = area.getWidth();
    const int h = area.getHeight();

    // Top strip: the swatch at the right, the title block at the left.
    auto strip = takeTop (area, std::min (h, 48));
    layout.swatch = takeRight (strip, std::min (w, 64));
    takeRight (strip, 12);
    auto text = strip;
    auto firstLine = takeTop (text, std::min (strip.getHeight(), 30));
    // The state takes a third of the first line, at most 110 px: a 300-px line gives the state 100
    // px and the title 200.
    layout.state = takeRight (firstLine, std::min (firstLine.getWidth() / 3, 110));
    layout.title = firstLine;
    layout.subtitle = text;
    // The strip keeps its full height through the right-side takes, so the divider sits 10 px
    // below the 48-px strip, inside the 21-px gap taken next.
    layout.dividerY = strip.getBottom() + 10;

    takeTop (area, 21);
    auto buttons = takeBottom (area, 28);
    takeBottom (area, 10);
    auto middle = area;
    const int m = middle.getHeight();

    // Save sits at the right edge with Revert to its left, each at least 72 px wide; Reset takes
    // the left end, and only outside slot mode.
    layout.detailSave = takeRight (buttons, std::max (natural.detailSave, 72));
    takeRight (buttons, 6);
    layout.revert = takeRight (buttons, std::max (natural.revert, 72));
    const bool slotMode = mode == ThemeEditModel::Mode::slot;
    layout.reset = slotMode ? Rect() : takeLeft (buttons, std::max (natural.reset, 72));

    if (slotMode)
    {
        // In slot mode the variant row sits above the selector. It is 48 px when the middle is
        // under 240 px, else a fifth of the middle up to 72 px, and never taller than the middle:
        // with m = 300 the row gets 60 px and the selector 230.
        layout.variantRow = takeTop (middle, std::min (m < 240 ? 48 : std::min (m / 5, 72), m));
        takeTop (middle, 10);
        layout.selector = middle;
        return;
    }

    // The knob row takes 34 px at the bottom. The grid then gets what remains, but only if at
    // least 90 px are left; otherwise it stays empty.
    if (knobVisible)
    {
        auto knobRow = takeBottom (middle, std::min (m, 34));
        layout.knob = takeLeft (knobRow, natural.knob);
        takeBottom (middle, 10);
    }
    if (gridVisible && middle.getHeight() >= 90)
        layout.grid = middle;
}

} // namespace

StudioLayout layoutStudio (int width, int height, const StudioNaturalWidths& natural, ThemeEditModel::Mode mode,
                           bool knobVisible, bool gridVisible)
{
    StudioLayout layout;
    // Negative sizes count as 0, so every rectangle comes out empty rather than inverted.
    const int W = std::max (0, width);
    const int H = std::max (0, height);
    layout.wide = W >= StudioLayout::kWideFrom;

    Rect bounds (0, 0, W, H);
    auto top = takeTop (bounds, std::min (H, 28));
    // The history and export buttons fill in from the right edge; the extra 12 px keep them apart
    // from the left-hand group.
    layout.exportTheme = takeRight (top, natural.exportTheme);
    takeRight (top, 6);
    layout.redo = takeRight (top, natural.redo);
    takeRight (top, 6);
    layout.undo = takeRight (top, natural.undo);
    takeRight (top, 6 + 12);

    const int r = top.getWidth();
    // The combo box is 120 px wide when fewer than 360 px remain, else a third of the remainder up
    // to 240: a 600-px remainder gives 200.
    layout.combo = takeLeft (top, r < 360 ? 120 : std::min (r / 3, 240));
    takeLeft (top, 6);
    layout.newTheme = takeLeft (top, natural.newTheme);
    takeLeft (top, 6);
    layout.save = takeLeft (top, natural.save);
    takeLeft (top, 6);
    layout.remove = takeLeft (top, natural.remove);
    takeLeft (top, 6);
    layout.restore = takeLeft (top, natural.restore);

    takeTop (bounds, 10);
    layout.status = takeBottom (bounds, 16);
    takeBottom (bounds, 10);
    auto body = bounds;

    if (layout.wide)
    {
        // In the wide layout the list takes 42% of the full width, at most 440 px. At W = 900 that
        // is 378 px, and the detail panel gets the rest after a 12-px gap.
        layout.listPanel = takeLeft (body, std::min (W, std::min (W * 42 / 100, 440)));
        takeLeft (body, 12);
        layout.detailPanel = body;
    }
    else
    {
        const int B = body.getHeight();
        // In the narrow layout the detail panel at the bottom gets 260 px when the body is under
        // 416 px, else five eighths of it up to 460, never more than the body. At 416 both rules
        // give 260; B = 640 gives 400.
        const int D = std::min (B < 416 ? 260 : std::min (5 * B / 8, 460), B);
        layout.detailPanel = takeBottom (body, D);
        takeBottom (body, 10);
        layout.listPanel = body;
    }

    // The list panel's parts are laid out 14 px inside its edges, as the detail panel's are below.
    auto list = layout.listPanel.reduced (14);
    layout.header = takeTop (list, 30);
    takeTop (list, 10);
    layout.search = takeTop (list, 28);
    takeTop (list, 10);
    layout.tree = list;

    layoutDetail (layout, layout.detailPanel.reduced (14), natural, mode, knobVisible, gridVisible);
    return layout;
}

} // namespace mup::ui::studio
