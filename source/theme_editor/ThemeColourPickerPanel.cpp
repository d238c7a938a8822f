// The picker panel: colour state, hex entry, palette and suggestions.
#include "theme_editor/ThemeColourPickerPanel.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupThemeJson.h"
#include "theme_editor/ColourTheory.h"

#include <set>

namespace mup::theme_editor
{
ThemeColourPickerPanel::ThemeColourPickerPanel (juce::Colour initial, const juce::String& title,
                                                std::function<void (juce::Colour)> callback)
    : onColourChanged (std::move (callback))
{
    // A click on the panel's background would pass the focus on to its one focusable child, the
    // hex field, and the field would then keep Escape from the picker; the field takes the focus
    // only when it is clicked itself.
    setMouseClickGrabsKeyboardFocus (false);

    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setFont (getDefaultFont (14.0f).boldened());
    titleLabel.setColour (juce::Label::textColourId, MUPColors::COLOR_TEXT);
    addAndMakeVisible (titleLabel);

    hexField.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 14.0f, juce::Font::plain));
    // Seven characters: a '#' and six hex digits.
    hexField.setInputRestrictions (7, "0123456789abcdefABCDEF#");
    hexField.setReturnKeyStartsNewLine (false);
    hexField.setJustification (juce::Justification::centredLeft);
    hexField.setColour (juce::TextEditor::backgroundColourId, MUPColors::COLOR_SURFACE);
    hexField.setColour (juce::TextEditor::textColourId, MUPColors::COLOR_TEXT);
    hexField.setColour (juce::TextEditor::outlineColourId, MUPColors::COLOR_BORDER);
    hexField.setColour (juce::TextEditor::focusedOutlineColourId, MUPColors::COLOR_TEXT);
    hexField.onReturnKey = [this] { commitHexFromEditor(); };
    hexField.onFocusLost = [this] { commitHexFromEditor(); };
    // updatingHex is set while setColour writes the field, so its own text does not commit again;
    // typed text commits as soon as six digits are there, with or without the '#'.
    hexField.onTextChange = [this] {
        if (updatingHex)
            return;
        auto text = hexField.getText().trim();
        if (text.startsWithChar ('#'))
            text = text.substring (1);
        if (text.length() == 6)
            commitHexFromEditor();
    };
    addAndMakeVisible (hexField);

    invertButton.onClick = [this] {
        // Each colour channel is mirrored; alpha stays as it was.
        const auto c = current;
        setColour (juce::Colour ((juce::uint8) (255 - c.getRed()), (juce::uint8) (255 - c.getGreen()),
                                 (juce::uint8) (255 - c.getBlue()), c.getAlpha()),
                   true);
    };
    addAndMakeVisible (invertButton);

    hueWheel.onHueChange = [this] (float hue) {
        float h = 0.0f, s = 0.0f, v = 0.0f;
        current.getHSB (h, s, v);
        // setColour sets the wheel and square to the hue read back from the new colour, so the
        // call below must come after it to keep the picked hue.
        setColour (juce::Colour::fromHSV (hue, s, v, current.getFloatAlpha()), true);
        // A grey has no hue of its own: keep the ring and the square on the one just picked.
        setHueKeepingMarker (hue);
    };
    addAndMakeVisible (hueWheel);

    svField.onChange = [this] (float s, float v) {
        // The hue comes from the wheel, not the colour, so a grey keeps the hue picked last.
        const float hue = hueWheel.getHue();
        setColour (juce::Colour::fromHSV (hue, s, v, current.getFloatAlpha()), true);
        setHueKeepingMarker (hue);
    };
    addAndMakeVisible (svField);

    for (auto* label : { &paletteLabel, &theoryLabel })
    {
        label->setFont (getDefaultFont (11.0f).boldened());
        label->setColour (juce::Label::textColourId, MUPColors::COLOR_TEXT_DIM);
        addAndMakeVisible (*label);
    }
    paletteLabel.setText ("Theme palette", juce::dontSendNotification);
    theoryLabel.setText ("Color theory", juce::dontSendNotification);

    paletteViewport.setScrollBarsShown (true, false);
    paletteViewport.setViewedComponent (&paletteContent, false);
    addAndMakeVisible (paletteViewport);
    theoryViewport.setScrollBarsShown (true, false);
    theoryViewport.setViewedComponent (&theoryContent, false);
    addAndMakeVisible (theoryViewport);

    setColour (initial, false);
}

void ThemeColourPickerPanel::setHueKeepingMarker (float hue)
{
    hueWheel.setHue (hue);
    svField.setHue (hue);
}

void ThemeColourPickerPanel::setColour (juce::Colour colour, bool notify)
{
    // A non-zero alpha already held wins over the incoming one, and a colour with zero alpha
    // becomes opaque only when none is held yet: holding alpha 128, a picked opaque red becomes
    // red at 128.
    if (current.getAlpha() != 0)
        colour = colour.withAlpha (current.getAlpha());
    else if (colour.getAlpha() == 0)
        colour = colour.withAlpha ((juce::uint8) 255);

    // An unchanged colour is dropped only when notifying; the constructor's silent call still
    // fills the field and pickers.
    if (notify && colour == current)
        return;
    current = colour;

    updatingHex = true;
    hexField.setText (MupThemeJson::colourToHex (current), false);
    updatingHex = false;

    float h = 0.0f, s = 0.0f, v = 0.0f;
    current.getHSB (h, s, v);
    hueWheel.setHue (h);
    svField.setHue (h);
    svField.setSaturationValue (s, v);

    // The suggestions follow the current colour, so they are rebuilt on every change.
    rebuildTheory();
    repaint();
    if (notify && onColourChanged)
        onColourChanged (current);
}

void ThemeColourPickerPanel::commitHexFromEditor()
{
    auto text = hexField.getText().trim();
    if (! text.startsWithChar ('#'))
        text = "#" + text;
    const auto parsed = MupThemeJson::colourFromHex (text.toStdString());
    // A parse with zero alpha is rejected: the field shows the current colour's hex again and
    // nothing is notified.
    if (parsed.getAlpha() != 0)
    {
        setColour (parsed, true);
        return;
    }
    updatingHex = true;
    hexField.setText (MupThemeJson::colourToHex (current), false);
    updatingHex = false;
}

void ThemeColourPickerPanel::rebuildPalette()
{
    paletteContent.removeAllChildren();
    swatches.clear();

    // Slots that share one ARGB value get one swatch, and the first slot's label becomes its
    // tooltip.
    std::set<juce::uint32> seen;
    const auto& record = MupDesign::editableColors();
    for (const auto& slot : MupDesign::allColorSlots())
    {
        const auto colour = slot.cref (record);
        if (! seen.insert (colour.getARGB()).second)
            continue;

        const int i = (int) swatches.size();
        auto swatch = std::make_unique<ClickableSwatch> (colour, [this] (juce::Colour c) { setColour (c, true); });
        swatch->setTooltip (slot.label);
        // Eleven swatches per row on a 25-pixel pitch: swatch 12 sits at (25, 25).
        swatch->setBounds ((i % 11) * 25, (i / 11) * 25, 22, 22);
        swatch->setWantsKeyboardFocus (false);
        swatch->setMouseClickGrabsKeyboardFocus (false);
        paletteContent.addAndMakeVisible (*swatch);
        swatches.push_back (std::move (swatch));
    }
    // 23 swatches give 2 × 25 + 26 = 76 pixels, just enough for the third row, which ends at 72.
    paletteContent.setSize (275, ((int) swatches.size() / 11) * 25 + 26);
}

void ThemeColourPickerPanel::rebuildTheory()
{
    theoryContent.removeAllChildren();
    theory.clear();

    // Rows are 4 pixels narrower than the viewport, but never narrower than 200.
    const int width = std::max (200, theoryViewport.getWidth() - 4);
    const auto suggestions = mup::theme_editor::theorySuggestions (current);
    for (size_t i = 0; i < suggestions.size(); ++i)
    {
        auto row = std::make_unique<TheorySuggestionRow> (suggestions[i].key, suggestions[i].label, suggestions[i].colour,
                                                          (int) i, [this] (juce::Colour c) { setColour (c, true); });
        row->setBounds (0, 44 * (int) i, width, 44);
        row->setWantsKeyboardFocus (false);
        row->setMouseClickGrabsKeyboardFocus (false);
        theoryContent.addAndMakeVisible (*row);
        theory.push_back (std::move (row));
    }
    theoryContent.setSize (width, 486);
}

void ThemeColourPickerPanel::paint (juce::Graphics& g)
{
    g.fillAll (MUPColors::COLOR_SURFACE);
    g.setColour (MUPColors::COLOR_BORDER);
    g.drawRect (getLocalBounds(), 1);

    g.setColour (current);
    g.fillRoundedRectangle (previewSwatch.toFloat(), 6.0f);
    g.setColour (MUPColors::COLOR_BORDER);
    g.drawRoundedRectangle (previewSwatch.toFloat(), 6.0f, 1.5f);
}

void ThemeColourPickerPanel::resized()
{
    auto area = getLocalBounds().reduced (10);
    // take removes up to the asked height from the top of what is left, so on a short panel the
    // later rows get less or no space.
    const auto take = [&area] (int height) { return area.removeFromTop (std::min (height, area.getHeight())); };

    titleLabel.setBounds (take (22));
    take (6);

    auto row = take (40);
    const int right = row.getRight();
    previewSwatch = row.removeFromLeft (std::min (72, row.getWidth()));
    row.removeFromLeft (std::min (8, row.getWidth()));
    // The field stops 78 pixels before the right edge and the button takes the last 72, leaving a
    // 6-pixel gap: at width 300 the field runs from 90 to 212 and the button from 218 to 290.
    hexField.setBounds (row.withRight (std::max (row.getX(), right - 78)));
    invertButton.setBounds (juce::Rectangle<int>::leftTopRightBottom (std::max (row.getX(), right - 72), row.getY(), right,
                                                                      row.getBottom()));
    take (10);

    auto pickers = take (156);
    // 156 wide and 156 high, so the field is square whenever the panel is wide enough.
    svField.setBounds (pickers.removeFromLeft (std::min (156, pickers.getWidth())));
    pickers.removeFromLeft (std::min (8, pickers.getWidth()));
    hueWheel.setBounds (pickers);
    take (10);

    paletteLabel.setBounds (take (16));
    take (4);
    paletteViewport.setBounds (take (100));
    take (8);
    theoryLabel.setBounds (take (16));
    take (4);
    theoryViewport.setBounds (area);

    // The suggestion rows take the theory viewport's width, so they are built again once it has
    // its new bounds.
    rebuildTheory();
}

} // namespace mup::theme_editor
