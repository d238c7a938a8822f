// The key and scale bar: which callbacks fire, in which order and how often, for user changes,
// for setters with and without notification and for the silent bulk update; the 7ths rule on every
// scale; diatonic mode; the select boxes' contents; the notes text; layouts and the painted bar.
#include "core/MupCoreCpp.h"
#include "core/mup_scales.h"
#include "persistence/KeybindMap.h"
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupTokens.h"
#include "ui/UiTestKit.h"
#include "ui/browser/KeyScaleToolbar.h"

#include <functional>
#include <memory>

namespace mup::test::ui
{
using mup::ui::KeyScaleToolbar;
using Style = KeyScaleToolbar::Style;
using Accidentals = KeyScaleToolbar::AccidentalStyle;

namespace
{

// The glyphs the key select and the notes field show for accidentals; keyName() and
// scaleNotesText() spell with plain "b" and "#" instead, so the tests compare control texts
// against these glyphs and names against ASCII letters.
const juce::String flat = musicalFlatGlyph();
const juce::String sharp = musicalSharpGlyph();

/** Every callback of a bar, written into one log in the order they arrive. */
struct CallbackLog
{
    // Overwrites every callback on the bar, so a log must be made after any step whose callbacks
    // should go unheard, and a callback assigned after it replaces the logging for that one event.
    // Each entry is a tag plus its arguments, with bools written as 0 or 1, so an expected text
    // such as "autoinv 0 | selection | save 1" checks order and values together.
    explicit CallbackLog (KeyScaleToolbar& bar)
    {
        bar.onKeyChanged = [this] (int pc, juce::String name) { add ("key " + juce::String (pc) + " " + name); };
        bar.onScaleChanged = [this] (const juce::String& name) { add ("scale " + name); };
        bar.onDiatonicChanged = [this] (bool on) { add ("diatonic " + juce::String ((int) on)); };
        bar.onSeventhsChanged = [this] (bool on) { add ("sevenths " + juce::String ((int) on)); };
        bar.onAutoInversionsChanged = [this] (bool on) { add ("autoinv " + juce::String ((int) on)); };
        bar.onSaveChangesChanged = [this] (bool on) { add ("save " + juce::String ((int) on)); };
        bar.onAccidentalChanged = [this] (Accidentals style) {
            add (juce::String ("accidental ") + (style == Accidentals::Flat ? "flat" : "sharp"));
        };
        bar.onShowScaleChanged = [this] (bool on) { add ("showScale " + juce::String ((int) on)); };
        bar.onShowNotesChanged = [this] (bool on) { add ("showNotes " + juce::String ((int) on)); };
        // Records whether the bar still reports isUpdating() when its summary fires, so a summary
        // raised from inside a bulk update would read "selection (updating)" and fail any expected
        // text.
        bar.onSelectionChanged = [this, &bar] { add (bar.isUpdating() ? "selection (updating)" : "selection"); };
    }

    void add (const juce::String& entry) { entries.add (entry); }
    // Joins with " | ", so a log with no entries gives the empty string the silent cases compare
    // against.
    juce::String text() const { return entries.joinIntoString (" | "); }
    void clear() { entries.clear(); }

    juce::StringArray entries;
};

// Builds a StringArray from a brace list of juce::String, so glyph concatenations such as "D" +
// flat can sit among plain literals.
juce::StringArray strings (std::initializer_list<juce::String> list)
{
    juce::StringArray array;
    for (const auto& s : list)
        array.add (s);
    return array;
}

// Collects a select's item texts by index from zero, in item order, for comparing whole lists.
juce::StringArray itemTexts (const juce::ComboBox& box)
{
    juce::StringArray texts;
    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (box.getItemText (i));
    return texts;
}

// Has no members of its own; settle, click, chooseMenuItem, paint and the other helpers used below
// come from UiTest.
class KeyScaleToolbarTest : public UiTest
{
};

} // namespace

TEST_F (KeyScaleToolbarTest, ANewBarShowsCMajorInFlatsWithSeventhsAndAutoInvert)
{
    KeyScaleToolbar bar (Style::Full);

    EXPECT_EQ (bar.keyPc(), 0);
    EXPECT_EQ (bar.keyName(), "C");
    EXPECT_EQ (bar.scaleName(), "Major");
    EXPECT_EQ (bar.accidentalStyle(), Accidentals::Flat);
    EXPECT_EQ (bar.accidentalStyleString(), "flat");
    EXPECT_TRUE (bar.useDiatonics() && bar.diatonicToggle.getToggleState());
    EXPECT_TRUE (bar.includeSevenths() && bar.seventhsToggle.getToggleState() && bar.seventhsToggle.isEnabled());
    EXPECT_TRUE (bar.useAutoInversions() && bar.autoInvToggle.getToggleState());
    EXPECT_FALSE (bar.saveChanges() || bar.saveChangesToggle.getToggleState());
    EXPECT_FALSE (bar.isUpdating());

    // The key select lists the twelve pitch classes from C, so an item's index equals its pitch
    // class, spelled with flats by default.
    EXPECT_EQ (itemTexts (bar.keyCombo),
               strings ({ "C", "D" + flat, "D", "E" + flat, "E", "F", "G" + flat, "G", "A" + flat, "A", "B" + flat, "B" }));
    EXPECT_EQ (bar.keyCombo.getSelectedItemIndex(), 0);
    EXPECT_EQ (itemTexts (bar.scaleCombo), juce::StringArray ({ "Major", "Natural Minor", "Harmonic Minor", "Melodic Minor",
                                                                "Dorian", "Phrygian", "Lydian", "Mixolydian", "Locrian" }));
    EXPECT_EQ (bar.scaleCombo.getText(), "Major");
    // Notes in the field are separated by two spaces, starting on the key.
    EXPECT_EQ (bar.scaleNotesField.getText(), "C  D  E  F  G  A  B");
    EXPECT_EQ (bar.scalePcs(), (std::vector<int> { 0, 2, 4, 5, 7, 9, 11 }));

    // Each control carries a component ID, which findChildWithID looks up among the bar's
    // children.
    for (const auto* id : { "keyCombo", "scaleCombo", "diatonicToggle", "seventhsToggle", "autoInvToggle",
                            "saveChangesToggle", "scaleNotesField" })
        EXPECT_NE (bar.findChildWithID (id), nullptr) << id;
    EXPECT_FALSE (bar.keyCombo.getWantsKeyboardFocus());
    EXPECT_FALSE (bar.scaleCombo.getWantsKeyboardFocus());
    // Both flags start true and getInterceptsMouseClicks writes into them, so the check fails
    // unless the field really refuses clicks for itself and its children.
    bool clicks = true, childClicks = true;
    bar.scaleNotesField.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);
}

TEST_F (KeyScaleToolbarTest, SettersRaiseTheirCallbacksInOrderOnlyWhenNotifyingAndOnlyOnAChange)
{
    // A case runs before on a fresh bar before the log is attached, so only the reaction to act is
    // recorded.
    struct Case
    {
        const char* what;
        std::function<void (KeyScaleToolbar&)> before; // brings the bar into the starting state, silently
        std::function<void (KeyScaleToolbar&)> act;
        const char* expected;
    };
    const auto none = [] (KeyScaleToolbar&) {};
    // Key -1 wraps to 11, B; key 12 wraps to 0, the C already shown, so nothing is reported.
    // "Blues" is not in the diatonic list and falls back to Major: silent while Major shows,
    // reported from Lydian. Save Changes and Auto Invert exclude each other: switching one on
    // first switches the other off, reporting that and its summary before its own callback. A new
    // spelling reports the key again under its new name though its pitch class stays 3.
    // setSelection gives one summary when notifying, even with nothing changed.
    const Case cases[] {
        { "key", none, [] (auto& b) { b.setKeyPc (3, true); }, "key 3 Eb | selection" },
        { "key without notification", none, [] (auto& b) { b.setKeyPc (3, false); }, "" },
        { "the same key", none, [] (auto& b) { b.setKeyPc (0, true); }, "" },
        { "key -1 wraps to B", none, [] (auto& b) { b.setKeyPc (-1, true); }, "key 11 B | selection" },
        { "key 12 is C again", none, [] (auto& b) { b.setKeyPc (12, true); }, "" },
        { "scale", none, [] (auto& b) { b.setScaleName ("Dorian", true); }, "scale Dorian | selection" },
        { "scale without notification", none, [] (auto& b) { b.setScaleName ("Dorian", false); }, "" },
        { "a scale outside the list while Major shows", none, [] (auto& b) { b.setScaleName ("Blues", true); }, "" },
        { "a scale outside the list falls back to Major", [] (auto& b) { b.setScaleName ("Lydian", false); },
          [] (auto& b) { b.setScaleName ("Blues", true); }, "scale Major | selection" },
        { "scale names are case-sensitive", [] (auto& b) { b.setScaleName ("Lydian", false); },
          [] (auto& b) { b.setScaleName ("dorian", true); }, "scale Major | selection" },
        { "cycling back from Major wraps", none, [] (auto& b) { b.cycleScale (-1, true); }, "scale Locrian | selection" },
        { "cycling on from Locrian wraps", [] (auto& b) { b.setScaleName ("Locrian", false); },
          [] (auto& b) { b.cycleScale (1, true); }, "scale Major | selection" },
        { "cycling by nothing", none, [] (auto& b) { b.cycleScale (0, true); }, "" },
        { "diatonic off", none, [] (auto& b) { b.setUseDiatonics (false, true); }, "diatonic 0 | selection" },
        { "diatonic on again", none, [] (auto& b) { b.setUseDiatonics (true, true); }, "" },
        { "sevenths", none, [] (auto& b) { b.setIncludeSevenths (false, true); }, "sevenths 0 | selection" },
        { "sevenths without notification", none, [] (auto& b) { b.setIncludeSevenths (false, false); }, "" },
        { "auto invert off", none, [] (auto& b) { b.setUseAutoInversions (false, true); }, "autoinv 0 | selection" },
        { "save changes turns auto invert off first", none, [] (auto& b) { b.setSaveChanges (true, true); },
          "autoinv 0 | selection | save 1" },
        { "save changes without notification", none, [] (auto& b) { b.setSaveChanges (true, false); }, "" },
        { "save changes off", [] (auto& b) { b.setSaveChanges (true, false); },
          [] (auto& b) { b.setSaveChanges (false, true); }, "save 0" },
        { "auto invert turns save changes off first", [] (auto& b) { b.setSaveChanges (true, false); },
          [] (auto& b) { b.setUseAutoInversions (true, true); }, "save 0 | autoinv 1 | selection" },
        { "sharps", [] (auto& b) { b.setKeyPc (3, false); }, [] (auto& b) { b.setAccidentalStyle (Accidentals::Sharp, true); },
          "accidental sharp | key 3 D# | selection" },
        { "the same spelling", none, [] (auto& b) { b.setAccidentalStyle (Accidentals::Flat, true); }, "" },
        { "spelling without notification", none, [] (auto& b) { b.setAccidentalStyle (Accidentals::Sharp, false); }, "" },
        { "everything at once: one summary", none,
          [] (auto& b) { b.setSelection (5, "Dorian", true, false, Accidentals::Sharp, false, true, true); }, "selection" },
        { "everything at once, silently", none,
          [] (auto& b) { b.setSelection (5, "Dorian", true, false, Accidentals::Sharp, false, true, false); }, "" },
        { "everything unchanged still sums up", none,
          [] (auto& b) { b.setSelection (0, "Major", true, true, Accidentals::Flat, true, false, true); }, "selection" },
    };

    // A fresh bar per case keeps one case's state from leaking into the next.
    for (const auto& c : cases)
    {
        KeyScaleToolbar bar (Style::Full);
        c.before (bar);
        CallbackLog log (bar);
        c.act (bar);
        settle(); // a select's own change notification would arrive here
        EXPECT_EQ (log.text(), juce::String (c.expected)) << c.what;
    }
}

// The bulk setter takes key, scale, diatonic, sevenths, spelling, auto invert, save changes and a
// notify flag, and raises only the summary.
TEST_F (KeyScaleToolbarTest, SetSelectionAppliesEverythingWhileItsCallbacksStaySilent)
{
    KeyScaleToolbar bar (Style::Full);
    CallbackLog log (bar);
    bool updatingSeenInside = false;
    bar.onSelectionChanged = [&] {
        updatingSeenInside = bar.isUpdating();
        log.add ("selection");
    };

    // Key 15 lands on pitch class 3 (15 - 12), as the D# below shows; sevenths and auto invert go
    // off, save changes on, spelled with sharps.
    bar.setSelection (15, "Phrygian", true, false, Accidentals::Sharp, false, true, true);

    EXPECT_EQ (log.text(), "selection");
    // The summary runs after the bulk update has finished, so an owner reading the bar from it
    // sees isUpdating() false.
    EXPECT_FALSE (updatingSeenInside);
    EXPECT_FALSE (bar.isUpdating());
    EXPECT_EQ (bar.keyPc(), 3);
    EXPECT_EQ (bar.keyName(), "D#");
    EXPECT_EQ (bar.keyCombo.getText(), "D" + sharp);
    EXPECT_EQ (bar.scaleName(), "Phrygian");
    EXPECT_FALSE (bar.includeSevenths() || bar.seventhsToggle.getToggleState());
    EXPECT_FALSE (bar.useAutoInversions() || bar.autoInvToggle.getToggleState());
    EXPECT_TRUE (bar.saveChanges() && bar.saveChangesToggle.getToggleState());
    // D# Phrygian from pitch class 3 by steps 1, 2, 2, 2, 1, 2, 2: D#, E, F#, G#, A#, B, C#.
    EXPECT_EQ (bar.scaleNotesField.getText(), "D" + sharp + "  E  F" + sharp + "  G" + sharp + "  A" + sharp + "  B  C" + sharp);

    // Both voicing policies asked for at once: Save Changes, applied last, wins.
    bar.setSelection (3, "Phrygian", true, false, Accidentals::Sharp, true, true, false);
    EXPECT_FALSE (bar.useAutoInversions());
    EXPECT_TRUE (bar.saveChanges());
}

// Each case drives a real control on a fresh bar shown in a window at its natural size, with the
// fret toggles visible so they have bounds to click. Show Scale and Show Notes report only
// themselves, with no summary, and picking the key already shown reports nothing.
TEST_F (KeyScaleToolbarTest, UserChangesRaiseTheirCallbacksOnce)
{
    struct Case
    {
        const char* what;
        std::function<void (KeyScaleToolbar&)> act;
        const char* expected;
    };
    const Case cases[] {
        { "picks a key",
          [] (auto& b) {
              // showPopup opens the select's menu and chooseMenuItem picks an entry by its text;
              // the assertion inside the lambda ends only that case's action.
              b.keyCombo.showPopup();
              ASSERT_TRUE (chooseMenuItem ("E"));
          },
          "key 4 E | selection" },
        { "picks a scale",
          [] (auto& b) {
              b.scaleCombo.showPopup();
              ASSERT_TRUE (chooseMenuItem ("Mixolydian"));
          },
          "scale Mixolydian | selection" },
        { "picks the key already shown",
          [] (auto& b) {
              b.keyCombo.showPopup();
              ASSERT_TRUE (chooseMenuItem ("C"));
          },
          "" },
        { "clicks Diatonic", [] (auto& b) { click (b.diatonicToggle, centreOf (b.diatonicToggle)); }, "diatonic 0 | selection" },
        { "clicks 7ths", [] (auto& b) { click (b.seventhsToggle, centreOf (b.seventhsToggle)); }, "sevenths 0 | selection" },
        { "clicks Auto Invert", [] (auto& b) { click (b.autoInvToggle, centreOf (b.autoInvToggle)); }, "autoinv 0 | selection" },
        { "clicks Save Changes", [] (auto& b) { click (b.saveChangesToggle, centreOf (b.saveChangesToggle)); },
          "autoinv 0 | selection | save 1" },
        { "clicks Show Scale", [] (auto& b) { click (b.showScaleToggle, centreOf (b.showScaleToggle)); }, "showScale 1" },
        { "clicks Show Notes", [] (auto& b) { click (b.showNotesToggle, centreOf (b.showNotesToggle)); }, "showNotes 1" },
    };

    for (const auto& c : cases)
    {
        KeyScaleToolbar bar (Style::Full);
        bar.setFretTogglesVisible (true);
        TestWindow window (bar, bar.naturalWidth(), bar.naturalHeight());
        CallbackLog log (bar);
        c.act (bar);
        // Settling lets clicks and the selects' change notifications run through the message loop
        // before the log is read.
        settle (20);
        EXPECT_EQ (log.text(), juce::String (c.expected)) << c.what;
    }
}

// The callbacks read the bar itself, so they only pass if the key name, notes field, scale and
// 7ths rule are updated before the callback runs.
TEST_F (KeyScaleToolbarTest, AUserChangeUpdatesTheBarBeforeItsCallbacksRun)
{
    KeyScaleToolbar bar (Style::Full);
    TestWindow window (bar, bar.naturalWidth(), bar.naturalHeight());
    juce::String seen;
    bar.onKeyChanged = [&] (int, juce::String) { seen = bar.keyName() + " " + bar.scaleNotesField.getText(); };
    bar.onScaleChanged = [&] (const juce::String&) {
        seen = bar.scaleName() + " sevenths " + juce::String ((int) bar.includeSevenths());
    };

    bar.keyCombo.showPopup();
    ASSERT_TRUE (chooseMenuItem ("E" + flat));
    // Eb major read back: keyName() gives ASCII "Eb" while the field shows glyphs for Eb, Ab and
    // Bb.
    EXPECT_EQ (seen, "Eb E" + flat + "  F  G  A" + flat + "  B" + flat + "  C  D");
    EXPECT_EQ (bar.keyPc(), 3);

    // Diatonic mode is turned off silently so the scale list offers Blues; Blues is not a
    // seven-note scale, so the 7ths rule clears sevenths.
    bar.setUseDiatonics (false, false);
    bar.scaleCombo.showPopup();
    ASSERT_TRUE (chooseMenuItem ("Blues"));
    EXPECT_EQ (seen, "Blues sevenths 0"); // the 7ths rule ran before the callback
}

// Each case arms one callback to delete the bar, then triggers a change that would raise further
// callbacks after it; hearing only the case's tag shows the bar stops calling out once it is gone.
TEST_F (KeyScaleToolbarTest, AnOwnerMayDeleteTheBarFromACallbackAndHearsNothingMore)
{
    // An owner that tears its page down from a callback (a tab closing on a key change) must get no
    // further callback from the bar, and the bar must not touch itself afterwards.
    using Callback = std::function<void()>;
    struct Case
    {
        const char* what;
        std::function<void (KeyScaleToolbar&)> before;
        std::function<void (KeyScaleToolbar&, Callback)> deleteIn; // puts the deleting callback in place
        std::function<void (KeyScaleToolbar&)> act;
        const char* expected;
    };
    const auto none = [] (KeyScaleToolbar&) {};
    const Case cases[] {
        { "key, before the summary", none, [] (auto& b, Callback gone) { b.onKeyChanged = [gone] (int, juce::String) { gone(); }; },
          [] (auto& b) { b.setKeyPc (5, true); }, "key" },
        { "spelling, before the key", none,
          [] (auto& b, Callback gone) { b.onAccidentalChanged = [gone] (Accidentals) { gone(); }; },
          [] (auto& b) { b.setAccidentalStyle (Accidentals::Sharp, true); }, "accidental" },
        { "auto invert, before Save Changes goes on", none,
          [] (auto& b, Callback gone) { b.onAutoInversionsChanged = [gone] (bool) { gone(); }; },
          [] (auto& b) { b.setSaveChanges (true, true); }, "autoinv" },
        { "Save Changes, before auto invert goes on", [] (auto& b) { b.setSaveChanges (true, false); },
          [] (auto& b, Callback gone) { b.onSaveChangesChanged = [gone] (bool) { gone(); }; },
          [] (auto& b) { b.setUseAutoInversions (true, true); }, "save" },
        { "diatonic, before the summary", none,
          [] (auto& b, Callback gone) { b.onDiatonicChanged = [gone] (bool) { gone(); }; },
          [] (auto& b) { b.setUseDiatonics (false, true); }, "diatonic" },
        { "a user's scale, before the summary", none,
          [] (auto& b, Callback gone) { b.onScaleChanged = [gone] (const juce::String&) { gone(); }; },
          [] (auto& b) {
              // A synchronous notification delivers the select's change inside this call, standing
              // in for a user's pick.
              b.scaleCombo.setSelectedItemIndex (3, juce::sendNotificationSync);
          },
          "scale" },
        { "a click on 7ths, before the summary", none,
          [] (auto& b, Callback gone) { b.onSeventhsChanged = [gone] (bool) { gone(); }; },
          [] (auto& b) { b.seventhsToggle.triggerClick(); }, "sevenths" },
    };

    for (const auto& c : cases)
    {
        auto bar = std::make_unique<KeyScaleToolbar> (Style::Full);
        c.before (*bar);
        juce::StringArray heard;
        // Logs the callbacks that could follow the deleting one; the case's own deleter then
        // replaces one of these.
        bar->onSelectionChanged = [&] { heard.add ("selection"); };
        bar->onKeyChanged = [&] (int, juce::String) { heard.add ("key"); };
        bar->onSaveChangesChanged = [&] (bool) { heard.add ("save"); };
        bar->onAutoInversionsChanged = [&] (bool) { heard.add ("autoinv"); };
        // The deleter records the tag and resets the pointer, destroying the bar while its own
        // callback is still on the stack; it captures by reference so it reaches bar, heard and c.
        c.deleteIn (*bar, [&] {
            heard.add (c.expected);
            bar.reset();
        });
        c.act (*bar);
        settle(); // a click arrives through the message loop
        // A null pointer proves the deleting callback ran; heard holding only the tag proves
        // nothing fired afterwards.
        EXPECT_EQ (bar, nullptr) << c.what;
        EXPECT_EQ (heard.joinIntoString (" "), juce::String (c.expected)) << c.what;
    }
}

// Setters that rebuild a select's items, or change its selection without notifying, must not look
// like a user's pick when the select's notification arrives.
TEST_F (KeyScaleToolbarTest, RefillingASelectNeverCountsAsAUserEdit)
{
    KeyScaleToolbar bar (Style::Full);
    CallbackLog log (bar);

    bar.setAccidentalStyle (Accidentals::Sharp, false); // refills the key select
    bar.setKeyPc (6, false);
    bar.setUseDiatonics (false, false); // refills the scale select
    bar.setScaleName ("Blues", false);
    bar.setUseDiatonics (true, false); // and again
    // Back to flats, key D, Lydian, all silent, so the later checks start from pitch class 2.
    bar.setSelection (2, "Lydian", true, true, Accidentals::Flat, true, false, false);
    settle (20);
    EXPECT_EQ (log.text(), "");

    // A pick that the bar overrides before its notification arrives is not reported either.
    bar.keyCombo.setSelectedItemIndex (9, juce::sendNotificationAsync);
    bar.setAccidentalStyle (Accidentals::Sharp, false);
    // Scale index 4 is Dorian in the diatonic list, overridden by Locrian before its queued
    // notification runs.
    bar.scaleCombo.setSelectedItemIndex (4, juce::sendNotificationAsync);
    bar.setScaleName ("Locrian", false);
    settle (20);
    EXPECT_EQ (log.text(), "");
    EXPECT_EQ (bar.keyPc(), 2);
    EXPECT_EQ (bar.scaleName(), "Locrian");

    // The same notifications on their own are a user's picks.
    bar.keyCombo.setSelectedItemIndex (9, juce::sendNotificationAsync);
    bar.scaleCombo.setSelectedItemIndex (4, juce::sendNotificationAsync);
    settle (20);
    // With nothing overriding them the same queued picks report A (index 9) and Dorian (index 4),
    // each with its summary.
    EXPECT_EQ (log.text(), "key 9 A | selection | scale Dorian | selection");
}

// For every scale name the core knows, the 7ths switch is enabled and on exactly when the scale
// has seven notes.
TEST_F (KeyScaleToolbarTest, TheSeventhsSwitchWorksExactlyOnSevenNoteScales)
{
    const auto& types = mup::mup_core::scaleNameToEnum();
    for (const auto& name : mup::mup_core::allScaleNames())
    {
        const bool heptatonic = mup_is_scale_heptatonic (types.at (name));
        KeyScaleToolbar bar (Style::Full);
        // Diatonic mode off so scales without seven notes can be chosen; sevenths start on.
        bar.setUseDiatonics (false, false);
        ASSERT_TRUE (bar.includeSevenths());
        CallbackLog log (bar);

        bar.setScaleName (name, false);
        EXPECT_EQ (bar.supportsDiatonicChords(), heptatonic) << name;
        EXPECT_EQ (bar.seventhsToggle.isEnabled(), heptatonic) << name;
        EXPECT_EQ (bar.includeSevenths(), heptatonic) << name;
        EXPECT_EQ (bar.seventhsToggle.getToggleState(), heptatonic) << name;

        // Turned off silently, even when the scale change itself is reported.
        bar.setScaleName ("Major", false);
        bar.setIncludeSevenths (true, false);
        // A reported scale change still turns sevenths off without a "sevenths 0" entry.
        bar.setScaleName (name, true);
        EXPECT_EQ (log.entries.contains ("sevenths 0"), false) << name;
        EXPECT_EQ (bar.includeSevenths(), heptatonic) << name;

        // The bulk update applies the rule after its own sevenths value.
        bar.setSelection (4, name, false, true, Accidentals::Flat, true, false, false);
        EXPECT_EQ (bar.includeSevenths(), heptatonic) << name;
        EXPECT_EQ (bar.seventhsToggle.isEnabled(), heptatonic) << name;
    }

    // Back on a seven-note scale the switch works again but stays off until turned on.
    KeyScaleToolbar bar (Style::Full);
    bar.setUseDiatonics (false, false);
    bar.setScaleName ("Pentatonic Minor", false);
    bar.setScaleName ("Dorian", false);
    EXPECT_TRUE (bar.seventhsToggle.isEnabled());
    EXPECT_FALSE (bar.includeSevenths());
}

// Without diatonic mode the select offers twelve scales, with it nine; a seven-note scale survives
// the switch into diatonic mode, any other becomes Major.
TEST_F (KeyScaleToolbarTest, DiatonicModeKeepsASevenNoteScaleAndDropsTheOthers)
{
    KeyScaleToolbar bar (Style::Full);
    bar.setUseDiatonics (false, false);
    EXPECT_EQ (bar.scaleCombo.getNumItems(), 12);
    EXPECT_EQ (bar.scaleChoicesForMode().size(), 12);

    bar.setScaleName ("Dorian", false);
    bar.setUseDiatonics (true, false);
    EXPECT_EQ (bar.scaleName(), "Dorian");
    EXPECT_EQ (bar.scaleCombo.getNumItems(), 9);

    bar.setUseDiatonics (false, false);
    bar.setScaleName ("Blues", false);
    bar.setUseDiatonics (true, false);
    EXPECT_EQ (bar.scaleName(), "Major");
    EXPECT_EQ (bar.scaleNotesField.getText(), "C  D  E  F  G  A  B");

    // Hidden, the switch keeps the bar in diatonic mode.
    bar.setUseDiatonics (false, false);
    bar.setScaleName ("Pentatonic Major", false);
    CallbackLog log (bar);
    // Hiding the switch forces diatonic mode on silently, which also turns Pentatonic Major into
    // Major, and a later request to leave it is ignored without any callback.
    bar.setDiatonicToggleVisible (false);
    EXPECT_TRUE (bar.useDiatonics());
    EXPECT_EQ (bar.scaleName(), "Major");
    bar.setUseDiatonics (false, true);
    EXPECT_TRUE (bar.useDiatonics());
    EXPECT_EQ (log.text(), "");

    // Shown again, the switch shows the mode.
    bar.setDiatonicToggleVisible (true);
    EXPECT_TRUE (bar.diatonicToggle.getToggleState());
}

// cycleScale steps through the list the select shows and wraps at both ends.
TEST_F (KeyScaleToolbarTest, CyclingScalesWalksTheCurrentListBothWays)
{
    KeyScaleToolbar bar (Style::Full);
    const auto nine = bar.scaleChoicesForMode();
    for (int step = 1; step <= nine.size(); ++step)
    {
        bar.cycleScale (1, false);
        // Nine steps from Major wrap back to index 0, Major.
        EXPECT_EQ (bar.scaleName(), nine[step % nine.size()]);
    }
    // From Major, index 0: -10 modulo 9 gives index 8, Locrian.
    bar.cycleScale (-10, false); // -1 modulo nine
    EXPECT_EQ (bar.scaleName(), "Locrian");

    bar.setUseDiatonics (false, false);
    bar.cycleScale (-1, false); // Locrian is last in the twelve as well
    EXPECT_EQ (bar.scaleName(), "Mixolydian");
    // In the twelve-scale list Blues sits four places before Mixolydian, so the extra scales are
    // not all at its end.
    bar.cycleScale (-4, false);
    EXPECT_EQ (bar.scaleName(), "Blues");
}

// Key 10 spells as Bb with flats and A# with sharps; the pitch class and the select index stay 10
// across the respelling.
TEST_F (KeyScaleToolbarTest, KeysAndScaleNotesFollowTheSpelling)
{
    KeyScaleToolbar bar (Style::Full);
    bar.setKeyPc (10, false);
    EXPECT_EQ (bar.keyName(), "Bb");
    EXPECT_EQ (bar.keyCombo.getText(), "B" + flat);
    EXPECT_EQ (bar.scaleNotesField.getText(), "B" + flat + "  C  D  E" + flat + "  F  G  A");
    EXPECT_EQ (bar.scaleNotesText(), "Bb  C  D  Eb  F  G  A");

    bar.setAccidentalStyle (Accidentals::Sharp, false);
    EXPECT_EQ (itemTexts (bar.keyCombo),
               strings ({ "C", "C" + sharp, "D", "D" + sharp, "E", "F", "F" + sharp, "G", "G" + sharp, "A", "A" + sharp, "B" }));
    EXPECT_EQ (bar.keyCombo.getSelectedItemIndex(), 10);
    EXPECT_EQ (bar.keyName(), "A#");

    // The spelling names the key the theory core spells the scale from.
    bar.setKeyPc (6, false);
    // Key 6 with sharps starts its major scale F#, G#, A#; only the first six notes are checked.
    EXPECT_TRUE (bar.scaleNotesText().startsWith ("F#  G#  A#  B  C#  D#  ")) << bar.scaleNotesText();
    bar.setAccidentalStyle (Accidentals::Flat, false);
    EXPECT_TRUE (bar.scaleNotesText().startsWith ("Gb  Ab  Bb  ")) << bar.scaleNotesText();

    bar.setScaleName ("Natural Minor", false);
    bar.setKeyPc (9, false);
    EXPECT_EQ (bar.scaleNotesText(), "A  B  C  D  E  F  G");
    // A natural minor as pitch classes from 9: steps 2, 1, 2, 2, 1, 2 give 9, 11, 0, 2, 4, 5, 7.
    EXPECT_EQ (bar.scalePcs(), (std::vector<int> { 9, 11, 0, 2, 4, 5, 7 }));
}

// Tooltips end with the key-binding hint from the shared KeybindMap, and a rebinding updates them
// once the map's broadcast arrives.
TEST_F (KeyScaleToolbarTest, TooltipsCarryTheCurrentKeyBindings)
{
    auto& bindings = mup::KeybindMap::instance();
    KeyScaleToolbar bar (Style::Full);
    EXPECT_EQ (bar.keyCombo.getTooltip(), "Select key" + bindings.keyHintSuffix ("next_key"));
    EXPECT_EQ (bar.scaleCombo.getTooltip(), "Select scale" + bindings.keyHintSuffix ("prev_scale", "next_scale"));
    EXPECT_TRUE (bar.keyCombo.getTooltip().startsWith ("Select key ["));

    // Binds 'k' to next_key in the shared map instance, so the new hint reads "[K]".
    bindings.set ("next_key", juce::KeyPress ('k'));
    settle (20); // the map broadcasts asynchronously
    EXPECT_EQ (bar.keyCombo.getTooltip(), "Select key [K]");
}

// Full style: an 8-pixel left margin, controls 28 high from y 16, so the natural height is 44.
TEST_F (KeyScaleToolbarTest, TheFullLayoutPlacesTheControlsLeftToRight)
{
    KeyScaleToolbar bar (Style::Full);
    bar.setSize (bar.naturalWidth(), bar.naturalHeight());
    const auto m = KeyScaleToolbar::metricsFor (Style::Full);
    EXPECT_EQ (bar.naturalHeight(), 44);

    EXPECT_EQ (bar.keyCombo.getBounds(), juce::Rectangle<int> (8, 16, 56, 28));
    // The scale select starts at 72 = 8 + 56 + 8, and the Diatonic switch at 222 = 72 + 140 + 10.
    EXPECT_EQ (bar.scaleCombo.getBounds(), juce::Rectangle<int> (72, 16, 140, 28));
    EXPECT_EQ (bar.diatonicToggle.getBounds(), juce::Rectangle<int> (222, 16, m.diatonicWidth, 28));
    EXPECT_EQ (bar.seventhsToggle.getX(), 222 + m.diatonicWidth + 8);
    EXPECT_EQ (bar.scaleNotesField.getX(), bar.seventhsToggle.getRight() + 8);
    // The notes field is sized for the widest notes text plus 18, so its width never depends on
    // the current key or scale.
    EXPECT_EQ (bar.scaleNotesField.getWidth(), KeyScaleToolbar::maxScaleNotesTextWidth() + 18);
    EXPECT_EQ (bar.autoInvToggle.getX(), bar.scaleNotesField.getRight() + 16);
    EXPECT_EQ (bar.saveChangesToggle.getX(), bar.autoInvToggle.getRight() + 8);
    // An 8-pixel right margin follows Save Changes, and the natural width ends there.
    EXPECT_EQ (bar.saveChangesToggle.getRight() + 8, bar.naturalWidth());
    EXPECT_FALSE (bar.showScaleToggle.isVisible());

    // The widest notes text fits any key and scale in either spelling.
    EXPECT_GE (KeyScaleToolbar::maxScaleNotesTextWidth(), musicalSymbolTextWidth (bar.scaleNotesField.getText(), 14.0f));

    // The Scale tab's bar: no Diatonic switch.
    bar.setDiatonicToggleVisible (false);
    EXPECT_FALSE (bar.diatonicToggle.isVisible());
    // Without the Diatonic switch, 7ths moves up to Diatonic's old place at 222.
    EXPECT_EQ (bar.seventhsToggle.getX(), 222);
    EXPECT_EQ (bar.naturalWidth(), KeyScaleToolbar::naturalWidth (Style::Full, true, false));

    bar.setFretTogglesVisible (true);
    EXPECT_TRUE (bar.showScaleToggle.isVisible() && bar.showNotesToggle.isVisible());
    EXPECT_EQ (bar.showScaleToggle.getX(), bar.scaleNotesField.getRight() + 8);
    EXPECT_EQ (bar.autoInvToggle.getX(), bar.showNotesToggle.getRight() + 16);
    // The fret toggles add their natural widths and 16 for their added gaps, sitting between the
    // notes field and Auto Invert.
    EXPECT_EQ (bar.naturalWidth(), KeyScaleToolbar::naturalWidth (Style::Full, true, false)
                                       + bar.showScaleToggle.naturalWidth() + bar.showNotesToggle.naturalWidth() + 16);

    bar.setAutoInversionsToggleVisible (false);
    bar.setSaveChangesToggleVisible (false);
    EXPECT_FALSE (bar.autoInvToggle.isVisible() || bar.saveChangesToggle.isVisible());
}

// Compact style: 24-pixel controls from y 16, height 40, with 3-pixel gaps: key at 8 + 48 + 3 =
// 59, Diatonic at 59 + 110 + 3 = 172.
TEST_F (KeyScaleToolbarTest, TheCompactStyleShowsOnlyKeyScaleAndTheTwoShortSwitches)
{
    KeyScaleToolbar bar (Style::Compact);
    bar.setSize (400, bar.naturalHeight());
    const auto m = KeyScaleToolbar::metricsFor (Style::Compact);

    EXPECT_EQ (bar.naturalHeight(), 40);
    EXPECT_EQ (bar.diatonicToggle.getButtonText(), "Diat");
    EXPECT_EQ (bar.seventhsToggle.getButtonText(), "7th");
    EXPECT_EQ (bar.keyCombo.getBounds(), juce::Rectangle<int> (8, 16, 48, 24));
    EXPECT_EQ (bar.scaleCombo.getBounds(), juce::Rectangle<int> (59, 16, 110, 24));
    EXPECT_EQ (bar.diatonicToggle.getX(), 172);
    EXPECT_EQ (bar.seventhsToggle.getX(), 172 + m.diatonicWidth + 3);
    for (auto* hidden : std::initializer_list<juce::Component*> { &bar.scaleNotesField, &bar.autoInvToggle,
                                                                  &bar.saveChangesToggle, &bar.showScaleToggle })
        EXPECT_FALSE (hidden->isVisible());
    EXPECT_EQ (bar.naturalWidth(), 48 + 3 + 110 + 3 + m.seventhsWidth + m.diatonicWidth + 3 + 16);

    // Auto Invert and Save Changes act only in the full style.
    CallbackLog log (bar);
    // Auto Invert is hidden in the compact style, and triggering it there reports nothing.
    bar.autoInvToggle.triggerClick();
    settle();
    EXPECT_EQ (log.text(), "");

    // Switching to the full style relabels the 7ths switch and shows the notes field and Auto
    // Invert again.
    bar.setStyle (Style::Full);
    EXPECT_EQ (bar.seventhsToggle.getButtonText(), "7ths");
    EXPECT_TRUE (bar.autoInvToggle.isVisible() && bar.scaleNotesField.isVisible());
}

// Hosted, the selects belong to the host, which places them; the bar lays out only the notes field
// as a 206-pixel chip row from x 0 and the switches after it.
TEST_F (KeyScaleToolbarTest, HostedTheBarLaysOutChipsAndSwitchesAndLeavesTheSelectsToTheHost)
{
    juce::Component host;
    KeyScaleToolbar bar (Style::Full);
    host.addAndMakeVisible (bar);
    bar.setDiatonicToggleVisible (false);
    bar.setHosted (true);
    host.addChildComponent (bar.keyCombo);
    host.addChildComponent (bar.scaleCombo);
    bar.keyCombo.setBounds (30, 24, 64, 28);
    bar.scaleCombo.setBounds (102, 24, 150, 28);

    const auto m = KeyScaleToolbar::metricsFor (Style::Full);
    // Hosted width is 206 for the chips, an 8 gap, 7ths, Auto Invert, a 16 gap, an 8 gap and Save
    // Changes.
    EXPECT_EQ (bar.hostedWidth(), 206 + 8 + m.seventhsWidth + m.autoInvWidth + 16 + 8 + m.saveChangesWidth);
    EXPECT_EQ (bar.maxHostedWidth(), bar.hostedWidth());
    bar.setBounds (30, 80, bar.hostedWidth(), 52);

    EXPECT_TRUE (bar.scaleNotesField.isHosted());
    EXPECT_EQ (bar.scaleNotesField.getBounds(), juce::Rectangle<int> (0, 0, 206, 52));
    // The 28-pixel switches are centred in the 52-pixel bar: (52 - 28) / 2 = 12.
    EXPECT_EQ (bar.seventhsToggle.getBounds(), juce::Rectangle<int> (214, 12, m.seventhsWidth, 28));
    EXPECT_EQ (bar.autoInvToggle.getX(), bar.seventhsToggle.getRight() + 16);
    EXPECT_EQ (bar.saveChangesToggle.getX(), bar.autoInvToggle.getRight() + 8);
    EXPECT_EQ (bar.saveChangesToggle.getRight(), bar.getWidth());
    EXPECT_FALSE (bar.diatonicToggle.isVisible() || bar.showScaleToggle.isVisible() || bar.showNotesToggle.isVisible());
    EXPECT_EQ (bar.keyCombo.getBounds(), juce::Rectangle<int> (30, 24, 64, 28)); // the host's placement stands
    EXPECT_EQ (bar.scaleCombo.getBounds(), juce::Rectangle<int> (102, 24, 150, 28));

    // The Palette tab's bar hides the voicing switches.
    bar.setAutoInversionsToggleVisible (false);
    bar.setSaveChangesToggleVisible (false);
    // Hiding the voicing switches removes their widths and gaps from the hosted width.
    EXPECT_EQ (bar.hostedWidth(), 206 + 8 + m.seventhsWidth);
    EXPECT_FALSE (bar.autoInvToggle.isVisible() || bar.saveChangesToggle.isVisible());
}

// Paints a full bar and a hosted one in each contrasting theme, saving images and sampling pixels
// for fill, border, text and chip highlights.
TEST_F (KeyScaleToolbarTest, PaintedInTwoThemesFullAndHosted)
{
    KeyScaleToolbar full (Style::Full);
    full.setDiatonicToggleVisible (false);
    full.setSize (full.naturalWidth(), full.naturalHeight());

    juce::Component host;
    KeyScaleToolbar hosted (Style::Full);
    host.addAndMakeVisible (hosted);
    hosted.setDiatonicToggleVisible (false);
    hosted.setHosted (true);
    host.addChildComponent (hosted.keyCombo);
    host.addChildComponent (hosted.scaleCombo);
    hosted.setKeyPc (3, false);
    hosted.setScaleName ("Dorian", false);
    hosted.setBounds (0, 0, hosted.hostedWidth(), 52);

    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        const auto highlight = mup::ui::ThemeRegistry::instance().resolve ("harmony.dominant");
        hosted.scaleNotesField.setHighlight ({ "Bb3", "D4", "F4" }, highlight);

        const auto fullImage = paint (full);
        savePng (fullImage, juce::String ("keybar-full-") + theme);
        const auto field = full.scaleNotesField.getBounds();
        // Three pixels inside the field's left edge at mid-height lies in the fill; the top-left
        // corner pixel is the border.
        EXPECT_EQ (colourAt (fullImage, field.getX() + 3, field.getCentreY()), MUPColors::COLOR_SURFACE_HIGHER) << theme;
        EXPECT_EQ (colourAt (fullImage, field.getX(), field.getY()), MUPColors::COLOR_BORDER) << theme;
        EXPECT_TRUE (containsColourNear (fullImage, MUPColors::COLOR_TEXT, 40, field.reduced (4))) << theme;

        const auto hostedImage = paint (hosted);
        savePng (hostedImage, juce::String ("keybar-hosted-") + theme);
        // Eb Dorian: Eb F Gb Ab Bb C Db; the chord Bb D F lights Bb and F only.
        const auto chips = hosted.scaleNotesField.chipBounds();
        ASSERT_EQ (chips.size(), 7u);
        for (size_t i = 0; i < chips.size(); ++i)
        {
            const bool lit = i == 1 || i == 4;
            // Samples a 4-pixel strip at the top of each chip, 3 pixels in from its edges, where
            // the chip's fill shows.
            const auto inside = chips[i].reduced (3).removeFromTop (4);
            // More than 90% of the strip must lie within 8 of the expected colour: the highlight
            // for chips 1 (F) and 4 (Bb), the surface colour for the rest.
            EXPECT_GT (fractionNear (hostedImage, lit ? highlight : MUPColors::COLOR_SURFACE_HIGHER, 8, inside), 0.9f)
                << theme << " chip " << i;
        }
    }
}

} // namespace mup::test::ui
