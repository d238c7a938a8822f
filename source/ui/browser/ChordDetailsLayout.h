// The five arrangements of the chord details (panel, cards, editor, strip, horizontal) as pure
// functions from the panel's size, a few flags and the measured widths of its texts and controls
// to the rectangles of its children. The panel applies what they return; tests read them as tables.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace mup::ui
{

struct ChordDetailsLayout
{
    using Rect = juce::Rectangle<int>;

    /** The piano's keys are this many key widths high. */
    static constexpr float kKeyHeightInKeyWidths = 5.0f;
    /** The hover note's text height in the panel, and how far it keeps from the right of its row. */
    static constexpr float kHoverTextHeight = 16.0f;
    static constexpr int kHoverRightMargin = 16;

    /** The design sizes the layouts are built from. */
    struct Metrics
    {
        int padLeft = 16;
        int padRight = 16;
        int degreeRowHeight = 22;
        int notesRowHeight = 20;
        int nameRowHeight = 24;
        int gap = 8;
        int rowHeight = 28;
        int chipTagWidth = 0; // chipTagNaturalWidth
        int stepButtonWidth = 28;
        int chipValueWidth = 0; // widest value sample + 12
        int chipGroupGap = 32;
        int toggleHeight = 22;
        int minKeyboardHeight = 80;
        int keyboardDesignHeight = 242;
        int chordBoxDesignWidth = 126;
        int chordBoxDesignHeight = 121;
        int neckDesignWidth = 540;
        int neckDesignHeight = 158;
    };

    /** What the layouts measure: the text widths of labels (padding included) and the natural
        widths of controls. */
    struct Widths
    {
        int inversionTag = 0;
        int octaveTag = 0;
        int voicingTag = 0;
        int degree = 0;
        int notes = 0;
        int shape = 0;
        int hover = 0;
        int fretView = 0;
        int leftHanded = 0;
        int showNotes = 0;
        int showScale = 0;
        /** Room the panel layout keeps for a hover note after its second row. */
        int hoverRoom = 0;
    };

    struct Input
    {
        int width = 0;
        int height = 0;
        Metrics metrics;
        Widths widths;
        /** The twelve-fret neck is the active figure, not the chord box. */
        bool neckActive = true;
        bool lockVisible = false;
        bool chordBoxVertical = true;
        bool neckVertical = false;
        /** The cards layout's room for the chord column under the band. */
        int cardsExtra = 100;
    };

    /** One stepper: tag, previous button, value, next button. */
    struct StepperBounds
    {
        Rect tag, previous, value, next;

        bool operator== (const StepperBounds&) const = default;
    };

    struct Steppers
    {
        StepperBounds inversion, octave, voicing;

        bool operator== (const Steppers&) const = default;
    };

    struct Switches
    {
        Rect leftHanded, showNotes, showScale;

        bool operator== (const Switches&) const = default;
    };

    struct CardAreas
    {
        Rect top, keys, voicing, fretboard;

        bool operator== (const CardAreas&) const = default;
    };

    /** Band, piano, two stepper rows and the fret figures under them. */
    struct Panel
    {
        Rect content, header;
        /** False when the panel is too small to show anything: its children stay where they were. */
        bool placed = false;
        Rect band, keyboard, divider;
        int octaves = 2;
        Steppers steppers;
        std::optional<Rect> lock;
        Rect fretView, showNotes, showScale, hover;
        /** The hover label never grows left of this. */
        int hoverMinX = 0;
        /** Both figures side by side; else only the active one is placed. */
        bool bothFigures = false;
        std::optional<Rect> neck, box;
    };

    /** The Scale tab's cards: top card with the band and the chord column slot, Keys and Voicing
        cards side by side, the Fretboard card below. */
    struct Cards
    {
        CardAreas cards;
        Rect band, slot, keyboard;
        int octaves = 2;
        Steppers steppers;
        std::optional<Rect> lock;
        Rect neck, box;
        Switches switches;
        Rect hover;
    };

    /** The Palette tab's editor: band at the left, a column of selects and steppers, the neck at
        the right with its switches above it. */
    struct Editor
    {
        Rect band, root, quality, lock, save;
        Steppers steppers;
        Rect neck;
        Switches switches;
        Rect hover;
    };

    /** A title row of labels and one row of steppers. */
    struct Strip
    {
        Rect content;
        bool placed = false;
        Rect degree, name, notes;
        Steppers steppers;
        std::optional<Rect> lock;
    };

    /** A title row, the piano and the active figure side by side, a row of selects and steppers. */
    struct Horizontal
    {
        Rect content, header;
        bool placed = false;
        Rect degree, name, notes;
        std::optional<Rect> save, lock;
        Rect shape, showNotes, showScale, hover;
        int octaves = 2;
        Rect keyboard, figure;
        Rect root, quality;
        Steppers steppers;
    };

    static Panel panel (const Input& in);
    static Cards cards (const Input& in);
    static Editor editor (const Input& in);
    static Strip strip (const Input& in);
    static Horizontal horizontal (const Input& in);

    /** The width of a stepper whose tag and value boxes have these widths. */
    static int stepperWidth (int tagWidth, int valueWidth);
    static StepperBounds stepperAt (int x, int y, int h, int tagWidth, int valueWidth);
    /** The panel layout's second row: guitar-voicing stepper, fret view button and both switches. */
    static int secondRowWidth (const Metrics& m, const Widths& widths);

    /** The cards layout at its natural size and how tall it is with this much room for the column. */
    static constexpr int kNaturalCardsWidth = 1093;
    static int naturalCardsHeight (int extraHeight);
    /** The panel layout's height for a piano this high. */
    static int naturalPanelHeight (const Metrics& m, int keyboardHeight);
    static int naturalStripHeight (const Metrics& m);

    /** The panel's margins above and below its content, and the band's inset from the top. */
    static constexpr int kPanelMarginTop = 8;
    static constexpr int kPanelMarginBottom = 8;
    static constexpr int kPanelInsetTop = 16;
    /** The header band's height. */
    static constexpr int kBandHeight = 88;
    /** The cards' drop shadow, right and down. */
    static constexpr int kCardShadow = 5;
    /** The title row inside a card's margin. */
    static constexpr int kCardTitleRow = 30;
};

} // namespace mup::ui
