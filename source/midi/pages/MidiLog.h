// The "Event Log" card: the engine's event log as a table (time, direction, category in its
// colour, text), newest at the bottom, at most 200 rows.
#pragma once

#include "midi/MidiEngine.h"
#include "ui/controls/RuledButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace mup
{

class MidiLog : public juce::Component
    , public juce::TableListBoxModel
{
public:
    struct Row
    {
        juce::String tag;
        juce::String text;
        mup_chords::MidiLogCategory category = mup_chords::MidiLogCategory::Other;
        double time = 0;
    };

    static constexpr int kMaxRows = 200;

    enum ColumnId
    {
        timeColumn = 1,
        dirColumn = 2,
        messageColumn = 4,
        dataColumn = 5
    };

    MidiLog();
    ~MidiLog() override;

    ui::RuledButton clearButton { "Clear" };
    juce::TableListBox table;
    juce::Array<Row> rows;
    std::map<mup_chords::MidiLogCategory, juce::Colour> categoryColours;

    /** Appends a copy, drops the oldest beyond 200 and keeps the newest row in view. */
    void appendEntry (const mup_chords::MidiEngine::LogEntry& entry);
    void clear();

    /** "mm:ss.mmm"; minutes are not limited to two digits. */
    static juce::String formatTime (double seconds);
    static juce::String categoryName (mup_chords::MidiLogCategory category);

    void styleTable();
    void lookAndFeelChanged() override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLog)
};

} // namespace mup
