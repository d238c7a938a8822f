// The one piano keyboard of the system: shows chords and scales over a range of MIDI notes, with
// role-coloured highlights, scale tones, labels, key hints, lock and save marks and disabled keys.
// A follow mode scrolls by octaves to keep the highlighted notes in view; a tile mode turns the
// keys into slots for palette tiles that can be dragged between keys and dropped from outside.
#pragma once

#include "ui/controls/PaletteCell.h"
#include "ui/views/KeyLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace mup
{

class PianoWidget : public juce::Component
    , public juce::DragAndDropTarget
{
public:
    /** The tile a key carries in tile mode (name, numeral, colour). */
    using TileCell = mup::ui::PaletteCell;

    enum class HighlightRole : int
    {
        Chord = 0,  // COLOR_PIANO_HIGHLIGHT_CHORD; also any value not listed here
        Bass = 1,   // COLOR_PIANO_HIGHLIGHT_BASS
        Scale = 2,  // COLOR_PIANO_HIGHLIGHT_SCALE
        Root = 3,   // COLOR_FRETBOARD_ROOT
        Custom = 4, // the record's own colour
    };

    struct NoteHighlight
    {
        HighlightRole role = HighlightRole::Chord;
        juce::Colour colour;
    };

    enum class ViewportMode : int
    {
        Fixed = 0,  // the first key moves only when told
        Follow = 1, // the first key follows the notes handed to the highlight operations
    };

    /** Passed as a highlight colour: "the caller brings no colour" (the chord role). */
    static inline const juce::Colour noColour { 0x00000000 };

    PianoWidget();
    ~PianoWidget() override;

    //==============================================================================
    // Tile mode (the Palette tab).
    std::function<bool (juce::Component* source)> canDropTile;
    std::function<void (int key, juce::Component* source)> onTileDrop;
    /** A tile of this piano dropped on another enabled key; while unset, tiles cannot be dragged. */
    std::function<void (int fromKey, int toKey)> onTileMove;

    /** After a left click toggled the key's highlight. */
    std::function<void (int midi, juce::String name)> onKeyClick;
    std::function<void (int midi, juce::String name)> onKeyRightClick;

    //==============================================================================
    int defaultStartMidi = 60; // the first key follow mode shows when it has no notes
    int startMidi = 60;        // change through setStartMidi or applyStartMidi
    int numOctaves = 3;        // change through setOctaveCount
    int numKeys = 36;          // change through setKeyCount or setOctaveCount
    bool clicksEnabled = true; // mouse presses select and report keys
    ViewportMode viewportMode = ViewportMode::Fixed;

    //==============================================================================
    // Range and layout.
    void rebuildKeyLists();
    void setOctaveCount (int octaves);
    void setKeyCount (int keys);
    void setStartMidi (int midi);
    void applyStartMidi (int midi);
    void setViewportMode (ViewportMode mode);
    void setScrollRange (int lowMidi, int octaves);
    void focusViewportOnMidis (const std::vector<int>& notes);
    void updateViewportForMidis (const std::vector<int>& notes);

    const std::vector<int>& getWhiteKeys() const { return whiteKeys; }
    const std::vector<int>& getBlackKeys() const { return blackKeys; }
    const KeyLayout& getLayout() const { return layout; }
    int getScrollLowMidi() const { return scrollLowMidi; }
    int getScrollOctaves() const { return scrollOctaves; }
    const std::vector<int>& getFocusNotes() const { return focusNotes; }
    bool isMidiOnKeyboard (int midi) const;

    /** Where the keyboard sits in the component: the design aspect, centred across or kept at the
        top; the whole component in tile mode. */
    juce::Rectangle<int> keyboardBoundsInComponent() const;
    /** The keys' span in component coordinates (without margins); the chord details align to it. */
    juce::Rectangle<int> getKeyAreaBounds() const;
    /** The keys' span of a keyboard of this many white keys in a component of this size, outside
        tile mode, before the component is given that size. */
    static juce::Rectangle<int> keyAreaForSize (int width, int height, int whiteKeyCount);
    /** The key under a point in component coordinates, or −1. Black keys win over white ones. */
    int midiAtPoint (float x, float y) const;
    /** A key's rectangle in keyboard coordinates; empty for a key that is not drawn. */
    juce::Rectangle<float> keyRect (int midi) const;

    static int alignDownToC (int n);
    static int maxScrollStartMidi (int lowMidi, int octaves, int visibleOctaves);
    static int designKeyboardHeightPx() { return 242; }
    static float naturalAspectRatio (int whiteKeyCount);
    static float displayAspectRatio (int whiteKeyCount, float keyHeightInKeyWidths);
    static int designKeyboardWidthPx (int whiteKeyCount, float keyHeightInKeyWidths);
    /** The rectangle an owner gives the widget inside an area: the display aspect fitted, grown to
        at least 80 px high where the area allows, centred and clipped to the area. */
    static juce::Rectangle<int> boundsForArea (juce::Rectangle<int> area, int whiteKeyCount, float keyHeightInKeyWidths);

    //==============================================================================
    // Highlights: the record of a note is replaced, others are kept.
    void highlightNote (int midi, juce::Colour colour);
    void highlightNotes (const std::vector<int>& notes, juce::Colour colour);
    /** Bass role for bassMidi when it is shown, root role for the root's pitch class, chord role
        for the rest. The flag is accepted for the callers and changes nothing drawn. */
    void highlightChordNotes (const std::vector<int>& notes, int rootPc, bool flag, int bassMidi);
    void highlightRootNotes (const std::vector<int>& notes);
    void setScalePcs (const std::vector<int>& notesOrPitchClasses);
    void clearHighlights();
    /** Highlights, scale tones and focus notes; labels, hints, marks, disabled keys and tiles stay. */
    void clearAll();

    static HighlightRole roleFromColour (juce::Colour colour);
    juce::Colour colourForHighlight (const NoteHighlight& record) const;
    const NoteHighlight* highlightFor (int midi) const;
    const std::unordered_set<int>& getScalePcs() const { return scalePcs; }
    /** Scale tones are tinted unless the set is empty or exactly the white keys of C. */
    bool showsScaleTones() const;

    //==============================================================================
    // Texts and marks.
    void setNoteLabel (int midi, const juce::String& text);
    void clearNoteLabels();
    void setKeyHint (int midi, const juce::String& text);
    void clearKeyHints();
    void setKeyLocked (int midi, bool on);
    void setKeySaved (int midi, bool on);
    void clearKeyLocks();
    void clearKeySaves();
    void setDisabledKeys (const std::vector<int>& notes);
    void clearDisabledKeys();
    bool isKeyDisabled (int midi) const { return disabledKeys.count (midi) > 0; }
    bool isKeyLocked (int midi) const { return lockedKeys.count (midi) > 0; }
    bool isKeySaved (int midi) const { return savedKeys.count (midi) > 0; }
    juce::String getNoteLabel (int midi) const;
    juce::String getKeyHint (int midi) const;

    /** "C4" for 60, sharp names only. */
    static juce::String midiName (int midi);

    //==============================================================================
    // Tile mode.
    void setTileMode (bool on);
    bool isTileMode() const { return tileMode; }
    void setKeyTile (int key, const TileCell& cell);
    void clearKeyTiles();
    const TileCell* tileFor (int key) const;
    void setSelectedTileKey (int key);
    void setPlayingTileKey (int key);
    int getSelectedTileKey() const { return selectedTileKey; }
    int getPlayingTileKey() const { return playingTileKey; }
    int getDropTargetKey() const { return dropTargetKey; }
    int getDragSourceKey() const { return dragSourceKey; }
    int getPressedTileKey() const { return pressedTileKey; }
    /** Clears the drag source and the drop target; the owner calls it when a drag it started ended. */
    void endTileDrag();
    /** A key's tile rectangle in component coordinates; empty when the key has no rectangle. */
    juce::Rectangle<float> tileSlot (int key) const;
    static juce::Rectangle<float> whiteTileSlot (juce::Rectangle<float> keyRect);
    static juce::Rectangle<float> blackTileSlot (juce::Rectangle<float> keyRect);
    /** The lower edge of the hint row, in keyboard coordinates; tile-mode marks sit below it. */
    float hintRowBottom (float hintFontHeight) const;
    juce::Colour playingKeyFill (int key, juce::Colour fill, bool isBlack) const;
    /** Paints the key's tile, or the empty slot, with the selected, drop-target and carried looks. */
    void paintTile (juce::Graphics& g, juce::Rectangle<float> rect, int key, bool isBlack) const;

    /** The text a tile drag carries. */
    static inline const juce::String tileDragDescription { "mup-palette-key-tile" };

    //==============================================================================
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

private:
    std::vector<int> whiteKeys;
    std::vector<int> blackKeys;
    std::vector<int> focusNotes;
    int scrollLowMidi = 24;
    int scrollOctaves = 8;

    std::unordered_map<int, NoteHighlight> highlights;
    std::unordered_set<int> scalePcs;
    std::unordered_map<int, juce::String> noteLabels;
    std::unordered_map<int, juce::String> keyHints;
    std::unordered_set<int> lockedKeys;
    std::unordered_set<int> savedKeys;
    std::unordered_set<int> disabledKeys;

    std::unordered_map<int, TileCell> keyTiles;
    bool tileMode = false;
    int selectedTileKey = -1;
    int playingTileKey = -1;
    int dropTargetKey = -1;
    int pressedTileKey = -1;
    int dragSourceKey = -1;
    bool overTile = false;

    KeyLayout layout;
    // The white-key count the layout was computed for: a range change that changes it re-lays out,
    // so painting and hit testing never read past the layout.
    int layoutWhiteCount = -1;

    void updateLayout();
    void applyTileLayout();
    int whiteIndexOf (int midi) const;
    juce::Colour keyFill (int midi, bool isBlack) const;
    void paintKeyMarks (juce::Graphics& g, int midi, float centreX, juce::Colour fill, float markSize, float markCentreY) const;
    int dropKeyAt (juce::Point<int> position) const;
    void setOverTile (bool over);

    static void drawKeyLabel (juce::Graphics& g, juce::Rectangle<float> rect, const juce::String& text,
                              juce::Colour keyFill, float fontHeight);
    static void drawKeyHint (juce::Graphics& g, juce::Rectangle<float> rect, const juce::String& text,
                             juce::Colour keyFill, float fontHeight);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoWidget)
};

} // namespace mup
