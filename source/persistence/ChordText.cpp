// Chord texts and playback notes over the theory core's quality tables and MIDI helpers.
#include "persistence/ChordText.h"

#include "core/MupCoreCpp.h"
#include "core/mup_core.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace mup
{
namespace
{
constexpr const char* kWhiteTriangle = "\u25b3";

// The quality of a code the core knows (the 35 codes and "minMaj7").
std::optional<mup_chord_quality_t> knownQuality (const std::string& code)
{
    const auto& codes = mup_core::qualityShortToEnum();
    const auto found = codes.find (code);
    if (found == codes.end())
        return std::nullopt;
    return found->second;
}

std::string formatSymbol (mup_chord_quality_t quality, int jazz, std::uint32_t flags)
{
    // The zeroed buffer is read up to its first NUL, so the string holds whatever the core wrote
    // there.
    char buffer[8] = {};
    mup_quality_format_symbol_ex (quality, buffer, sizeof (buffer), jazz, flags);
    return buffer;
}

bool isWholeWordAt (const std::string& text, std::size_t pos, std::size_t length)
{
    // A word is whole when a space or the text's edge lies on both sides. In "a major b" the word
    // at 2 qualifies; in "majorly" it does not.
    const auto end = pos + length;
    return (pos == 0 || text[pos - 1] == ' ') && (end == text.size() || text[end] == ' ');
}

// Left-aligned fields of `width` for each element, padded to four fields, then cut or padded to
// exactly `columnWidth` bytes.
std::string column (const std::vector<std::string>& items, int width, std::size_t columnWidth)
{
    std::ostringstream out;
    // Four items of width 4 fill a 16-byte column exactly. A fifth item would be cut off by the
    // resize.
    out << std::left;
    for (const auto& item : items)
        out << std::setw (width) << item;
    for (auto i = items.size(); i < 4; ++i)
        out << std::setw (width) << "";
    auto text = out.str();
    text.resize (columnWidth, ' ');
    return text;
}
} // namespace

std::string qualitySymbolJazz (const std::string& code)
{
    // This code's symbol is built here rather than asked of the core.
    if (code == "augmaj7")
        return std::string ("+") + kWhiteTriangle + "7";

    const auto quality = knownQuality (code);
    // Unknown codes come back unchanged, as in qualitySpelled.
    if (! quality)
        return code;
    return formatSymbol (*quality, 1, MUP_SYMBOL_WHITE_TRIANGLE);
}

std::string getQualityDisplay (const std::string& code, bool jazz)
{
    return jazz ? qualitySymbolJazz (code) : qualitySymbol (code);
}

std::string qualitySpelled (const std::string& code)
{
    const auto quality = knownQuality (code);
    if (! quality)
        return code;

    char buffer[40] = {};
    mup_quality_get_spelled_name_ex (*quality, buffer, sizeof (buffer), 0);
    std::string text = buffer;

    // Each whole-word "major" or "Major" becomes "Major", and each whole-word "Minor" becomes
    // "minor". Letters inside a longer word, as in "majorly", are left alone. After a match the
    // scan skips past the five letters.
    constexpr std::size_t kWordLength = 5;
    std::size_t pos = 0;
    while (pos < text.size())
    {
        if (pos + kWordLength <= text.size() && isWholeWordAt (text, pos, kWordLength))
        {
            const auto word = text.substr (pos, kWordLength);
            if (word == "major" || word == "Major")
            {
                text.replace (pos, kWordLength, "Major");
                pos += kWordLength;
                continue;
            }
            if (word == "Minor")
            {
                text.replace (pos, kWordLength, "minor");
                pos += kWordLength;
                continue;
            }
        }
        ++pos;
    }
    return text;
}

std::string midiToNoteName (int note)
{
    char buffer[6] = {};
    // Black keys are named with sharps.
    mup_midi_to_note_name (note, MUP_ACCIDENTAL_SHARP, buffer, sizeof (buffer));
    return buffer;
}

std::optional<int> subMidi (int rootPc, const std::vector<int>& notes, bool enabled, std::optional<int> fixedOctave)
{
    // A disabled sub or an empty chord gives no sub note, even when a fixed octave is set.
    if (! enabled || notes.empty())
        return std::nullopt;

    // 64-bit arithmetic: any int argument gives a defined answer.
    long long note = 0;
    if (fixedOctave)
    {
        // The pitch class is normalised into 0..11, so a negative rootPc still lands in range.
        // rootPc 2 with octave 3 gives 2 + 12 * 4 = 50.
        const long long pc = ((rootPc % 12) + 12) % 12;
        note = pc + 12LL * ((long long) *fixedOctave + 1);
    }
    else
    {
        const long long lowest = *std::min_element (notes.begin(), notes.end());
        // The sub is the root-class note strictly below the lowest chord note. rootPc 0 with
        // lowest 60 gives below 59, octaves 4, note 48; lowest 48 gives 36.
        const long long below = lowest - 1 - rootPc;
        // Floor division toward minus infinity.
        const long long octaves = below >= 0 ? below / 12 : -((-below + 11) / 12);
        note = rootPc + 12 * octaves;
    }

    if (note < 0 || note > 127)
        return std::nullopt;
    return (int) note;
}

std::vector<int> playbackMidisWithSub (int rootPc, const std::vector<int>& notes, bool enabled,
                                       std::optional<int> fixedOctave)
{
    auto result = notes;
    // The sub note leads the result; otherwise the notes come back as given.
    if (const auto sub = subMidi (rootPc, notes, enabled, fixedOctave))
        result.insert (result.begin(), *sub);
    return result;
}

std::string fmtEvent (const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                      const std::vector<std::string>& list1, const std::vector<std::string>& list2,
                      const std::string& sub)
{
    std::ostringstream out;
    // Two spaces separate fields padded to fixed widths, and longer text pushes the rest right.
    // The lists always take exactly 16 and 20 bytes, and an empty sub prints as "--".
    out << std::left
        << std::setw (11) << a << "  "
        << std::setw (6) << b << "  "
        << std::setw (10) << c << "  "
        << std::setw (7) << d << "  "
        << column (list1, 4, 16) << "  "
        << column (list2, 5, 20) << "  "
        << "sub:" << (sub.empty() ? std::string ("--") : sub);
    return out.str();
}

void logProgressionRow (int row, const std::vector<ProgCell>& cells, int perRow, std::ostream& out)
{
    std::ostringstream line;
    line << "[row " << row << "]  ";

    // A negative row names no cells (its indices would lie before the first cell).
    const long long first = (long long) row * perRow;
    bool firstEntry = true;
    for (long long k = 0; row >= 0 && k < perRow; ++k)
    {
        const long long i = first + k;
        if (i >= (long long) cells.size())
            break;
        const auto& cell = cells[(std::size_t) i];

        // Cell 4 holding root C with quality M gives "4:C", padded to 9 bytes so the entries line
        // up; longer entries are kept whole.
        std::string entry = std::to_string (i) + ":";
        if (cell.isEmpty())
            entry += "--";
        else
            entry += cell.root + (cell.quality == "M" ? std::string() : cell.quality);
        if (entry.size() < 9)
            entry.resize (9, ' ');

        if (! firstEntry)
            line << ' ';
        firstEntry = false;
        line << entry;
    }
    out << line.str() << '\n';
    // Flushed on every row, so each line reaches the stream at once.
    out.flush();
}

} // namespace mup
