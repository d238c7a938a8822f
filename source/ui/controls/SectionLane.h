// The song-section lane: one section drawn as rows of bars and beats, its chords as blocks that
// are resized by their ends, moved, swapped, locked and removed with the mouse, its free beats as
// open slots that accept chord tiles dropped from elsewhere, and a grid the edits snap to. Also
// the drag description of a lane chord, shared by chord tiles (which start drags) and lanes.
// Message thread only.
#pragma once

#include "ui/controls/ChordEdit.h"
#include "ui/controls/LaneChord.h"
#include "ui/controls/LaneGrid.h"
#include "ui/controls/SongSection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace mup::ui
{

class SectionLane : public juce::Component
    , public juce::DragAndDropTarget
{
public:
    /** A chord being dragged over the lane: one of its own (`sourceId` ≥ 0) or one from outside. */
    struct DragState
    {
        LaneChord chord;
        int sourceId = -1;
        juce::Point<float> position; // local
        bool pointerInside = true;
    };

    /** What the mouse is doing. */
    enum class MouseMode : int
    {
        idle = 0,
        chordPressed = 1, // a click or a move may follow
        edgeEdit = 2
    };

    SectionLane();
    ~SectionLane() override;

    /** The user changed the grid (stepper, menu), or a notifying `setGridIndex` did. */
    std::function<void (int index)> onGridChange;
    /** How well a chord fits an open slot, higher is better; drawn clamped to 0..1. */
    std::function<float (const LaneChord&, int start, int length)> scoreSlot;
    /** The section was edited through the lane; read it back with `getSection`. */
    std::function<void()> onChange;
    std::function<void (const LaneChord&)> onChordClick;
    std::function<void (const SongSection::Slot&)> onSlotClick;
    /** A chord was right-clicked (or control-clicked). Without it, such a press acts as a left one. */
    std::function<void (const LaneChord&)> onChordContext;

    //==============================================================================
    // Lane-chord drag descriptions.

    /** An object with "mupLaneChord" true, "symbol", "roman", "function", "tension" and "length";
        id, place and lock stay behind, because a drop always makes a new chord. */
    static juce::var dragDescription (const LaneChord& chord);

    /** The chord a description carries, or nothing when it is no lane-chord description. The
        function is clamped to 0..3 and the length is at least one beat. */
    static std::optional<LaneChord> chordFromDescription (const juce::var& description);

    //==============================================================================
    // State.

    /** Replaces the section (bars clamped to 1..`SongSection::maxBars`). An edge edit or a move of
        one of the lane's chords in progress is abandoned, so the new section stands. */
    void setSection (const SongSection& section);
    const SongSection& getSection() const { return section; }

    /** Selects the chord with the id, or nothing when no chord has it. */
    void setSelectedChord (int id);
    int getSelectedChord() const { return selectedId; }

    /** Beats; negative hides the playhead. */
    void setPlayhead (double beats);
    double getPlayhead() const { return playhead; }

    /** The open slot that starts at this beat is marked; -1 none. */
    void setMarkedSlot (int startBeat);
    int getMarkedSlot() const { return markedSlot; }

    /** An empty list is ignored. Reports nothing. */
    void setGrids (std::vector<LaneGrid> grids);
    const std::vector<LaneGrid>& getGrids() const { return grids; }
    void setGridIndex (int index, juce::NotificationType notification);
    int getGridIndex() const { return gridIndex; }

    void setShowGridStepper (bool show);
    bool isGridStepperShown() const { return showGridStepper; }

    /** Starts showing a drag over the lane and scores every open slot for the chord. */
    void beginDrag (LaneChord chord, int sourceId);
    void endDrag();
    const std::optional<DragState>& getDrag() const { return drag; }
    /** One score per open slot (0..1) while a drag is shown. */
    const std::vector<float>& getSlotScores() const { return slotScores; }
    /** The best-scoring open slot of the drag, -1 none. */
    int getBestSlot() const { return bestSlotIndex; }

    MouseMode getMouseMode() const { return mouseMode; }
    /** 0 none, 1 minus, 2 box, 3 plus. */
    int getStepperHover() const { return stepperHover; }

    /** Repaints and reports `onChange`. */
    void changed();

    /** Drops a chord at a point: an outside chord (source id < 0) on an open slot becomes a new
        chord filling the slot; on a chord it replaces that chord's content. The lane's own chord
        swaps content with the chord it lands on, moves to the grid line under the point, or goes
        when dropped outside the lane. True when the section changed; reports nothing. */
    bool dropAt (juce::Point<float> position, const LaneChord& chord, int sourceId);

    //==============================================================================
    // Layout. Rows of up to eight bars, each under a 22-pixel header band; all in local coordinates.

    static int rowsFor (int bars, int width);
    /** The height a lane of this width needs for the bars. */
    static int heightFor (int bars, int width);
    int minimumWidth() const;
    int rowCount() const;
    int barsPerRow() const;
    int beatsPerRow() const;
    float beatWidth() const;
    juce::Rectangle<float> rowGrid (int row) const;
    juce::Rectangle<float> gridBounds() const;
    /** The current grid step in beats (at least 1/24). */
    double gridBeats() const;
    /** The grid stepper's parts; empty while the stepper is hidden. */
    juce::Rectangle<float> gridMinusBounds() const;
    juce::Rectangle<float> gridBoxBounds() const;
    juce::Rectangle<float> gridPlusBounds() const;

    /** The rectangles of a run of beats, one per row it covers, inset `h` from its neighbours and
        `v` from the row's top and bottom; never empty. */
    std::vector<juce::Rectangle<float>> spans (double start, double length, float h, float v) const;
    std::vector<juce::Rectangle<float>> chordSegments (const LaneChord& chord) const;
    juce::Rectangle<float> chordBounds (const LaneChord& chord) const;
    juce::Rectangle<float> slotBounds (const SongSection::Slot& slot) const;
    juce::Rectangle<float> removeBounds (const LaneChord& chord) const;
    /** Empty when the chord's last segment is too narrow for it. */
    juce::Rectangle<float> lockBounds (const LaneChord& chord) const;
    juce::Rectangle<float> gripBounds (const LaneChord& chord) const;
    /** Another chord starts at this one's end (`atEnd`) or ends at its start. */
    bool touches (const LaneChord& chord, bool atEnd) const;
    juce::Rectangle<float> jointBounds (const LaneChord& chord) const;
    juce::Rectangle<float> tailBounds (const LaneChord& chord) const;
    juce::Rectangle<float> headBounds (const LaneChord& chord) const;

    //==============================================================================
    // Hit tests. Rectangles hold their left and top edges, not their right and bottom ones.

    const LaneChord* chordAt (juce::Point<float> p) const;
    /** Index into `openSlots`, -1 none. */
    int slotAt (juce::Point<float> p) const;
    /** Joints win over tails, tails over heads. */
    std::optional<std::pair<ChordEdit::Kind, int>> edgeAt (juce::Point<float> p) const;
    /** The position in beats under a point; the header band counts as part of its row. */
    double beatPos (juce::Point<float> p) const;
    /** The nearest beat boundary (`round`) or the beat cell under a point. */
    int beatAt (juce::Point<float> p, bool round) const;
    /** Where chord `id` would start if dropped at the point (on the grid, inside the section,
        overlapping no other chord), or nothing. */
    std::optional<double> moveTarget (juce::Point<float> p, int id) const;
    /** The best-scoring open slot for the chord, -1 without a scoring function or a score. */
    int bestSlot (const LaneChord& chord) const;
    int nextId() const;

    //==============================================================================
    // Painting.

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void paintGrid (juce::Graphics& g, juce::Rectangle<float> gridArea) const;
    void paintGridStepper (juce::Graphics& g) const;
    void paintSlots (juce::Graphics& g) const;
    void paintGoal (juce::Graphics& g) const;
    void paintChord (juce::Graphics& g, const LaneChord& chord, bool selected) const;
    static void paintBlock (juce::Graphics& g, const LaneChord& chord, juce::Rectangle<float> r, bool selected, bool lifted);
    /** The tilted block that follows the pointer while a lane chord is dragged. */
    static void paintGhost (juce::Graphics& g, const LaneChord& chord, juce::Point<float> p);
    static juce::Rectangle<float> ghostBox (const LaneChord& chord, juce::Point<float> p);
    /** The ghost of a chord as a drag image at a display scale (0.25 to 8). */
    static juce::ScaledImage dragImage (const LaneChord& chord, float scale);

    //==============================================================================
    // Input.

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    /** Escape abandons the edit or move in progress; Delete or Backspace removes the selected chord. */
    bool keyPressed (const juce::KeyPress& key) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

private:
    /** The numbers every rectangle of the lane is built from. */
    struct Layout
    {
        int total = 4; // beats in the section
        int rows = 1;
        int barsPerRow = 1;
        int beatsPerRow = 4;
        float innerWidth = 0.0f; // the width less the margins
        float beatWidth = 0.0f;
    };
    Layout layout() const;

    void paintDropRing (juce::Graphics& g, const LaneChord& chord) const;
    bool isDropTarget (const LaneChord& chord) const;
    /** The goal's tag text and where it stands; empty text without a goal. */
    struct GoalTag
    {
        juce::String text;
        juce::Point<float> anchor; // bottom right
        juce::Rectangle<float> bounds;
    };
    GoalTag goalTag() const;
    void rebuildSlotScores();
    void changeGridIndex (int index, bool notify);
    void showGridMenu();
    void cancelGesture();
    void removeChord (int id);

    SongSection section;
    int selectedId = -1;
    int markedSlot = -1;
    double playhead = -1.0;
    MouseMode mouseMode = MouseMode::idle;
    int pressedId = -1;
    std::optional<DragState> drag;
    std::vector<float> slotScores;
    int bestSlotIndex = -1;
    int stepperHover = 0;
    bool showGridStepper = true;
    std::vector<LaneGrid> grids;
    int gridIndex = 4;
    std::optional<ChordEdit> edit;
    SongSection snapshot;
    double grabOffset = 0.0;
    double lastEditValue = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionLane)
};

} // namespace mup::ui
