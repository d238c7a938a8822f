/*
 * Draws a piano keyboard over a range of keys and keeps per-key state: highlights with roles,
 * scale pitch classes, labels, hints, lock and save marks, and disabled keys. rebuildKeyLists
 * splits the shown range into sorted white and black key lists. updateLayout fits a KeyLayout to
 * the keyboard's bounds, and keyRect, midiAtPoint and paint all read that layout in keyboard-local
 * coordinates. In Follow mode, setters that change the range or the focus notes call
 * updateViewportForMidis, which moves startMidi to a C that keeps the notes in view within the
 * scroll range.
 */
#include "ui/views/PianoWidget.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "ui/views/ContrastInk.h"
#include "ui/views/LockSaveGlyphs.h"

#include <algorithm>
#include <cmath>

namespace mup
{

namespace
{

constexpr int kWhiteKeyMask = 0xAB5; // pitch classes 0, 2, 4, 5, 7, 9, 11
const std::unordered_set<int> kWhitePitchClasses { 0, 2, 4, 5, 7, 9, 11 };

bool isWhitePitch (int midi)
{
    // Bit pc of the mask is set for a white key. The double modulo keeps negative notes in 0..11.
    return ((kWhiteKeyMask >> (((midi % 12) + 12) % 12)) & 1) != 0;
}

int pitchClass (int value)
{
    return ((value % 12) + 12) % 12;
}

int roundHalfEven (double v)
{
    // nearbyint rounds in the current floating-point mode, which by default sends halves to the
    // even neighbour.
    return (int) std::nearbyint (v);
}

/** The keyboard of n white keys at its natural aspect in a component's bounds: centred across a
    wide component; a tall one carries it at its top. */
juce::Rectangle<int> fitKeyboard (juce::Rectangle<int> b, int n)
{
    const double a = PianoWidget::naturalAspectRatio (n);
    const double w = b.getWidth();
    const double h = b.getHeight();
    // Seven white keys give a = 344 / 242 ≈ 1.42. A 400 × 100 box is wider than that, so the
    // keyboard is 142 wide and starts 129 in.
    if (w / h > a)
    {
        const int width = std::max (1, roundHalfEven (a * h));
        return { b.getX() + std::max (0, (b.getWidth() - width) / 2), b.getY(), width, b.getHeight() };
    }
    // Otherwise the full width is kept, and the height is w / a from the top edge.
    return { b.getX(), b.getY(), b.getWidth(), std::max (1, roundHalfEven (w / a)) };
}

/** The keys' span (without margins) of a keyboard laid out in kb. */
juce::Rectangle<int> keyArea (juce::Rectangle<int> kb, const KeyLayout& layout)
{
    if (layout.isEmpty() || kb.isEmpty())
        return {};
    // offsetX and offsetY place the layout within kb, and the side margins come off the width.
    return { kb.getX() + layout.offsetX + layout.marginX, kb.getY() + layout.offsetY, layout.totalWidth - 2 * layout.marginX,
             layout.whiteKeyHeight };
}

juce::Rectangle<int> roundedRect (float x, float y, float w, float h)
{
    return { juce::roundToInt (x), juce::roundToInt (y), juce::roundToInt (w), juce::roundToInt (h) };
}

/** A key face whose lower corners are rounded and upper corners square. Only a band at the bottom
    goes through the path rasteriser; the rest is a plain fill, which keeps a paint of many keys
    cheap. The band is a whole number of pixels high, so no seam shows where the two meet. */
void fillRoundedBottom (juce::Graphics& g, juce::Rectangle<float> r, float radius)
{
    if (radius <= 0.0f || r.getHeight() <= 0.0f)
    {
        g.fillRect (r);
        return;
    }
    // A radius of 3.5 gives a 7 px band. A key shorter than the band is drawn wholly as a path.
    const float band = std::min (std::ceil (2.0f * radius), r.getHeight());
    g.fillRect (r.withTrimmedBottom (band));
    juce::Path corners;
    corners.addRoundedRectangle (r.getX(), r.getBottom() - band, r.getWidth(), band, radius, radius, false, false, true, true);
    g.fillPath (corners);
}

void fillKeyShape (juce::Graphics& g, juce::Rectangle<float> r, float radius)
{
    if (radius > 0.0f)
        fillRoundedBottom (g, r, radius);
    else
        g.fillRect (r.toNearestInt());
}

/** Black keys hang from the top: square upper corners, rounded lower ones. */
void fillHangingKey (juce::Graphics& g, juce::Rectangle<float> r, float radius)
{
    // fillRoundedBottom already falls back to a plain rectangle for a radius of 0 or less.
    fillRoundedBottom (g, r, radius);
}

} // namespace

PianoWidget::PianoWidget()
{
    setOpaque (false);
    rebuildKeyLists();
}

PianoWidget::~PianoWidget() = default;

//==============================================================================
void PianoWidget::rebuildKeyLists()
{
    whiteKeys.clear();
    blackKeys.clear();
    // Notes arrive in ascending order, so both lists stay sorted, as the binary searches in
    // isMidiOnKeyboard, whiteIndexOf and keyRect need.
    for (int n = startMidi; n < startMidi + numKeys; ++n)
    {
        if (n < 0)
        {
            if (n % 12 == 0)
                whiteKeys.push_back (n);
            continue;
        }
        (isWhitePitch (n) ? whiteKeys : blackKeys).push_back (n);
    }

    // The layout is redone only once a first one has been made (a negative layoutWhiteCount skips
    // this) and only when the white key count changed. Otherwise the current layout stands until
    // the next resize.
    if (layoutWhiteCount >= 0 && layoutWhiteCount != (int) whiteKeys.size())
        updateLayout();
}

void PianoWidget::setOctaveCount (int octaves)
{
    numOctaves = octaves;
    // Unlike setKeyCount and setStartMidi, this re-runs the Follow viewport when focus notes are
    // stored.
    numKeys = 12 * octaves;
    rebuildKeyLists();
    if (viewportMode == ViewportMode::Follow && ! focusNotes.empty())
        updateViewportForMidis (focusNotes);
    repaint();
}

void PianoWidget::setKeyCount (int keys)
{
    numKeys = keys;
    // The octave count rounds up: 25 keys give 3, which updateViewportForMidis takes as its
    // visible span.
    numOctaves = keys > 0 ? (keys + 11) / 12 : 0;
    rebuildKeyLists();
    repaint();
}

void PianoWidget::setStartMidi (int midi)
{
    // A negative start clamps to 0, but the start is not aligned to C, unlike in applyStartMidi.
    startMidi = std::max (midi, 0);
    rebuildKeyLists();
    repaint();
}

void PianoWidget::applyStartMidi (int midi)
{
    startMidi = alignDownToC (midi);
    rebuildKeyLists();
    repaint();
}

void PianoWidget::setViewportMode (ViewportMode mode)
{
    viewportMode = mode;
    // Switching to Follow places the viewport at once, from the stored focus notes or from the
    // default start when none are stored.
    if (mode == ViewportMode::Follow)
        updateViewportForMidis (focusNotes);
    repaint();
}

void PianoWidget::setScrollRange (int lowMidi, int octaves)
{
    scrollLowMidi = alignDownToC (lowMidi);
    scrollOctaves = std::max (octaves, 1);
    if (viewportMode == ViewportMode::Follow)
        updateViewportForMidis (focusNotes);
    repaint();
}

void PianoWidget::focusViewportOnMidis (const std::vector<int>& notes)
{
    // The notes are stored in every mode, so a later switch to Follow uses them.
    focusNotes = notes;
    if (viewportMode == ViewportMode::Follow)
        updateViewportForMidis (notes);
}

void PianoWidget::updateViewportForMidis (const std::vector<int>& notes)
{
    if (numOctaves < 1)
        return;

    const int visible = 12 * numOctaves;
    const int maxStart = maxScrollStartMidi (scrollLowMidi, scrollOctaves, numOctaves);
    int start = 0;

    if (notes.empty())
    {
        // With no notes, the default start is clamped into the scroll range and kept at 0 or
        // above.
        start = defaultStartMidi;
        if (start < scrollLowMidi)
            start = scrollLowMidi;
        else if (start > maxStart)
            start = maxStart;
        start = std::max (start, 0);
    }
    else
    {
        const auto [lo, hi] = std::minmax_element (notes.begin(), notes.end());
        // Take notes 50 and 79 with two octaves shown. Start is 48, and since 80 > 72 it moves up
        // one octave to 60, so 60..83 is shown and 50 drops out.
        start = alignDownToC (*lo);
        // Keep the highest note in view, even when the lowest ones then leave it.
        if (*hi + 1 > start + visible)
            start += 12 * ((*hi + 1 - (start + visible) + 11) / 12);
        // Clamping to the scroll range comes last and wins over keeping the notes in view.
        if (start < scrollLowMidi)
            start = std::max (scrollLowMidi, 0);
        else if (start > maxStart)
            start = maxStart;
    }

    startMidi = alignDownToC (start);
    rebuildKeyLists();
    repaint();
}

bool PianoWidget::isMidiOnKeyboard (int midi) const
{
    return std::binary_search (whiteKeys.begin(), whiteKeys.end(), midi)
           || std::binary_search (blackKeys.begin(), blackKeys.end(), midi);
}

int PianoWidget::alignDownToC (int n)
{
    // Negative input gives 0; otherwise 59 gives 48 and 60 gives 60.
    return std::max (n, 0) / 12 * 12;
}

int PianoWidget::maxScrollStartMidi (int lowMidi, int octaves, int visibleOctaves)
{
    const int v = std::max (visibleOctaves, 1);
    // The start that puts the top visible octave at the range's top: low 36, five octaves and two
    // visible give 36 + 3 × 12 = 72. A range no larger than the view gives lowMidi, and the result
    // is held in 0..127 and aligned to C.
    return alignDownToC (std::min (std::max (lowMidi + (std::max (octaves, v) - v) * 12, 0), 127));
}

float PianoWidget::naturalAspectRatio (int n)
{
    // Width over height of n white keys at their natural proportions; n of 0 or less gives 1. For
    // 14 keys the ratio is 687 / 242 ≈ 2.84.
    return n <= 0 ? 1.0f : (float) (49 * n + 1) / 242.0f;
}

float PianoWidget::displayAspectRatio (int n, float keyHeightInKeyWidths)
{
    if (n <= 0 || keyHeightInKeyWidths <= 0.0f)
        return 1.0f;
    // At keyHeightInKeyWidths = 5 the denominator is 242, giving the same ratio as
    // naturalAspectRatio. Taller keys give a smaller ratio.
    return (float) (49 * n + 1) / (48.0f * keyHeightInKeyWidths + 2.0f);
}

int PianoWidget::designKeyboardWidthPx (int n, float keyHeightInKeyWidths)
{
    if (n <= 0 || keyHeightInKeyWidths <= 0.0f)
        return 242;
    // At a key height of 5 this comes to 49n + 1, for example 344 px for seven white keys.
    return juce::roundToInt (242.0f * displayAspectRatio (n, keyHeightInKeyWidths));
}

juce::Rectangle<int> PianoWidget::boundsForArea (juce::Rectangle<int> area, int n, float keyHeightInKeyWidths)
{
    if (area.getWidth() < 1 || area.getHeight() < 1)
        return area;

    const double a = displayAspectRatio (n, keyHeightInKeyWidths);
    const int minWidth = juce::roundToInt (80.0 * a);
    const double aw = area.getWidth();
    const double ah = area.getHeight();

    double fw = aw;
    double fh = aw / a;
    if (aw / ah > a)
    {
        fw = a * ah;
        fh = ah;
    }

    // f scales the fitted box up until it is at least 80 × a wide and 80 high. The scaled box is
    // then centred on the area and clipped to it, and an empty clip becomes an empty rectangle.
    double f = 1.0;
    if (minWidth >= 1 && fw < minWidth)
        f = std::max (minWidth / fw, 1.0);
    if (fh < 80.0)
        f = std::max (f, 80.0 / fh);

    const int w = (int) (fw * f);
    const int h = (int) (fh * f);
    const juce::Rectangle<int> r (area.getX() + (area.getWidth() - w) / 2, area.getY() + (area.getHeight() - h) / 2, w, h);
    const auto clipped = r.getIntersection (area);
    return clipped.isEmpty() ? juce::Rectangle<int>() : clipped;
}

juce::Rectangle<int> PianoWidget::keyboardBoundsInComponent() const
{
    const auto b = getLocalBounds();
    const int n = (int) whiteKeys.size();
    if (n < 1 || b.getWidth() < 1 || b.getHeight() < 1)
        return {};
    // Tile mode fills the whole component instead of keeping the natural aspect.
    if (tileMode)
        return b;
    return fitKeyboard (b, n);
}

juce::Rectangle<int> PianoWidget::keyAreaForSize (int width, int height, int whiteKeyCount)
{
    if (whiteKeyCount < 1 || width < 1 || height < 1)
        return {};
    const auto kb = fitKeyboard ({ 0, 0, width, height }, whiteKeyCount);
    // Computes the key span a widget of this size would have, without needing a component.
    return keyArea (kb, KeyLayout::compute (kb.getWidth(), kb.getHeight(), whiteKeyCount));
}

juce::Rectangle<int> PianoWidget::getKeyAreaBounds() const
{
    return keyArea (keyboardBoundsInComponent(), layout);
}

void PianoWidget::updateLayout()
{
    // The layout is reset first, so empty keys or bounds leave an empty layout that paint and the
    // hit tests treat as nothing to draw.
    layout = KeyLayout();
    layoutWhiteCount = (int) whiteKeys.size();
    const auto kb = keyboardBoundsInComponent();
    if (whiteKeys.empty() || kb.isEmpty())
        return;

    layout = KeyLayout::compute (kb.getWidth(), kb.getHeight(), (int) whiteKeys.size());
    if (tileMode && ! layout.isEmpty())
        applyTileLayout();
}

void PianoWidget::resized()
{
    updateLayout();
}

int PianoWidget::whiteIndexOf (int midi) const
{
    const auto it = std::lower_bound (whiteKeys.begin(), whiteKeys.end(), midi);
    if (it == whiteKeys.end() || *it != midi)
        return -1;
    const auto index = (size_t) (it - whiteKeys.begin());
    // A white key beyond the layout's stored positions is treated as absent.
    return index < layout.whiteX.size() ? (int) index : -1;
}

juce::Rectangle<float> PianoWidget::keyRect (int midi) const
{
    if (layout.isEmpty())
        return {};

    // Rectangles are relative to the keyboard bounds, not the component. paint shifts the origin
    // and midiAtPoint subtracts it to match.
    const float top = (float) layout.keyTop();
    if (const int i = whiteIndexOf (midi); i >= 0)
        return { (float) layout.whiteX[(size_t) i], top, (float) layout.whiteWidth[(size_t) i], (float) layout.whiteKeyHeight };

    if (! std::binary_search (blackKeys.begin(), blackKeys.end(), midi))
        return {};
    const int j = whiteIndexOf (midi - 1);
    // A black key whose left white neighbour is not on the keyboard has no rectangle.
    if (j < 0)
        return {};
    // Centred on the gap after its left white neighbour.
    const float left = (float) (layout.whiteX[(size_t) j] + layout.whiteWidth[(size_t) j]) + (float) layout.gap / 2.0f
                       - (float) layout.blackKeyWidth / 2.0f;
    return { left, top, (float) layout.blackKeyWidth, (float) layout.blackKeyHeight };
}

int PianoWidget::midiAtPoint (float x, float y) const
{
    const auto kb = keyboardBoundsInComponent();
    if (whiteKeys.empty() || layout.isEmpty() || kb.isEmpty())
        return -1;

    const juce::Point<float> p (x - (float) kb.getX(), y - (float) kb.getY());
    // Black keys are tested first because they lie over the upper parts of the white keys.
    for (const int b : blackKeys)
        if (keyRect (b).contains (p))
            return b;

    const int top = layout.keyTop();
    // Points above or below the white keys miss. Inside that band, the first white key spanning x
    // wins.
    if (p.y < (float) top || p.y >= (float) (top + layout.whiteKeyHeight))
        return -1;
    const size_t count = std::min (whiteKeys.size(), layout.whiteX.size());
    for (size_t i = 0; i < count; ++i)
        if ((float) layout.whiteX[i] <= p.x && p.x < (float) (layout.whiteX[i] + layout.whiteWidth[i]))
            return whiteKeys[i];
    return -1;
}

//==============================================================================
PianoWidget::HighlightRole PianoWidget::roleFromColour (juce::Colour colour)
{
    // An ARGB value of zero keeps the default chord role. Any other colour becomes Custom and is
    // drawn as given.
    return colour.getARGB() == 0 ? HighlightRole::Chord : HighlightRole::Custom;
}

juce::Colour PianoWidget::colourForHighlight (const NoteHighlight& record) const
{
    switch (record.role)
    {
        case HighlightRole::Bass: return MUPColors::COLOR_PIANO_HIGHLIGHT_BASS;
        case HighlightRole::Scale: return MUPColors::COLOR_PIANO_HIGHLIGHT_SCALE;
        case HighlightRole::Root: return MUPColors::COLOR_FRETBOARD_ROOT;
        case HighlightRole::Custom: return record.colour;
        case HighlightRole::Chord:
        default: return MUPColors::COLOR_PIANO_HIGHLIGHT_CHORD;
    }
}

const PianoWidget::NoteHighlight* PianoWidget::highlightFor (int midi) const
{
    const auto it = highlights.find (midi);
    return it == highlights.end() ? nullptr : &it->second;
}

void PianoWidget::highlightNote (int midi, juce::Colour colour)
{
    // This replaces any earlier highlight of the note. In Follow mode the viewport moves to show
    // just this note, and the stored focus notes stay as they are.
    highlights[midi] = { roleFromColour (colour), colour };
    if (viewportMode == ViewportMode::Follow)
        updateViewportForMidis ({ midi });
    repaint();
}

void PianoWidget::highlightNotes (const std::vector<int>& notes, juce::Colour colour)
{
    for (const int n : notes)
        highlights[n] = { roleFromColour (colour), colour };
    if (viewportMode == ViewportMode::Follow)
    {
        // Focus notes are replaced here only in Follow mode, unlike in focusViewportOnMidis.
        focusNotes = notes;
        updateViewportForMidis (notes);
    }
    repaint();
}

void PianoWidget::highlightChordNotes (const std::vector<int>& notes, int rootPc, bool, int bassMidi)
{
    // The bass role applies only when the bass note is on the keyboard; otherwise that note falls
    // back to the root or chord role. Highlights of other notes are kept.
    const bool bassShown = bassMidi >= 0 && isMidiOnKeyboard (bassMidi);
    const int root = pitchClass (rootPc);
    for (const int n : notes)
    {
        auto role = HighlightRole::Chord;
        if (bassShown && n == bassMidi)
            role = HighlightRole::Bass;
        else if (pitchClass (n) == root)
            role = HighlightRole::Root;
        highlights[n] = { role, noColour };
    }
    if (viewportMode == ViewportMode::Follow)
    {
        focusNotes = notes;
        updateViewportForMidis (notes);
    }
    repaint();
}

void PianoWidget::highlightRootNotes (const std::vector<int>& notes)
{
    for (const int n : notes)
        highlights[n] = { HighlightRole::Root, noColour };
    repaint();
}

void PianoWidget::setScalePcs (const std::vector<int>& notes)
{
    scalePcs.clear();
    for (const int n : notes)
        scalePcs.insert (pitchClass (n));
    repaint();
}

bool PianoWidget::showsScaleTones() const
{
    // A scale made of exactly the white pitch classes tints nothing.
    return ! scalePcs.empty() && scalePcs != kWhitePitchClasses;
}

void PianoWidget::clearHighlights()
{
    highlights.clear();
    repaint();
}

void PianoWidget::clearAll()
{
    highlights.clear();
    scalePcs.clear();
    focusNotes.clear();
    if (viewportMode == ViewportMode::Follow)
        updateViewportForMidis ({});
    repaint();
}

//==============================================================================
void PianoWidget::setNoteLabel (int midi, const juce::String& text)
{
    const auto it = noteLabels.find (midi);
    // Empty text removes a label, and a call that changes nothing returns before the repaint.
    if (text.isEmpty())
    {
        if (it == noteLabels.end())
            return;
        noteLabels.erase (it);
    }
    else
    {
        if (it != noteLabels.end() && it->second == text)
            return;
        noteLabels[midi] = text;
    }
    repaint();
}

void PianoWidget::clearNoteLabels()
{
    if (noteLabels.empty())
        return;
    noteLabels.clear();
    repaint();
}

void PianoWidget::setKeyHint (int midi, const juce::String& text)
{
    // The same rules as setNoteLabel apply, here for the hint map.
    const auto it = keyHints.find (midi);
    if (text.isEmpty())
    {
        if (it == keyHints.end())
            return;
        keyHints.erase (it);
    }
    else
    {
        if (it != keyHints.end() && it->second == text)
            return;
        keyHints[midi] = text;
    }
    repaint();
}

void PianoWidget::clearKeyHints()
{
    if (keyHints.empty())
        return;
    keyHints.clear();
    repaint();
}

juce::String PianoWidget::getNoteLabel (int midi) const
{
    const auto it = noteLabels.find (midi);
    return it == noteLabels.end() ? juce::String() : it->second;
}

juce::String PianoWidget::getKeyHint (int midi) const
{
    const auto it = keyHints.find (midi);
    return it == keyHints.end() ? juce::String() : it->second;
}

void PianoWidget::setKeyLocked (int midi, bool on)
{
    // insert reports a newly added key and erase a removed one, so only real changes repaint.
    if (on ? lockedKeys.insert (midi).second : lockedKeys.erase (midi) > 0)
        repaint();
}

void PianoWidget::setKeySaved (int midi, bool on)
{
    if (on ? savedKeys.insert (midi).second : savedKeys.erase (midi) > 0)
        repaint();
}

void PianoWidget::clearKeyLocks()
{
    if (lockedKeys.empty())
        return;
    lockedKeys.clear();
    repaint();
}

void PianoWidget::clearKeySaves()
{
    if (savedKeys.empty())
        return;
    savedKeys.clear();
    repaint();
}

void PianoWidget::setDisabledKeys (const std::vector<int>& notes)
{
    disabledKeys = std::unordered_set<int> (notes.begin(), notes.end());
    repaint();
}

void PianoWidget::clearDisabledKeys()
{
    if (disabledKeys.empty())
        return;
    disabledKeys.clear();
    repaint();
}

juce::String PianoWidget::midiName (int midi)
{
    static const char* const names[] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // Floor division keeps negative notes in the octave below C-1.
    const int octave = (midi >= 0 ? midi / 12 : (midi - 11) / 12) - 1;
    // For example, 60 gives C4, 0 gives C-1 and −1 gives B-2.
    return juce::String (names[pitchClass (midi)]) + juce::String (octave);
}

//==============================================================================
juce::Colour PianoWidget::keyFill (int midi, bool isBlack) const
{
    auto fill = isBlack ? MUPColors::COLOR_PIANO_BLACK_KEY : MUPColors::COLOR_PIANO_WHITE_KEY;
    // A disabled key is drawn halfway between its normal colour and the window colour, ignoring
    // highlights and scale tones.
    if (isKeyDisabled (midi))
        return playingKeyFill (midi, fill.interpolatedWith (MUPColors::COLOR_WINDOW, 0.5f), isBlack);

    // In tile mode, highlights do not change the fill. Otherwise a highlight wins over the scale
    // tint.
    if (const auto* h = highlightFor (midi); h != nullptr && ! tileMode)
        fill = colourForHighlight (*h);
    else if (showsScaleTones() && scalePcs.count (pitchClass (midi)) > 0)
        fill = MUPColors::COLOR_PIANO_SCALE_TONE;
    return playingKeyFill (midi, fill, isBlack);
}

void PianoWidget::paintKeyMarks (juce::Graphics& g, int midi, float centreX, juce::Colour fill, float markSize,
                                 float markCentreY) const
{
    // The lock takes precedence: a key both locked and saved shows only the padlock, at two thirds
    // of the mark size.
    if (isKeyLocked (midi))
    {
        // In tile mode the padlock's top sits 0.58 of its own height above the mark centre,
        // instead of half the mark size.
        const float lockTop = tileMode ? markCentreY - 0.58f * 0.66f * markSize : markCentreY - markSize / 2.0f;
        drawLockIndicator (g, centreX, lockTop, 0.66f * markSize, fill);
    }
    else if (isKeySaved (midi))
    {
        drawSaveIndicator (g, centreX, markCentreY - markSize / 2.0f, markSize, fill);
    }
}

void PianoWidget::paint (juce::Graphics& g)
{
    if (getWidth() < 1 || getHeight() < 1 || whiteKeys.empty() || layout.isEmpty())
        return;
    const auto kb = keyboardBoundsInComponent();
    if (kb.isEmpty())
        return;

    // The origin moves to the keyboard bounds, so all layout coordinates below are keyboard-local.
    // The saved state restores the origin afterwards.
    juce::Graphics::ScopedSaveState saved (g);
    g.setOrigin (kb.getPosition());

    g.setColour (MUPColors::COLOR_PIANO_SEPARATOR);
    // The separator colour under the whole layout shows through the gaps between keys.
    g.fillRect (layout.offsetX, layout.offsetY, layout.totalWidth, layout.totalHeight);

    const float whiteHeight = (float) layout.whiteKeyHeight;
    const float blackHeight = (float) layout.blackKeyHeight;
    const float keyTop = (float) layout.keyTop();
    const float whiteLabelHeight = juce::jlimit (9.0f, 24.0f, 0.1f * whiteHeight);
    const float blackLabelHeight = juce::jlimit (7.0f, 13.0f, 0.1f * blackHeight);
    const float hintHeight = juce::jlimit (7.0f, 11.0f, 0.08f * blackHeight);

    // The mark size follows the white key height and the first white key's width. For example,
    // 200-high, 30-wide white keys give min(32, 10.2) = 10.2.
    float markSize = std::min (0.16f * whiteHeight, 0.34f * (float) layout.whiteWidth.front());
    float markCentreY = (float) layout.offsetY + 0.38f * whiteHeight + markSize / 2.0f;
    if (tileMode)
    {
        // Between the hint row and the black keys' tiles.
        const float below = hintRowBottom (hintHeight);
        // above sits 3 px over a band of min(0.42 × black height, 46) + 3 at the black keys'
        // bottom. The mark is at most 72% of the free height and is centred in it.
        const float above = keyTop + blackHeight - (std::min (0.42f * blackHeight, 46.0f) + 3.0f) - 3.0f;
        markSize = std::min (markSize, 0.72f * (above - below));
        markCentreY = (below + above) / 2.0f;
    }

    const size_t whiteCount = std::min (whiteKeys.size(), layout.whiteX.size());
    // White keys are painted before black ones so the black keys cover them.
    for (size_t i = 0; i < whiteCount; ++i)
    {
        const int midi = whiteKeys[i];
        const juce::Rectangle<float> r ((float) layout.whiteX[i], keyTop, (float) layout.whiteWidth[i], whiteHeight);
        const auto fill = keyFill (midi, false);
        g.setColour (fill);
        fillKeyShape (g, r, layout.cornerRadius);
        // Disabled keys get their fill only: no label, tile, hint or mark.
        if (isKeyDisabled (midi))
            continue;

        if (tileMode)
            paintTile (g, whiteTileSlot (r), midi, false);
        else
            drawKeyLabel (g, r, getNoteLabel (midi), fill, whiteLabelHeight);

        const auto blackShown = [this] (int note) { return ! isWhitePitch (note) && ! keyRect (note).isEmpty(); };
        // The hint box is inset on each side where a shown black key overlaps this white key, so
        // the hint stays in the visible part.
        const float inset = (float) (layout.blackKeyWidth - layout.gap) / 2.0f;
        const float insetLeft = blackShown (midi - 1) ? inset : 0.0f;
        const float insetRight = blackShown (midi + 1) ? inset : 0.0f;
        const juce::Rectangle<float> hint (r.getX() + insetLeft, keyTop + 0.055f * whiteHeight,
                                           r.getWidth() - insetLeft - insetRight, std::max (0.12f * whiteHeight, 8.0f));
        drawKeyHint (g, hint, getKeyHint (midi), fill, hintHeight);
        paintKeyMarks (g, midi, hint.getCentreX(), fill, markSize, markCentreY);
    }

    for (const int midi : blackKeys)
    {
        const auto r = keyRect (midi);
        if (r.isEmpty())
            continue;
        const auto fill = keyFill (midi, true);
        // With a gap of at least a pixel, the black key gets a separator-coloured outline: its
        // fill is inset by the gap on both sides and at the bottom.
        if (layout.gap >= 1)
        {
            const float gap = (float) layout.gap;
            g.setColour (MUPColors::COLOR_PIANO_SEPARATOR);
            fillHangingKey (g, r, layout.cornerRadius);
            g.setColour (fill);
            fillHangingKey (g, { r.getX() + gap, r.getY(), r.getWidth() - 2.0f * gap, r.getHeight() - gap }, layout.cornerRadius);
        }
        else
        {
            g.setColour (fill);
            fillHangingKey (g, r, layout.cornerRadius);
        }
        if (isKeyDisabled (midi))
            continue;

        if (tileMode)
            paintTile (g, blackTileSlot (r), midi, true);
        else
            drawKeyLabel (g, r, getNoteLabel (midi), fill, blackLabelHeight);

        const juce::Rectangle<float> hint (r.getX(), keyTop + 0.06f * blackHeight, r.getWidth(), std::max (0.12f * blackHeight, 8.0f));
        drawKeyHint (g, hint, getKeyHint (midi), fill, hintHeight);
        paintKeyMarks (g, midi, r.getCentreX(), fill, markSize, markCentreY);
    }
}

void PianoWidget::drawKeyLabel (juce::Graphics& g, juce::Rectangle<float> rect, const juce::String& text,
                                juce::Colour fill, float fontHeight)
{
    // Labels are skipped on keys narrower than 8 px or lower than 10 px.
    if (text.isEmpty() || rect.getWidth() < 8.0f || rect.getHeight() < 10.0f)
        return;

    const auto ink = contrastInk (fill);
    const auto lines = juce::StringArray::fromLines (text);
    const float innerWidth = std::max (rect.getWidth() - 4.0f, 0.0f);
    const float innerHeight = std::max (rect.getHeight() - 2.0f, 0.0f);

    if (lines.size() <= 1)
    {
        // A band at the key's bottom.
        const float band = std::min (innerHeight, 0.22f * rect.getHeight());
        // A single line is centred in a band 22% of the key height tall.
        drawTextWithMusicalAccidentals (g, lines.isEmpty() ? text : lines[0],
                                        roundedRect (rect.getX() + 2.0f, rect.getY() + 1.0f + innerHeight - band, innerWidth, band),
                                        juce::Justification::centred, fontHeight, true, ink);
        return;
    }

    // Several lines start 30% of the key height above its bottom and are drawn at 1.2 × font
    // height. They step by 1.44 × font height rounded to whole pixels, so font 10 gives 14 px
    // steps.
    const float lineHeight = (float) juce::roundToInt (1.44f * fontHeight);
    float y = rect.getY() + 1.0f + innerHeight - std::min (innerHeight, 0.3f * rect.getHeight());
    for (const auto& line : lines)
    {
        drawTextWithMusicalAccidentals (g, line, roundedRect (rect.getX() + 2.0f, y, innerWidth, lineHeight),
                                        juce::Justification::centred, 1.2f * fontHeight, true, ink);
        y += lineHeight;
    }
}

void PianoWidget::drawKeyHint (juce::Graphics& g, juce::Rectangle<float> rect, const juce::String& text,
                               juce::Colour fill, float fontHeight)
{
    // Hints vanish on keys too low to hold them (white keys under about 84 px).
    if (text.isEmpty() || rect.getWidth() < 8.0f || rect.getHeight() < 10.0f)
        return;
    drawTextWithMusicalAccidentals (g, text, rect.toNearestInt(), juce::Justification::centred, fontHeight, true,
                                    contrastInk (fill));
}

//==============================================================================
void PianoWidget::mouseDown (const juce::MouseEvent& e)
{
    if (! clicksEnabled)
        return;
    const int key = midiAtPoint (e.position.x, e.position.y);
    // Presses on disabled keys or off every key are ignored.
    if (key < 0 || isKeyDisabled (key))
        return;

    // A right press only reports the key and its name; highlights are left alone.
    if (e.mods.isRightButtonDown())
    {
        if (onKeyRightClick)
            onKeyRightClick (key, midiName (key));
        return;
    }

    // pressedTileKey holds the key only when the press lands inside that key's tile slot;
    // otherwise it is -1.
    if (tileMode)
        pressedTileKey = tileFor (key) != nullptr && tileSlot (key).contains (e.position) ? key : -1;

    // A left press toggles the highlight: any highlight the key had, whatever its role, is
    // removed, or else a chord highlight is added. onKeyClick runs after the repaint is requested.
    if (highlights.erase (key) == 0)
        highlights[key] = { HighlightRole::Chord, noColour };
    repaint();
    if (onKeyClick)
        onKeyClick (key, midiName (key));
}

void PianoWidget::mouseUp (const juce::MouseEvent&)
{
    pressedTileKey = -1;
}

} // namespace mup
