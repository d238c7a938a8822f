// The framework's own file chooser, which saves chord sheets and exports and imports presets and
// themes where the system offers no native one: painted in a light and a dark theme, every text in it
// reads on its background, and its boxes take the theme's colours.
#include "theme/MupDesign.h"
#include "ui/UiTestKit.h"

#include <gtest/gtest.h>

namespace mup::test::ui
{
namespace
{

class FileChooserPictures : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        folder = juce::File::createTempFile ("chooser");
        ASSERT_TRUE (folder.createDirectory().wasOk());
        for (const char* name : { "Autumn Leaves.pdf", "Blue Bossa.pdf", "So What.pdf" })
            ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("%PDF-1.4\n"));
        ASSERT_TRUE (folder.getChildFile ("Drafts").createDirectory().wasOk());
    }

    void TearDown() override
    {
        folder.deleteRecursively();
        UiTest::TearDown();
    }

    juce::File folder;
};

/** The chooser as the framework builds it for a save dialog: the browser, and around it the dialog
    box with the title and the buttons, on the alert-window colour. */
struct SaveDialog
{
    explicit SaveDialog (const juce::File& folder)
        : browser (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                       | juce::FileBrowserComponent::warnAboutOverwriting,
                   folder.getChildFile ("Chord Sheet.pdf"), &filter, nullptr)
        , box ("Save Chord Sheet", {}, browser, true, browser.findColour (juce::AlertWindow::backgroundColourId), &parent)
    {
        parent.setSize (600, 500);
        box.setBounds (parent.getLocalBounds());
    }

    template <typename Type>
    Type* find (const std::function<bool (Type&)>& matches = {}) const
    {
        std::function<Type*(const juce::Component&)> search = [&] (const juce::Component& c) -> Type* {
            for (auto* child : c.getChildren())
            {
                if (auto* t = dynamic_cast<Type*> (child); t != nullptr && (! matches || matches (*t)))
                    return t;
                if (auto* found = search (*child))
                    return found;
            }
            return nullptr;
        };
        return search (box);
    }

    juce::Rectangle<int> areaOf (const juce::Component& c) const { return box.getLocalArea (&c, c.getLocalBounds()); }

    juce::WildcardFileFilter filter { "*.pdf", "*", "Chord sheets" };
    juce::Component parent;
    juce::FileBrowserComponent browser;
    juce::FileChooserDialogBox box;
};

/** The contrast of the strongest ink in an area against the area's most common colour. */
float inkContrast (const juce::Image& image, juce::Rectangle<int> area)
{
    const auto background = dominantColour (image, area);
    float best = 1.0f;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = std::max (best, MUPColors::contrastRatio (colourAt (image, x, y), background));
    return best;
}

} // namespace

TEST_F (FileChooserPictures, EveryTextReadsOnItsBackgroundInALightAndADarkTheme)
{
    for (const auto* theme : kContrastingThemes)
    {
        SCOPED_TRACE (theme);
        useTheme (theme);
        SaveDialog dialog (folder);

        // The folder is read on a thread of its own.
        auto* list = dialog.find<juce::ListBox>();
        ASSERT_NE (list, nullptr);
        auto& contents = dialog.browser.getDisplayComponent()->directoryContentsList;
        settleUntil ([&] { return ! contents.isStillLoading() && list->getModel()->getNumRows() >= 4; });
        ASSERT_FALSE (contents.isStillLoading());
        ASSERT_EQ (list->getModel()->getNumRows(), 4);
        // The file to be saved is not there yet, so the list keeps waiting for it, and each change
        // the contents broadcast (the scan's last slice broadcasts after it said it was done) looks
        // for it again and clears the selection. Stopping the browser's thread waits for that slice
        // to return and its broadcast is delivered here; choosing a file that is there then ends the
        // wait, so no later broadcast clears the row.
        ASSERT_TRUE (contents.getTimeSliceThread().stopThread (10000));
        contents.dispatchPendingMessages();
        dialog.browser.getDisplayComponent()->setSelectedFile (contents.getFile (1));
        settle (20);
        ASSERT_EQ (list->getSelectedRow(), 1);

        const auto image = paint (dialog.box);
        savePng (image, juce::String ("file-chooser-") + theme);

        auto* pathBox = dialog.find<juce::ComboBox>();
        auto* nameBox = dialog.find<juce::TextEditor>();
        auto* save = dialog.find<juce::TextButton> ([] (auto& b) { return b.getButtonText() == "Save"; });
        auto* cancel = dialog.find<juce::TextButton> ([] (auto& b) { return b.getButtonText() == "Cancel"; });
        ASSERT_TRUE (pathBox != nullptr && nameBox != nullptr && save != nullptr && cancel != nullptr);

        const auto listArea = dialog.areaOf (*list);
        const int rowHeight = list->getRowHeight();
        const auto row = [&] (int i) {
            return juce::Rectangle<int> (listArea.getX() + 32, listArea.getY() + i * rowHeight, listArea.getWidth() / 2, rowHeight);
        };
        const auto pathText = dialog.areaOf (*pathBox).reduced (3).withTrimmedRight (26);
        const auto nameText = dialog.areaOf (*nameBox).reduced (3);

        struct Text
        {
            const char* what;
            juce::Rectangle<int> area;
        };
        const Text texts[] = {
            { "title", juce::Rectangle<int> (0, 0, dialog.box.getWidth(), dialog.areaOf (dialog.browser).getY()).reduced (6) },
            { "folder box", pathText },
            { "file name box", nameText },
            { "a file in the list", row (0) },
            { "the selected file", row (1) },
            { "another file", row (2) },
            { "Save", dialog.areaOf (*save).reduced (3) },
            { "Cancel", dialog.areaOf (*cancel).reduced (3) },
        };
        for (const auto& text : texts)
            EXPECT_GE (inkContrast (image, text.area), 4.5f) << text.what << " in " << text.area.toString();

        // The boxes take the theme's control colour, not the framework's own slate.
        EXPECT_LE (colourDistance (dominantColour (image, pathText), MUPColors::COLOR_CONTROL_INACTIVE), 6);
        EXPECT_LE (colourDistance (dominantColour (image, nameText), MUPColors::COLOR_CONTROL_INACTIVE), 6);
    }
}

} // namespace mup::test::ui
