/*
 * Lays out and drives the shell's toolbar in three rows: the page selector; the volume knob, five
 * play switches and the play mode; and a slot for whichever hosted key bar is shown. User edits
 * reach the on...Change callbacks from the controls' handlers. The setters change a control
 * without notification and call its callback only when notify is true and the value changed. The
 * updating flag, raised around the toolbar's own control changes, keeps those handlers from
 * reporting such changes as user edits. Root Bass and play-mode changes also fire
 * onPlayStateChanged, with or without notify.
 */
#include "app/detail/ShellToolbar.h"

#include "persistence/KeybindMap.h"
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"

#include <cmath>

namespace mup::app
{
namespace
{
constexpr int kMargin = 12;
constexpr int kRowHeight = 36;
constexpr int kGap = 12;
constexpr int kKnobSize = 56;
} // namespace

ShellToolbar::ShellToolbar()
{
    // Whole percent steps from 0 to 100; the formatter shows 75.4 as 75%.
    volumeKnob.setRange (0.0, 100.0, 1.0, false);
    volumeKnob.setMini (true);
    volumeKnob.setFormatter ([] (double v) { return juce::String (juce::roundToInt (v)) + "%"; });
    volumeKnob.setValue (75.0, juce::dontSendNotification);

    // Reports the selected page index, but not while setTabs or setCurrentTab are updating it.
    pages.onChange = [this] (int index) {
        if (! updating && onTabSelected)
            onTabSelected (index);
    };
    volumeKnob.onValueChange = [this] (double v) {
        if (! updating && onVolumeChange)
            onVolumeChange (juce::roundToInt (v));
    };
    // wire binds a switch to a callback member through a pointer-to-member. The member is read at
    // click time, so callbacks assigned after construction still fire, and playState also requests
    // onPlayStateChanged.
    const auto wire = [this] (ui::SwitchToggle& toggle, std::function<void (bool)> ShellToolbar::*callback,
                              bool playState) {
        toggle.setClickingTogglesState (true);
        // toggle is captured by reference; it is a member of this toolbar, so it lives as long as
        // the lambda.
        toggle.onClick = [this, &toggle, callback, playState] {
            if (updating)
                return;
            if (this->*callback)
                (this->*callback) (toggle.getToggleState());
            if (playState && onPlayStateChanged)
                onPlayStateChanged();
        };
    };
    wire (legatoSwitch, &ShellToolbar::onLegatoChange, false);
    wire (glideSwitch, &ShellToolbar::onPortamentoChange, false);
    // Root Bass is the only switch that affects the play state.
    wire (rootBassSwitch, &ShellToolbar::onMidiBassChange, true);
    wire (flatsSwitch, &ShellToolbar::onUseFlatsChange, false);
    wire (randomVelocitySwitch, &ShellToolbar::onRandomVelocityChange, false);
    playMode.setCompact (true);
    playMode.onChange = [this] (int) {
        if (updating)
            return;
        if (onPlayModeChange)
            onPlayModeChange (playModeId());
        if (onPlayStateChanged)
            onPlayStateChanged();
    };

    for (juce::Component* c : std::initializer_list<juce::Component*> { &pages, &volumeKnob, &legatoSwitch,
                                                                        &glideSwitch, &rootBassSwitch, &flatsSwitch,
                                                                        &randomVelocitySwitch, &playMode })
    {
        c->setWantsKeyboardFocus (false);
        addAndMakeVisible (c);
    }
    // Set directly, because setState has no parameter for random velocity.
    randomVelocitySwitch.setToggleState (true, juce::dontSendNotification);
    // With notify false, no callback is called. Volume 75 already matches the knob, so it reports
    // no change.
    setState (75, true, false, true, true, true, kToggleModeId, false);
    refreshKeybindTexts();
}

ShellToolbar::~ShellToolbar() = default;

void ShellToolbar::refreshKeybindTexts()
{
    auto& keys = KeybindMap::instance();
    // With hints off, each switch gets an empty hint. The key text is looked up again on each
    // refresh, so a rebinding shows after the next call.
    legatoSwitch.setKeyHint (keyHints ? keys.keyDisplay ("legato") : juce::String());
    glideSwitch.setKeyHint (keyHints ? keys.keyDisplay ("portamento") : juce::String());
    flatsSwitch.setKeyHint (keyHints ? keys.keyDisplay ("toggle_accidental") : juce::String());
}

void ShellToolbar::setState (int volume, bool legato, bool glide, bool rootBass, bool showKeybinds, bool flats,
                             int playModeId, bool notify)
{
    setVolumePercent (volume, notify);
    setLegato (legato, notify);
    setPortamento (glide, notify);
    setMidiBass (rootBass, notify);
    setShowKeybinds (showKeybinds, notify);
    setUseFlats (flats, notify);
    setPlayModeId (playModeId, notify);
}

void ShellToolbar::setVolumePercent (int percent, bool notify)
{
    // The value is clamped first, so -5 becomes 0 and 130 becomes 100. changed is compared with
    // the knob's rounded value.
    percent = juce::jlimit (0, 100, percent);
    const bool changed = percent != volumePercent();
    {
        // The guard keeps the knob's own handler silent, so only this method decides whether to
        // notify.
        const juce::ScopedValueSetter<bool> guard (updating, true);
        volumeKnob.setValue (percent, juce::dontSendNotification);
    }
    if (notify && changed && onVolumeChange)
        onVolumeChange (percent);
}

int ShellToolbar::volumePercent() const
{
    return juce::roundToInt (volumeKnob.getValue());
}

void ShellToolbar::setSwitch (ui::SwitchToggle& toggle, bool value, bool notify,
                              const std::function<void (bool)>& callback)
{
    // An unchanged value calls no callback, even with notify.
    if (toggle.getToggleState() == value)
        return;
    toggle.setToggleState (value, juce::dontSendNotification);
    if (notify && callback)
        callback (value);
}

void ShellToolbar::setLegato (bool value, bool notify)
{
    setSwitch (legatoSwitch, value, notify, onLegatoChange);
}

void ShellToolbar::setPortamento (bool value, bool notify)
{
    setSwitch (glideSwitch, value, notify, onPortamentoChange);
}

void ShellToolbar::setRandomVelocity (bool value, bool notify)
{
    setSwitch (randomVelocitySwitch, value, notify, onRandomVelocityChange);
}

void ShellToolbar::setMidiBass (bool value, bool notify)
{
    // onPlayStateChanged fires on any change, even when notify is false, unlike onMidiBassChange.
    const bool changed = midiBass() != value;
    setSwitch (rootBassSwitch, value, notify, onMidiBassChange);
    if (changed && onPlayStateChanged)
        onPlayStateChanged();
}

void ShellToolbar::setUseFlats (bool value, bool notify)
{
    setSwitch (flatsSwitch, value, notify, onUseFlatsChange);
}

void ShellToolbar::setPlayModeId (int id, bool notify)
{
    // Any id other than kToggleModeId counts as Hold, so 0 or 7 both select Hold.
    id = id == kToggleModeId ? kToggleModeId : kHoldModeId;
    if (id == playModeId())
        return;
    {
        const juce::ScopedValueSetter<bool> guard (updating, true);
        // Segment 0 is Toggle and segment 1 is Hold, matching playModeId().
        playMode.setSelectedIndex (id == kToggleModeId ? 0 : 1, juce::dontSendNotification);
    }
    if (notify && onPlayModeChange)
        onPlayModeChange (id);
    // As with Root Bass, this fires for any real change regardless of notify.
    if (onPlayStateChanged)
        onPlayStateChanged();
}

void ShellToolbar::setShowKeybinds (bool value, bool notify)
{
    if (keyHints == value)
        return;
    keyHints = value;
    refreshKeybindTexts();
    if (notify && onShowKeybindsChange)
        onShowKeybindsChange (value);
}

void ShellToolbar::setMuted (bool shouldShowMuted)
{
    if (muted != shouldShowMuted)
    {
        muted = shouldShowMuted;
        repaint();
    }
}

void ShellToolbar::setBeatPulse (bool)
{
}

int ShellToolbar::naturalHeight()
{
    // Adds the rows that resized lays out: half margin, page row, half gap, the 44-pixel control
    // row, the full key bar and a half gap. That is 6 + 36 + 6 + 44 + 6 = 98 pixels plus the key
    // bar.
    return kMargin / 2 + kRowHeight + kGap / 2 + kRowHeight + 8 + ui::KeyScaleToolbar::naturalHeight (ui::KeyScaleToolbar::Style::Full)
           + kGap / 2;
}

void ShellToolbar::addKeyToolbar (ui::KeyScaleToolbar& bar)
{
    keyBars.push_back (&bar);
    // Added hidden; showKeyToolbar makes one of them visible.
    addChildComponent (bar);
    resized();
}

void ShellToolbar::showKeyToolbar (ui::KeyScaleToolbar* bar)
{
    shownKeyBar = bar;
    // Passing nullptr hides every hosted bar and reserves no width in naturalWidth.
    for (auto* b : keyBars)
        b->setVisible (b == bar);
    resized();
}

void ShellToolbar::setTabs (const juce::StringArray& captions)
{
    // The guard keeps any change event caused by the new options out of onTabSelected.
    const juce::ScopedValueSetter<bool> guard (updating, true);
    pages.setOptions (captions);
    resized();
}

void ShellToolbar::setCurrentTab (int index)
{
    const juce::ScopedValueSetter<bool> guard (updating, true);
    pages.setSelectedIndex (index, juce::dontSendNotification);
}

int ShellToolbar::naturalWidth() const
{
    int switches = 0;
    for (auto* s : { &legatoSwitch, &glideSwitch, &rootBassSwitch, &flatsSwitch, &randomVelocitySwitch })
        switches += s->naturalWidth() + kGap;
    const int keyBar = shownKeyBar != nullptr ? shownKeyBar->naturalWidth() : 0;
    // Takes the widest of the three rows plus both margins. The control row counts each switch
    // with its trailing gap, plus the play mode, the knob and the gap after the knob.
    return kMargin * 2
           + juce::jmax (pages.naturalWidth(), switches + playMode.naturalWidth() + kKnobSize + kGap, keyBar);
}

void ShellToolbar::paint (juce::Graphics& g)
{
    g.fillAll (MUPColors::COLOR_WINDOW);
    g.setColour (MUPColors::COLOR_BORDER);
    g.fillRect (0, getHeight() - 1, getWidth(), 1);
    // The Muted text sits at the right end of the page row, painted beneath the child controls.
    if (muted)
    {
        g.setColour (MUPColors::COLOR_ACCENT_ALERT);
        g.setFont (getDefaultFont (14.0f).boldened());
        g.drawText ("Muted", getLocalBounds().removeFromTop (kRowHeight + kMargin).reduced (kMargin, 0),
                    juce::Justification::centredRight);
    }
}

void ShellToolbar::resized()
{
    auto area = getLocalBounds().reduced (kMargin, 0);
    area.removeFromTop (kMargin / 2);
    auto top = area.removeFromTop (kRowHeight);
    // The selector takes its natural width, cut down to the width available.
    pages.setBounds (top.removeFromLeft (juce::jmin (top.getWidth(), pages.naturalWidth())));
    area.removeFromTop (kGap / 2);
    auto row = area.removeFromTop (kRowHeight + 8);
    volumeKnob.setBounds (row.removeFromLeft (kKnobSize));
    row.removeFromLeft (kGap);
    for (auto* s : { &legatoSwitch, &glideSwitch, &rootBassSwitch, &flatsSwitch, &randomVelocitySwitch })
    {
        // Each switch gets its natural width and is centred at 28 pixels high in the 44-pixel row.
        // When the row is too narrow, later controls are clipped.
        s->setBounds (row.removeFromLeft (s->naturalWidth()).withSizeKeepingCentre (s->naturalWidth(), 28));
        row.removeFromLeft (kGap);
    }
    playMode.setBounds (row.removeFromLeft (playMode.naturalWidth()).withSizeKeepingCentre (playMode.naturalWidth(), 28));
    area.removeFromTop (kGap / 2);
    const auto keyRow = area.removeFromTop (ui::KeyScaleToolbar::naturalHeight (ui::KeyScaleToolbar::Style::Full));
    // All hosted bars share this one row, so only one of them is visible at a time.
    for (auto* b : keyBars)
        b->setBounds (keyRow.withWidth (juce::jmin (keyRow.getWidth(), b->naturalWidth())));
}

} // namespace mup::app
