/*
 * Hosts one page in a vertical-only viewport and sizes it again from the height callback on each
 * resize.
 */
#include "app/ScrollPage.h"

#include "theme/MupDesign.h"

namespace mup::app
{

ScrollPage::ScrollPage (juce::Component& p, std::function<int (int)> height)
    : page (p)
    , heightForWidth (std::move (height))
{
    setScrollBarsShown (true, false, true, false);
    setScrollBarThickness (10);
    setWantsKeyboardFocus (false);
    // Passing false means the viewport does not take ownership of the page.
    setViewedComponent (&page, false);
}

void ScrollPage::paint (juce::Graphics& g)
{
    g.fillAll (MUPColors::COLOR_WINDOW);
}

void ScrollPage::resized()
{
    juce::Viewport::resized();
    layoutPage();
}

void ScrollPage::layoutPage()
{
    const int width = getWidth();
    const int wanted = heightForWidth ? heightForWidth (width) : 0;
    // With no callback the wanted height is 0, so the page just fills the viewport; a wanted 900
    // in a 600-high viewport scrolls by 300.
    page.setSize (width, juce::jmax (wanted, getHeight()));
}

} // namespace mup::app
