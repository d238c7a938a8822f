// The system's dialogs as a user meets them: the file choosers start in a folder that is there, and
// the framework's own chooser (the one shown where the system offers none) takes a typed name in its
// file-name box, with Return to confirm and Escape to cancel.
#include "NamesNotUtf8.h"
#include "platform/Dialogs.h"
#include "theme/MupDesign.h"
#include "ui/UiTestKit.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace mup::test::ui
{
namespace
{
using mup::platform::SystemDialogs;

juce::Button* buttonNamed (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;
        if (auto* found = buttonNamed (*child, text))
            return found;
    }
    return nullptr;
}

juce::TextEditor* focusedNameBox()
{
    auto* editor = dynamic_cast<juce::TextEditor*> (focusedComponent());
    return editor != nullptr && editor->findParentComponentOfClass<juce::FileBrowserComponent>() != nullptr ? editor : nullptr;
}

class SystemFileChooser : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        if (juce::FileChooser::isPlatformDialogAvailable())
            GTEST_SKIP() << "this system has a native file chooser; the framework's own is not shown";
        folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Sheets");
        ASSERT_TRUE (folder.createDirectory().wasOk());
    }

    void TearDown() override
    {
        dialogs.reset(); // closes a chooser still open
        mup::platform::closeOpenChoosers();
        settle();
        UiTest::TearDown();
    }

    /** Opens a save chooser on "Chord Sheet.pdf" and waits until its name box has the focus. */
    juce::TextEditor* openSaveChooser()
    {
        dialogs = std::make_unique<SystemDialogs>();
        dialogs->chooseFileToSave ("Save Chord Sheet", folder.getChildFile ("Chord Sheet.pdf"), "*.pdf;*.png",
                                   [this] (juce::File file) { chosen = file; });
        settleUntil ([] { return focusedNameBox() != nullptr; });
        return focusedNameBox();
    }

    /** The file list of the chooser whose name box has the focus. */
    static juce::FileListComponent* fileList()
    {
        auto* nameBox = focusedNameBox();
        auto* browser = nameBox != nullptr ? nameBox->findParentComponentOfClass<juce::FileBrowserComponent>() : nullptr;
        return browser != nullptr ? dynamic_cast<juce::FileListComponent*> (browser->getDisplayComponent()) : nullptr;
    }

    /** What that list holds, once it has read its folder. */
    static const juce::DirectoryContentsList* loadedList()
    {
        const auto* list = fileList();
        return list != nullptr && ! list->directoryContentsList.isStillLoading() ? &list->directoryContentsList : nullptr;
    }

    juce::File folder;
    std::unique_ptr<SystemDialogs> dialogs;
    std::optional<juce::File> chosen;
};
} // namespace

TEST (Dialogs, ChoosersStartInTheDocumentsFolderOrElseTheHomeFolder)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    ASSERT_TRUE (documents.isAChildOf (home)) << "a test's own HOME";

    ASSERT_TRUE (documents.deleteRecursively());
    EXPECT_EQ (mup::platform::documentsFolder(), home);
    ASSERT_TRUE (documents.createDirectory().wasOk());
    EXPECT_EQ (mup::platform::documentsFolder(), documents);
}

TEST_F (SystemFileChooser, TheNameBoxHasTheFocusSoATypedNameAndReturnSave)
{
    for (const auto* theme : kContrastingThemes)
    {
        SCOPED_TRACE (theme);
        useTheme (theme);
        chosen.reset();
        auto* nameBox = openSaveChooser();
        ASSERT_NE (nameBox, nullptr) << "the focus is on "
                                     << (focusedComponent() != nullptr ? typeid (*focusedComponent()).name() : "nothing");
        EXPECT_EQ (nameBox->getText(), "Chord Sheet.pdf");

        // The suggested name is selected, so typing replaces it; a focused box shows it has the focus.
        typeText ("Blues");
        EXPECT_EQ (nameBox->getText(), "Blues");
        EXPECT_TRUE (containsColourNear (paint (*nameBox), MUPColors::COLOR_ACCENT, 24)) << "the focus outline";
        savePng (paint (*nameBox->getTopLevelComponent()), juce::String ("save-chooser-typed-") + theme);

        pressKey (juce::KeyPress::returnKey);
        ASSERT_TRUE (settleUntil ([this] { return chosen.has_value(); }));
        EXPECT_EQ (*chosen, folder.getChildFile ("Blues"));
    }
}

TEST_F (SystemFileChooser, ReturnOnATypedPathSavesThereAndOnAFolderOpensIt)
{
    const auto other = folder.getSiblingFile ("Gigs");
    ASSERT_TRUE (other.createDirectory().wasOk());
    struct Case
    {
        juce::String typed;
        juce::File saved; // none: the chooser stays open in `opened`
        juce::File opened;
    };
    const Case cases[] = {
        { other.getChildFile ("sheet.pdf").getFullPathName(), other.getChildFile ("sheet.pdf"), {} },
        { "../Gigs/set list.png", other.getChildFile ("set list.png"), {} },
        { other.getFullPathName(), {}, other },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        chosen.reset();
        auto* nameBox = openSaveChooser();
        ASSERT_NE (nameBox, nullptr);
        typeText (c.typed);
        pressKey (juce::KeyPress::returnKey);
        if (c.saved != juce::File())
        {
            ASSERT_TRUE (settleUntil ([this] { return chosen.has_value(); })) << "one Return saves";
            EXPECT_EQ (*chosen, c.saved);
            continue;
        }
        settle (300);
        EXPECT_FALSE (chosen.has_value()) << "a folder opens, nothing is saved";
        auto* browser = nameBox->findParentComponentOfClass<juce::FileBrowserComponent>();
        ASSERT_NE (browser, nullptr);
        EXPECT_EQ (browser->getRoot(), c.opened);
        EXPECT_EQ (nameBox->getText(), "");
    }
}

TEST_F (SystemFileChooser, EscapeInTheNameBoxCancels)
{
    ASSERT_NE (openSaveChooser(), nullptr);
    typeText ("Blues");
    pressKey (juce::KeyPress::escapeKey);
    ASSERT_TRUE (settleUntil ([this] { return chosen.has_value(); }));
    EXPECT_EQ (*chosen, juce::File()) << "cancelled";
}

TEST_F (SystemFileChooser, NamesThatAreNotUtf8ShowAndLeaveCancelAndSaveWorking)
{
    // Files and folders copied from an old disk, in the folder the chooser opens on. The framework
    // reads each of these names only up to its odd byte, where all of them read "voil", and keeps one
    // entry of a name.
    std::set<std::string> there { "Concert.pdf" };
    ASSERT_TRUE (makeFileNamed (folder, "Concert.pdf"));
    for (const auto lead : kLeadBytesThatDecodeToNothing)
    {
        there.insert (nameNotUtf8 (lead, {}));
        ASSERT_TRUE (makeFolderNamed (folder, nameNotUtf8 (lead, {})));
        there.insert (nameNotUtf8 (lead, ".pdf"));
        ASSERT_TRUE (makeFileNamed (folder, nameNotUtf8 (lead, ".pdf")));
    }
    const auto listed = [] {
        std::vector<std::string> names;
        if (const auto* list = loadedList())
            for (int i = 0; i < list->getNumFiles(); ++i)
                names.push_back (list->getFile (i).getFileName().toStdString());
        return names;
    };

    for (const bool save : { false, true })
    {
        SCOPED_TRACE (save ? "save" : "cancel");
        chosen.reset();
        ASSERT_NE (openSaveChooser(), nullptr);
        ASSERT_TRUE (settleUntil ([&] { return listed().size() == 2; })) << "Concert.pdf and one odd name";
        for (const auto& name : listed())
            EXPECT_EQ (there.count (name), 1u) << "listed by its own bytes";
        paint (*focusedNameBox()->getTopLevelComponent()); // the rows draw their names

        if (save)
        {
            typeText ("Encore");
            pressKey (juce::KeyPress::returnKey);
            ASSERT_TRUE (settleUntil ([this] { return chosen.has_value(); }));
            EXPECT_EQ (*chosen, folder.getChildFile ("Encore"));
        }
        else
        {
            // Choosing such a name puts it in the name box, as the framework reads it.
            auto* list = fileList();
            auto* nameBox = focusedNameBox();
            ASSERT_TRUE (list != nullptr && nameBox != nullptr);
            list->selectRow (listed().front() == "Concert.pdf" ? 1 : 0);
            EXPECT_TRUE (settleUntil ([nameBox] { return nameBox->getText().startsWith ("voil"); }));
            auto& box = *list->getTopLevelComponent();
            paint (box);
            auto* cancel = buttonNamed (box, "Cancel");
            ASSERT_NE (cancel, nullptr);
            click (*cancel, centreOf (*cancel));
            ASSERT_TRUE (settleUntil ([this] { return chosen.has_value(); }));
            EXPECT_EQ (*chosen, juce::File()) << "cancelled";
        }
    }
}

TEST_F (SystemFileChooser, ChoosersStillOpenAtTheEndCloseWhileTheFrameworkRuns)
{
    // The program's own dialogs, which live as long as the process.
    std::optional<juce::File> answer;
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        mup::platform::dialogs().chooseFileToSave ("Save Chord Sheet", folder.getChildFile ("Chord Sheet.pdf"), "*.pdf",
                                                   [&answer] (juce::File file) { answer = file; });
        ASSERT_TRUE (settleUntil ([] { return focusedNameBox() != nullptr; }));
        const juce::Component::SafePointer<juce::Component> box (focusedNameBox()->getTopLevelComponent());
        ASSERT_TRUE (box != nullptr && box->isOnDesktop());
        ASSERT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);

        mup::platform::closeOpenChoosers();
        EXPECT_EQ (box.getComponent(), nullptr) << "the dialog box is gone at once";
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        settle (50);
        EXPECT_FALSE (answer.has_value()) << "what asked hears nothing after the end";
        mup::platform::closeOpenChoosers(); // with none open: nothing
    }
}

} // namespace mup::test::ui
