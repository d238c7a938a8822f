// Note names, pitch classes, enharmonic partners and accidental styles of the flat library.
#include "core/mup_notes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// Tests the flat C note functions: parsing a name into a pitch class, writing a pitch class into a
// caller's buffer, swapping enharmonic spellings, and picking an accidental style for a key root
// or a chord name. Each function runs through a table of cases, with MUP_PC_NONE marking a name
// that must be rejected. The buffer-writing calls start from a filled buffer, so the test sees
// exactly what a refused call leaves behind. Each test ends with null pointers, which must give
// the failure result.
struct NoteCase
{
    const char* name;
    std::uint8_t pc;
};

TEST (NoteToPc, ReadsNoteNamesAndRejectsEverythingElse)
{
    // Only an uppercase letter with at most one # or b is a note. B#, E#, Cb and Fb wrap across
    // the octave, and blanks of any kind around the name are skipped. Lowercase letters, double
    // accidentals and chord suffixes are rejected.
    const NoteCase cases[] = {
        { "C", 0 },
        { "C#", 1 },
        { "Db", 1 },
        { "D", 2 },
        { "D#", 3 },
        { "Eb", 3 },
        { "E", 4 },
        { "F", 5 },
        { "F#", 6 },
        { "Gb", 6 },
        { "G", 7 },
        { "G#", 8 },
        { "Ab", 8 },
        { "A", 9 },
        { "A#", 10 },
        { "Bb", 10 },
        { "B", 11 },
        { "B#", 0 },
        { "E#", 5 },
        { "Cb", 11 },
        { "Fb", 4 },
        { " Eb ", 3 },
        { "\t\nEb\r", 3 },
        // Two blanks after the name: the window ends with a blank, so the name ends there.
        { "C#  x", 1 },
        { "C# x", MUP_PC_NONE },
        { "eb", MUP_PC_NONE },
        { "c", MUP_PC_NONE },
        { "E b", MUP_PC_NONE },
        { "H", MUP_PC_NONE },
        { "", MUP_PC_NONE },
        { "   ", MUP_PC_NONE },
        { "Bbm7", MUP_PC_NONE },
        { "Cmaj7", MUP_PC_NONE },
        { "C#dim", MUP_PC_NONE },
        { "Bbb", MUP_PC_NONE },
        { "E##", MUP_PC_NONE },
        { "Db7", MUP_PC_NONE },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (mup_note_to_pc (c.name), c.pc) << '"' << c.name << '"';
        // The validity check must agree with the parser on every case.
        EXPECT_EQ (mup_is_valid_note_name (c.name), c.pc != MUP_PC_NONE) << '"' << c.name << '"';
    }
    EXPECT_EQ (mup_note_to_pc (nullptr), MUP_PC_NONE);
    EXPECT_FALSE (mup_is_valid_note_name (nullptr));
}

TEST (PcToNote, NamesEveryPitchClassInBothStylesAndReadsBack)
{
    for (int pc = 0; pc < 12; ++pc)
    {
        for (const auto style : { MUP_ACCIDENTAL_SHARP, MUP_ACCIDENTAL_FLAT })
        {
            // The buffer is prefilled so a call that wrote nothing would fail. Four bytes hold any
            // two-letter name and its terminator.
            char name[4] = "xx";
            mup_pc_to_note (pc, style, name, sizeof name);
            const char* expected = style == MUP_ACCIDENTAL_FLAT ? mup_note_names_flat[pc]
                                                                : mup_note_names_sharp[pc];
            EXPECT_STREQ (name, expected);
            EXPECT_EQ (mup_note_to_pc (name), pc);
        }
    }
}

TEST (PcToNote, WritesTheEmptyTextForBadPitchClassesAndShortBuffers)
{
    struct Case
    {
        int pc;
        std::uint32_t style;
        std::size_t len;
        const char* expected;
    };
    const Case cases[] = {
        { 12, MUP_ACCIDENTAL_SHARP, 8, "" },
        { -1, MUP_ACCIDENTAL_SHARP, 8, "" },
        { 1, MUP_ACCIDENTAL_FLAT, 2, "" }, // "Db" needs three bytes
        { 1, MUP_ACCIDENTAL_FLAT, 3, "Db" },
        { 0, MUP_ACCIDENTAL_SHARP, 1, "" },
        { 0, MUP_ACCIDENTAL_SHARP, 2, "C" },
        { 1, 2, 8, "C#" }, // any style but flat spells sharp
        { 10, 0xFFFFFFFF, 8, "A#" },
    };
    for (const auto& c : cases)
    {
        char buf[8];
        // Filling with x means an expected empty result proves the call wrote a terminator at the
        // start.
        std::memset (buf, 'x', sizeof buf);
        mup_pc_to_note (c.pc, static_cast<mup_accidental_style_t> (c.style), buf, c.len);
        EXPECT_STREQ (buf, c.expected) << "pc " << c.pc << " style " << c.style << " len " << c.len;
    }

    // With length zero there is no room even for a terminator, so the buffer must stay as it was.
    // A null buffer must simply return.
    char untouched[4] = "abc";
    mup_pc_to_note (0, MUP_ACCIDENTAL_SHARP, untouched, 0);
    EXPECT_STREQ (untouched, "abc");
    mup_pc_to_note (0, MUP_ACCIDENTAL_SHARP, nullptr, 8);
}

TEST (EnharmonicEquivalent, SwapsBlackKeySpellingsAndCopiesOtherNotes)
{
    struct Case
    {
        const char* name;
        std::size_t len;
        const char* expected; // null: the call fails and leaves the buffer alone
    };
    const Case cases[] = {
        { "Gb", 8, "F#" },
        { "A#", 8, "Bb" },
        { "C#", 3, "Db" },
        { " Db ", 8, "C#" },
        { "E#", 8, "E#" },
        { "Cb", 8, "Cb" },
        { "C", 8, "C" },
        { "C", 2, "C" },
        { "H", 8, nullptr },
        { "C#", 2, nullptr },
        { "C", 1, nullptr },
        { "B#", 2, nullptr },
        { "", 8, nullptr },
        { "Bbm7", 8, nullptr },
        { "eb", 8, nullptr },
    };
    for (const auto& c : cases)
    {
        // A call that returns 0 must leave keep in place. Only black-key spellings swap, while E#,
        // Cb and naturals are copied. So B# with two bytes fails for lack of room, while C fits.
        char out[8] = "keep";
        const int ok = mup_enharmonic_equivalent (c.name, out, c.len);
        EXPECT_EQ (ok, c.expected != nullptr ? 1 : 0) << c.name << " len " << c.len;
        EXPECT_STREQ (out, c.expected != nullptr ? c.expected : "keep") << c.name;
    }

    char out[8] = "keep";
    EXPECT_EQ (mup_enharmonic_equivalent (nullptr, out, sizeof out), 0);
    EXPECT_EQ (mup_enharmonic_equivalent ("C", nullptr, 8), 0);
    EXPECT_EQ (mup_enharmonic_equivalent ("C", out, 0), 0);
    EXPECT_STREQ (out, "keep");
}

struct StyleCase
{
    const char* name;
    mup_accidental_style_t style;
};

TEST (AccidentalStyle, FlatOnlyForTheFlatKeyRoots)
{
    const auto flat = MUP_ACCIDENTAL_FLAT;
    const auto sharp = MUP_ACCIDENTAL_SHARP;
    // Flat applies only to C, F and the flat roots from Bb to Cb. Fb, E#, invalid text and full
    // chord names all read as sharp.
    const StyleCase cases[] = {
        { "C", flat },
        { "F", flat },
        { "Bb", flat },
        { "Eb", flat },
        { "Ab", flat },
        { "Db", flat },
        { "Gb", flat },
        { "Cb", flat },
        { " Bb ", flat },
        { "G", sharp },
        { "D", sharp },
        { "A", sharp },
        { "E", sharp },
        { "B", sharp },
        { "F#", sharp },
        { "C#", sharp },
        { "D#", sharp },
        { "G#", sharp },
        { "A#", sharp },
        { "E#", sharp },
        { "Fb", sharp },
        { "x", sharp },
        { "", sharp },
        { "Bbm", sharp }, // a chord name, not a key root: see the chord-name variant
        { "Bb7x", sharp },
    };
    for (const auto& c : cases)
        EXPECT_EQ (mup_get_accidental_style (c.name), c.style) << '"' << c.name << '"';
    EXPECT_EQ (mup_get_accidental_style (nullptr), sharp);
}

TEST (AccidentalStyle, ChordNamesTakeTheStyleOfTheirRoot)
{
    const auto flat = MUP_ACCIDENTAL_FLAT;
    const auto sharp = MUP_ACCIDENTAL_SHARP;
    // The root is read from the front of the name and the rest is ignored. So Cm7 and Abmaj9 are
    // flat, Dm and Gm7 are sharp, and an unreadable root such as H gives sharp.
    const StyleCase cases[] = {
        { "Bbm", flat },
        { "Bb", flat },
        { "F#m", sharp },
        { "Cm7", flat },
        { "Dm", sharp },
        { "E#m", sharp },
        { "", sharp },
        { "F", flat },
        { "Ebm", flat },
        { "H7", sharp },
        { "xyz", sharp },
        // Longer chord names still find their root.
        { "Bbm7", flat },
        { "Fmaj7", flat },
        { "C#dim7", sharp },
        { "Ebm7b5", flat },
        { "Gm7", sharp },
        { "Abmaj9", flat },
        { "Cbmaj7", flat },
    };
    for (const auto& c : cases)
        EXPECT_EQ (mup_get_accidental_style_from_chord_name (c.name), c.style) << '"' << c.name << '"';
    EXPECT_EQ (mup_get_accidental_style_from_chord_name (nullptr), sharp);
}

} // namespace
