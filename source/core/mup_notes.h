// Flat note functions: note names to pitch classes and back, enharmonic partners and the
// accidental style (sharps or flats) of a key or chord root. No allocation, no exceptions.
#pragma once

#include "core/mup_types.h"

extern "C"
{
    // Note names by pitch class.
    extern const char* const mup_note_names_sharp[12];
    extern const char* const mup_note_names_flat[12];

    // Pitch class of a note name ("C#", " Eb ", "B#", "Fb" ...), MUP_PC_NONE when it is not one.
    // Case-sensitive; blanks around the name are ignored; longer words ("Cmaj7") are not notes.
    std::uint8_t mup_note_to_pc (const char* name);
    bool mup_is_valid_note_name (const char* name);

    // Writes the name of `pc` (flat name for MUP_ACCIDENTAL_FLAT, else sharp) when pc is 0..11 and it
    // fits with its terminator; otherwise the empty text. Nothing is written for a null `buf` or len 0.
    void mup_pc_to_note (int pc, mup_accidental_style_t style, char* buf, std::size_t len);

    // The other spelling of a black-key note (C# <-> Db ...); other notes are copied unchanged.
    // Returns 1 on success, 0 on failure (then `out` is left as it was).
    int mup_enharmonic_equivalent (const char* name, char* out, std::size_t len);

    // Style of a key root: flat for C, F, Bb, Eb, Ab, Db, Gb, Cb; sharp for everything else.
    mup_accidental_style_t mup_get_accidental_style (const char* name);

    // Style of the root at the start of a chord or key name ("Bbm", "F#m", "Cm7", "Bbmaj7").
    mup_accidental_style_t mup_get_accidental_style_from_chord_name (const char* name);

} // extern "C"
