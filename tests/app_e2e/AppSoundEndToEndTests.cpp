// MUP Chords heard from outside: the application plays into a private JACK server on the dummy
// driver, a client of the test records its output ports, and keys typed into its window must
// change what sounds. Checks look at the recording only: which pitches sound, and whether anything
// sounds at all.
#include "AppProcess.h"
#include "E2eSupport.h"
#include "JackCapture.h"
#include "PitchAnalysis.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <iostream>

namespace mup::app::e2e
{
using mup::test::rms;

namespace
{
// The fresh start plays C major with sevenths in Hold mode, each chord over its root just below it
// (the toolbar's Root Bass, the bass octave not locked). Degree I comes in its third inversion in
// octave 3, B3 C4 E4 G4, as the Scale tab shows.
const std::vector<int> kCMaj7 { 48, 59, 60, 64, 67 };
// G7 after that C chord: its first inversion, over the root G3.
const std::vector<int> kG7 { 55, 59, 62, 65, 67 };

constexpr double kSoundingRms = 0.02; // a held chord at the default volume is twenty times louder
constexpr double kSilentRms = 0.002;
// Limits on waits that bound a hang (they grow with MUP_TEST_TIME_SCALE): for the application to
// come up, and for a sound to settle or a reverb tail to die away, which take a second or two.
constexpr int kStartMs = 30000;
constexpr int kChangeMs = 30000;
// The server reports a late cycle a cycle or two after its sound was recorded.
constexpr std::size_t kXrunMarginSamples = 4096;

class AppSound : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = std::make_unique<JackServer> (scratch.getChildFile ("jackd"));
        if (! server->waitUntilReady (kStartMs))
            GTEST_SKIP() << "no JACK server could start here: " << server->errors();
        // The application finds the server through the environment it inherits.
        ::setenv ("JACK_DEFAULT_SERVER", server->name().toRawUTF8(), 1);

        capture = std::make_unique<JackCapture> (server->name());
        ASSERT_TRUE (capture->isOpen());
        startApplication();
        ASSERT_FALSE (window.isEmpty()) << (application->running() ? "" : "it ended without a window\n")
                                        << application->errors();
        ASSERT_TRUE (capture->connectOtherClients (kStartMs)) << application->errors();
    }

    void TearDown() override
    {
        if (application != nullptr && HasFailure())
            std::cerr << "The application " << (application->running() ? "was still running" : "had ended")
                      << "; its errors:\n"
                      << application->errors() << "\n";
        if (application != nullptr)
        {
            application->sendSignal (SIGTERM);
            application->waitForExit (5000);
        }
        application.reset();
        capture.reset();
        server.reset();
        ::unsetenv ("JACK_DEFAULT_SERVER");
        scratch.deleteRecursively();
    }

    void startApplication()
    {
        // One instance per data folder: the test's own HOME keeps any other MUP Chords out of its way.
        application = std::make_unique<AppProcess> (app ({}), scratch.getChildFile ("app"));
        // The first window the application shows may give way to another at once, so the window is
        // the one that takes the focus.
        waitFor (
            [this] {
                window = visibleWindowId();
                return ! application->running() || (window.isNotEmpty() && focusWindow (window));
            },
            kStartMs);
    }

    bool sounding() const { return rms (capture->latest (0.05)) > kSoundingRms; }
    bool silent() const { return rms (capture->latest (0.3)) < kSilentRms; }
    bool waitForSound() const
    {
        return waitFor ([this] { return sounding(); }, kChangeMs);
    }
    bool waitForSilence() const
    {
        return waitFor ([this] { return silent(); }, kChangeMs);
    }

    /** Whether the sound still has at least half its level after `seconds` more of recording, as
        a held note does and a released one with its reverb tail does not. */
    bool sustains (double seconds) const
    {
        const auto level = rms (capture->latest (0.3));
        const auto until = capture->recorded() + static_cast<std::size_t> (seconds * capture->sampleRate());
        waitFor ([&] { return capture->recorded() >= until; }, kChangeMs + static_cast<int> (seconds * 2000));
        return level > kSoundingRms && rms (capture->latest (0.3)) > level / 2;
    }

    /** Waits until the last second of the recording sounds the notes: the attack of a new chord
        and the reverb tail of the one before take a moment to pass, and a second with a click in
        it (a late audio cycle on a loaded machine) is not judged. The last result when the notes
        never sound. */
    ::testing::AssertionResult waitForNotes (const std::vector<int>& notes) const
    {
        const auto span = static_cast<std::size_t> (capture->sampleRate());
        auto result = ::testing::AssertionFailure() << "no clean second was recorded";
        waitFor (
            [&] {
                const auto end = capture->recorded();
                if (end < span || capture->lastXrunAt() + kXrunMarginSamples > end - span)
                    return false;
                result = soundsNotes (noteLevels (capture->samples (end - span, span), capture->sampleRate()), notes);
                return static_cast<bool> (result);
            },
            kChangeMs);
        return result << "\n(" << capture->xruns() << " xruns so far)";
    }

    juce::File scratch = juce::File::createTempFile ("mup-e2e-sound");
    std::unique_ptr<JackServer> server;
    std::unique_ptr<JackCapture> capture;
    std::unique_ptr<AppProcess> application;
    juce::String window;
};
} // namespace

TEST_F (AppSound, AHeldDigitSoundsItsChordOnTheServerUntilItIsLetGo)
{
    EXPECT_TRUE (silent()) << "nothing plays before a key";
    ASSERT_TRUE (keyDown (window, "1"));
    ASSERT_TRUE (waitForSound()) << application->errors();
    EXPECT_TRUE (waitForNotes (kCMaj7));
    EXPECT_TRUE (sustains (1.5)) << "still held, still sounding";
    ASSERT_TRUE (keyUp (window, "1"));
    EXPECT_TRUE (waitForSilence());

    // Another degree, other pitches: G7, led smoothly from the C chord that sounded (B3 C4 E4 G4
    // to B3 D4 F4 G4), not from the one the hidden Palette tab shows.
    ASSERT_TRUE (keyDown (window, "5"));
    ASSERT_TRUE (waitForSound());
    EXPECT_TRUE (waitForNotes (kG7));
    ASSERT_TRUE (keyUp (window, "5"));
    EXPECT_TRUE (waitForSilence());
}

TEST_F (AppSound, TheKeyStepsFollowAHeldChordAndTheNextOne)
{
    ASSERT_TRUE (keyDown (window, "1"));
    ASSERT_TRUE (waitForSound());
    ASSERT_TRUE (waitForNotes (kCMaj7));

    // C sharp major while the digit stays down: the held chord moves up and keeps sounding.
    ASSERT_TRUE (sendKeys (window, { "bracketright" }));
    EXPECT_TRUE (waitForNotes ({ 49, 60, 61, 65, 68 }));
    EXPECT_TRUE (sustains (1.0));
    ASSERT_TRUE (keyUp (window, "1"));
    EXPECT_TRUE (waitForSilence());

    // D major while nothing sounds, then degree I of it.
    ASSERT_TRUE (sendKeys (window, { "bracketright" }));
    ASSERT_TRUE (keyDown (window, "1"));
    ASSERT_TRUE (waitForSound());
    EXPECT_TRUE (waitForNotes ({ 50, 61, 62, 66, 69 }));

    // And back down to C sharp, still held.
    ASSERT_TRUE (sendKeys (window, { "bracketleft" }));
    EXPECT_TRUE (waitForNotes ({ 49, 60, 61, 65, 68 }));
    ASSERT_TRUE (keyUp (window, "1"));
    EXPECT_TRUE (waitForSilence());
}

TEST_F (AppSound, EscapeSilencesAHeldChordAndBringsItBack)
{
    ASSERT_TRUE (keyDown (window, "1"));
    ASSERT_TRUE (waitForSound());
    ASSERT_TRUE (sendKeys (window, { "Escape" }));
    EXPECT_TRUE (waitForSilence()) << "the digit is still down, yet nothing may sound";

    ASSERT_TRUE (sendKeys (window, { "Escape" }));
    EXPECT_TRUE (waitForSound());
    EXPECT_TRUE (waitForNotes (kCMaj7));
    ASSERT_TRUE (keyUp (window, "1"));
    EXPECT_TRUE (waitForSilence());
}

TEST_F (AppSound, ArrowsStepTheInversionOfTheHeldChord)
{
    ASSERT_TRUE (keyDown (window, "1"));
    ASSERT_TRUE (waitForSound());
    ASSERT_TRUE (waitForNotes (kCMaj7));

    // Up from the third inversion: root position an octave up, so B3 leaves the bottom for the top.
    ASSERT_TRUE (sendKeys (window, { "Right" }));
    EXPECT_TRUE (waitForNotes ({ 48, 60, 64, 67, 71 }));

    // Down twice: the second inversion, G3 at the bottom.
    ASSERT_TRUE (sendKeys (window, { "Left", "Left" }));
    EXPECT_TRUE (waitForNotes ({ 48, 55, 59, 60, 64 }));
    ASSERT_TRUE (keyUp (window, "1"));
    EXPECT_TRUE (waitForSilence());
}

TEST_F (AppSound, HoldModeReturnsToTheEarlierDigitWhenTheLaterOneIsLetGo)
{
    ASSERT_TRUE (keyDown (window, "1"));
    ASSERT_TRUE (waitForSound());
    ASSERT_TRUE (waitForNotes (kCMaj7));

    ASSERT_TRUE (keyDown (window, "3"));
    EXPECT_TRUE (waitForNotes ({ 52, 59, 62, 64, 67 })) << "E minor 7 while both digits are down";

    ASSERT_TRUE (keyUp (window, "3"));
    EXPECT_TRUE (waitForNotes (kCMaj7)) << "the C chord again while its digit is still down";
    EXPECT_TRUE (sustains (1.0));

    ASSERT_TRUE (keyUp (window, "1"));
    EXPECT_TRUE (waitForSilence());
}

TEST_F (AppSound, ToggleModeKeepsAChordAfterItsKeyAndTheSameDigitReleasesIt)
{
    // The toolbar's Toggle segment: the strip's controls are laid out from the right edge.
    juce::Rectangle<int> size;
    ASSERT_TRUE (waitFor (
        [&] {
            if (const auto current = visibleWindowId(); current.isNotEmpty())
                window = current;
            return ! (size = windowSize (window)).isEmpty();
        },
        kChangeMs))
        << "running: " << application->running() << "\n"
        << application->errors();
    ASSERT_TRUE (clickAt (window, { size.getWidth() - 483, 106 }));

    ASSERT_TRUE (sendKeys (window, { "1" }));
    ASSERT_TRUE (waitForSound());
    EXPECT_TRUE (waitForNotes (kCMaj7));
    EXPECT_TRUE (sustains (1.5)) << "the digit is up, yet the chord sounds on";

    // Another digit replaces the chord; the same digit again releases it.
    ASSERT_TRUE (sendKeys (window, { "5" }));
    EXPECT_TRUE (waitForNotes (kG7));
    ASSERT_TRUE (sendKeys (window, { "5" }));
    EXPECT_TRUE (waitForSilence());
}

} // namespace mup::app::e2e
