// The application look-and-feel: flat rounded controls drawn from the design constants at paint
// time, the framework colour table written from the active theme, and the re-styling walk.
#include "theme/MupTheme.h"

#include "persistence/Utf8.h"
#include "theme/MupDesign.h"
#include "theme/MupTokens.h"
#include "theme/MupUiTrace.h"

#include <cmath>

namespace
{

const juce::StringArray& waveformNames()
{
    // Built once on first use and shared by the popup menu drawing and the popup menu item sizing,
    // which both match item text against these names.
    static const juce::StringArray names { "Triangle", "Sine", "Sawtooth", "Square" };
    return names;
}

/** A rectangle outline drawn on the pixel grid: inset by half a pixel, one pixel smaller. */
juce::Rectangle<float> insetOutline (float x, float y, float width, float height)
{
    // A 1-pixel stroke centred half a pixel inside covers whole pixels; a 20-wide box becomes x
    // 0.5, width 19, stroked from 0 to 20. The max keeps sizes under 1 at zero.
    return { x + 0.5f, y + 0.5f, std::max (0.0f, width - 1.0f), std::max (0.0f, height - 1.0f) };
}

/** A file's name as a row shows it. A name that is not UTF-8 holds each of its odd bytes as a
    character U+DC80 to U+DCFF, which no font draws; each shows as U+FFFD, the mark other desktop
    programs show there. Only the drawing changes: the file keeps its bytes. */
juce::String fileNameAsShown (const juce::String& name)
{
    const auto shown = mup::withValidUtf8 (name.toStdString());
    // The converted bytes go back in with an explicit length, so the result takes exactly the
    // converted bytes.
    return juce::String::fromUTF8 (shown.data(), (int) shown.size());
}

juce::Colour ownOr (const juce::Component& component, int colourId, juce::Colour fallback)
{
    // isColourSpecified checks only the component itself, so colours the look-and-feel table sets
    // never count here and the theme fallback is used instead.
    return component.isColourSpecified (colourId) ? component.findColour (colourId) : fallback;
}

float shapeWave (float v, float s)
{
    // A shape of 0.5 is neutral and leaves the wave unchanged.
    if (std::abs (s - 0.5f) < 0.0001f)
        return v;
    if (s > 0.5f)
    {
        // Above 0.5 the gain k rises from 1 to 9 at s = 1; tanh of k·v squares off the wave, and
        // dividing by tanh(k) keeps the peaks at ±1.
        const float k = (s - 0.5f) * 2.0f * 8.0f + 1.0f;
        const float t = std::tanh (k);
        // Since k is at least 1, tanh(k) is positive, and the guard falls back to the unshaped
        // value otherwise.
        return t > 0.0f ? std::tanh (k * v) / t : v;
    }
    // Below 0.5 the exponent e rises from 1 to 4 at s = 0; raising |v| to e and putting back the
    // sign narrows the peaks, so s = 0 turns 0.5 into 0.0625 while ±1 stays ±1.
    const float e = (0.5f - s) * 2.0f * 3.0f + 1.0f;
    return (v < 0.0f ? -1.0f : (v > 0.0f ? 1.0f : 0.0f)) * std::pow (std::abs (v), e);
}

float positiveFmod (float x, float m)
{
    const float r = std::fmod (x, m);
    // fmod keeps the sign of x, so a negative remainder is shifted up by m; -0.5 mod 2 gives 1.5,
    // keeping every result in 0..m.
    return r < 0.0f ? r + m : r;
}

} // namespace

//==============================================================================
MupLookAndFeel::MupLookAndFeel()
{
    // Filling the colour table on construction means controls styled before any explicit refresh
    // still find the theme's colours.
    applyThemeColours();
}

void MupLookAndFeel::applyThemeColours()
{
    MUP_TRACE_SCOPE ("MupLookAndFeel::applyThemeColours");
    using namespace MUPColors;

    // The window title stays readable when the accent is too faint on the window colour.
    auto title = COLOR_ACCENT;
    // Below 3:1 the accent is swapped for the better of two colours juce derives from the window
    // colour; as in contrastOn, the first candidate wins a tie.
    if (contrastRatio (COLOR_ACCENT, COLOR_WINDOW) < 3.0f)
    {
        const auto a = COLOR_WINDOW.contrasting (0.95f);
        const auto b = COLOR_WINDOW.contrasting (0.05f);
        title = contrastRatio (a, COLOR_WINDOW) >= contrastRatio (b, COLOR_WINDOW) ? a : b;
    }

    // Looked up from the token registry on every call, so calling this again after a theme change
    // picks up the new value.
    const auto onActive = mup::ui::ThemeRegistry::instance().resolve ("text.onActive");
    const auto white = juce::Colours::white;
    const auto transparentBlack = juce::Colours::transparentBlack;

    // Each pair is a framework colour ID and the value written for it; entries are written in this
    // order.
    const std::pair<int, juce::Colour> table[] = {
        { juce::ResizableWindow::backgroundColourId, COLOR_WINDOW },
        { juce::DocumentWindow::textColourId, title },
        { juce::Slider::thumbColourId, COLOR_SLIDER_THUMB },
        { juce::Slider::trackColourId, COLOR_SLIDER_TRACK },
        { juce::Slider::backgroundColourId, COLOR_SURFACE },
        { juce::Slider::textBoxTextColourId, COLOR_TEXT },
        { juce::Slider::textBoxBackgroundColourId, COLOR_CONTROL_INACTIVE },
        { juce::Slider::textBoxHighlightColourId, COLOR_ACCENT },
        { juce::Slider::textBoxOutlineColourId, transparentBlack },
        { juce::Slider::rotarySliderFillColourId, COLOR_KNOB },
        { juce::Slider::rotarySliderOutlineColourId, COLOR_KNOB_TRACK },
        { juce::ComboBox::backgroundColourId, COLOR_CONTROL_INACTIVE },
        { juce::ComboBox::textColourId, COLOR_TEXT },
        { juce::ComboBox::outlineColourId, COLOR_CONTROL_BORDER },
        { juce::ComboBox::arrowColourId, COLOR_ACCENT },
        { juce::ComboBox::buttonColourId, COLOR_CONTROL_INACTIVE },
        { juce::ComboBox::focusedOutlineColourId, COLOR_ACCENT },
        { juce::PopupMenu::backgroundColourId, COLOR_SURFACE },
        { juce::PopupMenu::textColourId, COLOR_TEXT },
        { juce::PopupMenu::headerTextColourId, COLOR_TEXT_DIM },
        { juce::PopupMenu::highlightedBackgroundColourId, COLOR_ACCENT },
        { juce::PopupMenu::highlightedTextColourId, white },
        { juce::ToggleButton::textColourId, COLOR_TEXT },
        { juce::ToggleButton::tickColourId, COLOR_ACCENT },
        { juce::ToggleButton::tickDisabledColourId, COLOR_CHORD_BORDER },
        { juce::TextButton::buttonColourId, COLOR_CONTROL_INACTIVE },
        { juce::TextButton::buttonOnColourId, COLOR_CONTROL_ACTIVE },
        { juce::TextButton::textColourOnId, onActive },
        { juce::TextButton::textColourOffId, COLOR_TEXT },
        { juce::TextEditor::backgroundColourId, COLOR_CONTROL_INACTIVE },
        { juce::TextEditor::textColourId, COLOR_TEXT },
        { juce::TextEditor::highlightColourId, COLOR_SELECTION },
        { juce::TextEditor::highlightedTextColourId, white },
        { juce::TextEditor::outlineColourId, COLOR_BORDER },
        { juce::TextEditor::focusedOutlineColourId, COLOR_ACCENT },
        { juce::Label::textColourId, COLOR_TEXT },
        { juce::Label::textWhenEditingColourId, COLOR_TEXT },
        { juce::Label::outlineWhenEditingColourId, COLOR_ACCENT },
        { juce::TabbedComponent::backgroundColourId, COLOR_WINDOW },
        { juce::TabbedComponent::outlineColourId, COLOR_BORDER },
        { juce::TabbedButtonBar::tabOutlineColourId, COLOR_BORDER },
        { juce::TabbedButtonBar::frontOutlineColourId, COLOR_ACCENT },
        { juce::TabbedButtonBar::tabTextColourId, COLOR_TEXT_DIM },
        { juce::TabbedButtonBar::frontTextColourId, COLOR_ACCENT },
        { juce::GroupComponent::outlineColourId, COLOR_BORDER },
        { juce::GroupComponent::textColourId, COLOR_ACCENT },
        { juce::ScrollBar::backgroundColourId, COLOR_SCROLLBAR_BG },
        { juce::ScrollBar::thumbColourId, COLOR_SCROLLBAR_HANDLE },
        { juce::ScrollBar::trackColourId, COLOR_SCROLLBAR_BG },
        { juce::TableHeaderComponent::textColourId, COLOR_TEXT },
        { juce::TableHeaderComponent::backgroundColourId, COLOR_SURFACE },
        { juce::TableHeaderComponent::outlineColourId, COLOR_BORDER },
        { juce::TableHeaderComponent::highlightColourId, COLOR_ACCENT },
        { juce::AlertWindow::backgroundColourId, COLOR_SURFACE },
        { juce::AlertWindow::textColourId, COLOR_TEXT },
        { juce::AlertWindow::outlineColourId, COLOR_BORDER },
        { juce::TooltipWindow::backgroundColourId, COLOR_SURFACE },
        { juce::TooltipWindow::textColourId, COLOR_TEXT },
        { juce::TooltipWindow::outlineColourId, COLOR_BORDER },
        // The file chooser's list, boxes and title. Its selected file is filled like every
        // selected part; white on the accent read at under 3:1 in light themes.
        { juce::DirectoryContentsDisplayComponent::textColourId, COLOR_TEXT },
        { juce::DirectoryContentsDisplayComponent::highlightColourId, COLOR_CONTROL_ACTIVE },
        { juce::DirectoryContentsDisplayComponent::highlightedTextColourId, onActive },
        { juce::FileChooserDialogBox::titleTextColourId, COLOR_TEXT },
        { juce::FileBrowserComponent::currentPathBoxBackgroundColourId, COLOR_CONTROL_INACTIVE },
        { juce::FileBrowserComponent::currentPathBoxTextColourId, COLOR_TEXT },
        { juce::FileBrowserComponent::currentPathBoxArrowColourId, COLOR_ACCENT },
        { juce::FileBrowserComponent::filenameBoxBackgroundColourId, COLOR_CONTROL_INACTIVE },
        { juce::FileBrowserComponent::filenameBoxTextColourId, COLOR_TEXT },
        { juce::ListBox::backgroundColourId, COLOR_SURFACE },
        { juce::ListBox::textColourId, COLOR_TEXT },
        { juce::ListBox::outlineColourId, COLOR_BORDER },
        { juce::CaretComponent::caretColourId, COLOR_TEXT },
    };
    // Pins the entry count, so adding or removing a row fails to compile until this number is
    // changed with it.
    static_assert (std::size (table) == 72);

    // Colours set on the look-and-feel are what findColour reaches for any component that has not
    // set its own.
    for (const auto& [id, colour] : table)
        setColour (id, colour);
}

juce::Typeface::Ptr MupLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // A bundled typeface matching the font comes first; a null result falls back to the
    // framework's default lookup.
    if (auto typeface = mup::ui::BundledTypefaces::instance().typefaceFor (font))
        return typeface;
    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

void MupLookAndFeel::drawComboArrow (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    const auto centre = area.getCentre();
    juce::Path arrow;
    // A downward triangle 10 wide and 7 tall centred in the area, the same size however large the
    // area is.
    arrow.addTriangle (centre.x - 5.0f, centre.y - 3.5f, centre.x + 5.0f, centre.y - 3.5f, centre.x, centre.y + 3.5f);
    g.setColour (colour);
    g.fillPath (arrow);
}

void MupLookAndFeel::drawWaveformPreview (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& waveName,
                                          juce::Colour colour, float thickness)
{
    constexpr int kSegments = 48;
    // The shape is read once, so the whole preview uses one value even if it changes while
    // painting.
    const float s = s_shape;
    const float cy = area.getY() + area.getHeight() * 0.5f;
    // The swing is the smaller of 30% of the width and 44% of the height; a 100 × 40 area gives
    // min(30, 17.6) = 17.6.
    const float amplitude = std::min (0.3f * area.getWidth(), 0.44f * area.getHeight());
    const float pi = juce::MathConstants<float>::pi;

    // p runs 0..1 across the width and each wave completes two cycles. The square's duty is 0.1 +
    // 0.8·s, half at s = 0.5, and any name not listed, Sawtooth included, draws the ramp, offset
    // half a cycle so it starts at 0.
    const auto value = [&waveName, s, pi] (float p) {
        if (waveName == "Sine")
            return shapeWave (std::sin (4.0f * pi * p), s);
        if (waveName == "Triangle")
            return shapeWave (std::abs (positiveFmod (4.0f * p, 2.0f) - 1.0f) * 2.0f - 1.0f, s);
        if (waveName == "Square")
            return positiveFmod (2.0f * p, 1.0f) < 0.1f + 0.8f * s ? 1.0f : -1.0f;
        return shapeWave (positiveFmod (2.0f * p + 0.5f, 1.0f) * 2.0f - 1.0f, s);
    };

    // The loop starts at i = 1, so the first point is set by hand to value(0): 1 for Triangle and
    // Square, 0 for Sine and the ramp.
    const float start = (waveName == "Triangle" || waveName == "Square") ? 1.0f : 0.0f;
    juce::Path path;
    path.startNewSubPath (area.getX(), cy - start * amplitude);
    for (int i = 1; i <= kSegments; ++i)
    {
        const float p = (float) i / (float) kSegments;
        // Screen y grows downwards, so subtracting puts positive wave values above the centre
        // line.
        path.lineTo (area.getX() + p * area.getWidth(), cy - value (p) * amplitude);
    }

    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (thickness));
}

//==============================================================================
void MupLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                    bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                    bool isMouseOver, bool isMouseDown)
{
    using namespace MUPColors;
    g.setColour (COLOR_SCROLLBAR_BG);
    // The track fills the whole scrollbar before the thumb is drawn over it.
    g.fillRect (x, y, width, height);

    // The thumb is inset 1 pixel on each side across the bar and follows the framework's start and
    // size along it.
    const auto thumb = isScrollbarVertical
                           ? juce::Rectangle<float> ((float) x + 1.0f, (float) (y + thumbStartPosition), (float) width - 2.0f, (float) thumbSize)
                           : juce::Rectangle<float> ((float) (x + thumbStartPosition), (float) y + 1.0f, (float) thumbSize, (float) height - 2.0f);
    const float thickness = isScrollbarVertical ? thumb.getWidth() : thumb.getHeight();

    g.setColour (isMouseOver || isMouseDown ? COLOR_SCROLLBAR_HANDLE.brighter (0.15f) : COLOR_SCROLLBAR_HANDLE);
    // A corner radius of half the thickness gives the thumb fully rounded ends.
    g.fillRoundedRectangle (thumb, thickness * 0.5f);
}

void MupLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                           bool, bool shouldDrawButtonAsDown)
{
    using namespace MUPColors;
    juce::Colour fill = COLOR_CONTROL_INACTIVE;
    juce::Colour border = COLOR_CONTROL_BORDER;
    // The order is: a buttonColourId set on an enabled, unpressed button wins; disabled comes
    // next; then pressed; otherwise the inactive fill stays. The passed background colour is used
    // only in the first case.
    if (button.isColourSpecified (juce::TextButton::buttonColourId) && button.isEnabled() && ! shouldDrawButtonAsDown)
    {
        fill = backgroundColour;
    }
    else if (! button.isEnabled())
    {
        fill = COLOR_CHORD_BG;
        border = COLOR_CHORD_BORDER;
    }
    else if (shouldDrawButtonAsDown)
    {
        // Pressed state darkens the active fill and the accent border so the press reads on any
        // theme.
        fill = COLOR_CONTROL_ACTIVE.darker (0.2f);
        border = COLOR_ACCENT.darker (0.3f);
    }

    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    g.setColour (fill);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);
    g.setColour (border);
    // The border uses the half-pixel inset outline so the 1-pixel stroke stays inside the button.
    g.drawRoundedRectangle (insetOutline (0.0f, 0.0f, w, h), 4.0f, 1.0f);
}

void MupLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    using namespace MUPColors;
    // Disabled buttons use dim text whatever colours they set. Otherwise the toggle state picks
    // the on or off ID, and findColour finds the button's own value or the table entry.
    const auto colour = ! button.isEnabled() ? COLOR_TEXT_DIM
                                             : button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                                                          : juce::TextButton::textColourOffId);
    g.setColour (colour);
    g.setFont (getDefaultFont (14.0f));
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, false);
}

void MupLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    using namespace MUPColors;
    constexpr float kBox = 18.0f;
    const bool enabled = button.isEnabled();
    const bool on = button.getToggleState();
    // On a button narrower than the box, bx goes negative so the box is centred on it: width 10
    // gives bx −4, a box from −4 to 14 and centre 5. Otherwise bx is 0 and the box is centred
    // vertically.
    const float boxPart = std::min ((float) button.getWidth(), kBox);
    const float bx = (boxPart - kBox) * 0.5f;
    const float by = ((float) button.getHeight() - kBox) * 0.5f;

    // A disabled toggle that is on keeps the active colour at 35% alpha, so its state stays
    // visible while greyed.
    const auto fill = enabled ? (on ? COLOR_CONTROL_ACTIVE : COLOR_CONTROL_INACTIVE)
                              : (on ? COLOR_CONTROL_ACTIVE.withMultipliedAlpha (0.35f) : COLOR_CHORD_BG);
    const auto border = enabled ? (on ? COLOR_CONTROL_ACTIVE : COLOR_CONTROL_BORDER) : COLOR_CHORD_BORDER;

    g.setColour (fill);
    g.fillRoundedRectangle (bx, by, kBox, kBox, 3.0f);
    g.setColour (border);
    g.drawRoundedRectangle (insetOutline (bx, by, kBox, kBox), 3.0f, 1.0f);

    if (on)
    {
        juce::Path tick;
        // Tick points are fixed fractions of the 18-pixel box: 3.375 and 15.75 are 0.1875 and
        // 0.875 of it, 4.5, 9 and 13.5 are a quarter, half and three quarters.
        tick.startNewSubPath (bx + 3.375f, by + 9.0f);
        tick.lineTo (bx + 9.0f, by + 13.5f);
        tick.lineTo (bx + 15.75f, by + 4.5f);
        g.setColour (enabled ? COLOR_CHECKBOX_MARK : COLOR_CHORD_BORDER);
        g.strokePath (tick, juce::PathStrokeType (2.0f));
    }

    const auto text = button.getButtonText();
    // The caption starts 6 pixels past the box.
    const auto caption = juce::Rectangle<int> ((int) boxPart + 6, 0, button.getWidth() - (int) boxPart, button.getHeight());
    const auto colour = enabled ? COLOR_TEXT : COLOR_TEXT_DIM;
    // The accidentalToggle ID forces accidental drawing even when the text check alone would say
    // no.
    if (button.getComponentID() == "accidentalToggle" || textUsesMusicalAccidentals (text))
    {
        drawTextWithMusicalAccidentals (g, text, caption, juce::Justification::centredLeft, 14.0f, false, colour);
    }
    else
    {
        g.setColour (colour);
        g.setFont (getDefaultFont (14.0f));
        g.drawText (text, caption, juce::Justification::centredLeft, true);
    }
}

void MupLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                   juce::TextLayout& textLayout)
{
    using namespace MUPColors;
    const auto bounds = alert.getLocalBounds().toFloat();
    g.setColour (COLOR_SURFACE);
    // The alert is painted with the same rounded fill and inset border as tooltips and group
    // outlines, only with a larger radius.
    g.fillRoundedRectangle (bounds, 6.0f);
    g.setColour (COLOR_BORDER);
    g.drawRoundedRectangle (insetOutline (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight()), 6.0f, 1.0f);

    g.setColour (COLOR_TEXT);
    // The text layout and its area come from the caller; this only sets the colour before drawing
    // it.
    textLayout.draw (g, textArea.toFloat());
}

void MupLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    using namespace MUPColors;
    juce::Colour fill = COLOR_CONTROL_INACTIVE;
    // Disabled is tested before focus. hasKeyboardFocus(false) counts only the editor itself,
    // unlike the outline below, which also counts a focused child.
    if (! editor.isEnabled())
        fill = COLOR_CHORD_BG;
    else if (editor.hasKeyboardFocus (false))
        fill = mup::ui::ThemeRegistry::instance().resolve ("textEditor.backgroundActive");

    g.setColour (fill);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 4.0f);
}

void MupLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    using namespace MUPColors;
    const bool focused = editor.isEnabled() && editor.hasKeyboardFocus (true);
    // Focus takes the accent outline at 1.5 pixels; otherwise enabled editors get the border
    // colour and disabled ones the chord border.
    g.setColour (focused ? COLOR_ACCENT : (editor.isEnabled() ? COLOR_BORDER : COLOR_CHORD_BORDER));
    g.drawRoundedRectangle (insetOutline (0.0f, 0.0f, (float) width, (float) height), 4.0f, focused ? 1.5f : 1.0f);
}

void MupLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool,
                                        bool isHighlighted, bool isTicked, bool, const juce::String& text,
                                        const juce::String& shortcutKeyText, const juce::Drawable*,
                                        const juce::Colour* textColour)
{
    using namespace MUPColors;
    // A separator is a 1-pixel line inset 8 pixels each side; the max keeps a narrow menu from
    // giving a negative width.
    if (isSeparator)
    {
        g.setColour (COLOR_BORDER);
        g.fillRect (area.getX() + 8, area.getY(), std::max (0, area.getWidth() - 16), 1);
        return;
    }

    // The caller's text colour wins unless the item is highlighted, which forces white on the
    // accent fill.
    auto colour = textColour != nullptr ? *textColour : COLOR_TEXT;
    if (isHighlighted)
    {
        g.setColour (COLOR_ACCENT);
        g.fillRect (area);
        colour = juce::Colours::white;
    }

    // The content area is inset 6 pixels left and right and 1 top and bottom, again clamped at
    // zero.
    const juce::Rectangle<int> r (area.getX() + 6, area.getY() + 1, std::max (0, area.getWidth() - 12),
                                  std::max (0, area.getHeight() - 2));

    // Captures colour by reference, so a highlighted row's white also reaches the shortcut text,
    // drawn right-aligned over the same area after the caption.
    const auto drawShortcut = [&] {
        if (shortcutKeyText.isEmpty())
            return;
        g.setColour (colour);
        g.setFont (getDefaultFont (14.0f));
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    };

    // An item whose whole text is a waveform name draws the preview instead of its text, so any
    // tick mark is not drawn for it.
    if (waveformNames().contains (text))
    {
        drawWaveformPreview (g, r.toFloat(), text, colour, 1.2f);
        drawShortcut();
        return;
    }

    // The tick prefix is part of the caption, so the accidental check below sees the prefixed
    // text.
    const auto caption = isTicked ? juce::String::fromUTF8 ("\xE2\x9C\x93 ") + text : text;
    if (textUsesMusicalAccidentals (caption))
    {
        drawTextWithMusicalAccidentals (g, caption, r, juce::Justification::centredLeft, 14.0f, false, colour);
    }
    else
    {
        g.setColour (colour);
        g.setFont (getDefaultFont (14.0f));
        g.drawText (caption, r, juce::Justification::centredLeft, true);
    }
    drawShortcut();
}

void MupLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                int& idealWidth, int& idealHeight)
{
    if (! isSeparator && waveformNames().contains (text))
    {
        // Waveform rows are at least 36 pixels tall so the preview has room; idealWidth is left as
        // the caller passed it.
        idealHeight = std::max (standardMenuItemHeight, 36);
        return;
    }
    juce::LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
}

void MupLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int buttonX, int buttonY,
                                   int buttonW, int buttonH, juce::ComboBox& box)
{
    using namespace MUPColors;
    const bool enabled = box.isEnabled();
    // The box's own colours win over the theme; without them, disabled takes the chord fill and an
    // open popup the active fill.
    const auto background = ownOr (box, juce::ComboBox::backgroundColourId,
                                   ! enabled ? COLOR_CHORD_BG : (box.isPopupActive() ? COLOR_CONTROL_ACTIVE : COLOR_CONTROL_INACTIVE));
    const auto outline = ownOr (box, juce::ComboBox::outlineColourId, enabled ? COLOR_CONTROL_BORDER : COLOR_CHORD_BORDER);
    const auto arrow = ownOr (box, juce::ComboBox::arrowColourId, enabled ? COLOR_ACCENT : COLOR_TEXT_DIM);

    g.setColour (background);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 4.0f);
    g.setColour (outline);
    g.drawRoundedRectangle (insetOutline (0.0f, 0.0f, (float) width, (float) height), 4.0f, 1.0f);

    // waveCombo draws the preview left of the arrow button, inset 4 pixels: buttonX 100 and height
    // 30 give a 92 × 22 area at (4, 4). Its label is made transparent in positionComboBoxText so
    // the preview replaces the text.
    if (box.getComponentID() == "waveCombo")
        drawWaveformPreview (g, juce::Rectangle<float> (4.0f, 4.0f, (float) (buttonX - 8), (float) (height - 8)), box.getText(),
                             enabled ? COLOR_TEXT : COLOR_TEXT.withMultipliedAlpha (0.5f), 1.2f);

    // The arrow is drawn last, centred in the button area the framework passes in.
    drawComboArrow (g, juce::Rectangle<int> (buttonX, buttonY, buttonW, buttonH).toFloat(), arrow);
}

juce::Label* MupLookAndFeel::createComboBoxTextBox (juce::ComboBox& box)
{
    using namespace MUPColors;
    juce::Label* label = nullptr;
    // keyCombo alone gets an AccidentalTextLabel; every other box gets the framework's label. The
    // returned label is owned by the combo box.
    if (box.getComponentID() == "keyCombo")
    {
        auto* accidentalLabel = new AccidentalTextLabel (juce::String(), juce::String());
        accidentalLabel->height = 12.0f;
        accidentalLabel->bold = false;
        label = accidentalLabel;
    }
    else
    {
        label = juce::LookAndFeel_V4::createComboBoxTextBox (box);
    }

    // These colours are provisional: positionComboBoxText sets both text colours again each time
    // it lays the label out.
    const auto text = box.isEnabled() ? COLOR_TEXT : COLOR_TEXT.withMultipliedAlpha (0.5f);
    label->setFont (getDefaultFont (14.0f));
    label->setColour (juce::Label::textColourId, text);
    label->setColour (juce::TextEditor::textColourId, text);
    return label;
}

void MupLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    using namespace MUPColors;
    // The label starts 4 pixels in, with 1 pixel top and bottom, and leaves 30 pixels on the right
    // for the arrow.
    label.setBounds (4, 1, box.getWidth() - 30, box.getHeight() - 2);
    // The cast finds the label made by the keyCombo branch of createComboBoxTextBox; it gets its
    // typography set again and is repainted.
    if (auto* accidentalLabel = dynamic_cast<AccidentalTextLabel*> (&label))
    {
        accidentalLabel->setTypography (14.0f, false);
        accidentalLabel->setFont (getDefaultFont (14.0f));
        accidentalLabel->repaint();
    }
    else
    {
        label.setFont (getDefaultFont (14.0f));
    }

    juce::Colour text;
    // The order is: waveCombo always hides its text, then the box's own text colour, then the
    // theme colour, at half alpha when disabled.
    if (box.getComponentID() == "waveCombo")
        text = juce::Colours::transparentWhite; // the waveform drawing stands in for the text
    else if (box.isColourSpecified (juce::ComboBox::textColourId))
        text = box.findColour (juce::ComboBox::textColourId);
    else
        text = box.isEnabled() ? COLOR_TEXT : COLOR_TEXT.withMultipliedAlpha (0.5f);

    // Setting the editor colour too keeps text the same colour while the label is being edited.
    label.setColour (juce::Label::textColourId, text);
    label.setColour (juce::TextEditor::textColourId, text);
}

void MupLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float,
                                       float, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    using namespace MUPColors;
    const bool horizontal = style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearBar
                            || style == juce::Slider::LinearBarVertical;
    const auto fx = (float) x;
    const auto fy = (float) y;
    const auto fw = (float) width;
    const auto fh = (float) height;

    // The track is a 6-pixel band centred across the slider, radius 2, drawn in full before the
    // fill.
    g.setColour (COLOR_SLIDER_TRACK);
    if (horizontal)
        g.fillRoundedRectangle (fx, fy + fh * 0.5f - 3.0f, fw, 6.0f, 2.0f);
    else
        g.fillRoundedRectangle (fx + fw * 0.5f - 3.0f, fy, 6.0f, fh, 2.0f);

    // Only a trackColourId set on the slider itself replaces the fill; the table's
    // Slider::trackColourId entry does not reach this through ownOr.
    g.setColour (ownOr (slider, juce::Slider::trackColourId, COLOR_SLIDER_FILL));
    if (horizontal)
    {
        // The fill runs from the track's left edge to the thumb position: x 10 and sliderPos 60
        // give a 50-pixel fill from 10.
        const float left = std::min (sliderPos, fx);
        g.fillRoundedRectangle (left, fy + fh * 0.5f - 3.0f, sliderPos - left, 6.0f, 2.0f);
    }
    else
    {
        g.fillRoundedRectangle (fx + fw * 0.5f - 3.0f, sliderPos, 6.0f, fh, 2.0f);
    }

    auto thumb = ownOr (slider, juce::Slider::thumbColourId, COLOR_SLIDER_THUMB);
    // Hover or drag brightens the thumb by 0.2.
    if (slider.isMouseOverOrDragging())
        thumb = thumb.brighter (0.2f);
    g.setColour (thumb);
    // The thumb is a 3 × 12 bar centred on sliderPos, across the track.
    if (horizontal)
        g.fillRoundedRectangle (sliderPos - 1.5f, fy + fh * 0.5f - 6.0f, 3.0f, 12.0f, 1.5f);
    else
        g.fillRoundedRectangle (fx + fw * 0.5f - 6.0f, sliderPos - 1.5f, 12.0f, 3.0f, 1.5f);
}

void MupLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                                       float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    using namespace MUPColors;
    const auto bounds = juce::Rectangle<int> (x, y, width, height).toFloat();
    const auto centre = bounds.getCentre();
    // The radius is half the shorter side less 4, leaving room for the 3-pixel stroke; a 60 × 40
    // area gives 16.
    const float r = std::min (bounds.getWidth(), bounds.getHeight()) * 0.5f - 4.0f;
    // The value angle is interpolated between the rotary start and end by the slider's 0..1
    // position.
    const float angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    const juce::PathStrokeType stroke (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track;
    // The full arc is drawn first and the value arc from the start angle to the current angle over
    // it, with the same stroke.
    track.addCentredArc (centre.x, centre.y, r, r, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (COLOR_KNOB_TRACK);
    g.strokePath (track, stroke);

    juce::Path value;
    value.addCentredArc (centre.x, centre.y, r, r, 0.0f, rotaryStartAngle, angle, true);
    g.setColour (ownOr (slider, juce::Slider::rotarySliderFillColourId, COLOR_KNOB));
    g.strokePath (value, stroke);

    juce::Path pointer;
    // A 3 × 5 bar placed 2 pixels inside the top of the circle, then rotated by the value angle
    // and moved to the centre, so it sits at the end of the value arc.
    pointer.addRectangle (-1.5f, 2.0f - r, 3.0f, 5.0f);
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (centre.x, centre.y));
    // The pointer uses the slider's own thumb colour if set, else the knob colour.
    g.setColour (ownOr (slider, juce::Slider::thumbColourId, COLOR_KNOB));
    g.fillPath (pointer);
}

juce::Label* MupLookAndFeel::createSliderTextBox (juce::Slider&)
{
    using namespace MUPColors;
    // The returned label is owned by the slider; the transparent background and outline leave only
    // the 11-point text visible.
    auto* label = new juce::Label (juce::String(), juce::String());
    label->setFont (getDefaultFont (11.0f));
    label->setColour (juce::Label::textColourId, COLOR_TEXT);
    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentWhite);
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    return label;
}

void MupLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    using namespace MUPColors;
    g.setColour (COLOR_SURFACE);
    // The tooltip uses the same fill, inset border and text inset as the other popups, with a
    // 3-pixel radius.
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 3.0f);
    g.setColour (COLOR_BORDER);
    g.drawRoundedRectangle (insetOutline (0.0f, 0.0f, (float) width, (float) height), 3.0f, 1.0f);

    g.setColour (COLOR_TEXT);
    g.setFont (getDefaultFont (11.0f));
    // The text is inset 6 pixels left and right and 4 top and bottom, clamped at zero for tiny
    // tooltips.
    g.drawText (text, juce::Rectangle<int> (6, 4, std::max (0, width - 12), std::max (0, height - 8)),
                juce::Justification::centredLeft, true);
}

void MupLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File&,
                                         const juce::String& name, juce::Image* icon,
                                         const juce::String& fileSizeDescription, const juce::String& fileTimeDescription,
                                         bool isDirectory, bool isItemSelected, int, juce::DirectoryContentsDisplayComponent& list)
{
    // The display interface is not itself a Component; the cast reaches the list widget so its own
    // colours apply, and on null the look-and-feel table is used.
    auto* listComponent = dynamic_cast<juce::Component*> (&list);
    const auto filename = fileNameAsShown (name);
    const auto colour = [&] (int id) { return listComponent != nullptr ? listComponent->findColour (id) : findColour (id); };

    // A selected row is filled across its whole width before the icon and text.
    if (isItemSelected)
        g.fillAll (colour (juce::DirectoryContentsDisplayComponent::highlightColourId));

    constexpr int textX = 32;
    const auto iconArea = juce::Rectangle<float> (2.0f, 2.0f, textX - 4.0f, (float) height - 4.0f);
    // A valid supplied icon is drawn centred and only shrunk; otherwise the default folder or
    // document drawable is used, and nothing is drawn if that is null.
    if (icon != nullptr && icon->isValid())
        g.drawImageWithin (*icon, 2, 2, textX - 4, height - 4,
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, false);
    else if (auto* image = isDirectory ? getDefaultFolderImage() : getDefaultDocumentFileImage())
        image->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);

    // Size and date take the name's colour: the framework's fixed dark grey vanished on dark themes.
    g.setColour (colour (isItemSelected ? juce::DirectoryContentsDisplayComponent::highlightedTextColourId
                                        : juce::DirectoryContentsDisplayComponent::textColourId));
    // The name font is 70% of the row height; size and date switch to 50% below.
    g.setFont (getDefaultFont ((float) height * 0.7f));
    // Rows wider than 450 pixels that are not directories split into three columns: width 500
    // gives name 32..350, size 350..392 and date 400..492.
    if (width > 450 && ! isDirectory)
    {
        const int sizeX = juce::roundToInt ((float) width * 0.7f);
        const int dateX = juce::roundToInt ((float) width * 0.8f);
        g.drawFittedText (filename, textX, 0, sizeX - textX, height, juce::Justification::centredLeft, 1);
        g.setFont (getDefaultFont ((float) height * 0.5f));
        g.drawFittedText (fileSizeDescription, sizeX, 0, dateX - sizeX - 8, height, juce::Justification::centredRight, 1);
        g.drawFittedText (fileTimeDescription, dateX, 0, width - 8 - dateX, height, juce::Justification::centredRight, 1);
    }
    else
    {
        // Narrow rows and directories show the name only, across the rest of the row.
        g.drawFittedText (filename, textX, 0, width - textX, height, juce::Justification::centredLeft, 1);
    }
}

void MupLookAndFeel::drawGroupComponentOutline (juce::Graphics& g, int width, int height, const juce::String& text,
                                                const juce::Justification& justification, juce::GroupComponent&)
{
    using namespace MUPColors;
    g.setColour (COLOR_BORDER);
    // The outline is the full inset box; the title is then drawn over its top edge.
    g.drawRoundedRectangle (insetOutline (0.0f, 0.0f, (float) width, (float) height), 4.0f, 1.0f);

    if (text.isNotEmpty())
    {
        g.setColour (COLOR_ACCENT);
        g.setFont (getDefaultFont (12.0f).boldened());
        // The title sits in a 20-pixel strip inset 8 pixels each side, placed by the group's
        // justification.
        g.drawText (text, juce::Rectangle<int> (8, 0, width - 16, 20), justification, true);
    }
}

int MupLookAndFeel::getTabButtonOverlap (int)
{
    // The same 4-pixel overlap goes into the tab width computed below.
    return 4;
}

int MupLookAndFeel::getTabButtonBestWidth (juce::TabBarButton& button, int tabDepth)
{
    const float textWidth = getDefaultFont (14.0f).getStringWidthFloat (button.getButtonText().trim());
    // Text width is rounded up, then 2 × 4 overlap and 40 padding are added: text 30.2 gives 31 +
    // 8 + 40 = 79.
    int width = (int) std::ceil (textWidth) + 2 * getTabButtonOverlap (tabDepth) + 40;

    // An extra component adds its size along the bar: height on a vertical bar, width otherwise.
    if (auto* extra = button.getExtraComponent())
        width += button.getTabbedButtonBar().isVertical() ? extra->getHeight() : extra->getWidth();

    // Every tab is at least 80 pixels wide, so the 79 of the example above becomes 80.
    return std::max (width, 80);
}

void MupLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool, bool isMouseDown)
{
    using namespace MUPColors;
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    // A front tab takes the accent text and a 1.5-pixel accent outline; a pressed back tab gets
    // the raised fill and accent text; the rest use dim text on the surface.
    const bool front = button.isFrontTab();

    auto fill = COLOR_SURFACE;
    auto text = COLOR_TEXT_DIM;
    auto outline = COLOR_BORDER;
    float thickness = 1.0f;
    if (front)
    {
        text = COLOR_ACCENT;
        outline = COLOR_ACCENT;
        thickness = 1.5f;
    }
    else if (isMouseDown)
    {
        fill = COLOR_SURFACE_HIGHER;
        text = COLOR_ACCENT;
    }

    juce::Path shape;
    // Only the top corners are rounded so the tab meets the bar's bottom edge square; the fill is
    // inset 1 pixel at each side.
    shape.addRoundedRectangle (1.0f, 0.0f, w - 2.0f, h, 4.0f, 4.0f, true, true, false, false);
    g.setColour (fill);
    g.fillPath (shape);

    juce::Path edge;
    // The outline is offset half a pixel onto the pixel grid and runs to the bottom edge.
    edge.addRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 0.5f, 4.0f, 4.0f, true, true, false, false);
    g.setColour (outline);
    g.strokePath (edge, juce::PathStrokeType (thickness));

    g.setColour (text);
    g.setFont (getDefaultFont (14.0f));
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

juce::Font MupLookAndFeel::getTabButtonFont (juce::TabBarButton&, float)
{
    return getDefaultFont (14.0f);
}

void MupLookAndFeel::drawTabbedButtonBarBackground (juce::TabbedButtonBar& bar, juce::Graphics& g)
{
    using namespace MUPColors;
    // The bar is filled with the window colour, then a 1-pixel border line runs along its bottom
    // row.
    g.setColour (COLOR_WINDOW);
    g.fillRect (bar.getLocalBounds());
    // The height check stops the line from being drawn at y = −1 on an empty bar.
    if (bar.getHeight() > 0)
    {
        g.setColour (COLOR_BORDER);
        g.fillRect (0, bar.getHeight() - 1, bar.getWidth(), 1);
    }
}

//==============================================================================
void dropStandardControlColours (juce::Component& component)
{
    using namespace MUPColors;
    // Only the first matching type is handled. Tab colours are written again with the current
    // window colour, while the other controls have their own colours removed so the look-and-feel
    // table shows through.
    if (auto* tabs = dynamic_cast<juce::TabbedComponent*> (&component))
    {
        for (int i = 0; i < tabs->getNumTabs(); ++i)
            tabs->setTabBackgroundColour (i, COLOR_WINDOW);
    }
    else if (auto* label = dynamic_cast<juce::Label*> (&component))
    {
        // With these removed, findColour falls through to the table that applyThemeColours writes.
        label->removeColour (juce::Label::textColourId);
        label->removeColour (juce::Label::backgroundColourId);
        label->removeColour (juce::Label::outlineColourId);
    }
    else if (auto* textButton = dynamic_cast<juce::TextButton*> (&component))
    {
        textButton->removeColour (juce::TextButton::buttonColourId);
        textButton->removeColour (juce::TextButton::buttonOnColourId);
        textButton->removeColour (juce::TextButton::textColourOffId);
        textButton->removeColour (juce::TextButton::textColourOnId);
    }
    else if (auto* toggle = dynamic_cast<juce::ToggleButton*> (&component))
    {
        toggle->removeColour (juce::ToggleButton::textColourId);
        toggle->removeColour (juce::ToggleButton::tickColourId);
        toggle->removeColour (juce::ToggleButton::tickDisabledColourId);
    }
}

juce::Array<juce::Component*> tabPagesOutOfView (juce::Component& component)
{
    juce::Array<juce::Component*> pages;
    // A tab page whose parent is null cannot be reached through getChildComponent, so such pages
    // are gathered here for the walk below.
    if (auto* tabs = dynamic_cast<juce::TabbedComponent*> (&component))
        for (int i = 0; i < tabs->getNumTabs(); ++i)
            if (auto* page = tabs->getTabContentComponent (i); page != nullptr && page->getParentComponent() == nullptr)
                pages.add (page);
    return pages;
}

void refreshThemedControls (juce::Component& root)
{
    // Children are refreshed before the component itself, last index first, so every descendant is
    // restyled before its parent's lookAndFeelChanged runs.
    for (int i = root.getNumChildComponents(); --i >= 0;)
        if (auto* child = root.getChildComponent (i))
            refreshThemedControls (*child);
    // The pages out of view must not show the theme that left when they come into view.
    for (auto* page : tabPagesOutOfView (root))
        refreshThemedControls (*page);

    // A combo box or slider makes its text box again when told of a new look: that is all it needs.
    dropStandardControlColours (root);
    // Colours are dropped before this call, so the rebuild reads the theme's values rather than
    // the old per-component ones; the repaint then shows them.
    root.lookAndFeelChanged();
    root.repaint();
}
