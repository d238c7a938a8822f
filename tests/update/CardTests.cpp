// The updates card as a user meets it on the Settings page: what it shows in each state of the
// updater, in a dark and a light theme; clicks on its switch and buttons reaching the updater; the
// percentage of a download counting up; the plug-in folder row; and a card deleted while a check
// or a chooser is still out.
#include "JuceTestSupport.h"
#include "UpdaterTestSupport.h"

#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "theme/MupDesign.h"
#include "ui/UiTestKit.h"
#include "ui/controls/Metrics.h"
#include "update/UpdatesCard.h"

#include <atomic>
#include <future>

namespace mup::test::ui
{
using mup::platform::RecordingLauncher;
using mup::platform::ScopedDialogs;
using mup::platform::ScopedLauncher;
using mup::platform::ScriptedDialogs;
using mup::test::pumpMessagesFor;
using mup::test::pumpMessagesUntil;
using mup::ui::UpdatesCard;

namespace
{
// The area the Settings page gives the card.
constexpr int kPageHeight = 272;
// The width the Settings page gives the card. The layout test also tries the card's natural width
// and a wide 1200.
constexpr int kWidth = 560;

// Every test gets test options with no transport, plus a recording launcher and scripted dialogs
// that stay in place for the test's lifetime.
class UpdatesCardTest : public UiTest
{
protected:
    // Sets the service's transport into the shared options before building, so a later updater
    // made from options also talks to this service.
    std::unique_ptr<mup::update::Updater> makeUpdater (mup::update::test::FakeService& s)
    {
        options.transport = s.transport();
        return std::make_unique<mup::update::Updater> (options);
    }

    mup::update::Updater::Options options = mup::update::test::testOptions (mup::update::test::scratchFolder ("card"), {});
    RecordingLauncher launcher;
    ScopedLauncher scopedLauncher { launcher };
    ScriptedDialogs dialogs;
    ScopedDialogs scopedDialogs { dialogs };
};

/** Something other than the card's surface is drawn in the area. */
bool inked (const juce::Image& image, juce::Rectangle<int> area)
{
    // An empty area is never inked. Otherwise, a single pixel further than 6 from the surface
    // colour brings the fraction below 1.
    return ! area.isEmpty() && fractionNear (image, MUPColors::COLOR_SURFACE, 6, area) < 1.0f;
}

/** The face of a button, just inside its outline. */
juce::Colour faceOf (const juce::Image& image, const juce::Component& button)
{
    // The point 4 pixels inside the button's top-left corner, in the card's own coordinates, since
    // the image is of the card.
    return colourAt (image, button.getX() + 4, button.getY() + 4);
}

// Makes a case name usable in a file name; for example "a, b c" becomes "a-b-c".
juce::String fileName (juce::String name) { return name.replace (", ", "-").replace (" ", "-"); }

/** Holds the service's replies back until opened (at the latest when it goes). */
class ReplyGate
{
public:
    // Opening in the destructor frees a reply thread blocked in wait before the service it serves
    // goes away.
    ~ReplyGate() { open(); }

    void open()
    {
        // exchange lets only the first call set the promise, since a second set_value would throw.
        if (! opened.exchange (true))
            promise.set_value();
    }

    // A shared_future lets any number of reply threads wait, and wait is const.
    void wait() const { future.wait(); }

private:
    std::atomic<bool> opened { false };
    std::promise<void> promise;
    // promise is declared before future, so it is built first and get_future has a promise to read
    // from.
    std::shared_future<void> future = promise.get_future().share();
};

// A reply that waits ms milliseconds, then offers a signed manifest of 1.0.0, which the card shows
// as "Up To Date".
mup::update::test::LoopbackServer::Reply upToDateAfter (int ms)
{
    mup::update::test::LoopbackServer::Reply reply;
    reply.stallMs = ms;
    reply.body = juce::JSON::toString (mup::update::test::signedManifest ("chords", "1.0.0", "", "", false), true).toStdString();
    return reply;
}
} // namespace

// Each entry of cardStates() is shown in every contrasting theme. Text is checked against the
// card's fields, and colours are checked in the painted image: surface, border, title, status,
// message and the button's face.
TEST_F (UpdatesCardTest, ShowsEachStateOfTheUpdaterInBothThemes)
{
    for (const auto& c : mup::update::test::cardStates())
    {
        mup::update::test::FakeService service;
        auto updater = c.make (service, mup::update::test::testOptions (mup::update::test::scratchFolder ("states"), {}));
        UpdatesCard card (*updater);
        card.setSize (kWidth, kPageHeight);

        EXPECT_EQ (card.shown().status, c.status) << c.name;
        EXPECT_EQ (card.actionButton().getButtonText(), c.button) << c.name;
        EXPECT_EQ (card.actionButton().isPrimary(), c.primary) << c.name;
        EXPECT_EQ (card.actionButton().isEnabled(), c.enabled) << c.name;
        // Test options leave automatic checks on, so the switch is on in every state.
        EXPECT_TRUE (card.checksSwitch().getToggleState()) << c.name;

        for (const auto* theme : kContrastingThemes)
        {
            useTheme (theme);
            const auto image = paint (card);
            savePng (image, "updates-card-" + fileName (c.name) + "-" + theme);
            const auto why = juce::String (c.name) + " in " + theme;

            EXPECT_LE (colourDistance (dominantColour (image), MUPColors::COLOR_SURFACE), 2) << why;
            // The pixel at (1, 1) lies on the card's outline.
            EXPECT_LE (colourDistance (colourAt (image, 1, 1), MUPColors::COLOR_BORDER), 2) << why;
            EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_TEXT, 40, { 14, 14, 120, 30 })) << why << ": the title";

            // The status area is inked exactly when there is a status, and the message area
            // exactly when a reason is shown.
            EXPECT_EQ (inked (image, card.statusArea()), c.status.isNotEmpty()) << why;
            if (c.status.isNotEmpty())
            {
                EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_TEXT_DIM, 40, card.statusArea())) << why;
            }
            EXPECT_EQ (inked (image, card.messageArea()), c.showsReason) << why << ": a message only with a reason";
            if (c.showsReason)
            {
                EXPECT_EQ (card.shown().message, updater->errorReason()) << why;
                EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_TEXT, 40, card.messageArea())) << why;
            }

            const auto face = faceOf (image, card.actionButton());
            // A disabled button shows COLOR_CHORD_BG whatever its kind. An enabled one shows the
            // active colour when it is primary and the inactive colour otherwise.
            const auto expected = ! c.enabled ? MUPColors::COLOR_CHORD_BG
                                  : c.primary ? MUPColors::COLOR_CONTROL_ACTIVE
                                              : MUPColors::COLOR_CONTROL_INACTIVE;
            EXPECT_LE (colourDistance (face, expected), 2) << why << ": the action button's face";

            // The plug-in folder row of this system: its caption and the default folder.
            EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_TEXT_DIM, 40, card.folderCaptionArea())) << why;
            EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_TEXT_DIM, 40, card.folderArea())) << why;
        }
        // Set back to the light theme so the next entry, and the next test, start from it.
        useTheme (kLightTheme);
    }
}

// Places every part of the widest layout, with the Default button shown and an update ready. Each
// part must be non-empty, inside the card's margin and clear of every other part, at three widths.
TEST_F (UpdatesCardTest, FitsTheAreaOfTheSettingsPage)
{
    // The widest layout: a custom plug-in folder adds the "Default" button; an update is ready.
    mup::update::test::FakeService service;
    auto updater = makeUpdater (service);
    ASSERT_TRUE (mup::update::test::checkAndWait (*updater));
    updater->setVst3Folder (mup::update::test::scratchFolder ("deep").getChildFile ("a folder with a long name").getChildFile ("VST3"));
    UpdatesCard card (*updater);
    // The Default button appears only with a custom folder, and this layout is tested because it
    // needs it.
    ASSERT_TRUE (card.defaultButton().isVisible());
    EXPECT_LE (card.naturalHeight(), kPageHeight);

    for (const int width : { card.naturalWidth(), kWidth, 1200 })
    {
        card.setSize (width, kPageHeight);
        // Parts must keep within the card's margin on every side.
        const auto inside = card.getLocalBounds().reduced (mup::ui::controls::kCardMargin);
        std::vector<std::pair<juce::String, juce::Rectangle<int>>> parts = {
            { "switch", card.checksSwitch().getBounds() },
            { "button", card.actionButton().getBounds() },
            { "status", card.statusArea() },
            { "message", card.messageArea() },
            { "caption", card.folderCaptionArea() },
            { "folder", card.folderArea() },
            { "choose", card.chooseButton().getBounds() },
            { "default", card.defaultButton().getBounds() },
        };
        // Each pair is compared once, with j starting after i.
        for (size_t i = 0; i < parts.size(); ++i)
        {
            EXPECT_FALSE (parts[i].second.isEmpty()) << parts[i].first << " at " << width;
            EXPECT_TRUE (inside.contains (parts[i].second)) << parts[i].first << " at " << width;
            for (size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE (parts[i].second.intersects (parts[j].second))
                    << parts[i].first << " and " << parts[j].first << " at " << width;
        }
        // Even at the narrowest width, neither the switch nor the action button is squeezed below
        // the width its text needs.
        EXPECT_GE (card.checksSwitch().getWidth(), card.checksSwitch().naturalWidth()) << width;
        EXPECT_GE (card.actionButton().getWidth(), card.actionButton().naturalWidth()) << width;
        if (width == card.naturalWidth())
            savePng (paint (card), "updates-card-narrowest");
    }
}

TEST_F (UpdatesCardTest, TheSwitchAndTheButtonReachTheUpdater)
{
    mup::update::test::FakeService service;
    // The gate is declared after the service, so it is destroyed first. Opening it then lets a
    // blocked reply return before the server goes, even when an ASSERT ends the test early.
    ReplyGate gate; // opened before the service goes, whatever fails
    service.updateReply = [&gate] {
        gate.wait();
        return upToDateAfter (0);
    };
    auto updater = makeUpdater (service);
    UpdatesCard card (*updater);
    TestWindow window (card, kWidth, kPageHeight);
    auto& checks = card.checksSwitch();

    // The switch is written to the settings file straight away, not only when the updater goes.
    click (checks, centreOf (checks));
    EXPECT_FALSE (updater->checksEnabled());
    EXPECT_FALSE (checks.getToggleState());
    EXPECT_TRUE (mup::update::test::fileOf (options.settingsFile).loadFileAsString().contains ("\"checks_enabled\": false"));

    // Automatic checks off: a click still checks, and the result arrives without the host's help.
    click (card.actionButton(), centreOf (card.actionButton()));
    // The gate holds the reply back, so "Checking" is still showing here.
    EXPECT_EQ (card.shown().status, "Checking");
    gate.open();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! updater->isChecking(); }));
    // The click's check made exactly one request.
    EXPECT_EQ (service.server->requestCount(), 1u);
    EXPECT_EQ (card.shown().status, "Up To Date");

    click (checks, centreOf (checks));
    EXPECT_TRUE (updater->checksEnabled());
    EXPECT_TRUE (checks.getToggleState());
}

// The download stalls after 65536 of 262144 bytes, so the percentage stops at exactly 25%. Later
// clicks on the disabled button must not start a second download.
TEST_F (UpdatesCardTest, WhileDownloadingTheButtonIsDisabledAndThePercentageCountsUp)
{
    mup::update::test::FakeService service (std::string (4 * 65536, 'z'));
    service.manifest = mup::update::test::signedManifest ("chords", "1.1.0", service.installerUrl(), service.digest());
    service.installerReply.stallAfterBytes = 65536;
    auto updater = makeUpdater (service);
    UpdatesCard card (*updater);
    TestWindow window (card, kWidth, kPageHeight);

    click (card.actionButton(), centreOf (card.actionButton()));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return card.shown().status == "Downloading 25%"; })) << card.shown().status;
    EXPECT_FALSE (card.actionButton().isEnabled());

    const auto requests = service.server->requestCount();
    // This click reaches the disabled button. The request count is unchanged after 50 ms, and the
    // updater is still downloading.
    click (card.actionButton(), centreOf (card.actionButton()));
    pumpMessagesFor (50);
    EXPECT_EQ (service.server->requestCount(), requests);
    EXPECT_EQ (updater->state(), mup::update::Updater::State::Downloading);
}

TEST_F (UpdatesCardTest, WhileInstallingTheButtonWaitsAndTheStatusShowsTheShareDone)
{
    // A zip holding one 4 MiB file, large enough for the install to report a share done.
    mup::update::test::FakeService service (mup::update::test::zipOf ({ { "MUP Chords", juce::String::repeatedString ("z", 4 << 20) } }));
    auto updater = makeUpdater (service);
    ASSERT_TRUE (mup::update::test::checkAndWait (*updater));
    ASSERT_TRUE (options.executableFile.create());
    UpdatesCard card (*updater);
    card.setSize (kWidth, kPageHeight);

    // Replaces the card's own hook, so it refreshes the card first.
    int installing = 0;
    // This assignment replaces the hook the card set, so the card is refreshed by hand before its
    // text is read.
    updater->onChange = [&] {
        card.refresh();
        if (updater->state() != mup::update::Updater::State::Installing)
            return;
        ++installing;
        EXPECT_TRUE (card.shown().status.startsWith ("Installing ") && card.shown().status.endsWith ("%")) << card.shown().status;
        EXPECT_EQ (card.actionButton().getButtonText(), "Restart To Update");
        EXPECT_FALSE (card.actionButton().isEnabled());
        for (const auto* theme : kContrastingThemes)
        {
            useTheme (theme);
            const auto image = paint (card);
            savePng (image, juce::String ("updates-card-installing-") + theme);
            EXPECT_TRUE (inked (image, card.statusArea())) << theme;
            EXPECT_LE (colourDistance (faceOf (image, card.actionButton()), MUPColors::COLOR_CHORD_BG), 2) << theme;
        }
        useTheme (kLightTheme);
    };

    // installAndWait gives true for an install that finished.
    EXPECT_EQ (mup::update::test::installAndWait (*updater), std::optional<bool> (true));
    // The test expects the Installing state to be reported exactly once.
    EXPECT_EQ (installing, 1);
}

TEST_F (UpdatesCardTest, AClickInReadyInstallsAndAsksTheApplicationToQuit)
{
    options.os = "mac";
    mup::update::test::FakeService service ("pkg bytes", "1.1.0", "Setup.pkg", "mac");
    auto updater = makeUpdater (service);
    ASSERT_TRUE (mup::update::test::checkAndWait (*updater));
    UpdatesCard card (*updater);
    int quits = 0;
    card.onQuitRequested = [&] { ++quits; };
    TestWindow window (card, kWidth, kPageHeight);

    click (card.actionButton(), centreOf (card.actionButton()));
    // Quitting comes after the install starts, so the test pumps messages until the hook runs.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return quits > 0; }));
    EXPECT_EQ (quits, 1);
    ASSERT_EQ (launcher.requests.size(), 1u);
    // The launcher was asked to start the downloaded package.
    EXPECT_TRUE (launcher.requests[0].arguments.joinIntoString (" ").contains ("Setup.pkg"));
    EXPECT_TRUE (dialogs.shown.empty());
}

TEST_F (UpdatesCardTest, TheMessageLine)
{
    struct Case
    {
        const char* why;
        juce::String installer;
        std::function<void (UpdatesCard&)> hooks;
        int answer;
        juce::String message;
        int quits;
        bool plugIn = false; // a plug-in installed in place on this system, not a package
    };
    // The cases cover a plug-in unpacked in place, a failed save and unsaved changes with no save
    // hook. Only the last quits, and only the first two leave a message.
    const Case cases[] = {
        { "a plug-in the user must finish installing", "MUP%20Chords.zip", [] (UpdatesCard&) {}, -1,
          "Opened The Download, Install It To Finish", 0, true },
        { "unsaved changes not saved", "Setup.pkg",
          [] (UpdatesCard& card) {
              card.hasUnsavedChanges = [] { return true; };
              card.saveThen = [] (std::function<void (bool)> done) { done (false); };
          },
          0, "Not Saved, Update Cancelled", 0 },
        { "unsaved changes, no way to save them", "Setup.pkg",
          [] (UpdatesCard& card) { card.hasUnsavedChanges = [] { return true; }; }, 0, "", 1 },
    };

    for (const auto& c : cases)
    {
        // A plug-in case runs as a linux plug-in, and every other case as a mac application.
        options.os = c.plugIn ? "linux" : "mac";
        options.isPlugin = c.plugIn;
        mup::update::test::FakeService service (c.plugIn ? mup::update::test::zipOf ({ { "MUP Chords.vst3/Contents/x.so", "new plug-in" } }) : "installer bytes",
                                                "1.1.0", c.installer, options.os);
        auto updater = makeUpdater (service);
        updater->setVst3Folder (mup::update::test::scratchFolder ("message-vst3"));
        ASSERT_TRUE (mup::update::test::checkAndWait (*updater));
        UpdatesCard card (*updater);
        card.setSize (kWidth, kPageHeight);
        int quits = 0;
        card.onQuitRequested = [&] { ++quits; };
        c.hooks (card);
        // The plug-in case opens no box, so it scripts no answer.
        if (c.answer >= 0)
            dialogs.answerButton (c.answer);

        // The button's handler is called directly, since this card is not in a window.
        card.actionButton().onClick();
        dialogs.deliver();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! updater->isChecking(); })) << c.why;
        EXPECT_EQ (quits, c.quits) << c.why;
        EXPECT_EQ (card.shown().message, c.message) << c.why;

        for (const auto* theme : kContrastingThemes)
        {
            useTheme (theme);
            const auto image = paint (card);
            EXPECT_EQ (inked (image, card.messageArea()), c.message.isNotEmpty()) << c.why << " in " << theme;
            if (c.message.isNotEmpty())
            {
                EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_TEXT, 40, card.messageArea())) << c.why;
                savePng (image, juce::String ("updates-card-message-") + theme);
            }
        }
        useTheme (kLightTheme);
    }
}

TEST_F (UpdatesCardTest, ThePlugInFolderRow)
{
    auto updater = std::make_unique<mup::update::Updater> (options);
    UpdatesCard card (*updater);
    TestWindow window (card, kWidth, kPageHeight);
    EXPECT_TRUE (card.chooseButton().isShowing());
    EXPECT_FALSE (card.defaultButton().isVisible());
    EXPECT_EQ (card.shown().vst3Folder, updater->defaultVst3Folder().getFullPathName());

    const auto custom = mup::update::test::scratchFolder ("plugins");
    dialogs.answerFile (custom);
    click (card.chooseButton(), centreOf (card.chooseButton()));
    dialogs.deliver();
    ASSERT_EQ (dialogs.shown.size(), 1u);
    EXPECT_EQ (dialogs.shown[0].title, "VST3 Folder");
    EXPECT_EQ (updater->vst3Folder(), custom);
    EXPECT_EQ (card.shown().vst3Folder, custom.getFullPathName());
    ASSERT_TRUE (card.defaultButton().isShowing());

    click (card.defaultButton(), centreOf (card.defaultButton()));
    EXPECT_FALSE (updater->hasCustomVst3Folder());
    EXPECT_FALSE (card.defaultButton().isVisible());
    EXPECT_EQ (card.shown().vst3Folder, updater->defaultVst3Folder().getFullPathName());

    // A long custom path keeps its end in view; painted in both themes to look at.
    updater->setVst3Folder (custom.getChildFile ("a rather long folder name that goes on and on").getChildFile ("VST3"));
    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        savePng (paint (card), juce::String ("updates-card-folder-") + theme);
    }

    // macOS has no such row, and the card is shorter.
    options.os = "mac";
    mup::update::Updater mac (options);
    UpdatesCard macCard (mac);
    macCard.setSize (kWidth, kPageHeight);
    EXPECT_FALSE (macCard.chooseButton().isVisible());
    EXPECT_FALSE (macCard.defaultButton().isVisible());
    EXPECT_TRUE (macCard.folderArea().isEmpty());
    EXPECT_LT (macCard.naturalHeight(), card.naturalHeight());
    const auto image = paint (macCard);
    // Below the message area the mac card draws nothing, so no empty row is painted. The strip is
    // inset by 8 to stay clear of the outline.
    EXPECT_FALSE (inked (image, macCard.getLocalBounds().withTop (macCard.messageArea().getBottom()).reduced (8, 8)));
}

// Deleting the card while a chooser and a check are both out must leave no call back into it. In
// one case the updater lives on and finishes its check; in the other, the updater goes too.
TEST_F (UpdatesCardTest, ADeletedCardGetsNoCallback)
{
    for (const bool updaterOutlivesTheCard : { true, false })
    {
        mup::update::test::FakeService service;
        // The 200 ms stall keeps the check running while the card is deleted.
        service.updateReply = [] { return upToDateAfter (200); };
        auto updater = makeUpdater (service);
        int hostChanges = 0;
        updater->onChange = [&] { ++hostChanges; };
        auto card = std::make_unique<UpdatesCard> (*updater);

        dialogs.answerFile (mup::update::test::scratchFolder ("late"));
        card->chooseButton().onClick();
        updater->checkNow();
        // Waiting for the request makes sure the check is really under way before the card goes.
        ASSERT_TRUE (service.server->waitForRequests (1));

        card.reset();
        dialogs.deliver();
        // The chooser's answer arrives after the card is gone and must not change the folder.
        EXPECT_FALSE (updater->hasCustomVst3Folder()) << "a chooser answered after the card has gone";

        if (updaterOutlivesTheCard)
        {
            ASSERT_TRUE (pumpMessagesUntil ([&] { return ! updater->isChecking(); }));
            EXPECT_EQ (updater->statusText(), "Up To Date");
            // The card's removal leaves the host's own onChange in place, and it runs once for the
            // finished check.
            EXPECT_EQ (hostChanges, 1) << "the host's own handler still runs";
        }
        else
        {
            updater.reset();
            // 400 ms is well past the 200 ms stall, so any late reply or callback would have run
            // by now.
            pumpMessagesFor (400);
            EXPECT_EQ (hostChanges, 0);
        }
    }
}

TEST_F (UpdatesCardTest, TheUpdaterMayGoJustBeforeTheCard)
{
    // A download under way keeps the card polling its percentage; deleting both in one go, the
    // updater first, must leave nothing that runs later.
    mup::update::test::FakeService service (std::string (4 * 65536, 'z'));
    service.manifest = mup::update::test::signedManifest ("chords", "1.1.0", service.installerUrl(), service.digest());
    service.installerReply.stallAfterBytes = 65536;
    auto updater = makeUpdater (service);
    auto card = std::make_unique<UpdatesCard> (*updater);
    updater->checkNow();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return card->shown().status == "Downloading 25%"; })) << card->shown().status;

    // The updater goes first, while the card's polling of the download is still scheduled.
    updater.reset();
    card.reset();
    // Pumping gives any leftover callback the chance to run inside the test.
    pumpMessagesFor (400);
}

TEST_F (UpdatesCardTest, ANewCardTakesOverFromTheOneItReplaces)
{
    // Two cards on one updater. Deleting the first must not take its hook away from the second,
    // nor from the host.
    mup::update::Updater updater (options);
    int hostChanges = 0;
    updater.onChange = [&] { ++hostChanges; };
    auto first = std::make_unique<UpdatesCard> (updater);
    auto second = std::make_unique<UpdatesCard> (updater);
    first.reset();

    // The host's handler runs once, and the second card still follows the updater.
    updater.setChecksEnabled (false);
    EXPECT_EQ (hostChanges, 1);
    EXPECT_FALSE (second->checksSwitch().getToggleState());
}

} // namespace mup::test::ui
