// The chord inspector of MUP Chords: one chord in a key and scale with its voicing (inversion,
// octave, guitar shape), shown as labels, a coloured header band, a piano, a four-fret chord box and
// a twelve-fret neck, with steppers, switches, root and quality selects and lock and save buttons.
// The Scale tab shows it in its cards layout, the Palette tab in its editor layout. The voicing
// logic lives in ChordDetailsModel, the arrangements in ChordDetailsLayout; the parts that show the
// state (heading, voicing controls, keys, fret figures, selects) are small classes of their own.
// This component composes them, keeps the notification rules and turns clicks into operations.
// Message thread only.
#pragma once

#include "ui/browser/ChordDetailsControls.h"
#include "ui/browser/ChordDetailsDisplayHold.h"
#include "ui/browser/ChordDetailsFigures.h"
#include "ui/browser/ChordDetailsHeaderLabel.h"
#include "ui/browser/ChordDetailsHeading.h"
#include "ui/browser/ChordDetailsKeys.h"
#include "ui/browser/ChordDetailsLayout.h"
#include "ui/browser/ChordDetailsModel.h"
#include "ui/browser/ChordDetailsSelects.h"
#include "ui/browser/ChordDetailsStepper.h"
#include "ui/browser/UiFretboard.h"
#include "ui/controls/ChordHeader.h"
#include "ui/controls/RuledButton.h"
#include "ui/controls/SelectBox.h"
#include "ui/controls/SwitchToggle.h"
#include "ui/views/Fret5Widget.h"
#include "ui/views/LockToggleButton.h"
#include "ui/views/PianoWidget.h"
#include "ui/views/SaveToggleButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

namespace mup::ui
{

class ChordDetails : public juce::Component
    , public juce::ChangeListener
{
public:
    using VoicingState = ChordDetailsModel::VoicingState;
    using AutoInversionState = ChordDetailsModel::AutoInversionState;

    using Metrics = ChordDetailsLayout::Metrics;
    using Stepper = ChordDetailsStepper;

    static constexpr int panelMarginTop = ChordDetailsLayout::kPanelMarginTop;
    static constexpr int panelMarginRight = 0;
    static constexpr int panelMarginBottom = ChordDetailsLayout::kPanelMarginBottom;
    static constexpr int panelMarginLeft = 0;
    static constexpr int panelInsetTop = ChordDetailsLayout::kPanelInsetTop;

    /** Role names by harmonic function. */
    static inline const juce::StringArray& kRoles = ChordDetailsHeading::kRoles;

    ChordDetails();
    ~ChordDetails() override;

    //==============================================================================
    // Callbacks, each optional.
    std::function<void (const juce::StringArray& notes, juce::Colour functionColour)> onChordNotesChanged;
    std::function<void (bool saved)> onSavedChanged;
    std::function<void (bool leftHanded)> onLeftHandedChanged;
    std::function<void (bool locked)> onLockChanged;
    std::function<void (bool lock)> onLockAll;
    /** A user's pick in the root or quality select; never a programmatic refill. */
    std::function<void (const juce::String& root, const juce::String& quality)> onChordEdited;
    std::function<void()> onDetailsChanged;

    //==============================================================================
    // State. A setter with a notify flag fires onDetailsChanged once, when asked and when it changed
    // something (setChord, clear and setFretMode whenever asked).

    /** The notes argument is replaced by the spelled voicing. Not affected by the lock. */
    void setChord (const juce::String& root, const juce::String& quality, const juce::StringArray& notes,
                   const juce::String& key, const juce::String& scale, int voicingIndex, bool notify);
    void clear (bool notify);
    void setKey (const juce::String& key, bool notify);
    void setScale (const juce::String& scale, bool notify);
    void setAccidentalStyle (const juce::String& style, bool notify);
    /** A non-empty label replaces the computed degree text; never notifies. */
    void setDegreeLabel (const juce::String& label);
    void setUseJazzSymbols (bool on, bool notify);
    void setAutoInversions (bool on, bool notify);
    /** Not owned; null returns to the panel's own reference. */
    void setSharedAutoInversionState (AutoInversionState* state);
    /** While suspended the panel never moves the auto-inversion reference it leads from. */
    void suspendReferenceUpdates (bool suspended) { model.suspendReferenceUpdates (suspended); }
    bool referenceUpdatesSuspended() const { return model.referenceUpdatesSuspended(); }
    /** Out of view, the panel moves the reference only with `rememberPlayedVoicing`: a hidden page
        re-showing its chord must not become what voice leading follows. In view by default. */
    void setInView (bool inView) { model.setInView (inView); }
    bool isInView() const { return model.isInView(); }
    /** The chord shown is being played: its voicing becomes the reference. */
    void rememberPlayedVoicing() { model.rememberPlayedVoicing(); }
    void setSaved (bool saved, bool notify);
    void setLocked (bool locked, bool notify);
    void setPreferredOctave (int octave, bool notify);
    /** Never notifies. */
    void setOctaveCorrectionSpeed (float speed, bool notify);
    void setInversion (int inversion, bool notify);
    void cycleInversion (int delta, bool notify);
    void restoreVoicing (int step, int octave, bool notify);
    void cycleBaseOctave (int delta, bool notify);
    void setVoicingPosition (float position, bool notify);
    void setVoicingIndex (int index, bool notify);
    void cycleVoicing (int delta, bool notify);
    void setShowNoteNames (bool show, bool notify);
    /** "fret" or "note" only. */
    void setFretMode (const juce::String& mode, bool notify);
    void setShowScaleOnFret12 (bool show, bool notify);
    void canonicalizeInversionStep();

    //==============================================================================
    // Holding the display. While held, the state changes at once but what the panel shows (labels,
    // selects, piano, fret figures, band, and the layout that depends on them) waits until the
    // last hold is released, so that a chord can be handed to the synthesizer before the panel is
    // redrawn. Holds nest.
    void holdDisplay() noexcept { hold.hold(); }
    void releaseDisplay();
    bool isDisplayHeld() const noexcept { return hold.isHeld(); }

    //==============================================================================
    // Queries.
    const juce::String& root() const { return model.root(); }
    const juce::String& quality() const { return model.quality(); }
    const juce::StringArray& notes() const { return model.notes(); }
    const juce::String& key() const { return model.key(); }
    const juce::String& scale() const { return model.scale(); }
    bool isEmpty() const { return model.isEmpty(); }
    /** The harmonic function of the chord on show (outside when there is none); its colour fills
        the header band, the neck's chord dots and the notes reported by `onChordNotesChanged`. */
    ChordHeader::Function shownFunction() const { return static_cast<ChordHeader::Function> (heading.band.getState().function); }
    bool useJazzSymbols() const { return jazzSymbols; }
    bool useAutoInversions() const { return model.useAutoInversions(); }
    bool showNoteNames() const { return noteNamesShown; }
    bool showScaleOnFret12() const { return scaleShown; }
    const juce::String& fretMode() const { return labelMode; }
    bool usesFret12Diagram() const { return figures.neckActive(); }
    int inversion() const { return model.inversion(); }
    int maxInversion() const { return model.maxInversion(); }
    int inversionStep() const { return model.inversionStep(); }
    int baseOctave() const { return model.baseOctave(); }
    int effectiveMidiOctave() const { return model.effectiveMidiOctave(); }
    int preferredOctave() const { return model.preferredOctave(); }
    float octaveCorrectionSpeed() const { return model.octaveCorrectionSpeed(); }
    int voicingIndex() const { return model.voicingIndex(); }
    int voicingCount() const { return model.voicingCount(); }
    VoicingState voicingState() const { return model.voicingState(); }
    AutoInversionState& autoInversionState() { return model.autoInversionState(); }
    const AutoInversionState& autoInversionState() const { return model.autoInversionState(); }
    const juce::String& accidentalStyle() const { return model.accidentalStyle(); }
    int accidentalStyleEnum() const { return model.accidentalStyleEnum(); }
    int chordRootPc() const { return model.chordRootPc(); }
    int defaultBaseOctave() const { return model.defaultBaseOctave(); }
    bool isLocked() const { return model.isLocked(); }
    bool isSaved() const { return model.isSaved(); }
    /** MIDI notes of the voicing, ascending, all within 0..127. */
    const std::vector<int>& voicingMidiNotes() const { return model.voicingMidiNotes(); }
    const ChordDetailsModel& state() const { return model; }

    //==============================================================================
    // Labels, figures and band.
    void refreshLabels();
    void updateControlEnabledState() { refreshLabels(); }
    void updateComboSelection();
    void populateRootCombo();
    void populateQualityCombo();
    void updatePianoHighlights();
    /** Pitch classes of the key's scale in scale order; empty for a key or scale not known. */
    std::vector<int> collectScalePitchClasses() const;
    void updateFret12ScaleHighlights();
    void applyVoicingToFretDiagram();
    void updateFretHoverLabel (const juce::String& name);
    /** The active figure's view options. */
    mup::FretViewOptions fretViewOptions() const;
    void setFretViewOptions (mup::FretViewOptions options, bool notify);
    /** Switches the active figure between the neck and the chord box. */
    void toggleFretDiagram (bool notify);
    void updateBand();
    void setFigureAnimationEnabled (bool on);
    bool figureAnimationEnabled() const { return figureAnimation; }
    void updateFigureAnimation();

    //==============================================================================
    // Controls.
    void refreshKeybindTexts();
    /** Never notifies. */
    void setShowKeybinds (bool show, bool notify);
    bool showsKeybinds() const { return keybindsShown; }
    /** Shows or hides the save and lock buttons together. */
    void setLockVisible (bool visible);
    bool isLockVisible() const { return lockVisible; }
    void applyThemeColours();
    void repaintHeaderSection();

    //==============================================================================
    // Layouts.
    void setStripMode (bool on);
    void setHorizontalMode (bool on);
    void setCardsMode (bool on, int extraHeight);
    void setEditorMode (bool on);
    bool isStripMode() const { return stripMode; }
    bool isHorizontalMode() const { return horizontalMode; }
    bool isCardsMode() const { return cardsMode; }
    bool isEditorMode() const { return editorMode; }
    int cardsExtraHeight() const { return cardsExtra; }
    void layoutPanel();

    Metrics metrics() const;
    static int chipTagNaturalWidth (bool compact = false);
    static int chipValueNaturalWidth();
    static int measureLabelTextWidth (const juce::Label& label);
    static int chipRowMinWidth (const Metrics& m);
    static int contentMinWidth (const Metrics& m);
    int activeFretDiagramDesignHeight (const Metrics& m) const;
    /** The panel layout's second row: guitar-voicing stepper, fret-view button and both switches. */
    int secondRowWidth (const Metrics& m) const;
    /** The neck's x in the panel plus the middle of its fret span. */
    int fretSpanCentreX() const;

    int naturalWidth() const;
    int naturalMinWidth() const { return naturalWidth(); }
    int naturalHeight() const;
    int naturalMinHeight() const { return naturalHeight(); }
    int naturalStripHeight() const;
    static int naturalCardsWidth() { return ChordDetailsLayout::kNaturalCardsWidth; }
    static int naturalCardsHeight (int extraHeight) { return ChordDetailsLayout::naturalCardsHeight (extraHeight); }

    /** The area inside the top card below the band, where the Scale tab puts its chord column;
        empty outside the cards layout. */
    juce::Rectangle<int> cardsSlotBounds() const { return slotBounds; }

    /** What the layouts recorded, for painting (and for tests). */
    using Cards = ChordDetailsLayout::CardAreas;
    const Cards& cards() const { return cardAreas; }
    juce::Rectangle<int> contentArea() const { return contentBounds; }
    juce::Rectangle<int> headerSection() const { return headerBounds; }
    juce::Rectangle<int> dividerBounds() const { return divider; }

    //==============================================================================
    // The children, for the owning page and for tests.
    ChordDetailsHeaderLabel& degreeLabel() { return heading.degree; }
    ChordDetailsHeaderLabel& nameLabel() { return heading.name; }
    ChordDetailsHeaderLabel& notesLabel() { return heading.notes; }
    ChordDetailsHeaderLabel& shapeLabel() { return shape; }
    ChordDetailsHeaderLabel& hoverLabel() { return hover; }
    Stepper& inversionStepper() { return controls.inversion; }
    Stepper& octaveStepper() { return controls.octave; }
    Stepper& voicingStepper() { return controls.voicing; }
    RuledButton& fretViewButton() { return controls.fretView; }
    SwitchToggle& leftHandedSwitch() { return controls.leftHanded; }
    SwitchToggle& showNotesSwitch() { return controls.showNotes; }
    SwitchToggle& showScaleSwitch() { return controls.showScale; }
    mup::PianoWidget& piano() { return keys.piano(); }
    mup::Fret5Widget& chordBox() { return figures.box; }
    UiFretboard& neck() { return figures.neck; }
    mup::SaveToggleButton& saveButton() { return save; }
    mup::LockToggleButton& lockButton() { return lock; }
    ChordHeader& band() { return heading.band; }
    SelectBox& rootSelect() { return selects.root; }
    SelectBox& qualitySelect() { return selects.quality; }

    //==============================================================================
    void resized() override;
    void paint (juce::Graphics& g) override;
    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    void colourChanged() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    void wireControls();
    void setUpChildren();
    void notifyDetailsChanged();
    void finishVoicingChange (bool changed, bool notify);
    void handleRootComboChange();
    void handleQualityComboChange();
    void handleSaveClick();
    void handleLockClick();
    void showLockMenu();
    void handleLeftHandedClick();
    void handleShowScaleClick();
    void stepGuitarVoicing (int delta);
    void refreshFretViewButton();
    void updateDividerBounds (juce::Rectangle<int> r);
    void paintCards (juce::Graphics& g) const;
    void setSwitchBounds (const ChordDetailsLayout::Switches& bounds);
    ChordDetailsLayout::Input layoutInput() const;

    void layoutPanelMode();
    void layoutCards();
    void layoutEditor();
    void layoutStrip();
    void layoutHorizontal();

    ChordDetailsModel model;
    ChordDetailsDisplayHold hold;

    std::optional<juce::String> explicitDegree;
    bool jazzSymbols = false;
    bool noteNamesShown = true;
    juce::String labelMode { "fret" };
    bool scaleShown = true;
    bool lockVisible = false;
    bool keybindsShown = true;

    bool stripMode = false;
    bool horizontalMode = false;
    bool cardsMode = false;
    int cardsExtra = 100;
    bool editorMode = false;
    bool figureAnimation = true;

    juce::Rectangle<int> contentBounds;
    juce::Rectangle<int> headerBounds;
    juce::Rectangle<int> divider;
    juce::Rectangle<int> slotBounds;
    Cards cardAreas;
    int hoverMinX = 0; // the panel layout's hover label never grows left of this

    // The parts. Their children are added in an order of their own: later ones lie on top.
    ChordDetailsHeading heading;
    ChordDetailsControls controls;
    ChordDetailsHeaderLabel hover { ChordDetailsHeaderLabel::dim };
    ChordDetailsHeaderLabel shape { ChordDetailsHeaderLabel::dim };
    ChordDetailsKeys keys;
    ChordDetailsFigures figures;
    mup::SaveToggleButton save;
    mup::LockToggleButton lock;
    ChordDetailsSelects selects;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordDetails)
};

} // namespace mup::ui
