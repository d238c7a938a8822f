// The "CC Monitor" card: every controller number that arrived, in order of first arrival, with its
// short name, latest value and mapping target; a click in the "Map" column picks the target.
#pragma once

#include "ui/controls/RuledButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>

namespace mup
{

class MidiCCTable : public juce::Component
    , public juce::TableListBoxModel
{
public:
    struct Row
    {
        int cc = 0;
        int value = 0;
        juce::String name;
    };

    enum ColumnId
    {
        ccColumn = 1,
        nameColumn = 2,
        valueColumn = 3,
        mapColumn = 4
    };

    MidiCCTable();
    ~MidiCCTable() override;

    /** The user chose a mapping target (0..4) for a controller. */
    std::function<void (int cc, int target)> onMappingChanged;

    ui::RuledButton clearButton { "Clear" };
    juce::TableListBox table;
    juce::Array<Row> rows;
    std::map<int, int> rowIndexByCc;
    std::map<int, int> mappings;

    void updateCC (int cc, int value, const juce::String& name);
    /** Shows a mapping without reporting it. */
    void setMapping (int cc, int target);
    /** Forgets the rows and the mappings shown; reports nothing. */
    void clear();
    void showMappingMenu (int cc);
    /** The target shown for a controller, 0 when none. */
    int mappingFor (int cc) const;

    void styleTable();
    void lookAndFeelChanged() override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiCCTable)
};

} // namespace mup
