/*
 * Keeps the four-fret chord box and the twelve-fret neck in step. Both get the same guitar shape,
 * scale marks, label mode and accidental style. toggleActive swaps which one is visible and gives
 * the newly active one its default orientation. viewOptions reports the active figure's options.
 * setViewOptions mirrors both figures, holds the neck horizontal, and changes the box's
 * orientation only while the box is active.
 */
#include "ui/browser/ChordDetailsFigures.h"

#include "core/GuitarShapes.h"

namespace mup::ui
{

namespace
{

constexpr int kStrings = 6;
constexpr int kHorizontal = 0;
constexpr int kVertical = 1;

} // namespace

// Both figures ignore clicks, the box cannot be edited, and accidentals read as flats until a
// model sets its style.
ChordDetailsFigures::ChordDetailsFigures()
{
    box.setViewOptions ({ kVertical, 0 });
    box.setAccidentalStyle ("flat");
    box.setClickEnabled (false);
    box.editable = false;
    neck.setViewOptions ({ kHorizontal, 0 });
    neck.setAccidentalStyle ("flat");
    neck.setMode ("fret");
    neck.setClickEnabled (false);
}

void ChordDetailsFigures::toggleActive()
{
    neckIsActive = ! neckIsActive;
    box.setVisible (! neckIsActive);
    neck.setVisible (neckIsActive);
    if (neckIsActive)
        neck.setViewOptions ({ kHorizontal, neck.getViewOptions().mirrored });
    else
        box.setViewOptions ({ kVertical, box.getViewOptions().mirrored });
}

// The model's accidental style is applied first. Without a selected shape, both figures lose their
// dots and no fret string is returned.
std::optional<juce::String> ChordDetailsFigures::showShape (const ChordDetailsModel& model)
{
    setAccidentalStyle (model.accidentalStyle());
    const auto* selected = model.selectedShape();
    if (selected == nullptr)
    {
        clearShape();
        return std::nullopt;
    }

    mup::FretShape frets;
    // Every string starts empty, so only the strings that shapeToDiagram names get a fret.
    for (int string = 0; string < kStrings; ++string)
        frets[string] = std::nullopt;
    for (const auto& [string, fret] : shapeToDiagram (*selected))
        frets[string] = fret;
    neck.setChordShape (frets, model.chordRootPc());
    box.setChordShape (frets, model.chordRootPc());
    const auto& text = selected->fretString();
    return juce::String::fromUTF8 (text.c_str(), (int) text.size());
}

void ChordDetailsFigures::clearShape()
{
    neck.clearDots();
    box.clearDots();
}

void ChordDetailsFigures::showScale (const std::vector<int>& pitchClasses)
{
    neck.clearHighlights();
    box.clearHighlights();
    if (pitchClasses.empty())
        return;
    neck.highlightNotes (pitchClasses, juce::Colours::transparentBlack);
    box.highlightNotes (pitchClasses, juce::Colours::transparentBlack);
}

void ChordDetailsFigures::setLabelMode (const juce::String& mode)
{
    // Each figure's mode is set only when it differs from the one asked for.
    if (neck.getMode() != mode)
        neck.setMode (mode);
    if (box.getMode() != mode)
        box.setMode (mode);
}

void ChordDetailsFigures::setAccidentalStyle (const juce::String& style)
{
    neck.setAccidentalStyle (style);
    box.setAccidentalStyle (style);
}

mup::FretViewOptions ChordDetailsFigures::viewOptions() const
{
    if (neckIsActive)
    {
        const auto options = neck.getViewOptions();
        // Normalised, so any value other than kVertical or 1 reads as horizontal or unmirrored.
        return { options.orientation == kVertical ? kVertical : kHorizontal, options.mirrored == 1 ? 1 : 0 };
    }
    return box.getViewOptions();
}

void ChordDetailsFigures::setViewOptions (mup::FretViewOptions options)
{
    box.setViewOptions ({ neckIsActive ? box.getViewOptions().orientation : options.orientation, options.mirrored });
    neck.setViewOptions ({ kHorizontal, options.mirrored == 1 ? 1 : 0 });
}

void ChordDetailsFigures::setChordBoxHorizontal()
{
    box.setViewOptions ({ kHorizontal, box.getViewOptions().mirrored });
}

} // namespace mup::ui
