// Installing a verified update: the backup first, then the installer of its kind, started from an
// argument list through the recording launcher. Nothing is installed for real; the Linux swap
// works on a stand-in program inside a scratch folder.
#include "JuceTestSupport.h"
#include "UpdaterTestSupport.h"

#include "platform/Launcher.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace mup::update;
using namespace mup::update::test;
using mup::platform::RecordingLauncher;
using mup::platform::ScopedLauncher;

namespace
{
std::string zipOf (const std::vector<std::pair<juce::String, juce::String>>& entries)
{
    const auto staging = scratchFolder ("zip");
    juce::ZipFile::Builder builder;
    int index = 0;
    for (const auto& [path, content] : entries)
    {
        const auto file = staging.getChildFile (juce::String (index++));
        file.replaceWithText (content);
        builder.addFile (file, 9, path);
    }
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

class Install : public ::testing::Test
{
protected:
    // An updater in Ready with `bytes` downloaded as `fileName`.
    std::unique_ptr<Updater> ready (std::string bytes, const juce::String& fileName)
    {
        service = std::make_unique<FakeService> (std::move (bytes), "1.1.0", fileName);
        options.transport = service->transport();
        auto updater = std::make_unique<Updater> (options);
        updater->onChange = [this] { ++changes; };
        updater->checkNow();
        EXPECT_TRUE (mup::test::pumpMessagesUntil ([&] { return ! updater->isChecking(); }));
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

TEST_F (Install, APackageIsOpenedByAWaitingHelperFromAnArgumentList)
{
    options.productName = "MUP Chords' \"Edition\" $(touch x)";
    root.getChildFile ("settings/MUP_Chords/preferences.json").create();
    auto updater = ready ("pkg bytes", "Setup.pkg");

    EXPECT_TRUE (updater->installAndQuit());
    ASSERT_EQ (launcher.requests.size(), 1u);
    const auto& request = launcher.requests[0];
    EXPECT_EQ (request.kind, RecordingLauncher::Kind::StartProgram);
    ASSERT_EQ (request.arguments.size(), 6);
    EXPECT_EQ (request.arguments[0], "/bin/sh");
    EXPECT_EQ (request.arguments[1], "-c");
    EXPECT_EQ (request.arguments[2], "/usr/bin/open -W \"$1\"; sleep 1; /usr/bin/open \"$2\"");
    EXPECT_EQ (request.arguments[4], updater->downloadedFile().getFullPathName());
    // No /Applications bundle here: the running application is reopened. Names never enter the
    // script text, whatever quotes they hold.
    EXPECT_EQ (request.arguments[5], juce::File::getSpecialLocation (juce::File::currentApplicationFile).getFullPathName());
    EXPECT_FALSE (request.arguments[2].contains ("Edition"));

    EXPECT_EQ (options.backupsDir.getNumberOfChildFiles (juce::File::findDirectories), 1) << "backed up first";
}

TEST_F (Install, AnExtensionInCapitalsIsStillAPackage)
{
    auto updater = ready ("pkg bytes", "SETUP.PKG");
    EXPECT_TRUE (updater->installAndQuit());
    ASSERT_EQ (launcher.requests.size(), 1u);
    EXPECT_EQ (launcher.requests[0].arguments[4], updater->downloadedFile().getFullPathName());
}

TEST_F (Install, APackageThatCannotBeStartedIsOpenedOrReported)
{
    auto updater = ready ("pkg bytes", "Setup.pkg");
    launcher.result = false;
    EXPECT_FALSE (updater->installAndQuit());
    ASSERT_EQ (launcher.requests.size(), 2u);
    EXPECT_EQ (launcher.requests[1].kind, RecordingLauncher::Kind::OpenFile);
    EXPECT_EQ (updater->state(), Updater::State::Error);
    EXPECT_EQ (updater->statusText(), "Can't Start The Installer");
    EXPECT_EQ (changes, 1);
    EXPECT_TRUE (updater->downloadedFile().existsAsFile());
}

TEST_F (Install, AWindowsInstallerGetsItsSwitchesAsSeparateArguments)
{
    options.os = "win";
    auto updater = ready ("exe bytes", "Setup.exe");
    const auto custom = root.getChildFile ("My Plug-ins \"quoted\"");
    updater->setVst3Folder (custom);

    EXPECT_TRUE (updater->installAndQuit());
    ASSERT_EQ (launcher.requests.size(), 1u);
    EXPECT_EQ (launcher.requests[0].arguments,
               (juce::StringArray { updater->downloadedFile().getFullPathName(), "/SILENT", "/SP-", "/NOCANCEL",
                                    "/CLOSEAPPLICATIONS", "/VST3DIR=" + custom.getFullPathName() }));
}

TEST_F (Install, AnUnknownKindIsShownInTheFileBrowser)
{
    auto updater = ready ("dmg bytes", "MUP.dmg");
    EXPECT_FALSE (updater->installAndQuit());
    ASSERT_EQ (launcher.requests.size(), 1u);
    EXPECT_EQ (launcher.requests[0].kind, RecordingLauncher::Kind::RevealFile);
    EXPECT_EQ (updater->state(), Updater::State::Ready);
}

TEST_F (Install, AFailedBackupStopsTheInstall)
{
    root.getChildFile ("settings/MUP_Chords/preferences.json").create();
    root.getChildFile ("blocker").replaceWithText ("x");
    options.backupsDir = root.getChildFile ("blocker/Backups");
    auto updater = ready ("pkg bytes", "Setup.pkg");

    EXPECT_FALSE (updater->installAndQuit());
    EXPECT_TRUE (launcher.requests.empty());
    EXPECT_EQ (updater->state(), Updater::State::Error);
    EXPECT_EQ (updater->statusText(), "Settings Backup Failed");
    EXPECT_EQ (changes, 1);
    EXPECT_TRUE (updater->downloadedFile().existsAsFile()) << "kept for another try";
}

TEST_F (Install, OnlyTheVerifiedBytesAreEverStarted)
{
    auto updater = ready ("pkg bytes", "Setup.pkg");
    ASSERT_TRUE (updater->downloadedFile().replaceWithText ("swapped after the check"));
    EXPECT_FALSE (updater->installAndQuit());
    EXPECT_TRUE (launcher.requests.empty());
    EXPECT_EQ (updater->statusText(), "Download Was Damaged, Try Again");
}

TEST_F (Install, NothingHappensUnlessReady)
{
    Updater idle (testOptions (root, fixedTransport (0, {})));
    EXPECT_FALSE (idle.installAndQuit());
    EXPECT_TRUE (launcher.requests.empty());
}

TEST_F (Install, TheLinuxArchiveSwapsTheProgramAndPlugInAndRestarts)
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

    EXPECT_TRUE (updater->installAndQuit());
    EXPECT_EQ (program.loadFileAsString(), "new program");
    EXPECT_EQ (::access (program.getFullPathName().toRawUTF8(), X_OK), 0);
    EXPECT_FALSE (program.getSiblingFile ("MUP Chords.old").exists());
    EXPECT_TRUE (plugins.getChildFile ("MUP Chords.vst3/Contents/new.so").existsAsFile());
    EXPECT_FALSE (plugins.getChildFile ("MUP Chords.vst3/Contents/old.so").exists());
    EXPECT_FALSE (plugins.getChildFile ("MUP Chords.vst3.old").exists());
    EXPECT_FALSE (archive.exists());
    EXPECT_FALSE (options.downloadDir.getChildFile ("unpacked-1.1.0").exists());

    ASSERT_EQ (launcher.requests.size(), 1u);
    const auto& start = launcher.requests[0].arguments;
    ASSERT_EQ (start.size(), 6);
    EXPECT_EQ (start[0], "/bin/sh");
    EXPECT_EQ (start[4], juce::String ((juce::int64)::getpid()));
    EXPECT_EQ (start[5], program.getFullPathName());
}

TEST_F (Install, ALinuxArchiveWithoutTheProgramOrWithAClimbingEntryInstallsNothing)
{
    const auto program = options.executableFile;
    ASSERT_TRUE (program.getParentDirectory().createDirectory());
    ASSERT_TRUE (program.replaceWithText ("old program"));

    const std::string archives[] = {
        zipOf ({ { "README", "no program here" } }),
        std::string ("not a zip at all"),
        zipOf ({ { "../../escaped", "outside the unpack folder" }, { "MUP Chords", "new program" } }),
    };
    for (const auto& bytes : archives)
    {
        auto updater = ready (bytes, "MUP%20Chords%201.1.0.zip");
        EXPECT_FALSE (updater->installAndQuit());
        EXPECT_EQ (updater->state(), Updater::State::Error);
        EXPECT_EQ (updater->statusText(), "The Update Could Not Be Installed");
        EXPECT_EQ (program.loadFileAsString(), "old program");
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
