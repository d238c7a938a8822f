/*
 * Shows the seven diatonic chords of a key as ChordMiniRow children, filled from
 * mup::getDiatonicChords. The key, scale, sevenths and spelling setters store their value and call
 * refreshDiatonicChords, which rebuilds `chords`. refreshRows then copies `chords` into the rows,
 * unless a display hold is active, in which case rowsStale defers the copy until the last
 * releaseDisplay. rememberedVoicings keeps a guitar shape index per degree; it is reset to 0 when
 * key, scale or sevenths change or when the fallback message appears, and refreshRows re-applies
 * it. Each setter's notify flag decides whether onColumnChanged fires.
 */
#include "ui/browser/DiatonicChordColumn.h"

#include "core/MusicTheory.h"
#include "theme/MupDesign.h"

#include <algorithm>

namespace mup::ui
{

namespace
{
// Valid degrees are 0..6.
bool isDegree (int degree)
{
    return degree >= 0 && degree < DiatonicChordColumn::kDegrees;
}
} // namespace

DiatonicChordColumn::DiatonicChordColumn()
{
    for (int i = 0; i < kDegrees; ++i)
    {
        auto& r = rows[(size_t) i];
        addAndMakeVisible (r);
        // The constructor shows keybinds, matching the `keybinds` default of true.
        r.setIndex (i, false);
        r.onCellClicked = [this] (int index) { handleRowClick (index); };
        r.onCellMouseUp = [this] (int index) {
            if (onRowReleased)
                onRowReleased (index);
        };
        r.setShowKeybind (true, false);
    }
    // Fills the rows at once for the default C Major, since no display hold exists yet.
    refreshDiatonicChords (false);
    applySelection();
    setSize (naturalWidth(), naturalHeight());
}

//==============================================================================
void DiatonicChordColumn::notifyColumnChanged()
{
    if (onColumnChanged)
        onColumnChanged();
}

// An equal key returns without notifying. Shapes are zeroed before the refresh so that refreshRows
// gives every row shape 0.
void DiatonicChordColumn::setKey (const juce::String& newKey, bool notify)
{
    if (newKey == keyName)
        return;
    keyName = newKey;
    rememberedVoicings.fill (0);
    refreshDiatonicChords (false);
    if (notify)
        notifyColumnChanged();
}

void DiatonicChordColumn::setScale (const juce::String& newScale, bool notify)
{
    if (newScale == scaleName)
        return;
    scaleName = newScale;
    rememberedVoicings.fill (0);
    refreshDiatonicChords (false);
    if (notify)
        notifyColumnChanged();
}

void DiatonicChordColumn::setIncludeSevenths (bool on, bool notify)
{
    if (on == sevenths)
        return;
    sevenths = on;
    rememberedVoicings.fill (0);
    refreshDiatonicChords (false);
    if (notify)
        notifyColumnChanged();
}

// Unlike key, scale and sevenths, a change of spelling keeps the remembered shapes.
void DiatonicChordColumn::setAccidentalStyle (const juce::String& style, bool notify)
{
    if (style == accidentals)
        return;
    accidentals = style;
    refreshDiatonicChords (false);
    if (notify)
        notifyColumnChanged();
}

void DiatonicChordColumn::setSelectedIndex (int index, bool notify)
{
    // Out-of-range indices clamp, so -1 selects degree 0. onRowSelected fires only on a real
    // change with notify set.
    index = std::clamp (index, 0, kDegrees - 1);
    if (index == selected)
        return;
    selected = index;
    applySelection();
    if (notify && onRowSelected)
        onRowSelected (index);
}

void DiatonicChordColumn::setPlayingIndex (int index, bool notify)
{
    // Any out-of-range value means none. The play bar of every row is rewritten, but the column
    // notifies only when the index changed.
    if (! isDegree (index))
        index = -1;
    const bool changed = index != playing;
    playing = index;
    for (int i = 0; i < kDegrees; ++i)
        rows[(size_t) i].setShowPlayBar (i == playing, false);
    if (changed && notify)
        notifyColumnChanged();
}

void DiatonicChordColumn::setShowKeybinds (bool show, bool notify)
{
    if (show == keybinds)
        return;
    keybinds = show;
    for (auto& r : rows)
        r.setShowKeybind (show, false);
    if (notify)
        notifyColumnChanged();
}

void DiatonicChordColumn::setUseJazzSymbols (bool on, bool notify)
{
    if (on == jazz)
        return;
    jazz = on;
    for (auto& r : rows)
        r.setUseJazzSymbols (on, false);
    if (notify)
        notifyColumnChanged();
}

void DiatonicChordColumn::setFretViewOptions (mup::FretViewOptions options, bool notify)
{
    // Has no equality check: the options are always pushed, and the column notifies whenever
    // asked.
    for (auto& r : rows)
        r.setMiniFretViewOptions (options, false);
    if (notify)
        notifyColumnChanged();
}

void DiatonicChordColumn::cycleSelectedVoicing (int delta, bool notify)
{
    // Stale rows are rebuilt first; otherwise the cycle would step a row still showing the
    // previous chord and remember that row's index.
    if (rowsStale)
        refreshRows();
    auto& r = rows[(size_t) selected];
    r.cycleVoicing (delta, false);
    rememberedVoicings[(size_t) selected] = r.voicingIndex();
    if (notify)
        notifyColumnChanged();
}

void DiatonicChordColumn::setGuitarVoicingAt (int degree, int index, bool notify)
{
    // Out-of-range degrees are ignored. The index is stored unclamped and applied only to a row
    // that currently holds a chord.
    if (! isDegree (degree))
        return;
    rememberedVoicings[(size_t) degree] = index;
    // Stale rows take the remembered shape when they are refreshed.
    if (auto& r = rows[(size_t) degree]; ! rowsStale && ! r.isEmpty())
        r.setVoicingIndex (index, false);
    if (notify)
        notifyColumnChanged();
}

void DiatonicChordColumn::refreshDiatonicChords (bool notify)
{
    try
    {
        const auto diatonic = mup::getDiatonicChords (keyName.toStdString(), scaleName.toStdString(), sevenths,
                                                      accidentals.toStdString());
        for (int i = 0; i < kDegrees; ++i)
        {
            auto& c = chords[(size_t) i];
            // Degrees beyond what the core returned get an empty root, which refreshRows turns
            // into an empty row.
            if ((size_t) i < diatonic.size())
            {
                const auto& chord = diatonic[(size_t) i];
                c.root = chord.root;
                c.quality = chord.quality;
                // The degree is known here; the cell's own lookup matches the root's letter against
                // the scale spelled in the key's style and mislabels diatonic roots spelled the
                // other way (F sharp as Gb in G major shows a flat I).
                c.numeral = chord.degree;
                c.notes.clear();
                for (const auto& note : chord.notes)
                    c.notes.add (note);
            }
            else
            {
                c.root.clear();
                c.notes.clear();
            }
        }
    }
    catch (...)
    {
        // Whatever the core threw, a half-built column would show chords of two keys.
        for (auto& c : chords)
        {
            c.root.clear();
            c.notes.clear();
        }
    }
    // While held, only `chords` changes, so rootAt and notesAt already answer for the new key.
    if (displayHolds > 0)
        rowsStale = true;
    else
        refreshRows();
    if (notify)
        notifyColumnChanged();
}

void DiatonicChordColumn::refreshRows()
{
    // The flag is cleared before rebuilding, so a throw below still leaves the column not stale.
    rowsStale = false;
    try
    {
        for (int i = 0; i < kDegrees; ++i)
        {
            auto& r = rows[(size_t) i];
            const auto& c = chords[(size_t) i];
            if (c.root.isEmpty())
            {
                r.clear (false);
                continue;
            }
            r.setCell (c.root, c.quality, c.notes, keyName, scaleName, accidentals, false);
            r.setDegreeLabel (c.numeral, false);
            r.syncVoicingFromChord (rememberedVoicings[(size_t) i], false);
            if (keybinds)
                r.setKeybindLabel (juce::String (i + 1), false);
        }
    }
    catch (...)
    {
        // A row that cannot show its chord leaves the whole column empty, never half of two keys.
        for (int i = 0; i < kDegrees; ++i)
        {
            rows[(size_t) i].clear (false);
            chords[(size_t) i].root.clear();
            chords[(size_t) i].notes.clear();
        }
    }
    // Applies the selected highlight across every row after the rebuild.
    applySelection();
}

void DiatonicChordColumn::releaseDisplay()
{
    // A release with no hold is ignored. Only the release that drops the count to zero rebuilds,
    // and only if a refresh happened meanwhile.
    if (displayHolds == 0 || --displayHolds > 0)
        return;
    if (rowsStale)
        refreshRows();
}

void DiatonicChordColumn::setShowFallbackMessage (bool show)
{
    if (show == fallback)
        return;
    fallback = show;
    // Rows are hidden while the message shows, because paint draws the message only in that mode.
    for (auto& r : rows)
        r.setVisible (! show);
    if (show)
        rememberedVoicings.fill (0);
    else
        refreshDiatonicChords (false);
    repaint();
}

void DiatonicChordColumn::setHorizontal (bool shouldBeHorizontal)
{
    if (horizontal == shouldBeHorizontal)
        return;
    horizontal = shouldBeHorizontal;
    for (auto& r : rows)
        r.setTileMode (horizontal);
    layoutColumn();
}

void DiatonicChordColumn::clearRememberedGuitarVoicings()
{
    rememberedVoicings.fill (0);
}

//==============================================================================
int DiatonicChordColumn::guitarVoicingAt (int degree) const
{
    return isDegree (degree) ? rememberedVoicings[(size_t) degree] : 0;
}

juce::String DiatonicChordColumn::rootAt (int degree) const
{
    return isDegree (degree) ? chords[(size_t) degree].root : juce::String();
}

juce::String DiatonicChordColumn::qualityAt (int degree) const
{
    return isDegree (degree) ? chords[(size_t) degree].quality : juce::String();
}

juce::StringArray DiatonicChordColumn::notesAt (int degree) const
{
    return isDegree (degree) ? chords[(size_t) degree].notes : juce::StringArray();
}

bool DiatonicChordColumn::rowIsEmpty (int degree) const
{
    return ! isDegree (degree) || chords[(size_t) degree].root.isEmpty();
}

int DiatonicChordColumn::chordRowsTop() const
{
    // Valid only after layout, since it reads the first row's current bounds.
    return rows.front().getY();
}

int DiatonicChordColumn::chordRowsBottom() const
{
    return rows.back().getBottom();
}

const ChordMiniRow& DiatonicChordColumn::row (int degree) const
{
    return rows[(size_t) std::clamp (degree, 0, kDegrees - 1)];
}

juce::String DiatonicChordColumn::fallbackMessage()
{
    return juce::String::fromUTF8 ("Non-heptatonic scale \xe2\x80\x94 diatonic chords are not available.\n"
                                   "Select a heptatonic scale (Major, Natural minor, Dorian, etc.) for chord display.");
}

//==============================================================================
void DiatonicChordColumn::handleRowClick (int index)
{
    setSelectedIndex (index, false);
    // A callback may delete this component; SafePointer stops onRowSelected from being called on a
    // deleted object. Both callbacks fire even when the index was already selected.
    const SafePointer<DiatonicChordColumn> self (this);
    if (onRowClicked)
        onRowClicked (index);
    if (self != nullptr && onRowSelected)
        onRowSelected (index);
}

void DiatonicChordColumn::applySelection()
{
    for (int i = 0; i < kDegrees; ++i)
        rows[(size_t) i].setSelected (i == selected, false);
}

//==============================================================================
void DiatonicChordColumn::resized()
{
    layoutColumn();
}

void DiatonicChordColumn::paint (juce::Graphics& g)
{
    // Draws only the fallback text, inset 12 px sideways and 8 px vertically, wrapped to at most
    // three lines.
    if (! fallback)
        return;
    g.setColour (MUPColors::COLOR_TEXT_DIM);
    g.setFont (g.getCurrentFont().withHeight (14.0f));
    const juce::Rectangle<int> area (12, 8, std::max (0, getWidth() - 24), std::max (0, getHeight() - 16));
    g.drawFittedText (fallbackMessage(), area, juce::Justification::centred, 3);
}

void DiatonicChordColumn::layoutColumn()
{
    const auto w = getWidth();
    const auto h = getHeight();

    if (horizontal)
    {
        rowsBounds = getLocalBounds();
        // The 60 covers six 10 px gaps between seven tiles. With w = 760, tiles are 100 wide at 0,
        // 110, …, 660, and the last tile takes whatever width remains.
        const int tile = (w - 60) / 7;
        for (int i = 0; i < kDegrees - 1; ++i)
            rows[(size_t) i].setBounds (i * (tile + 10), 0, tile, h);
        const int lastX = (kDegrees - 1) * (tile + 10);
        rows.back().setBounds (lastX, 0, w - lastX, h);
        repaint();
        return;
    }

    const int width = std::max (w, 0);
    if (width < 1)
        return;
    // Usable height excludes the bottom margin and never goes below zero.
    const int height = std::max (h, 0) - std::min (std::max (h, 0), columnMarginBottom());
    if (height < 1)
        return;

    const int rowW = ChordMiniRow::naturalWidth();
    const int rowH = ChordMiniRow::naturalHeight();
    // Rows scale with the space, but the max calls below keep them at least at natural size. For
    // example, with a row height of 40 and a height of 500: (500 - 32) / (280 + 96) is about
    // 1.245, so the preferred height is 50.
    const double heightScale = height > 32 ? (double) (height - 32) / (double) (kDegrees * rowH + 96) : 1.0;
    const double widthScale = width >= 19 ? (double) (width - 18) / (double) rowW : 1.0;
    const int preferredHeight = std::max (rowH, (int) std::lround (rowH * heightScale));
    const int rowWidth = std::max (rowW, (int) std::lround (rowW * widthScale));

    const int insets = 6 * rowGap() + groupInsetTop() + groupInsetBottom(); // 128
    int rowHeight = preferredHeight;
    int groupHeight = kDegrees * rowHeight + insets;
    // Only when the group cannot fit are rows shrunk, to an even share of the space left after the
    // insets, with a floor of 1 px.
    if (groupHeight > height)
    {
        rowHeight = std::max (1, std::min (preferredHeight, (std::max (height, 32) - insets) / kDegrees));
        groupHeight = std::min (height, kDegrees * rowHeight + insets);
    }

    const int groupWidth = rowWidth + 18;
    // The group is centred vertically. In the example above it is 478 tall in 500, so its top is
    // at 11.
    const int groupTop = std::max (0, (height - groupHeight) / 2);
    rowsBounds = { 0, groupTop, groupWidth, groupHeight };

    const int top = groupTop + std::min (groupHeight, groupInsetTop());
    const int left = std::min (groupWidth, groupInsetLeft());
    const int remaining = groupWidth - left;
    // Rows sit 16 px in from the left and 2 px in from the right of the group.
    const int innerWidth = remaining - std::min (remaining, groupInsetRight());
    for (int i = 0; i < kDegrees; ++i)
        rows[(size_t) i].setBounds (left, top + i * (rowHeight + rowGap()), innerWidth, rowHeight);
    repaint (rowsBounds);
}

} // namespace mup::ui
