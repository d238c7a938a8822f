// Shared by the chord details tests: the kit's themed fixture, texts as UTF-8 standard strings so
// failures print readably, and a select changed the way a user's pick changes it.
#pragma once

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "ui/UiTestKit.h"
#include "ui/browser/ChordDetails.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace mup::test
{

using ui::kContrastingThemes;
using ui::kDarkTheme;
using ui::kLightTheme;
using ui::settle;

class ChordDetailsTestBase : public ui::UiTest
{
protected:
    /** A theme change as the application makes it: new colours, then every control refreshed. */
    void switchTheme (const char* theme, juce::Component& root)
    {
        useTheme (theme);
        refreshThemedControls (root);
    }
};

inline std::string str (const juce::String& s)
{
    return s.toStdString();
}

inline std::string text (const juce::Label& label)
{
    return label.getText().toStdString();
}

inline std::string joined (const juce::StringArray& notes)
{
    return notes.joinIntoString (" ").toStdString();
}

/** Chooses the item with this text as a user's pick does: the change is reported at once. */
inline void userPicks (juce::ComboBox& box, const char* itemText)
{
    const auto wanted = juce::String::fromUTF8 (itemText);
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText (i) == wanted)
        {
            box.setSelectedId (box.getItemId (i), juce::sendNotificationSync);
            return;
        }
    ADD_FAILURE() << "no item " << itemText;
}

} // namespace mup::test
