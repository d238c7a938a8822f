// The fretboard's state, geometry, hit test, painting and mouse handling. One painter serves both
// orientations: it works along the neck (the long axis) and across it, and maps to x and y last.
#include "ui/controls/Fretboard.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupUiTrace.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mup::ui
{

namespace
{

constexpr float kBorder = 14.0f;    // across: free space on both sides of the six string lanes
constexpr float kEndMargin = 20.0f; // along: space after the last fret of the full neck
// Along a vertical window, this is the space left below its last cell; it is smaller than
// kEndMargin.
constexpr float kVerticalWindowEnd = 7.0f;
// Multipliers on the base string thickness: string 0 is the heaviest, and string 5 uses the base
// itself.
constexpr std::array<float, 6> kStringWeights { 1.8f, 1.64f, 1.48f, 1.32f, 1.16f, 1.0f };

// Wraps any integer into 0..11, negatives included: −1 gives 11, and 14 gives 2.
int wrapPitchClass (int value)
{
    return ((value % 12) + 12) % 12;
}

/** Letters sit on their ink, not on the font's line metrics, so a capital, a lower-case "e" and
    an "X" all look centred on their string. */
void drawLetterAtVisualCentre (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                               juce::Colour colour, float cx, float cy)
{
    if (text.isEmpty())
        return;

    // Text with musical accidentals goes through the shared mixed-width helpers. It is drawn into
    // a box 4 pixels wider than its measured width and 4 taller than the font, centred on the
    // point.
    if (textUsesMusicalAccidentals (text))
    {
        const bool bold = font.isBold();
        const int w = mixedAccidentalTextWidth (text, font.getHeight(), bold);
        const int h = juce::roundToInt (font.getHeight()) + 4;
        drawTextWithMusicalAccidentals (g, text,
                                        { juce::roundToInt (cx - (float) (w + 4) * 0.5f), juce::roundToInt (cy - (float) h * 0.5f), w + 4, h },
                                        juce::Justification::centred, font.getHeight(), bold, colour);
        return;
    }

    // Other text is laid out at the origin, measured by its glyph bounding box, and shifted so
    // that the box's centre lands on the given point.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    const auto box = glyphs.getBoundingBox (0, -1, true);
    glyphs.moveRangeOfGlyphs (0, -1, cx - box.getCentreX(), cy - box.getCentreY());
    g.setColour (colour);
    glyphs.draw (g);
}

} // namespace

// Both tables are indexed by the wrapped class, so −2 with flats gives "Bb" and 13 without gives
// "C#".
const char* pitchClassLabel (int pitchClass, bool flats)
{
    static constexpr std::array<const char*, 12> sharps { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    static constexpr std::array<const char*, 12> flatNames { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };
    const auto index = (size_t) wrapPitchClass (pitchClass);
    return flats ? flatNames[index] : sharps[index];
}

// Picks the fret window {first fret, cell count} that shows a shape's fretted notes. Muted strings
// and negative frets are ignored. Open strings pin the window to the nut unless the highest fret
// lies beyond it.
std::pair<int, int> computeFretRange (const Fretboard::Shape& shape, int window)
{
    int minFret = std::numeric_limits<int>::max();
    int maxFret = 0;
    bool anyOpen = false;
    for (const auto& [string, fret] : shape)
    {
        if (! fret.has_value())
            continue;
        if (*fret == 0)
            anyOpen = true;
        else if (*fret > 0)
        {
            minFret = std::min (minFret, *fret);
            maxFret = std::max (maxFret, *fret);
        }
    }

    // With no fretted note at all, the window starts at the nut and spans window cells.
    if (maxFret == 0)
        return { 0, window };

    // With open strings, the window starts at the nut while the highest fret fits, and otherwise
    // ends on that fret. Without open strings, it starts on the lowest fretted note if the span
    // fits; otherwise it ends on the highest fret and never starts below fret 1.
    int start = 0;
    if (anyOpen)
        start = maxFret < window ? 0 : maxFret - window + 1;
    else
        start = maxFret - minFret < window ? minFret : std::max (maxFret - window + 1, 1);

    // The count is at least four (or window, if smaller), widened to reach maxFret but never
    // beyond window. With window 5: frets 3, 4 and 5 with no open string give start 3 and count
    // max(4, 3) = 4. An open string with fret 3 gives {0, 4}, and an open string with fret 7 gives
    // start 3 and count 5.
    const int count = std::min (std::max (std::clamp (window, 1, 4), maxFret - start + 1), window);
    return { start, count };
}

//==============================================================================
/** The neck along one orientation: its length, its extent across, string spacing and nut. */
struct Fretboard::Axes
{
    float length = 0.0f; // along
    float extent = 0.0f; // across
    // The width of one of six lanes across the neck; each string runs along the centre of its
    // lane.
    float spacing = 0.0f;
    // The along-axis space before the nut, which holds the string letters and the open or mute
    // marks.
    float margin = 0.0f;

    /** Fret line n with equal temperament, fret 12 at length − 20. */
    float pos (int fret) const
    {
        // Fret 0 and below sit on the nut. The scale length is twice the nut-to-fret-12 distance,
        // so fret n lies at margin + scale·(1 − 2^(−n/12)). For length 800 and margin 60 the scale
        // is 1440, which puts fret 1 at about 140.8 and fret 12 at 780.
        if (fret <= 0)
            return margin;
        const float scaleLength = 2.0f * (length - margin - kEndMargin);
        return margin + scaleLength * (1.0f - std::pow (2.0f, -(float) fret / 12.0f));
    }

    float cellCentre (int fret) const
    {
        // A fret's dot sits midway between its own line and the previous one; an open position
        // sits on the nut.
        return fret <= 0 ? margin : (pos (fret - 1) + pos (fret)) * 0.5f;
    }
};

Fretboard::Axes Fretboard::axesFor (bool vertical) const
{
    return vertical ? axesForSize (getHeight(), getWidth()) : axesForSize (getWidth(), getHeight());
}

Fretboard::Axes Fretboard::axesForSize (int length, int extent)
{
    Axes a;
    a.length = (float) length;
    a.extent = (float) extent;
    // The six lanes share the extent minus both borders: an extent of 160 gives spacing 22 and a
    // nut margin of max(20.9, 60) = 60.
    a.spacing = (a.extent - 2.0f * kBorder) / 6.0f;
    a.margin = std::max (0.95f * a.spacing, 60.0f);
    return a;
}

//==============================================================================
Fretboard::Fretboard()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void Fretboard::setMode (const juce::String& newMode)
{
    // Any mode other than the two known ones is ignored.
    if (newMode != "fret" && newMode != "note")
        return;
    mode = newMode;
    repaint();
}

void Fretboard::setAccidentalStyle (const juce::String& style)
{
    // Only a case-insensitive "flat" selects flats; everything else falls back to sharps. The
    // hover listener is told again because the hovered note's spelling may change.
    const juce::String next = style.equalsIgnoreCase ("flat") ? "flat" : "sharp";
    if (next == accidentalStyle)
        return;
    accidentalStyle = next;
    notifyHoverNoteChanged();
    repaint();
}

void Fretboard::setChordColour (juce::Colour colour)
{
    if (colour == chordColour)
        return;
    chordColour = colour;
    repaint();
}

void Fretboard::setMaxFrets (std::optional<int> frets)
{
    // An empty optional means the full neck; a value windows the neck into that many equal cells.
    maxFrets = frets;
    repaint();
}

void Fretboard::setChordShape (const Shape& newShape, int rootPitchClass)
{
    // The new shape replaces the old one whole. Strings outside 0..stringCount−1 are dropped, and
    // strings left out of the shape are drawn muted.
    shape.clear();
    for (const auto& [string, fret] : newShape)
        if (string >= 0 && string < FretboardConstants::stringCount)
            shape[string] = fret.has_value() && *fret < 0 ? std::nullopt : fret; // no fret below the nut: muted
    rootPc = rootPitchClass;
    repaint();
}

void Fretboard::clearDots()
{
    shape.clear();
    rootPc.reset();
    repaint();
}

void Fretboard::setRootPc (int pitchClass)
{
    rootPc = pitchClass;
    repaint();
}

void Fretboard::highlightNotes (const std::vector<int>& pitchClasses, juce::Colour colour)
{
    // A default-constructed colour selects the chord highlight colour.
    if (colour == juce::Colour())
        colour = MUPColors::COLOR_FRETBOARD_CHORD;

    // Marks every position on frets 0..fretCount whose pitch class is in the list, adding to any
    // earlier highlights; only clearHighlights or clearAll removes them.
    for (int string = 0; string < FretboardConstants::stringCount; ++string)
        for (int fret = 0; fret <= FretboardConstants::fretCount; ++fret)
            if (std::find (pitchClasses.begin(), pitchClasses.end(), pcAt (string, fret)) != pitchClasses.end())
                highlights[{ string, fret }] = colour;
    repaint();
}

void Fretboard::clearHighlights()
{
    highlights.clear();
    repaint();
}

void Fretboard::clearAll()
{
    // Unlike clearDots, this keeps the chord shape and drops only the highlights and the root.
    highlights.clear();
    rootPc.reset();
    repaint();
}

int Fretboard::pcAt (int string, int fret) const
{
    if (string < 0 || string >= FretboardConstants::stringCount)
        return -1;
    // Adds the fret to the string's entry in openPitches and wraps the sum to a pitch class; the
    // fret itself is not range-checked here.
    return wrapPitchClass (FretboardConstants::openPitches[(size_t) string] + fret);
}

juce::String Fretboard::noteLabelAt (int string, int fret) const
{
    if (string < 0 || string >= FretboardConstants::stringCount || fret < 0)
        return {};
    // Spelled with flats or sharps according to the accidental style, then passed through the
    // display formatter.
    return formatNoteNameForDisplay (pitchClassLabel (pcAt (string, fret), accidentalStyle == "flat"));
}

bool Fretboard::hasDot (int string, int fret) const
{
    const auto it = shape.find (string);
    // A muted string holds an empty optional, which matches no fret, so only sounding strings
    // report a dot; fret 0 matches an open string.
    return it != shape.end() && it->second == fret;
}

void Fretboard::setViewOptions (FretViewOptions options)
{
    if (options == viewOptions)
        return;

    const bool orientationChanged = options.orientation != viewOptions.orientation;
    viewOptions = options;
    // The geometry may change, so any hover is dropped and the listener hears an empty note.
    if (clearHover())
        repaint();
    notifyHoverNoteChanged();

    // The owner sizes the neck by its orientation, so it must lay out again.
    if (orientationChanged)
        if (auto* parent = getParentComponent())
            parent->resized();
    repaint();
}

void Fretboard::setClickEnabled (bool enabled)
{
    if (enabled == clickEnabled)
        return;
    clickEnabled = enabled;
    // The pointing hand cursor shows only while clicks are enabled.
    setMouseCursor (enabled ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

//==============================================================================
juce::Range<int> Fretboard::fretSpanX() const
{
    return fretSpanForSize (getWidth(), getHeight());
}

juce::Range<int> Fretboard::fretSpanForSize (int width, int height)
{
    // The horizontal fret span runs from the nut margin to 20 pixels before the right edge. It is
    // clamped so that a narrow board gives an empty range rather than an inverted one.
    const int start = juce::roundToInt (axesForSize (width, height).margin);
    const int end = juce::roundToInt ((float) width - kEndMargin);
    return { start, std::max (start, end) };
}

float Fretboard::crossSpacing() const
{
    return axesFor (viewOptions.orientation == 1).spacing;
}

float Fretboard::leftMargin() const
{
    return axesFor (viewOptions.orientation == 1).margin;
}

float Fretboard::labelCentreX() const
{
    // Uses the same 0.45 share of the margin at which paintNeck centres the string letters.
    return 0.45f * leftMargin();
}

float Fretboard::fretX (int fret) const
{
    return axesFor (false).pos (fret);
}

float Fretboard::fretY (int fret) const
{
    return axesFor (true).pos (fret);
}

float Fretboard::dotX (int fret) const
{
    return axesFor (false).cellCentre (fret);
}

float Fretboard::dotY (int fret) const
{
    return axesFor (true).cellCentre (fret);
}

float Fretboard::stringX (int string) const
{
    return kBorder + ((float) string + 0.5f) * axesFor (true).spacing;
}

float Fretboard::stringY (int string) const
{
    // Horizontally, string 0 lies lowest: its lane centre is 5.5 lanes down from the top border,
    // while string 5 sits at 0.5.
    return kBorder + (5.5f - (float) string) * axesFor (false).spacing;
}

float Fretboard::stringXDisplay (int string) const
{
    // Mirroring swaps string i with string 5 − i on screen; both the hit test and the painter use
    // these display positions.
    return stringX (viewOptions.mirrored != 0 ? 5 - string : string);
}

float Fretboard::stringYDisplay (int string) const
{
    return stringY (viewOptions.mirrored != 0 ? 5 - string : string);
}

std::pair<float, float> Fretboard::layout() const
{
    const auto a = axesFor (false);
    // Returns {string spacing, cell length}. A window divides the room between the nut and the end
    // margin into maxFrets equal cells. The full neck reports the average fret width up to fret
    // 12, e.g. (800 − 60 − 20) / 12 = 60. No room yields {0, 0}, which paintNeck treats as nothing
    // to draw.
    const float cell = maxFrets.has_value() ? ((float) getWidth() - a.margin - kEndMargin) / (float) std::max (*maxFrets, 1)
                                            : (a.length - a.margin - kEndMargin) / 12.0f;
    if (cell <= 0.0f)
        return { 0.0f, 0.0f };
    return { a.spacing, cell };
}

std::pair<float, float> Fretboard::layoutVertical() const
{
    const auto a = axesFor (true);
    // A vertical window ends kVerticalWindowEnd before the bottom, rather than kEndMargin.
    const float cell = maxFrets.has_value() ? ((float) getHeight() - a.margin - kVerticalWindowEnd) / (float) std::max (*maxFrets, 1)
                                            : (a.length - a.margin - kEndMargin) / 12.0f;
    if (cell <= 0.0f)
        return { 0.0f, 0.0f };
    return { a.spacing, cell };
}

Fretboard::FretCentres Fretboard::fretCenters() const
{
    FretCentres centres;
    // Real fret centres on the full neck for frets 1..fretCount, whatever the window.
    for (int fret = 1; fret <= FretboardConstants::fretCount; ++fret)
        centres.emplace_back (fret, dotX (fret));
    return centres;
}

Fretboard::FretCentres Fretboard::fretCentersVertical() const
{
    FretCentres centres;
    for (int fret = 1; fret <= FretboardConstants::fretCount; ++fret)
        centres.emplace_back (fret, dotY (fret));
    return centres;
}

std::pair<int, int> Fretboard::fretRange() const
{
    // The window spans at most five frets.
    return computeFretRange (shape, 5);
}

//==============================================================================
Fretboard::Hit Fretboard::pointHitTest (juce::Point<float> point) const
{
    if (viewOptions.orientation == 1)
        return pointHitTestVertical (point);
    return pointHitTestAlong (point.x, point.y, false);
}

Fretboard::Hit Fretboard::pointHitTestVertical (juce::Point<float> point) const
{
    return pointHitTestAlong (point.y, point.x, true);
}

// Finds the nearest fret and the nearest string to a point, each optional. Along and across are
// the neck's own axes, so both orientations share this code.
Fretboard::Hit Fretboard::pointHitTestAlong (float along, float across, bool vertical) const
{
    const auto axes = axesFor (vertical);
    const auto [spacing, cell] = vertical ? layoutVertical() : layout();
    const float margin = axes.margin;

    FretCentres candidates;
    if (! maxFrets.has_value())
        candidates = vertical ? fretCentersVertical() : fretCenters();
    else
    {
        const auto [start, count] = fretRange();
        const int shown = std::min (std::max (*maxFrets, 1), count);
        const int first = std::max (start, 1);
        // Windowed, shown = min(maxFrets, count), and fret f sits in cell f − first. With start 3
        // and four cells, frets 3–6 fill cells 0–3. With start 0, fret 0 is skipped and frets
        // 1..shown−1 fill cells 0..shown−2.
        for (int i = 0; i < shown; ++i)
        {
            const int fret = start + i;
            if (fret != 0)
                candidates.emplace_back (fret, margin + ((float) (fret - first) + 0.5f) * cell);
        }
        // A window from the nut has no cell for fret 0, so the loop stopped one fret short.
        if (start == 0)
            candidates.emplace_back (shown, margin + ((float) shown - 0.5f) * cell);
    }

    const std::pair<int, float>* nearest = nullptr;
    float nearestDistance = std::numeric_limits<float>::max();
    // The strict comparison keeps the first candidate on a tie.
    for (const auto& candidate : candidates)
    {
        const float distance = std::abs (along - candidate.second);
        if (distance < nearestDistance)
        {
            nearest = &candidate;
            nearestDistance = distance;
        }
    }

    // Frets narrow towards the body, so the full neck judges a point by the local fret width.
    float localSpacing = cell;
    if (! maxFrets.has_value() && nearest != nullptr)
    {
        const int n = nearest->first;
        // For frets 2–11 (and fret 1 horizontally), the local width is half the span from line n−1
        // to line n+1, the mean of this fret and the next. Elsewhere the average cell is kept.
        if ((n >= 2 && n <= 11) || (! vertical && n == 1))
            localSpacing = (axes.pos (n + 1) - axes.pos (n - 1)) * 0.5f;
    }
    // The tolerance is 12% of that width, held to 4..12 pixels. With a cell of 60 it is 7.2, so a
    // fret is hit within 21 + 7.2 = 28.2 of its centre.
    const float tolerance = std::clamp (0.12f * localSpacing, 4.0f, 12.0f);

    Hit hit;
    // If the point is too far from every cell, a point before the nut means the open position;
    // anything else hits no fret.
    if (nearest != nullptr && nearestDistance <= 0.35f * localSpacing + tolerance)
        hit.second = nearest->first;
    else if (along < margin)
        hit.second = 0;

    // Strings are judged across the neck against their displayed, possibly mirrored, positions,
    // and accepted within 0.45 lane plus the same tolerance. A zero spacing leaves the string
    // empty.
    if (spacing > 0.0f)
    {
        int nearestString = -1;
        float stringDistance = std::numeric_limits<float>::max();
        for (int string = 0; string < FretboardConstants::stringCount; ++string)
        {
            const float line = vertical ? stringXDisplay (string) : stringYDisplay (string);
            const float distance = std::abs (across - line);
            if (distance < stringDistance)
            {
                nearestString = string;
                stringDistance = distance;
            }
        }
        if (stringDistance <= 0.45f * spacing + tolerance)
            hit.first = nearestString;
    }
    return hit;
}

//==============================================================================
/** Everything one paint derives from the size, the options and the fret window. */
struct Fretboard::PaintFrame
{
    bool vertical = false;
    Axes axes;
    float spacing = 0.0f;
    float cell = 0.0f;
    bool windowed = false;
    // Cells drawn along the neck: maxFrets (at least 1) when windowed, fretCount otherwise.
    int cells = 12;
    int start = 0;
    int first = 1; // the first fret shown in a window
    // The along-axis end of the neck fill and the strings.
    float end = 0.0f;
    // The across positions of the two outer strings, at lane centres 0.5 and 5.5.
    float nearEdge = 0.0f;
    float farEdge = 0.0f;
    float dotRadius = 0.0f;
    float dotFontHeight = 0.0f;
    float labelFontHeight = 0.0f;

    float fretAlong (int fret) const
    {
        // Windowed frets sit in equal cells counted from first; the full neck uses the tempered
        // centres.
        return windowed ? axes.margin + ((float) (fret - first) + 0.5f) * cell : axes.cellCentre (fret);
    }

    float fretLineAlong (int line) const
    {
        return windowed ? axes.margin + (float) line * cell : axes.pos (line);
    }

    bool shows (int fret) const
    {
        // The full neck shows every fret. A window shows only first..first+cells−1, so a window
        // starting at 0 shows frets from 1.
        return ! windowed || (fret >= first && fret <= first + cells - 1);
    }

    juce::Point<float> at (float along, float across) const
    {
        // This is the painter's only orientation switch: along becomes y and across becomes x when
        // vertical.
        return vertical ? juce::Point<float> { across, along } : juce::Point<float> { along, across };
    }

    juce::Rectangle<float> circle (juce::Point<float> centre, float diameter) const
    {
        return juce::Rectangle<float> (diameter, diameter).withCentre (centre);
    }
};

void Fretboard::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("Fretboard::paint");
    if (viewOptions.orientation == 1)
        paintVertical (g);
    else
        paintHorizontal (g);
}

void Fretboard::paintHorizontal (juce::Graphics& g)
{
    paintNeck (g, false);
}

void Fretboard::paintVertical (juce::Graphics& g)
{
    paintNeck (g, true);
}

bool Fretboard::isRoot (int pitchClass) const
{
    return rootPc.has_value() && *rootPc == pitchClass;
}

void Fretboard::paintNeck (juce::Graphics& g, bool vertical)
{
    using namespace MUPColors;

    PaintFrame f;
    f.vertical = vertical;
    f.axes = axesFor (vertical);
    std::tie (f.spacing, f.cell) = vertical ? layoutVertical() : layout();
    // With no room for cells or lanes, nothing is painted, not even the neck.
    if (f.cell <= 0.0f || f.spacing <= 0.0f)
        return;

    f.windowed = maxFrets.has_value();
    f.cells = f.windowed ? std::max (*maxFrets, 1) : FretboardConstants::fretCount;
    f.start = f.windowed ? fretRange().first : 0;
    // The window start follows the shape; first skips the nut, because fret 0 never gets a cell.
    f.first = std::max (f.start, 1);
    f.end = f.windowed ? f.axes.margin + (float) f.cells * f.cell : f.axes.length - kEndMargin;
    f.nearEdge = kBorder + 0.5f * f.spacing;
    f.farEdge = kBorder + 5.5f * f.spacing;

    // Dots scale with the smaller of lane and cell. Spacing 22 and cell 60 give r0 = 8.8, a radius
    // of 8.8 (held to 4..40), dot text of 9 (7..22) and letter text of round(11.44) = 11 (11..30).
    const float r0 = 0.4f * std::min (f.spacing, f.cell);
    f.dotRadius = std::clamp (r0, 4.0f, 40.0f);
    f.dotFontHeight = (float) std::clamp (juce::roundToInt (r0), 7, 22);
    f.labelFontHeight = (float) std::clamp (juce::roundToInt (0.52f * f.spacing), 11, 30);

    const float m = f.axes.margin;
    const float s = f.spacing;
    const float r = f.dotRadius;
    const float middle = (f.nearEdge + f.farEdge) * 0.5f;
    // Fret and string strokes scale with the cell and the lane, within fixed pixel bounds.
    const float fretThickness = std::clamp (0.025f * f.cell, 1.5f, 2.5f);
    const float stringBase = std::clamp (0.025f * s, 0.9f, 1.6f);
    auto stringLine = [this, vertical] (int string) { return vertical ? stringXDisplay (string) : stringYDisplay (string); };
    auto drawAlongLine = [&g, &f] (float along0, float along1, float across, float thickness) {
        g.drawLine ({ f.at (along0, across), f.at (along1, across) }, thickness);
    };
    auto drawAcrossLine = [&g, &f] (float along, float thickness) {
        g.drawLine ({ f.at (along, f.nearEdge), f.at (along, f.farEdge) }, thickness);
    };

    // Neck.
    g.setColour (COLOR_SURFACE);
    // at() maps both corners, so the same rectangle covers the neck in either orientation.
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (f.at (m, f.nearEdge).x, f.at (m, f.nearEdge).y,
                                                            f.at (f.end, f.farEdge).x, f.at (f.end, f.farEdge).y));

    // Inlays and fret numbers belong to the full neck; a window's cells are not real frets.
    if (! f.windowed)
    {
        g.setColour (COLOR_TEXT.withAlpha (0.14f));
        const float inlay = 0.9f * r;
        // Frets 3, 5, 7 and 9 get one inlay each, on the centre line between the two middle
        // strings. Fret 12 gets two, one lane to either side of that line.
        for (int fret : { 3, 5, 7, 9 })
            g.fillEllipse (f.circle (f.at (f.axes.cellCentre (fret), middle), inlay));
        const float twelve = (f.axes.pos (11) + f.axes.pos (12)) * 0.5f;
        g.fillEllipse (f.circle (f.at (twelve, middle - s), inlay));
        g.fillEllipse (f.circle (f.at (twelve, middle + s), inlay));

        g.setColour (COLOR_TEXT_DIM);
        g.setFont (getDrawFont (12.0f));
        for (int fret : FretboardConstants::markerFrets)
        {
            const float centre = f.axes.cellCentre (fret);
            // Fret numbers sit about half a lane beyond the far outer string: below it
            // horizontally, and to its right vertically.
            const auto box = vertical ? juce::Rectangle<float> (f.farEdge + 0.5f * s - 9.0f, centre - 7.0f, 30.0f, 14.0f)
                                      : juce::Rectangle<float> (centre - 15.0f, f.farEdge + 0.5f * s - 3.0f, 30.0f, 14.0f);
            g.drawText (juce::String (fret), box, juce::Justification::centred, false);
        }
    }

    // Nut and fret lines. A window that starts up the neck has no nut, only a faint edge.
    g.setColour (COLOR_TEXT.withAlpha (f.windowed && f.start > 0 ? 0.35f : 1.0f));
    // The nut is two and a half fret lines thick, and at least 4 pixels.
    drawAcrossLine (m, std::max (2.5f * fretThickness, 4.0f));
    g.setColour (COLOR_TEXT.withAlpha (0.35f));
    for (int i = 1; i <= f.cells; ++i)
        drawAcrossLine (f.fretLineAlong (i), fretThickness);

    // Strings, the low E thickest.
    g.setColour (COLOR_TEXT);
    for (int string = 0; string < FretboardConstants::stringCount; ++string)
        drawAlongLine (m, f.end, stringLine (string), stringBase * kStringWeights[(size_t) string]);

    // String letters, open rings and mute marks before the nut.
    const auto labelFont = getDefaultFont (f.labelFontHeight).boldened();
    const float labelAlong = 0.45f * m;
    for (int string = 0; string < FretboardConstants::stringCount; ++string)
    {
        const auto centre = f.at (labelAlong, stringLine (string));
        const auto entry = shape.find (string);
        // A string missing from the shape counts as muted, so an empty shape marks every string
        // with an X.
        const bool sounds = entry != shape.end() && entry->second.has_value();
        if (! sounds)
        {
            drawLetterAtVisualCentre (g, "X", labelFont, COLOR_TEXT_DIM, centre.x, centre.y);
            continue;
        }
        // Open strings get a ring of diameter 1.7 r around their letter.
        if (*entry->second == 0)
        {
            g.setColour (COLOR_TEXT);
            g.drawEllipse (f.circle (centre, 1.7f * r), 2.0f);
        }
        drawLetterAtVisualCentre (g, FretboardConstants::stringNames[(size_t) string], labelFont, COLOR_TEXT, centre.x, centre.y);
    }

    // Window start number.
    if (f.windowed && f.start > 0)
    {
        const auto font = getDefaultFont ((float) std::clamp (juce::roundToInt (0.18f * f.cell), 10, 16));
        g.setColour (COLOR_FRETBOARD_LABEL_DIM);
        g.setFont (font);
        // drawSingleLineText places a baseline, so the number is dropped 0.3 of its height below
        // the middle to look centred. The two coordinates swap for the vertical neck.
        const int acrossPos = juce::roundToInt (middle + 0.3f * font.getHeight());
        const int alongPos = juce::roundToInt (0.55f * m);
        if (vertical)
            g.drawSingleLineText (juce::String (f.start), acrossPos, alongPos);
        else
            g.drawSingleLineText (juce::String (f.start), alongPos, acrossPos);
    }

    // Scale highlights; open positions have no cell to sit in.
    for (const auto& [position, colour] : highlights)
    {
        const auto [string, fret] = position;
        // Open positions and frets outside the window are skipped. A position of the root pitch
        // class is tinted with the chord colour; all others are faint.
        if (fret == 0 || ! f.shows (fret))
            continue;
        g.setColour (isRoot (pcAt (string, fret)) ? chordColour.withAlpha (0.45f) : COLOR_TEXT.withAlpha (0.16f));
        g.fillEllipse (f.circle (f.at (f.fretAlong (fret), stringLine (string)), 1.44f * r));
    }

    // Chord dots.
    const auto dotFont = getDefaultFont (f.dotFontHeight).boldened();
    for (const auto& [string, fret] : shape)
    {
        // Open and muted strings are already marked before the nut, and frets outside the window
        // are not drawn.
        if (! fret.has_value() || *fret == 0 || ! f.shows (*fret))
            continue;
        const bool root = isRoot (pcAt (string, *fret));
        const auto centre = f.at (f.fretAlong (*fret), stringLine (string));
        // The root dot is inverted: filled with the text colour and lettered in the surface
        // colour.
        g.setColour (root ? COLOR_TEXT : chordColour);
        g.fillEllipse (f.circle (centre, 2.0f * r));
        g.setColour (COLOR_TEXT);
        const float inner = std::max (2.0f * r - 2.0f, 0.0f);
        // The outline is a 2-pixel ring inset one pixel inside the dot's edge.
        g.drawEllipse (centre.x - r + 1.0f, centre.y - r + 1.0f, inner, inner, 2.0f);
        // In note mode the dot is lettered with its note name; in fret mode, with its fret number.
        const auto label = mode == "note" ? noteLabelAt (string, *fret) : juce::String (*fret);
        drawLetterAtVisualCentre (g, label, dotFont, root ? COLOR_SURFACE : COLOR_TEXT, centre.x, centre.y);
    }

    // Hover rings on every position of the hovered pitch class. While a button is held they would
    // only flicker under a click.
    const bool buttonDown = juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
    if (isMouseOver (true) && hoverString.has_value() && hoverFret.has_value() && ! (clickEnabled && buttonDown))
    {
        // Rings go on every shown fret of the hovered pitch class, and around the letter of any
        // string whose open pitch equals it.
        const int hovered = pcAt (*hoverString, *hoverFret);
        g.setColour (COLOR_TEXT.withAlpha (0.7f));
        const float thickness = std::clamp (0.03f * f.cell, 1.5f, 4.0f);
        for (int string = 0; string < FretboardConstants::stringCount; ++string)
        {
            if (FretboardConstants::openPitches[(size_t) string] == hovered)
                g.drawEllipse (f.circle (f.at (labelAlong, stringLine (string)), 2.0f * r), thickness);
            for (int fret = 1; fret <= FretboardConstants::fretCount; ++fret)
                if (f.shows (fret) && pcAt (string, fret) == hovered)
                    g.drawEllipse (f.circle (f.at (f.fretAlong (fret), stringLine (string)), 2.0f * r), thickness);
        }
    }
}

//==============================================================================
bool Fretboard::clearHover()
{
    // Reports whether anything was cleared, so that callers repaint only on a change.
    const bool wasSet = hoverString.has_value() || hoverFret.has_value();
    hoverString.reset();
    hoverFret.reset();
    return wasSet;
}

void Fretboard::notifyHoverNoteChanged()
{
    // The listener hears the hovered note's label, or an empty string when there is no full hover.
    // It is called on every move, whether or not anything changed.
    if (! onHoverNote)
        return;
    if (hoverString.has_value() && hoverFret.has_value())
        onHoverNote (noteLabelAt (*hoverString, *hoverFret));
    else
        onHoverNote ({});
}

void Fretboard::mouseMove (const juce::MouseEvent& e)
{
    MUP_TRACE_SCOPE ("Fretboard::mouseMove");
    const auto hit = pointHitTest (e.position);
    // While a button is held on a clickable board, the hover is dropped so that no rings flicker
    // under the click. Otherwise the hover follows the hit test and repaints only on a change.
    if (clickEnabled && juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
    {
        if (clearHover())
            repaint();
    }
    else if (hit.first != hoverString || hit.second != hoverFret)
    {
        hoverString = hit.first;
        hoverFret = hit.second;
        repaint();
    }
    notifyHoverNoteChanged();
}

void Fretboard::mouseEnter (const juce::MouseEvent&)
{
}

void Fretboard::mouseExit (const juce::MouseEvent&)
{
    if (clearHover())
        repaint();
    notifyHoverNoteChanged();
}

void Fretboard::resized()
{
    MUP_TRACE_SCOPE ("Fretboard::resized");
    // A new size moves every position, so the old hover no longer matches the pointer.
    if (clearHover())
        repaint();
    notifyHoverNoteChanged();
}

void Fretboard::mouseDown (const juce::MouseEvent& e)
{
    MUP_TRACE_SCOPE ("Fretboard::mouseDown");
    if (! clickEnabled)
        return;

    // Hover is cleared before the button check, so any press on an enabled board drops it.
    clearHover();
    if (! e.mods.isLeftButtonDown())
        return;

    const auto [string, fret] = pointHitTest (e.position);
    // Both a string and a fret must be hit; a point between strings or beyond the cells does
    // nothing.
    if (! string.has_value() || ! fret.has_value())
        return;

    // The listener is told before the shape toggles.
    if (onNoteClick)
        onNoteClick (*string, *fret, pcAt (*string, *fret));

    // A fretted click toggles. Clicking the same fret removes the string from the shape, so it
    // draws muted, while another fret moves the dot there. For example, string 2 at fret 3 goes
    // muted when clicked at 3 and moves to 5 when clicked at 5.
    if (*fret > 0)
    {
        if (hasDot (*string, *fret))
            shape.erase (*string);
        else
            shape[*string] = *fret;
    }
    else
    {
        // Before the nut a click toggles between open and muted; the string stays in the shape.
        if (hasDot (*string, 0))
            shape[*string] = std::nullopt;
        else
            shape[*string] = 0;
    }
    repaint();
}

} // namespace mup::ui
