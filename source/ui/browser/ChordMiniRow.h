// One entry of the diatonic chord column: a chord cell (numeral, name, key label, play bar) with a
// small guitar diagram that shows one of the chord's ranked shapes. The row keeps up to ten shapes,
// best first, and lets its owner step through them. As a list row the diagram sits beside the
// cell; as a tile the cell fills the row and the diagram sits inside its right edge.
#pragma once

#include "core/GuitarShapes.h"
#include "ui/views/ChordCell.h"
#include "ui/views/FretShape.h"
#include "ui/views/MiniFretboardWidget.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace mup::ui
{

class ChordMiniRow : public juce::Component
{
public:
    /** How many ranked shapes a row keeps. */
    static constexpr int kMaxVoicings = 10;

    ChordMiniRow();

    std::function<void (int index)> onCellClicked;
    std::function<void (int index)> onCellMouseUp;
    std::function<void()> onDiagramClicked;
    std::function<void()> onRowChanged;

    //==============================================================================
    void setIndex (int index, bool notify);
    void setSelected (bool selected, bool notify);
    void setShowKeybind (bool show, bool notify);
    void setShowPlayBar (bool show, bool notify);
    void setKeybindLabel (const juce::String& label, bool notify);
    void setUseJazzSymbols (bool jazz, bool notify);
    /** A numeral shown instead of the one the cell looks up from root, key and scale; empty
        removes it. A new chord removes it too. */
    void setDegreeLabel (const juce::String& numeral, bool notify);
    void notifyRowChanged();

    int index() const { return cell.getIndex(); }
    const juce::String& root() const { return cell.getRoot(); }
    const juce::String& quality() const { return cell.getQuality(); }
    const juce::StringArray& notes() const { return cell.getNotes(); }
    bool isSelected() const { return cell.isSelected(); }
    bool useJazzSymbols() const { return cell.isUsingJazzSymbols(); }
    bool showKeybind() const { return cell.isShowingKeybind(); }
    bool isShowingPlayBar() const { return cell.isShowingPlayBar(); }
    const juce::String& getKeybindLabel() const { return cell.getKeybindLabel(); }
    bool isEmpty() const { return cell.getRoot().isEmpty(); }
    juce::String degreeText() const { return cell.degreeText(); }

    //==============================================================================
    /** Shows a chord with the key and scale of its numeral and ranks its shapes, showing the best.
        Throws std::invalid_argument when the core cannot read the root. */
    void setCell (const juce::String& root, const juce::String& quality, const juce::StringArray& notes,
                  const juce::String& key, const juce::String& scale, const juce::String& accidentalStyle, bool notify);
    /** As setCell, keeping key, scale and accidental style. */
    void setChord (const juce::String& root, const juce::String& quality, const juce::StringArray& notes, bool notify);
    /** Ranks the shapes of the cell's chord again and shows shape `requested` (clamped). */
    void syncVoicingFromChord (int requested, bool notify);
    void setVoicingIndex (int index, bool notify);
    /** Steps through the shapes, wrapping at both ends. */
    void cycleVoicing (int delta, bool notify);
    int voicingIndex() const { return currentVoicing; }
    int voicingCount() const { return (int) voicings.size(); }
    const std::vector<ShapeCandidate>& rankedVoicings() const { return voicings; }
    /** Empties the cell, hides its play bar, drops the shapes and the diagram's dots. */
    void clear (bool notify);
    /** Shows a given shape instead of the ranked ones. */
    void setChordShape (const FretShape& shape, int rootPc, bool notify);
    void setMiniFretViewOptions (FretViewOptions options, bool notify);
    FretViewOptions miniFretViewOptions() const { return diagram.getViewOptions(); }
    /** "fret" or "note"; other texts are ignored. */
    void setMiniFretMode (const juce::String& mode, bool notify);
    const juce::String& miniFretMode() const { return fretMode; }
    void setTileMode (bool on);
    bool isTileMode() const { return tileMode; }
    /** Repeats the diagram's tile look (tight layout, ink from the cell's fill). */
    void updateTileInk();

    /** Pitch class of a root name; 0 when it is not a note. */
    static int rootPcForRoot (const juce::String& root);

    //==============================================================================
    static int naturalWidth() { return 259; }
    static int naturalMinWidth() { return 259; }
    static int naturalHeight() { return 90; }
    static int naturalMinHeight() { return 90; }
    /** Four zeros, cell width and height, diagram width and height, gap. */
    static std::array<int, 9> metrics() { return { 0, 0, 0, 0, 140, 90, 115, 90, 4 }; }

    const ChordCell& getCell() const { return cell; }
    const MiniFretboardWidget& getDiagram() const { return diagram; }

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    void applyVoicingToMini();
    void layoutRow();

    ChordCell cell { ChordCell::chordBox, 140, 90 };
    MiniFretboardWidget diagram;
    std::vector<ShapeCandidate> voicings;
    int currentVoicing = 0;
    juce::String fretMode { "fret" };
    bool tileMode = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordMiniRow)
};

} // namespace mup::ui
