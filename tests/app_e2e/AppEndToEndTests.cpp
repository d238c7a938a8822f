// MUP Chords as its users run it: snapshot mode, one instance per data folder, keys from outside,
// quitting by signal with the preferences on disk.
#include "AppProcess.h"
#include "E2eSupport.h"

#include "JuceTestSupport.h"
#include "TestDisplay.h"
#include "TestHome.h"
#include "TimeLimits.h"
#include "ui/DisplayWatch.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <set>

namespace mup::app::e2e
{

namespace
{
// The eight picture names without their extension, in the order this file checks them.
const juce::StringArray kPictures { "scale", "palette", "sound", "fx", "humanize", "midi", "settings", "about" };

/** The share of pixels far from the corner's colour: 0 for a blank picture. */
double nonBackgroundShare (const juce::Image& image)
{
    // The top-left pixel stands for the background colour.
    const auto corner = image.getPixelAt (0, 0);
    int differing = 0, total = 0;
    // Only every third pixel in each direction is sampled, and total counts the samples; for
    // example, 1200x900 gives 400 × 300 = 120000 samples.
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3, ++total)
        {
            const auto c = image.getPixelAt (x, y);
            // A pixel counts as drawn when its red, green and blue differences from the corner add
            // up to more than 60; alpha is not compared.
            if (std::abs (c.getRed() - corner.getRed()) + std::abs (c.getGreen() - corner.getGreen())
                    + std::abs (c.getBlue() - corner.getBlue())
                > 60)
                ++differing;
        }
    // An image with no pixels gives 0 rather than dividing by zero.
    return total == 0 ? 0.0 : static_cast<double> (differing) / total;
}

/** Another HOME, and so another data folder, for what starts within its scope. */
struct ScopedOtherHome
{
    // The fresh HOME is installed on construction and removed on destruction, so its lifetime
    // decides which runs see it.
    ScopedOtherHome() { mup::test::installFreshHome(); }
    ~ScopedOtherHome() { mup::test::removeFreshHome(); }

    // Copying is deleted so that only one object ever removes the home it installed.
    ScopedOtherHome (const ScopedOtherHome&) = delete;
    ScopedOtherHome& operator= (const ScopedOtherHome&) = delete;
};

class AppEndToEnd : public ::testing::Test
{
protected:
    // Only a fresh name in the temporary folder; tests that need it as a folder create it or let
    // the application create children under it, and TearDown removes whatever is there.
    juce::File scratch = juce::File::createTempFile ("mup-e2e");
    void TearDown() override { scratch.deleteRecursively(); }
};
} // namespace

TEST_F (AppEndToEnd, SnapshotsAtAGivenSizeWriteEightPicturesAndExit)
{
    const auto folder = scratch.getChildFile ("pictures");
    // A snapshot run at 1200x900 into a folder that does not exist yet.
    AppProcess run (app ({ "--snapshots", folder.getFullPathName(), "--snapshot-size", "1200x900" }), scratch);
    ASSERT_TRUE (run.started());
    EXPECT_EQ (run.waitForExit(), std::optional<int> (0)) << run.errors();
    for (const auto& name : kPictures)
    {
        SCOPED_TRACE (name.toStdString());
        const auto image = juce::ImageFileFormat::loadFrom (folder.getChildFile (name + ".png"));
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), 1200);
        EXPECT_EQ (image.getHeight(), 900);
        // More than half a percent of the sampled pixels must differ from the corner, so a blank
        // picture fails.
        EXPECT_GT (nonBackgroundShare (image), 0.005);
    }
    // Exactly eight files, so no extra file was written beside the pictures.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 8);
}

TEST_F (AppEndToEnd, SnapshotsWithoutASizeUseTheNaturalSize)
{
    const auto folder = scratch.getChildFile ("natural");
    AppProcess run (app ({ "--snapshots", folder.getFullPathName() }), scratch);
    // ASSERT because the loop below needs the pictures to exist.
    ASSERT_EQ (run.waitForExit(), std::optional<int> (0)) << run.errors();
    std::set<std::pair<int, int>> sizes;
    for (const auto& name : kPictures)
    {
        const auto image = juce::ImageFileFormat::loadFrom (folder.getChildFile (name + ".png"));
        ASSERT_TRUE (image.isValid()) << name;
        sizes.insert ({ image.getWidth(), image.getHeight() });
    }
    // Without a size, all eight pictures share one size, larger than 900x600 in both directions.
    ASSERT_EQ (sizes.size(), 1u);
    EXPECT_GT (sizes.begin()->first, 900);
    EXPECT_GT (sizes.begin()->second, 600);
}

TEST_F (AppEndToEnd, ASnapshotRunThatCannotWriteFailsAndNamesThePicture)
{
    // A plain file is put where the parent of the pictures folder should be, so the folder cannot
    // be created.
    const auto blocker = scratch.getChildFile ("file");
    // The scratch folder must be made first, because until now it is only a name.
    scratch.createDirectory();
    blocker.replaceWithText ("not a folder");
    AppProcess run (app ({ "--snapshots", blocker.getChildFile ("pictures").getFullPathName() }), scratch);
    const auto status = run.waitForExit();
    ASSERT_TRUE (status.has_value());
    EXPECT_NE (*status, 0);
    // The failure message must name the first picture it could not write.
    EXPECT_TRUE (run.errors().contains ("scale.png")) << run.errors();
}

TEST_F (AppEndToEnd, ASnapshotSizeOutsideTheSaneRangeIsRefusedWithAMessage)
{
    // Each size has one side far too large; the error must quote the argument as it was given, and
    // no pictures folder may appear.
    for (const auto* size : { "4294967396x900", "1200x444444444444" })
    {
        SCOPED_TRACE (size);
        const auto folder = scratch.getChildFile ("refused");
        AppProcess run (app ({ "--snapshots", folder.getFullPathName(), "--snapshot-size", size }), scratch);
        const auto status = run.waitForExit();
        ASSERT_TRUE (status.has_value());
        EXPECT_NE (*status, 0);
        EXPECT_TRUE (run.errors().contains (juce::String ("--snapshot-size ") + size)) << run.errors();
        EXPECT_FALSE (folder.exists());
    }
}

TEST_F (AppEndToEnd, WithoutADisplayItSaysWhichItCouldNotOpenAndLeavesEveryFileAsItWas)
{
    // The preferences are seeded before the snapshot of home is taken, so they are part of what
    // must stay untouched.
    seedPrefs (R"({"color_theme": "natural"})");
    // Lists every file and folder under home recursively, with path, size and modification time,
    // sorted, so any file created, removed or rewritten changes the result.
    const auto filesAtHome = [] {
        juce::StringArray found;
        for (const auto& entry : juce::RangedDirectoryIterator (home(), true, "*", juce::File::findFilesAndDirectories))
            found.add (entry.getFile().getFullPathName() + " " + juce::String (entry.getFileSize()) + " "
                       + juce::String (entry.getModificationTime().toMilliseconds()));
        found.sort (false);
        return found;
    };
    const auto before = filesAtHome();
    const auto display = juce::String (mup::test::unusedDisplayName());
    const auto pictures = scratch.getChildFile ("pictures");
    // Both a plain start and a snapshot run must fail the same way.
    for (const auto& args : { juce::StringArray {}, juce::StringArray { "--snapshots", pictures.getFullPathName() } })
    {
        SCOPED_TRACE (args.joinIntoString (" ").toStdString());
        // env overrides DISPLAY just for the child, pointing it at a display name that nothing
        // answers on.
        juce::StringArray argv { "env", "DISPLAY=" + display };
        argv.addArray (app (args));
        AppProcess run (argv, scratch.getChildFile ("logs"));
        const auto status = run.waitForExit();
        ASSERT_TRUE (status.has_value()) << "still running, or ended by a signal: " << run.errors();
        // Exactly status 1, and the message quotes the display name it tried.
        EXPECT_EQ (*status, 1);
        EXPECT_TRUE (run.errors().contains ("MUP Chords needs a graphical display")) << run.errors();
        EXPECT_TRUE (run.errors().contains ("\"" + display + "\"")) << run.errors();
        EXPECT_FALSE (pictures.exists());
    }
    // Nothing under home was created, removed or modified by either run.
    EXPECT_EQ (filesAtHome(), before);
}

TEST_F (AppEndToEnd, OneInstancePerDataFolderSoSnapshotsBesideARunningOneNeedAHomeOfTheirOwn)
{
    AppProcess first (app ({}), scratch.getChildFile ("first"));
    // The first instance has its window up, and so holds the data folder, before any snapshot run
    // starts.
    ASSERT_FALSE (windowId().isEmpty()) << first.errors();

    const struct
    {
        const char* name;
        bool ownHome;
    } cases[] = {
        { "on the running instance's data folder", false },
        { "on a data folder of its own", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The other home is installed only for the own-home case; it is removed when the optional
        // is destroyed at the end of that iteration.
        std::optional<ScopedOtherHome> otherHome;
        if (c.ownHome)
            otherHome.emplace();
        const auto folder = scratch.getChildFile (c.ownHome ? "own" : "shared");
        // The logs go beside the pictures folder (for example "own-logs"), so they never add to
        // the count of PNG files.
        AppProcess run (app ({ "--snapshots", folder.getFullPathName() }), folder.getSiblingFile (folder.getFileName() + "-logs"));
        const auto status = run.waitForExit();
        ASSERT_TRUE (status.has_value());
        if (c.ownHome)
        {
            EXPECT_EQ (*status, 0) << run.errors();
            EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*.png"), 8);
        }
        else
        {
            EXPECT_NE (*status, 0);
            EXPECT_TRUE (run.errors().contains ("another MUP Chords is running")) << run.errors();
            // A refused run must not even create its pictures folder.
            EXPECT_FALSE (folder.exists());
        }
    }

    // The first instance survived both snapshot runs.
    EXPECT_TRUE (first.running());
    first.sendSignal (SIGINT);
    EXPECT_EQ (first.waitForExit(), std::optional<int> (0)) << first.errors();
}

TEST_F (AppEndToEnd, SeededPreferencesChangeThePicturesAndTheFileStillParsesAfterShutDown)
{
    // Runs an 800x600 snapshot into sub and returns the pixel at the middle of its humanize
    // picture.
    const auto dominantCorner = [&] (const juce::String& sub) {
        const auto folder = scratch.getChildFile (sub);
        AppProcess run (app ({ "--snapshots", folder.getFullPathName(), "--snapshot-size", "800x600" }), scratch);
        EXPECT_EQ (run.waitForExit(), std::optional<int> (0)) << run.errors();
        return juce::ImageFileFormat::loadFrom (folder.getChildFile ("humanize.png")).getPixelAt (400, 300);
    };
    // Each snapshot run reads the preferences seeded just before it.
    seedPrefs (R"({"color_theme": "natural", "use_jazz_symbols": false})");
    const auto light = dominantCorner ("light");
    seedPrefs (R"({"color_theme": "modern_lab", "use_jazz_symbols": true})");
    const auto dark = dominantCorner ("dark");
    // The natural theme must come out clearly brighter, by more than 0.3, than modern_lab.
    EXPECT_GT (light.getBrightness(), dark.getBrightness() + 0.3f);

    // After both runs the file must still parse as an object and hold the last seeded values.
    const auto prefs = readPrefs();
    ASSERT_TRUE (prefs.isObject()) << prefsFile().loadFileAsString();
    EXPECT_EQ (prefs["color_theme"].toString(), "modern_lab");
    EXPECT_TRUE (static_cast<bool> (prefs["use_jazz_symbols"]));
}

TEST_F (AppEndToEnd, SnapshotsWithoutAFolderKeepRunningUntilSigint)
{
    AppProcess run (app ({ "--snapshots" }), scratch);
    // The snapshot delay counts from the window: a run asked for pictures would end well within
    // the wait that follows its window, however long a busy machine took to show it.
    ASSERT_FALSE (windowId().isEmpty()) << run.errors();
    // A nullopt after 2500 ms means the process was still running once the snapshot delay had
    // passed.
    EXPECT_FALSE (run.waitForExit (2500).has_value()) << "still running after the snapshot delay";
    ASSERT_TRUE (run.running());
    run.sendSignal (SIGINT);
    EXPECT_EQ (run.waitForExit(), std::optional<int> (0)) << run.errors();
}

TEST_F (AppEndToEnd, ASecondInstanceExitsAndTheFirstKeepsRunning)
{
    AppProcess first (app ({}), scratch.getChildFile ("first"));
    ASSERT_FALSE (windowId().isEmpty());
    AppProcess second (app ({}), scratch.getChildFile ("second"));
    // The second instance must end by itself; its exit status is not checked.
    EXPECT_TRUE (second.waitForExit().has_value());
    EXPECT_TRUE (first.running());
    first.sendSignal (SIGINT);
    EXPECT_EQ (first.waitForExit(), std::optional<int> (0));
}

TEST_F (AppEndToEnd, KeysFromOutsideReachTheShellAndThePreferencesReachTheDisk)
{
    AppProcess run (app ({}), scratch);
    auto window = windowId();
    ASSERT_FALSE (window.isEmpty()) << run.errors();

    // R cycles the theme; the choice reaches the disk by itself, once the store's write delay has passed.
    ASSERT_TRUE (sendKeys (window, { "r" }));
    // Polls until the theme in the file is set and no longer the seeded "natural".
    EXPECT_TRUE (waitFor ([] { return readPrefs()["color_theme"].toString().isNotEmpty()
                                      && readPrefs()["color_theme"].toString() != "natural"; }))
        << prefsFile().loadFileAsString();

    // Q turns glide on; SIGINT right after it (well inside the store's write delay) still saves it.
    ASSERT_TRUE (sendKeys (window, { "q" }));
    // The signal follows the key without any wait, so the save must happen during shutdown.
    run.sendSignal (SIGINT);
    EXPECT_EQ (run.waitForExit(), std::optional<int> (0)) << run.errors();
    EXPECT_TRUE (static_cast<bool> (readPrefs()["portamento_enabled"])) << prefsFile().loadFileAsString();
}

TEST_F (AppEndToEnd, IdlesWithoutSoundCardOrMidiWithoutErrorsPilingUp)
{
    AppProcess run (app ({}), scratch);
    ASSERT_FALSE (windowId().isEmpty());
    // The baseline is taken once the window is up, so messages from start-up are not counted.
    const auto early = run.errors().length();
    juce::Thread::sleep (3000);
    EXPECT_TRUE (run.running());
    // Fewer than 200 new characters in three seconds of idling.
    EXPECT_LT (run.errors().length() - early, 200) << run.errors();
    // SIGTERM must also end the program with status 0.
    run.sendSignal (SIGTERM);
    EXPECT_EQ (run.waitForExit(), std::optional<int> (0));
}

TEST_F (AppEndToEnd, TheApplicationPutsOneWindowOnTheScreenOnce)
{
    // The watcher is started before the application, so every map event is recorded.
    mup::test::WindowMapWatch watch;
    ASSERT_TRUE (watch.watching());
    AppProcess run (app ({}), scratch);
    const auto window = windowId();
    ASSERT_FALSE (window.isEmpty()) << run.errors();
    // A first window replaced by a second one did so within a second of the start.
    juce::Thread::sleep (1500);

    const auto seen = watch.describe();
    const auto mapped = watch.mappedWindows();
    // Exactly one window was ever mapped, it is the one found, and it was mapped only once with
    // the expected title.
    ASSERT_EQ (mapped.size(), 1u) << seen;
    EXPECT_EQ (juce::String (mapped[0]), window) << seen;
    EXPECT_EQ (watch.events().size(), 1u) << seen;
    EXPECT_EQ (watch.events()[0].title, "MUP Chords") << seen;
    run.sendSignal (SIGINT);
    EXPECT_EQ (run.waitForExit(), std::optional<int> (0)) << run.errors();
}

TEST_F (AppEndToEnd, EveryTabShortcutSwitchesTheTabFromARealKey)
{
    AppProcess run (app ({}), scratch);
    auto window = windowId();
    ASSERT_FALSE (window.isEmpty()) << run.errors();

    // The tab buttons sit at the top of the window; the one in front is drawn in the accent colour.
    const auto tabStrip = [&window] {
        // The window id text is parsed as a number for the screen grab.
        const auto picture = mup::test::screenPictureOfWindow ((unsigned long) window.getLargeIntValue());
        // Keeps the top fourteenth of the window; the copy gives the strip pixels of its own. A
        // failed grab gives an invalid image.
        return picture.isValid() ? picture.getClippedImage ({ 0, 0, picture.getWidth(), picture.getHeight() / 14 }).createCopy()
                                 : juce::Image();
    };
    // Two images are the same only when their bounds and every pixel match, so two invalid images
    // compare equal.
    const auto same = [] (const juce::Image& a, const juce::Image& b) {
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    // Ctrl+1 ... Ctrl+8 as the key editor lists them: Scale, Palette, Sound, MIDI, Humanize,
    // Settings, About, FX. Under X11 Ctrl+2 to Ctrl+7 arrive as control characters and Ctrl+8 as DEL.
    // A tab switch paints within a moment, but a sanitizer build can take far longer: wait until
    // the strip has become `wanted` (or, with none, differs from `before` and shows more than the
    // blank of a window not painted yet) and holds still.
    const auto painted = [] (const juce::Image& image) {
        // An image counts as painted when any pixel differs from its top-left one, which a blank,
        // unpainted window fails.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y) != image.getPixelAt (0, 0))
                    return true;
        return false;
    };
    const auto stripOnceSettled = [&] (const juce::Image& before, const juce::Image* wanted) {
        // The 30-second limit is scaled so that slower builds get more time.
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) mup::test::scaledMs (30000);
        auto picture = tabStrip();
        // Grabs every 150 ms and returns once the strip has arrived and matches the previous grab;
        // on timeout it returns the last grab and leaves the failure to the caller's checks.
        while (juce::Time::getMillisecondCounter() < deadline)
        {
            juce::Thread::sleep (150);
            const auto next = tabStrip();
            const bool arrived = wanted != nullptr ? same (next, *wanted) : ! same (next, before) && painted (next);
            if (arrived && same (next, picture))
                return next;
            picture = next;
        }
        return picture;
    };

    std::vector<juce::Image> strips;
    for (int n = 1; n <= 8; ++n)
    {
        // For Ctrl+1 there is no earlier strip; the invalid image never matches a real grab, so
        // any painted strip counts as arrived.
        const auto before = n == 1 ? juce::Image() : strips.back();
        ASSERT_TRUE (sendKeys (window, { "ctrl+" + juce::String (n) }));
        strips.push_back (stripOnceSettled (before, nullptr));
        ASSERT_TRUE (strips.back().isValid()) << "Ctrl+" << n;
        // Each new strip must differ from every earlier one, so the eight shortcuts show eight
        // different tabs.
        for (int m = 1; m < n; ++m)
            EXPECT_FALSE (same (strips[(size_t) m - 1], strips.back())) << "Ctrl+" << n << " shows what Ctrl+" << m << " showed";
    }
    ASSERT_TRUE (sendKeys (window, { "ctrl+1" }));
    // Waits for the exact first strip to come back.
    EXPECT_TRUE (same (stripOnceSettled (strips.back(), &strips[0]), strips[0])) << "Ctrl+1 brings the Scale tab back as it was";

    run.sendSignal (SIGINT);
    EXPECT_EQ (run.waitForExit(), std::optional<int> (0)) << run.errors();
}

TEST_F (AppEndToEnd, AMediaKeyBoundInTheKeyBindingsFileDoesItsAction)
{
    // The framework's X11 layer alone drops the media keys; the application reads them itself.
    const auto keybinds = prefsFile().getSiblingFile ("keybinds.json");
    // The data folder may not exist yet, because no run has made it.
    keybinds.getParentDirectory().createDirectory();
    // Binds the portamento action to the play key; the result is seen as portamento_enabled in the
    // preferences.
    ASSERT_TRUE (keybinds.replaceWithText ("{\n  \"portamento\": \"play\"\n}\n"));

    AppProcess run (app ({}), scratch);
    auto window = windowId();
    ASSERT_FALSE (window.isEmpty()) << run.errors();
    ASSERT_TRUE (sendKeys (window, { "XF86AudioPlay" }));
    EXPECT_TRUE (waitFor ([] { return static_cast<bool> (readPrefs()["portamento_enabled"]); }))
        << prefsFile().loadFileAsString();
    run.sendSignal (SIGINT);
    EXPECT_EQ (run.waitForExit(), std::optional<int> (0)) << run.errors();
}

} // namespace mup::app::e2e
