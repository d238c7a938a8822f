// The seven diatonic chords of a key and scale, one chord row per degree, as a vertical list or as
// seven tiles side by side. The column asks the theory core for the chords, keeps which degree is
// selected and which one sounds, and remembers per degree which guitar shape the user chose for as
// long as key, scale and sevenths stay. Scales without seven-note harmony show a message instead.
#pragma once

#include "persistence/Prefs.h"
#include "ui/browser/ChordMiniRow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace mup::ui
{

class DiatonicChordColumn : public juce::Component
{
public:
    static constexpr int kDegrees = 7;

    DiatonicChordColumn();

    /** A row was pressed (after `onRowClicked`), or `setSelectedIndex` notified. */
    std::function<void (int index)> onRowSelected;
    std::function<void (int index)> onRowClicked;
    std::function<void (int index)> onRowReleased;
    std::function<void()> onColumnChanged;

    //==============================================================================
    void setKey (const juce::String& key, bool notify);
    void setScale (const juce::String& scale, bool notify);
    void setIncludeSevenths (bool sevenths, bool notify);
    /** "flat" or "sharp"; a respelling keeps the remembered shapes. */
    void setAccidentalStyle (const juce::String& style, bool notify);
    void setSelectedIndex (int index, bool notify);
    /** −1 (or anything outside 0..6) for none. */
    void setPlayingIndex (int index, bool notify);
    void setShowKeybinds (bool show, bool notify);
    void setUseJazzSymbols (bool jazz, bool notify);
    void setFretViewOptions (mup::FretViewOptions options, bool notify);
    /** Steps the selected row through its shapes and remembers where it lands. */
    void cycleSelectedVoicing (int delta, bool notify);
    /** Remembers a shape for a degree (unclamped) and shows it when the row holds a chord. */
    void setGuitarVoicingAt (int degree, int index, bool notify);
    void refreshDiatonicChords (bool notify);

    /** While held, the chords of a new key, scale or spelling are known at once (rootAt, notesAt,
        ...) but the rows show them only when the last hold is released, so that a chord can be
        handed to the synthesizer before seven rows are redrawn. Holds nest. */
    void holdDisplay() noexcept { ++displayHolds; }
    void releaseDisplay();

    void setShowFallbackMessage (bool show);
    void setHorizontal (bool horizontal);
    void clearRememberedGuitarVoicings();

    //==============================================================================
    const juce::String& key() const { return keyName; }
    const juce::String& scale() const { return scaleName; }
    bool includeSevenths() const { return sevenths; }
    const juce::String& accidentalStyle() const { return accidentals; }
    int selectedIndex() const { return selected; }
    int playingIndex() const { return playing; }
    bool showKeybinds() const { return keybinds; }
    bool useJazzSymbols() const { return jazz; }
    bool isShowingFallbackMessage() const { return fallback; }
    bool isHorizontal() const { return horizontal; }

    /** The remembered shape of a degree; 0 outside 0..6. */
    int guitarVoicingAt (int degree) const;
    juce::String rootAt (int degree) const;
    juce::String qualityAt (int degree) const;
    juce::StringArray notesAt (int degree) const;
    /** True for an empty row and outside 0..6. */
    bool rowIsEmpty (int degree) const;
    int chordRowsTop() const;
    int chordRowsBottom() const;
    juce::Rectangle<int> rowsArea() const { return rowsBounds; }
    /** The row of a degree (clamped to 0..6). */
    const ChordMiniRow& row (int degree) const;

    //==============================================================================
    static int rowGap() { return 16; }
    static int columnMarginTop() { return 0; }
    static int columnMarginBottom() { return 8; }
    static int columnMarginLeft() { return 0; }
    static int columnMarginRight() { return 0; }
    static int groupInsetTop() { return 16; }
    static int groupInsetBottom() { return 16; }
    static int groupInsetLeft() { return 16; }
    static int groupInsetRight() { return 2; }
    static int naturalWidth() { return ChordMiniRow::naturalWidth() + 18; }
    static int naturalMinWidth() { return naturalWidth(); }
    static int naturalHeight() { return kDegrees * ChordMiniRow::naturalHeight() + 136; }
    static int naturalMinHeight() { return naturalHeight(); }

    static juce::String fallbackMessage();

    void handleRowClick (int index);
    void notifyColumnChanged();
    void applySelection();

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    /** What a row shows for its degree. */
    struct DegreeChord
    {
        juce::String root, quality, numeral;
        juce::StringArray notes;
    };

    void layoutColumn();
    /** The rows from `chords`. */
    void refreshRows();

    int selected = 0;
    int playing = -1;
    bool keybinds = true;
    bool jazz = false;
    bool sevenths = true;
    juce::String keyName { "C" };
    juce::String scaleName { "Major" };
    juce::String accidentals { "flat" };
    bool fallback = false;
    std::array<int, kDegrees> rememberedVoicings {};
    std::array<DegreeChord, kDegrees> chords;
    std::array<ChordMiniRow, kDegrees> rows;
    int displayHolds = 0;
    bool rowsStale = false;
    bool horizontal = false;
    juce::Rectangle<int> rowsBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DiatonicChordColumn)
};

} // namespace mup::ui
