// The updates card's behaviour without painting: what it shows in each state of the updater, what
// a click does, the question before installing over unsaved changes, and the plug-in folder row.
#include "JuceTestSupport.h"
#include "UpdaterTestSupport.h"

#include "persistence/DataFileGuard.h"
#include "persistence/Utf8.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "update/ApplicationOptions.h"
#include "update/UpdateService.h"
#include "update/UpdatesCardModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace mup::update::test
{
using mup::platform::RecordingLauncher;
using mup::platform::ScopedDialogs;
using mup::platform::ScopedLauncher;
using mup::platform::ScriptedDialogs;
using mup::ui::UpdatesCardModel;

// Each entry of cardStates() builds an updater that is already in one state, through its own make
// function and a FakeService. The test then checks that the model's view matches the entry's
// status, button text, primary look and enabled flag. The message line must hold the updater's
// errorReason exactly when the entry says a reason is shown, and be empty otherwise.
TEST (UpdatesCardModel, ShowsEachStateOfTheUpdater)
{
    for (const auto& c : cardStates())
    {
        FakeService service;
        // A new FakeService and updater are made for each entry, so no state from one entry's
        // updater reaches the next.
        auto updater = c.make (service, testOptions (scratchFolder ("card"), {}));
        UpdatesCardModel model (*updater);
        const auto view = model.view();
        EXPECT_EQ (view.status, c.status) << c.name;
        EXPECT_EQ (view.buttonText, c.button) << c.name;
        EXPECT_EQ (view.buttonPrimary, c.primary) << c.name;
        EXPECT_EQ (view.buttonEnabled, c.enabled) << c.name;
        if (c.showsReason)
        {
            // The not-empty check comes first so that an empty reason cannot pass by equalling an
            // empty errorReason.
            EXPECT_NE (view.message, "") << c.name;
            EXPECT_EQ (view.message, updater->errorReason()) << c.name;
        }
        else
        {
            EXPECT_EQ (view.message, "") << c.name;
        }
    }
}

// Turning the switch off goes through to the updater. A click on the button still runs a check
// over the transport, even though automatic checks are off.
TEST (UpdatesCardModel, TheSwitchStoresTheSettingAndTheButtonChecks)
{
    // The counter is shared with the transport, so the test can read how many requests it served
    // after the worker has finished.
    auto calls = std::make_shared<int> (0);
    Updater updater (testOptions (scratchFolder ("switch"), fixedTransport (0, {}, calls)));
    int updaterChanges = 0, cardChanges = 0;
    updater.onChange = [&] { ++updaterChanges; };
    UpdatesCardModel model (updater);
    model.onChanged = [&] { ++cardChanges; };

    // Fresh test options start with automatic checks on.
    EXPECT_TRUE (model.view().checksEnabled);
    model.setChecksEnabled (false);
    EXPECT_FALSE (model.view().checksEnabled);
    // Setting the switch through the model reaches the updater, whose own onChange handler runs
    // exactly once.
    EXPECT_EQ (updaterChanges, 1);

    // With no update pending, the click starts a check. The model's onChanged and the "Checking"
    // status are both visible at once, before any message is pumped.
    model.clickButton();
    EXPECT_EQ (cardChanges, 1);
    EXPECT_EQ (model.view().status, "Checking");
    // The ASSERT stops the test on a timeout, so the request count below is only read once the
    // check has ended.
    ASSERT_TRUE (mup::test::pumpMessagesUntil ([&] { return ! updater.isChecking(); }));
    EXPECT_EQ (*calls, 1) << "the button checks even with automatic checks off";
}

//==============================================================================
class CardInstall : public ::testing::Test
{
protected:
    // Every test here starts from a Ready updater: a check has already fetched and downloaded the
    // 1.1.0 mac package. The card model's quit and change hooks only count their calls.
    void SetUp() override
    {
        // The transport must be in options before the updater is made from them.
        options.transport = service.transport();
        updater = std::make_unique<Updater> (options);
        // A fatal failure here keeps the test body from running on an updater that is not Ready.
        ASSERT_TRUE (checkAndWait (*updater));
        ASSERT_EQ (updater->state(), Updater::State::Ready);
        model = std::make_unique<UpdatesCardModel> (*updater);
        model->onQuit = [this] { ++quits; };
        model->onChanged = [this] { ++changes; };
    }

    // Waits until the install the click began has reported back.
    bool settled()
    {
        // isChecking also stays true while the click's install is under way, so it turning false
        // marks the end of that install.
        return mup::test::pumpMessagesUntil ([this] { return ! updater->isChecking(); });
    }

    // The service offers 1.1.0 as Setup.pkg for "mac". The options below set os to "mac" too, so
    // the package fits this updater.
    FakeService service { "pkg bytes", "1.1.0", "Setup.pkg", "mac" };
    // The lambda runs once to build the member, so os is already "mac" when SetUp makes the
    // updater.
    Updater::Options options = [] {
        auto o = testOptions (scratchFolder ("cardinstall"), {});
        o.os = "mac";
        return o;
    }();
    std::unique_ptr<Updater> updater;
    std::unique_ptr<UpdatesCardModel> model;
    // launcher.requests gathers each start the code asks for. The result and failure fields set
    // the answer it gives, and ScopedLauncher puts it in place while the fixture lives.
    RecordingLauncher launcher;
    ScopedLauncher scopedLauncher { launcher };
    // dialogs.shown records each box the code opens. answerButton or answerFile scripts the reply,
    // and deliver hands it over, so the boxes stay asynchronous as in the program.
    ScriptedDialogs dialogs;
    ScopedDialogs scopedDialogs { dialogs };
    int quits = 0, changes = 0;
};

// With no unsaved-changes hook, a click in Ready starts the installer once and asks to quit once,
// with no box in between.
TEST_F (CardInstall, AClickInReadyInstallsAndQuits)
{
    model->clickButton();
    ASSERT_TRUE (settled());
    EXPECT_EQ (quits, 1);
    EXPECT_EQ (launcher.requests.size(), 1u);
    EXPECT_TRUE (dialogs.shown.empty()) << "this application sets no unsaved-changes hook";
}

// The click first moves the updater to verifying the download again. The button keeps its install
// text and primary look but is disabled, and nothing quits yet.
TEST_F (CardInstall, WhileTheDownloadIsCheckedAgainTheButtonWaits)
{
    model->clickButton();
    auto view = model->view();
    EXPECT_EQ (view.status, "Verifying The Download");
    EXPECT_EQ (view.buttonText, "Restart To Update");
    EXPECT_TRUE (view.buttonPrimary);
    EXPECT_FALSE (view.buttonEnabled);
    EXPECT_EQ (quits, 0);

    // This second click comes while the first is still verifying. Exactly one launch and one quit
    // afterwards show that it started nothing more.
    model->clickButton();
    ASSERT_TRUE (settled());
    EXPECT_EQ (quits, 1);
    EXPECT_EQ (launcher.requests.size(), 1u);
}

// When the launcher reports a failure, the application stays open. The updater goes back to
// offering 1.1.0, and the message line names the package path that could not be opened.
TEST_F (CardInstall, AnInstallerThatDoesNotStartLeavesTheApplicationOpen)
{
    // The path is read before the click so the expected message can be built from it.
    const auto package = updater->downloadedFile().getFullPathName();
    launcher.result = false;
    launcher.failure = { mup::platform::StartFailure::Kind::failed, 0 };
    model->clickButton();
    ASSERT_TRUE (settled());
    EXPECT_EQ (quits, 0);
    EXPECT_EQ (model->view().status, "Restart To Update To 1.1.0");
    EXPECT_EQ (model->view().buttonText, "Restart To Update") << "offered for another try";
    EXPECT_TRUE (model->view().buttonPrimary);
    EXPECT_EQ (model->view().message, "Can't Start The Installer: The Installer Could Not Open " + package) << "the message line says why";
}

// As the user meets it: the reason stays beside the offer of the version whose installer did not
// start, through later checks and a start of the program, without a second download, and goes when
// another version is offered.
TEST_F (CardInstall, WhyTheInstallerDidNotStartStaysBesideTheOfferUntilAnotherVersionComes)
{
    const auto package = updater->downloadedFile().getFullPathName();
    const auto why = "Can't Start The Installer: The Installer Could Not Open " + package;
    launcher.result = false;
    launcher.failure = { mup::platform::StartFailure::Kind::failed, 0 };
    model->clickButton();
    ASSERT_TRUE (settled());

    // Checks the status, the button text and the message line together, as the user sees them on
    // one card.
    const auto shows = [] (const UpdatesCardModel& card, const juce::String& status, const juce::String& message) {
        const auto view = card.view();
        EXPECT_EQ (view.status, status);
        EXPECT_EQ (view.buttonText, "Restart To Update");
        EXPECT_EQ (view.message, message);
    };
    shows (*model, "Restart To Update To 1.1.0", why);

    // A new check that finds the same 1.1.0 keeps the reason and reuses the downloaded file, so
    // the download count stays at 1.
    ASSERT_TRUE (checkAndWait (*updater));
    shows (*model, "Restart To Update To 1.1.0", why);
    EXPECT_EQ (service.downloads.load(), 1) << "the same bytes are not downloaded again";

    // The program started again.
    model.reset();
    // The old model is dropped before the updater it was made from is replaced. The new updater
    // then reads the remembered reason back from the settings file.
    updater = std::make_unique<Updater> (options);
    model = std::make_unique<UpdatesCardModel> (*updater);
    ASSERT_TRUE (checkAndWait (*updater));
    shows (*model, "Restart To Update To 1.1.0", why);
    EXPECT_EQ (service.downloads.load(), 1);

    service.installerBytes = "pkg bytes of 1.2.0";
    // The service now offers 1.2.0 with new bytes, and digest() follows installerBytes. The note
    // about 1.1.0 no longer fits the offer, so the message empties and a second download happens.
    service.manifest = signedManifest ("chords", "1.2.0", service.installerUrl(), service.digest(), true, "mac");
    ASSERT_TRUE (checkAndWait (*updater));
    shows (*model, "Restart To Update To 1.2.0", "");
    EXPECT_EQ (service.downloads.load(), 2);

    // Forgotten for good: 1.1.0 offered again shows nothing of it.
    service.installerBytes = "pkg bytes";
    // Offering 1.1.0 again must not bring the old reason back, which shows it was removed from the
    // settings file rather than hidden.
    service.manifest = signedManifest ("chords", "1.1.0", service.installerUrl(), service.digest(), true, "mac");
    ASSERT_TRUE (checkAndWait (*updater));
    shows (*model, "Restart To Update To 1.1.0", "");
}

// Why the last install failed, read back from the updater's settings file at start, where anything
// may have written any text: the card shows its control characters, as it shows those of a reason
// the updater gives.
TEST_F (CardInstall, ARememberedReasonShowsItsControlCharacters)
{
    // The updater may not have written the file yet, or it may not hold a JSON object. In either
    // case a fresh object takes its place, so the note can be added.
    auto settings = juce::JSON::parse (fileOf (options.settingsFile));
    if (settings.getDynamicObject() == nullptr)
        settings = juce::var (new juce::DynamicObject());
    auto* note = new juce::DynamicObject();
    note->setProperty ("version", "1.1.0");
    // The note's version matches the 1.1.0 on offer, so the new updater treats it as the reason
    // beside that offer. Its text mixes a newline, a tab, an escape sequence, DEL and U+0085 into
    // a path.
    note->setProperty ("text", juce::String::fromUTF8 ("Can't Start The Installer: /tmp/bad\nname\t\x1b[2J.pkg\x7f\xc2\x85"));
    settings.getDynamicObject()->setProperty ("install_failed_chords", juce::var (note));
    // The settings folder may not exist yet, and replaceWithText fails without it.
    ASSERT_TRUE (fileOf (options.settingsFile).getParentDirectory().createDirectory());
    ASSERT_TRUE (fileOf (options.settingsFile).replaceWithText (juce::JSON::toString (settings)));

    // The program started again.
    model.reset();
    updater = std::make_unique<Updater> (options);
    model = std::make_unique<UpdatesCardModel> (*updater);
    ASSERT_TRUE (checkAndWait (*updater));
    EXPECT_EQ (model->view().message, "Can't Start The Installer: /tmp/bad\\nname\\t\\x1B[2J.pkg\\x7F\\u0085");
}

// The reason names the folders at fault as the user reads them: a backslash in a name shows doubled,
// once, as it was when the reason was made.
TEST_F (CardInstall, ABackupFailureLeavesTheButtonOnCheckNow)
{
    // The second name holds one backslash, to check that the reason escapes it once, not again
    // when the card shows it.
    for (const char* folderName : { "settings", "back\\slash settings" })
    {
        SCOPED_TRACE (folderName);
        model.reset();
        // A settings folder beside the updater's own folder, holding one file for the backup to
        // copy.
        const auto settings = fileOf (options.settingsFile).getParentDirectory().getSiblingFile (folderName);
        options.settingsFolders = pathsOf ({ settings });
        ASSERT_TRUE (settings.getChildFile ("preferences.json").create());
        // The backups folder lies below p.json. That makes the backup depend on p.json being a
        // folder, which the test breaks after the check.
        options.backupsDir = pathOf (settings.getChildFile ("p.json").getChildFile ("Backups"));
        // A new updater is made each round because the options it is built from have changed.
        updater = std::make_unique<Updater> (options);
        ASSERT_TRUE (checkAndWait (*updater));
        ASSERT_EQ (updater->state(), Updater::State::Ready);
        model = std::make_unique<UpdatesCardModel> (*updater);
        model->onQuit = [this] { ++quits; };
        // After the check (whose trial backup made it), a file takes the place of a folder the
        // backup needs.
        ASSERT_TRUE (settings.getChildFile ("p.json").deleteRecursively());
        ASSERT_TRUE (settings.getChildFile ("p.json").create());

        model->clickButton();
        ASSERT_TRUE (settled());
        EXPECT_EQ (quits, 0);
        EXPECT_EQ (model->view().status, "Settings Backup Failed");
        EXPECT_EQ (model->view().buttonText, "Check Now");
        EXPECT_FALSE (model->view().buttonPrimary);
        // Each backslash in a path shows doubled. A name with one backslash therefore shows two,
        // and a second round of escaping would have shown four.
        const auto shown = [] (const juce::File& item) { return item.getFullPathName().replace ("\\", "\\\\"); };
        // The backup failure keeps the application open and the card falls back to Check Now. The
        // message names the folder that could not be made and the file standing in its way.
        EXPECT_EQ (model->view().message, shown (fileOf (options.backupsDir)) + " Can't Be Made, As " + shown (settings.getChildFile ("p.json"))
                                              + " Is Not A Folder");
    }
}

// The only installer on offer is for "linux", while the updater runs as "mac". The card says there
// is no download for this computer, and its button only checks again.
TEST_F (CardInstall, AnInstallerForAnotherSystemShowsAnErrorAndNeverQuits)
{
    FakeService foreign ("pkg bytes", "1.1.0", "Setup.pkg", "linux");
    options.transport = foreign.transport();
    updater = std::make_unique<Updater> (options);
    ASSERT_TRUE (checkAndWait (*updater));
    model = std::make_unique<UpdatesCardModel> (*updater);
    model->onQuit = [this] { ++quits; };

    EXPECT_EQ (model->view().status, "No Download For This Computer");
    EXPECT_EQ (model->view().buttonText, "Check Now");
    model->clickButton();
    ASSERT_TRUE (settled());
    EXPECT_EQ (quits, 0);
    EXPECT_TRUE (launcher.requests.empty());
    // Nothing was downloaded, either at the first check or after the click, since no installer
    // fitted this system.
    EXPECT_EQ (foreign.downloads.load(), 0);
}

// On linux a plug-in update is unpacked into the VST3 folder in place. The application does not
// quit, and the message line tells the user to finish the install.
TEST_F (CardInstall, APlugInInstalledInPlaceLeavesTheRestToTheUser)
{
    options.os = "linux";
    options.isPlugin = true;
    const auto plugins = fileOf (options.settingsFile).getParentDirectory().getSiblingFile ("vst3");
    // An older bundle already sits in the VST3 folder, so the install writes into a folder that
    // exists.
    ASSERT_TRUE (plugins.getChildFile ("MUP Chords.vst3/Contents/old.so").create());
    // The installer's name carries a percent-encoded space, as it would in a URL.
    FakeService plugIn (zipOf ({ { "MUP Chords.vst3/Contents/x.so", "new plug-in" } }), "1.1.0", "MUP%20Chords.zip", "linux");
    options.transport = plugIn.transport();
    updater = std::make_unique<Updater> (options);
    // The VST3 folder is set before the check, so the install goes into the scratch folder and not
    // the user's real one.
    updater->setVst3Folder (plugins);
    ASSERT_TRUE (checkAndWait (*updater));
    // On failure, statusText is printed to show why the updater is not Ready.
    ASSERT_EQ (updater->state(), Updater::State::Ready) << updater->statusText();
    model = std::make_unique<UpdatesCardModel> (*updater);
    model->onQuit = [this] { ++quits; };
    model->onChanged = [this] { ++changes; };

    model->clickButton();
    ASSERT_TRUE (settled());
    EXPECT_EQ (quits, 0);
    EXPECT_TRUE (plugins.getChildFile ("MUP Chords.vst3/Contents/x.so").existsAsFile());
    EXPECT_EQ (model->view().message, "Opened The Download, Install It To Finish");
    // The model reports one change over the whole install.
    EXPECT_EQ (changes, 1);
}

// Each case scripts the answer to the unsaved-changes box and whether a save hook exists and
// succeeds. Answers index the buttons in the order checked below: 0 "Save And Update", 1 "Don't
// Save", 2 "Cancel", and -1 for a dismissed box.
TEST_F (CardInstall, UnsavedChangesAskFirst)
{
    struct Case
    {
        const char* why;
        int answer; // -1: the box was dismissed
        bool withSaveHook;
        bool saved;
        int quits;
        juce::String message;
    };
    // Quitting follows "Don't Save", a successful save, or "Save And Update" with no save hook.
    // Cancel, dismissal and a failed save keep the application open, and only the failed save
    // leaves a message.
    const Case cases[] = {
        { "cancel", 2, true, true, 0, "" },
        { "dismissed", -1, true, true, 0, "" },
        { "don't save", 1, true, false, 1, "" },
        { "save and update, saved", 0, true, true, 1, "" },
        { "save and update, not saved", 0, true, false, 0, "Not Saved, Update Cancelled" },
        { "save and update without a save hook", 0, false, false, 1, "" },
    };
    for (const auto& c : cases)
    {
        quits = 0;
        launcher.requests.clear();
        dialogs.shown.clear();
        // Every case gets a new model on the updater SetUp left Ready, with the counters and
        // records cleared first.
        model = std::make_unique<UpdatesCardModel> (*updater);
        model->onQuit = [this] { ++quits; };
        model->hasUnsavedChanges = [] { return true; };
        int saves = 0;
        if (c.withSaveHook)
            model->saveThen = [&saves, saved = c.saved] (std::function<void (bool)> done) {
                ++saves;
                done (saved);
            };
        dialogs.answerButton (c.answer);

        model->clickButton();
        // The box is asynchronous: the click only opens it, and nothing may quit until an answer
        // arrives.
        EXPECT_EQ (quits, 0) << c.why << ": nothing before the answer";
        // deliver hands the scripted answer to the box's callback, and settled then waits out any
        // install it starts.
        dialogs.deliver();
        ASSERT_TRUE (settled()) << c.why;

        ASSERT_EQ (dialogs.shown.size(), 1u) << c.why;
        EXPECT_EQ (dialogs.shown[0].title, "Save Before Updating?");
        EXPECT_EQ (dialogs.shown[0].message, "You Have Unsaved Changes");
        EXPECT_EQ (dialogs.shown[0].buttons, (juce::StringArray { "Save And Update", "Don't Save", "Cancel" }));
        EXPECT_EQ (quits, c.quits) << c.why;
        // The save hook runs only when it is set and the answer is "Save And Update".
        EXPECT_EQ (saves, c.withSaveHook && c.answer == 0 ? 1 : 0) << c.why;
        EXPECT_EQ (model->view().message, c.message) << c.why;
    }
}

// Here the answer "Don't Save" reaches the box after the model is gone. It must neither launch the
// installer nor quit, though it would do both if the model were still there.
TEST_F (CardInstall, AnAnswerAfterTheCardHasGoneDoesNothing)
{
    model->hasUnsavedChanges = [] { return true; };
    dialogs.answerButton (1);
    model->clickButton();
    model.reset();
    dialogs.deliver();
    EXPECT_EQ (quits, 0);
    EXPECT_TRUE (launcher.requests.empty());
}

//==============================================================================
TEST (UpdatesCardModel, ThePlugInFolderRow)
{
    // The row exists only off macOS. It shows the default VST3 folder until a chooser sets another
    // one, and then a Default button offers the way back.
    ScriptedDialogs dialogs;
    ScopedDialogs scoped (dialogs);
    const auto folder = scratchFolder ("row");
    auto options = testOptions (folder, fixedTransport (0, {}));

    options.os = "mac";
    {
        Updater mac (options);
        // The model is made and read in one expression, on an updater that lives only in this
        // block.
        EXPECT_FALSE (UpdatesCardModel (mac).view().showsVst3Row);
    }

    options.os = "linux";
    Updater updater (options);
    UpdatesCardModel model (updater);
    int changes = 0;
    model.onChanged = [&] { ++changes; };
    auto view = model.view();
    EXPECT_TRUE (view.showsVst3Row);
    // While the folder is the default, there is no Default button to show.
    EXPECT_FALSE (view.showsDefaultButton);
    EXPECT_EQ (view.vst3Folder, updater.defaultVst3Folder().getFullPathName());

    // A cancelled chooser changes nothing; only one chooser at a time.
    model.chooseVst3Folder();
    model.chooseVst3Folder();
    dialogs.deliver();
    ASSERT_EQ (dialogs.shown.size(), 1u);
    EXPECT_EQ (dialogs.shown[0].kind, ScriptedDialogs::Kind::Folder);
    EXPECT_EQ (dialogs.shown[0].title, "VST3 Folder");
    EXPECT_EQ (dialogs.shown[0].initial, updater.defaultVst3Folder().getFullPathName());
    EXPECT_FALSE (model.view().showsDefaultButton);
    EXPECT_EQ (changes, 0);

    // A chosen folder shows in the row, brings up the Default button and fires onChanged once.
    const auto custom = folder.getChildFile ("plugins");
    dialogs.answerFile (custom);
    model.chooseVst3Folder();
    dialogs.deliver();
    view = model.view();
    EXPECT_TRUE (view.showsDefaultButton);
    EXPECT_EQ (view.vst3Folder, custom.getFullPathName());
    EXPECT_EQ (changes, 1);

    // Going back to the default hides the button again and fires onChanged a second time.
    model.useDefaultVst3Folder();
    EXPECT_FALSE (model.view().showsDefaultButton);
    EXPECT_EQ (changes, 2);
}

// A folder whose name is not UTF-8 (a Latin-1 name from an old disk, or below a home folder named
// in Latin-1) is kept by its exact bytes in a settings file that stays UTF-8 and reads back whole
// at the next start, and the card shows it with each byte that is no text as U+FFFD.
TEST (UpdatesCardModel, APlugInFolderNamedInLatin1IsStoredAndShownAsChosen)
{
    // Each case picks a folder whose path holds bytes that are not UTF-8. The chosen path must
    // survive a write and read of the settings file byte for byte, while that file stays valid
    // UTF-8.
    const auto scratch = pathOf (scratchFolder ("latin-1"));
    // The test's folders are named in ASCII: each byte above it here is Latin-1, shown as U+FFFD.
    const auto shown = [] (const std::string& path) {
        std::string text;
        for (const char c : path)
            text += (unsigned char) c < 0x80 ? std::string (1, c) : std::string ("\xef\xbf\xbd");
        return juce::String::fromUTF8 (text.data(), (int) text.size());
    };
    struct Case
    {
        const char* why;
        std::optional<std::string> home; // the HOME it runs under, when not the test's own
        std::string chosen;
    };
    const Case cases[] = {
        { "a folder named in Latin-1", std::nullopt, (scratch / "voil\xf0 dossier des greffons").native() },
        { "a home folder named in Latin-1", (scratch / "jos\xe9").native(), (scratch / "jos\xe9" / "Greffons \xe9t\xe9").native() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        // HOME is changed only for a case that names one, and the ScopedEnvironment restores it
        // when the case's scope ends.
        std::optional<ScopedEnvironment> home;
        if (c.home)
        {
            std::filesystem::create_directories (*c.home);
            home.emplace ("HOME", *c.home);
        }
        std::filesystem::create_directories (c.chosen);
        ScriptedDialogs dialogs;
        ScopedDialogs scoped (dialogs);
        auto options = testOptions (scratchFolder ("row"), fixedTransport (0, {}));
        // The updater's own file in the data folder below HOME, as the program keeps it.
        options.settingsFile.clear();
        const auto chosen = fileOf (c.chosen);
        {
            Updater updater (options);
            UpdatesCardModel model (updater);
            if (c.home)
            {
                // The default VST3 folder is HOME plus "/.vst3", so a home path with such bytes
                // shows them as U+FFFD.
                EXPECT_EQ (model.view().vst3Folder, shown (*c.home + "/.vst3"));
            }
            dialogs.answerFile (chosen);
            model.chooseVst3Folder();
            dialogs.deliver();
            EXPECT_TRUE (model.view().showsDefaultButton);
            EXPECT_EQ (model.view().vst3Folder, shown (c.chosen));
        }

        // The next start reads the file whole and finds the folder by its bytes.
        Updater next (options);
        // The path read back is the one the updater chose, since the options left it empty.
        const auto settings = next.options().settingsFile;
        if (c.home)
        {
            EXPECT_EQ (settings, std::filesystem::path (*c.home) / ".config" / "MUP_Chords" / "Updates.json");
        }
        std::ifstream in (settings, std::ios::binary);
        // The file is read as raw bytes, so the checks see exactly what was written.
        const std::string bytes { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
        ASSERT_NE (bytes, "");
        // The path's bytes are not UTF-8, yet the file still is, so the path must be stored in a
        // form that keeps it as text.
        EXPECT_TRUE (mup::isValidUtf8 (bytes)) << bytes;
        EXPECT_TRUE (next.hasCustomVst3Folder()) << bytes;
        // The folder found at the next start has the exact bytes that were chosen.
        EXPECT_EQ (next.vst3Folder().getFullPathName().toStdString(), c.chosen) << bytes;
        EXPECT_EQ (UpdatesCardModel (next).view().vst3Folder, shown (c.chosen));
        // The file was read without being flagged as damaged.
        EXPECT_FALSE (mup::isDataFileMarkedDamaged (settings.native()));
    }
}

// A folder the settings file cannot hold and still be read (it would grow past what its reader
// takes) is refused at once with a box that says why; the file stays as it was and reads whole at
// the next start.
TEST (UpdatesCardModel, AFolderTheSettingsFileCannotHoldIsRefusedWithABox)
{
    // A folder whose path would make the settings file too large is refused with a warning box.
    // The file keeps its old bytes and still reads at the next start.
    ScriptedDialogs dialogs;
    ScopedDialogs scoped (dialogs);
    const auto folder = scratchFolder ("full");
    const auto options = testOptions (folder, fixedTransport (0, {}));
    // A file near its reader's limit: a long reason remembered beside the offer of 1.1.0.
    const std::string before = "{\"install_failed_chords\": {\"version\": \"1.1.0\", \"text\": \"" + std::string (62000, 'x') + "\"}}";
    std::filesystem::create_directories (options.settingsFile.parent_path());
    std::ofstream (options.settingsFile, std::ios::binary) << before;
    // Each Latin-1 byte takes six in the file.
    auto chosen = pathOf (folder);
    for (int i = 0; i < 4; ++i)
        chosen /= "voil\xe0 " + std::string (200, '\xe9');
    std::filesystem::create_directories (chosen);

    {
        Updater updater (options);
        UpdatesCardModel model (updater);
        dialogs.answerFile (fileOf (chosen));
        model.chooseVst3Folder();
        dialogs.deliver();
        // Two boxes are shown: the folder chooser first, then the warning that refuses its answer.
        ASSERT_EQ (dialogs.shown.size(), 2u);
        EXPECT_EQ (dialogs.shown[1].kind, ScriptedDialogs::Kind::Message);
        EXPECT_EQ (dialogs.shown[1].messageKind, mup::platform::MessageKind::Warning);
        EXPECT_EQ (dialogs.shown[1].title, "Can't Use This VST3 Folder");
        EXPECT_TRUE (dialogs.shown[1].message.contains ("Too Long To Keep")) << dialogs.shown[1].message;
        // The refused folder is not taken, so the row stays on the default with no Default button.
        EXPECT_FALSE (model.view().showsDefaultButton);
    }
    std::ifstream in (options.settingsFile, std::ios::binary);
    // The file still holds the exact bytes written before.
    EXPECT_EQ (std::string (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>()), before);
    Updater next (options);
    // At the next start the updater finds no custom folder and reads the file without marking it
    // damaged.
    EXPECT_EQ (next.vst3Folder(), next.defaultVst3Folder());
    EXPECT_FALSE (mup::isDataFileMarkedDamaged (options.settingsFile.native()));
}

// Checks the fixed options the application passes to its updater, and what the updater fills in
// that the options leave empty.
TEST (ApplicationOptions, AreThoseOfMupChords)
{
    const auto o = applicationOptions ("1.0.0");
    EXPECT_EQ (o.productId, "chords");
    EXPECT_EQ (o.productName, "MUP Chords");
    EXPECT_EQ (o.version, "1.0.0");
    // os and downloadDir are left empty here, and the updater fills them in below.
    EXPECT_TRUE (o.os.isEmpty());
    EXPECT_TRUE ((bool) o.transport);
    EXPECT_EQ (o.publicKey, servicePublicKey);
    EXPECT_EQ (fileOf (o.settingsFile).getFileName(), "Updates.json");
    EXPECT_EQ (fileOf (o.settingsFile).getParentDirectory().getFileName(), "MUP_Chords");
    EXPECT_EQ (o.backupsDir, o.settingsFile.parent_path() / "Backups");
    EXPECT_TRUE (o.downloadDir.getFullPathName().isEmpty());
    EXPECT_TRUE (o.settingsFolders.empty());
    EXPECT_FALSE (o.isPlugin);
    EXPECT_EQ (o.keepBackups, 5);

    // Filled in by the updater: this system, and a private download folder in the user's cache.
    Updater updater (o);
    // The updater records this system's name in place of the empty os, and the test expects
    // "linux" there.
    EXPECT_EQ (updater.options().os, "linux");
    EXPECT_EQ (updater.options().downloadDir.getFileName(), "MUP Updates");
    // The download folder the updater adds lies below the user's home folder.
    EXPECT_TRUE (updater.options().downloadDir.isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));
}

} // namespace mup::update::test
