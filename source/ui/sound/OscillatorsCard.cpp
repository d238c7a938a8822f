/*
 * Lays out and paints the oscillator card: two OscillatorPanels and, unless hidden, a title row
 * with two switches and a compact segmented control. Oscillator 1's change handler first copies
 * its waveform, shape, level and octave into oscillator 2 as the reference, then every control's
 * change ends in the card's onChange. heightForWidth() and resized() share the same rules for
 * whether the header controls fit beside the title and whether the panels sit side by side, so a
 * parent sizing the card by heightForWidth gets the layout resized() produces.
 */
#include "ui/sound/OscillatorsCard.h"

#include "theme/MupTheme.h"
#include "theme/MupUiTrace.h"
#include "ui/controls/CardFrame.h"
#include "ui/controls/Metrics.h"
#include "ui/sound/CardPainters.h"

#include <algorithm>
#include <cmath>

namespace mup::ui
{
namespace
{
using controls::kCardMargin;
// Gap between the two panels and between header controls.
constexpr int kPanelGap = 14;
// Height of one panel; stacked panels never grow past it.
constexpr int kPanelHeight = 280;
// Height of the title row and of a wrapped second controls row.
constexpr int kHeaderRow = 30;
const juce::String kOscillatorsTitle ("Oscillators");
} // namespace

OscillatorsCard::OscillatorsCard()
    : legato ("Legato")
    , limitVoices ("Limit Voices")
    , playMode ({ "Toggle", "Hold" }, 1)
{
    legato.setKeyHint ("B");
    legato.setToggleState (true, juce::dontSendNotification);
    limitVoices.setToggleState (true, juce::dontSendNotification);
    playMode.setCompact (true);

    // The reference gets level as a 0..1 fraction and octave rounded to a whole number, the units
    // OscillatorPanel draws with.
    osc1.onChange = [this] {
        osc2.setReference (osc1.picker.getSelected(), (float) osc1.shape.getValue(), (float) osc1.level.getValue() / 100.0f,
                           (int) std::nearbyint (osc1.octave.getValue()));
        if (onChange)
            onChange();
    };
    // Every control except oscillator 1 only forwards to onChange, read at call time so it can be
    // assigned after construction.
    const auto report = [this] {
        if (onChange)
            onChange();
    };
    osc2.onChange = report;
    legato.onClick = report;
    limitVoices.onClick = report;
    playMode.onChange = [report] (int) { report(); };

    addAndMakeVisible (osc1);
    addAndMakeVisible (osc2);
    addAndMakeVisible (legato);
    addAndMakeVisible (limitVoices);
    addAndMakeVisible (playMode);

    // Oscillator 2 starts with oscillator 1 as its reference; onChange is still empty here.
    osc1.onChange();
    setSize (642, 348);
}

OscillatorsCard::~OscillatorsCard() = default;

// Width of the bold 18-px title plus 2 px, used both to test whether the header controls fit and
// to draw the title.
float OscillatorsCard::titleWidth() const
{
    return controls::stringWidth (getDefaultFont (18.0f).boldened(), kOscillatorsTitle) + 2.0f;
}

// Setting the same state again returns early, so no layout pass runs.
void OscillatorsCard::setHeaderVisible (bool shouldBeVisible)
{
    if (shouldBeVisible == headerVisible)
        return;
    headerVisible = shouldBeVisible;
    // Showing the header again brings its controls back too; the Sound page never does.
    legato.setVisible (headerVisible);
    limitVoices.setVisible (headerVisible);
    playMode.setVisible (headerVisible);
    resized();
    repaint();
}

// Hidden controls are skipped and only gaps between visible ones count: natural widths a, b and c
// give a + 14 + b + 14 + c.
int OscillatorsCard::headerControlsWidth() const
{
    int width = 0;
    int visible = 0;
    for (const auto* c : { (const juce::Component*) &legato, (const juce::Component*) &limitVoices, (const juce::Component*) &playMode })
    {
        if (! c->isVisible())
            continue;
        // Only playMode is a SegmentedControl; the other two are SwitchToggles, which the cast
        // relies on.
        const int natural = c == &playMode ? playMode.naturalWidth() : static_cast<const SwitchToggle*> (c)->naturalWidth();
        width += natural + (visible > 0 ? kPanelGap : 0);
        ++visible;
    }
    return width;
}

// The test for side by side uses the same 560-px width that layoutPanels checks.
int OscillatorsCard::heightForWidth (int width) const
{
    const bool sideBySide = width >= kSideBySideWidth;
    if (! headerVisible)
        return sideBySide ? 2 * kCardMargin + kPanelHeight : 3 * kCardMargin + 2 * kPanelHeight;
    // Same fit test as resized(): wrapping the controls adds 34 px, a 4-px gap plus a 30-px row,
    // which is the difference between 102 and 68.
    const bool twoHeaderRows = (float) (width - 2 * kCardMargin) < titleWidth() + (float) headerControlsWidth() + 16.0f;
    return (twoHeaderRows ? 102 : 68) + (sideBySide ? kPanelHeight : 2 * kPanelHeight + kPanelGap);
}

// The choice between side by side and stacked follows the card's own width, not the width of the
// area.
void OscillatorsCard::layoutPanels (juce::Rectangle<int> area)
{
    const int w = std::max (area.getWidth(), 0);
    const int h = std::max (area.getHeight(), 0);
    if (getWidth() >= kSideBySideWidth)
    {
        // Side by side the panels split the width around the gap: a 600-px area gives 293 px, 14
        // px of gap and 293 px.
        const int first = std::min (w, (w - kPanelGap) / 2);
        osc1.setBounds (area.getX(), area.getY(), std::max (first, 0), h);
        const int secondX = area.getX() + first + kPanelGap;
        osc2.setBounds (secondX, area.getY(), std::max (area.getRight() - secondX, 0), h);
        return;
    }
    // Stacked, each panel is capped at 280 px; when the area is shorter than one panel, the gap
    // and the second panel shrink to zero height.
    const int first = std::min (h, kPanelHeight);
    const int gap = std::min (kPanelGap, h - first);
    osc1.setBounds (area.getX(), area.getY(), w, first);
    osc2.setBounds (area.getX(), area.getY() + first + gap, w, std::min (h - first - gap, kPanelHeight));
}

void OscillatorsCard::resized()
{
    MUP_TRACE_SCOPE ("OscillatorsCard::resized");
    auto content = getLocalBounds().reduced (kCardMargin);
    // The size is reset after reduced() so a card smaller than its margins gets zero, not
    // negative, extents.
    content.setSize (std::max (getWidth() - 2 * kCardMargin, 0), std::max (getHeight() - 2 * kCardMargin, 0));
    if (! headerVisible)
    {
        layoutPanels (content);
        return;
    }

    const int titleRow = std::min (kHeaderRow, content.getHeight());
    const int controlsWidth = headerControlsWidth();
    juce::Rectangle<int> controls;
    int headerBottom = content.getY() + titleRow;
    // The controls sit right-aligned in the title row when title, controls and a 16-px space fit;
    // otherwise they wrap to a full-width row 4 px below the title.
    if ((float) content.getWidth() >= (float) controlsWidth + titleWidth() + 16.0f)
    {
        controls = { content.getRight() - controlsWidth, content.getY(), controlsWidth, titleRow };
    }
    else
    {
        controls = { content.getX(), headerBottom + 4, content.getWidth(), kHeaderRow };
        headerBottom = controls.getBottom();
    }

    int x = controls.getX();
    // Switches are 24 px tall and the segmented control 26 px, each centred vertically in the
    // controls row; hidden ones take no place.
    for (auto* toggle : { &legato, &limitVoices })
    {
        if (! toggle->isVisible())
            continue;
        const int w = toggle->naturalWidth();
        toggle->setBounds (x, controls.getY() + (controls.getHeight() - 24) / 2, w, 24);
        x += w + kPanelGap;
    }
    if (playMode.isVisible())
        playMode.setBounds (x, controls.getY() + (controls.getHeight() - 26) / 2, playMode.naturalWidth(), 26);

    // The panels start 10 px below the header, or lower by less when little height is left.
    const int restTop = std::min (headerBottom, content.getBottom());
    const int rest = content.getBottom() - restTop;
    const int gap = std::min (10, rest);
    layoutPanels ({ content.getX(), restTop + gap, content.getWidth(), rest - gap });
}

void OscillatorsCard::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("OscillatorsCard::paint");
    sound::drawCardBackground (g, getLocalBounds());
    if (headerVisible)
    {
        const float contentHeight = (float) std::max (getHeight() - 2 * kCardMargin, 0);
        // The title box is capped at 30 px tall and shrinks with the card's inner height.
        card::drawTitle (g, kOscillatorsTitle, { (float) kCardMargin, (float) kCardMargin, titleWidth(), std::min (contentHeight, 30.0f) });
    }
}

} // namespace mup::ui
