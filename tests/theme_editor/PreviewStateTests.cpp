// The preview state and its keys: what the instrument views show after each key.
#include "EditorTestSupport.h"

namespace mup::test
{
namespace wp = mup::widget_preview;

namespace
{

// Fixture holding the preview widgets and a fresh state. SetUp applies the state once, so the
// widgets show it before any key is pressed.
class PreviewState : public EditorTest
{
protected:
    PreviewWidgets widgets;
    wp::PreviewState state;

    void SetUp() override
    {
        EditorTest::SetUp();
        wp::applyState (widgets.targets(), state);
    }

    // Sends a key to all of the fixture's widgets. The theme keys act only when a step callback is
    // passed.
    wp::KeyResult press (const juce::KeyPress& k, std::function<void (int)> step = {})
    {
        return wp::handleKeyPress (k, widgets.targets(), state, step);
    }
};

} // namespace

TEST_F (PreviewState, StartsInCMajorWithTheTriadAboveMiddleOctave)
{
    EXPECT_EQ (wp::scaleStatusLine (state), "C Major");
    // Start note 48 with 24 keys covers two octaves, and the C major triad sits in the upper one,
    // at 60, 64 and 67.
    EXPECT_EQ (widgets.piano.startMidi, 48);
    EXPECT_EQ (widgets.piano.numKeys, 24);
    EXPECT_EQ (widgets.highlighted(), (std::vector<int> { 60, 64, 67 }));
    EXPECT_EQ (widgets.piano.getScalePcs(), (std::unordered_set<int> { 0, 2, 4, 5, 7, 9, 11 }));
    EXPECT_EQ (wp::presetNoteNames (state), (juce::StringArray { "C4", "E4", "G4" }));

    for (auto& cell : widgets.cells)
    {
        EXPECT_EQ (cell->getRoot(), "C");
        EXPECT_EQ (cell->getQuality(), "M");
    }
    EXPECT_EQ (widgets.fretboard.getShape(), wp::chordPresets()[0].shape);
    // The chord box starts with orientation 1 and the neck with 0.
    EXPECT_EQ (widgets.fret5.getViewOptions().orientation, 1);
    EXPECT_EQ (widgets.fretboard.getViewOptions().orientation, 0);
}

TEST_F (PreviewState, OctaveKeysStayInsideTheKeyboard)
{
    struct Case
    {
        int start;
        int code;
        int expected;
        const char* status;
    };
    // The start note moves by 12 and stays between 0 and 108: from 12 down it reaches 0, while 0
    // and 108 stay put. The status names the direction even when the note did not move.
    const Case cases[] = {
        { 12, juce::KeyPress::leftKey, 0, "Octave down" },
        { 0, juce::KeyPress::leftKey, 0, "Octave down" },
        { 48, juce::KeyPress::leftKey, 36, "Octave down" },
        { 84, juce::KeyPress::rightKey, 96, "Octave up" },
        { 96, juce::KeyPress::rightKey, 108, "Octave up" },
        { 108, juce::KeyPress::rightKey, 108, "Octave up" },
    };
    for (const auto& c : cases)
    {
        state.startNote = c.start;
        const auto result = press (key (c.code));
        EXPECT_TRUE (result.handled);
        EXPECT_EQ (result.status, c.status);
        EXPECT_EQ (state.startNote, c.expected) << "from " << c.start;
        EXPECT_EQ (widgets.piano.startMidi, c.expected);
    }
}

TEST_F (PreviewState, KeyScaleAndInversionCycle)
{
    // Twelve presses bring the key back to C. Each status repeats the scale line as it is after
    // that press.
    for (int i = 1; i <= 12; ++i)
    {
        const auto result = press (key ('k'));
        EXPECT_EQ (result.status, "Key: " + wp::scaleStatusLine (state));
    }
    EXPECT_EQ (wp::scaleStatusLine (state), "C Major");

    // Upper and lower case both step forward through the three scales and back to Major.
    EXPECT_EQ (press (key ('S')).status, "Scale: C Natural Minor");
    EXPECT_EQ (press (key ('s')).status, "Scale: C Harmonic Minor");
    EXPECT_EQ (press (key ('S')).status, "Scale: C Major");

    // Inversion 1 lifts the lowest note an octave (60 becomes 72). Case does not matter, and after
    // 2 the next press wraps to 0.
    EXPECT_EQ (press (key ('I')).status, "Inversion 1");
    EXPECT_EQ (widgets.highlighted(), (std::vector<int> { 64, 67, 72 }));
    EXPECT_EQ (wp::presetNoteNames (state), (juce::StringArray { "E4", "G4", "C5" }));
    EXPECT_EQ (press (key ('I')).status, "Inversion 2");
    EXPECT_EQ (press (key ('i')).status, "Inversion 0");
    EXPECT_EQ (widgets.highlighted(), (std::vector<int> { 60, 64, 67 }));
}

TEST_F (PreviewState, DegreeKeysHighlightTheDiatonicTriads)
{
    // Degree 5 in C major is G, B and D (67, 71, 74); degree 2 is D, F and A (62, 65, 69).
    EXPECT_EQ (press (key ('5')).status, "Degree 5");
    EXPECT_EQ (widgets.highlighted(), (std::vector<int> { 67, 71, 74 }));
    EXPECT_EQ (press (key (juce::KeyPress::numberPad2)).status, "Degree 2");
    EXPECT_EQ (widgets.highlighted(), (std::vector<int> { 62, 65, 69 }));

    // Only degrees 1 to 7 are keys, on the main row and on the number pad. 8 and 0 are passed on.
    EXPECT_FALSE (press (key ('8')).handled);
    EXPECT_FALSE (press (key (juce::KeyPress::numberPad8)).handled);
    EXPECT_FALSE (press (key ('0')).handled);

    EXPECT_EQ (press (key ('c')).status, "Cleared highlights");
    EXPECT_TRUE (widgets.highlighted().empty());
}

TEST_F (PreviewState, ThemeKeysNeedACallback)
{
    // Without a callback the theme keys are not handled.
    EXPECT_FALSE (press (key (']')).handled);
    EXPECT_FALSE (press (key ('[')).handled);

    std::vector<int> steps;
    const auto step = [&steps] (int s) { steps.push_back (s); };
    EXPECT_EQ (press (key (']'), step).status, "Theme: next");
    EXPECT_EQ (press (key ('['), step).status, "Theme: previous");
    // ] steps the theme by +1 and [ by -1.
    EXPECT_EQ (steps, (std::vector<int> { 1, -1 }));
}

TEST_F (PreviewState, OrientationKeysAskForANewLayout)
{
    // Plain o turns the 12-fret neck when it is present.
    auto result = press (key ('o'));
    EXPECT_TRUE (result.needsRelayout);
    EXPECT_EQ (result.status, "12-fret: vertical");
    EXPECT_EQ (widgets.fretboard.getViewOptions().orientation, 1);

    // Shift+O turns the chord box into a tab even though the neck is there.
    result = press (key ('O', juce::ModifierKeys::shiftModifier));
    EXPECT_TRUE (result.needsRelayout);
    EXPECT_EQ (result.status, "5-fret tab: horizontal");
    EXPECT_EQ (widgets.fret5.getViewOptions().orientation, 0);
    EXPECT_EQ (widgets.fretboard.getViewOptions().orientation, 1);

    // Without a neck, plain O turns the box.
    wp::PreviewTargets boxOnly { nullptr, nullptr, &widgets.fret5, nullptr, {} };
    // With only the box given, plain o turns the box instead.
    result = wp::handleKeyPress (key ('o'), boxOnly, state, {});
    EXPECT_EQ (result.status, "5-fret tab: vertical");

    // Nothing to turn: not handled.
    EXPECT_FALSE (wp::handleKeyPress (key ('o'), {}, state, {}).handled);
}

TEST_F (PreviewState, MirrorLabelsAndPresetsReachTheFretViews)
{
    EXPECT_EQ (press (key ('m')).status, "Mirror on");
    // Mirroring reaches all three fret views at once, and the next press, here in upper case,
    // turns it off.
    for (const auto options : { widgets.fretboard.getViewOptions(), widgets.fret5.getViewOptions(), widgets.mini.getViewOptions() })
        EXPECT_EQ (options.mirrored, 1);
    EXPECT_EQ (press (key ('M')).status, "Mirror off");

    EXPECT_EQ (press (key ('n')).status, "Dot labels: note");
    EXPECT_EQ (widgets.fretboard.getMode(), "note");
    EXPECT_EQ (widgets.mini.getMode(), "note");

    // Down steps back through the five presets with wrap, so from 0 it reaches index 4. Up steps
    // forward, from 4 back to 0 and from 0 on to A minor. The chord cells follow the voicing's
    // root and quality.
    EXPECT_EQ (press (key (juce::KeyPress::downKey)).status, "Voicing: D minor");
    EXPECT_EQ (widgets.fretboard.getShape(), wp::chordPresets()[4].shape);
    EXPECT_EQ (widgets.cells[0]->getRoot(), "D");
    EXPECT_EQ (widgets.cells[0]->getQuality(), "m");
    EXPECT_EQ (press (key (juce::KeyPress::upKey)).status, "Voicing: C Major");
    EXPECT_EQ (state.presetIndex, 0);
    EXPECT_EQ (press (key (juce::KeyPress::upKey)).status, "Voicing: A minor");
    EXPECT_EQ (widgets.fretboard.getRootPc(), 9);

    // Keys that need the neck are not handled without it.
    wp::PreviewTargets pianoOnly { &widgets.piano, nullptr, nullptr, nullptr, {} };
    // Labels, voicings and mirror act on the neck, so with only the piano these keys are passed
    // on.
    EXPECT_FALSE (wp::handleKeyPress (key ('n'), pianoOnly, state, {}).handled);
    EXPECT_FALSE (wp::handleKeyPress (key (juce::KeyPress::upKey), pianoOnly, state, {}).handled);
    EXPECT_FALSE (wp::handleKeyPress (key ('m'), pianoOnly, state, {}).handled);
}

TEST_F (PreviewState, LoadPresetIgnoresIndicesOutsideTheList)
{
    // Preset 3 has root pitch class 5. Indices 5 and -1 fall outside the five presets and leave
    // the state as it was.
    wp::loadPreset (state, 3);
    EXPECT_EQ (state.presetIndex, 3);
    EXPECT_EQ (state.shapeRootPc, 5);
    wp::loadPreset (state, 5);
    wp::loadPreset (state, -1);
    EXPECT_EQ (state.presetIndex, 3);
}

TEST_F (PreviewState, AbsentTargetsAreSkipped)
{
    // Default targets hold no widgets. Keys that only change the state are still handled and
    // report their status.
    wp::PreviewTargets none;
    EXPECT_NO_FATAL_FAILURE (wp::applyState (none, state));
    EXPECT_EQ (wp::handleKeyPress (key ('c'), none, state, {}).status, "Cleared highlights");
    EXPECT_EQ (wp::handleKeyPress (key ('3'), none, state, {}).status, "Degree 3");
}

TEST_F (PreviewState, ShortcutRowsMatchTheKeysHandled)
{
    const auto rows = wp::shortcutList();
    // The first row is the clear key and the last pairs the two theme keys.
    ASSERT_EQ (rows.size(), 11u);
    EXPECT_EQ (rows.front().first, "C");
    EXPECT_EQ (rows.back().first, "[ / ]");
}

} // namespace mup::test
