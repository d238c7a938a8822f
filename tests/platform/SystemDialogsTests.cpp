// The system's dialogs as a user meets them: the file choosers start in a folder that is there, and
// the framework's own chooser (the one shown where the system offers none) takes a typed name in its
// file-name box, with Return to confirm and Escape to cancel. Files and folders whose names are not
// UTF-8 are rows of their own there, shown with a mark for each odd byte, and open, are entered and
// take a save by their own bytes; a path a platform dialog program prints reaches the caller whole.
#include "NamesNotUtf8.h"
#include "ScopedEnvironment.h"
#include "platform/Dialogs.h"
#include "theme/MupDesign.h"
#include "ui/UiTestKit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mup::test::ui
{
namespace
{
using mup::platform::SystemDialogs;

/** A path's bytes as the system has them. */
std::string pathBytes (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

/** The bytes of the path of `name` in `folder`. */
std::string pathIn (const juce::File& folder, const std::string& name)
{
    return pathBytes (folder) + "/" + name;
}

/** The file at a path of these bytes. */
juce::File fileAt (const std::string& bytes)
{
    return juce::File (juce::String (juce::CharPointer_UTF8 (bytes.c_str())));
}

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

template <typename Type>
Type* childOfType (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Type*> (child))
            return found;
        if (auto* found = childOfType<Type> (*child))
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

    enum class Choosing
    {
        fileToOpen,
        fileToSave,
        folder
    };

    /** Opens a chooser on `start` and waits until its name box has the focus. */
    juce::TextEditor* openChooser (Choosing choosing, const juce::File& start, const juce::String& patterns = "*.mupc")
    {
        dialogs = std::make_unique<SystemDialogs>();
        auto answer = [this] (juce::File file) { chosen = file; };
        switch (choosing)
        {
            case Choosing::fileToOpen: dialogs->chooseFileToOpen ("Import Preset", start, patterns, answer); break;
            case Choosing::fileToSave: dialogs->chooseFileToSave ("Save Chord Sheet", start, patterns, answer); break;
            case Choosing::folder: dialogs->chooseFolder ("Choose Folder", start, answer); break;
        }
        settleUntil ([] { return focusedNameBox() != nullptr; });
        return focusedNameBox();
    }

    /** Opens a save chooser on "Chord Sheet.pdf" and waits until its name box has the focus. */
    juce::TextEditor* openSaveChooser()
    {
        return openChooser (Choosing::fileToSave, folder.getChildFile ("Chord Sheet.pdf"), "*.pdf;*.png");
    }

    /** The browser of the open chooser, wherever the focus is in it. */
    static juce::FileBrowserComponent* openBrowser()
    {
        auto* box = modalComponent();
        return box != nullptr ? childOfType<juce::FileBrowserComponent> (*box) : nullptr;
    }

    /** The file list of the open chooser. */
    static juce::FileListComponent* fileList()
    {
        auto* browser = openBrowser();
        return browser != nullptr ? dynamic_cast<juce::FileListComponent*> (browser->getDisplayComponent()) : nullptr;
    }

    /** What that list holds, once it has read its folder. */
    static const juce::DirectoryContentsList* loadedList()
    {
        const auto* list = fileList();
        return list != nullptr && ! list->directoryContentsList.isStillLoading() ? &list->directoryContentsList : nullptr;
    }

    /** The paths the list holds, once it has read its folder, in its order. */
    static std::vector<std::string> listedPaths()
    {
        std::vector<std::string> paths;
        if (const auto* list = loadedList())
            for (int i = 0; i < list->getNumFiles(); ++i)
                paths.push_back (pathBytes (list->getFile (i)));
        return paths;
    }

    /** The row of the entry at these bytes, once the list shows a row for each entry of its folder;
        -1 until then. */
    static int rowOf (const std::string& path)
    {
        auto* list = fileList();
        const auto paths = listedPaths();
        const int last = (int) paths.size() - 1;
        if (list == nullptr || last < 0)
            return -1;
        const auto lastRow = list->getRowPosition (last, true);
        if (list->getRowContainingPosition (lastRow.getCentreX(), lastRow.getCentreY()) != last)
            return -1;
        const auto found = std::find (paths.begin(), paths.end(), path);
        return found != paths.end() ? (int) (found - paths.begin()) : -1;
    }

    /** Waits until the list shows the entry at these bytes; where its row is, in the list. */
    static std::optional<juce::Point<float>> rowShowing (const std::string& path)
    {
        if (! settleUntil ([&path] { return rowOf (path) >= 0; }))
            return std::nullopt;
        return fileList()->getRowPosition (rowOf (path), true).toFloat().getCentre();
    }

    /** The folder the open chooser shows, as bytes. */
    static std::string shownFolder()
    {
        auto* browser = openBrowser();
        return browser != nullptr ? pathBytes (browser->getRoot()) : std::string();
    }

    /** Clicks the open chooser's button of that text; false when a user could not. */
    static bool clickButton (const juce::String& text)
    {
        auto* box = modalComponent();
        auto* button = box != nullptr ? buttonNamed (*box, text) : nullptr;
        if (button == nullptr || ! button->isEnabled())
            return false;
        click (*button, centreOf (*button));
        return true;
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

TEST_F (SystemFileChooser, EachNameThatIsNotUtf8IsARowOfItsOwnShownWholeWithAMarkForEachOddByte)
{
    // Files and folders copied from an old disk, in the folder the chooser opens on, alike up to their
    // odd byte. Beside them a file and a folder named with the mark U+FFFD where the odd byte is:
    // how each odd name looks.
    const std::string mark = "\xef\xbf\xbd";
    const auto marked = [&mark] (const std::string& extension) { return "voil" + mark + nameNotUtf8 (0x80, extension).substr (5); };
    ASSERT_TRUE (makeFileNamed (folder, "Concert.pdf"));
    ASSERT_TRUE (makeFileNamed (folder, marked (".pdf")));
    ASSERT_TRUE (makeFolderNamed (folder, marked ({})));
    std::vector<std::string> there { pathIn (folder, "Concert.pdf"), pathIn (folder, marked (".pdf")), pathIn (folder, marked ({})) };
    for (const auto lead : kLeadBytesThatDecodeToNothing)
    {
        ASSERT_TRUE (makeFolderNamed (folder, nameNotUtf8 (lead, {})));
        ASSERT_TRUE (makeFileNamed (folder, nameNotUtf8 (lead, ".pdf")));
        there.push_back (pathIn (folder, nameNotUtf8 (lead, {})));
        there.push_back (pathIn (folder, nameNotUtf8 (lead, ".pdf")));
    }
    // One time for all, so the dates on the rows agree.
    for (const auto& path : there)
    {
        const timespec times[2] = { { 1700000000, 0 }, { 1700000000, 0 } };
        ASSERT_EQ (::utimensat (AT_FDCWD, path.c_str(), times, 0), 0) << path;
    }
    std::sort (there.begin(), there.end());

    auto* nameBox = openSaveChooser();
    ASSERT_NE (nameBox, nullptr);
    ASSERT_TRUE (settleUntil ([&there] {
        auto listed = listedPaths();
        std::sort (listed.begin(), listed.end());
        return listed == there && rowOf (there.front()) >= 0;
    })) << "a row for each entry, by its own bytes";

    // The rows' font has a glyph of its own for the mark, not the box of a character it lacks.
    const auto drawn = [] (juce::juce_wchar c) {
        return paint (40, 40, [c] (juce::Graphics& g) {
            g.setColour (juce::Colours::black);
            g.setFont (getDefaultFont (28.0f));
            g.drawText (juce::String::charToString (c), 0, 0, 40, 40, juce::Justification::centred);
        });
    };
    EXPECT_GT (differenceOf (drawn (0xfffd), drawn (0xe000), 0).share, 0.05) << "U+FFFD against a private-use character";

    const auto rowPicture = [] (const std::string& path) {
        auto* row = rowOf (path) >= 0 ? fileList()->getComponentForRowNumber (rowOf (path)) : nullptr;
        return row != nullptr ? paint (*row) : juce::Image();
    };
    for (const auto* theme : kContrastingThemes)
    {
        SCOPED_TRACE (theme);
        useTheme (theme);
        for (const auto lead : kLeadBytesThatDecodeToNothing)
            for (const std::string extension : { "", ".pdf" })
            {
                SCOPED_TRACE (testing::Message() << "lead byte 0x" << std::hex << (int) lead << " " << extension);
                const auto odd = rowPicture (pathIn (folder, nameNotUtf8 (lead, extension)));
                ASSERT_TRUE (odd.isValid());
                EXPECT_EQ (differenceOf (odd, rowPicture (pathIn (folder, marked (extension))), 0).share, 0.0)
                    << "the name whole, with the mark for its odd byte";
            }
        savePng (paint (*modalComponent()), juce::String ("chooser-names-not-utf8-") + theme);
        if (auto* row = fileList()->getComponentForRowNumber (rowOf (pathIn (folder, nameNotUtf8 (0x80, ".pdf")))))
            savePng (paint (*row, 3.0f), juce::String ("chooser-row-not-utf8-") + theme);
    }

    // Clicking such a name puts its bytes in the name box; Cancel still cancels.
    const auto odd = nameNotUtf8 (0xc0, ".pdf");
    const auto at = rowShowing (pathIn (folder, odd));
    ASSERT_TRUE (at.has_value());
    click (*fileList(), *at);
    EXPECT_EQ (nameBox->getText().toStdString(), odd);
    savePng (paint (*nameBox, 3.0f), "chooser-name-box-not-utf8");
    ASSERT_TRUE (clickButton ("Cancel"));
    ASSERT_TRUE (settleUntil ([this] { return chosen.has_value(); }));
    EXPECT_EQ (*chosen, juce::File()) << "cancelled";

    // A typed name still saves.
    chosen.reset();
    ASSERT_NE (openSaveChooser(), nullptr);
    typeText ("Encore");
    pressKey (juce::KeyPress::returnKey);
    ASSERT_TRUE (settleUntil ([this] { return chosen.has_value(); }));
    EXPECT_EQ (*chosen, folder.getChildFile ("Encore"));
}

TEST_F (SystemFileChooser, AFileNamedNotUtf8OpensByItsOwnBytesWithOpenADoubleClickOrReturn)
{
    auto names = makeFilesNamedNotUtf8 (folder);
    ASSERT_FALSE (names.empty());
    names.push_back ("caf\xc3.mupc");
    ASSERT_TRUE (makeFileNamed (folder, names.back()));
    for (const auto lead : kLeadBytesThatDecodeToNothing)
        ASSERT_TRUE (makeFolderNamed (folder, nameNotUtf8 (lead, {}))) << "folders named alike beside them";

    enum class Gesture
    {
        clickAndOpen,
        doubleClick,
        clickAndReturn
    };
    const std::pair<Gesture, const char*> gestures[] = {
        { Gesture::clickAndOpen, "click and Open" },
        { Gesture::doubleClick, "double-click" },
        { Gesture::clickAndReturn, "click and Return" },
    };
    for (const auto& [gesture, gestureName] : gestures)
        for (const auto& name : names)
        {
            SCOPED_TRACE (testing::Message() << gestureName << ": " << name);
            chosen.reset();
            auto* nameBox = openChooser (Choosing::fileToOpen, folder);
            ASSERT_NE (nameBox, nullptr);
            const auto path = pathIn (folder, name);
            const auto at = rowShowing (path);
            ASSERT_TRUE (at.has_value()) << "listed";

            if (gesture == Gesture::doubleClick)
            {
                doubleClick (*fileList(), *at);
            }
            else
            {
                click (*fileList(), *at);
                EXPECT_EQ (nameBox->getText().toStdString(), name) << "the name box holds the name's bytes";
                if (gesture == Gesture::clickAndOpen)
                {
                    ASSERT_TRUE (clickButton ("Open")) << "Open can be clicked";
                }
                else
                {
                    pressKey (juce::KeyPress::returnKey);
                }
            }
            ASSERT_TRUE (settleUntil ([this] { return chosen.has_value(); })) << "opened";
            EXPECT_EQ (pathBytes (*chosen), path);
        }
}

TEST_F (SystemFileChooser, AFolderNamedNotUtf8OpensIsChosenAndTakesASaveByItsOwnBytes)
{
    // Folders alike up to their odd byte, and one whose odd byte the framework once read as a '/'.
    std::vector<std::string> names;
    for (const auto lead : kLeadBytesThatDecodeToNothing)
        names.push_back (nameNotUtf8 (lead, {}));
    names.push_back ("Vol.\xaf"
                     "2");
    for (const auto& name : names)
    {
        ASSERT_TRUE (makeFolderAt (pathIn (folder, name)));
        ASSERT_TRUE (makeFileAt (pathIn (folder, name) + "/Set.mupc"));
    }

    for (const auto& name : names)
    {
        SCOPED_TRACE (name);
        const auto path = pathIn (folder, name);

        // Chosen as a folder: a click puts its name in the box, and Open gives it.
        chosen.reset();
        ASSERT_NE (openChooser (Choosing::folder, folder), nullptr);
        auto at = rowShowing (path);
        ASSERT_TRUE (at.has_value());
        click (*fileList(), *at);
        ASSERT_TRUE (clickButton ("Open"));
        ASSERT_TRUE (settleUntil ([this] { return chosen.has_value(); }));
        EXPECT_EQ (pathBytes (*chosen), path);

        // Entered with a double-click, or a click and Return.
        for (const bool withReturn : { false, true })
        {
            SCOPED_TRACE (withReturn ? "click and Return" : "double-click");
            ASSERT_NE (openChooser (Choosing::fileToOpen, folder), nullptr);
            at = rowShowing (path);
            ASSERT_TRUE (at.has_value());
            if (withReturn)
            {
                click (*fileList(), *at);
                pressKey (juce::KeyPress::returnKey);
            }
            else
            {
                doubleClick (*fileList(), *at);
            }
            EXPECT_TRUE (settleUntil ([&path] { return shownFolder() == path; })) << shownFolder();
            EXPECT_TRUE (rowShowing (path + "/Set.mupc").has_value()) << "its file listed";
        }

        // A chooser started in it opens on it, and its file opens.
        chosen.reset();
        ASSERT_NE (openChooser (Choosing::fileToOpen, fileAt (path)), nullptr);
        EXPECT_EQ (shownFolder(), path);
        at = rowShowing (path + "/Set.mupc");
        ASSERT_TRUE (at.has_value());
        doubleClick (*fileList(), *at);
        ASSERT_TRUE (settleUntil ([this] { return chosen.has_value(); }));
        EXPECT_EQ (pathBytes (*chosen), path + "/Set.mupc");

        // A save into it lands there.
        chosen.reset();
        ASSERT_NE (openChooser (Choosing::fileToSave, folder.getChildFile ("Chord Sheet.pdf"), "*.pdf"), nullptr);
        at = rowShowing (path);
        ASSERT_TRUE (at.has_value());
        doubleClick (*fileList(), *at);
        ASSERT_TRUE (settleUntil ([&path] { return shownFolder() == path; })) << shownFolder();
        auto* nameBox = childOfType<juce::TextEditor> (*openBrowser());
        ASSERT_NE (nameBox, nullptr);
        click (*nameBox, centreOf (*nameBox)); // selects the name there, so typing replaces it
        typeText ("Encore.pdf");
        pressKey (juce::KeyPress::returnKey);
        ASSERT_TRUE (settleUntil ([this] { return chosen.has_value(); }));
        EXPECT_EQ (pathBytes (*chosen), path + "/Encore.pdf");
    }
}

TEST_F (SystemFileChooser, UnderAHomeNamedInAnotherEncodingUpAndADoubleClickMoveAndAClickNamesTheFile)
{
    // A home folder from a system that named it in Latin-1.
    const auto above = pathIn (folder, "jos\xe9");
    const auto homePath = above + "/home";
    const auto sheets = homePath + "/Sheets";
    for (const auto& made : { above, homePath, sheets, sheets + "/Gigs" })
        ASSERT_TRUE (makeFolderAt (made)) << made;
    ASSERT_TRUE (makeFileAt (sheets + "/Concert.mupc"));
    ASSERT_TRUE (makeFileAt (sheets + "/caf\xe9.mupc"));
    const mup::test::ScopedEnvironment home ("HOME", homePath);

    auto* nameBox = openChooser (Choosing::fileToOpen, fileAt (sheets));
    ASSERT_NE (nameBox, nullptr);
    ASSERT_EQ (shownFolder(), sheets);

    // A click names the file in the box.
    for (const std::string name : { "Concert.mupc", "caf\xe9.mupc" })
    {
        const auto at = rowShowing (sheets + "/" + name);
        ASSERT_TRUE (at.has_value()) << name;
        click (*fileList(), *at);
        EXPECT_EQ (nameBox->getText().toStdString(), name);
    }

    // A double-click enters a folder, and up goes back up, folder by folder.
    const auto at = rowShowing (sheets + "/Gigs");
    ASSERT_TRUE (at.has_value());
    doubleClick (*fileList(), *at);
    ASSERT_TRUE (settleUntil ([&sheets] { return shownFolder() == sheets + "/Gigs"; })) << shownFolder();
    for (const auto& parent : { sheets, homePath, above, pathBytes (folder) })
    {
        auto* up = openBrowser() != nullptr ? childOfType<juce::DrawableButton> (*openBrowser()) : nullptr;
        ASSERT_NE (up, nullptr);
        ASSERT_TRUE (up->isEnabled()) << "up from " << shownFolder();
        click (*up, centreOf (*up));
        ASSERT_TRUE (settleUntil ([&parent] { return shownFolder() == parent; })) << shownFolder();
    }

    // And back down to a file, which opens.
    for (const auto& path : { above, homePath, sheets, sheets + "/caf\xe9.mupc" })
    {
        const auto row = rowShowing (path);
        ASSERT_TRUE (row.has_value()) << path << " in " << shownFolder();
        doubleClick (*fileList(), *row);
        if (path != sheets + "/caf\xe9.mupc")
        {
            ASSERT_TRUE (settleUntil ([&path] { return shownFolder() == path; })) << shownFolder();
        }
    }
    ASSERT_TRUE (settleUntil ([this] { return chosen.has_value(); }));
    EXPECT_EQ (pathBytes (*chosen), sheets + "/caf\xe9.mupc");
}

namespace
{
/** Has the program's dialogs choose a file to open with a stand-in for zenity first on PATH, which
    answers as zenity does, with the chosen path on a line of its own: a path in a folder named in
    Latin-1. What went wrong, or nothing. */
std::string whatGoesWrongWithAStandInDialogProgram()
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto bin = home.getChildFile ("bin");
    const auto standIn = bin.getChildFile ("zenity");
    const std::string printed = pathIn (home, "jos\xe9") + "/Concert.mupc";
    const std::string script = "#!/bin/sh\ncat <<'END'\n" + printed + "\nEND\n";
    if (! makeFolderAt (pathIn (home, "jos\xe9")) || ! makeFileAt (printed)
        || ! bin.createDirectory().wasOk() || ! standIn.replaceWithData (script.data(), script.size())
        || ::chmod (standIn.getFullPathName().toRawUTF8(), 0755) != 0)
        return "cannot make the stand-in";

    std::optional<juce::File> answer;
    {
        const char* const systemPath = std::getenv ("PATH");
        const mup::test::ScopedEnvironment path ("PATH", pathBytes (bin) + ":" + (systemPath != nullptr ? systemPath : "/usr/bin:/bin"));
        const mup::test::ScopedEnvironment kde ("KDE_FULL_SESSION", std::nullopt); // a KDE session takes kdialog where installed
        if (! juce::FileChooser::isPlatformDialogAvailable())
            return "the framework finds no dialog program";
        mup::platform::dialogs().chooseFileToOpen ("Import Preset", home, "*.mupc", [&answer] (juce::File file) { answer = file; });
        settleUntil ([&answer] { return answer.has_value(); });
    }
    mup::platform::closeOpenChoosers();
    if (! answer.has_value())
        return "no answer";
    if (pathBytes (*answer) != printed)
        return "the answer is " + pathBytes (*answer) + ", not " + printed;
    return {};
}
} // namespace

// Where a dialog program is installed, the framework runs it and reads the path it prints. The
// framework asks only once a process whether one is installed, so this runs in a fresh process of
// this binary.
TEST (PlatformFileChooser, APathThatIsNotUtf8PrintedByTheDialogProgramReachesTheCallerWhole)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT (
        {
            const auto wrong = whatGoesWrongWithAStandInDialogProgram();
            std::fprintf (stderr, "%s", wrong.c_str());
            std::fflush (stderr);
            // Ends here, as a process that was killed would: static destructors would run while the
            // framework's timer thread still takes its lock.
            ::_exit (wrong.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode (0), "");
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
