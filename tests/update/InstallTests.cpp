// Installing a verified update: the backup first, then the installer of its kind, started from an
// argument list through the recording launcher. Nothing is installed for real; the Linux swap
// works on a stand-in program inside a scratch folder.
#include "JuceTestSupport.h"
#include "UpdaterTestSupport.h"

#include "platform/Launcher.h"

#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

namespace mup::update::test
{
using mup::platform::RecordingLauncher;
using mup::platform::ScopedLauncher;

namespace
{
class Install : public ::testing::Test
{
protected:
    // An updater in Ready with `bytes` downloaded as `fileName`, signed for options.os.
    std::unique_ptr<Updater> ready (std::string bytes, const juce::String& fileName)
    {
        service = std::make_unique<FakeService> (std::move (bytes), "1.1.0", fileName, options.os);
        options.transport = service->transport();
        auto updater = std::make_unique<Updater> (options);
        updater->onChange = [this] { ++changes; };
        EXPECT_TRUE (checkAndWait (*updater));
        EXPECT_EQ (updater->state(), Updater::State::Ready) << updater->statusText();
        changes = 0;
        return updater;
    }

    juce::File root = scratchFolder ("install");
    Updater::Options options = [this] {
        auto o = testOptions (root, {});
        o.settingsFolders = { root.getChildFile ("settings/MUP_Chords") };
        return o;
    }();
    std::unique_ptr<FakeService> service;
    RecordingLauncher launcher;
    ScopedLauncher scopedLauncher { launcher };
    int changes = 0;
};
} // namespace

TEST_F (Install, APackageIsOpenedByTheInstallerItselfAndTheApplicationComesBack)
{
    options.os = "mac";
    options.productName = "MUP Chords' \"Edition\" $(touch x)";
    root.getChildFile ("settings/MUP_Chords/preferences.json").create();
    auto updater = ready ("pkg bytes", "Setup.pkg");

    EXPECT_EQ (installAndWait (*updater), std::optional<bool> (true));
    ASSERT_EQ (launcher.requests.size(), 1u);
    const auto& request = launcher.requests[0];
    EXPECT_EQ (request.kind, RecordingLauncher::Kind::StartInstaller);
    // The opener is the program started, so its own failure is what the start reports; no shell.
    EXPECT_EQ (request.arguments, (juce::StringArray { "/usr/bin/open", "-W", updater->downloadedFile().getFullPathName() }));
    // No /Applications bundle here: the running application is reopened.
    EXPECT_EQ (request.afterwards,
               (juce::StringArray { "/usr/bin/open", juce::File::getSpecialLocation (juce::File::currentApplicationFile).getFullPathName() }));
    EXPECT_GT (request.settleMs, 0);

    EXPECT_EQ (options.backupsDir.getNumberOfChildFiles (juce::File::findDirectories), 1) << "backed up first";
}

TEST_F (Install, AnExtensionInCapitalsIsStillAPackage)
{
    options.os = "mac";
    auto updater = ready ("pkg bytes", "SETUP.PKG");
    EXPECT_EQ (installAndWait (*updater), std::optional<bool> (true));
    ASSERT_EQ (launcher.requests.size(), 1u);
    EXPECT_EQ (launcher.requests[0].arguments[2], updater->downloadedFile().getFullPathName());
}

TEST_F (Install, AnInstallerThatDoesNotStartIsReportedAndTheApplicationStays)
{
    options.os = "mac";
    auto updater = ready ("pkg bytes", "Setup.pkg");
    launcher.result = false;
    EXPECT_EQ (installAndWait (*updater), std::optional<bool> (false));
    ASSERT_EQ (launcher.requests.size(), 1u) << "nothing else is tried that could only seem to start";
    EXPECT_EQ (updater->state(), Updater::State::Error);
    EXPECT_EQ (updater->statusText(), "Can't Start The Installer");
    EXPECT_TRUE (updater->downloadedFile().existsAsFile());
}

TEST_F (Install, AWindowsInstallerGetsItsSwitchesAsSeparateArguments)
{
    options.os = "win";
    auto updater = ready ("exe bytes", "Setup.exe");
    const auto custom = root.getChildFile ("My Plug-ins \"quoted\"");
    updater->setVst3Folder (custom);

    EXPECT_EQ (installAndWait (*updater), std::optional<bool> (true));
    ASSERT_EQ (launcher.requests.size(), 1u);
    EXPECT_EQ (launcher.requests[0].arguments,
               (juce::StringArray { updater->downloadedFile().getFullPathName(), "/SILENT", "/SP-", "/NOCANCEL",
                                    "/CLOSEAPPLICATIONS", "/VST3DIR=" + custom.getFullPathName() }));
}

TEST_F (Install, AnInstallerForAnotherSystemIsNeitherFetchedNorStarted)
{
    struct Case
    {
        const char *os, *fileName, *signedFor;
    };
    const Case cases[] = {
        { "linux", "Setup.pkg", "linux" }, // a package, signed as if for this system
        { "linux", "Setup.exe", "linux" },
        { "linux", "MUP.dmg", "linux" },
        { "linux", "MUP Chords", "linux" },
        { "mac", "MUP%20Chords.zip", "mac" },
        { "win", "Setup.pkg", "win" },
        { "linux", "MUP%20Chords.zip", "mac" }, // the right kind, signed for another system
        { "mac", "Setup.pkg", "linux" },
    };
    for (const auto& c : cases)
    {
        const auto why = juce::String (c.os) + " given " + c.fileName + " signed for " + c.signedFor;
        options.os = c.os;
        FakeService other ("installer bytes", "1.1.0", c.fileName, c.signedFor);
        options.transport = other.transport();
        Updater updater (options);
        ASSERT_TRUE (checkAndWait (updater)) << why;
        EXPECT_EQ (updater.state(), Updater::State::Error) << why;
        EXPECT_EQ (updater.statusText(), "No Download For This Computer") << why;
        EXPECT_EQ (other.downloads.load(), 0) << why;
        EXPECT_FALSE (installAndWait (updater).has_value()) << why;
        EXPECT_TRUE (launcher.requests.empty()) << why;
        EXPECT_FALSE (options.downloadDir.exists()) << why;
    }
}

TEST_F (Install, TheDownloadIsCheckedAgainOffTheMessageThreadWhileTheCardSaysSo)
{
    options.os = "mac";
    auto updater = ready ("pkg bytes", "Setup.pkg");
    std::optional<bool> outcome;
    std::vector<Updater::State> states;
    updater->onChange = [&] { states.push_back (updater->state()); };

    ASSERT_TRUE (updater->installAndQuit ([&] (bool quitNow) { outcome = quitNow; }));
    // The call returns before the digest is known: nothing is started yet.
    EXPECT_EQ (updater->state(), Updater::State::Verifying);
    EXPECT_EQ (updater->statusText(), "Verifying The Download");
    EXPECT_TRUE (launcher.requests.empty());
    EXPECT_FALSE (outcome.has_value());

    // Neither a second install nor a check runs meanwhile.
    EXPECT_FALSE (updater->installAndQuit ([] (bool) { FAIL() << "a second install began"; }));
    updater->checkNow();

    ASSERT_TRUE (mup::test::pumpMessagesUntil ([&] { return outcome.has_value(); }));
    EXPECT_TRUE (*outcome);
    EXPECT_EQ (launcher.requests.size(), 1u);
    EXPECT_EQ (service->server->requestCount(), 2u) << "no further check";
    EXPECT_EQ (states, (std::vector<Updater::State> { Updater::State::Verifying, Updater::State::Ready }));
}

TEST_F (Install, AFailedBackupStopsTheInstall)
{
    options.os = "mac";
    root.getChildFile ("settings/MUP_Chords/preferences.json").create();
    root.getChildFile ("blocker").replaceWithText ("x");
    options.backupsDir = root.getChildFile ("blocker/Backups");
    auto updater = ready ("pkg bytes", "Setup.pkg");

    EXPECT_EQ (installAndWait (*updater), std::optional<bool> (false));
    EXPECT_TRUE (launcher.requests.empty());
    EXPECT_EQ (updater->state(), Updater::State::Error);
    EXPECT_EQ (updater->statusText(), "Settings Backup Failed");
    EXPECT_EQ (changes, 2) << "Verifying, then the error";
    EXPECT_TRUE (updater->downloadedFile().existsAsFile()) << "kept for another try";
}

TEST_F (Install, OnlyTheVerifiedBytesAreEverStarted)
{
    options.os = "mac";
    auto updater = ready ("pkg bytes", "Setup.pkg");
    ASSERT_TRUE (updater->downloadedFile().replaceWithText ("swapped after the check"));
    EXPECT_EQ (installAndWait (*updater), std::optional<bool> (false));
    EXPECT_TRUE (launcher.requests.empty());
    EXPECT_EQ (updater->statusText(), "Download Was Damaged, Try Again");
}

TEST_F (Install, NothingHappensUnlessReady)
{
    Updater idle (testOptions (root, fixedTransport (0, {})));
    EXPECT_FALSE (idle.installAndQuit ([] (bool) { FAIL() << "reported without an install"; }));
    mup::test::pumpMessagesFor (50);
    EXPECT_TRUE (launcher.requests.empty());
}

TEST_F (Install, TheLinuxArchiveSwapsTheProgramAndPlugInAndRestartsOnceThisProcessHasGone)
{
    const auto program = options.executableFile;
    ASSERT_TRUE (program.getParentDirectory().createDirectory());
    ASSERT_TRUE (program.replaceWithText ("old program"));
    const auto plugins = root.getChildFile ("vst3");
    ASSERT_TRUE (plugins.getChildFile ("MUP Chords.vst3/Contents/old.so").create());

    auto updater = ready (zipOf ({ { "MUP Chords 1.1.0/MUP Chords", "new program" },
                                   { "MUP Chords 1.1.0/MUP Chords.vst3/Contents/new.so", "new plug-in" } }),
                          "MUP%20Chords%201.1.0.zip");
    updater->setVst3Folder (plugins);
    const auto archive = updater->downloadedFile();

    EXPECT_EQ (installAndWait (*updater), std::optional<bool> (true));
    EXPECT_EQ (program.loadFileAsString(), "new program");
    EXPECT_EQ (::access (program.getFullPathName().toRawUTF8(), X_OK), 0);
    EXPECT_FALSE (program.getSiblingFile ("MUP Chords.old").exists());
    EXPECT_TRUE (plugins.getChildFile ("MUP Chords.vst3/Contents/new.so").existsAsFile());
    EXPECT_FALSE (plugins.getChildFile ("MUP Chords.vst3/Contents/old.so").exists());
    EXPECT_FALSE (plugins.getChildFile ("MUP Chords.vst3.old").exists());
    EXPECT_FALSE (archive.exists());
    EXPECT_FALSE (options.downloadDir.getChildFile ("unpacked-1.1.0").exists());

    ASSERT_EQ (launcher.requests.size(), 1u);
    EXPECT_EQ (launcher.requests[0].kind, RecordingLauncher::Kind::StartWhenGone);
    EXPECT_EQ (launcher.requests[0].arguments, juce::StringArray (program.getFullPathName()));
    EXPECT_EQ (launcher.requests[0].waitsFor, (int) ::getpid());
}

TEST_F (Install, ALinuxArchiveWithoutTheProgramWithAClimbingEntryOrWithLinksInstallsNothing)
{
    const auto program = options.executableFile;
    ASSERT_TRUE (program.getParentDirectory().createDirectory());
    ASSERT_TRUE (program.replaceWithText ("old program"));
    const auto elsewhere = root.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.getChildFile ("bundle/Contents").createDirectory());
    ASSERT_TRUE (elsewhere.getChildFile ("MUP Chords").replaceWithText ("a program from elsewhere"));
    ASSERT_TRUE (elsewhere.getChildFile ("bundle/Contents/x.so").replaceWithText ("a plug-in from elsewhere"));
    const auto plugins = root.getChildFile ("vst3");
    ASSERT_TRUE (plugins.getChildFile ("MUP Chords.vst3/Contents/old.so").create());

    const std::string archives[] = {
        zipOf ({ { "README", "no program here" } }),
        std::string ("not a zip at all"),
        zipOf ({ { "../../escaped", "outside the unpack folder" }, { "MUP Chords", "new program" } }),
        // Links to what lies elsewhere, under the names that are installed.
        zipOf ({ { "README", "links only" } }, { { "MUP Chords", elsewhere.getChildFile ("MUP Chords").getFullPathName() },
                                                 { "MUP Chords.vst3", elsewhere.getChildFile ("bundle").getFullPathName() } }),
    };
    for (const auto& bytes : archives)
    {
        auto updater = ready (bytes, "MUP%20Chords%201.1.0.zip");
        updater->setVst3Folder (plugins);
        EXPECT_EQ (installAndWait (*updater), std::optional<bool> (false));
        EXPECT_EQ (updater->state(), Updater::State::Error);
        EXPECT_EQ (updater->statusText(), "The Update Could Not Be Installed");
        EXPECT_EQ (program.loadFileAsString(), "old program");
        EXPECT_EQ (juce::File (program).isSymbolicLink(), false);
        EXPECT_TRUE (plugins.getChildFile ("MUP Chords.vst3/Contents/old.so").existsAsFile());
        EXPECT_FALSE (plugins.getChildFile ("MUP Chords.vst3").isSymbolicLink());
        EXPECT_TRUE (launcher.requests.empty());
        EXPECT_TRUE (updater->downloadedFile().existsAsFile());
        EXPECT_FALSE (options.downloadDir.getChildFile ("unpacked-1.1.0").exists());
        EXPECT_FALSE (root.getChildFile ("escaped").exists());
        options.downloadDir.deleteRecursively();
    }
}

//==============================================================================
TEST (Vst3Folder, OfferedOffMacAndStoredOnlyWhenCustom)
{
    const auto root = scratchFolder ("vst3");
    auto options = testOptions (root, fixedTransport (0, {}));
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    struct Case
    {
        const char *os, *product;
        bool offered;
        juce::File folder;
    };
    const Case cases[] = {
        { "linux", "chords", true, home.getChildFile (".vst3") },
        { "mac", "chords", false, juce::File ("/Library/Audio/Plug-Ins/VST3") },
        { "linux", "drovik", false, home.getChildFile (".vst3") },
    };
    for (const auto& c : cases)
    {
        options.os = c.os;
        options.productId = c.product;
        Updater updater (options);
        EXPECT_EQ (updater.offersVst3Folder(), c.offered) << c.os << " " << c.product;
        EXPECT_EQ (updater.defaultVst3Folder(), c.folder) << c.os;
    }

    options.os = "linux";
    options.productId = "chords";
    Updater updater (options);
    int changes = 0;
    updater.onChange = [&] { ++changes; };
    EXPECT_FALSE (updater.hasCustomVst3Folder());

    const auto custom = root.getChildFile ("plugins");
    updater.setVst3Folder (custom);
    EXPECT_TRUE (updater.hasCustomVst3Folder());
    EXPECT_EQ (updater.vst3Folder(), custom);

    updater.setVst3Folder (updater.defaultVst3Folder());
    EXPECT_FALSE (updater.hasCustomVst3Folder());
    EXPECT_TRUE (options.settingsFile.loadFileAsString().contains ("\"vst3_folder\": \"\""));

    updater.setVst3Folder (custom);
    updater.setVst3Folder ({});
    EXPECT_FALSE (updater.hasCustomVst3Folder());
    EXPECT_EQ (updater.vst3Folder(), updater.defaultVst3Folder());
    EXPECT_EQ (changes, 4);

    options.settingsFile.replaceWithText (R"({"vst3_folder": "relative/path"})");
    EXPECT_FALSE (updater.hasCustomVst3Folder());
}

} // namespace mup::update::test
