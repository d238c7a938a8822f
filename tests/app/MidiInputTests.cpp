// Incoming controllers through the CC map, its "cc_map_N" preferences, the clock, and the MIDI
// channels read at start.
#include "ShellTestSupport.h"

#include "persistence/Prefs.h"

namespace mup::app::test
{
namespace Midi = mup_chords::Midi;

namespace
{
class MidiInputTest : public ShellTest
{
};

// Overlays the given values on the stored preferences and flushes them, so a shell built
// afterwards reads them at start; keys not named keep their stored values.
void seed (const mup::PrefsMap& values)
{
    auto prefs = mup::prefsLoad();
    for (const auto& [k, v] : values)
        prefs[k] = v;
    mup::prefsSave (prefs);
    mup::prefsFlush();
}
} // namespace

TEST_F (MidiInputTest, MasterVolumeMovesTheSynthesizerAndTheToolbarKnob)
{
    shell().setCcMapping (7, Midi::kCcMapMasterVolume);
    const struct
    {
        int value;
        float volume;
        int percent;
    } cases[] { { 127, 1.0f, 100 }, { 64, 0.5039f, 50 }, { 0, 0.0f, 0 } };
    for (const auto& c : cases)
    {
        content->ccChanged (7, c.value, "Vol");
        EXPECT_NEAR (synth->volume, c.volume, 1e-4f) << c.value;
        EXPECT_EQ (content->toolbar().volumePercent(), c.percent) << c.value;
    }
}

TEST_F (MidiInputTest, FilterCutoffSpansTwentyHertzToTwentyKilohertz)
{
    shell().setCcMapping (74, Midi::kCcMapFilterCutoff);
    // Both ends of the 0 to 127 controller range land exactly on 20 Hz and 20 kHz.
    content->ccChanged (74, 0, "Bright");
    EXPECT_FLOAT_EQ (synth->filterCutoff, 20.0f);
    content->ccChanged (74, 127, "Bright");
    EXPECT_FLOAT_EQ (synth->filterCutoff, 20000.0f);
    content->ccChanged (74, 500, "Bright");
    EXPECT_FLOAT_EQ (synth->filterCutoff, 20000.0f) << "values beyond the range clamp";
}

TEST_F (MidiInputTest, BassToggleSwitchesAtTheMiddleAndOnlyOnChange)
{
    shell().setCcMapping (20, Midi::kCcMapBassToggle);
    ASSERT_TRUE (content->scalePage().midiBass());
    // The switch point is 64: 63 and 0 turn bass off, 64 and 127 turn it on, and the Scale tab,
    // the Palette tab and the synthesizer must all follow.
    for (const auto& [value, on] : std::vector<std::pair<int, bool>> { { 63, false }, { 0, false }, { 64, true }, { 127, true } })
    {
        content->ccChanged (20, value, {});
        EXPECT_EQ (content->scalePage().midiBass(), on) << value;
        EXPECT_EQ (content->palettePage().midiBass(), on) << value;
        EXPECT_EQ (synth->bassEnabled, on) << value;
    }
    EXPECT_TRUE (content->toolbar().midiBass()) << "the toolbar switch is not changed by a controller";
}

TEST_F (MidiInputTest, UnmappedControllersDoNothing)
{
    // Called only so that content and synth exist; nothing is mapped, so CC 7 must leave the
    // volume as it was.
    shell();
    const float before = synth->volume;
    content->ccChanged (7, 0, "Vol");
    EXPECT_EQ (synth->volume, before);
}

TEST_F (MidiInputTest, MappingsAreStoredRemovedAndRestoredFromPreferences)
{
    // Of the numbered keys only "cc_map_11" survives; the values 0 and 9 and the text "3" are
    // skipped when the map is read.
    seed ({ { "cc_map_11", 2 }, { "cc_map_12", 0 }, { "cc_map_13", 9 }, { "cc_map_14", std::string ("3") }, { "cc_map_x", 4 } });
    auto& c = shell();
    EXPECT_EQ (c.ccMapping(), (std::map<int, int> { { 0, 4 }, { 11, 2 } })) << "invalid values are skipped, a bad tail maps CC 0";

    // Choosing a mapping writes it at once under "cc_map_" plus the controller number, the voicing
    // mapping being stored as 1.
    c.midiPage().onCcMappingChanged (21, Midi::kCcMapVoicing);
    auto prefs = mup::prefsLoad();
    ASSERT_TRUE (prefs.count ("cc_map_21"));
    EXPECT_EQ (std::get<int> (prefs["cc_map_21"]), 1);

    // Choosing no mapping removes both the stored key and the live entry.
    c.midiPage().onCcMappingChanged (11, Midi::kCcMapNone);
    prefs = mup::prefsLoad();
    EXPECT_FALSE (prefs.count ("cc_map_11"));
    EXPECT_FALSE (c.ccMapping().count (11));
    EXPECT_TRUE (prefs.count ("cc_map_12")) << "skipped values stay in the file";
}

TEST_F (MidiInputTest, ClockSetsTheTempoAndAnUnknownTempoMeans120)
{
    shell();
    // A clock rate of 0 counts as unknown and gives 120, even though the tempo was set to 90 just
    // before.
    midi->clockBpm = 0;
    synth->setTempoBpm (90.0f);
    content->syncChanged();
    EXPECT_FLOAT_EQ (synth->tempoBpm, 120.0f);
    midi->clockBpm = 98.5;
    content->syncChanged();
    EXPECT_FLOAT_EQ (synth->tempoBpm, 98.5f);
}

TEST_F (MidiInputTest, ChannelsFromPreferencesAreClamped)
{
    struct Case
    {
        std::optional<mup::PrefValue> in, out;
        int wantIn, wantOut;
    };
    // A missing key or a wrong type gives -1 for input and 0 for output; numbers are clamped, so
    // input 20 becomes 15, output -3 becomes 0, input -7 becomes -1 and output 16 becomes 15.
    const Case cases[] {
        { std::nullopt, std::nullopt, -1, 0 },
        { 20, -3, 15, 0 },
        { -7, 16, -1, 15 },
        { std::string ("3"), 2.5, -1, 0 },
        { 4, 9, 4, 9 },
    };
    for (const auto& c : cases)
    {
        // The content is dropped so that shell() below builds a new one, which reads the channels
        // written for this case.
        content.reset();
        auto prefs = mup::prefsLoad();
        prefs.erase ("midi_input_channel");
        prefs.erase ("midi_output_channel");
        if (c.in)
            prefs["midi_input_channel"] = *c.in;
        if (c.out)
            prefs["midi_output_channel"] = *c.out;
        mup::prefsSave (prefs);
        shell();
        EXPECT_EQ (midi->inputChannel, c.wantIn);
        EXPECT_EQ (midi->outputChannel, c.wantOut);
    }
}

} // namespace mup::app::test
