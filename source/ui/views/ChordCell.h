// A small clickable card showing one chord: its name and notes, and by style a key-binding label,
// a play bar, the degree numeral and lock or save marks. The fill is the colour of the chord's
// harmonic function. Drawn at a fixed design size and scaled uniformly into its bounds; a tile
// mode draws the chord in the look of a palette tile instead.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace mup
{

class ChordCell : public juce::Component
{
public:
    /** Layout flags: 0 the chord box; 1 a progression cell; 16 wide (used together with 1). */
    enum Style : int
    {
        chordBox = 0,
        progression = 1,
        wide = 16,
    };

    /** The default key labels by index. */
    static const std::array<const char*, 32> KEYBIND_LABELS;

    ChordCell (int style, int designWidth, int designHeight);

    static std::unique_ptr<ChordCell> createChordBox();              // 140 × 90
    static std::unique_ptr<ChordCell> createProgressionCell();       // 88 × 78
    static std::unique_ptr<ChordCell> createProgressionCellSquare(); // 78 × 78
    static std::unique_ptr<ChordCell> createProgressionCellWide();   // 78 × 39

    void setIndex (int i) { index = i; }
    int getIndex() const { return index; }
    void setChord (const juce::String& root, const juce::String& quality, const juce::StringArray& notes);
    /** As setChord with the key and scale of the numeral; the sixth text changes nothing. */
    void setCell (const juce::String& root, const juce::String& quality, const juce::StringArray& notes,
                  const juce::String& key, const juce::String& scale, const juce::String& unused = {});
    /** Empties root and notes; quality, key and scale stay. */
    void clear();

    void setSelected (bool on);
    void setShowKeybind (bool on);
    void setKeybindLabel (const juce::String& label);
    void setUseJazzSymbols (bool on);
    void setShowPlayBar (bool on);
    void setSaved (bool on);
    void setLocked (bool on);
    void setBgColour (juce::Colour colour);
    void clearBgColour();
    /** A non-empty text replaces the computed numeral; an empty one removes it. */
    void setDegreeLabel (const juce::String& text);
    void setDegreeColour (std::optional<juce::Colour> colour);
    void setOnClick (std::function<void (int index)> fn) { onClick = std::move (fn); }
    void setOnMouseUp (std::function<void (int index)> fn) { onMouseUp = std::move (fn); }
    void setAlignContentToBottom (bool on);
    void setTileMode (bool on);
    /** An x in the cell's own coordinates that the tile name stays left of; −1 for none. */
    void setTileNameRight (int x);

    const juce::String& getRoot() const { return root; }
    const juce::String& getQuality() const { return quality; }
    const juce::StringArray& getNotes() const { return notes; }
    bool isSelected() const { return selected; }
    bool isShowingKeybind() const { return showKeybind; }
    const juce::String& getKeybindLabel() const { return keybindLabel; }
    bool isUsingJazzSymbols() const { return useJazzSymbols; }
    bool isShowingPlayBar() const { return showPlayBar; }
    bool isTileMode() const { return tileMode; }

    /** The chord's harmonic function (0 tonic .. 3 outside) from its numeral. */
    int functionFor() const;
    /** The explicit numeral, else the computed one; empty when there is none. */
    juce::String degreeText() const;
    /** The contrast ink on the cell's tile fill; the chord row gives it to its mini diagram. */
    juce::Colour inkColour() const;
    /** The key label drawn when key labels are shown; empty when there is none. */
    juce::String keyLabel() const;
    /** Where the design is drawn in the component, and at what scale. */
    juce::Rectangle<float> contentArea() const;

    /** The tile's chord name (root and symbol without a space), in the jazz symbols when the
        standard ones would be wider than maxWidth at 19 px bold. */
    static juce::String tileChordName (const juce::String& root, const juce::String& quality, bool jazz, int maxWidth);

    using CellPlacer = std::function<void (int index, juce::Rectangle<int> bounds)>;
    static void layoutRowInArea (juce::Rectangle<int> area, int count, int cellWidth, int cellHeight, const CellPlacer& fn, int gap);
    static void layoutGridInArea (juce::Rectangle<int> area, int columns, int rows, int cellWidth, int cellHeight,
                                  const CellPlacer& fn, int gap);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    struct Colours
    {
        juce::Colour fill, ink, primary, accent, secondary, keyLabel;
        bool functionFilled = false;
    };
    Colours colours() const;
    juce::Colour tileFill() const;
    juce::String chordName() const;
    void paintTile (juce::Graphics& g);

    int style;
    int designWidth;
    int designHeight;
    int index = 0;
    juce::String root;
    juce::String quality { "M" };
    juce::StringArray notes;
    juce::String key { "C" };
    juce::String scale { "Major" };
    bool selected = false;
    bool showKeybind = false;
    juce::String keybindLabel;
    bool useJazzSymbols = false;
    bool showPlayBar = false;
    bool saved = false;
    bool locked = false;
    std::optional<juce::Colour> bgColour;
    std::function<void (int)> onClick;
    std::function<void (int)> onMouseUp;
    bool alignContentToBottom = false;
    bool tileMode = false;
    int tileNameRight = -1;
    std::optional<juce::String> degreeLabel;
    std::optional<juce::Colour> degreeColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordCell)
};

} // namespace mup
