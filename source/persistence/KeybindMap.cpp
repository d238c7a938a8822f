// The key-binding table, its file and its display texts.
#include "persistence/KeybindMap.h"

#include "persistence/DataFileGuard.h"
#include "persistence/Json.h"
#include "persistence/Prefs.h"
#include "persistence/Utf8.h"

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

using BindingPairs = std::vector<std::pair<std::string, std::string>>;

// The (action id, key description) pairs of a keybinds.json text in file order; nothing unless
// the whole text is one well-formed JSON object whose values are all texts.
std::optional<BindingPairs> bindingPairs (std::string_view text)
{
    text = withoutUtf8ByteOrderMark (text);

    JsonValue document;
    if (! JsonParser (text).parse (document) || document.type != JsonValue::Type::Object)
        return std::nullopt;

    BindingPairs pairs;
    for (const auto& [id, value] : document.members)
    {
        if (value.type != JsonValue::Type::String)
            return std::nullopt;
        pairs.emplace_back (id, value.stringValue);
    }
    return pairs;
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
    if (e == nullptr || e->currentKey == key)
        return;
    e->currentKey = key;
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
    if (description.equalsIgnoreCase ("cursor left"))
        return juce::String::charToString ((juce::juce_wchar) 0x2190);
    if (description.equalsIgnoreCase ("cursor right"))
        return juce::String::charToString ((juce::juce_wchar) 0x2192);
    if (description.equalsIgnoreCase ("cursor up"))
        return juce::String::charToString ((juce::juce_wchar) 0x2191);
    if (description.equalsIgnoreCase ("cursor down"))
        return juce::String::charToString ((juce::juce_wchar) 0x2193);
    if (description.equalsIgnoreCase ("spacebar"))
        return "Space";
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
    const auto path = keybindsFilePath();
    const auto file = readDataFile (path, kMaxKeybindsFileBytes);
    if (file.status == DataFileRead::Status::Read)
        noteDataFileContent (path, applyBindings (file.bytes), file.bytes);
}

bool KeybindMap::applyBindings (const std::string& text)
{
    // A file is applied whole or not at all: a pair read past a missing comma or colon would be
    // read as something else, and the next save would write that over the file. The reader takes
    // only UTF-8, which the framework's decoding and key-description parsing rely on (they read
    // past the end of anything else).
    const auto pairs = bindingPairs (text);
    if (! pairs)
        return false;

    for (const auto& [id, description] : *pairs)
    {
        const auto key = juce::KeyPress::createFromDescription (juce::String::fromUTF8 (description.data(), (int) description.size()));
        if (key.isValid())
            if (auto* e = findMutable (id))
                e->currentKey = key;
    }
    return true;
}

bool KeybindMap::saveToFile (std::string* failure) const
{
    std::string out = "{\n";
    bool first = true;
    for (const auto& e : table)
    {
        if (! first)
            out += ",\n";
        first = false;
        out += "  \"" + e.id + "\": \"" + storedDescription (e.currentKey).toStdString() + "\"";
    }
    out += "\n}\n";
    std::string reason;
    return writeDataFile (keybindsFilePath(), out, failure != nullptr ? failure : &reason);
}

void KeybindMap::migrateLegacyDefaults()
{
    for (const auto& legacy : legacyDefaults())
        if (auto* e = findMutable (legacy.id); e != nullptr && e->currentKey == legacy.oldKey)
            e->currentKey = e->defaultKey;
}

} // namespace mup
