/*
 * Paints a page that shows only a title and a note in theme colours. The static paintCaption draws
 * that heading for other pages as well.
 */
#include "app/detail/PlaceholderPage.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"

namespace mup::app
{

PlaceholderPage::PlaceholderPage (juce::String titleText, juce::String noteText)
    : title (std::move (titleText))
    , note (std::move (noteText))
{
    setWantsKeyboardFocus (false);
}

void PlaceholderPage::paint (juce::Graphics& g)
{
    g.fillAll (MUPColors::COLOR_WINDOW);
    paintCaption (g, getLocalBounds().reduced (24), title, note);
}

void PlaceholderPage::paintCaption (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title,
                                    const juce::String& note)
{
    g.setColour (MUPColors::COLOR_TEXT_PRIMARY);
    // The title takes a 36-pixel band at the top of the area; the note starts directly below it.
    g.setFont (getDefaultFont (24.0f).boldened());
    g.drawText (title, area.removeFromTop (36), juce::Justification::centredLeft);
    g.setColour (MUPColors::COLOR_TEXT_DIM);
    g.setFont (getDefaultFont (15.0f));
    // The note gets a 60-pixel band and at most three lines, shrunk to fit when longer.
    g.drawFittedText (note, area.removeFromTop (60), juce::Justification::topLeft, 3);
}

} // namespace mup::app
