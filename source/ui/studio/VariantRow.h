// Three chips, the dark, base and light shade of one palette slot, of which one is chosen.
#pragma once

#include "theme/MupPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mup::ui::studio
{

class VariantRow : public juce::Component
{
public:
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

    /** The variant under an x position; every x maps to one of the three. */
    PaletteVariant variantAt (int x) const;

    std::function<void (PaletteVariant)> onVariantChosen;

    // Written by the owner, followed by a repaint.
    juce::Colour dark, base, light;
    PaletteVariant selected = PaletteVariant::Base;

private:
    int cellWidth() const { return (getWidth() - 20) / 3; }
};

} // namespace mup::ui::studio
