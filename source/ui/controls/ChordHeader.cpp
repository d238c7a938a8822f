// Chord header: layout by width, painting with contrast-chosen ink, the interval figures and their
// animation, the padlock click; the shared function colour, padlock and shortcut-badge painters.
#include "ui/controls/ChordHeader.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupTokens.h"
#include "theme/MupUiTrace.h"
#include "ui/controls/Metrics.h"
#include "ui/controls/detail/Ink.h"
#include "ui/controls/detail/PopupClick.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace mup::ui
{

namespace
{

constexpr float kEdge = 18.0f; // outer margin left and right
constexpr float kChipGap = 6.0f;
constexpr float kChipHeight = 24.0f;
constexpr float kFigureGap = 14.0f; // between figures; also the label band below them
// At most four figures are built and placed. A chord with more non-unison intervals shows only its
// first four.
constexpr int kMaxFigures = 4;
constexpr int kAnimatedHz = 20;
constexpr float kPhaseStep = juce::MathConstants<float>::pi / 80.0f; // a full turn in 8 s at 20 Hz
constexpr int kTicksPerShowingCheck = kAnimatedHz;                   // once a second

/** Just-intonation ratio a:b (lower note first) and short name of each pitch-class interval. */
struct Ratio
{
    int a;
    int b;
    const char* name;
};

// Indexed by the interval's pitch class, 0 to 11. The a and b of each entry set the Lissajous
// frequencies and the label, so pitch class 7 is drawn as a 2:3 curve labelled "P5 2:3".
constexpr std::array<Ratio, 12> kRatios { {
    { 1, 1, "P1" },
    { 15, 16, "m2" },
    { 8, 9, "M2" },
    { 5, 6, "m3" },
    { 4, 5, "M3" },
    { 3, 4, "P4" },
    { 5, 7, "TT" },
    { 2, 3, "P5" },
    { 5, 8, "m6" },
    { 3, 5, "M6" },
    { 5, 9, "m7" },
    { 8, 15, "M7" },
} };

// Used both to draw the role caption and to measure it in roleWidth, so the dot and the detail
// start where the caption actually ends.
juce::Font roleCaptionFont()
{
    return getDefaultFont (12.0f).boldened().withExtraKerningFactor (0.1f);
}

float textWidth (const juce::String& text, float height, bool bold)
{
    return (float) mixedAccidentalTextWidth (text, height, bold);
}

// Bold 12 text with 8 pixels of padding on each side. Both chipsWidth for layout and paint use it,
// so the painted chips fill exactly the laid-out chip area.
float chipWidth (const juce::String& chip)
{
    return textWidth (chip, 12.0f, true) + 16.0f;
}

} // namespace

//==============================================================================
/** Tells the header when it or any parent is shown, hidden or moved to another window. */
class ChordHeader::ShowingWatcher : public juce::ComponentMovementWatcher
{
public:
    // Exists only while the figures animate. A change of window or of visibility anywhere up the
    // parent chain re-decides the timer rate. Moves and resizes are ignored here, because the
    // header's own resized() handles its size.
    explicit ShowingWatcher (ChordHeader& headerToWatch)
        : juce::ComponentMovementWatcher (&headerToWatch)
        , header (headerToWatch)
    {
    }

    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override { header.applyTimerRate(); }
    void componentVisibilityChanged() override { header.applyTimerRate(); }

private:
    ChordHeader& header;
};

/** The fill of the band and the inks that read on it and on the chips. */
struct ChordHeader::Inks
{
    juce::Colour fill;
    juce::Colour ink;
    juce::Colour chipFill;
    juce::Colour chipInk;
};

// The band fill comes from the chord's function, and readableInk picks an ink that contrasts with
// it. Chips use the fill blended 55% toward white, with their own readable ink.
ChordHeader::Inks ChordHeader::inks() const
{
    Inks k;
    k.fill = functionColour (static_cast<Function> (state.function));
    k.ink = detail::readableInk (k.fill, MUPColors::COLOR_TEXT_PRIMARY);
    k.chipFill = k.fill.interpolatedWith (juce::Colour (0xFFFFFFFF), 0.55f);
    k.chipInk = detail::readableInk (k.chipFill, MUPColors::COLOR_TEXT_PRIMARY);
    return k;
}

//==============================================================================
ChordHeader::ChordHeader()
{
    setOpaque (true);
}

// Stops the timer and drops the watcher first, so neither can call back into a header being
// destroyed.
ChordHeader::~ChordHeader()
{
    stopTimer();
    showingWatcher.reset();
}

void ChordHeader::setState (const State& s)
{
    MUP_TRACE_SCOPE ("ChordHeader::setState");
    // An unchanged state returns here, with no repaint and no rebuild.
    if (s == state)
        return;

    const bool intervalsChanged = s.intervals != state.intervals;
    state = s;
    // Clearing placed makes the next full paint place the figures again for the new text widths.
    // The curves themselves are rebuilt only when the intervals change, since the intervals and
    // the phase alone shape them.
    placed = false;
    if (intervalsChanged)
        rebuildFigures();
    // The figures turn again once the repaint has placed them.
    applyTimerRate();
    repaint();
}

void ChordHeader::setFiguresAnimated (bool on)
{
    if (on == figuresAnimated)
        return;
    // The watcher lives only while animated; when not animated there is nothing to start or stop
    // on visibility changes.
    figuresAnimated = on;
    if (on)
    {
        if (showingWatcher == nullptr)
            showingWatcher = std::make_unique<ShowingWatcher> (*this);
    }
    else
    {
        showingWatcher.reset();
    }
    applyTimerRate();
}

// Tonic is the default branch, so any unknown function index shows the tonic colour. Colours are
// resolved from the theme registry at each call, so a theme change applies at the next paint.
juce::Colour ChordHeader::functionColour (Function f)
{
    auto& registry = ThemeRegistry::instance();
    switch (static_cast<int> (f))
    {
        case predominant: return registry.resolve ("harmony.predominant");
        case dominant: return registry.resolve ("harmony.dominant");
        case outside: return registry.resolve ("harmony.outside");
        default: return registry.resolve ("harmony.tonic");
    }
}

//==============================================================================
float ChordHeader::lockWidth() const
{
    // The padlock box is 30 pixels wide. A key hint adds a 4-pixel gap and a badge sized as
    // drawKeyHint sizes it: text width plus 8, at least 16.
    if (! state.showLock)
        return 0.0f;
    if (state.keyHint.isEmpty())
        return 30.0f;
    const float hint = controls::stringWidth (getDefaultFont (10.0f), state.keyHint);
    return 30.0f + 4.0f + std::max (hint + 8.0f, 16.0f);
}

float ChordHeader::chipsWidth() const
{
    float total = 0.0f;
    for (const auto& chip : state.chips)
        total += chipWidth (chip) + kChipGap;
    if (state.showLock)
        total += lockWidth() + kChipGap;
    // Each chip and the lock are counted with a trailing gap, and the last gap is taken off. With
    // no chips and no lock the result is 0, not minus the gap.
    return std::max (total - kChipGap, 0.0f);
}

ChordHeader::Layout ChordHeader::layoutFor (int width) const
{
    const float w = (float) width;
    Layout l;
    // The degree box is the bold text plus 22, and never narrower than 64.
    const float degreeWidth = std::max (textWidth (state.degree, 20.0f, true) + 22.0f, 64.0f);
    l.degree = { kEdge, 23.0f, degreeWidth, 40.0f };

    const float nameX = kEdge + degreeWidth + kEdge;
    const float chips = chipsWidth();
    // The name keeps at least 120 pixels beside the chips, or the chips move to a line of their own.
    l.chipsWrapped = chips > (w - kEdge) - nameX - kEdge - 120.0f;

    const float right = l.chipsWrapped ? w - kEdge : w - 2.0f * kEdge - chips;
    const float nameWidth = std::max (right - nameX, 0.0f);
    l.name = { nameX, 14.0f, nameWidth, 40.0f };
    l.caption = { nameX, 60.0f, nameWidth, 14.0f };
    l.chips = l.chipsWrapped ? juce::Rectangle<float> { kEdge, 84.0f, w - 2.0f * kEdge, kChipHeight }
                             : juce::Rectangle<float> { w - kEdge - chips, 31.0f, chips, kChipHeight };
    if (state.showLock)
        l.lock = { l.chips.getX() + chips - lockWidth(), l.chips.getY(), lockWidth(), kChipHeight };
    return l;
}

int ChordHeader::heightForWidth (int width) const
{
    const auto l = layoutFor (width);
    // The lowest of the caption (or of the wrapped chip row) and the degree box, plus a 14-pixel
    // margin. Wrapped chips end at 84 + 24 = 108, giving a height of 122.
    const float bottom = std::max (l.chipsWrapped ? l.chips.getBottom() : l.caption.getBottom(), l.degree.getBottom());
    return (int) std::ceil (bottom + 14.0f);
}

juce::Rectangle<float> ChordHeader::lockBounds() const
{
    return layoutFor (getWidth()).lock;
}

float ChordHeader::nameFontHeight (float areaWidth) const
{
    const float full = textWidth (state.name, 40.0f, true);
    // Scales 40 down in proportion to fit the width minus 2, floored, and never below 18. A name
    // 500 wide in a 302-pixel area gets floor(300 * 40 / 500) = 24. The full >= 1 test keeps an
    // empty name from dividing by zero.
    if (full >= 1.0f && full > areaWidth)
        return std::max (std::floor ((areaWidth - 2.0f) * 40.0f / full), 18.0f);
    return 40.0f;
}

float ChordHeader::roleWidth() const
{
    return controls::stringWidth (roleCaptionFont(), state.role.toUpperCase());
}

//==============================================================================
void ChordHeader::mouseUp (const juce::MouseEvent& e)
{
    MUP_TRACE_SCOPE ("ChordHeader::mouseUp");
    if (! state.showLock)
        return;
    if (! layoutFor (getWidth()).lock.contains (e.position))
        return;

    // A copy: the owner may replace the callback or delete the header from inside it.
    const auto callback = detail::isSecondaryClick (e.mods) ? onLockRightClick : onLockClick;
    if (callback)
        callback();
}

void ChordHeader::visibilityChanged()
{
    applyTimerRate();
}

void ChordHeader::parentHierarchyChanged()
{
    applyTimerRate();
}

void ChordHeader::resized()
{
    // A new size invalidates the figure placement; the next full paint places the figures again.
    placed = false;
    applyTimerRate();
}

//==============================================================================
void ChordHeader::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("ChordHeader::paint");
    const controls::FramePacer::PaintTimer timed (pacer);
    const auto k = inks();

    // The animation repaints only the figure row: redraw just that and skip text and chips.
    if (placed && ! placement.area.isEmpty() && placement.area.contains (g.getClipBounds()))
    {
        // A clip that reaches past the figure area falls through to the full paint below, which
        // redraws everything, figures included.
        g.setColour (k.fill);
        g.fillRect (placement.area);
        paintFigures (g, k.ink, false);
        return;
    }

    g.fillAll (k.fill);
    g.setColour (MUPColors::COLOR_BORDER);
    g.drawRect (getLocalBounds().toFloat(), 3.0f);
    const auto l = layoutFor (getWidth());

    // Degree.
    g.setColour (k.ink);
    g.drawRect (l.degree, 2.0f);
    drawTextWithMusicalAccidentals (g, state.degree, l.degree.toNearestInt(), juce::Justification::centred, 20.0f, true, k.ink);

    // Name, shrunk in whole steps to fit, never below 18.
    drawTextWithMusicalAccidentals (g, state.name, l.name.toNearestInt(), juce::Justification::centredLeft,
                                    nameFontHeight (l.name.getWidth()), true, k.ink);

    // Caption: ROLE · DETAIL.
    const auto row = l.caption;
    // The role is clipped to the row, and the dot and detail take what is left. Each gap shrinks
    // to whatever room remains, so no width goes negative.
    const float drawn = std::min (row.getWidth(), roleWidth() + 2.0f);
    g.setColour (k.ink);
    g.setFont (roleCaptionFont());
    g.drawText (state.role.toUpperCase(), juce::Rectangle<float> (row.getX(), row.getY(), drawn, 14.0f),
                juce::Justification::centredLeft, false);
    if (state.detail.isNotEmpty())
    {
        const float rest = row.getWidth() - drawn;
        const float gap = std::min (rest, 7.0f);
        const float dotX = row.getX() + drawn + gap;
        g.fillRect (dotX, row.getY() + 7.0f - 1.5f, 3.0f, 3.0f);
        const float rest2 = rest - gap;
        const float gap2 = std::min (rest2, 10.0f);
        drawTextWithMusicalAccidentals (g, state.detail.toUpperCase(),
                                        juce::Rectangle<float> (dotX + gap2, row.getY(), rest2 - gap2, 14.0f).toNearestInt(),
                                        juce::Justification::centredLeft, 12.0f, true, k.ink);
    }

    // Figures.
    if (! placed)
        placeFigures (l);
    // Called after placing, so a fresh placement with figures starts the animation and one with
    // none stops it.
    applyTimerRate();
    paintFigures (g, k.ink, true);

    // Chips.
    float x = l.chips.getX();
    for (size_t i = 0; i < state.chips.size(); ++i)
    {
        // The active chip swaps its fill and ink to stand out from the others.
        const bool active = (int) i == state.activeChip;
        const juce::Rectangle<float> chip { x, l.chips.getY(), chipWidth (state.chips[i]), kChipHeight };
        g.setColour (active ? k.chipInk : k.chipFill);
        g.fillRect (chip);
        g.setColour (k.chipInk);
        g.drawRect (chip, 2.0f);
        drawTextWithMusicalAccidentals (g, state.chips[i], chip.toNearestInt(), juce::Justification::centred, 12.0f, true,
                                        active ? k.chipFill : k.chipInk);
        x += chip.getWidth() + kChipGap;
    }

    // Padlock and shortcut badge.
    if (state.showLock)
    {
        const auto box = l.lock;
        // A locked padlock swaps fill and glyph colours the same way the active chip does.
        g.setColour (state.locked ? k.chipInk : k.chipFill);
        g.fillRect (box);
        g.setColour (k.chipInk);
        g.drawRect (box, 2.0f);
        const auto glyph = state.locked ? k.chipFill : k.chipInk;
        const juce::Rectangle<float> inner { box.getX() + 8.0f, box.getY() + 4.0f, std::max (box.getWidth() - 16.0f, 0.0f),
                                             std::max (box.getHeight() - 8.0f, 0.0f) };
        // The padlock is 13 by 15, centred vertically in the inner box, and narrowed only when the
        // box is narrower than 13. The key hint starts 6 pixels after it.
        const float p = std::min (inner.getWidth(), 13.0f);
        controls::drawPadlock (g, { inner.getX() + (p - 13.0f) / 2.0f, inner.getY() + (inner.getHeight() - 15.0f) / 2.0f, 13.0f, 15.0f },
                               state.locked, glyph);
        if (state.keyHint.isNotEmpty())
            controls::drawKeyHint (g, { inner.getX() + p + 6.0f, inner.getY(), std::max (inner.getWidth() - p - 6.0f, 0.0f), inner.getHeight() },
                                   state.keyHint, glyph);
    }
}

//==============================================================================
void ChordHeader::rebuildFigures()
{
    figures.clear();
    figureLabels.clear();
    for (const int interval : state.intervals)
    {
        if ((int) figures.size() == kMaxFigures)
            break;
        // Brings negative intervals into 0 to 11: -5 becomes 7. Unisons and octaves (pitch class
        // 0) are skipped and take no figure slot.
        const int pc = ((interval % 12) + 12) % 12;
        if (pc == 0)
            continue;

        // x = sin (b t + phase), y = sin (a t): the ratio a:b drawn as a closed Lissajous curve,
        // with more points for the busier curves of the larger ratios.
        const auto& ratio = kRatios[(size_t) pc];
        // Busier ratios get more points: 8:15 gives 24 * 15 = 360, while 2:3 gives 72, which is
        // raised to 96.
        const int points = std::clamp (24 * std::max (ratio.a, ratio.b), 96, 360);
        juce::Path curve;
        curve.preallocateSpace (3 * points + 3);
        for (int i = 0; i <= points; ++i)
        {
            const float t = (float) i * juce::MathConstants<float>::twoPi / (float) points;
            // Only x carries the phase, so advancing it shifts the curve's shape over time. Points
            // lie in the unit square and are scaled at paint time.
            const float x = 0.5f + 0.5f * std::sin ((float) ratio.b * t + phase);
            const float y = 0.5f + 0.5f * std::sin ((float) ratio.a * t);
            if (i == 0)
                curve.startNewSubPath (x, y);
            else
                curve.lineTo (x, y);
        }
        figures.push_back (std::move (curve));
        figureLabels.add (juce::String (ratio.name) + " " + juce::String (ratio.a) + ":" + juce::String (ratio.b));
    }
}

void ChordHeader::placeFigures (const Layout& l)
{
    // Marked as placed even when nothing fits, so a failed placement is not retried until
    // resized() or setState() clears the flag.
    placement = {};
    placed = true;
    if (figures.empty())
        return;

    const float h = (float) getHeight();
    const float w = (float) getWidth();
    const int wanted = std::min ((int) figures.size(), kMaxFigures);

    bool below = false;
    float left = 0.0f;
    float right = 0.0f;
    float size = 0.0f;
    float y = 0.0f;

    // Below wrapped chips when the band is tall enough for a 30-pixel row with labels.
    if (l.chipsWrapped)
    {
        const float top = l.chips.getBottom() + 10.0f;
        const float avail = h - 10.0f - top;
        if (avail - kFigureGap >= 30.0f)
        {
            below = true;
            left = l.chips.getX();
            right = w - kEdge;
            // The smallest of the width per figure, the room left after the label band, and 76.
            // Figures 600 wide with four slots get floor((564 - 3 * 14) / 4) = 130, so the 76 cap
            // applies.
            size = std::floor (std::min ({ (right - left - (float) (wanted - 1) * kFigureGap) / (float) wanted, avail - kFigureGap, 76.0f }));
            y = top + (float) juce::roundToInt ((avail - size - kFigureGap) / 2.0f);
        }
    }

    // Otherwise centred in the band, right of the name and its caption.
    if (! below)
    {
        const float nameWidth = textWidth (state.name, nameFontHeight (l.name.getWidth()), true);
        const float captionWidth = roleWidth() + 17.0f + textWidth (state.detail.toUpperCase(), 12.0f, true);
        // The figures start after the wider of the name and the caption. The 17 is the caption's 7
        // and 10 pixel gaps around its dot.
        left = std::max (captionWidth, nameWidth) + l.name.getX() + kEdge + 8.0f;
        if (l.chipsWrapped)
        {
            size = 46.0f;
            y = 12.0f;
            right = w - kEdge;
        }
        else
        {
            // Without wrapping, the size follows the band's height less 26, clamped to 46 through
            // 76, and the figure row sits vertically centred.
            size = std::clamp (h - 26.0f, 46.0f, 76.0f);
            y = (float) juce::roundToInt ((h - size - kFigureGap) / 2.0f);
            right = l.chips.getX() - kEdge;
        }
    }

    // Below 20 pixels nothing is placed. placement.count stays 0, which keeps the animation timer
    // off.
    if (size < 20.0f)
        return;

    const float centre = (float) juce::roundToInt (w / 2.0f);
    // Figures are dropped from the end until the row fits. A row below the chips is left-aligned.
    // Otherwise the row is centred on the header's middle and must fit between left and right.
    for (int count = wanted; count >= 1; --count)
    {
        const float rowWidth = (float) count * size + (float) (count - 1) * kFigureGap;
        const float start = below ? left : centre - rowWidth / 2.0f;
        const bool fits = below ? left + rowWidth <= right : (start >= left && start + rowWidth <= right);
        if (! fits)
            continue;

        placement.x = (float) juce::roundToInt (start);
        placement.y = y;
        placement.size = size;
        placement.count = count;
        // Rounded out to whole pixels and grown by 1, so strokes at the figure edges fall inside
        // the region that advance() repaints and that the fast paint path checks.
        placement.area = juce::Rectangle<float> (placement.x, y, rowWidth, size).getSmallestIntegerContainer().expanded (1);
        return;
    }
}

void ChordHeader::paintFigures (juce::Graphics& g, juce::Colour ink, bool labels) const
{
    const auto& p = placement;
    // Also bounded by the figure count, since figures are rebuilt on interval changes
    // independently of the placement.
    for (int i = 0; i < p.count && i < (int) figures.size(); ++i)
    {
        const float fx = p.x + (float) i * (p.size + kFigureGap);
        g.setColour (ink.withMultipliedAlpha (0.85f));
        // Scales the unit-square curve to size - 4 and offsets it by 2, leaving a 2-pixel margin
        // inside each slot.
        g.strokePath (figures[(size_t) i], juce::PathStrokeType (1.4f, juce::PathStrokeType::beveled),
                      juce::AffineTransform::scale (p.size - 4.0f).translated (fx + 2.0f, p.y + 2.0f));
        if (labels)
        {
            g.setColour (ink);
            g.setFont (getDefaultFont (10.0f).boldened());
            // Each label box is 10 pixels wider than its figure on both sides, so labels can be
            // longer than the figure.
            g.drawText (figureLabels[i], juce::Rectangle<float> (fx - 10.0f, p.y + p.size + 3.0f, p.size + 20.0f, 11.0f),
                        juce::Justification::centred, false);
        }
    }
}

//==============================================================================
void ChordHeader::applyTimerRate()
{
    // Only figures that were placed on screen turn. Whatever brings the header back on screen
    // (a tab, its window, a restored minimised window) paints it, and painting places the figures
    // and comes back here, so nothing has to poll while it is hidden.
    const bool turning = figuresAnimated && placed && placement.count > 0 && isShowing();
    const int rate = turning ? kAnimatedHz : 0;
    // The last rate is kept in timerHz, so repeated calls with an unchanged rate neither restart
    // nor stop anything.
    if (rate == timerHz)
        return;
    timerHz = rate;
    if (rate > 0)
        pacer.start (*this);
    else
        stopTimer();
}

void ChordHeader::timerCallback()
{
    // Hiding, resizing, re-parenting and a new chord reach applyTimerRate() as they happen. A
    // window being minimised sends nothing, and asking the display server whether it is waits for
    // its answer, so that is asked once a second, not every frame.
    if (++ticksSinceShowingCheck >= kTicksPerShowingCheck)
    {
        // Resetting the count spaces the isShowing() checks a full second apart.
        ticksSinceShowingCheck = 0;
        applyTimerRate();
    }
    // applyTimerRate above may just have set the rate to zero; this check keeps that final tick
    // from advancing.
    if (timerHz == kAnimatedHz)
    {
        advance();
        pacer.pace (*this);
    }
}

void ChordHeader::advance()
{
    // The phase wraps at two pi so it stays small and precise. Every tick rebuilds all curves from
    // the new phase and repaints only the figure area.
    phase = std::fmod (phase + kPhaseStep, juce::MathConstants<float>::twoPi);
    rebuildFigures();
    if (! placement.area.isEmpty())
        repaint (placement.area);
}

} // namespace mup::ui

//==============================================================================
namespace mup::ui::controls
{

// The body covers the lower 55% of the area at 80% of its width. The shackle is a half circle of
// radius 0.3 times the body width. Unlocked, the shackle shifts right by 0.9 r and its right leg
// stops short of the body; at width 13, r is 3.12.
void drawPadlock (juce::Graphics& g, juce::Rectangle<float> area, bool locked, juce::Colour colour)
{
    const float w = area.getWidth();
    const float h = area.getHeight();
    const float bodyWidth = 0.8f * w;
    const float r = 0.3f * bodyWidth;
    const float bx = area.getX() + 0.1f * w;
    const float by = area.getY() + 0.45f * h;
    const float cx = bx + bodyWidth / 2.0f + (locked ? 0.0f : 0.9f * r);
    const float arcY = by - 0.6f * r;

    juce::Path shackle;
    shackle.startNewSubPath (cx - r, by);
    shackle.lineTo (cx - r, arcY);
    shackle.addCentredArc (cx, arcY, r, r, 0.0f, -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, false);
    shackle.lineTo (cx + r, locked ? by : by - 0.4f * r);

    g.setColour (colour);
    g.strokePath (shackle, juce::PathStrokeType (std::max (0.14f * w, 1.5f)));
    g.fillRect (bx, by, bodyWidth, 0.55f * h);
}

// Returns the badge's width, or 0 for empty text. The badge is 15 pixels tall and centred
// vertically, with the same width rule that lockWidth reserves.
float drawKeyHint (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, juce::Colour colour)
{
    if (text.isEmpty())
        return 0.0f;

    const auto font = getDefaultFont (10.0f);
    const float badgeWidth = std::max (stringWidth (font, text) + 8.0f, 16.0f);
    const juce::Rectangle<float> badge (area.getX(), area.getY() + area.getHeight() * 0.5f - 7.5f, badgeWidth, 15.0f);

    g.setColour (colour);
    g.drawRect (badge, 1.5f);
    g.setFont (font);
    g.drawText (text, badge, juce::Justification::centred, false);
    return badgeWidth;
}

} // namespace mup::ui::controls
