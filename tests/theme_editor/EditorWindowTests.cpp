// The editor window: the help screen at start and one size line after each burst of resizing.
#include "EditorTestSupport.h"

#include "persistence/Prefs.h"
#include "persistence/seams/FileReportDialogs.h"
#include "platform/Dialogs.h"
#include "theme_editor/ThemeEditorWindow.h"

namespace mup::test::ui
{

namespace
{

class EditorWindow : public EditorTest
{
};

int countOf (const std::string& text, const std::string& part)
{
    int n = 0;
    for (auto at = text.find (part); at != std::string::npos; at = text.find (part, at + part.size()))
        ++n;
    return n;
}

/** The sizes of the size lines, in order, each size once however often the system repeated it. */
juce::StringArray sizeLines (const std::string& text)
{
    juce::StringArray sizes;
    juce::StringArray lines;
    lines.addLines (juce::String (text));
    for (const auto& line : lines)
        if (line.startsWith ("Theme Editor window size: "))
        {
            const auto size = line.fromFirstOccurrenceOf ("size: ", false, false);
            if (sizes.isEmpty() || sizes[sizes.size() - 1] != size)
                sizes.add (size);
        }
    return sizes;
}

} // namespace

TEST_F (EditorWindow, PrintsTheHelpScreenThenOneSizeLinePerBurstOfResizing)
{
    std::ostringstream console;
    {
        theme_editor::ThemeEditorWindow window (console);

        // The help screen is there at once; the size line waits for the message loop's timer.
        auto text = console.str();
        EXPECT_EQ (text.rfind (std::string (55, '=') + "\n", 0), 0u);
        EXPECT_NE (text.find ("MUP Theme Editor \xE2\x80\x94 Shortcuts\n"), std::string::npos);
        // The keys as they are pressed here: the framework's command modifier is Ctrl outside macOS.
#if JUCE_MAC
        EXPECT_NE (text.find ("  Cmd+S           Save themes.json\n"), std::string::npos);
        EXPECT_NE (text.find ("  Cmd+E           Export JSON to Desktop\n"), std::string::npos);
#else
        EXPECT_NE (text.find ("  Ctrl+S          Save themes.json\n"), std::string::npos);
        EXPECT_NE (text.find ("  Ctrl+E          Export JSON to Desktop\n"), std::string::npos);
        EXPECT_EQ (text.find ("Cmd"), std::string::npos);
#endif
        EXPECT_NE (text.find ("  Esc             Close colour picker\n"), std::string::npos);
        EXPECT_EQ (countOf (text, "Theme Editor window size:"), 0);

        ASSERT_TRUE (settleUntil ([&console] { return countOf (console.str(), "Theme Editor window size:") > 0; }));
        EXPECT_EQ (sizeLines (console.str()), juce::StringArray ("900 x 780"));

        // A burst of size changes gives one line, with the size it ended at.
        for (int w = 910; w <= 1000; w += 30)
            window.setSize (w, 800);
        ASSERT_TRUE (settleUntil ([&console] { return console.str().find ("1000 x 800") != std::string::npos; }));
        settle (300);
        EXPECT_EQ (sizeLines (console.str()), juce::StringArray ("900 x 780", "1000 x 800"));

        EXPECT_EQ (window.getName(), "MUP Theme Editor");
        EXPECT_EQ (window.getContentComponent(), &window.getRoot());
        EXPECT_TRUE (window.isResizable());
        EXPECT_EQ (window.getConstrainer()->getMinimumWidth(), 900);
        EXPECT_EQ (window.getConstrainer()->getMinimumHeight(), 620);

        // Dialogs and tooltips are windows of their own: they follow the theme through the default.
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &window.getLookAndFeel());
    }
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &lookAndFeel());
    settle (50);
}

TEST_F (EditorWindow, FocusGivenToTheWindowGoesOnToTheRoot)
{
    std::ostringstream console;
    theme_editor::ThemeEditorWindow window (console);
    settle (50);
    juce::Component::unfocusAllComponents();
    window.grabKeyboardFocus();
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), &window.getRoot());
}

TEST_F (EditorWindow, TheCloseButtonAsksToQuit)
{
    std::ostringstream console;
    theme_editor::ThemeEditorWindow window (console);
    int requests = 0;
    window.onCloseRequested = [&requests] { ++requests; };
    window.closeButtonPressed();
    EXPECT_EQ (requests, 1);
}

TEST_F (EditorWindow, ADamagedThemesFileIsToldOfOnceWhenTheWindowIsUpAndLeftAsItIs)
{
    const juce::File themes (juce::String (mup::themesPath()));
    const juce::String damaged = "{\"version\":6,\"themes\":[{\"id\":\"mine\"";
    ASSERT_TRUE (themes.replaceWithText (damaged));
    mup::platform::ScriptedDialogs dialogs;
    const mup::platform::ScopedDialogs scopedDialogs { dialogs };
    const mup::FileReportDialogs reportsInBoxes;

    std::ostringstream console;
    {
        theme_editor::ThemeEditorWindow window (console);
        settle (200);

        const auto copies = themes.getParentDirectory().findChildFiles (juce::File::findFiles, false, "themes.json.damaged-*");
        ASSERT_EQ (copies.size(), 1);
        EXPECT_EQ (copies[0].loadFileAsString(), damaged);
        ASSERT_EQ (dialogs.shown.size(), 1u);
        EXPECT_EQ (dialogs.shown[0].title, "Damaged File Kept");
        EXPECT_TRUE (dialogs.shown[0].message.contains ("The built-in themes are all there")) << dialogs.shown[0].message;
        EXPECT_TRUE (dialogs.shown[0].message.contains ("\n" + copies[0].getFullPathName() + "\n")) << dialogs.shown[0].message;
        EXPECT_EQ (themes.loadFileAsString(), damaged) << "nothing is written before the user acts";
    }
    settle (50);
    EXPECT_EQ (dialogs.shown.size(), 1u);
}

} // namespace mup::test::ui
