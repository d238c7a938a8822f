// The key-binding table, its file and its display texts.
#include "persistence/KeybindMap.h"

#include "persistence/DataFileGuard.h"
#include "persistence/FrameworkJson.h"
#include "persistence/Prefs.h"
#include "persistence/Utf8.h"

#include <algorithm>
#include <cstring>
#include <locale>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace mup
{
namespace
{
// 29 short lines; anything this large is damage, and reading it would stall start-up.
constexpr std::size_t kMaxKeybindsFileBytes = 64 << 10;

// The pair every save writes first. Its id is no action's, so every reader, earlier versions' too,
// skips it; its text is the file's format. From format 2 on, a key in the file is one the user
// chose, even where it was an earlier version's default: such a file is not migrated.
constexpr const char* kFormatId = "keybinds_format";
constexpr const char* kFormat = "2";

// Whether a format text is a whole number of 2 or more: a file that a later version wrote is not
// migrated either.
bool keepsChosenKeys (const juce::String& format)
{
    if (format.isEmpty() || ! format.containsOnly ("0123456789"))
        return false;
    const auto digits = format.trimCharactersAtStart ("0");
    return digits.length() > 1 || (digits.length() == 1 && digits[0] >= '2');
}

juce::KeyPress plainKey (int keyCode)
{
    return juce::KeyPress (keyCode, juce::ModifierKeys::noModifiers, 0);
}

juce::KeyPress commandKey (int keyCode)
{
    return juce::KeyPress (keyCode, juce::ModifierKeys::commandModifier, 0);
}

KeybindEntry entry (const char* id, const char* category, const char* description, bool editable, juce::KeyPress key)
{
    return { id, category, {}, description, editable, key, key };
}

std::vector<KeybindEntry> defaultTable()
{
    using K = juce::KeyPress;
    return {
        entry ("tab_chords", "Global", "Switch to Scale tab", false, commandKey ('1')),
        entry ("tab_progression", "Global", "Switch to Palette tab", false, commandKey ('2')),
        entry ("tab_synth", "Global", "Switch to Sound tab", false, commandKey ('3')),
        entry ("tab_midi", "Global", "Switch to MIDI tab", false, commandKey ('4')),
        entry ("tab_humanize", "Global", "Switch to Humanize tab", false, commandKey ('5')),
        entry ("tab_settings", "Global", "Switch to Settings tab", false, commandKey ('6')),
        entry ("tab_info", "Global", "Switch to About tab", false, commandKey ('7')),
        entry ("tab_fx", "Global", "Switch to FX tab", false, commandKey ('8')),
        entry ("mute", "Global", "Toggle Mute", true, plainKey (K::escapeKey)),
        entry ("cycle_theme", "Global", "Cycle theme", true, plainKey ('R')),
        entry ("jazz_symbols", "Global", "Toggle Jazz Symbols", true, plainKey ('Z')),
        entry ("legato", "Global", "Toggle Legato", true, plainKey ('B')),
        entry ("toggle_accidental", "Global", "Toggle accidental spelling (\u266d / \u266f)", true, plainKey ('X')),
        entry ("play", "Chords", "Play chord", true, plainKey (K::spaceKey)),
        entry ("prev_key", "Chords", "Previous key", true, plainKey ('[')),
        entry ("next_key", "Chords", "Next key", true, plainKey (']')),
        entry ("prev_scale", "Chords", "Previous scale", true, plainKey ('-')),
        entry ("next_scale", "Chords", "Next scale", true, plainKey ('=')),
        entry ("inversion_up", "Chords", "Inversion up", true, plainKey (K::rightKey)),
        entry ("inversion_down", "Chords", "Inversion down", true, plainKey (K::leftKey)),
        entry ("octave_down", "Chords", "Octave down", true, plainKey (K::downKey)),
        entry ("octave_up", "Chords", "Octave up", true, plainKey (K::upKey)),
        entry ("cycle_voicing", "Chords", "Cycle voicing", true, plainKey ('V')),
        entry ("show_note_names", "Chords", "Toggle note names", true, plainKey ('N')),
        entry ("scale_fret12", "Chords", "Scale visible on fret 12", true, plainKey ('I')),
        entry ("handedness", "Chords", "Toggle fretboard handedness", true, plainKey ('M')),
        entry ("fret_diagram", "Chords", "Toggle fret diagram", true, plainKey ('/')),
        entry ("lock_chord", "Chords", "Lock chord voicing", true, plainKey ('C')),
        entry ("portamento", "Synth", "Toggle Portamento (Glide)", true, plainKey ('Q')),
    };
}

struct LegacyDefault
{
    const char* id;
    juce::KeyPress oldKey;
};

// Keys that earlier versions shipped as defaults, in the order they are tested.
std::vector<LegacyDefault> legacyDefaults()
{
    using K = juce::KeyPress;
    return {
        { "tab_synth", commandKey ('5') },
        { "tab_midi", commandKey ('3') },
        { "tab_settings", commandKey ('4') },
        { "next_scale", plainKey ('S') },
        { "inversion_up", plainKey ('I') },
        { "next_scale", plainKey (K::downKey) },
        { "prev_scale", plainKey (K::upKey) },
        { "octave_down", plainKey (',') },
        { "octave_up", plainKey ('.') },
        { "next_key", plainKey ('K') },
        { "next_scale", plainKey ('.') },
        { "prev_scale", plainKey (',') },
        { "scale_fret12", plainKey ('F') },
        { "scale_fret12", plainKey ('\\') },
        { "scale_fret12", plainKey (';') },
        { "fret_diagram", plainKey ('O') },
    };
}

// The framework's modifier words, in the order its descriptions list them.
juce::String modifierPrefix (juce::ModifierKeys mods)
{
    juce::String prefix;
    if (mods.isCtrlDown())
        prefix << "ctrl + ";
    if (mods.isShiftDown())
        prefix << "shift + ";
#if JUCE_MAC || JUCE_IOS
    if (mods.isAltDown())
        prefix << "option + ";
    if (mods.isCommandDown())
        prefix << "command + ";
#else
    if (mods.isAltDown())
        prefix << "alt + ";
#endif
    return prefix;
}

// The framework reads the media keys by name but describes them as nothing where their key codes
// are negative (Linux).
juce::String mediaKeyName (int keyCode)
{
    using K = juce::KeyPress;
    if (keyCode == K::playKey)
        return "play";
    if (keyCode == K::stopKey)
        return "stop";
    if (keyCode == K::fastForwardKey)
        return "fast forward";
    if (keyCode == K::rewindKey)
        return "rewind";
    return {};
}

// The framework's description of a key, with the media keys named as the framework reads them.
juce::String describe (const juce::KeyPress& key)
{
    if (key.getKeyCode() < 0)
    {
        const auto name = mediaKeyName (key.getKeyCode());
        return name.isEmpty() ? juce::String() : modifierPrefix (key.getModifiers()) + name;
    }
    return key.getTextDescription();
}

// The file is read by a scanner without escapes, so a key whose own character is a double quote,
// a backslash or a control character is stored in the framework's hexadecimal form ("#22"),
// which reads back as the same key and keeps the file valid JSON. So is any other key whose
// framework description reads back as a different key (number-pad delete reads as delete).
juce::String storedDescription (const juce::KeyPress& key)
{
    if (key.getKeyCode() == 0)
        return {};
    auto description = describe (key);
    if (description.isEmpty() || key.getKeyCode() < 0)
        return description;
    const auto last = description.getLastCharacter();
    if (last == '"' || last == '\\' || last < 0x20 || last == 0x7f)
        description = description.dropLastCharacters (1) + "#" + juce::String::toHexString (key.getKeyCode());
    else if (juce::KeyPress::createFromDescription (description) != key)
        description = modifierPrefix (key.getModifiers()) + "#" + juce::String::toHexString (key.getKeyCode());
    return description;
}

// The keys that the key editor and the key hints show under a name of their own instead of the
// framework's description of them, which is given first.
struct ShownName
{
    const char* description;
    const char* shown; // UTF-8
};

constexpr ShownName kShownNames[] = {
    { "cursor left", "\u2190" },
    { "cursor right", "\u2192" },
    { "cursor up", "\u2191" },
    { "cursor down", "\u2193" },
    { "spacebar", "Space" },
};

// The modifier words writers put before a key's name, in their order, on every system: a file
// written on one system may be read on another.
constexpr const char* kWrittenModifiers[] = { "ctrl + ", "shift + ", "alt + ", "option + ", "command + " };

// The key that a description read from keybinds.json names: the key a writer writes it for (the
// framework's description, which earlier versions and writers that escape nothing wrote, or this
// program's stored form; letter case aside, as the framework reads either, and with any system's
// modifier words), or else the key that the key editor shows it for ("Space", an arrow). Nothing
// for any other text: the framework would take its last character for the key ("Space" for E,
// "Esc" for C, "\P" for P) and the next save would write that key. An empty description is an
// action without a key.
std::optional<juce::KeyPress> keyNamedBy (const juce::String& description)
{
    if (description.isEmpty())
        return juce::KeyPress();

    const auto read = juce::KeyPress::createFromDescription (description);
    auto name = description;
    for (const auto* word : kWrittenModifiers)
        if (name.startsWithIgnoreCase (word))
            name = name.substring ((int) std::strlen (word));

    // The framework's reading comes first, so that a text the writer writes always names the key it
    // was written for; then number-pad delete, whose description the framework reads as delete, and
    // the keys shown under a name of their own.
    std::vector<int> candidates { read.getKeyCode(), juce::KeyPress::numberPadDelete };
    for (const auto& shown : kShownNames)
        candidates.push_back (juce::KeyPress::createFromDescription (shown.description).getKeyCode());

    for (const int code : candidates)
    {
        if (code == 0)
            continue;
        const juce::KeyPress plain (code);
        const juce::KeyPress key (code, read.getModifiers(), 0);
        if (name.equalsIgnoreCase (describe (plain)) || name.equalsIgnoreCase (storedDescription (plain))
            || description.equalsIgnoreCase (KeybindMap::keyDescription (key)))
            return key;
        // The writer's hexadecimal form names its key exactly, whatever the key: it stands for any
        // key whose description reads back as another one, which can depend on the modifiers ('/'
        // typed with shift is described as '/' alone, and so written "shift + #2f").
        if (code == read.getKeyCode() && name.equalsIgnoreCase ("#" + juce::String::toHexString (code)))
            return key;
    }
    return std::nullopt;
}

// A key as keybinds.json keeps it: what a save and the next start make of it. The file keeps no
// typed character, and the framework describes any key that types '/' as "/" alone, whatever its
// modifiers, so a key kept as typed would show otherwise until the next start.
juce::KeyPress storedKey (const juce::KeyPress& key)
{
    return keyNamedBy (storedDescription (key)).value_or (juce::KeyPress (key.getKeyCode(), key.getModifiers(), 0));
}

// The (action id, key) pairs of a keybinds.json text in file order, as far as it reads.
struct BindingsRead
{
    std::vector<std::pair<std::string, juce::KeyPress>> pairs;
    std::size_t damagedAt = std::string_view::npos; // where a text without escapes departs from its shape
    std::vector<std::string> unnamed;               // ids whose description in a JSON text names no key
    juce::String format;                            // the format pair's text; empty without one
};

// A file that reads as JSON, with the leniencies of the other data files (a comma before a closing
// brace, vertical tab and form feed between tokens), reads as JSON: that is what this program
// writes and what a hand edit with escapes ("\\" for the backslash, "\u2190") is. Every pair of
// it is read; one whose description names no key is left out and noted. Nothing unless the whole
// text is one object whose values are all texts.
std::optional<BindingsRead> jsonBindings (std::string_view text)
{
    const auto document = parseJsonGuarded (text);
    auto* object = document.getDynamicObject();
    if (object == nullptr)
        return std::nullopt;

    BindingsRead result;
    for (const auto& property : object->getProperties())
    {
        if (! property.value.isString())
            return std::nullopt;
        auto id = property.name.toString().toStdString();
        if (id == kFormatId)
        {
            result.format = property.value.toString();
            continue;
        }
        if (const auto key = keyNamedBy (property.value.toString()))
            result.pairs.emplace_back (std::move (id), *key);
        else
            result.unnamed.push_back (std::move (id));
    }
    return result;
}

// The white space of the files written by earlier versions: JSON's four bytes and also vertical tab
// and form feed.
bool isFileSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Earlier versions wrote the file without escaping anything: a key or a description is everything
// up to the next double quote, so "\" is the backslash key, and the double-quote key itself is
// written as its character between quotes ("""; "shift + """ with a modifier). Such a file is not
// JSON. It is read as far as it keeps that shape; where it departs from it (a missing colon or
// comma, a doubled comma, text after the closing brace, a cut, a description that names no key) the
// pairs before that spot are read and the reading stops, so no pair is ever read out of step, a
// key taking the next pair's description, and no key is read as another. Text that is not UTF-8
// ends the reading in the same way: the framework's decoding and key-description parsing rely on
// it (they read past the end of anything else).
class UnescapedBindingsReader
{
public:
    explicit UnescapedBindingsReader (std::string_view textToRead)
        : text (textToRead)
    {}

    BindingsRead read()
    {
        skipSpace();
        if (pos == text.size())
            return std::move (result);
        if (text[pos] != '{')
            return damagedAt (pos);
        ++pos;

        for (;;)
        {
            skipSpace();
            const auto pairStart = pos;
            if (pos < text.size() && text[pos] == '}')
            {
                ++pos;
                break;
            }
            const auto id = quoted (false);
            if (! id)
                return damagedAt (pairStart);
            skipSpace();
            if (pos == text.size() || text[pos] != ':')
                return damagedAt (pairStart);
            ++pos;
            skipSpace();
            const auto description = quoted (true);
            if (! description)
                return damagedAt (pairStart);
            const auto value = juce::String::fromUTF8 (description->data(), (int) description->size());
            if (*id == kFormatId)
            {
                result.format = value;
            }
            else
            {
                const auto key = keyNamedBy (value);
                if (! key)
                    return damagedAt (pairStart);
                result.pairs.emplace_back (*id, *key);
            }

            skipSpace();
            if (pos < text.size() && text[pos] == ',')
            {
                ++pos;
                continue;
            }
            if (pos < text.size() && text[pos] == '}')
            {
                ++pos;
                break;
            }
            return damagedAt (pos);
        }

        skipSpace();
        if (pos != text.size())
            return damagedAt (pos);
        return std::move (result);
    }

private:
    void skipSpace()
    {
        while (pos < text.size() && isFileSpace (text[pos]))
            ++pos;
    }

    BindingsRead damagedAt (std::size_t at)
    {
        result.damagedAt = at;
        return std::move (result);
    }

    std::optional<std::string> quoted (bool isDescription)
    {
        if (pos == text.size() || text[pos] != '"')
            return std::nullopt;
        const auto start = pos + 1;
        const auto close = text.find ('"', start);
        if (close == std::string_view::npos)
            return std::nullopt;
        auto length = close - start;
        pos = close + 1;

        // A quote right after the closing one is the double-quote key's own character, when what
        // comes before it is nothing or a modifier ("shift + ").
        const auto before = text.substr (start, length);
        if (isDescription && pos < text.size() && text[pos] == '"' && (before.empty() || before.ends_with ("+ ")))
        {
            ++length;
            ++pos;
        }
        const auto token = text.substr (start, length);
        if (! isValidUtf8 (token))
            return std::nullopt;
        return std::string (token);
    }

    std::string_view text;
    std::size_t pos = 0;
    BindingsRead result;
};

BindingsRead readBindings (std::string_view text)
{
    text = withoutUtf8ByteOrderMark (text);
    if (auto read = jsonBindings (text))
        return std::move (*read);
    return UnescapedBindingsReader (text).read();
}

// Lower case in every alphabet. The C library's own case mapping follows the process's locale,
// which is plain "C" (ASCII only) in the application, so a Unicode locale is asked by name.
juce::juce_wchar lowerCase (juce::juce_wchar c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
    static const std::locale unicode = [] {
        for (const char* name : { "C.UTF-8", "en_US.UTF-8", "UTF-8" })
        {
            try
            {
                return std::locale (name);
            }
            catch (const std::runtime_error&)
            {
            }
        }
        return std::locale::classic();
    }();
    return (juce::juce_wchar) std::use_facet<std::ctype<wchar_t>> (unicode).tolower ((wchar_t) c);
}

} // namespace

KeybindMap::KeybindMap()
    : table (defaultTable())
{
    loadFromFile();
    migrateLegacyDefaults();
}

KeybindMap& KeybindMap::instance()
{
    static KeybindMap map;
    return map;
}

const KeybindEntry* KeybindMap::findEntry (const std::string& actionId) const
{
    for (const auto& e : table)
        if (e.id == actionId)
            return &e;
    return nullptr;
}

KeybindEntry* KeybindMap::findMutable (const std::string& actionId)
{
    return const_cast<KeybindEntry*> (std::as_const (*this).findEntry (actionId));
}

bool KeybindMap::sameKey (const juce::KeyPress& pressed, const juce::KeyPress& bound)
{
    if (! pressed.isValid() || ! bound.isValid())
        return false;
    const auto keyboardModifiers = [] (const juce::KeyPress& k) {
        return k.getModifiers().getRawFlags() & juce::ModifierKeys::allKeyboardModifiers;
    };
    if (keyboardModifiers (pressed) != keyboardModifiers (bound))
        return false;
    const int a = pressed.getKeyCode();
    const int b = bound.getKeyCode();
    if (a == b)
        return true;
    // Only character codes have a case; the codes of function, cursor and media keys lie outside
    // the character range.
    const auto isCharacter = [] (int code) { return code > 0 && code <= 0x10ffff; };
    return isCharacter (a) && isCharacter (b) && lowerCase ((juce::juce_wchar) a) == lowerCase ((juce::juce_wchar) b);
}

bool KeybindMap::matches (const juce::KeyPress& pressed, const std::string& actionId) const
{
    const auto* e = findEntry (actionId);
    return e != nullptr && sameKey (pressed, e->currentKey);
}

juce::KeyPress KeybindMap::get (const std::string& actionId) const
{
    const auto* e = findEntry (actionId);
    return e != nullptr ? e->currentKey : juce::KeyPress();
}

void KeybindMap::set (const std::string& actionId, const juce::KeyPress& key)
{
    auto* e = findMutable (actionId);
    if (e == nullptr)
        return;
    const auto stored = storedKey (key);
    if (e->currentKey == stored)
        return;
    e->currentKey = stored;
    sendChangeMessage();
}

void KeybindMap::resetAll()
{
    for (auto& e : table)
        e.currentKey = e.defaultKey;
    sendChangeMessage();
}

juce::String KeybindMap::keyDescription (const juce::KeyPress& key)
{
    if (key.getKeyCode() == 0)
        return "-";

    const auto description = describe (key);
    for (const auto& name : kShownNames)
        if (description.equalsIgnoreCase (name.description))
            return juce::String::fromUTF8 (name.shown);
    return description;
}

juce::String KeybindMap::keyDisplay (const std::string& actionId) const
{
    const auto* e = findEntry (actionId);
    return e != nullptr ? keyDescription (e->currentKey) : juce::String ("-");
}

juce::String KeybindMap::keyHintSuffix (const std::string& actionId) const
{
    const auto* e = findEntry (actionId);
    if (e == nullptr || e->currentKey.getKeyCode() == 0)
        return {};
    return " [" + keyDescription (e->currentKey) + "]";
}

juce::String KeybindMap::keyHintSuffix (const std::string& firstActionId, const std::string& secondActionId) const
{
    // An unknown id gives an empty key, whose description is "-".
    return " [" + keyDescription (get (firstActionId)) + " " + keyDescription (get (secondActionId)) + "]";
}

std::string KeybindMap::keybindsFilePath()
{
    return dataFilePath ("keybinds.json");
}

void KeybindMap::loadFromFile()
{
    fileKeepsChosenKeys = false;
    const auto path = keybindsFilePath();
    const auto file = readDataFile (path, kMaxKeybindsFileBytes);
    if (file.status != DataFileRead::Status::Read)
        return;
    std::string inUse;
    const bool whole = applyBindings (file.bytes, inUse);
    noteDataFileContent (path, whole, file.bytes, inUse);
}

bool KeybindMap::applyBindings (const std::string& text, std::string& inUse)
{
    const auto read = readBindings (text);
    // Also from a damaged file: the keys read from it were saved in that format.
    fileKeepsChosenKeys = keepsChosenKeys (read.format);
    std::vector<bool> applied (table.size(), false);
    for (const auto& [id, key] : read.pairs)
    {
        if (auto* e = findMutable (id); e != nullptr && key.isValid())
        {
            e->currentKey = key;
            applied[(std::size_t) (e - table.data())] = true;
        }
    }

    const auto namesOf = [] (const std::vector<const KeybindEntry*>& entries) {
        juce::String names;
        for (const auto* e : entries)
            names << (names.isEmpty() ? "" : ", ") << juce::String::fromUTF8 (e->description.c_str()) << " ("
                  << keyDescription (e->defaultKey) << ")";
        return names.toStdString();
    };

    if (read.damagedAt == std::string_view::npos)
    {
        // Read whole as JSON: only the actions whose key it does not name are lost. An action this
        // version does not know is left out whatever its key.
        std::vector<const KeybindEntry*> unnamed;
        for (const auto& id : read.unnamed)
            if (const auto* e = findEntry (id); e != nullptr)
                unnamed.push_back (e);
        if (unnamed.empty())
            return true;
        inUse = "The key bindings file gives these key bindings a key that MUP Chords does not know, so they are back "
                "at their defaults: "
                + namesOf (unnamed) + ". The other key bindings in it are in use.";
        return false;
    }

    // Which keys stopped working: the actions named past the damaged spot that were not read
    // before it, or, when nothing there can be made out, every action the file did not set.
    const auto rest = withoutUtf8ByteOrderMark (text).substr (read.damagedAt);
    std::vector<const KeybindEntry*> lost;
    for (std::size_t i = 0; i < table.size(); ++i)
        if (! applied[i] && rest.find ("\"" + table[i].id + "\"") != std::string_view::npos)
            lost.push_back (&table[i]);
    if (lost.empty())
        for (std::size_t i = 0; i < table.size(); ++i)
            if (! applied[i])
                lost.push_back (&table[i]);

    if (std::find (applied.begin(), applied.end(), true) == applied.end())
        inUse = "The key bindings file could not be read, so every key binding is back at its default.";
    else if (lost.empty())
        inUse = "The key bindings file is damaged after its key bindings; every key binding in it was read and is "
                "in use.";
    else
        inUse = "The key bindings file is damaged, so these key bindings could not be read from it and are back at "
                "their defaults: "
                + namesOf (lost) + ". The key bindings read before the damaged spot are in use.";
    return false;
}

bool KeybindMap::saveToFile (std::string* failure) const
{
    // The format first, where a file cut short still keeps it.
    std::string out = "{\n  \"" + std::string (kFormatId) + "\": \"" + kFormat + "\"";
    for (const auto& e : table)
        out += ",\n  \"" + e.id + "\": \"" + storedDescription (e.currentKey).toStdString() + "\"";
    out += "\n}\n";
    std::string reason;
    return writeDataFile (keybindsFilePath(), out, failure != nullptr ? failure : &reason);
}

void KeybindMap::migrateLegacyDefaults()
{
    if (fileKeepsChosenKeys)
        return;
    for (const auto& legacy : legacyDefaults())
        if (auto* e = findMutable (legacy.id); e != nullptr && e->currentKey == legacy.oldKey)
            e->currentKey = e->defaultKey;
}

} // namespace mup
