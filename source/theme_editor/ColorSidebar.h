// The left side of the theme editor: the 61 editable colours of the active theme in their groups,
// each with its hex value and a swatch that opens the colour picker.
#pragma once

#include "theme_editor/ColorSwatchRow.h"

#include <memory>
#include <vector>

namespace mup::theme_editor
{
class ColorSidebar : public juce::Component
{
public:
    static constexpr int contentWidth = 328;

    explicit ColorSidebar (ColorSwatchRow::Click onRowClick);

    /** Rebuilds every header and row from the slot list. */
    void rebuildRows();

    const std::vector<std::unique_ptr<ColorSwatchRow>>& rows() const { return rowList; }
    const std::vector<std::unique_ptr<ColorGroupHeader>>& headers() const { return headerList; }
    juce::Viewport& getViewport() { return viewport; }
    juce::Component& getContent() { return content; }

    /** The row of a slot id, or null. */
    ColorSwatchRow* rowFor (const juce::String& slotId) const;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    ColorSwatchRow::Click onRowClick;
    juce::Viewport viewport;
    juce::Component content;
    std::vector<std::unique_ptr<ColorGroupHeader>> headerList;
    std::vector<std::unique_ptr<ColorSwatchRow>> rowList;
};

} // namespace mup::theme_editor
