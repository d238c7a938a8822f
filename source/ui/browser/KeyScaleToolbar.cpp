/*
 * Implements the key-and-scale bar: two selects for key and scale, switches for diatonic mode,
 * sevenths, auto-inversion and saving changes, and a field that shows the chosen scale's notes.
 * User edits arrive through the handle* methods, and programmatic changes arrive through the set*
 * methods. Both update the private state fields and the children without notification, then raise
 * the matching item callback and finally onSelectionChanged through raise, which stops once the
 * bar has been deleted. The `updating` flag, set for the whole of setSelection, silences every
 * callback and handler while many fields change at once. Layout is computed from per-style
 * Metrics, in one of two forms: a standalone row, or a hosted row where a host owns the selects.
 */
#include "ui/browser/KeyScaleToolbar.h"

#include "core/MupCoreCpp.h"
#include "core/MusicTheory.h"
#include "core/mup_scales.h"
#include "persistence/KeybindMap.h"
#include "theme/MupTheme.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace mup::ui
{

namespace
{

// Measures a label by building a throwaway SwitchToggle. An empty label gives 0, which is how
// Compact drops the Auto Invert and Save Changes widths from every sum.
int switchWidth (const juce::String& label)
{
    if (label.isEmpty())
        return 0;
    const SwitchToggle probe (label);
    return probe.naturalWidth();
}

int wrapPc (int pc)
{
    // Folds any integer into 0..11, including negatives: -1 gives (-1 + 12) % 12 = 11, and 13
    // gives (1 + 12) % 12 = 1.
    return ((pc % 12) + 12) % 12;
}

/** The scale's note names for display, joined by two spaces; empty when the core refuses them. */
juce::String joinedScaleNotes (const std::string& key, const std::string& scale, const std::string& style, bool forDisplay)
{
    // The core may throw for a key/scale/style combination it rejects. The caller then gets an
    // empty string instead of an exception escaping into UI code.
    try
    {
        juce::StringArray names;
        for (const auto& note : mup::getScaleNotes (key, scale, style))
            names.add (forDisplay ? formatNoteNameForDisplay (juce::String (note)) : juce::String (note));
        return names.joinIntoString ("  ");
    }
    catch (const std::exception&)
    {
        return {};
    }
}

} // namespace

//==============================================================================
KeyScaleToolbar::Metrics KeyScaleToolbar::metricsFor (Style style)
{
    // Fields left unset in Compact keep their zero defaults and empty labels, so every width and
    // gap sum below stays valid without style checks.
    Metrics m;
    if (style == Style::Full)
    {
        m.controlHeight = 28;
        m.keyWidth = 56;
        m.scaleWidth = 140;
        m.gapAfterKey = 8;
        m.gapAfterScale = 10;
        m.gapAfterDiatonic = 8;
        m.gap = 8;
        m.gapBeforeAutoInv = 16;
        m.diatonicLabel = "Diatonic";
        m.seventhsLabel = "7ths";
        m.autoInvLabel = "Auto Invert";
        m.saveChangesLabel = "Save Changes";
    }
    else
    {
        m.controlHeight = 24;
        m.keyWidth = 48;
        m.scaleWidth = 110;
        m.gapAfterKey = 3;
        m.gapAfterScale = 3;
        m.gapAfterDiatonic = 3;
        m.gap = 0;
        m.gapBeforeAutoInv = 0;
        m.diatonicLabel = "Diat";
        m.seventhsLabel = "7th";
    }
    // Switch widths come from the labels' natural widths, so changing a label text above also
    // changes layout and naturalWidth.
    m.diatonicWidth = switchWidth (m.diatonicLabel);
    m.seventhsWidth = switchWidth (m.seventhsLabel);
    m.autoInvWidth = switchWidth (m.autoInvLabel);
    m.saveChangesWidth = switchWidth (m.saveChangesLabel);
    return m;
}

//==============================================================================
KeyScaleToolbar::KeyScaleToolbar (Style style)
    : currentStyle (style)
{
    keyCombo.setComponentID ("keyCombo");
    scaleCombo.setComponentID ("scaleCombo");
    diatonicToggle.setComponentID ("diatonicToggle");
    seventhsToggle.setComponentID ("seventhsToggle");
    autoInvToggle.setComponentID ("autoInvToggle");
    saveChangesToggle.setComponentID ("saveChangesToggle");
    scaleNotesField.setComponentID ("scaleNotesField");

    // The key select must be filled before setSelection, because selectKeyItem picks the item by
    // pitch-class index.
    populateKeyCombo();
    // diatonics starts true, so this fills the select with the heptatonic list only.
    rebuildScaleCombo ("Major");

    keyCombo.setWantsKeyboardFocus (false);
    scaleCombo.setWantsKeyboardFocus (false);
    refreshTooltipTexts();

    keyCombo.onChange = [this] { handleKeyComboChange(); };
    scaleCombo.onChange = [this] { handleScaleComboChange(); };
    diatonicToggle.onClick = [this] { handleDiatonicToggle(); };
    seventhsToggle.onClick = [this] { handleSeventhsToggle(); };
    autoInvToggle.onClick = [this] { handleAutoInvToggle(); };
    saveChangesToggle.onClick = [this] { handleSaveChangesToggle(); };
    showScaleToggle.onClick = [this] { handleShowScaleToggle(); };
    showNotesToggle.onClick = [this] { handleShowNoteNamesToggle(); };

    // The notes field only displays text; it lets clicks fall through to the bar beneath.
    scaleNotesField.setInterceptsMouseClicks (false, false);
    showScaleToggle.setTooltip ("Show the scale tones on the fretboard");
    showNotesToggle.setTooltip ("Show note names instead of fret numbers");
    for (auto* button : { &diatonicToggle, &seventhsToggle, &autoInvToggle, &saveChangesToggle, &showScaleToggle, &showNotesToggle })
        button->setWantsKeyboardFocus (false);

    for (auto* child : std::initializer_list<juce::Component*> { &keyCombo, &scaleCombo, &diatonicToggle, &seventhsToggle,
                                                                 &autoInvToggle, &saveChangesToggle, &scaleNotesField,
                                                                 &showScaleToggle, &showNotesToggle })
        addAndMakeVisible (child);
    // The fret toggles start hidden and appear only through layoutControls when
    // setFretTogglesVisible turns them on in Full style.
    showScaleToggle.setVisible (false);
    showNotesToggle.setVisible (false);

    applyStyleLabels();
    autoInvToggle.setTooltip ("Auto-inversion: keep voicings near the preferred octave");
    saveChangesToggle.setTooltip ("Save voicing changes per degree");
    showScaleNotes = currentStyle == Style::Full;
    autoInvToggle.setVisible (currentStyle == Style::Full);
    saveChangesToggle.setVisible (currentStyle == Style::Full);

    // Without this, setUseDiatonics(true) inside setSelection would see the toggle off and rebuild
    // the scale list a second time.
    diatonicToggle.setToggleState (true, juce::dontSendNotification);
    // notify is false, so no callback fires during construction.
    setSelection (0, "Major", true, true, AccidentalStyle::Flat, true, false, false);
    updateScaleNotesLabel();
    updateSeventhsToggleState();

    // Registered so that rebinding shortcuts updates the hint suffixes in the select tooltips; the
    // destructor removes the registration.
    KeybindMap::instance().addChangeListener (this);
}

KeyScaleToolbar::~KeyScaleToolbar()
{
    KeybindMap::instance().removeChangeListener (this);
}

template <typename Callback, typename... Args>
bool KeyScaleToolbar::raise (const Callback& callback, Args&&... args)
{
    if (callback)
    {
        // A callback may delete the bar. The SafePointer becomes null in that case, so the caller
        // touches no members afterwards.
        const juce::Component::SafePointer<KeyScaleToolbar> self (this);
        callback (std::forward<Args> (args)...);
        if (self == nullptr)
            return false;
    }
    // Returns false when `updating` is set after the callback returns. Callers then skip the
    // trailing onSelectionChanged.
    return ! updating;
}

//==============================================================================
juce::String KeyScaleToolbar::keyName() const
{
    return mup::pcToNote (currentKeyPc, accidentalStyleString().toStdString());
}

juce::String KeyScaleToolbar::scaleName() const
{
    const auto choices = scaleChoicesForMode();
    const auto index = scaleCombo.getSelectedItemIndex();
    // Falls back to "Major" when nothing is selected (index -1) or the index lies beyond the
    // current mode's list.
    return juce::isPositiveAndBelow (index, choices.size()) ? choices[index] : juce::String ("Major");
}

juce::String KeyScaleToolbar::accidentalStyleString (AccidentalStyle style)
{
    return style == AccidentalStyle::Flat ? "flat" : "sharp";
}

juce::String KeyScaleToolbar::accidentalStyleString() const
{
    return accidentalStyleString (accidentals);
}

std::vector<int> KeyScaleToolbar::scalePcs() const
{
    // Looks the name up in SCALE_TYPES. supportsDiatonicChords uses a different table,
    // scaleNameToEnum, so the two can disagree about a name.
    const auto found = mup::SCALE_TYPES.find (scaleName().toStdString());
    if (found == mup::SCALE_TYPES.end())
        return {};
    return found->second.pitches (currentKeyPc);
}

bool KeyScaleToolbar::supportsDiatonicChords() const
{
    const auto& table = mup::mup_core::scaleNameToEnum();
    const auto found = table.find (scaleName().toStdString());
    // A name unknown to the enum table counts as not heptatonic, which disables the 7ths switch.
    return found != table.end() && mup_is_scale_heptatonic (found->second);
}

juce::StringArray KeyScaleToolbar::scaleChoicesForMode() const
{
    juce::StringArray choices;
    // The list depends on `diatonics`, so any index into the scale select is meaningful only
    // against the list for the current mode.
    for (const auto& name : diatonics ? mup::mup_core::heptatonicScaleNames() : mup::mup_core::allScaleNames())
        choices.add (name);
    return choices;
}

//==============================================================================
void KeyScaleToolbar::setKeyPc (int pc, bool notify)
{
    pc = wrapPc (pc);
    // Also compares the shown item, so the call still repairs the select when the stored pitch
    // class already matches.
    if (pc == currentKeyPc && keyCombo.getSelectedItemIndex() == pc)
        return;
    currentKeyPc = pc;
    selectKeyItem (pc);
    updateScaleNotesLabel();

    // onKeyChanged goes first; onSelectionChanged follows only if the bar survived the callback.
    if (notify && ! updating && raise (onKeyChanged, currentKeyPc, keyName()))
        notifySelectionChanged();
}

void KeyScaleToolbar::setScaleName (const juce::String& name, bool notify)
{
    const auto choices = scaleChoicesForMode();
    auto index = choices.indexOf (name);
    // An unknown name selects "Major", or item 0 if "Major" is absent from the current list.
    if (index < 0)
        index = std::max (0, choices.indexOf ("Major"));
    if (scaleCombo.getSelectedItemIndex() == index)
        return;
    selectScaleItem (index);
    // The notes label and the 7ths state both depend on the scale, so both are refreshed before
    // anyone is notified.
    updateScaleNotesLabel();
    updateSeventhsToggleState();

    if (notify && ! updating && raise (onScaleChanged, scaleName()))
        notifySelectionChanged();
}

void KeyScaleToolbar::cycleScale (int delta, bool notify)
{
    const auto choices = scaleChoicesForMode();
    // A zero step or an empty list is a no-op, which also keeps the modulo below from dividing by
    // zero.
    if (delta == 0 || choices.isEmpty())
        return;
    const auto count = choices.size();
    const auto current = std::max (0, choices.indexOf (scaleName()));
    // Wraps both ways. With 9 choices, current 0 and delta -1: ((0 - 1) % 9 + 9) % 9 = 8, the last
    // scale.
    setScaleName (choices[((current + delta) % count + count) % count], notify);
}

void KeyScaleToolbar::setUseDiatonics (bool on, bool notify)
{
    // With the Diatonic switch hidden, diatonic mode is forced on whatever the caller asks.
    const bool mode = on || ! diatonicToggleVisible;
    if (mode == diatonics && diatonicToggle.getToggleState() == mode)
        return;
    // Captured before the mode flips, because scaleName indexes into the list for the mode in
    // force.
    const auto previous = scaleName();
    diatonics = mode;
    diatonicToggle.setToggleState (mode, juce::dontSendNotification);
    // Keeps the previous scale if the new list has it; otherwise falls back to Major, then to item
    // 0.
    rebuildScaleCombo (previous);
    updateScaleNotesLabel();
    updateSeventhsToggleState();

    if (notify && ! updating && raise (onDiatonicChanged, diatonics))
        notifySelectionChanged();
}

void KeyScaleToolbar::setIncludeSevenths (bool on, bool notify)
{
    if (on == sevenths && seventhsToggle.getToggleState() == on)
        return;
    sevenths = on;
    seventhsToggle.setToggleState (on, juce::dontSendNotification);

    if (notify && ! updating && raise (onSeventhsChanged, on))
        notifySelectionChanged();
}

void KeyScaleToolbar::setUseAutoInversions (bool on, bool notify)
{
    // Auto-inversion and save-changes exclude each other: turning this on first clears
    // save-changes. Only onSaveChangesChanged(false) is raised for that part, with no summary.
    if (on && saveChangesOn)
    {
        saveChangesOn = false;
        saveChangesToggle.setToggleState (false, juce::dontSendNotification);
        if (notify && ! updating)
        {
            const juce::Component::SafePointer<KeyScaleToolbar> self (this);
            if (onSaveChangesChanged)
                onSaveChangesChanged (false);
            // Returns if the callback destroyed the bar, since the code below writes members.
            if (self == nullptr)
                return;
        }
    }
    if (on == autoInversions && autoInvToggle.getToggleState() == on)
        return;
    autoInversions = on;
    autoInvToggle.setToggleState (on, juce::dontSendNotification);

    if (notify && ! updating && raise (onAutoInversionsChanged, on))
        notifySelectionChanged();
}

void KeyScaleToolbar::setSaveChanges (bool on, bool notify)
{
    // Same exclusion from the other side. setUseAutoInversions(false) reports its own change when
    // notify is set.
    if (on && autoInversions)
    {
        const juce::Component::SafePointer<KeyScaleToolbar> self (this);
        setUseAutoInversions (false, notify);
        if (self == nullptr)
            return;
    }
    if (on == saveChangesOn && saveChangesToggle.getToggleState() == on)
        return;
    saveChangesOn = on;
    saveChangesToggle.setToggleState (on, juce::dontSendNotification);

    // Only the item callback is raised here; onSelectionChanged is not.
    if (notify && ! updating)
        raise (onSaveChangesChanged, on);
}

void KeyScaleToolbar::setAccidentalStyle (AccidentalStyle style, bool notify)
{
    if (style == accidentals)
        return;
    accidentals = style;
    // Refilling the select respells every key name, so the item list is rebuilt rather than
    // relabelled.
    populateKeyCombo();
    updateScaleNotesLabel();

    // The key's spelling changes with the style, so onKeyChanged follows onAccidentalChanged. The
    // && stops the chain as soon as one callback reports the bar gone.
    if (notify && ! updating && raise (onAccidentalChanged, style) && raise (onKeyChanged, currentKeyPc, keyName()))
        notifySelectionChanged();
}

void KeyScaleToolbar::setSelection (int pc, const juce::String& scale, bool useDiatonics, bool includeSevenths,
                                    AccidentalStyle style, bool useAutoInversions, bool saveChanges, bool notify)
{
    // Saves the previous flag rather than assuming false, so a nested call restores the outer
    // call's state.
    const bool wasUpdating = std::exchange (updating, true);

    // The spelling must be set before the key select is filled or the key is selected.
    if (style != accidentals)
    {
        accidentals = style;
        populateKeyCombo();
        updateScaleNotesLabel();
    }
    // The mode must come before the scale, because setScaleName searches the list for the current
    // mode.
    setUseDiatonics (useDiatonics, false);
    pc = wrapPc (pc);
    if (pc != currentKeyPc || keyCombo.getSelectedItemIndex() != pc)
    {
        currentKeyPc = pc;
        selectKeyItem (pc);
        updateScaleNotesLabel();
    }
    setScaleName (scale, false);
    if (includeSevenths != sevenths || seventhsToggle.getToggleState() != includeSevenths)
    {
        sevenths = includeSevenths;
        seventhsToggle.setToggleState (includeSevenths, juce::dontSendNotification);
    }
    // Auto-inversion is applied before save-changes. When both are requested true, setSaveChanges
    // then turns auto-inversion back off, so save-changes wins.
    setUseAutoInversions (useAutoInversions, false);
    setSaveChanges (saveChanges, false);
    // Runs last, so sevenths requested for a scale without seven notes end up off.
    updateSeventhsToggleState();

    updating = wasUpdating;
    // The summary is raised after `updating` is restored. Inside an outer setSelection,
    // notifySelectionChanged still stays silent.
    if (notify)
        notifySelectionChanged();
}

void KeyScaleToolbar::updateSeventhsToggleState()
{
    const bool supported = supportsDiatonicChords();
    seventhsToggle.setEnabled (supported);
    // Clears the stored flag as well as the switch, so includeSevenths() reports false for such
    // scales. No callback is raised.
    if (! supported)
    {
        sevenths = false;
        seventhsToggle.setToggleState (false, juce::dontSendNotification);
    }
}

void KeyScaleToolbar::notifySelectionChanged()
{
    if (! updating && onSelectionChanged)
        onSelectionChanged();
}

//==============================================================================
void KeyScaleToolbar::setDiatonicToggleVisible (bool visible)
{
    if (visible == diatonicToggleVisible)
        return;
    diatonicToggleVisible = visible;
    // Showing the switch only syncs its state with the stored mode; hiding it forces diatonic mode
    // on, silently.
    if (visible)
        diatonicToggle.setToggleState (diatonics, juce::dontSendNotification);
    else
        setUseDiatonics (true, false);
    layoutControls();
}

void KeyScaleToolbar::setAutoInversionsToggleVisible (bool visible)
{
    if (visible == autoInversionsToggleVisible)
        return;
    autoInversionsToggleVisible = visible;
    // The switch can appear only in Full style, but the wish is stored so that setStyle can
    // restore it later.
    autoInvToggle.setVisible (visible && currentStyle == Style::Full);
    layoutControls();
}

void KeyScaleToolbar::setSaveChangesToggleVisible (bool visible)
{
    if (visible == saveChangesToggleVisible)
        return;
    saveChangesToggleVisible = visible;
    saveChangesToggle.setVisible (visible && currentStyle == Style::Full);
    layoutControls();
}

void KeyScaleToolbar::setFretTogglesVisible (bool visible)
{
    if (visible == fretTogglesVisible)
        return;
    fretTogglesVisible = visible;
    layoutControls();
}

void KeyScaleToolbar::setShowScaleNotes (bool show)
{
    showScaleNotes = show;
    layoutControls();
}

void KeyScaleToolbar::setStyle (Style newStyle)
{
    if (newStyle == currentStyle)
        return;
    currentStyle = newStyle;
    // Resets any earlier setShowScaleNotes choice: Full shows the notes and Compact hides them.
    showScaleNotes = currentStyle == Style::Full;
    applyStyleLabels();
    autoInvToggle.setVisible (autoInversionsToggleVisible && currentStyle == Style::Full);
    saveChangesToggle.setVisible (saveChangesToggleVisible && currentStyle == Style::Full);
    layoutControls();
    // Compact's labels and field differ, so the notes text is rebuilt after the switch of style.
    updateScaleNotesLabel();
}

void KeyScaleToolbar::setHosted (bool shouldBeHosted)
{
    if (hosted == shouldBeHosted)
        return;
    hosted = shouldBeHosted;
    // The field needs the hosted flag as well, because its chip width drives the hosted layout.
    scaleNotesField.setHosted (hosted);
    layoutControls();
}

void KeyScaleToolbar::refreshTooltipTexts()
{
    const auto& bindings = KeybindMap::instance();
    keyCombo.setTooltip ("Select key" + bindings.keyHintSuffix ("next_key"));
    scaleCombo.setTooltip ("Select scale" + bindings.keyHintSuffix ("prev_scale", "next_scale"));
}

void KeyScaleToolbar::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refreshTooltipTexts();
}

//==============================================================================
int KeyScaleToolbar::naturalHeight (Style style)
{
    // Full gives 28 + 16 = 44 and Compact gives 24 + 16 = 40, which matches the y = 16 offset used
    // by the standalone layout.
    return metricsFor (style).controlHeight + 16;
}

int KeyScaleToolbar::naturalHeight() const
{
    return naturalHeight (currentStyle);
}

int KeyScaleToolbar::scaleNotesFieldWidth (Style style)
{
    // The 18 matches the padding layoutControls adds to the measured text width.
    return style == Style::Full ? maxScaleNotesTextWidth() + 18 : 0;
}

int KeyScaleToolbar::naturalWidth (Style style, bool showNotes, bool showDiatonic)
{
    const auto m = metricsFor (style);
    // Mirrors the standalone layout sums. Compact without the Diatonic switch gives 8 + 48 + 3 +
    // 110 + 3 + 8 = 180, plus the "7th" switch width.
    int width = m.keyWidth + m.gapAfterKey + m.scaleWidth + m.gapAfterScale + m.seventhsWidth
                + (showDiatonic ? m.diatonicWidth + m.gapAfterDiatonic : 0) + 8;
    if (style == Style::Full)
        width += (showNotes ? m.gap + scaleNotesFieldWidth (style) : 0) + m.gapBeforeAutoInv + m.autoInvWidth + m.gap
                 + m.saveChangesWidth;
    return width + 8;
}

int KeyScaleToolbar::naturalWidth() const
{
    const bool full = currentStyle == Style::Full;
    auto width = naturalWidth (currentStyle, full && showScaleNotes, diatonicToggleVisible);
    if (full && fretTogglesVisible)
        width += showScaleToggle.naturalWidth() + showNotesToggle.naturalWidth() + 16;
    return width;
}

int KeyScaleToolbar::hostedWidthFor (int notesWidth) const
{
    const auto m = metricsFor (currentStyle);
    // Mirrors the hosted branch of layoutControls term by term, so a change to either one must be
    // made in both.
    return notesWidth + m.gap + m.seventhsWidth + (diatonicToggleVisible ? m.diatonicWidth + m.gapAfterDiatonic : 0)
           + (autoInversionsToggleVisible ? m.autoInvWidth + m.gapBeforeAutoInv : 0)
           + (currentStyle == Style::Full && saveChangesToggleVisible ? m.gap + m.saveChangesWidth : 0);
}

int KeyScaleToolbar::hostedWidth() const
{
    return hostedWidthFor (scaleNotesField.chipsWidth());
}

int KeyScaleToolbar::maxHostedWidth() const
{
    return hostedWidthFor (206);
}

juce::String KeyScaleToolbar::scaleNotesText() const
{
    return joinedScaleNotes (keyName().toStdString(), scaleName().toStdString(), accidentalStyleString().toStdString(), false);
}

int KeyScaleToolbar::maxScaleNotesTextWidth()
{
    // The static initializer runs once, on first call. It measures 12 keys × 2 spellings × every
    // scale, and skips combinations the core refuses.
    static const int widest = [] {
        int width = 0;
        for (int pc = 0; pc < 12; ++pc)
            for (const char* style : { "sharp", "flat" })
            {
                const auto key = mup::pcToNote (pc, style);
                for (const auto& scale : mup::mup_core::allScaleNames())
                {
                    const auto text = joinedScaleNotes (key, scale, style, true);
                    if (text.isNotEmpty())
                        width = std::max (width, musicalSymbolTextWidth (text, 14.0f));
                }
            }
        return width;
    }();
    return widest;
}

//==============================================================================
void KeyScaleToolbar::populateKeyCombo()
{
    keyCombo.clear (juce::dontSendNotification);
    // Flat spelling uses KEY_NAMES and sharp uses NOTE_NAMES. Item IDs start at 1, while indices
    // stay equal to pitch classes.
    const auto& names = accidentals == AccidentalStyle::Flat ? mup::KEY_NAMES : mup::NOTE_NAMES;
    for (size_t i = 0; i < names.size(); ++i)
        keyCombo.addItem (formatNoteNameForDisplay (juce::String (names[i])), (int) i + 1);
    // Restores the current key after the clear, so a respelling keeps the selection.
    selectKeyItem (currentKeyPc);
}

void KeyScaleToolbar::rebuildScaleCombo (const juce::String& name)
{
    // An empty name keeps whatever scale is currently shown. This must be read before the clear
    // below.
    const auto wanted = name.isEmpty() ? scaleName() : name;
    const auto choices = scaleChoicesForMode();
    scaleCombo.clear (juce::dontSendNotification);
    for (int i = 0; i < choices.size(); ++i)
        scaleCombo.addItem (choices[i], i + 1);
    auto index = choices.indexOf (wanted);
    if (index < 0)
        index = std::max (0, choices.indexOf ("Major"));
    selectScaleItem (index);
}

void KeyScaleToolbar::selectKeyItem (int index)
{
    keyCombo.setSelectedItemIndex (index, juce::dontSendNotification);
    // Records what the bar itself selected, so the resulting change notification is recognised as
    // its own and ignored.
    keyIndexShown = keyCombo.getSelectedItemIndex();
}

void KeyScaleToolbar::selectScaleItem (int index)
{
    scaleCombo.setSelectedItemIndex (index, juce::dontSendNotification);
    scaleIndexShown = scaleCombo.getSelectedItemIndex();
}

void KeyScaleToolbar::updateScaleNotesLabel()
{
    scaleNotesField.setText (
        joinedScaleNotes (keyName().toStdString(), scaleName().toStdString(), accidentalStyleString().toStdString(), true));
}

void KeyScaleToolbar::applyStyleLabels()
{
    const auto m = metricsFor (currentStyle);
    diatonicToggle.setButtonText (m.diatonicLabel);
    seventhsToggle.setButtonText (m.seventhsLabel);
}

//==============================================================================
void KeyScaleToolbar::handleKeyComboChange()
{
    // Combo changes made during setSelection are the bar's own and must not echo back as user
    // edits.
    if (updating)
        return;
    const auto index = keyCombo.getSelectedItemIndex();
    // Ignores anything outside the twelve pitch classes, and any index the bar already put there
    // itself.
    if (index < 0 || index > 11 || index == keyIndexShown)
        return;
    keyIndexShown = index;
    currentKeyPc = index;
    updateScaleNotesLabel();
    if (raise (onKeyChanged, currentKeyPc, keyName()))
        notifySelectionChanged();
}

void KeyScaleToolbar::handleScaleComboChange()
{
    if (updating)
        return;
    const auto index = scaleCombo.getSelectedItemIndex();
    // Also ignores the refill of the list after a mode switch, since selectScaleItem recorded that
    // index first.
    if (index == scaleIndexShown)
        return;
    scaleIndexShown = index;
    updateScaleNotesLabel();
    updateSeventhsToggleState();
    if (raise (onScaleChanged, scaleName()))
        notifySelectionChanged();
}

void KeyScaleToolbar::handleDiatonicToggle()
{
    // A hidden switch cannot change the mode; setUseDiatonics would force it on anyway.
    if (updating || ! diatonicToggleVisible)
        return;
    setUseDiatonics (diatonicToggle.getToggleState(), true);
}

void KeyScaleToolbar::handleSeventhsToggle()
{
    if (updating)
        return;
    // Trusts the switch, since it can be clicked only while enabled, which is only for seven-note
    // scales.
    sevenths = seventhsToggle.getToggleState();
    if (raise (onSeventhsChanged, sevenths))
        notifySelectionChanged();
}

void KeyScaleToolbar::handleAutoInvToggle()
{
    // In Compact these switches are hidden, so clicks are ignored.
    if (updating || currentStyle != Style::Full)
        return;
    setUseAutoInversions (autoInvToggle.getToggleState(), true);
}

void KeyScaleToolbar::handleSaveChangesToggle()
{
    if (updating || currentStyle != Style::Full)
        return;
    setSaveChanges (saveChangesToggle.getToggleState(), true);
}

void KeyScaleToolbar::handleShowScaleToggle()
{
    // The fret toggles carry display wishes only. They bypass raise and onSelectionChanged and
    // change no bar state.
    if (onShowScaleChanged)
        onShowScaleChanged (showScaleToggle.getToggleState());
}

void KeyScaleToolbar::handleShowNoteNamesToggle()
{
    if (onShowNotesChanged)
        onShowNotesChanged (showNotesToggle.getToggleState());
}

//==============================================================================
void KeyScaleToolbar::resized()
{
    layoutControls();
}

void KeyScaleToolbar::lookAndFeelChanged()
{
    // The selects re-read their colours and re-lay out in their own lookAndFeelChanged, which the
    // framework calls on them as well, wherever a host has put them.
    autoInvToggle.repaint();
    saveChangesToggle.repaint();
    scaleNotesField.repaint();
}

void KeyScaleToolbar::layoutControls()
{
    const auto m = metricsFor (currentStyle);
    const bool full = currentStyle == Style::Full;

    if (hosted)
    {
        // In hosted mode the host owns the selects. The row starts with the notes chips, and the
        // switches are centred vertically within the host's height.
        const auto h = getHeight();
        const auto chips = scaleNotesField.chipsWidth();
        scaleNotesField.setBounds (0, 0, chips, h);
        scaleNotesField.setVisible (true);

        const int y = (h - m.controlHeight) / 2;
        int cursor = chips + m.gap;
        diatonicToggle.setVisible (diatonicToggleVisible);
        if (diatonicToggleVisible)
        {
            diatonicToggle.setBounds (cursor, y, m.diatonicWidth, m.controlHeight);
            cursor += m.diatonicWidth + m.gapAfterDiatonic;
        }
        seventhsToggle.setBounds (cursor, y, m.seventhsWidth, m.controlHeight);
        cursor += m.seventhsWidth;

        // Unlike the standalone row, auto-inversion is shown here whatever the style.
        autoInvToggle.setVisible (autoInversionsToggleVisible);
        if (autoInversionsToggleVisible)
        {
            cursor += m.gapBeforeAutoInv;
            autoInvToggle.setBounds (cursor, y, m.autoInvWidth, m.controlHeight);
            cursor += m.autoInvWidth;
        }
        saveChangesToggle.setVisible (full && saveChangesToggleVisible);
        // Placed after the auto-inversion switch when shown, or straight after 7ths otherwise.
        saveChangesToggle.setBounds (cursor + m.gap, y, m.saveChangesWidth, m.controlHeight);

        showScaleToggle.setVisible (false);
        showNotesToggle.setVisible (false);
        return;
    }

    constexpr int y = 16;
    // A host that took the selects keeps placing them.
    if (keyCombo.getParentComponent() == this)
        keyCombo.setBounds (8, y, m.keyWidth, m.controlHeight);
    if (scaleCombo.getParentComponent() == this)
        scaleCombo.setBounds (8 + m.keyWidth + m.gapAfterKey, y, m.scaleWidth, m.controlHeight);
    // An 8 px left margin, then the two select slots. The slots are reserved even when a host has
    // taken the selects.
    int cursor = 8 + m.keyWidth + m.gapAfterKey + m.scaleWidth + m.gapAfterScale;

    diatonicToggle.setVisible (diatonicToggleVisible);
    if (diatonicToggleVisible)
    {
        diatonicToggle.setBounds (cursor, y, m.diatonicWidth, m.controlHeight);
        cursor += m.diatonicWidth + m.gapAfterDiatonic;
    }
    seventhsToggle.setBounds (cursor, y, m.seventhsWidth, m.controlHeight);
    cursor += m.seventhsWidth;

    // Compact shows only the selects, Diatonic and 7ths.
    if (! full)
    {
        for (auto* child : std::initializer_list<juce::Component*> { &scaleNotesField, &autoInvToggle, &saveChangesToggle,
                                                                     &showScaleToggle, &showNotesToggle })
            child->setVisible (false);
        return;
    }

    scaleNotesField.setVisible (showScaleNotes);
    if (showScaleNotes)
    {
        // Sized for the widest possible notes text, so the row does not shift when the key or
        // scale changes.
        scaleNotesField.setBounds (cursor + m.gap, y, maxScaleNotesTextWidth() + 18, m.controlHeight);
        cursor = scaleNotesField.getRight();
    }

    showScaleToggle.setVisible (fretTogglesVisible);
    showNotesToggle.setVisible (fretTogglesVisible);
    if (fretTogglesVisible)
    {
        showScaleToggle.setBounds (cursor + m.gap, y, showScaleToggle.naturalWidth(), m.controlHeight);
        showNotesToggle.setBounds (showScaleToggle.getRight() + m.gap, y, showNotesToggle.naturalWidth(), m.controlHeight);
        cursor = showNotesToggle.getRight();
    }

    // Bounds are set even when the switch is hidden, so showing it later needs no extra layout
    // pass.
    autoInvToggle.setBounds (cursor + m.gapBeforeAutoInv, y, m.autoInvWidth, m.controlHeight);
    autoInvToggle.setVisible (autoInversionsToggleVisible);
    saveChangesToggle.setBounds (autoInvToggle.getRight() + m.gap, y, m.saveChangesWidth, m.controlHeight);
    saveChangesToggle.setVisible (saveChangesToggleVisible);
}

} // namespace mup::ui
