#include "ui/studio/detail/Recolour.h"

#include "theme/MupTheme.h"

#include <memory>

namespace mup::ui::studio
{
namespace
{

// Every colour a text box carries: its own as a label, and those of the editor it opens.
constexpr int kTextBoxColourIds[] = {
    juce::Label::backgroundColourId,
    juce::Label::textColourId,
    juce::Label::outlineColourId,
    juce::Label::backgroundWhenEditingColourId,
    juce::Label::textWhenEditingColourId,
    juce::Label::outlineWhenEditingColourId,
    juce::TextEditor::backgroundColourId,
    juce::TextEditor::textColourId,
    juce::TextEditor::highlightColourId,
    juce::TextEditor::highlightedTextColourId,
    juce::TextEditor::outlineColourId,
    juce::TextEditor::focusedOutlineColourId,
    juce::TextEditor::shadowColourId,
    juce::CaretComponent::caretColourId,
};

/** The box a slider or combo box shows its value in: its one label child. */
juce::Label* textBoxOf (juce::Component& control)
{
    for (auto* child : control.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

void takeLookOf (const juce::Label& fresh, juce::Label& box)
{
    for (const auto id : kTextBoxColourIds)
    {
        if (fresh.isColourSpecified (id))
            box.setColour (id, fresh.findColour (id));
        else
            box.removeColour (id);
    }
    box.setFont (fresh.getFont());
}

void recolourSlider (juce::Slider& slider)
{
    if (auto* box = textBoxOf (slider))
    {
        const std::unique_ptr<juce::Label> fresh (slider.getLookAndFeel().createSliderTextBox (slider));
        takeLookOf (*fresh, *box);
    }
    slider.repaint();
}

void recolourComboBox (juce::ComboBox& combo)
{
    if (auto* box = textBoxOf (combo))
    {
        const std::unique_ptr<juce::Label> fresh (combo.getLookAndFeel().createComboBoxTextBox (combo));
        // What a combo box gives each box it makes, over what the look-and-feel gave it.
        const auto text = combo.findColour (juce::ComboBox::textColourId);
        fresh->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        fresh->setColour (juce::Label::textColourId, text);
        fresh->setColour (juce::TextEditor::textColourId, text);
        fresh->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        fresh->setColour (juce::TextEditor::highlightColourId, combo.findColour (juce::TextEditor::highlightColourId));
        fresh->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        takeLookOf (*fresh, *box);
        // The look-and-feel's last word on the box, as after a new one: its place (unchanged, so
        // nothing moves), its font and its text colour.
        static_cast<juce::Component&> (combo).resized();
    }
    combo.repaint();
}

} // namespace

void recolourThemedControls (juce::Component& root)
{
    // Children first, so that a parent that colours its children when told of a new look has the
    // last word, as in refreshThemedControls.
    for (int i = root.getNumChildComponents(); --i >= 0;)
        if (auto* child = root.getChildComponent (i))
            recolourThemedControls (*child);
    for (auto* page : tabPagesOutOfView (root))
        recolourThemedControls (*page);

    if (auto* combo = dynamic_cast<juce::ComboBox*> (&root))
    {
        recolourComboBox (*combo);
        return;
    }
    if (auto* slider = dynamic_cast<juce::Slider*> (&root))
    {
        recolourSlider (*slider);
        return;
    }

    dropStandardControlColours (root);
    root.lookAndFeelChanged();
    root.repaint();
}

} // namespace mup::ui::studio
