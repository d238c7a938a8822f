// The sixteen palette slots in their dark, base and light shades, in a scrolling grid: a click on
// a shade chooses it, the selected one is ringed and shades equal to the highlight are marked.
#pragma once

#include "theme/MupPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mup::ui::studio
{

class PaletteSwatchGrid : public juce::Component
{
public:
    static constexpr int kRowHeight = 28;
    static constexpr int kMinimumWidth = 140;

    /** The grid's columns at a width: the name column, then three shade columns. */
    struct Geometry
    {
        int nameWidth = 0;
        int cellWidth = 0;
        int columnX (int column) const { return nameWidth + column * (cellWidth + 8); }
    };
    static Geometry geometryFor (int width);

    /** The inner, scrolled component. The owner writes its fields and repaints it. */
    class Grid : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent& event) override;

        ThemePalette palette;
        int selectedSlot = -1;
        PaletteVariant selectedVariant = PaletteVariant::Base;
        bool showSelection = false;
        juce::Colour highlight;
        std::function<void (int slot, PaletteVariant variant)> onClick;
    };

    PaletteSwatchGrid();

    void resized() override;

    Grid& grid() noexcept { return inner; }
    juce::Viewport& viewport() noexcept { return view; }

    std::function<void (int slot, PaletteVariant variant)> onSwatchClicked;

private:
    juce::Viewport view;
    Grid inner;
};

} // namespace mup::ui::studio
