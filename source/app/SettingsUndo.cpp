/*
 * Keeps two snapshots: the committed one, which the last undo step ends in, and the pending one,
 * which the last poll saw. Each fresh capture is compared against both to decide when an edit has
 * settled. A settled or forced change becomes one undo step whose closures restore the after or
 * before snapshot through restoreSettingsState. That restore applies only the fields that differ
 * and then re-commits what the pages show. Steps reach the owner through a weak pointer, and a
 * guard keeps the poll from recording a restore as an edit.
 */
#include "app/SettingsUndo.h"

#include "app/AppToolbar.h"
#include "app/SoundStateAccess.h"
#include "persistence/UndoManager.h"
#include "synth/SynthCore.h"

namespace mup::ui
{

bool sameStrumSettings (const mup::StrumSettings& a, const mup::StrumSettings& b)
{
    return a.enabled == b.enabled && a.spreadMs == b.spreadMs && a.jitterMs == b.jitterMs
           && a.direction == b.direction && a.bassMode == b.bassMode && a.scope == b.scope;
}

bool sameSettings (const SettingsState& a, const SettingsState& b)
{
    // The sound text is the long field: std::string compares lengths before bytes.
    return a.soundState == b.soundState && sameStrumSettings (a.strum, b.strum) && a.velocityCenter == b.velocityCenter
           && a.velocityRange == b.velocityRange && a.bassVelocity == b.bassVelocity
           && a.randomVelocity == b.randomVelocity && a.legato == b.legato && a.playMode == b.playMode
           && a.midiBass == b.midiBass;
}

SettingsUndo::SettingsUndo (mup::UndoManager& undoManager, AppToolbar& owner, SynthCore& synthCore,
                            SoundStateAccess& soundPage, HumanizeAccess& humanizePage)
    : undo (undoManager)
    , toolbar (owner)
    , synth (synthCore)
    , sound (soundPage)
    , humanize (humanizePage)
{
    // Timer polls are never forced, so a step is recorded only after a change has held still
    // between two polls.
    pollTimer.tick = [this] { pollSettingsEdit (false); };
}

SettingsUndo::~SettingsUndo()
{
    pollTimer.stopTimer();
    // Steps still held by the undo manager find no owner any more and do nothing.
    *self = nullptr;
}

SettingsState SettingsUndo::captureSettingsState() const
{
    SettingsState state;
    // The sound is kept as serialized preset text, so it is compared and restored as one string.
    state.soundState = mup::serializeSynthPreset (sound.capturePresetState());
    state.strum = humanize.strumSettings();
    state.velocityCenter = humanize.velocityCentre();
    state.velocityRange = humanize.velocityRange();
    state.bassVelocity = humanize.bassVelocity();
    state.randomVelocity = toolbar.randomVelocity();
    state.legato = toolbar.legato();
    state.playMode = toolbar.playMode();
    state.midiBass = toolbar.midiBass();
    return state;
}

void SettingsUndo::pollSettingsEdit (bool force)
{
    // restoreSettingsState changes the very fields captured here, and a poll during it would
    // record the restore as a new edit.
    if (restoringSettings)
        return;

    auto current = captureSettingsState();
    // No difference from the last step, including an edit moved back to the committed values by
    // hand: nothing is recorded and only pending follows.
    if (sameSettings (current, committedSettings))
    {
        pendingSettings = std::move (current);
        return;
    }
    // With 250 ms polls, a slider dragged from 0 to 600 ms differs from pending at the 250 and 500
    // polls and matches it at 750, so one step covers the whole drag.
    if (! force && ! sameSettings (current, pendingSettings))
    {
        pendingSettings = std::move (current); // still moving
        return;
    }

    // committedSettings is moved from and reassigned just below, so before takes the old snapshot
    // without a copy.
    auto before = std::make_shared<const SettingsState> (std::move (committedSettings));
    auto after = std::make_shared<const SettingsState> (current);
    // Every copy of the do closure shares this flag, so once cleared it stays cleared and each
    // later redo restores the after snapshot.
    auto firstRun = std::make_shared<bool> (true);
    committedSettings = current;
    pendingSettings = std::move (current);

    std::weak_ptr<SettingsUndo*> owner = self;
    undo.do_ (
        [owner, after, firstRun] {
            // The first run only records: the change is already in effect.
            if (*firstRun)
            {
                *firstRun = false;
                return;
            }
            // The step holds only a weak pointer and acts only while the SettingsUndo exists,
            // since its destructor nulls the pointee.
            if (const auto o = owner.lock(); o != nullptr && *o != nullptr)
                (*o)->restoreSettingsState (*after);
        },
        [owner, before] {
            if (const auto o = owner.lock(); o != nullptr && *o != nullptr)
                (*o)->restoreSettingsState (*before);
        },
        kStepLabel);
}

void SettingsUndo::restoreSettingsState (const SettingsState& target)
{
    // The guard stays set until return, so any poll reached while the pages change exits early.
    const juce::ScopedValueSetter<bool> guard (restoringSettings, true);
    const auto current = captureSettingsState();

    if (target.soundState != current.soundState)
    {
        mup::SynthPreset preset;
        // If the text fails to parse, the sound is left as it is, and the re-capture below commits
        // that sound instead of the target.
        if (mup::deserializeSynthPreset (target.soundState, preset))
        {
            sound.applyPresetState (preset);
            // Applying a preset changes the synth's volume and mute, so the toolbar is brought in
            // line; a volume of 0.8 shows as 80 percent.
            toolbar.setVolumePercent (juce::roundToInt (synth.volume * 100.0f), false);
            toolbar.setMuted (synth.muted);
        }
    }

    if (! sameStrumSettings (target.strum, current.strum))
        humanize.restoreStrumSettings (target.strum);

    if (target.velocityCenter != current.velocityCenter)
        humanize.setVelocityCentre (target.velocityCenter);
    if (target.velocityRange != current.velocityRange)
        humanize.setVelocityRange (target.velocityRange);
    if (target.bassVelocity != current.bassVelocity)
        humanize.setBassVelocity (target.bassVelocity);

    // With notification, so the toolbar's callbacks carry each change on to the engines.
    if (target.randomVelocity != current.randomVelocity)
        toolbar.setRandomVelocity (target.randomVelocity, true);
    if (target.legato != current.legato)
        toolbar.setLegato (target.legato, true);
    if (target.playMode != current.playMode)
        toolbar.setPlayMode (target.playMode, true);
    if (target.midiBass != current.midiBass)
        toolbar.setMidiBass (target.midiBass, true);

    toolbar.showPlayState();

    // The state is re-captured instead of copied from the target, so committed and pending hold
    // what the pages now show and the next poll finds nothing to record.
    committedSettings = captureSettingsState();
    pendingSettings = committedSettings;
}

void SettingsUndo::resetUndoHistory()
{
    undo.clear();
    if (onResetHistory)
        onResetHistory();
    // Committing the current settings after the clear keeps a difference that already existed from
    // becoming a step.
    committedSettings = captureSettingsState();
    pendingSettings = committedSettings;
}

void SettingsUndo::start()
{
    resetUndoHistory();
    pollTimer.startTimer (kPollIntervalMs);
}

void SettingsUndo::stop()
{
    pollTimer.stopTimer();
}

bool SettingsUndo::isPolling() const
{
    return pollTimer.isTimerRunning();
}

} // namespace mup::ui
