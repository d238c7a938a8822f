// The widget preview's layout, painting and re-colouring.
#include "theme_editor/PreviewPanel.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "ui/views/ChordCell.h"
#include "ui/views/Fret5Widget.h"
#include "ui/views/FretboardWidget.h"
#include "ui/views/MiniFretboardWidget.h"
#include "ui/views/PianoWidget.h"

#include <cmath>

namespace mup::theme_editor
{
namespace
{

constexpr int kMargin = 12;
// The least content height: the content is never shorter than this, and its surplus over
// kFixedHeight (48 at this minimum) is what layoutFor shares out among the piano, necks and cells.
constexpr int kBaseHeight = 1395;
constexpr int kFixedHeight = 1347; // what the sections take before the extra height is shared out

/** A size of the given width-to-height ratio that fills the available height unless the width is
    the tighter limit; truncated, then held to the minimums. */
juce::Point<int> fitRatio (int availableWidth, int availableHeight, double ratio, int minHeight, int minWidth)
{
    const double aw = availableWidth;
    // Held to at least 1 so that a zero or negative height cannot divide by zero.
    const double ah = std::max (1, availableHeight);
    // A wider area than the ratio fills the height, a narrower one the width. With 600 by 200 and
    // ratio 480/140, 600/200 = 3 is below 3.43, so the height is 600/3.43 = 175 and the width
    // rounds to 600. With ratio 140/480 the height 200 is raised to the minimum of 480, so the
    // widget can be taller than the area offered.
    const double fitted = aw / ah > ratio ? ah : aw / ratio;
    const int height = std::max (minHeight, (int) fitted);
    const int width = std::max (minWidth, (int) std::lround (height * ratio));
    return { width, height };
}

juce::Colour adsrColour (int index)
{
    // Any index past 2, negative ones included, gets the fourth colour.
    switch (index)
    {
        case 0: return MUPColors::COLOR_ADSR_1;
        case 1: return MUPColors::COLOR_ADSR_2;
        case 2: return MUPColors::COLOR_ADSR_3;
        default: return MUPColors::COLOR_ADSR_4;
    }
}

} // namespace

// Ordered as the Title values; paint draws entry i at titleY[i].
const std::array<const char*, PreviewContent::titleCount> PreviewContent::titleTexts {
    "Piano",
    "12-Fret Fretboard",
    "5-Fret Fretboard",
    "Chord cells",
    "Mini Fretboard",
    "Controls",
    "Modulation",
};

void PreviewContent::paint (juce::Graphics& g)
{
    g.fillAll (MUPColors::COLOR_WINDOW);
    g.setFont (getDefaultFont (14.0f).boldened());
    g.setColour (MUPColors::COLOR_TEXT_DIM);
    // Titles still at −1 have not been laid out and are skipped; each is a 22-pixel row clipped to
    // the width less both margins.
    for (size_t i = 0; i < titleY.size(); ++i)
        if (titleY[i] >= 0)
            g.drawText (titleTexts[i], kMargin, titleY[i], std::max (0, getWidth() - 2 * kMargin), 22,
                        juce::Justification::centredLeft, true);

    // miniBounds stays empty until the first layout; the frame is drawn 2 pixels outside the mini
    // diagram.
    if (! miniBounds.isEmpty())
    {
        g.setColour (MUPColors::COLOR_BORDER);
        g.drawRoundedRectangle (miniBounds.expanded (2).toFloat(), 3.0f, 1.5f);
    }
}

void PreviewContent::mouseDown (const juce::MouseEvent& e)
{
    // The callback runs before the base class sees the press, so the focus has already moved when
    // it does.
    if (onMouseDown)
        onMouseDown();
    juce::Component::mouseDown (e);
}

PreviewPanel::PreviewPanel (Widgets widgets)
    : w (widgets)
{
    viewport.setScrollBarsShown (true, true);
    viewport.setWantsKeyboardFocus (false);
    // The content is a member of the panel, so the viewport must not delete it.
    viewport.setViewedComponent (&content, false);
    addAndMakeVisible (viewport);

    // A click on the content's background hands the keyboard focus upward as a click on the panel
    // itself does.
    content.onMouseDown = [this] { giveFocusToAncestor(); };

    // The widgets are the owner's; the content only shows them, and a missing chord cell is
    // skipped.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &w.piano, &w.fretboard, &w.fret5, &w.mini, &w.legato,
                                                                        &w.jazz, &w.wave, &w.volumeLabel, &w.volume })
        content.addAndMakeVisible (c);
    for (auto* cell : w.cells)
        if (cell != nullptr)
            content.addAndMakeVisible (cell);

    struct Start
    {
        float a, d, s, r;
        mup::dsp::ModTarget target;
    };
    constexpr Start starts[] = {
        { 0.008f, 0.0f, 1.0f, 0.25f, mup::dsp::ModTarget::Amplitude },
        { 0.3f, 0.4f, 0.5f, 0.6f, mup::dsp::ModTarget::Osc1Shape },
        { 0.05f, 0.15f, 0.7f, 0.2f, mup::dsp::ModTarget::Cutoff },
        { 0.01f, 0.3f, 0.3f, 0.8f, mup::dsp::ModTarget::Drive },
    };
    // Card i is named "ADSR i+1" and gets the i-th starting envelope, destination and colour;
    // repaintWidgets sets the colour again for the same index.
    for (int i = 0; i < 4; ++i)
    {
        auto panel = std::make_unique<ADSREnvelopePanel> ("ADSR " + juce::String (i + 1));
        panel->setEnvelope (starts[i].a, starts[i].d, starts[i].s, starts[i].r);
        panel->setDestination (starts[i].target);
        panel->setCurveColour (adsrColour (i));
        content.addAndMakeVisible (*panel);
        envelopes[(size_t) i] = std::move (panel);
    }
}

void PreviewPanel::resized()
{
    viewport.setBounds (getLocalBounds());
    layoutPreviews();
}

void PreviewPanel::paint (juce::Graphics& g)
{
    g.fillAll (MUPColors::COLOR_WINDOW);
}

bool PreviewPanel::keyPressed (const juce::KeyPress& key)
{
    // onKey sees the key first; the framework's handling runs only when onKey is unset or returns
    // false.
    if (onKey && onKey (key))
        return true;
    return juce::Component::keyPressed (key);
}

void PreviewPanel::mouseDown (const juce::MouseEvent&)
{
    giveFocusToAncestor();
}

void PreviewPanel::giveFocusToAncestor()
{
    // The nearest ancestor that wants keyboard focus takes it; if none does, the focus stays where
    // it was.
    for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (c->getWantsKeyboardFocus())
        {
            c->grabKeyboardFocus();
            return;
        }
}

void PreviewPanel::layoutPreviews()
{
    // The content is as tall as its sections need; when that is taller than the view, the view
    // loses the width of the vertical scroll bar, so lay out once more for the narrower view.
    const int viewWidth = viewport.getWidth();
    const int viewHeight = viewport.getHeight();
    layoutFor (viewWidth, viewHeight);
    if (content.getHeight() > viewHeight && viewport.isVerticalScrollBarShown())
        layoutFor (viewWidth - viewport.getScrollBarThickness(), viewHeight);
}

void PreviewPanel::layoutFor (int viewWidth, int viewHeight)
{
    const int whiteKeys = (int) w.piano.getWhiteKeys().size();
    // w0 is the piano's width at 80 pixels high for the current number of white keys; the content
    // is never narrower than that or 480, plus both margins, nor than the view.
    const int w0 = juce::roundToInt (80.0f * mup::PianoWidget::displayAspectRatio (whiteKeys, 5.0f));
    const int width = std::max ({ std::max (480, w0) + 2 * kMargin, viewWidth, 1 });
    const int b = std::max (viewHeight, kBaseHeight);
    // The extra height shared out below; with a view shorter than kBaseHeight it is 1395 − 1347 =
    // 48.
    const int e = b - kFixedHeight;
    const int aw = width - 2 * kMargin;

    // Piano.
    const auto pianoArea = mup::PianoWidget::boundsForArea ({ kMargin, 46, aw, e / 6 + 80 }, whiteKeys, 5.0f);
    w.piano.setBounds (pianoArea.withX (kMargin));

    // Twelve-fret neck.
    const bool neckVertical = w.fretboard.getViewOptions().orientation == 1;
    // The neck is offered a third of the surplus above 140 pixels, and its ratio and minimums swap
    // with the orientation.
    const auto neck = neckVertical ? fitRatio (aw, e / 3 + 140, 140.0 / 480.0, 480, 140)
                                   : fitRatio (aw, e / 3 + 140, 480.0 / 140.0, 140, 480);
    w.fretboard.setBounds (kMargin, w.piano.getBottom() + 34, neck.x, neck.y);

    // Chord box or tab.
    const bool boxVertical = w.fret5.getViewOptions().orientation == 1;
    const auto box = boxVertical ? fitRatio (aw, e / 6 + 143, 230.0 / 220.0, 143, 150)
                                 : fitRatio (aw, e / 6 + 143, 220.0 / 230.0, 150, 143);
    w.fret5.setBounds (kMargin, w.fretboard.getBottom() + 34, box.x, box.y);

    // Mini diagram.
    const auto mini = fitRatio (aw, e / 6 + 86, 115.0 / 90.0, 86, 110);
    w.mini.setBounds (kMargin, w.fret5.getBottom() + 34, mini.x, mini.y);
    content.miniBounds = w.mini.getBounds();

    // Chord cells: the rest of the base height goes to them.
    const int cellsTop = w.mini.getBottom() + 34;
    // The cells get whatever base height is left below the mini diagram, but never less than a
    // sixth of the surplus plus 86.
    const juce::Rectangle<int> cellArea (kMargin, cellsTop, aw, std::max (e / 6 + 86, b - w.mini.getBottom() - 58));
    int cellsBottom = cellsTop;
    mup::ChordCell::layoutRowInArea (
        cellArea, 3, 140, 90,
        [this, &cellsBottom] (int index, juce::Rectangle<int> bounds) {
            if (index >= 0 && index < 3 && w.cells[(size_t) index] != nullptr)
            {
                w.cells[(size_t) index]->setBounds (bounds);
                cellsBottom = std::max (cellsBottom, bounds.getBottom());
            }
        },
        10);

    // Controls.
    const int n = cellsBottom;
    // Two rows of controls, 36 pixels apart, starting 34 below the cells as every section does.
    w.legato.setBounds (kMargin, n + 34, 130, 28);
    w.jazz.setBounds (152, n + 34, 150, 28);
    w.wave.setBounds (kMargin, n + 70, 200, 28);
    w.volumeLabel.setBounds (w.wave.getRight() + 20, n + 70, 54, 28);
    w.volume.setBounds (w.volumeLabel.getRight() + 6, n + 70, 160, 28);

    // Envelope cards, two by two.
    const int y = std::max (w.wave.getBottom(), w.volume.getBottom());
    // Two columns with 12-pixel margins and a 12-pixel gap: at width 800, pw = 382 and the second
    // column runs from 406 to 788.
    const int pw = (width - 36) / 2;
    envelopes[0]->setBounds (kMargin, y + 34, pw, 240);
    envelopes[1]->setBounds (pw + 24, y + 34, pw, 240);
    envelopes[2]->setBounds (kMargin, envelopes[0]->getBottom() + 12, pw, 240);
    envelopes[3]->setBounds (pw + 24, envelopes[2]->getY(), pw, 240);

    // Never shorter than the base height, so the content fills the view whenever the view is
    // taller than the sections.
    content.setSize (width, std::max (b, envelopes[3]->getBottom() + 24));

    // Each section starts 34 below the one above and its title 12 below, filling the 22 pixels
    // between; entry i goes with titleTexts[i].
    content.titleY = { 24,
                       w.piano.getBottom() + 12,
                       w.fretboard.getBottom() + 12,
                       w.mini.getBottom() + 12,
                       w.fret5.getBottom() + 12,
                       n + 12,
                       y + 12 };
    content.repaint();
    for (auto* child : content.getChildren())
        child->setVisible (true);
}

void PreviewPanel::recolourWidgets()
{
    // The wave select and the volume slider give their text boxes the look's colours only when they
    // are told of a new look (each makes its text box anew); a repaint alone keeps the old colours.
    w.wave.sendLookAndFeelChange();
    w.volume.sendLookAndFeelChange();
    repaintWidgets();
}

void PreviewPanel::repaintWidgets()
{
    for (juce::Component* c : std::initializer_list<juce::Component*> { &w.piano, &w.fretboard, &w.fret5, &w.mini, &w.legato, &w.jazz })
        c->repaint();
    for (auto* cell : w.cells)
        if (cell != nullptr)
            cell->repaint();

    // The label holds a fixed colour, so it must read the design's text colour again here; a
    // repaint alone would keep the old one.
    w.volumeLabel.setColour (juce::Label::textColourId, MUPColors::COLOR_TEXT);
    w.volumeLabel.repaint();
    w.wave.repaint();
    w.volume.repaint();

    for (int i = 0; i < 4; ++i)
    {
        // The curve colours come from the design too, so they are set again before the cards are
        // told of the new look.
        envelopes[(size_t) i]->setCurveColour (adsrColour (i));
        envelopes[(size_t) i]->lookAndFeelChanged();
    }
    content.repaint();
}

} // namespace mup::theme_editor
