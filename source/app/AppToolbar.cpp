/*
 * Builds and runs the window's top bar as two stacked cards: the top one holds the wordmark, the
 * page tabs, the current key bar's key and scale selects, the beat dot and the volume knob, and
 * the lower strip holds the key bar itself, a divider, the Toggle/Hold control and three switches.
 * Each user action goes through one private handler that forwards it to its `on…` callback and
 * then to `onToolbarChanged`, unless `updating` is set. Setters write the controls silently and
 * replay the handlers only when asked to notify. `layoutControls` lays out both cards from right
 * to left out of one width budget per card, and `paint` draws into the areas it records.
 */
#include "app/AppToolbar.h"

#include "persistence/KeybindMap.h"
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupTokens.h"
#include "ui/browser/KeyScaleToolbar.h"
#include "ui/controls/CardFrame.h"

namespace mup::ui
{

namespace
{

// The cards sit 16 px in from each side; `kContentX` is where content starts, so content runs from
// 30 px to `getWidth() - 30`, the 60 px that `layoutControls` and `naturalWidth` take off.
constexpr int kCardInset = 16;
constexpr int kContentX = 30; // card inset plus the inner margin
constexpr int kCardHeight = 52;
constexpr int kTopCardY = 12;
constexpr int kStripCardY = 80;

// Shared by `wordmarkWidth` and `paint`, so the measured width and the drawn text use the same
// font.
juce::Font wordmarkFont()
{
    return getDefaultFont (20.0f).boldened();
}

/** Pieces taken from a running remainder: each gets what it wants or what is left. */
struct Remainder
{
    // Width still unclaimed; it never goes below zero, because `take` is clamped.
    int left;

    // Grants `wanted` clamped to [0, left]. With 100 left, take(150) gives 100 and leaves 0, a
    // later take(12) gives 0, and a negative request gives 0.
    int take (int wanted)
    {
        const auto w = juce::jlimit (0, left, wanted);
        left -= w;
        return w;
    }
};

// Recurses through every descendant, so no nested part of a control can take the focus and
// keyboard shortcuts keep reaching the owner.
void keepFocusAway (juce::Component& c)
{
    c.setWantsKeyboardFocus (false);
    c.setMouseClickGrabsKeyboardFocus (false);
    for (auto* child : c.getChildren())
        keepFocusAway (*child);
}

// Segment 0 is Toggle; every other mode maps to segment 1, Hold.
int segmentOf (AppToolbar::PlayMode mode)
{
    return mode == AppToolbar::PlayMode::Toggle ? 0 : 1;
}

// Ids 1 and below, 0 and negative ones included, give Toggle; 2 and above give Hold.
AppToolbar::PlayMode playModeOfId (int playModeId)
{
    return playModeId > 1 ? AppToolbar::PlayMode::Hold : AppToolbar::PlayMode::Toggle;
}

} // namespace

AppToolbar::AppToolbar()
{
    volumeSlider.setComponentID ("volumeSlider");
    volumeSlider.setMini (true);
    volumeSlider.setRange (0.0, 100.0, 1.0, false);
    volumeSlider.defaultValue = 75.0;
    volumeSlider.setFormatter ([] (double v) { return juce::String (juce::roundToInt (v)) + "%"; });

    legatoToggle.setTooltip ("Hold shared notes when switching chords");
    glideToggle.setTooltip ("Glide pitch between consecutive notes");
    randomVelocityToggle.setTooltip ("Random velocity per note");
    rootBassToggle.setTooltip ("Add a root bass note below the chord");
    accidentalToggle.setComponentID ("accidentalToggle");
    accidentalToggle.setTooltip ("Flat note spelling when on; sharp spelling when off");
    // Random velocity starts on. `State` has no field for it, so `setState` never changes it.
    randomVelocityToggle.setToggleState (true, juce::dontSendNotification);
    // Delete stays disabled until a preset other than "Init" is picked.
    presetDelete->setEnabled (false);

    volumeSlider.onValueChange = [this] (double) { volumeMoved(); };
    legatoToggle.onClick = [this] { switchClicked (legatoToggle, onLegatoChange); };
    glideToggle.onClick = [this] { switchClicked (glideToggle, onPortamentoChange); };
    randomVelocityToggle.onClick = [this] { switchClicked (randomVelocityToggle, onRandomVelocityChange); };
    rootBassToggle.onClick = [this] { switchClicked (rootBassToggle, onMidiBassChange); };
    accidentalToggle.onClick = [this] { switchClicked (accidentalToggle, onUseFlatsChange); };
    playModeControl.onChange = [this] (int) { playModePicked(); };
    // Tab changes are forwarded even while `updating`; they have no `updating` check and do not
    // raise `onToolbarChanged`.
    tabSelector.onChange = [this] (int index) {
        if (onTabSelected)
            onTabSelected (index);
    };
    presetCombo->onChange = [this] { presetPicked(); };
    presetSave->onClick = [this] {
        if (! updating && onSavePreset)
            onSavePreset();
    };
    presetDelete->onClick = [this] { deleteAsked(); };
    // A right-click on the combo asks for deletion by the same path as the delete button, with the
    // same "Init" and `updating` checks.
    presetCombo->onRightClick = [this] { deleteAsked(); };

    for (juce::Component* c : std::initializer_list<juce::Component*> { &tabSelector, &volumeSlider, &legatoToggle,
                                                                        &glideToggle, &randomVelocityToggle,
                                                                        &rootBassToggle, &playModeControl,
                                                                        &accidentalToggle })
        addAndMakeVisible (c);
    // These two are children, so the focus walk below covers them, but they stay hidden here; only
    // their settings are kept.
    randomVelocityToggle.setVisible (false);
    rootBassToggle.setVisible (false);
    playModeControl.setCompact (true);
    // The preset bar is not added as a child here, so it needs its own focus walk; the loop below
    // covers the children that were added.
    keepFocusAway (presetBar);
    for (auto* child : getChildren())
        keepFocusAway (*child);

    // Applies the `State` defaults (volume 75, Toggle and so on) without raising any value
    // callbacks.
    setState ({}, false);
    refreshKeybindTexts();
    // Keybind edits come back through `changeListenerCallback`; the destructor has to remove this
    // listener.
    mup::KeybindMap::instance().addChangeListener (this);
}

AppToolbar::~AppToolbar()
{
    mup::KeybindMap::instance().removeChangeListener (this);
}

//==============================================================================
void AppToolbar::volumeMoved()
{
    // `notifyToolbarChanged` checks `updating` itself as well, so the change event and the value
    // callback are muted together.
    if (! updating && onVolumeChange)
        onVolumeChange (volumePercent());
    if (! updating)
        notifyToolbarChanged();
}

// Reports the toggle's current state, so replaying a handler after a silent `setToggleState` sends
// the value that was just set.
void AppToolbar::switchClicked (SwitchToggle& toggle, const std::function<void (bool)>& callback)
{
    if (! updating && callback)
        callback (toggle.getToggleState());
    if (! updating)
        notifyToolbarChanged();
}

void AppToolbar::playModePicked()
{
    if (! updating && onPlayModeChange)
        onPlayModeChange (playMode());
    if (! updating)
        notifyToolbarChanged();
}

void AppToolbar::presetPicked()
{
    const auto text = presetCombo->getText();
    // The delete button's state is updated even while `updating`, so it always matches the shown
    // text.
    presetDelete->setEnabled (text.isNotEmpty() && text != "Init");
    if (! updating && text.isNotEmpty() && onPresetSelected)
        onPresetSelected (text);
    if (! updating)
        notifyToolbarChanged();
}

void AppToolbar::deleteAsked()
{
    // "Init" and an empty selection are never offered for deletion.
    if (updating)
        return;
    const auto text = presetCombo->getText();
    if (text.isNotEmpty() && text != "Init" && onDeletePreset)
        onDeletePreset (text);
}

// Not gated by `updating`: setters and `setState` raise it even when they do not notify.
void AppToolbar::raisePlayStateChanged()
{
    if (onPlayStateChanged)
        onPlayStateChanged();
}

void AppToolbar::showPlayState()
{
    raisePlayStateChanged();
}

void AppToolbar::notifyToolbarChanged()
{
    if (! updating && onToolbarChanged)
        onToolbarChanged();
}

//==============================================================================
int AppToolbar::volumePercent() const
{
    return juce::roundToInt (volumeSlider.getValue());
}

void AppToolbar::setVolumePercent (int percent, bool notify)
{
    // The slider is written without notification, so `onValueChange` does not fire; the callbacks
    // run only through `volumeMoved` when `notify` is set.
    volumeSlider.setValue (percent, juce::dontSendNotification);
    if (notify)
        volumeMoved();
}

void AppToolbar::setLegato (bool value, bool notify)
{
    legatoToggle.setToggleState (value, juce::dontSendNotification);
    // Legato, root bass and play mode count as play state and raise `onPlayStateChanged` every
    // time; glide, random velocity and flats do not.
    raisePlayStateChanged();
    if (notify)
        switchClicked (legatoToggle, onLegatoChange);
}

void AppToolbar::setMidiBass (bool value, bool notify)
{
    rootBassToggle.setToggleState (value, juce::dontSendNotification);
    raisePlayStateChanged();
    if (notify)
        switchClicked (rootBassToggle, onMidiBassChange);
}

void AppToolbar::setPortamento (bool value, bool notify)
{
    glideToggle.setToggleState (value, juce::dontSendNotification);
    if (notify)
        switchClicked (glideToggle, onPortamentoChange);
}

void AppToolbar::setRandomVelocity (bool value, bool notify)
{
    randomVelocityToggle.setToggleState (value, juce::dontSendNotification);
    if (notify)
        switchClicked (randomVelocityToggle, onRandomVelocityChange);
}

void AppToolbar::setUseFlats (bool value, bool notify)
{
    accidentalToggle.setToggleState (value, juce::dontSendNotification);
    if (notify)
        switchClicked (accidentalToggle, onUseFlatsChange);
}

AppToolbar::PlayMode AppToolbar::playMode() const
{
    // Index 0 is Toggle and any other index is Hold, matching `segmentOf`.
    return playModeControl.getSelectedIndex() == 0 ? PlayMode::Toggle : PlayMode::Hold;
}

int AppToolbar::playModeId() const
{
    // Segment index plus one, so 1 for Toggle and 2 for Hold, the ids `playModeOfId` accepts.
    return playModeControl.getSelectedIndex() + 1;
}

void AppToolbar::setPlayModeId (int playModeId, bool notify)
{
    setPlayMode (playModeOfId (playModeId), notify);
}

void AppToolbar::setPlayMode (PlayMode mode, bool notify)
{
    playModeControl.setSelectedIndex (segmentOf (mode), juce::dontSendNotification);
    raisePlayStateChanged();
    if (notify)
        playModePicked();
}

void AppToolbar::setShowKeybinds (bool value, bool notify)
{
    // Returns before notifying when nothing changes, so repeated calls raise no
    // `onToolbarChanged`.
    if (value == showKeybinds)
        return;
    showKeybinds = value;
    refreshKeybindTexts();
    if (notify)
        notifyToolbarChanged();
}

void AppToolbar::setState (const State& state, bool notify)
{
    // With `notify` false, `updating` mutes any handler reached while the controls are written; it
    // is cleared before the replay below.
    updating = ! notify;
    volumeSlider.setValue (state.volume, juce::dontSendNotification);
    legatoToggle.setToggleState (state.legato, juce::dontSendNotification);
    // `onPlayStateChanged` fires three times per call, after legato, after root bass and after the
    // play mode, whatever `notify` is.
    raisePlayStateChanged();
    glideToggle.setToggleState (state.glide, juce::dontSendNotification);
    rootBassToggle.setToggleState (state.rootBass, juce::dontSendNotification);
    raisePlayStateChanged();
    if (state.showKeybinds != showKeybinds)
    {
        showKeybinds = state.showKeybinds;
        refreshKeybindTexts();
    }
    accidentalToggle.setToggleState (state.flats, juce::dontSendNotification);
    playModeControl.setSelectedIndex (segmentOf (state.playMode), juce::dontSendNotification);
    raisePlayStateChanged();
    updating = false;

    if (! notify)
        return;
    // The replay runs volume, legato, glide, random velocity, root bass and play mode in that
    // order. Each one also raises `onToolbarChanged`, so a notifying call fires it six times, and
    // random velocity reports its current value, which `State` does not carry.
    volumeMoved();
    switchClicked (legatoToggle, onLegatoChange);
    switchClicked (glideToggle, onPortamentoChange);
    switchClicked (randomVelocityToggle, onRandomVelocityChange);
    switchClicked (rootBassToggle, onMidiBassChange);
    playModePicked();
    refreshKeybindTexts();
    repaint();
}

void AppToolbar::setState (int volume, bool legato, bool glide, bool rootBass, bool showKeybindsOn, bool flats,
                           int playModeId, bool notify)
{
    // The id is turned into a mode first, so any id above 1 shows Hold.
    setState (State { volume, legato, glide, rootBass, showKeybindsOn, flats, playModeOfId (playModeId) }, notify);
}

void AppToolbar::setMuted (bool shouldMute)
{
    // Repeated calls with the same value return here, so `volumeBeforeMute` is not overwritten
    // with the muted 0.
    if (shouldMute == muted)
        return;
    muted = shouldMute;
    if (muted)
    {
        // Unmuting restores this remembered value, which replaces any volume set while muted. No
        // volume callback fires on either path.
        volumeBeforeMute = volumeSlider.getValue();
        volumeSlider.setValue (0.0, juce::dontSendNotification);
        volumeSlider.setArcColourSource ([] { return MUPColors::COLOR_SELECTION; });
    }
    else
    {
        volumeSlider.setValue (volumeBeforeMute, juce::dontSendNotification);
        volumeSlider.setArcColourSource ({});
    }
    volumeSlider.repaint();
}

void AppToolbar::setBeatPulse (bool lit)
{
    if (lit == beatPulse)
        return;
    beatPulse = lit;
    // Repaints only the dot, with 2 px spare around it.
    repaint (beatArea.expanded (2));
}

//==============================================================================
void AppToolbar::setTabs (const juce::StringArray& captions)
{
    tabSelector.setOptions (captions);
    layoutControls();
}

void AppToolbar::setCurrentTab (int index)
{
    tabSelector.setSelectedIndex (index, juce::dontSendNotification);
}

void AppToolbar::addKeyToolbar (KeyScaleToolbar& bar)
{
    keyBars.push_back (&bar);
    // `addChildComponent` adds the bar hidden; only the first bar added becomes the shown one.
    bar.setHosted (true);
    // The two selects move out of the bar into the top card.
    addChildComponent (bar);
    // The combos are re-parented into this component, so `layoutControls` can place them in the
    // top card while the bar itself sits in the strip.
    addChildComponent (bar.keyCombo);
    addChildComponent (bar.scaleCombo);
    if (currentKeyBar == nullptr)
        showKeyToolbar (&bar);
}

void AppToolbar::showKeyToolbar (KeyScaleToolbar* bar)
{
    // Passing nullptr hides every hosted bar and leaves layout and paint without the selects and
    // the divider.
    currentKeyBar = bar;
    for (auto* hosted : keyBars)
    {
        const auto shown = hosted == bar;
        hosted->setVisible (shown);
        hosted->keyCombo.setVisible (shown);
        hosted->scaleCombo.setVisible (shown);
    }
    layoutControls();
}

//==============================================================================
void AppToolbar::setPresets (const juce::StringArray& names, const juce::String& selected)
{
    // Keeps `presetPicked` from forwarding anything while the list is rebuilt, and restores the
    // previous flag on exit, even a flag that was already true.
    const juce::ScopedValueSetter<bool> guard (updating, true);
    presetCombo->clear (juce::dontSendNotification);
    for (int i = 0; i < names.size(); ++i)
        presetCombo->addItem (names[i], i + 1);
    const auto index = names.indexOf (selected);
    // If `selected` is not in the list, the first name is chosen; an empty list leaves nothing
    // selected.
    if (index >= 0)
        presetCombo->setSelectedId (index + 1, juce::dontSendNotification);
    else if (! names.isEmpty())
        presetCombo->setSelectedId (1, juce::dontSendNotification);
    const auto text = presetCombo->getText();
    presetDelete->setEnabled (text.isNotEmpty() && text != "Init");
}

void AppToolbar::setPresetControlsEnabled (bool saveEnabled, bool deleteEnabled)
{
    presetSave->setEnabled (saveEnabled);
    // This overrides the "Init" rule until the next pick or `setPresets` sets the button again.
    presetDelete->setEnabled (deleteEnabled);
}

//==============================================================================
void AppToolbar::refreshKeybindTexts()
{
    const auto& keys = mup::KeybindMap::instance();
    // Hidden keybinds clear the hints. Hints change the switches' natural widths, so layout is
    // redone whenever the bar has a size.
    legatoToggle.setKeyHint (showKeybinds ? keys.keyDisplay ("legato") : juce::String());
    glideToggle.setKeyHint (showKeybinds ? keys.keyDisplay ("portamento") : juce::String());
    accidentalToggle.setKeyHint (showKeybinds ? keys.keyDisplay ("toggle_accidental") : juce::String());
    if (! getLocalBounds().isEmpty())
        layoutControls();
    repaint();
}

void AppToolbar::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refreshKeybindTexts();
}

//==============================================================================
int AppToolbar::wordmarkWidth() const
{
    const auto font = wordmarkFont();
    // Same sums as `paint`: "MUP" plus 14 px badge padding, a 6 px gap and "CHORDS", with 4 px
    // spare against rounding.
    return juce::roundToInt (font.getStringWidthFloat ("MUP") + 14.0f + 6.0f + font.getStringWidthFloat ("CHORDS")) + 4;
}

int AppToolbar::naturalWidth() const
{
    int maxHosted = 0;
    for (auto* bar : keyBars)
        maxHosted = juce::jmax (maxHosted, bar->maxHostedWidth());
    // 150 is the top card's fixed pieces (12 wordmark gap, 104 knob, 12, 10 dot, 12), and 234 is
    // the selects with their gaps (150 + 8 + 64 + 12).
    const auto top = wordmarkWidth() + tabSelector.naturalWidth() + 150 + (keyBars.empty() ? 0 : 234);
    const auto strip = maxHosted + playModeControl.naturalWidth() + legatoToggle.naturalWidth()
                       + glideToggle.naturalWidth() + accidentalToggle.naturalWidth() + 80;
    // 60 adds back the 30 px content margin on each side.
    return juce::jmax (top, strip) + 60;
}

juce::Rectangle<int> AppToolbar::cardBounds() const
{
    // The width is clamped at zero, so a bar narrower than 32 px gives an empty card.
    return { kCardInset, kTopCardY, juce::jmax (0, getWidth() - 2 * kCardInset), kCardHeight };
}

juce::Rectangle<int> AppToolbar::stripBounds() const
{
    return { kCardInset, kStripCardY, juce::jmax (0, getWidth() - 2 * kCardInset), kCardHeight };
}

void AppToolbar::resized()
{
    layoutControls();
}

void AppToolbar::layoutControls()
{
    // Each card starts with its own full `available` budget. Pieces are granted in placement
    // order, so under pressure the last ones shrink first. With 200 px and a 150 px wordmark, the
    // gap gets 12, the knob 38, and the dot, selects and tabs get 0.
    const auto available = juce::jmax (getWidth() - 60, 0);
    const auto rightEnd = kContentX + available;

    // Top card.
    {
        Remainder r { available };
        const auto wordmark = r.take (wordmarkWidth());
        wordmarkArea = { kContentX, 18, wordmark, 40 };
        const auto wordmarkGap = r.take (12);

        auto right = rightEnd;
        auto placeFromRight = [&r, &right] (juce::Component* c, int wanted, int y, int h) {
            const auto w = r.take (wanted);
            right -= w;
            if (c != nullptr)
                c->setBounds (right, y, w, h);
            return juce::Rectangle<int> (right, y, w, h);
        };
        auto gapFromRight = [&r, &right] (int wanted) { right -= r.take (wanted); };

        placeFromRight (&volumeSlider, 104, 21, 34);
        gapFromRight (12);
        // The dot takes no component; only its rectangle is kept for `paint`.
        beatArea = placeFromRight (nullptr, 10, 33, 10);
        gapFromRight (12);
        if (currentKeyBar != nullptr)
        {
            placeFromRight (&currentKeyBar->scaleCombo, 150, 24, 28);
            gapFromRight (8);
            placeFromRight (&currentKeyBar->keyCombo, 64, 24, 28);
            gapFromRight (12);
        }
        // The tabs are placed from the left after the wordmark and get whatever width is left once
        // the right-hand pieces are taken.
        tabSelector.setBounds (kContentX + wordmark + wordmarkGap, 22, r.take (tabSelector.naturalWidth()), 32);
    }

    // Strip card.
    {
        Remainder r { available };
        auto right = rightEnd;
        auto placeFromRight = [&r, &right] (juce::Component& c, int wanted, int y, int h) {
            const auto w = r.take (wanted);
            right -= w;
            c.setBounds (right, y, w, h);
        };
        auto gapFromRight = [&r, &right] (int wanted) { right -= r.take (wanted); };

        placeFromRight (accidentalToggle, accidentalToggle.naturalWidth(), 94, 24);
        gapFromRight (18);
        placeFromRight (glideToggle, glideToggle.naturalWidth(), 94, 24);
        gapFromRight (18);
        placeFromRight (legatoToggle, legatoToggle.naturalWidth(), 94, 24);
        gapFromRight (18);
        placeFromRight (playModeControl, playModeControl.naturalWidth(), 93, 26);
        gapFromRight (12);
        // The divider is placed by hand here, because the strip's lambda needs a component.
        const auto divider = r.take (2);
        right -= divider;
        dividerArea = { right, 92, divider, 28 };
        if (currentKeyBar != nullptr)
        {
            gapFromRight (12);
            // The key bar starts at the left content edge and gets its hosted width, cut to what
            // is still left, so it ends before the divider.
            currentKeyBar->setBounds (kContentX, kStripCardY, juce::jmax (0, juce::jmin (currentKeyBar->hostedWidth(), r.left)),
                                      kCardHeight);
        }
    }
    repaint();
}

//==============================================================================
void AppToolbar::lookAndFeelChanged()
{
    // Children are repainted as well, so colours from the new look-and-feel reach every control.
    for (auto* child : getChildren())
        child->repaint();
    repaint();
}

void AppToolbar::paint (juce::Graphics& g)
{
    g.fillAll (MUPColors::COLOR_WINDOW);

    for (const auto& c : { cardBounds(), stripBounds() })
    {
        // The border-coloured shadow offset by 5 px is drawn only when the card has some width.
        if (getWidth() - 2 * kCardInset >= 1)
        {
            g.setColour (MUPColors::COLOR_BORDER);
            g.fillRect (c.translated (5, 5));
        }
        card::drawCard (g, c.toFloat());
    }

    // Matches `layoutControls`, which only sets a divider rectangle while a key bar is shown.
    if (currentKeyBar != nullptr)
    {
        g.setColour (MUPColors::COLOR_BORDER.withAlpha (0.2f));
        g.fillRect (dividerArea);
    }

    // Wordmark: "MUP" on an accent badge, then "CHORDS".
    const auto font = wordmarkFont();
    g.setFont (font);
    const auto badgeWidth = font.getStringWidthFloat ("MUP") + 14.0f;
    const auto area = wordmarkArea.toFloat();
    // The badge keeps its full width, but when the area is narrower it shifts left by half the
    // cut. With a 60 px badge in a 40 px area, it starts 10 px left of the area.
    const auto shownBadge = juce::jmin (badgeWidth, area.getWidth());
    const juce::Rectangle<float> badge (area.getX() + (shownBadge - badgeWidth) / 2.0f, area.getCentreY() - 14.0f,
                                        badgeWidth, 28.0f);
    g.setColour (MUPColors::COLOR_ACCENT);
    g.fillRect (badge);
    g.setColour (MUPColors::COLOR_BORDER);
    g.drawRect (badge, 2.0f);
    g.setColour (mup::ui::ThemeRegistry::instance().resolve ("text.onActive"));
    g.drawText ("MUP", badge, juce::Justification::centred, false);

    // "CHORDS" gets the width left after the badge, minus a gap of up to 6 px; in a tight area
    // both can be zero.
    const auto rest = area.getWidth() - shownBadge;
    const auto gap = juce::jmin (rest, 6.0f);
    g.setColour (MUPColors::COLOR_TEXT);
    g.drawText ("CHORDS", juce::Rectangle<float> (area.getX() + shownBadge + gap, area.getY(), rest - gap, area.getHeight()),
                juce::Justification::centredLeft, false);

    // Beat dot.
    const auto dot = beatArea.toFloat();
    if (beatPulse)
    {
        g.setColour (MUPColors::COLOR_ACCENT);
        g.fillEllipse (dot);
    }
    // An unlit dot shows only a faint outline. The 0.75 px inset keeps the 1.5 px stroke inside
    // `beatArea`.
    g.setColour (MUPColors::COLOR_BORDER.withAlpha (beatPulse ? 1.0f : 0.35f));
    g.drawEllipse (dot.getX() + 0.75f, dot.getY() + 0.75f, juce::jmax (0.0f, dot.getWidth() - 1.5f),
                   juce::jmax (0.0f, dot.getHeight() - 1.5f), 1.5f);
}

} // namespace mup::ui
