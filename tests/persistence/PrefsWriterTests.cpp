// The debounced preference writer: one write after a burst of saves, flushing, loads that see a
// waiting save, replacement through a temporary file, and saves from a second thread.
#include "JuceTestSupport.h"
#include "TestFiles.h"
#include "persistence/AtomicFile.h"
#include "persistence/Prefs.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using mup::PrefsMap;
using mup::PrefValue;
using mup::test::readFile;
using mup::test::writeFile;

namespace
{
// Long enough for a stray debounce timer to have fired several times over.
constexpr int kQuietPeriodMs = 1500;

// A marker put in place of the file shows whether anything writes it again.
constexpr const char* kMarker = "marker: not written by the store";

class PrefsWriter : public mup::test::PrefsFixture
{
protected:
    PrefsMap withVolume (int volume)
    {
        auto prefs = mup::DEFAULTS;
        prefs["volume"] = volume;
        return prefs;
    }

    PrefsMap fileContent()
    {
        // Read as a preference file would be, but without going through the store.
        const auto parsed = juce::JSON::parse (juce::String (readFile (prefsFile())));
        PrefsMap result;
        auto* object = parsed.getDynamicObject();
        if (object == nullptr)
            return result;
        for (const auto& property : object->getProperties())
        {
            const auto key = property.name.toString().toStdString();
            if (property.value.isInt())
                result[key] = (int) property.value;
            else if (property.value.isString())
                result[key] = property.value.toString().toStdString();
        }
        return result;
    }

    bool waitForFile()
    {
        // The debounce timer may fire late on a busy machine; the kit's limit only bounds a hang.
        return mup::test::pumpMessagesUntil ([this] { return fs::exists (prefsFile()); });
    }
};
} // namespace

TEST_F (PrefsWriter, ABurstOfSavesIsWrittenOnceWithTheLastMap)
{
    // The timer fires on this thread's message loop, so nothing can be written before it runs.
    for (int volume = 1; volume <= 20; ++volume)
        mup::prefsSave (withVolume (volume));
    EXPECT_FALSE (fs::exists (prefsFile()));

    ASSERT_TRUE (waitForFile());
    EXPECT_EQ (fileContent().at ("volume"), PrefValue (20));

    writeFile (prefsFile(), kMarker);
    mup::test::pumpMessagesFor (kQuietPeriodMs);
    EXPECT_EQ (readFile (prefsFile()), kMarker);
}

TEST_F (PrefsWriter, FlushWritesAtOnceAndTheTimerAddsNothing)
{
    mup::prefsSave (withVolume (42));
    mup::prefsFlush();
    ASSERT_TRUE (fs::exists (prefsFile()));
    EXPECT_EQ (fileContent().at ("volume"), PrefValue (42));

    writeFile (prefsFile(), kMarker);
    mup::test::pumpMessagesFor (kQuietPeriodMs);
    EXPECT_EQ (readFile (prefsFile()), kMarker);
}

TEST_F (PrefsWriter, FlushWithNothingWaitingLeavesTheFileAlone)
{
    writeFile (prefsFile(), kMarker);
    mup::prefsFlush();
    EXPECT_EQ (readFile (prefsFile()), kMarker);

    mup::prefsSave (withVolume (1));
    mup::prefsFlush();
    writeFile (prefsFile(), kMarker);
    mup::prefsFlush();
    EXPECT_EQ (readFile (prefsFile()), kMarker);
}

TEST_F (PrefsWriter, SavingAnEmptyMapDropsTheWaitingOne)
{
    mup::prefsSave (withVolume (7));
    mup::prefsSave ({});
    EXPECT_EQ (mup::prefsLoad(), mup::DEFAULTS);

    mup::prefsFlush();
    mup::test::pumpMessagesFor (kQuietPeriodMs);
    EXPECT_FALSE (fs::exists (prefsFile()));
}

TEST_F (PrefsWriter, EveryLoadSeesTheSavesBeforeIt)
{
    using namespace std::string_literals;
    // Two pages change one key each within the debounce period; neither change may be lost.
    auto prefs = mup::prefsLoad();
    prefs["volume"] = 11;
    mup::prefsSave (prefs);

    prefs = mup::prefsLoad();
    EXPECT_EQ (prefs.at ("volume"), PrefValue (11));
    prefs["color_theme"] = "midnight"s;
    mup::prefsSave (prefs);

    prefs = mup::prefsLoad();
    EXPECT_EQ (prefs.at ("volume"), PrefValue (11));
    EXPECT_EQ (prefs.at ("color_theme"), PrefValue ("midnight"s));

    ASSERT_TRUE (waitForFile());
    const auto written = fileContent();
    EXPECT_EQ (written.at ("volume"), PrefValue (11));
    EXPECT_EQ (written.at ("color_theme"), PrefValue ("midnight"s));
    EXPECT_EQ (mup::prefsLoad(), prefs);
}

TEST_F (PrefsWriter, AStaleTemporaryFileIsReplaced)
{
    const auto temporary = fs::path (mup::temporaryPathFor (prefsFile().string()));
    writeFile (temporary, R"({"volume": 3} left over from a crash [[[ and much longer than the new content)"
                              + std::string (100000, ' '));

    mup::prefsSave ({ { "volume", 4 } });
    mup::prefsFlush();

    EXPECT_EQ (readFile (prefsFile()), "{\n  \"volume\": 4\n}\n");
    EXPECT_FALSE (fs::exists (temporary));
}

TEST_F (PrefsWriter, AFailedWriteKeepsTheOldFileAndTheNextSaveWritesEverything)
{
    using namespace std::string_literals;
    mup::prefsSave (withVolume (1));
    mup::prefsFlush();
    const auto before = readFile (prefsFile());

    // A folder at the temporary name cannot be replaced, so the write fails.
    const auto temporary = fs::path (mup::temporaryPathFor (prefsFile().string()));
    writeFile (temporary / "blocker", "x");
    auto prefs = withVolume (2);
    prefs["color_theme"] = "dark"s;
    mup::prefsSave (prefs);
    mup::prefsFlush();
    EXPECT_EQ (readFile (prefsFile()), before);

    fs::remove_all (temporary);
    prefs["volume"] = 3;
    mup::prefsSave (prefs);
    mup::prefsFlush();
    EXPECT_EQ (fileContent().at ("volume"), PrefValue (3));
    EXPECT_EQ (fileContent().at ("color_theme"), PrefValue ("dark"s));
}

TEST_F (PrefsWriter, WritesReplaceTheFileRatherThanRewriteIt)
{
    writeFile (prefsFile(), "{\"volume\": 9}");
    const auto oldCopy = dataFolder() / "old-link";
    fs::create_hard_link (prefsFile(), oldCopy);

    mup::prefsSave (withVolume (10));
    mup::prefsFlush();

    EXPECT_EQ (fileContent().at ("volume"), PrefValue (10));
    EXPECT_EQ (readFile (oldCopy), "{\"volume\": 9}");
}

TEST_F (PrefsWriter, SavesFromAnotherThreadWhileTheMessageThreadWrites)
{
    constexpr int kRounds = 300;
    std::atomic<int> lostUpdates { 0 };
    std::atomic<bool> done { false };

    std::thread page ([&] {
        for (int round = 0; round < kRounds; ++round)
        {
            auto prefs = mup::prefsLoad();
            const auto* previous = std::get_if<int> (&prefs["counter"]);
            if (round > 0 && (previous == nullptr || *previous != round - 1))
                ++lostUpdates;
            prefs["counter"] = round;
            mup::prefsSave (prefs);
        }
        done = true;
    });

    while (! done)
    {
        mup::prefsFlush();
        mup::test::pumpMessagesFor (2);
    }
    page.join();
    mup::prefsFlush();

    EXPECT_EQ (lostUpdates.load(), 0);
    EXPECT_EQ (fileContent().at ("counter"), PrefValue (kRounds - 1));
    EXPECT_EQ (mup::prefsLoad().at ("counter"), PrefValue (kRounds - 1));
}
