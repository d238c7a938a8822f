// The sound preset select: a select box whose right-click (or Control-click) deletes instead of
// opening the list.
#pragma once

#include "ui/controls/SelectBox.h"

#include <functional>

namespace mup::ui
{

class PresetCombo : public SelectBox
{
public:
    PresetCombo() = default;

    /** A popup-menu click; the list stays closed. */
    std::function<void()> onRightClick;

    void mouseDown (const juce::MouseEvent& e) override;
};

} // namespace mup::ui
