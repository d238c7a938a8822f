// The rows of the theme studio's tree.
#include "ui/studio/detail/StudioTreeItems.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupTokens.h"
#include "theme/MupUiTrace.h"
#include "ui/studio/detail/StudioDrawing.h"

#include <map>

namespace mup::ui::studio
{

namespace
{

juce::String text (std::string_view s)
{
    // Builds from pointer and length, so the view need not end in a null; the bytes are read as
    // UTF-8.
    return juce::String (juce::CharPointer_UTF8 (s.data()), s.size());
}

juce::Colour rowTextColour (bool selected)
{
    // Selected rows take the registry's resolved text.onActive colour; the others take the
    // design's text colour.
    return selected ? ThemeRegistry::instance().resolve ("text.onActive") : MUPColors::COLOR_TEXT;
}

/** A 16 x 16 sample: checkerboard first when the colour is not opaque, then the colour, outlined. */
void drawSample (juce::Graphics& g, juce::Rectangle<int> square, juce::Colour colour)
{
    if (! colour.isOpaque())
        drawChecker (g, square.toFloat());
    g.setColour (colour);
    g.fillRect (square);
    g.setColour (MUPColors::COLOR_BORDER);
    g.drawRect (square, 2);
}

} // namespace

bool matchesQuery (std::string_view haystack, const juce::String& query)
{
    // Only the haystack is lower-cased, so the query must already be lower-case, as
    // buildStudioTree makes it.
    return text (haystack).toLowerCase().contains (query);
}

juce::String titleCase (const juce::String& source)
{
    // Splitting on spaces and dropping the empty pieces turns "  base  text" into "Base Text";
    // only the first letter of each word changes.
    auto words = juce::StringArray::fromTokens (source, " ", "");
    words.removeEmptyStrings();
    for (auto& word : words)
        word = word.substring (0, 1).toUpperCase() + word.substring (1);
    return words.joinIntoString (" ");
}

juce::String groupName (int group)
{
    // A group index that is negative or past the end of tokenGroupNames falls back to "Tokens".
    if (group >= 0 && group < (int) tokenGroupNames.size())
        return text (tokenGroupNames[(size_t) group]);
    return "Tokens";
}

//==============================================================================
GroupItem::GroupItem (juce::String groupName)
    : name (std::move (groupName))
{}

juce::String GroupItem::getUniqueName() const
{
    // Each kind of row gets a prefix, so that a group, a slot and a token never share a unique
    // name in the tree.
    return "group:" + name;
}

void GroupItem::paintItem (juce::Graphics& g, int width, int height)
{
    g.setColour (MUPColors::COLOR_TEXT);
    g.setFont (getDefaultFont (13.0f).boldened());
    g.drawFittedText (name, { 2, 0, width - 4, height }, juce::Justification::centredLeft, 1);
}

//==============================================================================
SlotItem::SlotItem (ThemeEditModel& m, int index)
    : slot (index)
    , model (m)
{}

juce::String SlotItem::getUniqueName() const
{
    return "palette:" + juce::String (slot);
}

void SlotItem::paintItem (juce::Graphics& g, int width, int height)
{
    MUP_TRACE_SCOPE ("MupThemeStudio::SlotItem::paintItem");
    // slot is one of 0 to 15, as buildStudioTree creates them.
    const auto& paletteSlot = ThemeRegistry::instance().palette().slots[(size_t) slot];
    g.setColour (rowTextColour (isSelected()));
    g.setFont (getDefaultFont (13.0f));
    // The three samples fill the rightmost 66 px at 22-px steps, and the name stops 8 px before
    // them: a width of 200 puts the samples at 134, 156 and 178.
    g.drawFittedText (text (paletteSlot.name), { 2, 0, (width - 66) - 8, height }, juce::Justification::centredLeft, 1);

    // Centres the 16-px sample vertically: a height of 24 gives y = 4.
    const int y = (height - 16) / 2;
    const int xs[] = { width - 66, width - 44, width - 22 };
    for (int k = 0; k < 3; ++k)
        drawSample (g, { xs[k], y, 16, 16 }, shade (paletteSlot, (PaletteVariant) k));
}

void SlotItem::itemSelectionChanged (bool isNowSelected)
{
    // Only a row becoming selected informs the model; a row losing its selection does nothing.
    if (isNowSelected)
        model.slotSelected (slot);
}

//==============================================================================
TokenItem::TokenItem (ThemeEditModel& m, int index)
    : row (index)
    , tokenId (ThemeRegistry::instance().tokenInfo()[(size_t) index].id)
    , label (titleCase (text (ThemeRegistry::instance().tokenInfo()[(size_t) index].label)))
    , model (m)
{
}

juce::String TokenItem::getUniqueName() const
{
    return "token:" + text (tokenId);
}

void TokenItem::paintItem (juce::Graphics& g, int width, int height)
{
    MUP_TRACE_SCOPE ("MupThemeStudio::TokenItem::paintItem");
    const auto& registry = ThemeRegistry::instance();
    const bool custom = registry.hasCustomAssignment (tokenId);
    // A token with its own assignment gets a 6-px accent mark just left of its sample, and its
    // label gives up 14 px to make room.
    const int labelWidth = custom ? width - 22 - 14 : width - 22;

    g.setColour (rowTextColour (isSelected()));
    g.setFont (getDefaultFont (13.0f));
    g.drawFittedText (label, { 2, 0, labelWidth - 6, height }, juce::Justification::centredLeft, 1);

    const int y = (height - 16) / 2;
    drawSample (g, { width - 22, y, 16, 16 }, registry.resolve (tokenId));
    if (custom)
    {
        g.setColour (MUPColors::COLOR_ACCENT);
        g.fillRect (width - 32, y + 5, 6, 6);
    }
}

void TokenItem::itemSelectionChanged (bool isNowSelected)
{
    if (isNowSelected)
        model.tokenSelected (row);
}

//==============================================================================
StudioTreeContents buildStudioTree (ThemeEditModel& model, const juce::String& searchText)
{
    // The root is owned by the returned contents, and each added row by its parent item; slots and
    // tokens only point at the rows.
    StudioTreeContents contents;
    contents.root = std::make_unique<GroupItem> (juce::String());

    auto* colours = new GroupItem ("Theme Colors");
    contents.root->addSubItem (colours);
    colours->setOpen (true);
    // All 16 palette rows are always listed; the search filters only the tokens.
    for (int slot = 0; slot < 16; ++slot)
    {
        auto* item = new SlotItem (model, slot);
        colours->addSubItem (item);
        contents.slots.push_back (item);
    }

    // The query is trimmed and lower-cased once; an empty query keeps every token.
    const auto query = searchText.trim().toLowerCase();
    std::map<int, GroupItem*> groups;
    const auto& rows = ThemeRegistry::instance().tokenInfo();
    for (int row = 0; row < (int) rows.size(); ++row)
    {
        const auto& info = rows[(size_t) row];
        if (query.isNotEmpty() && ! matchesQuery (info.id, query) && ! matchesQuery (info.label, query))
            continue;

        const int group = (int) info.group;
        // A group item is created when the first matching token of its group appears, so groups
        // with no match are left out. Groups follow the order in which their first tokens appear
        // in the registry's list.
        auto& groupItem = groups[group];
        if (groupItem == nullptr)
        {
            groupItem = new GroupItem (groupName (group));
            contents.root->addSubItem (groupItem);
            groupItem->setOpen (true);
        }
        auto* item = new TokenItem (model, row);
        groupItem->addSubItem (item);
        contents.tokens.push_back (item);
    }
    return contents;
}

} // namespace mup::ui::studio
