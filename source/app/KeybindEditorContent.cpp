/*
 * Builds the keybinding editor from the shared keybind table: one row per entry, with a new header
 * whenever the entry's category and group pair changes, placed in boxes over one or two columns.
 * Rows, headers and group boxes all follow the table's order, so `resized` pairs them by walking
 * the entries in step and relies on `rebuild` having run on the same entries. Clicking an editable
 * row's key box starts a capture. The next key without Command or Ctrl is written to the table and
 * raises `onChanged`, and Escape cancels. Only one row captures at a time, and `capturingRow`
 * points into `rows`.
 */
#include "app/KeybindEditorContent.h"

#include "persistence/KeybindMap.h"
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"

#include <algorithm>
#include <array>

namespace mup::ui
{

// Capitalises the first letter of each word, except the joining words after the first word; the
// match is case-sensitive. "move to the next chord" becomes "Move to the Next Chord".
juce::String titleCase (const juce::String& text)
{
    static const std::array<juce::String, 8> joiningWords { "a", "an", "and", "of", "on", "or", "the", "to" };

    juce::StringArray words;
    words.addTokens (text, " ", "");
    // addTokens drops nothing at single blanks, but an empty text gives no word at all.
    for (int i = 0; i < words.size(); ++i)
    {
        auto& word = words.getReference (i);
        // Empty tokens from repeated blanks are kept as they are, so the join gives the original
        // spacing back.
        if (word.isEmpty())
            continue;
        const auto joining = i > 0 && std::find (joiningWords.begin(), joiningWords.end(), word) != joiningWords.end();
        if (! joining)
            word = word.substring (0, 1).toUpperCase() + word.substring (1);
    }
    return words.joinIntoString (" ");
}

//==============================================================================
KeybindRow::KeybindRow (std::string id, bool isEditable)
    : actionId (std::move (id))
    , editable (isEditable)
{
    // The labels let clicks fall through to the row, whose `mouseUp` decides whether the key box
    // was hit.
    for (auto* label : { &description, &key })
    {
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
    }
    description.setJustificationType (juce::Justification::centredLeft);
    description.setFont (getDefaultFont (13.0f));
    key.setJustificationType (juce::Justification::centred);
    key.setFont (getDefaultFont (12.0f).boldened());
    applyColours();
    refreshKeyText();
}

void KeybindRow::applyColours()
{
    description.setColour (juce::Label::textColourId, MUPColors::COLOR_TEXT);
    // A key that cannot be edited is shown dim.
    key.setColour (juce::Label::textColourId, editable ? MUPColors::COLOR_TEXT : MUPColors::COLOR_TEXT_DIM);
}

void KeybindRow::refreshKeyText()
{
    auto& table = mup::KeybindMap::instance();
    // The text is read from the table each time, so it shows any key set since the row was built.
    key.setText (mup::KeybindMap::keyDescription (table.get (actionId)), juce::dontSendNotification);
}

void KeybindRow::setCapturing (bool shouldCapture)
{
    // Leaving capture rereads the table, so a key that was just set appears at once.
    capturing = shouldCapture;
    if (capturing)
        key.setText ("[press key...]", juce::dontSendNotification);
    else
        refreshKeyText();
    repaint();
}

juce::Rectangle<int> KeybindRow::keyBoxBounds() const
{
    // The key box hugs the right edge, at most kKeyBoxWidth wide, and is inset 4 pixels at the top
    // and bottom.
    const auto width = juce::jmin (getWidth(), kKeyBoxWidth);
    return { getWidth() - width, 4, width, juce::jmax (0, getHeight() - 8) };
}

void KeybindRow::resized()
{
    const auto box = keyBoxBounds();
    key.setBounds (box);
    description.setBounds (0, 0, getWidth() - box.getWidth(), getHeight());
}

void KeybindRow::paint (juce::Graphics& g)
{
    const auto box = keyBoxBounds();
    juce::Colour fill = MUPColors::COLOR_SURFACE;
    // Capture wins over hover, and only editable rows light up under the pointer.
    if (capturing)
        fill = MUPColors::COLOR_ACCENT;
    else if (editable && isMouseOverOrDragging (true))
        fill = MUPColors::COLOR_ACCENT.withAlpha (0.35f);
    g.setColour (fill);
    g.fillRect (box);
    g.setColour (MUPColors::COLOR_BORDER.withMultipliedAlpha (editable ? 1.0f : 0.45f));
    g.drawRect (box, 2);
}

void KeybindRow::mouseUp (const juce::MouseEvent& e)
{
    if (! editable || ! onClick)
        return;
    const auto position = e.getPosition();
    // Only a release inside the key box starts a capture; pressing there and releasing elsewhere
    // does nothing.
    if (getLocalBounds().contains (position) && keyBoxBounds().contains (position))
        onClick (actionId);
}

//==============================================================================
SectionHeader::SectionHeader (const juce::String& text)
{
    title.setText (text, juce::dontSendNotification);
    title.setFont (getDefaultFont (14.0f).boldened());
    title.setColour (juce::Label::textColourId, MUPColors::COLOR_TEXT);
    title.setJustificationType (juce::Justification::centredLeft);
    title.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (title);
}

//==============================================================================
namespace
{

// The newline makes the category and group pair compare as one key when group boundaries are
// found.
std::string groupKeyFor (const mup::KeybindEntry& entry)
{
    return entry.category + "\n" + entry.group;
}

} // namespace

KeybindEditorContent::KeybindEditorContent()
{
    // Focus is needed so that `keyPressed` receives the captured key.
    setWantsKeyboardFocus (true);
}

KeybindEditorContent::~KeybindEditorContent() = default;

void KeybindEditorContent::cancelCapture()
{
    if (capturingRow != nullptr)
        capturingRow->setCapturing (false);
    capturingRow = nullptr;
    captureId.clear();
}

void KeybindEditorContent::rebuild()
{
    // Capture is cancelled first, because `capturingRow` points into the rows that are about to be
    // destroyed.
    cancelCapture();
    removeAllChildren();
    rows.clear();
    headers.clear();

    std::string previousKey;
    for (const auto& entry : mup::KeybindMap::instance().entries())
    {
        const auto groupKey = groupKeyFor (entry);
        if (groupKey != previousKey)
        {
            // The header shows only the category, though a new one starts at each change of the
            // category and group pair.
            auto header = std::make_unique<SectionHeader> (titleCase (juce::String (entry.category)));
            addAndMakeVisible (*header);
            headers.push_back (std::move (header));
            previousKey = groupKey;
        }
        auto row = std::make_unique<KeybindRow> (entry.id, entry.editable);
        row->descriptionLabel().setText (titleCase (juce::String (entry.description)), juce::dontSendNotification);
        row->onClick = [this] (const std::string& id) { beginCapture (id); };
        addAndMakeVisible (*row);
        rows.push_back (std::move (row));
    }

    // The editor sizes itself to its content; a changed height triggers `resized` again.
    resized();
    const auto height = contentHeight();
    if (getHeight() != height)
        setSize (getWidth(), height);
}

// Each group's height is kGroupChrome plus kRowHeight per entry. Two columns are used from
// kTwoColumnWidth up. The layout switches once, to column 1, at the first group after the first
// whose midpoint lies past half of the total stacked height. With kGroupGap taken as 0 and three
// groups of height 100, the total is 300, so column 1 starts at the third group (150 < 200 + 50).
std::vector<juce::Rectangle<int>> KeybindEditorContent::layoutGroups (int width) const
{
    std::vector<int> heights;
    {
        std::string previousKey;
        bool first = true;
        for (const auto& entry : mup::KeybindMap::instance().entries())
        {
            const auto groupKey = groupKeyFor (entry);
            if (first || groupKey != previousKey)
                heights.push_back (kGroupChrome);
            heights.back() += kRowHeight;
            previousKey = groupKey;
            first = false;
        }
    }

    const auto columns = width < kTwoColumnWidth ? 1 : 2;
    const auto columnWidth = columns == 1 ? width : (width - kColumnGap) / 2;
    int total = 0;
    for (auto h : heights)
        total += h + kGroupGap;

    std::vector<juce::Rectangle<int>> boxes;
    int column = 0;
    int y = 0;
    for (auto h : heights)
    {
        if (columns == 2 && column == 0 && y > 0 && total / 2 < y + h / 2)
        {
            column = 1;
            y = 0;
        }
        boxes.emplace_back (column * (columnWidth + kColumnGap), y, columnWidth, h);
        y += h + kGroupGap;
    }
    return boxes;
}

int KeybindEditorContent::contentHeight() const
{
    // The height starts at 1, so an empty table still gives a non-zero height.
    int bottom = 1;
    for (const auto& box : layoutGroups (getWidth()))
        bottom = juce::jmax (bottom, box.getBottom());
    return bottom;
}

void KeybindEditorContent::resized()
{
    groupBoxes = layoutGroups (getWidth());

    // Rows and headers follow the table's order, as the groups do.
    std::size_t rowIndex = 0;
    const auto& entries = mup::KeybindMap::instance().entries();
    // Both counts bound the loop, so boxes without a built header are skipped.
    for (std::size_t g = 0; g < groupBoxes.size() && g < headers.size(); ++g)
    {
        const auto box = groupBoxes[g];
        const auto innerWidth = juce::jmax (0, box.getWidth() - 20);
        headers[g]->setBounds (box.getX() + 10, box.getY() + 5, innerWidth,
                               juce::jmin (juce::jmax (0, box.getHeight() - 10), 26));
        // Rows start below the 5-pixel margin and the 26-pixel header. Each row is clipped to the
        // space left above the box's bottom margin.
        auto y = box.getY() + 31;
        const auto bottom = box.getBottom() - 5;
        // A group's rows are the consecutive entries that share the key of the first entry still
        // unplaced.
        const auto groupKey = rowIndex < entries.size() ? groupKeyFor (entries[rowIndex]) : std::string();
        while (rowIndex < rows.size() && rowIndex < entries.size() && groupKeyFor (entries[rowIndex]) == groupKey)
        {
            const auto h = juce::jlimit (0, kRowHeight, bottom - y);
            rows[rowIndex]->setBounds (box.getX() + 10, y, innerWidth, h);
            y += h;
            ++rowIndex;
        }
    }
}

void KeybindEditorContent::paint (juce::Graphics& g)
{
    for (const auto& box : groupBoxes)
    {
        g.setColour (MUPColors::COLOR_SURFACE_HIGHER);
        g.fillRect (box);
        g.setColour (MUPColors::COLOR_BORDER);
        g.drawRect (box, 2);
    }
}

void KeybindEditorContent::beginCapture (const std::string& actionId)
{
    // An earlier capture is ended first, so only one row shows the prompt. When no row has the id,
    // captureId is still set and `capturingRow` stays null.
    cancelCapture();
    captureId = actionId;
    for (auto& row : rows)
        if (row->getActionId() == actionId)
        {
            capturingRow = row.get();
            capturingRow->setCapturing (true);
            break;
        }
    grabKeyboardFocus();
}

bool KeybindEditorContent::keyPressed (const juce::KeyPress& key)
{
    // Keys pass on to the parents while nothing is being captured.
    if (captureId.empty())
        return false;

    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        cancelCapture();
        return true;
    }

    // Keys with Command or Ctrl stay the application's shortcuts (undo and redo among them).
    const auto modifiers = key.getModifiers();
    // The capture stays active, and the key is left to the application's shortcuts.
    if (modifiers.isCommandDown() || modifiers.isCtrlDown())
        return false;

    // The row leaves capture only after `set`, so its reread shows the new key.
    mup::KeybindMap::instance().set (captureId, key);
    if (capturingRow != nullptr)
        capturingRow->setCapturing (false);
    capturingRow = nullptr;
    captureId.clear();
    if (onChanged)
        onChanged();
    return true;
}

void KeybindEditorContent::refreshKeyTexts()
{
    // A capturing row keeps its prompt until the capture ends.
    for (auto& row : rows)
        if (! row->isCapturing())
            row->refreshKeyText();
}

void KeybindEditorContent::lookAndFeelChanged()
{
    // The rows and headers take the colours of the current theme, which are read again here.
    for (auto& row : rows)
        row->applyColours();
    for (auto& header : headers)
        header->label().setColour (juce::Label::textColourId, MUPColors::COLOR_TEXT);
    repaint();
}

} // namespace mup::ui
