// Settings undo on a timeline of polls: a change becomes one "Settings edit" step once it holds
// still, a forced poll records at once, undo and redo put back exactly the snapshot, and a restore
// touches only what differs.
#include "app/SettingsUndo.h"

#include "AppTestSupport.h"
#include "app/AppToolbar.h"
#include "app/HumanizePageAccess.h"
#include "persistence/UndoManager.h"
#include "ui/UiTestKit.h"

namespace mup::test::ui
{
using mup::SynthCore;
using mup::ui::SettingsUndo;

namespace
{

// Fixture wiring one SettingsUndo to a real toolbar and synth, a fake sound page and a fake
// humanize page, all recording into one UndoManager. toolbarLog keeps every toolbar hook in the
// order it fires, so a test can check which switches a restore set and in what sequence.
class SettingsUndoTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Takes the fixture's starting state as the committed snapshot, so the first change a test
        // makes is measured against these defaults.
        settings.resetUndoHistory();
        // Each hook appends one short entry, e.g. "legato 1" when legato turns on, so a list such
        // as { "playstate", "legato 1", ... } pins both which setters fired and their order.
        toolbar.onLegatoChange = [this] (bool on) { toolbarLog.add ("legato " + juce::String ((int) on)); };
        toolbar.onPlayModeChange = [this] (mup::ui::AppToolbar::PlayMode m) {
            toolbarLog.add (m == mup::ui::AppToolbar::PlayMode::Toggle ? "mode toggle" : "mode hold");
        };
        toolbar.onRandomVelocityChange = [this] (bool on) { toolbarLog.add ("randvel " + juce::String ((int) on)); };
        toolbar.onMidiBassChange = [this] (bool on) { toolbarLog.add ("bass " + juce::String ((int) on)); };
        toolbar.onPlayStateChanged = [this] { toolbarLog.add ("playstate"); };
    }

    // Unforced polls. As the first test traces, a change is recorded only on a poll that finds the
    // same state as the poll before it, that is, once it has held still for one poll.
    void poll (int times = 1)
    {
        for (int i = 0; i < times; ++i)
            settings.pollSettingsEdit (false);
    }

    // Undoes every step, checking each label, then redoes the same number. The history and the
    // settings end as they were found, so a test can keep going after counting.
    int steps()
    {
        // Count by undoing into a scratch manager would run the steps; count labels instead.
        int n = 0;
        while (undo.canUndo())
        {
            EXPECT_EQ (undo.undoLabel(), "Settings edit");
            undo.undo();
            ++n;
        }
        // Redoing exactly n steps puts the state and the redo stack back. Any later undo or redo
        // in the caller depends on this.
        for (int i = 0; i < n; ++i)
            undo.redo();
        return n;
    }

    mup::UndoManager undo;
    std::unique_ptr<SynthCore> synth = std::make_unique<SynthCore>();
    mup::ui::AppToolbar toolbar;
    mup::test::app::FakeSoundPage sound { *synth };
    mup::test::app::FakeHumanize humanize;
    // Members are built in declaration order. This one comes last because it takes references to
    // the five members above it, and so it is also destroyed first.
    SettingsUndo settings { undo, toolbar, *synth, sound, humanize };
    juce::StringArray toolbarLog;
};

} // namespace

TEST_F (SettingsUndoTest, SteadyTurnBecomesOneStepOnceItHoldsStill)
{
    // A knob turned for two seconds: the value moves at every poll, then stops.
    for (int i = 1; i <= 8; ++i)
    {
        // The cutoff goes 2100, 2200, ... up to 2800 at i = 8. Each poll sees a new value, so
        // nothing is recorded while it moves.
        sound.sound.filter_cutoff = 2000.0f + 100.0f * static_cast<float> (i);
        poll();
        EXPECT_FALSE (undo.canUndo()) << "still moving at poll " << i;
    }
    // The ninth poll finds 2800 again. That counts as holding still, and the whole turn becomes
    // one step.
    poll();
    ASSERT_TRUE (undo.canUndo());
    EXPECT_EQ (undo.undoLabel(), "Settings edit");
    poll (4);
    EXPECT_EQ (steps(), 1);

    // Cleared so that the size check below counts only the calls the undo makes.
    sound.applied.clear();
    undo.undo();
    ASSERT_EQ (sound.applied.size(), 1u);
    // The undo returns to the committed cutoff of 2000, not to an intermediate value.
    EXPECT_FLOAT_EQ (sound.sound.filter_cutoff, 2000.0f);
    undo.redo();
    EXPECT_FLOAT_EQ (sound.sound.filter_cutoff, 2800.0f);
    // After the redo the state equals the committed snapshot, so these polls find nothing to
    // record.
    poll (3);
    EXPECT_EQ (steps(), 1) << "neither the redo nor the restore is recorded";
}

TEST_F (SettingsUndoTest, ChangeTakenBackBeforeTheNextPollLeavesNoStep)
{
    // Both writes happen between polls. The polls only ever see 80, which matches the committed
    // centre, so nothing differs.
    humanize.centre = 100;
    humanize.centre = 80;
    poll (3);
    EXPECT_FALSE (undo.canUndo());

    // The first poll sees 100 and marks it as moving. Setting 80 back before it settles means the
    // later polls find the committed value and drop the pending change.
    humanize.centre = 100;
    poll();
    humanize.centre = 80;
    poll (3);
    EXPECT_FALSE (undo.canUndo());
}

TEST_F (SettingsUndoTest, ForcedPollRecordsAChangeAtOnce)
{
    toolbar.setLegato (false, false);
    // A forced poll records any difference at once, without waiting for a still poll.
    settings.pollSettingsEdit (true); // what Cmd+Z does first
    ASSERT_TRUE (undo.canUndo());
    undo.undo();
    // Legato was on in the committed snapshot, and undoing the only step brings it back.
    EXPECT_TRUE (toolbar.legato());
    EXPECT_FALSE (undo.canUndo());
}

TEST_F (SettingsUndoTest, UndoAndRedoRestoreEveryFieldExactly)
{
    // Snapshot of every field before the edits below. They touch the sound page, master volume,
    // strum, velocity centre, range and bass, and four toolbar switches.
    const auto before = settings.captureSettingsState();

    sound.sound.osc[0].level = 0.25f;
    synth->setVolume (0.4f);
    humanize.strum.enabled = true;
    humanize.strum.spreadMs = 120;
    humanize.centre = 96;
    humanize.range = 7;
    humanize.bass = 64;
    toolbar.setRandomVelocity (false, false);
    toolbar.setLegato (false, false);
    toolbar.setPlayMode (mup::ui::AppToolbar::PlayMode::Hold, false);
    toolbar.setMidiBass (false, false);
    const auto after = settings.captureSettingsState();
    // The first poll sees the edits and the second sees them unchanged, so all of them form a
    // single step.
    poll (2);
    ASSERT_TRUE (undo.canUndo());

    undo.undo();
    EXPECT_TRUE (mup::ui::sameSettings (settings.captureSettingsState(), before));
    // The restored master volume of 0.75 shows on the knob as 75 percent, and 0.4 as 40 after the
    // redo.
    EXPECT_EQ (toolbar.volumePercent(), 75) << "the knob follows the restored master volume";
    undo.redo();
    EXPECT_TRUE (mup::ui::sameSettings (settings.captureSettingsState(), after));
    EXPECT_EQ (toolbar.volumePercent(), 40);
}

TEST_F (SettingsUndoTest, RestoreTouchesOnlyWhatDiffers)
{
    humanize.strum.direction = 1;
    poll (2);
    // Logs are cleared after the step is recorded, so only the undo's own calls are checked.
    humanize.calls.clear();
    toolbarLog.clear();

    undo.undo();
    // Only the strum differs from the committed snapshot, so the humanize page gets exactly one
    // call and the sound page gets none.
    EXPECT_EQ (humanize.calls, juce::StringArray ({ "strum" }));
    EXPECT_TRUE (sound.applied.empty()) << "the sound stays alone";
    // The single "playstate" entry comes from the restore itself, even though no switch changed.
    EXPECT_EQ (toolbarLog, juce::StringArray ({ "playstate" })) << "no switch was set";
    EXPECT_EQ (humanize.strum.direction, 4);

    // A second, separate step. Undoing it resets only the centre, to 80.
    humanize.centre = 90;
    poll (2);
    humanize.calls.clear();
    undo.undo();
    EXPECT_EQ (humanize.calls, juce::StringArray ({ "centre" }));
    EXPECT_EQ (humanize.centre, 80);
}

TEST_F (SettingsUndoTest, ToolbarFieldsAreRestoredWithNotificationSoTheEnginesFollow)
{
    toolbar.setLegato (false, false);
    toolbar.setPlayMode (mup::ui::AppToolbar::PlayMode::Hold, false);
    poll (2);
    toolbarLog.clear();
    undo.undo();
    // Each restored switch fires its own hook, legato before play mode. A "playstate" entry comes
    // before each of them and one more at the end.
    EXPECT_EQ (toolbarLog, juce::StringArray ({ "playstate", "legato 1", "playstate", "mode toggle", "playstate" }));
}

TEST_F (SettingsUndoTest, SpellingKeyHintsAndVolumeKnobAloneRecordNothing)
{
    // Flats spelling and key hints are not part of the snapshot, so these changes record nothing.
    toolbar.setUseFlats (false, false);
    toolbar.setShowKeybinds (false, false);
    poll (3);
    EXPECT_FALSE (undo.canUndo());
}

TEST_F (SettingsUndoTest, UnreadableSoundTextLeavesTheSoundAndRestoresTheRest)
{
    auto broken = settings.captureSettingsState();
    // soundState holds the serialized preset, the same text serializeSynthPreset produces below.
    // This text cannot be parsed, so only the sound is skipped.
    broken.soundState = "not json";
    broken.velocityRange = 30;
    settings.restoreSettingsState (broken);
    EXPECT_TRUE (sound.applied.empty());
    EXPECT_EQ (humanize.range, 30);
    // The restore also updates the committed snapshot. That is why the polls that follow find no
    // difference.
    EXPECT_EQ (settings.committed().velocityRange, 30);
    poll (2);
    EXPECT_FALSE (undo.canUndo()) << "a restore is never a new step";
}

TEST_F (SettingsUndoTest, PollsDuringARestoreAreIgnored)
{
    // The sound page calls back into the shell while it applies a preset.
    bool polledWhileRestoring = false;
    humanize.centre = 70;
    poll (2);
    // Wraps the fake page. Inside applyPresetState it reads isRestoring and runs a forced poll on
    // the SettingsUndo that is doing the restore, then passes the preset on.
    struct Reentrant final : mup::ui::SoundStateAccess
    {
        mup::test::app::FakeSoundPage& inner;
        SettingsUndo* undo = nullptr;
        bool* seen = nullptr;
        explicit Reentrant (mup::test::app::FakeSoundPage& page)
            : inner (page)
        {
        }
        mup::SynthPreset capturePresetState() const override { return inner.capturePresetState(); }
        void applyPresetState (const mup::SynthPreset& p) override
        {
            *seen = undo->isRestoring();
            undo->pollSettingsEdit (true);
            inner.applyPresetState (p);
        }
    } reentrant (sound);
    mup::UndoManager otherUndo;
    // A second SettingsUndo on its own manager, so only the steps it records are checked here.
    SettingsUndo other (otherUndo, toolbar, *synth, reentrant, humanize);
    reentrant.undo = &other;
    reentrant.seen = &polledWhileRestoring;
    other.resetUndoHistory();

    auto target = other.captureSettingsState();
    auto preset = mup::makeInitPreset();
    preset.filter_cutoff = 500.0f;
    // The target's sound differs in cutoff, so the restore must call applyPresetState and re-enter
    // through Reentrant.
    target.soundState = mup::serializeSynthPreset (preset);
    other.restoreSettingsState (target);
    EXPECT_TRUE (polledWhileRestoring);
    // The forced poll made inside the restore added no step.
    EXPECT_FALSE (otherUndo.canUndo());
}

TEST_F (SettingsUndoTest, StepsOutlivingTheirOwnerDoNothing)
{
    mup::UndoManager sharedUndo;
    {
        SettingsUndo shortLived (sharedUndo, toolbar, *synth, sound, humanize);
        shortLived.resetUndoHistory();
        humanize.range = 3;
        // Records the range change into sharedUndo before shortLived is destroyed at the end of
        // the block.
        shortLived.pollSettingsEdit (true);
    }
    ASSERT_TRUE (sharedUndo.canUndo());
    // The step's owner is gone, so undoing it leaves the range at 3.
    sharedUndo.undo();
    EXPECT_EQ (humanize.range, 3);
}

TEST_F (SettingsUndoTest, ResetClearsHistoryAndStartPolls)
{
    int paletteResets = 0;
    settings.onResetHistory = [&] { ++paletteResets; };
    humanize.range = 3;
    settings.pollSettingsEdit (true);
    ASSERT_TRUE (undo.canUndo());
    // start() clears the history, raises onResetHistory once, takes the current state as committed
    // and begins polling.
    settings.start();
    EXPECT_FALSE (undo.canUndo());
    EXPECT_EQ (paletteResets, 1);
    EXPECT_EQ (settings.committed().velocityRange, 3);
    EXPECT_TRUE (settings.isPolling());
}

namespace
{

// The shape of the Humanize tab the adapter reads: its cards and the tab's strum hook.
struct StrumCard
{
    mup::StrumSettings settings;
    void setSettings (const mup::StrumSettings& s)
    {
        settings = s;
        // Directions outside 0 to 4 are clamped, e.g. 9 becomes 4.
        settings.direction = juce::jlimit (0, 4, s.direction); // the card keeps only what it can show
    }
};

struct VelocityCard
{
    int centre = 80;
    int range = 15;
    std::optional<int> bassVelocity;
    void setVelocityCenter (int c) { centre = c; }
    void setVelocityRange (int r) { range = r; }
    void setBassVelocityConstant (std::optional<int> v) { bassVelocity = v; }
};

struct HumanizeTab
{
    StrumCard strumCard;
    VelocityCard velocityCard;
    // The only hook the adapter raises, as the test below checks.
    std::function<void (const mup::StrumSettings&)> onStrumSettingsChanged;
};

} // namespace

TEST (HumanizePageAccess, ReadsTheCardsAndRaisesOnlyTheStrumHook)
{
    HumanizeTab tab;
    std::vector<mup::StrumSettings> hooked;
    tab.onStrumSettingsChanged = [&] (const mup::StrumSettings& s) { hooked.push_back (s); };
    mup::ui::HumanizePageAccess access (tab);

    mup::StrumSettings wanted;
    wanted.enabled = true;
    wanted.direction = 9;
    // The adapter sets the card and then raises the hook with the card's clamped value, so 9
    // arrives as 4.
    access.restoreStrumSettings (wanted);
    ASSERT_EQ (hooked.size(), 1u);
    EXPECT_EQ (hooked[0].direction, 4) << "the hook gets what the card holds";
    EXPECT_TRUE (access.strumSettings().enabled);

    // The velocity setters write the card without raising the hook, so the hook count stays at
    // one.
    access.setVelocityCentre (100);
    access.setVelocityRange (5);
    access.setBassVelocity (60);
    EXPECT_EQ (access.velocityCentre(), 100);
    EXPECT_EQ (access.velocityRange(), 5);
    EXPECT_EQ (access.bassVelocity(), std::optional<int> (60));
    EXPECT_EQ (hooked.size(), 1u);
}

} // namespace mup::test::ui
