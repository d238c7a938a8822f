// Preset files from anywhere: only a JSON object whose known members have the writer's types is
// taken for a preset. The hostile files are fixtures beside this test.
#include "ui/palette/PresetFileCheck.h"

#include "persistence/ProgressionPresets.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{

juce::File fixture (const char* name)
{
    return juce::File (MUP_PALETTE_FIXTURES_DIR).getChildFile (name);
}

std::string textOf (const char* name)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE (fixture (name).loadFileAsData (bytes)) << name;
    return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

TEST (PresetFileCheck, FixturesAreJudgedByTheirShape)
{
    struct Case
    {
        const char* file;
        bool accepted;
    };
    const Case cases[] = {
        { "good.mupc", true },
        { "no-cells.mupc", false },
        { "truncated.mupc", false },
        { "wrong-types.mupc", false },
        { "cells-not-a-list.mupc", false },
        { "cell-not-an-object.mupc", false },
        { "cell-wrong-type.mupc", false },
        { "a-list.mupc", false },
        { "bad-utf8.mupc", false },
        { "duplicate-member.mupc", false },
        { "escaped.mupc", true },
        { "broken-escape.mupc", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        EXPECT_EQ (mup::ui::isProgressionPresetText (textOf (c.file)), c.accepted);
        // Only the file with half a character is damaged rather than foreign.
        EXPECT_EQ (mup::ui::hasBrokenCharacterEscape (textOf (c.file)), std::string_view (c.file) == "broken-escape.mupc");
    }
}

TEST (PresetFileCheck, WhatThePresetWriterWritesIsAccepted)
{
    mup::ProgressionPreset preset;
    preset.name = "Round Trip \xe2\x99\xad"; // a flat sign in UTF-8
    preset.layout = 1;
    preset.white_count = 10;
    preset.diatonic_whites = true;
    preset.follow_sevenths = true;
    preset.cells[3].root = "Bb";
    preset.cells[3].rotation = -2;
    EXPECT_TRUE (mup::ui::isProgressionPresetText (mup::serializePreset (preset)));

    // Members it does not know, and whole numbers written with a fraction part of zero, are fine.
    EXPECT_TRUE (mup::ui::isProgressionPresetText (R"({"cells":[{"base_octave":4.0}],"comment":[1,2]})"));
    EXPECT_FALSE (mup::ui::isProgressionPresetText (R"({"cells":[{"base_octave":4.5}]})"));
    EXPECT_FALSE (mup::ui::isProgressionPresetText (R"({"cells":[], "cells":{}})"));
    EXPECT_FALSE (mup::ui::isProgressionPresetText (""));
    EXPECT_FALSE (mup::ui::isProgressionPresetText ("null"));

    std::string eighteen = R"({"cells":[)";
    for (int i = 0; i < 18; ++i)
        eighteen += std::string (i == 0 ? "" : ",") + "{}";
    EXPECT_FALSE (mup::ui::isProgressionPresetText (eighteen + "]}"));
}

} // namespace
