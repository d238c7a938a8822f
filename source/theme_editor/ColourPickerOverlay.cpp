// The picker overlay: placing the panel beside its swatch, closing on outside clicks and Escape.
#include "theme_editor/ColourPickerOverlay.h"

namespace mup::theme_editor
{
ColourPickerOverlay::ColourPickerOverlay (juce::Rectangle<int> anchorOnScreen, std::function<void (juce::Colour)> colourChanged,
                                          std::function<void()> close, std::function<bool (const juce::KeyPress&)> key)
    : onColourChanged (std::move (colourChanged))
    , anchor (anchorOnScreen)
    , onClose (std::move (close))
    , onKey (std::move (key))
{
    setInterceptsMouseClicks (true, true);
    // A click on the dimmed layer closes the picker; it must not first hand the focus to the
    // panel's hex field.
    setMouseClickGrabsKeyboardFocus (false);
}

void ColourPickerOverlay::setPanel (std::unique_ptr<ThemeColourPickerPanel> newPanel)
{
    if (panel != nullptr)
    {
        panel->getHexField().removeKeyListener (this);
        removeChildComponent (panel.get());
    }
    panel = std::move (newPanel);
    if (panel != nullptr)
    {
        panel->getHexField().addKeyListener (this);
        addAndMakeVisible (*panel);
    }
    resized();
}

juce::Rectangle<int> ColourPickerOverlay::panelBoundsFor (juce::Rectangle<int> a, int overlayWidth, int overlayHeight)
{
    constexpr int w = ThemeColourPickerPanel::panelWidth;
    constexpr int h = ThemeColourPickerPanel::panelHeight;

    int x = 8;
    if (overlayWidth >= a.getRight() + w + 8)
        x = a.getRight() + 8;
    else if (a.getX() >= w + 17)
        x = a.getX() - w - 8;

    const int y = juce::jlimit (8, std::max (8, overlayHeight - h - 8), a.getCentreY() - h / 2);
    return { x, y, w, h };
}

void ColourPickerOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.25f));
}

void ColourPickerOverlay::resized()
{
    if (panel == nullptr)
        return;
    const auto local = getLocalArea (nullptr, anchor);
    panel->setBounds (panelBoundsFor (local, getWidth(), getHeight()));
}

void ColourPickerOverlay::fitToParent()
{
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}

void ColourPickerOverlay::parentHierarchyChanged()
{
    fitToParent();
}

void ColourPickerOverlay::parentSizeChanged()
{
    fitToParent();
}

void ColourPickerOverlay::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent == this && (panel == nullptr || ! panel->getBounds().contains (e.getPosition())) && onClose)
        onClose();
}

bool ColourPickerOverlay::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
        return closeByKey (key);
    return onKey && onKey (key);
}

bool ColourPickerOverlay::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key != juce::KeyPress::escapeKey)
        return false;
    return closeByKey (key);
}

bool ColourPickerOverlay::closeByKey (const juce::KeyPress& key)
{
    // The owner's key handler closes the picker as a shortcut does, printing its line; the picker
    // closes itself only where the owner does not take the key.
    if (! (onKey && onKey (key)))
        close();
    return true;
}

void ColourPickerOverlay::close()
{
    if (onClose)
        onClose();
}

} // namespace mup::theme_editor
