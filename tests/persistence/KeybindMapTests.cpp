// The key-binding table: default keys, the keybinds.json reader and writer, migration of old
// default keys, display texts and change broadcasts.
#include "JuceTestSupport.h"
#include "TestFiles.h"
#include "persistence/AtomicFile.h"
#include "persistence/DataFileGuard.h"
#include "persistence/Json.h"
#include "persistence/KeybindMap.h"
#include "persistence/RecordedFileReports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using juce::KeyPress;
using juce::ModifierKeys;
using mup::KeybindMap;
using mup::test::readFile;
using mup::test::writeFile;

namespace
{
#if JUCE_MAC
// The text the framework puts before a key held with the command modifier, used to build the
// expected descriptions of the tab actions.
const std::string kCommand = "command + ";
#else
const std::string kCommand = "ctrl + "; // the framework writes the command modifier as ctrl here
#endif

// One row of the expected action table.
struct DefaultKey
{
    const char* id;
    const char* category;
    bool editable;
    std::string written; // the key's description in keybinds.json
};

// Order matters: the tests compare this table with entries() index by index, and the saved file
// lists actions in the same order. The eight tab actions are the only ones with the command
// modifier and the only ones not editable.
const DefaultKey kDefaults[] = {
    { "tab_chords", "Global", false, kCommand + "1" },
    { "tab_progression", "Global", false, kCommand + "2" },
    { "tab_synth", "Global", false, kCommand + "3" },
    { "tab_midi", "Global", false, kCommand + "4" },
    { "tab_humanize", "Global", false, kCommand + "5" },
    { "tab_settings", "Global", false, kCommand + "6" },
    { "tab_info", "Global", false, kCommand + "7" },
    { "tab_fx", "Global", false, kCommand + "8" },
    { "mute", "Global", true, "escape" },
    { "cycle_theme", "Global", true, "R" },
    { "jazz_symbols", "Global", true, "Z" },
    { "legato", "Global", true, "B" },
    { "toggle_accidental", "Global", true, "X" },
    { "play", "Chords", true, "spacebar" },
    { "prev_key", "Chords", true, "[" },
    { "next_key", "Chords", true, "]" },
    { "prev_scale", "Chords", true, "-" },
    { "next_scale", "Chords", true, "=" },
    { "inversion_up", "Chords", true, "cursor right" },
    { "inversion_down", "Chords", true, "cursor left" },
    { "octave_down", "Chords", true, "cursor down" },
    { "octave_up", "Chords", true, "cursor up" },
    { "cycle_voicing", "Chords", true, "V" },
    { "show_note_names", "Chords", true, "N" },
    { "scale_fret12", "Chords", true, "I" },
    { "handedness", "Chords", true, "M" },
    { "fret_diagram", "Chords", true, "/" },
    { "lock_chord", "Chords", true, "C" },
    { "portamento", "Synth", true, "Q" },
};

// Counts change callbacks. The broadcasts come through the message loop, so tests pump messages
// before reading count.
struct ChangeCounter : juce::ChangeListener
{
    int count = 0;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
};

// Every test starts from the prefs fixture's setup with every action at its default. The map is a
// single shared instance that would otherwise carry bindings from one test into the next.
class Keybinds : public mup::test::PrefsFixture
{
protected:
    void SetUp() override
    {
        PrefsFixture::SetUp();
        map().resetAll();
    }

    static KeybindMap& map() { return KeybindMap::instance(); }

    fs::path keybindsFile() const { return dataFolder() / "keybinds.json"; }

    // What start-up does with a file: defaults, then the file, then the migration.
    void startWithFile (const std::string& text)
    {
        // The file is written first, and resetAll then leaves only defaults before loadFromFile
        // lays the file's bindings over them. migrateLegacyDefaults runs last, so it sees the keys
        // the file gave.
        writeFile (keybindsFile(), text);
        map().resetAll();
        map().loadFromFile();
        map().migrateLegacyDefaults();
    }

    // What the next start makes of the file as it is.
    static void restart()
    {
        // Unlike startWithFile it leaves the file on disk as it is, so a test can check what a
        // later start makes of a file the map saved itself.
        map().resetAll();
        map().loadFromFile();
        map().migrateLegacyDefaults();
    }

    // Builds an expected key through the framework's own description reader.
    static KeyPress key (const std::string& description) { return KeyPress::createFromDescription (description); }

    // Passes when every action not named in changed still has its default key. A name in changed
    // that matches no action is simply never matched.
    void expectDefaultsExcept (std::initializer_list<const char*> changed)
    {
        for (const auto& e : map().entries())
        {
            if (std::find_if (changed.begin(), changed.end(), [&] (const char* id) { return e.id == id; }) != changed.end())
                continue;
            EXPECT_EQ (e.currentKey, e.defaultKey) << e.id;
        }
    }
};

//==============================================================================
TEST_F (Keybinds, TheTwentyNineActionsWithTheirDefaultKeys)
{
    const auto& entries = map().entries();
    // The map holds exactly as many actions as kDefaults, checked before indexing both side by
    // side.
    ASSERT_EQ (entries.size(), std::size (kDefaults));
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const auto& e = entries[i];
        const auto& expected = kDefaults[i];
        SCOPED_TRACE (expected.id);
        EXPECT_EQ (e.id, expected.id);
        EXPECT_EQ (e.category, expected.category);
        EXPECT_EQ (e.editable, expected.editable);
        EXPECT_TRUE (e.group.empty());
        EXPECT_FALSE (e.description.empty());
        // The saved text of each default is the framework's description of it, and no default
        // carries a text character.
        EXPECT_EQ (e.defaultKey.getTextDescription().toStdString(), expected.written);
        EXPECT_EQ (e.defaultKey.getTextCharacter(), 0);
        // Command is held in a default exactly when the action is not editable.
        EXPECT_EQ (e.defaultKey.getModifiers().isCommandDown(), ! expected.editable);
        EXPECT_EQ (e.currentKey, e.defaultKey);
        EXPECT_EQ (map().get (expected.id), e.defaultKey);
        // findEntry returns a pointer into the same storage that entries() exposes, so the address
        // matches.
        EXPECT_EQ (map().findEntry (expected.id), &e);
    }
    EXPECT_EQ (map().findEntry ("toggle_accidental")->description, "Toggle accidental spelling (\u266d / \u266f)");
    EXPECT_EQ (map().findEntry ("portamento")->description, "Toggle Portamento (Glide)");
}

TEST_F (Keybinds, UnknownIdsHaveNoKey)
{
    EXPECT_EQ (map().get ("nope").getKeyCode(), 0);
    EXPECT_EQ (map().findEntry ("nope"), nullptr);
    EXPECT_EQ (map().keyDisplay ("nope"), "-");
    // Setting an unknown id changes no action.
    map().set ("nope", key ("P"));
    expectDefaultsExcept ({});
}

//==============================================================================
TEST_F (Keybinds, SavedDefaultsHaveTheFixedLayoutAndReadBackUnchanged)
{
    ASSERT_TRUE (map().saveToFile());
    // keybindsFilePath names keybinds.json in the fixture's data folder.
    EXPECT_EQ (KeybindMap::keybindsFilePath(), keybindsFile().string());

    // The file's format first, then every action in table order.
    std::string expected = "{\n  \"keybinds_format\": \"2\"";
    for (const auto& d : kDefaults)
        expected += std::string (",\n  \"") + d.id + "\": \"" + d.written + "\"";
    expected += "\n}\n";
    EXPECT_EQ (readFile (keybindsFile()), expected);

    // Loading and migrating the defaults just saved leaves every action where it was.
    map().loadFromFile();
    map().migrateLegacyDefaults();
    expectDefaultsExcept ({});
}

TEST_F (Keybinds, RebindingsSurviveSaveAndReload)
{
    // The set includes the double quote and backslash characters that JSON must escape, a function
    // key with two modifiers, command with a digit, a shifted arrow and a number-pad key.
    const struct
    {
        const char* id;
        KeyPress key;
    } bindings[] = {
        { "play", KeyPress ('"', ModifierKeys::shiftModifier, 0) },
        { "legato", KeyPress ('\\', ModifierKeys::noModifiers, 0) },
        { "mute", KeyPress ('"', ModifierKeys::noModifiers, 0) },
        { "cycle_theme", KeyPress (KeyPress::F5Key, ModifierKeys::altModifier | ModifierKeys::shiftModifier, 0) },
        { "tab_fx", KeyPress ('9', ModifierKeys::commandModifier, 0) },
        { "octave_up", KeyPress (KeyPress::upKey, ModifierKeys::shiftModifier, 0) },
        { "jazz_symbols", KeyPress (KeyPress::numberPad3, ModifierKeys::noModifiers, 0) },
    };
    for (const auto& b : bindings)
        map().set (b.id, b.key);
    ASSERT_TRUE (map().saveToFile());

    // Keys that the reader's scanner could not take as they are still leave valid JSON behind.
    const auto text = readFile (keybindsFile());
    mup::JsonValue document;
    mup::JsonParser parser (text);
    // The strict JSON parser accepts the saved file despite the quote and backslash keys.
    ASSERT_TRUE (parser.parse (document)) << text;
    // One member per action plus keybinds_format.
    EXPECT_EQ (document.members.size(), std::size (kDefaults) + 1) << "every action and the file's format";

    // resetAll first, so the bindings checked are the ones loaded from disk, not the ones still in
    // memory.
    map().resetAll();
    map().loadFromFile();
    map().migrateLegacyDefaults();
    for (const auto& b : bindings)
        EXPECT_EQ (map().get (b.id), b.key) << b.id << " stored as " << mup::jsonString (document, b.id, "?");
    expectDefaultsExcept ({ "play", "legato", "mute", "cycle_theme", "tab_fx", "octave_up", "jazz_symbols" });
}

/** Every key code: named keys, function and number-pad keys, every character up to U+017F and one
    beyond. */
std::vector<int> everyKeyCode()
{
    using K = KeyPress;
    // Named keys, including the media keys, come first. The function keys up to F35 and the
    // number-pad digits follow, then every code from 1 to 0x17f and one code beyond.
    std::vector<int> codes { K::spaceKey, K::returnKey, K::escapeKey, K::backspaceKey, K::leftKey,
                             K::rightKey, K::upKey, K::downKey, K::pageUpKey, K::pageDownKey,
                             K::homeKey, K::endKey, K::deleteKey, K::insertKey, K::tabKey,
                             K::playKey, K::stopKey, K::fastForwardKey, K::rewindKey,
                             K::numberPadAdd, K::numberPadSubtract, K::numberPadMultiply, K::numberPadDivide,
                             K::numberPadSeparator, K::numberPadDecimalPoint, K::numberPadEquals,
                             K::numberPadDelete };
    for (const int f : { K::F1Key, K::F2Key, K::F3Key, K::F4Key, K::F5Key, K::F6Key, K::F7Key, K::F8Key, K::F9Key,
                         K::F10Key, K::F11Key, K::F12Key, K::F13Key, K::F14Key, K::F15Key, K::F16Key, K::F17Key,
                         K::F18Key, K::F19Key, K::F20Key, K::F21Key, K::F22Key, K::F23Key, K::F24Key, K::F25Key,
                         K::F26Key, K::F27Key, K::F28Key, K::F29Key, K::F30Key, K::F31Key, K::F32Key, K::F33Key,
                         K::F34Key, K::F35Key })
        codes.push_back (f);
    for (int n = 0; n <= 9; ++n)
        codes.push_back (K::numberPad0 + n);
    for (int c = 1; c < 0x180; ++c) // every character the framework describes as itself, and beyond
        codes.push_back (c);
    codes.push_back (0x266d);
    return codes;
}

/** Every kind of key, each alone and with modifiers, without a text character. */
std::vector<KeyPress> everyKindOfKey()
{
    std::vector<KeyPress> keys;
    // Five modifier sets: none, shift, command, alt, and ctrl with shift and alt together. Every
    // code is paired with each set, so the list is five times the code list.
    for (const int mods : { 0, (int) ModifierKeys::shiftModifier, (int) ModifierKeys::commandModifier,
                            (int) ModifierKeys::altModifier,
                            (int) (ModifierKeys::ctrlModifier | ModifierKeys::shiftModifier | ModifierKeys::altModifier) })
        for (const int code : everyKeyCode())
            keys.emplace_back (code, ModifierKeys (mods), 0);
    return keys;
}

/** Every key as a keyboard event gives it to the key editor: with every set of modifiers, and with
    the character it types as its text character (the framework describes a key that types '/' as
    "/", whatever the modifiers). */
std::vector<KeyPress> everyKeyAsTyped()
{
    std::vector<KeyPress> keys;
    // Bits 0, 1 and 2 of mods select ctrl, shift and alt, giving all eight combinations; command
    // is not among them.
    for (int mods = 0; mods < 8; ++mods)
    {
        const auto modifiers = ModifierKeys ((mods & 1 ? ModifierKeys::ctrlModifier : 0) | (mods & 2 ? ModifierKeys::shiftModifier : 0)
                                             | (mods & 4 ? ModifierKeys::altModifier : 0));
        for (const int code : everyKeyCode())
        {
            keys.emplace_back (code, modifiers, 0);
            // Each code between 1 and 0xffff also appears a second time with itself as text
            // character, as a typed key would carry it.
            if (code > 0 && code < 0x10000)
                keys.emplace_back (code, modifiers, (juce::juce_wchar) code);
        }
    }
    return keys;
}

TEST_F (Keybinds, EveryKeyTheWriterWritesReadsBackAsThatKey)
{
    // Both key lists run through the same loop. Keys are handed out in batches the size of the
    // action table, one per action, so each saved file holds up to one rebound key per action.
    for (const auto& [name, keys] : { std::pair { "every kind of key", everyKindOfKey() }, std::pair { "every key as typed", everyKeyAsTyped() } })
    {
        SCOPED_TRACE (name);
        // One key per action and file, as many at a time as there are actions.
        const auto& entries = map().entries();
        for (std::size_t first = 0; first < keys.size(); first += entries.size())
        {
            // The last batch may be shorter; actions beyond count keep the defaults from resetAll.
            const auto count = std::min (entries.size(), keys.size() - first);
            map().resetAll();
            std::vector<juce::String> shown;
            for (std::size_t i = 0; i < count; ++i)
            {
                map().set (entries[i].id, keys[first + i]);
                // The display text is taken before the save so it can be compared after the
                // reload.
                shown.push_back (map().keyDisplay (entries[i].id));
            }
            ASSERT_TRUE (map().saveToFile());

            const auto text = readFile (keybindsFile());
            mup::JsonValue document;
            mup::JsonParser parser (text);
            // The saved file must be valid JSON for every key in every batch.
            ASSERT_TRUE (parser.parse (document)) << text;

            map().resetAll();
            map().loadFromFile();
            // A file the map wrote itself must never be marked damaged when it is read back.
            ASSERT_FALSE (mup::isDataFileMarkedDamaged (keybindsFile().string())) << text;
            for (std::size_t i = 0; i < count; ++i)
            {
                const auto& key = keys[first + i];
                EXPECT_EQ (map().get (entries[i].id), key)
                    << "key code " << std::hex << key.getKeyCode() << " with modifiers " << key.getModifiers().getRawFlags()
                    << " and text character " << (int) key.getTextCharacter() << " stored as '"
                    << mup::jsonString (document, entries[i].id, "?") << "'";
                // The key editor and the key hints show it as they did before the save.
                EXPECT_EQ (map().keyDisplay (entries[i].id), shown[i])
                    << "key code " << std::hex << key.getKeyCode() << " with modifiers " << key.getModifiers().getRawFlags()
                    << " and text character " << (int) key.getTextCharacter();
            }
        }
    }
}

TEST_F (Keybinds, EveryFileOfTheFrameworksKeyDescriptionsUnescapedReadsAsWritten)
{
    // Earlier versions wrote the framework's description of each key as it is, escaping nothing.
    // A backslash key keeps every such file from reading as JSON, so each is read in that form.
    const auto keys = everyKindOfKey();
    const auto& entries = map().entries();
    const auto actions = entries.size() - 1; // the last one holds the backslash key
    // Batches are one smaller than the action table because the last action always holds shift
    // with backslash. That key keeps each file from parsing as JSON, so the unescaped reading is
    // the one tested.
    for (std::size_t first = 0; first < keys.size(); first += actions)
    {
        const auto count = std::min (actions, keys.size() - first);
        std::string text = "{\n";
        for (std::size_t i = 0; i < count; ++i)
            text += "  \"" + entries[i].id + "\": \"" + keys[first + i].getTextDescription().toStdString() + "\",\n";
        // The last pair has no trailing comma, so apart from the escaping the text follows the
        // writer's layout.
        text += "  \"" + entries.back().id + "\": \"" + KeyPress ('\\', ModifierKeys::shiftModifier, 0).getTextDescription().toStdString() + "\"\n}\n";

        startWithFile (text);
        // A file read through the unescaped path must still not be marked damaged.
        ASSERT_FALSE (mup::isDataFileMarkedDamaged (keybindsFile().string())) << text;
        EXPECT_EQ (map().get (entries.back().id), KeyPress ('\\', ModifierKeys::shiftModifier, 0));
        for (std::size_t i = 0; i < count; ++i)
        {
            const auto written = keys[first + i].getTextDescription();
            // A key the framework does not describe (a media key here) is written as nothing. The
            // others read as the key they were written for, although the framework itself reads
            // "numpad delete" as delete.
            const auto expected = written.isEmpty() ? entries[i].defaultKey : keys[first + i];
            EXPECT_EQ (map().get (entries[i].id), expected) << "written as '" << written << "'";
        }
    }
}

TEST_F (Keybinds, EveryKeyAsTheKeyEditorShowsItReadsAsThatKey)
{
    // A hand edit copies what the key editor shows: "Space", the arrows, "numpad delete".
    const auto keys = everyKindOfKey();
    const auto& entries = map().entries();
    for (std::size_t first = 0; first < keys.size(); first += entries.size())
    {
        const auto count = std::min (entries.size(), keys.size() - first);
        // The file is built with the framework's own JSON writer, so each display text from
        // keyDescription is escaped as a JSON writer escapes it.
        juce::var file (new juce::DynamicObject());
        for (std::size_t i = 0; i < count; ++i)
            file.getDynamicObject()->setProperty (juce::String (entries[i].id), KeybindMap::keyDescription (keys[first + i]));

        startWithFile (juce::JSON::toString (file).toStdString());
        // The display forms, such as "Space" and the arrow characters, must all be taken as keys
        // rather than as damage.
        ASSERT_FALSE (mup::isDataFileMarkedDamaged (keybindsFile().string())) << readFile (keybindsFile());
        for (std::size_t i = 0; i < count; ++i)
        {
            const auto& shown = keys[first + i];
            EXPECT_EQ (map().get (entries[i].id), shown) << "shown as '" << KeybindMap::keyDescription (shown) << "'";
        }
    }
}

TEST_F (Keybinds, AKeyTextNamesAKeyAsTheProgramWritesOrShowsItOrIsDamage)
{
    // The framework reads the last character of a name it does not know as the key: "Esc" would
    // bind C and the next save would write C. In either form of the file such a text is damage.
    const auto none = std::optional<KeyPress>();
    // Names match without regard to case. The display forms Space and the four arrows are taken
    // only without a modifier, while "numpad delete" is taken with or without one. A lone '-' is
    // the minus key and the empty text means no key. A character beyond ASCII is accepted only in
    // the # hexadecimal form. The optional holds an invalid KeyPress for the empty text and is
    // empty for damage.
    const struct
    {
        const char* what;
        const char* text;
        std::optional<KeyPress> key; // none: damage
    } cases[] = {
        { "the space bar as the key editor shows it", "Space", KeyPress (KeyPress::spaceKey) },
        { "the space bar as shown, in another case", "sPACE", KeyPress (KeyPress::spaceKey) },
        { "the space bar as written", "spacebar", KeyPress (KeyPress::spaceKey) },
        { "the space bar as written, with a modifier", "shift + spacebar", KeyPress (KeyPress::spaceKey, ModifierKeys::shiftModifier, 0) },
        { "the shown name with a modifier, which is never shown", "shift + Space", none },
        { "the left arrow as shown", "\u2190", KeyPress (KeyPress::leftKey) },
        { "the right arrow as shown", "\u2192", KeyPress (KeyPress::rightKey) },
        { "the up arrow as shown", "\u2191", KeyPress (KeyPress::upKey) },
        { "the down arrow as shown", "\u2193", KeyPress (KeyPress::downKey) },
        { "an arrow with a modifier, which is never shown", "shift + \u2190", none },
        { "number-pad delete as shown and as earlier versions wrote it", "numpad delete", KeyPress (KeyPress::numberPadDelete) },
        { "number-pad delete with a modifier", "ctrl + numpad delete", KeyPress (KeyPress::numberPadDelete, ModifierKeys::ctrlModifier, 0) },
        { "delete", "delete", KeyPress (KeyPress::deleteKey) },
        { "the minus key, whose text is also shown for no key", "-", KeyPress ('-') },
        { "no key: the action keeps its default", "", KeyPress() },
        { "a character the writer writes in hexadecimal", "#e9", KeyPress (0xe9) },
        { "that character as itself", "\u00e9", none },
        { "Esc", "Esc", none },
        { "Enter", "Enter", none },
        { "Left", "Left", none },
        { "Del", "Del", none },
        { "a name with two spaces", "cursor  up", none },
        { "a name and another word", "Space bar", none },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto text = juce::String (juce::CharPointer_UTF8 (c.text)).toStdString();
        // A valid key must be bound. An empty text leaves play at its default, and so does a
        // damaged one. The file counts as damaged exactly when the case has no key.
        const auto expectPlay = [&] {
            EXPECT_EQ (map().get ("play"), c.key && c.key->isValid() ? *c.key : map().findEntry ("play")->defaultKey);
            EXPECT_EQ (mup::isDataFileMarkedDamaged (keybindsFile().string()), ! c.key);
        };

        // As JSON every other pair is still read.
        startWithFile ("{\"legato\": \"L\", \"play\": \"" + text + "\", \"mute\": \"M\"}");
        expectPlay();
        EXPECT_EQ (map().get ("legato"), key ("L"));
        EXPECT_EQ (map().get ("mute"), key ("M"));

        // Without escapes the reading stops there.
        startWithFile ("{\"legato\": \"\\\", \"play\": \"" + text + "\", \"mute\": \"M\"}");
        expectPlay();
        EXPECT_EQ (map().get ("legato"), key ("\\"));
        EXPECT_EQ (map().get ("mute"), c.key ? key ("M") : map().findEntry ("mute")->defaultKey);
    }

    // An action this version does not know is left out whatever its key.
    startWithFile (R"({"nope": "Esc", "play": "P"})");
    EXPECT_EQ (map().get ("play"), key ("P"));
    // An unknown id is skipped before its text is judged, so even a text that names no key is no
    // damage there.
    EXPECT_FALSE (mup::isDataFileMarkedDamaged (keybindsFile().string()));
}

TEST_F (Keybinds, MediaKeysAreWrittenByName)
{
    // Media key names are read with and without a modifier.
    startWithFile ("{\"mute\": \"stop\", \"play\": \"shift + play\", \"legato\": \"fast forward\"}");
    EXPECT_EQ (map().get ("mute"), KeyPress (KeyPress::stopKey));
    ASSERT_TRUE (map().saveToFile());

    const auto text = readFile (keybindsFile());
    // The writer writes them back by name rather than in another form.
    EXPECT_NE (text.find ("  \"mute\": \"stop\""), std::string::npos) << text;
    EXPECT_NE (text.find ("  \"play\": \"shift + play\""), std::string::npos) << text;
    EXPECT_NE (text.find ("  \"legato\": \"fast forward\""), std::string::npos) << text;

    map().resetAll();
    map().loadFromFile();
    EXPECT_EQ (map().get ("mute"), KeyPress (KeyPress::stopKey));
    EXPECT_EQ (map().get ("play"), KeyPress (KeyPress::playKey, ModifierKeys::shiftModifier, 0));
    EXPECT_EQ (map().get ("legato"), KeyPress (KeyPress::fastForwardKey));

    // Hints name them too.
    EXPECT_EQ (map().keyHintSuffix ("mute"), " [stop]");
    // With two ids, the hint puts both display texts in one bracket, separated by a space.
    EXPECT_EQ (map().keyHintSuffix ("play", "legato"), " [shift + play fast forward]");
}

TEST_F (Keybinds, AnUnboundActionComesBackWithItsDefault)
{
    // Binding to an empty KeyPress saves the action with an empty text.
    map().set ("legato", KeyPress());
    ASSERT_TRUE (map().saveToFile());
    EXPECT_NE (readFile (keybindsFile()).find ("  \"legato\": \"\""), std::string::npos);
    // An empty description in the file is skipped on loading, so the current empty binding stays.
    // Only resetAll before the load brings back the default.
    map().loadFromFile();
    EXPECT_EQ (map().get ("legato").getKeyCode(), 0) << "loading leaves it as it is";
    map().resetAll();
    map().loadFromFile();
    EXPECT_EQ (map().get ("legato"), key ("B"));
}

TEST_F (Keybinds, FailedSavesAreReportedAndKeepTheOldFile)
{
    map().set ("play", key ("P"));
    ASSERT_TRUE (map().saveToFile());
    const auto before = readFile (keybindsFile());

    // A directory at the path temporaryPathFor gives for the file makes the save fail, and the
    // file on disk keeps its earlier contents.
    fs::create_directory (mup::temporaryPathFor (keybindsFile().string()));
    map().set ("play", key ("O"));
    // The failed save still leaves O bound in memory, as the check at the end shows.
    EXPECT_FALSE (map().saveToFile());
    EXPECT_EQ (readFile (keybindsFile()), before);

    // With no home folder keybindsFilePath is empty, so saving fails and loading reads nothing.
    // The binding in memory stays.
    mup::test::ScopedHome noHome (nullptr);
    EXPECT_EQ (KeybindMap::keybindsFilePath(), "");
    EXPECT_FALSE (map().saveToFile());
    map().loadFromFile(); // nothing to read, nothing changes
    EXPECT_EQ (map().get ("play"), key ("O"));
}

//==============================================================================
TEST_F (Keybinds, AFileReadsAsJsonOrAsWrittenWithoutEscapesUpToAnyDamage)
{
    // A case gives a file's bytes, the actions that must take the described keys, and whether the
    // file is marked damaged. Every action not listed must keep its default.
    struct Case
    {
        const char* what;
        std::string text;
        std::vector<std::pair<const char*, std::string>> bound; // id -> description; all others default
        bool damaged;
    };
    // A byte-order mark, trailing white space, an empty file and a comma before the closing brace
    // are all accepted. Later duplicate pairs win here, unlike the JSON member readers, which take
    // the first. Vertical tab and form feed count as white space but a non-breaking space does
    // not. Letter case and other systems' modifier names are accepted. Damage keeps the pairs read
    // before it, and bytes that are not UTF-8 stop the reading where they start.
    const Case cases[] = {
        { "commas and colons in place", R"({"play": "P", "mute": "M", "next_key": "N"})", { { "play", "P" }, { "mute", "M" }, { "next_key", "N" } }, false },
        { "commas, colons and braces inside texts", R"({"play": ",", "mute": ":", "next_key": "}"})", { { "play", "," }, { "mute", ":" }, { "next_key", "}" } }, false },
        { "white space after the object", "{\"play\": \"P\"}\r\n\t \n", { { "play", "P" } }, false },
        { "a byte-order mark", "\xef\xbb\xbf{\"legato\": \"L\"}", { { "legato", "L" } }, false },
        { "all JSON white space", "{\r\n\t\"legato\" :\n \"L\"\n}", { { "legato", "L" } }, false },
        { "unknown id skipped", "{\"nope\": \"P\",\n\"legato\": \"L\"}", { { "legato", "L" } }, false },
        { "tab actions are bound from the file", "{\"tab_chords\": \"" + kCommand + "9\"}", { { "tab_chords", kCommand + "9" } }, false },
        { "either form of the command modifier", R"({"tab_chords": "command + 9", "tab_fx": "ctrl + 0"})", { { "tab_chords", "command + 9" }, { "tab_fx", "ctrl + 0" } }, false },
        { "an empty description is skipped", R"({"legato": "", "play": "P"})", { { "play", "P" } }, false },
        { "later pairs win", R"({"legato": "L", "legato": "K"})", { { "legato", "K" } }, false },
        { "empty object", "{}", {}, false },
        { "empty file", "", {}, false },
        { "this program's hexadecimal form", "{\n  \"legato\": \"#5c\",\n  \"play\": \"shift + #22\",\n  \"mute\": \"#22\"\n}\n", { { "legato", "\\" }, { "play", "shift + \"" }, { "mute", "\"" } }, false },

        // Well-formed JSON with escapes, as a hand edit writes them, reads as JSON.
        { "escapes", R"({"legato": "\/", "play": "\"", "mute": "\\"})", { { "legato", "/" }, { "play", "\"" }, { "mute", "\\" } }, false },
        { "a backslash-escaped quote stays in the id", R"({"pl\"ay": "P", "legato": "L"})", { { "legato", "L" } }, false },

        // Earlier versions escaped nothing: a backslash is just itself, and the double-quote key is
        // its character between quotes.
        { "the backslash key", "{\n  \"legato\": \"\\\",\n  \"play\": \"P\"\n}\n", { { "legato", "\\" }, { "play", "P" } }, false },
        { "the backslash key with a modifier, last", "{\"play\": \"P\", \"legato\": \"ctrl + \\\"}", { { "play", "P" }, { "legato", "ctrl + \\" } }, false },
        { "the double-quote key first", "{\n  \"mute\": \"\"\",\n  \"play\": \"P\",\n  \"legato\": \"L\"\n}\n", { { "mute", "\"" }, { "play", "P" }, { "legato", "L" } }, false },
        { "the double-quote key in the middle", "{\n  \"play\": \"P\",\n  \"mute\": \"\"\",\n  \"legato\": \"L\"\n}\n", { { "play", "P" }, { "mute", "\"" }, { "legato", "L" } }, false },
        { "the double-quote key last", "{\n  \"play\": \"P\",\n  \"legato\": \"L\",\n  \"mute\": \"\"\"\n}\n", { { "play", "P" }, { "legato", "L" }, { "mute", "\"" } }, false },
        { "the double-quote key with a modifier", "{\"mute\": \"shift + \"\", \"play\": \"P\"}", { { "mute", "shift + \"" }, { "play", "P" } }, false },
        { "vertical tab and form feed between tokens", "{\v\"legato\"\v:\f \"L\"\f,\f\"play\":\"P\"\v}\f", { { "legato", "L" }, { "play", "P" } }, false },
        { "a comma before the closing brace", R"({"play": "P",})", { { "play", "P" } }, false },

        // JSON with the leniencies of the other data files reads as JSON, escapes and all.
        { "an escape and a comma before the closing brace", R"({"mute": "\u004d", "play": "P",})", { { "mute", "M" }, { "play", "P" } }, false },
        { "an escape between vertical tabs", "{\v\"mute\":\f\"\\u0023e9\"\v}", { { "mute", "#e9" } }, false },
        { "an escape after a modifier", R"({"mute": "shift + \u0023e9", "play": "P",})", { { "mute", "shift + #e9" }, { "play", "P" } }, false },

        // Without JSON, a value that is no key as a writer writes it is damage, not another key.
        { "a backslash before a letter", R"({"play": "\P"})", {}, true },
        { "a character written as a \\u code", "{\n  \"legato\": \"\\\",\n  \"mute\": \"\\u00e9\",\n  \"play\": \"P\"\n}\n", { { "legato", "\\" } }, true },
        { "a NUL written as a \\u code", R"({"play": "P", "mute": "\u0000"})", { { "play", "P" } }, true },
        { "a broken \\u code", R"({"play": "P", "mute": "\u00e", "legato": "L"})", { { "play", "P" } }, true },
        { "a key name run into another word", "{\"legato\": \"\\\", \"play\": \"spacebar!\"}", { { "legato", "\\" } }, true },
        { "names in another case", "{\"legato\": \"\\\", \"play\": \"Shift + Cursor LEFT\", \"mute\": \"p\"}", { { "legato", "\\" }, { "play", "shift + cursor left" }, { "mute", "P" } }, false },
        { "another system's modifier names", "{\"legato\": \"\\\", \"play\": \"ctrl + option + command + 9\"}", { { "legato", "\\" }, { "play", "ctrl + option + command + 9" } }, false },

        // A file that departs from that shape gives the pairs before the damaged spot, never a pair
        // read out of step; the rest keep their defaults.
        { "a missing comma", R"({"play": "P" "mute": "M", "next_key": "N"})", { { "play", "P" } }, true },
        { "a missing colon", R"({"play" "P", "mute": "M"})", {}, true },
        { "a missing colon after a pair", R"({"legato": "L", "play" "P", "mute": "M"})", { { "legato", "L" } }, true },
        { "two commas", R"({"play": "P",, "mute": "M"})", { { "play", "P" } }, true },
        { "text after the object", R"({"play": "P"}, "mute": "M"})", { { "play", "P" } }, true },
        { "a second object", R"({"play": "P"}{"mute": "M"})", { { "play", "P" } }, true },
        { "a NUL byte after the object", std::string ("{\"play\": \"P\"}") + '\0', { { "play", "P" } }, true },
        { "text before the object", R"(keys {"play": "P"})", {}, true },
        { "no opening brace", R"("legato": "L")", {}, true },
        { "a value that is not text", R"({"legato": "L", "mute": 5, "play": "P"})", { { "legato", "L" } }, true },
        { "a key that is not text", R"({"legato": "L", play: "P"})", { { "legato", "L" } }, true },
        { "cut inside a value", R"({"legato": "L", "play": "P)", { { "legato", "L" } }, true },
        { "cut after a pair", R"({"legato": "L")", { { "legato", "L" } }, true },
        { "white space beyond the six ASCII bytes", "{\"legato\": \"L\",\xc2\xa0\"play\": \"P\"}", { { "legato", "L" } }, true },

        // Text that is not UTF-8 ends the reading where it starts.
        { "an invalid byte before a hash", "\x7b\x22\x22\x3a\x22\xff\x23\x22", {}, true },
        { "valid pairs before an invalid byte", "{\"play\": \"P\", \"legato\": \"\xff\"}", { { "play", "P" } }, true },
        { "a long Latin-1 value", "{\"play\": \"" + std::string (100000, '\xe9') + "\"}", {}, true },
        { "a truncated sequence", "{\"play\": \"P\", \"legato\": \"\xe2\x99\"}", { { "play", "P" } }, true },
        { "an overlong quote", "{\"play\": \"\xc0\xa2\"}", {}, true },
        { "UTF-16", std::string ("\xff\xfe{\0\"\0p\0\"\0:\0\"\0P\0\"\0}\0", 20), {}, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // startWithFile resets every action before loading, so no binding leaks from one case into
        // the next.
        startWithFile (c.text);
        std::vector<const char*> ids;
        for (const auto& [id, description] : c.bound)
        {
            EXPECT_EQ (map().get (id), key (description)) << id;
            ids.push_back (id);
        }
        for (const auto& e : map().entries())
        {
            if (std::find_if (ids.begin(), ids.end(), [&] (const char* id) { return e.id == id; }) == ids.end())
            {
                EXPECT_EQ (e.currentKey, e.defaultKey) << e.id;
            }
        }
        EXPECT_EQ (mup::isDataFileMarkedDamaged (keybindsFile().string()), c.damaged);
        // Loading never rewrites the file, damaged or not, so its bytes still match the case's
        // text.
        EXPECT_EQ (readFile (keybindsFile()), c.text) << "reading writes nothing";
    }
}

TEST_F (Keybinds, ADamagedFileNamesTheKeysThatAreBackAtTheirDefaults)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::vector<std::string> named;    // in the words, with their default keys
        std::vector<std::string> notNamed; // read from the file, or never in it
        const char* words;
    };
    // The message names each action that fell back to its default, with that default key in
    // parentheses. It leaves out actions read from the file and actions never in it, and an
    // unknown id such as the one holding "Enter" is never named. In JSON only the actions whose
    // text named no key are listed.
    const Case cases[] = {
        { "a missing comma in this program's file",
          "{\n  \"play\": \"P\"\n  \"legato\": \"L\",\n  \"tab_fx\": \"" + kCommand + "9\"\n}\n",
          { "Toggle Legato (B)", "Switch to FX tab (" + kCommand + "8)" },
          { "Play chord", "Toggle Mute" },
          "these key bindings could not be read from it and are back at their defaults" },
        { "a missing colon", "{\"play\": \"P\", \"legato\" \"L\", \"mute\": \"M\"}", { "Toggle Legato (B)", "Toggle Mute (escape)" }, { "Play chord", "Cycle theme" }, "The key bindings read before the damaged spot are in use" },
        { "nothing readable", "garbage", {}, { "Play chord" }, "every key binding is back at its default" },
        { "a missing colon in the first pair", R"({"play" "P", "mute": "M"})", {}, { "Play chord", "Toggle Mute" }, "every key binding is back at its default" },
        { "text after the object", "{\"play\": \"P\"} trailing", { "Toggle Mute (escape)" }, { "Play chord" }, "back at their defaults" },
        // In JSON only the actions whose text names no key are lost.
        { "JSON naming keys that are no keys",
          R"({"play": "Space", "mute": "Esc", "legato": "L", "nope": "Enter", "next_key": "Left"})",
          { "Toggle Mute (escape)", "Next key (])" },
          { "Play chord", "Toggle Legato", "Enter" },
          "these key bindings a key that MUP Chords does not know, so they are back at their defaults" },
        { "JSON naming only a key that is no key", R"({"play": "Spce"})", { "Play chord (Space)" }, { "Toggle Mute" }, "The other key bindings in it are in use" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from an empty data folder, so the report can only come from this case's
        // file.
        fs::remove_all (dataFolder());
        // recorded captures the reports made while it exists.
        mup::RecordedFileReports recorded;
        startWithFile (c.text);
        mup::reportDamagedDataFiles ({ keybindsFile().string() });

        const auto reports = recorded.reports();
        // One damaged file gives exactly one report.
        ASSERT_EQ (reports.size(), 1u);
        const auto& message = reports[0].message;
        EXPECT_NE (message.find (c.words), std::string::npos) << message;
        for (const auto& name : c.named)
            EXPECT_NE (message.find (name), std::string::npos) << name << " in " << message;
        for (const auto& name : c.notNamed)
            EXPECT_EQ (message.find (name), std::string::npos) << name << " in " << message;
    }
}

TEST_F (Keybinds, OldDefaultKeysAreMigratedAtStartUp)
{
    // Each listed key is alone with play in a file that has no format pair, and start-up replaces
    // it with the action's default. Both spellings of the command modifier and a lower-case letter
    // are matched, and several actions have more than one old default key.
    const struct
    {
        const char* id;
        std::string oldKey;
    } legacy[] = {
        { "tab_synth", kCommand + "5" },
        { "tab_midi", "command + 3" },
        { "tab_settings", "ctrl + 4" },
        { "next_scale", "S" },
        { "next_scale", "s" },
        { "inversion_up", "I" },
        { "next_scale", "cursor down" },
        { "prev_scale", "cursor up" },
        { "octave_down", "," },
        { "octave_up", "." },
        { "next_key", "K" },
        { "next_scale", "." },
        { "prev_scale", "," },
        { "scale_fret12", "F" },
        { "scale_fret12", "\\" },
        { "scale_fret12", ";" },
        { "fret_diagram", "O" },
    };
    for (const auto& l : legacy)
    {
        SCOPED_TRACE (std::string (l.id) + " bound to " + l.oldKey);
        startWithFile ("{\"" + std::string (l.id) + "\": \"" + l.oldKey + "\", \"play\": \"P\"}");
        EXPECT_EQ (map().get (l.id), map().findEntry (l.id)->defaultKey);
        // play still being read shows the file was used, not discarded as damaged.
        EXPECT_EQ (map().get ("play"), key ("P")) << "the file was read, not taken as damaged";
        EXPECT_FALSE (mup::isDataFileMarkedDamaged (keybindsFile().string()));
    }

    // Other modifiers, or keys that were never defaults, are the user's choice.
    startWithFile ("{\"next_scale\": \"shift + S\", \"octave_up\": \"P\", \"tab_synth\": \"" + kCommand + "9\"}");
    // shift + S differs from the old S only by its modifier, so it is kept.
    EXPECT_EQ (map().get ("next_scale"), key ("shift + S"));
    EXPECT_EQ (map().get ("octave_up"), key ("P"));
    EXPECT_EQ (map().get ("tab_synth"), key (kCommand + "9"));

    // The file keeps the old key until the next save.
    startWithFile ("{\"next_scale\": \"S\"}");
    // The migration changes only the map; the file's bytes stay as they were until a save.
    EXPECT_EQ (readFile (keybindsFile()), "{\"next_scale\": \"S\"}");
}

/** Every key that an earlier version had as an action's default, as a user may choose it again. */
const std::pair<const char*, const char*> kEarlierDefaults[] = {
    { "tab_synth", "ctrl + 5" },
    { "tab_midi", "ctrl + 3" },
    { "tab_settings", "ctrl + 4" },
    { "next_scale", "S" },
    { "inversion_up", "I" },
    { "next_scale", "cursor down" },
    { "prev_scale", "cursor up" },
    { "octave_down", "," },
    { "octave_up", "." },
    { "next_key", "K" },
    { "next_scale", "." },
    { "prev_scale", "," },
    { "scale_fret12", "F" },
    { "scale_fret12", "\\" },
    { "scale_fret12", ";" },
    { "fret_diagram", "O" },
};

TEST_F (Keybinds, AKeyTheUserBoundIsKeptWhereAnEarlierVersionHadItAsItsDefault)
{
    // Each earlier default is bound by the user and saved. The saved file names format 2, so the
    // migration leaves the key alone.
    for (const auto& [id, description] : kEarlierDefaults)
    {
        SCOPED_TRACE (std::string (id) + " bound to " + description);
        const auto chosen = key (description);
        map().resetAll();
        map().set (id, chosen);
        ASSERT_TRUE (map().saveToFile());

        // restart reads the file just saved, so the chosen key must come back rather than the
        // current default.
        restart();
        EXPECT_EQ (map().get (id), chosen);

        // Another action rebound and saved: the file keeps the key, and so does the next start.
        map().set ("play", key ("P"));
        ASSERT_TRUE (map().saveToFile());
        restart();
        // A second save, caused by another action, must keep the chosen key too.
        EXPECT_EQ (map().get (id), chosen);
        EXPECT_EQ (map().get ("play"), key ("P"));
        expectDefaultsExcept ({ id, "play" });
    }
}

TEST_F (Keybinds, AFileOfAnEarlierVersionIsMigratedUntilItsNextSaveNamesItsFormat)
{
    const std::string earlier = "{\n  \"scale_fret12\": \"F\",\n  \"next_scale\": \"S\",\n  \"play\": \"P\"\n}\n";
    startWithFile (earlier);
    EXPECT_EQ (map().get ("scale_fret12"), key ("I"));
    EXPECT_EQ (map().get ("next_scale"), key ("="));
    EXPECT_EQ (map().get ("play"), key ("P"));

    // Nothing saved: the next start finds the same file and migrates it again.
    restart();
    EXPECT_EQ (map().get ("scale_fret12"), key ("I"));
    // Because nothing was saved, the file still holds the old keys and is migrated again on each
    // start.
    EXPECT_EQ (readFile (keybindsFile()), earlier);

    // Saved, it names its format and the migrated keys; from then on an old default is a choice.
    ASSERT_TRUE (map().saveToFile());
    // The saved file starts with the format pair, followed by tab_chords, the first action.
    EXPECT_EQ (readFile (keybindsFile()).rfind ("{\n  \"keybinds_format\": \"2\",\n  \"tab_chords\": ", 0), 0u);
    EXPECT_NE (readFile (keybindsFile()).find ("\"scale_fret12\": \"I\""), std::string::npos);
    // Once the file names format 2, binding F again survives a restart.
    map().set ("scale_fret12", key ("F"));
    ASSERT_TRUE (map().saveToFile());
    restart();
    EXPECT_EQ (map().get ("scale_fret12"), key ("F"));
    EXPECT_EQ (map().get ("play"), key ("P"));
}

TEST_F (Keybinds, OnlyAFormatOfTwoOrLaterKeepsTheOldDefaultsInAFile)
{
    // The format counts only when its text is made of decimal digits with a value of two or more;
    // leading zeros are allowed. Blanks or letters make it not count, without damage. It counts
    // wherever it stands, also in the unescaped reading. In a cut file it counts only if its text
    // closed before the damaged spot.
    const struct
    {
        const char* what;
        std::string text;
        bool kept; // F stays the key of scale_fret12
        bool damaged;
    } cases[] = {
        { "format 2", R"({"keybinds_format": "2", "scale_fret12": "F"})", true, false },
        { "a later format", R"({"keybinds_format": "3", "scale_fret12": "F"})", true, false },
        { "a later format of two digits", R"({"keybinds_format": "10", "scale_fret12": "F"})", true, false },
        { "a leading zero", R"({"keybinds_format": "02", "scale_fret12": "F"})", true, false },
        { "the format last", R"({"scale_fret12": "F", "keybinds_format": "2"})", true, false },
        { "format 1", R"({"keybinds_format": "1", "scale_fret12": "F"})", false, false },
        { "format 0", R"({"keybinds_format": "0", "scale_fret12": "F"})", false, false },
        { "an empty format", R"({"keybinds_format": "", "scale_fret12": "F"})", false, false },
        { "a word", R"({"keybinds_format": "two", "scale_fret12": "F"})", false, false },
        { "a number and more", R"({"keybinds_format": "2b", "scale_fret12": "F"})", false, false },
        { "a blank before the number", R"({"keybinds_format": " 2", "scale_fret12": "F"})", false, false },
        { "no format", R"({"scale_fret12": "F"})", false, false },
        // Read without escapes (a backslash key), the format is still read, whatever its text.
        { "without escapes", "{\"keybinds_format\": \"2\", \"legato\": \"\\\", \"scale_fret12\": \"F\"}", true, false },
        { "without escapes, a later format", "{\"keybinds_format\": \"12\", \"legato\": \"\\\", \"scale_fret12\": \"F\"}", true, false },
        // A file cut short keeps the format that every save writes first.
        { "cut after the key", "{\n  \"keybinds_format\": \"2\",\n  \"scale_fret12\": \"F\",\n  \"play\": \"P", true, true },
        { "cut before the format's text ends", "{\n  \"keybinds_format\": \"2", false, true },
        { "damaged before the format", "{\"scale_fret12\": \"F\" \"keybinds_format\": \"2\"}", false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        startWithFile (c.text);
        EXPECT_EQ (map().get ("scale_fret12"), key (c.kept ? "F" : "I"));
        EXPECT_EQ (mup::isDataFileMarkedDamaged (keybindsFile().string()), c.damaged);
        // The backslash cases also check that legato was read in the unescaped form.
        if (c.text.find ("legato") != std::string::npos)
        {
            EXPECT_EQ (map().get ("legato"), key ("\\"));
        }
        expectDefaultsExcept ({ "scale_fret12", "legato" });
    }

    // The format is the file's: once it is gone, the migration runs as it does without a file.
    startWithFile (R"({"keybinds_format": "2", "scale_fret12": "F"})");
    ASSERT_EQ (map().get ("scale_fret12"), key ("F"));
    fs::remove (keybindsFile());
    map().loadFromFile();
    map().migrateLegacyDefaults();
    EXPECT_EQ (map().get ("scale_fret12"), key ("I"));
}

// keybinds.json as the first versions read it: a scanner without escapes that takes each pair's
// description as the framework reads it, skips ids it does not know and keys it cannot read, and
// stops where the text leaves that shape. Every id read, in file order.
std::vector<std::pair<std::string, KeyPress>> scanAsTheFirstVersionsDid (const std::string& text)
{
    // The same six ASCII white-space bytes that the keybinds reader accepts between tokens.
    const auto isSpace = [] (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    std::vector<std::pair<std::string, KeyPress>> read;
    // Everything before the first brace is ignored.
    auto pos = text.find ('{');
    if (pos == std::string::npos)
        return read;
    ++pos;
    for (;;)
    {
        while (pos < text.size() && isSpace (text[pos]))
            ++pos;
        if (pos >= text.size() || text[pos] != '"')
            break;
        // The id runs to the next quote with no escape handling, so an id with a backslash-escaped
        // quote ends early.
        const auto idEnd = text.find ('"', pos + 1);
        if (idEnd == std::string::npos)
            break;
        const auto id = text.substr (pos + 1, idEnd - pos - 1);
        // The scanner jumps to the next colon anywhere after the id, not only across white space.
        pos = text.find (':', idEnd + 1);
        if (pos == std::string::npos)
            break;
        ++pos;
        while (pos < text.size() && isSpace (text[pos]))
            ++pos;
        if (pos >= text.size() || text[pos] != '"')
            break;
        // The value ends at the next quote, so the writer's values must hold no raw double quote
        // for this scan to read them whole.
        const auto valueEnd = text.find ('"', pos + 1);
        if (valueEnd == std::string::npos)
            break;
        // Every pair is recorded, known id or not, with the framework's reading of its text.
        read.emplace_back (id, KeyPress::createFromDescription (juce::String::fromUTF8 (text.data() + pos + 1, (int) (valueEnd - pos - 1))));
        // After a value, anything up to the next comma or brace is skipped, and a closing brace
        // ends the scan.
        pos = text.find_first_of (",}", valueEnd + 1);
        if (pos == std::string::npos || text[pos] == '}')
            break;
        ++pos;
    }
    return read;
}

TEST_F (Keybinds, EveryFileTheWriterWritesReadsAsWrittenInTheFirstVersionsScanner)
{
    // The format pair is one they skip, an id of no action whose text reads as the key 2: it stops
    // nothing and binds nothing.
    for (const auto& [name, keys] : { std::pair { "every kind of key", everyKindOfKey() }, std::pair { "every key as typed", everyKeyAsTyped() } })
    {
        SCOPED_TRACE (name);
        const auto& entries = map().entries();
        for (std::size_t first = 0; first < keys.size(); first += entries.size())
        {
            const auto count = std::min (entries.size(), keys.size() - first);
            map().resetAll();
            for (std::size_t i = 0; i < count; ++i)
                map().set (entries[i].id, keys[first + i]);
            ASSERT_TRUE (map().saveToFile());
            const auto text = readFile (keybindsFile());

            const auto read = scanAsTheFirstVersionsDid (text);
            // One pair per action plus the format pair, so no written key made the scanner stop
            // early.
            ASSERT_EQ (read.size(), entries.size() + 1) << text;
            EXPECT_EQ (read[0].first, "keybinds_format");
            // The format id belongs to no action, so binding it changes nothing.
            EXPECT_EQ (map().findEntry (read[0].first), nullptr);
            for (std::size_t i = 0; i < entries.size(); ++i)
            {
                EXPECT_EQ (read[i + 1].first, entries[i].id);
                // Each value, read by the framework, must be the key bound now.
                EXPECT_EQ (read[i + 1].second, map().get (entries[i].id)) << "stored as " << text.substr (text.find ("\"" + entries[i].id + "\""), 40);
            }
        }
    }
}

//==============================================================================
TEST_F (Keybinds, KeyDescriptionsForDisplay)
{
    // keyDescription shows no key as '-', the four arrows as arrow characters and an unmodified
    // space bar as "Space". With a modifier, and for the other keys here, it gives the framework's
    // description, as "shift + cursor left" shows.
    const struct
    {
        KeyPress key;
        std::string text;
    } cases[] = {
        { KeyPress(), "-" },
        { KeyPress (KeyPress::leftKey), "\u2190" },
        { KeyPress (KeyPress::rightKey), "\u2192" },
        { KeyPress (KeyPress::upKey), "\u2191" },
        { KeyPress (KeyPress::downKey), "\u2193" },
        { KeyPress (KeyPress::spaceKey), "Space" },
        { KeyPress (KeyPress::leftKey, ModifierKeys::shiftModifier, 0), "shift + cursor left" },
        { KeyPress (KeyPress::escapeKey), "escape" },
        { KeyPress ('R'), "R" },
        { KeyPress ('1', ModifierKeys::commandModifier, 0), kCommand + "1" },
        { KeyPress (KeyPress::playKey), "play" },
        { KeyPress (KeyPress::stopKey), "stop" },
        { KeyPress (KeyPress::rewindKey), "rewind" },
        { KeyPress (KeyPress::fastForwardKey, ModifierKeys::shiftModifier, 0), "shift + fast forward" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (KeybindMap::keyDescription (c.key).toStdString(), c.text);
}

TEST_F (Keybinds, KeyHintSuffixes)
{
    // The suffix wraps the display text in brackets after a leading space. An unknown id gives an
    // empty suffix.
    EXPECT_EQ (map().keyHintSuffix ("play"), " [Space]");
    EXPECT_EQ (map().keyDisplay ("play"), "Space");
    EXPECT_EQ (map().keyHintSuffix ("nope"), "");

    map().set ("legato", KeyPress());
    // An unbound action also gives an empty suffix, though its display text is '-'.
    EXPECT_EQ (map().keyHintSuffix ("legato"), "");
    EXPECT_EQ (map().keyDisplay ("legato"), "-");
    // With two ids, an unbound or unknown one still shows as '-' inside the bracket.
    EXPECT_EQ (map().keyHintSuffix ("inversion_down", "legato").toStdString(), " [\u2190 -]");
    EXPECT_EQ (map().keyHintSuffix ("nope", "play"), " [- Space]");
    EXPECT_EQ (map().keyHintSuffix ("octave_down", "octave_up").toStdString(), " [\u2193 \u2191]");
}

TEST_F (Keybinds, ChangesAreBroadcastOnlyWhenAKeyChanges)
{
    ChangeCounter listener;
    map().addChangeListener (&listener);

    // None of these four calls changes a key: the same key, the space key with a text character, a
    // lower-case r against R, and an unknown id. So no broadcast arrives even after pumping
    // messages.
    map().set ("play", map().get ("play"));
    map().set ("play", KeyPress (KeyPress::spaceKey, ModifierKeys::noModifiers, ' ')); // equal: text ignored
    map().set ("cycle_theme", key ("r"));                                              // letters compare without case
    map().set ("nope", key ("P"));
    mup::test::pumpMessagesFor (100);
    EXPECT_EQ (listener.count, 0);
    // cycle_theme keeps comparing equal to R after being set with r.
    EXPECT_EQ (map().get ("cycle_theme"), key ("R"));

    // A real change broadcasts once, asynchronously, so the test pumps messages until the count
    // arrives.
    map().set ("play", key ("P"));
    EXPECT_TRUE (mup::test::pumpMessagesUntil ([&] { return listener.count == 1; }));
    EXPECT_EQ (map().get ("play"), key ("P"));

    // resetAll undoes P and broadcasts.
    map().resetAll();
    EXPECT_TRUE (mup::test::pumpMessagesUntil ([&] { return listener.count == 2; }));
    map().resetAll(); // nothing changed, still heard
    EXPECT_TRUE (mup::test::pumpMessagesUntil ([&] { return listener.count == 3; }));

    // The listener is removed before it goes out of scope, because the shared map outlives this
    // test.
    map().removeChangeListener (&listener);
}

} // namespace
