// Undo of the sound and the playing settings without any page knowing about undo: a snapshot of
// all of them every 250 ms, and once a change has stayed still from one poll to the next, one
// "Settings edit" step on the shared undo manager. Undoing or redoing a step puts the whole
// snapshot back into the pages and the toolbar. Note spelling, key hints, key and scale and the
// Settings page are not part of it. Message thread only.
#pragma once

#include "midi/ChordStrummer.h"
#include "persistence/SynthPresets.h"
#include "synth/dsp/DspTypes.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace mup
{
class SynthCore;

class UndoManager;
} // namespace mup

namespace mup::ui
{

class AppToolbar;
class SoundStateAccess;

/** What the undo needs of the Humanize tab's strum and velocity cards. */
class HumanizeAccess
{
public:
    virtual ~HumanizeAccess() = default;
    virtual mup::StrumSettings strumSettings() const = 0;
    /** Shows the settings on the strum card without notification, then raises the tab's
        strum-settings hook, so the strum scheduler and the preferences follow. */
    virtual void restoreStrumSettings (const mup::StrumSettings& settings) = 0;
    virtual int velocityCentre() const = 0;
    virtual int velocityRange() const = 0;
    virtual std::optional<int> bassVelocity() const = 0;
    // These set the velocity card without notification and raise no hook.
    virtual void setVelocityCentre (int centre) = 0;
    virtual void setVelocityRange (int range) = 0;
    virtual void setBassVelocity (std::optional<int> velocity) = 0;
};

struct SettingsState
{
    std::string soundState;
    mup::StrumSettings strum;
    int velocityCenter = 0;
    int velocityRange = 0;
    std::optional<int> bassVelocity;
    bool randomVelocity = false;
    bool legato = false;
    mup::dsp::PlaybackMode playMode = mup::dsp::PlaybackMode::Toggle;
    bool midiBass = true;
};

bool sameStrumSettings (const mup::StrumSettings& a, const mup::StrumSettings& b);
bool sameSettings (const SettingsState& a, const SettingsState& b);

class SettingsUndo
{
public:
    static constexpr int kPollIntervalMs = 250;
    static constexpr const char* kStepLabel = "Settings edit";

    SettingsUndo (mup::UndoManager& undoManager, AppToolbar& toolbar, SynthCore& synth, SoundStateAccess& sound,
                  HumanizeAccess& humanize);
    ~SettingsUndo();

    /** Called by resetUndoHistory after the undo manager is cleared (the Palette tab's reset). */
    std::function<void()> onResetHistory;

    SettingsState captureSettingsState() const;

    /** One poll: records a step once a change has held still for a poll, or at once when forced
        (right before an undo or a redo). Nothing while a snapshot is being restored. */
    void pollSettingsEdit (bool force);

    /** Puts a snapshot back, touching only what differs; never recorded as a step. */
    void restoreSettingsState (const SettingsState& state);

    /** Empties the undo manager, then takes the current settings as committed. */
    void resetUndoHistory();

    /** resetUndoHistory, then polls every 250 ms until stopped or destroyed. */
    void start();
    void stop();
    bool isPolling() const;

    const SettingsState& committed() const { return committedSettings; }
    const SettingsState& pending() const { return pendingSettings; }
    bool isRestoring() const { return restoringSettings; }

private:
    class PollTimer final : public juce::Timer
    {
    public:
        std::function<void()> tick;
        void timerCallback() override
        {
            if (tick)
                tick();
        }
    };

    mup::UndoManager& undo;
    AppToolbar& toolbar;
    SynthCore& synth;
    SoundStateAccess& sound;
    HumanizeAccess& humanize;
    SettingsState committedSettings;
    SettingsState pendingSettings;
    bool restoringSettings = false;
    PollTimer pollTimer;
    std::shared_ptr<SettingsUndo*> self = std::make_shared<SettingsUndo*> (this);
};

} // namespace mup::ui
