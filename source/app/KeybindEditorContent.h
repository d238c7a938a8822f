// The key-binding editor of the Settings page: every action of the key table by group, with its
// key in a box. A click on an editable key box starts a capture; the next key pressed (without
// Command or Ctrl) becomes the action's key in memory, and Escape cancels. Writing keybinds.json
// is the page's "Save Keybinds", not the editor's.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mup::ui
{

/** Capitalises each word's first letter but for the short joining words after the first word;
    words are split at single blanks (empty words kept) and the rest of each word stays as is. */
juce::String titleCase (const juce::String& text);

/** One action: its description and, at the right, the box with its key. */
class KeybindRow : public juce::Component
{
public:
    static constexpr int kKeyBoxWidth = 120;

    KeybindRow (std::string actionId, bool editable);

    std::function<void (const std::string& actionId)> onClick;

    const std::string& getActionId() const { return actionId; }
    bool isEditable() const { return editable; }
    bool isCapturing() const { return capturing; }

    /** "[press key...]" while capturing, else the action's current key. */
    void setCapturing (bool shouldCapture);
    /** Shows the action's current key. */
    void refreshKeyText();

    juce::Rectangle<int> keyBoxBounds() const;
    juce::Label& descriptionLabel() { return description; }
    juce::Label& keyLabel() { return key; }

    void applyColours();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseUp (const juce::MouseEvent& e) override;

private:
    std::string actionId;
    bool editable = true;
    bool capturing = false;
    juce::Label description;
    juce::Label key;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeybindRow)
};

/** The title of a group of actions. */
class SectionHeader : public juce::Component
{
public:
    explicit SectionHeader (const juce::String& text);
    juce::Label& label() { return title; }
    void resized() override { title.setBounds (getLocalBounds()); }

private:
    juce::Label title;
};

class KeybindEditorContent : public juce::Component
{
public:
    static constexpr int kTwoColumnWidth = 760;
    static constexpr int kColumnGap = 12;
    static constexpr int kGroupGap = 12;
    static constexpr int kRowHeight = 30;
    static constexpr int kGroupChrome = 36;

    KeybindEditorContent();
    ~KeybindEditorContent() override;

    /** After a key was bound. */
    std::function<void()> onChanged;

    /** Headers and rows afresh from the key table; cancels a capture. */
    void rebuild();

    /** The group boxes for a width: one column below 760, else two, the second started once the
        first holds about half of the total height. */
    std::vector<juce::Rectangle<int>> layoutGroups (int width) const;

    /** The lowest group bottom for the current width, at least 1. */
    int contentHeight() const;

    /** Starts capturing the action's next key (what a click on its key box does). */
    void beginCapture (const std::string& actionId);
    void cancelCapture();
    const std::string& capturingAction() const { return captureId; }

    /** Every row's key text from the table again. */
    void refreshKeyTexts();

    const std::vector<std::unique_ptr<KeybindRow>>& getRows() const { return rows; }
    const std::vector<std::unique_ptr<SectionHeader>>& getHeaders() const { return headers; }
    const std::vector<juce::Rectangle<int>>& getGroupBoxes() const { return groupBoxes; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void lookAndFeelChanged() override;

private:
    std::vector<std::unique_ptr<SectionHeader>> headers;
    std::vector<std::unique_ptr<KeybindRow>> rows;
    std::vector<juce::Rectangle<int>> groupBoxes;
    std::string captureId;
    KeybindRow* capturingRow = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeybindEditorContent)
};

} // namespace mup::ui
