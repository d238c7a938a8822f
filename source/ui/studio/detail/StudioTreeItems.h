// The rows of the theme studio's tree: groups, the sixteen palette slots and the colour tokens,
// each painted with its colours, and the search that decides which tokens are listed.
#pragma once

#include "ui/studio/ThemeEditModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <string_view>
#include <vector>

namespace mup::ui::studio
{

/** Whether a query (already trimmed and lower-cased) occurs anywhere in the text, in any case. */
bool matchesQuery (std::string_view text, const juce::String& query);

/** Each word's first letter upper-cased, the words joined with single spaces. */
juce::String titleCase (const juce::String& text);

/** The tree's name of a token group; "Tokens" for a number outside the ten groups. */
juce::String groupName (int group);

class GroupItem final : public juce::TreeViewItem
{
public:
    explicit GroupItem (juce::String groupName);

    juce::String getUniqueName() const override;
    bool mightContainSubItems() override { return true; }
    int getItemHeight() const override { return 30; }
    bool canBeSelected() const override { return false; }
    void paintItem (juce::Graphics& g, int width, int height) override;

    const juce::String name;
};

class SlotItem final : public juce::TreeViewItem
{
public:
    SlotItem (ThemeEditModel& model, int slot);

    juce::String getUniqueName() const override;
    bool mightContainSubItems() override { return false; }
    int getItemHeight() const override { return 26; }
    void paintItem (juce::Graphics& g, int width, int height) override;
    void itemSelectionChanged (bool isNowSelected) override;

    const int slot;

private:
    ThemeEditModel& model;
};

class TokenItem final : public juce::TreeViewItem
{
public:
    TokenItem (ThemeEditModel& model, int row);

    juce::String getUniqueName() const override;
    bool mightContainSubItems() override { return false; }
    int getItemHeight() const override { return 26; }
    void paintItem (juce::Graphics& g, int width, int height) override;
    void itemSelectionChanged (bool isNowSelected) override;

    const int row;
    const std::string tokenId;
    const juce::String label;

private:
    ThemeEditModel& model;
};

/** A freshly built tree: the hidden root, and the slot and token items in it. */
struct StudioTreeContents
{
    std::unique_ptr<GroupItem> root;
    std::vector<SlotItem*> slots;
    std::vector<TokenItem*> tokens;
};

/** "Theme Colors" with the sixteen slots, then each group of tokens that the search shows, in the
    order of their first token. */
StudioTreeContents buildStudioTree (ThemeEditModel& model, const juce::String& searchText);

} // namespace mup::ui::studio
