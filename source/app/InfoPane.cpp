/*
 * Lays out and paints the About card: the constructor reads the version, builds the stamp from the
 * compiler's date and time, decodes the embedded logo and creates the link button, then lays
 * everything out once. `updateLayout` turns the component's size into the rectangles that `paint`
 * draws into, and it places the link button over the fourth row's value cell. The logo is rescaled
 * only when the box width changes, and that copy is cached in mutable members so `paint` can stay
 * const-free of work on repeats.
 */
#include "app/InfoPane.h"

#include "platform/Launcher.h"
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "ui/controls/CardFrame.h"

#include <BinaryData.h>

namespace mup::ui
{

namespace
{

// The framework's link button would open the address itself; the platform launcher opens it
// from an argument list instead, and tests record the request.
class WebsiteButton final : public juce::HyperlinkButton
{
public:
    WebsiteButton()
        : juce::HyperlinkButton (InfoPane::kWebsiteText, juce::URL (InfoPane::kWebsiteUrl))
    {
    }

    void clicked() override { mup::platform::launcher().openLink (InfoPane::kWebsiteUrl); }
};

// The logo box stays the same warm off-white in every theme, so the artwork always reads.
const juce::Colour logoBoxColour { 253, 251, 244 };

} // namespace

// The compiler pads a one-digit day with a second space ("Mmm  d yyyy"), which is collapsed to
// one. The time keeps its first five characters, hh:mm, so the seconds are dropped.
juce::String InfoPane::buildStamp (const char* compilerDate, const char* compilerTime)
{
    return juce::String (compilerDate).replace ("  ", " ") + " " + juce::String (compilerTime).substring (0, 5);
}

// A logo that fails to decode stays an invalid image; `scaledLogo` and `paint` then draw an empty
// box.
InfoPane::InfoPane()
    : versionText (juce::String ("v") + kVersion)
    , buildText (buildStamp (__DATE__, __TIME__))
    , logo (juce::ImageFileFormat::loadFrom (BinaryData::mup_infinity_logo_png, BinaryData::mup_infinity_logo_pngSize))
    , websiteButton (std::make_unique<WebsiteButton>())
{
    websiteButton->setTooltip ("Open the MUP website");
    styleWebsiteButton();
    addAndMakeVisible (*websiteButton);
    // Run once here so the button has bounds before the first `resized`.
    updateLayout();
}

InfoPane::~InfoPane() = default;

void InfoPane::styleWebsiteButton()
{
    websiteButton->setColour (juce::HyperlinkButton::textColourId, MUPColors::COLOR_ACCENT);
    websiteButton->setFont (getDefaultFont (12.0f), false, juce::Justification::centredLeft);
}

juce::Image InfoPane::scaledLogo (int width) const
{
    if (! logo.isValid() || width <= 0)
        return {};
    // A repaint at the same width reuses the cached copy instead of resampling again.
    if (logoCache.isValid() && logoCacheWidth == width)
        return logoCache;
    // The height is floored at 1 so a zero-height image cannot divide by zero. For an 800×400 logo
    // and width 172, the aspect is 2 and the height is 86.
    const auto aspect = static_cast<double> (logo.getWidth()) / juce::jmax (1, logo.getHeight());
    const auto height = juce::jmax (1, juce::roundToInt (width / aspect));
    logoCache = logo.rescaled (width, height, juce::Graphics::highResamplingQuality);
    logoCacheWidth = width;
    return logoCache;
}

void InfoPane::updateLayout()
{
    const auto area = getLocalBounds();
    // The card is at most 592 wide, minus a 32 margin, and is centred both ways at its fixed
    // height. For an 800-wide area, m is 592, c is 560 and the card's x is (800 − 560) / 2 = 120.
    const auto m = juce::jmin (area.getWidth(), 592);
    const auto c = m - 32;
    cardBounds = { area.getX() + (area.getWidth() - c) / 2, area.getY() + (area.getHeight() - kCardHeight) / 2, c,
                   kCardHeight };

    // The gap shrinks to whatever the logo leaves, so the text width is never negative. With m =
    // 592, inner is 532, the logo is 180, the gap is 20 and the text is 332 wide.
    const auto inner = juce::jmax (0, m - 60);
    const auto logoWidth = juce::jmin (inner, 180);
    logoBounds = { cardBounds.getX() + 14, cardBounds.getY() + 54, logoWidth, kLogoBoxHeight };

    const auto gap = juce::jmin (inner - logoWidth, 20);
    const auto textX = cardBounds.getX() + 14 + logoWidth + gap;
    const auto textWidth = inner - logoWidth - gap;
    nameBounds = { textX, cardBounds.getY() + 54, textWidth, 26 };
    rowsBounds = { textX, cardBounds.getY() + 84, textWidth, 96 };
    footerBounds = { textX, cardBounds.getY() + 186, textWidth, 16 };

    // Over the value column of the fourth row.
    websiteButton->setBounds (textX + 80, cardBounds.getY() + 156, 110, 24);
}

void InfoPane::resized()
{
    updateLayout();
}

void InfoPane::lookAndFeelChanged()
{
    styleWebsiteButton();
    updateLayout();
    repaint();
}

void InfoPane::paint (juce::Graphics& g)
{
    g.fillAll (MUPColors::COLOR_WINDOW);

    // The offset border fill acts as a drop shadow, drawn only when the card has some area.
    if (cardBounds.getWidth() >= 1 && cardBounds.getHeight() >= 1)
    {
        g.setColour (MUPColors::COLOR_BORDER);
        g.fillRect (cardBounds.translated (5, 5));
    }
    card::drawCard (g, cardBounds.toFloat());
    card::drawTitle (g, "About",
                     juce::Rectangle<int> (cardBounds.getX() + 14, cardBounds.getY() + 14,
                                           juce::jmax (0, cardBounds.getWidth() - 28),
                                           juce::jmin (juce::jmax (0, cardBounds.getHeight() - 28), 30))
                         .toFloat());

    g.setColour (logoBoxColour);
    g.fillRect (logoBounds);
    g.setColour (MUPColors::COLOR_BORDER);
    g.drawRect (logoBounds, 1);

    // The image is inset 4 pixels on each side of the box, so the cache is keyed on the box width
    // minus 8.
    const auto image = scaledLogo (logoBounds.getWidth() - 8);
    if (image.isValid())
        g.drawImageWithin (image, logoBounds.getX() + 4, logoBounds.getY() + 4, logoBounds.getWidth() - 8,
                           logoBounds.getHeight() - 8, juce::RectanglePlacement::centred);

    g.setColour (MUPColors::COLOR_ACCENT);
    g.setFont (getDefaultFont (16.0f).boldened());
    g.drawText (kAppName, nameBounds, juce::Justification::centredLeft, true);

    const juce::String labels[] = { "Version", "Built", "Made In", "Website" };
    // The Website value is left empty because the link button covers that cell: the label column
    // is 80 wide, and 84 + 3 × 24 = 156 is the button's y offset.
    const juce::String values[] = { versionText, buildText, kMadeIn, {} };
    const auto labelWidth = juce::jmin (rowsBounds.getWidth(), 80);
    auto rows = rowsBounds;
    for (int i = 0; i < 4; ++i)
    {
        // Each row takes 24 pixels, or whatever remains when the rows area is shorter.
        auto row = rows.removeFromTop (juce::jmin (rows.getHeight(), 24));
        const auto labelArea = row.removeFromLeft (labelWidth);
        g.setColour (MUPColors::COLOR_TEXT);
        g.setFont (getDefaultFont (12.0f).boldened());
        g.drawText (labels[i], labelArea, juce::Justification::centredLeft, true);
        g.setFont (getDefaultFont (12.0f));
        g.drawText (values[i], row, juce::Justification::centredLeft, true);
    }

    g.setColour (MUPColors::COLOR_TEXT_DIM);
    g.setFont (getDefaultFont (11.0f));
    g.drawText (kFooter, footerBounds, juce::Justification::centredLeft, true);
}

} // namespace mup::ui
