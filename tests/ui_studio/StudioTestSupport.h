// Reading and answering the studio's dialogs as a user does: by the buttons they show.
#pragma once

#include "ui/UiTestKit.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace mup::test
{

inline juce::StringArray dialogButtons (juce::AlertWindow& window)
{
    juce::StringArray texts;
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            texts.add (button->getButtonText());
    return texts;
}

inline juce::TextButton* dialogButton (juce::AlertWindow& window, const juce::String& text)
{
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}

/** Clicks a dialog's button on screen and lets the answer arrive. */
inline void pressDialogButton (juce::AlertWindow* window, const juce::String& text)
{
    ASSERT_NE (window, nullptr) << "no dialog is open";
    auto* button = dialogButton (*window, text);
    ASSERT_NE (button, nullptr) << "no button " << text;
    mup::test::ui::click (*button, mup::test::ui::centreOf (*button));
    mup::test::ui::settle (20);
}

inline bool isPrimaryButton (juce::AlertWindow& window, const juce::String& text)
{
    auto* button = dialogButton (window, text);
    return button != nullptr && (bool) button->getProperties().getWithDefault ("mupPrimary", false);
}

} // namespace mup::test
