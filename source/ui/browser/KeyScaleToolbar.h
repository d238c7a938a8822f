// The bar in which the user picks the key and the scale, with the chord-browsing switches that go
// with them (Diatonic, 7ths, Auto Invert, Save Changes) and the notes of the chosen scale. It holds
// no music theory of its own and reports every change through callbacks: an item callback first,
// then the summary `onSelectionChanged`. Setters notify only when asked to and never while
// `setSelection` runs. The application toolbar can host the bar: it adopts the two selects and the
// bar lays out the rest.
#pragma once

#include "ui/browser/ScaleNotesField.h"
#include "ui/controls/SelectBox.h"
#include "ui/controls/SwitchToggle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace mup::ui
{

class KeyScaleToolbar : public juce::Component
    , public juce::ChangeListener
{
public:
    enum class Style
    {
        Full = 0,
        Compact = 1,
    };

    enum class AccidentalStyle
    {
        Sharp = 0,
        Flat = 1,
    };

    /** How a style combines the controls; switch widths are their natural widths. */
    struct Metrics
    {
        int controlHeight = 0;
        int keyWidth = 0;
        int scaleWidth = 0;
        int diatonicWidth = 0;
        int seventhsWidth = 0;
        int autoInvWidth = 0;
        int saveChangesWidth = 0;
        int gapAfterKey = 0;
        int gapAfterScale = 0;
        int gapAfterDiatonic = 0;
        int gap = 0;
        int gapBeforeAutoInv = 0;
        juce::String diatonicLabel;
        juce::String seventhsLabel;
        juce::String autoInvLabel;
        juce::String saveChangesLabel;
    };
    static Metrics metricsFor (Style style);

    explicit KeyScaleToolbar (Style style);
    ~KeyScaleToolbar() override;

    //==============================================================================
    std::function<void (int pc, juce::String keyName)> onKeyChanged;
    std::function<void (const juce::String& scaleName)> onScaleChanged;
    std::function<void (bool)> onDiatonicChanged;
    std::function<void (bool)> onSeventhsChanged;
    std::function<void (bool)> onAutoInversionsChanged;
    std::function<void (bool)> onSaveChangesChanged;
    std::function<void (AccidentalStyle)> onAccidentalChanged;
    std::function<void (bool)> onShowScaleChanged;
    std::function<void (bool)> onShowNotesChanged;
    std::function<void()> onSelectionChanged;

    //==============================================================================
    // Children, in the order they are added. A host adopts the two selects.
    SelectBox keyCombo;
    SelectBox scaleCombo;
    SwitchToggle diatonicToggle { "Diatonic" };
    SwitchToggle seventhsToggle { "7ths" };
    SwitchToggle autoInvToggle { "Auto Invert" };
    SwitchToggle saveChangesToggle { "Save Changes" };
    ScaleNotesField scaleNotesField;
    SwitchToggle showScaleToggle { "Show Scale" };
    SwitchToggle showNotesToggle { "Show Notes" };

    //==============================================================================
    int keyPc() const { return currentKeyPc; }
    bool includeSevenths() const { return sevenths; }
    bool useAutoInversions() const { return autoInversions; }
    bool saveChanges() const { return saveChangesOn; }
    bool useDiatonics() const { return diatonics; }
    AccidentalStyle accidentalStyle() const { return accidentals; }
    Style style() const { return currentStyle; }
    bool isHosted() const { return hosted; }
    bool isUpdating() const { return updating; }

    /** The key's note name in the bar's accidental style ("Eb" or "D#"). */
    juce::String keyName() const;
    /** The selected scale; "Major" when nothing valid is selected. */
    juce::String scaleName() const;
    /** "flat" or "sharp", as the theory core takes it. */
    juce::String accidentalStyleString() const;
    static juce::String accidentalStyleString (AccidentalStyle style);
    /** Pitch classes of the selected scale on the key; empty for a scale the tables do not know. */
    std::vector<int> scalePcs() const;
    /** True when the selected scale has seven notes, so that it has diatonic chords. */
    bool supportsDiatonicChords() const;
    /** The nine seven-note scales in diatonic mode, all twelve otherwise. */
    juce::StringArray scaleChoicesForMode() const;

    //==============================================================================
    void setKeyPc (int pc, bool notify);
    void setScaleName (const juce::String& name, bool notify);
    void cycleScale (int delta, bool notify);
    void setUseDiatonics (bool on, bool notify);
    void setIncludeSevenths (bool on, bool notify);
    void setUseAutoInversions (bool on, bool notify);
    void setSaveChanges (bool on, bool notify);
    void setAccidentalStyle (AccidentalStyle style, bool notify);
    /** Everything at once, silently but for one `onSelectionChanged` at the end when notifying. */
    void setSelection (int pc, const juce::String& scale, bool useDiatonics, bool sevenths, AccidentalStyle style,
                       bool autoInversions, bool saveChanges, bool notify);

    /** The 7ths switch works only for seven-note scales; elsewhere sevenths are turned off silently. */
    void updateSeventhsToggleState();
    /** `onSelectionChanged`, unless `setSelection` is running. */
    void notifySelectionChanged();

    //==============================================================================
    void setDiatonicToggleVisible (bool visible);
    void setAutoInversionsToggleVisible (bool visible);
    void setSaveChangesToggleVisible (bool visible);
    void setFretTogglesVisible (bool visible);
    void setShowScaleNotes (bool show);
    void setStyle (Style newStyle);
    void setHosted (bool shouldBeHosted);
    void refreshTooltipTexts();

    bool isDiatonicToggleVisible() const { return diatonicToggleVisible; }
    bool isAutoInversionsToggleVisible() const { return autoInversionsToggleVisible; }
    bool isSaveChangesToggleVisible() const { return saveChangesToggleVisible; }
    bool areFretTogglesVisible() const { return fretTogglesVisible; }
    bool showsScaleNotes() const { return showScaleNotes; }

    //==============================================================================
    int naturalHeight() const;
    static int naturalHeight (Style style);
    int naturalWidth() const;
    static int naturalWidth (Style style, bool showNotes, bool showDiatonic);
    static int scaleNotesFieldWidth (Style style);
    /** The width a host gives the bar: notes chips and the switches it shows. */
    int hostedWidth() const;
    /** `hostedWidth` with the chips of seven notes, the widest case. */
    int maxHostedWidth() const;
    int hostedWidthFor (int notesWidth) const;

    /** The scale notes with plain accidentals, joined by two spaces; empty when the core refuses. */
    juce::String scaleNotesText() const;
    /** The widest notes text of any key, spelling and scale at 14 px; measured once per process. */
    static int maxScaleNotesTextWidth();

    //==============================================================================
    void resized() override;
    void lookAndFeelChanged() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    void populateKeyCombo();
    void rebuildScaleCombo (const juce::String& name);
    void selectKeyItem (int index);
    void selectScaleItem (int index);
    void updateScaleNotesLabel();
    void applyStyleLabels();
    void layoutControls();

    void handleKeyComboChange();
    void handleScaleComboChange();
    void handleDiatonicToggle();
    void handleSeventhsToggle();
    void handleAutoInvToggle();
    void handleSaveChangesToggle();
    void handleShowScaleToggle();
    void handleShowNoteNamesToggle();

    /** Raises a callback; false when the bar was deleted by it or `setSelection` began meanwhile,
        so that the caller raises nothing more. */
    template <typename Callback, typename... Args>
    bool raise (const Callback& callback, Args&&... args);

    Style currentStyle;
    int currentKeyPc = 0;
    bool diatonics = true;
    bool sevenths = true;
    bool autoInversions = true;
    bool saveChangesOn = false;
    bool showScaleNotes = true;
    bool diatonicToggleVisible = true;
    bool autoInversionsToggleVisible = true;
    bool saveChangesToggleVisible = true;
    bool fretTogglesVisible = false;
    bool hosted = false;
    AccidentalStyle accidentals = AccidentalStyle::Flat;
    bool updating = false;

    // What the bar itself last put into each select: a change notification that arrives showing
    // it is the bar's own doing (a refill or a move queued behind a user's pick), not a user's edit.
    int keyIndexShown = -1;
    int scaleIndexShown = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyScaleToolbar)
};

} // namespace mup::ui
