// The key-binding table of MUP Chords: 29 actions with their default and current keys, the file
// "keybinds.json" and the display texts used in key hints. One table per process.
#pragma once

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace mup
{

/** One action of the table. */
struct KeybindEntry
{
    std::string id;          // the key in keybinds.json
    std::string category;    // "Global", "Chords" or "Synth"
    std::string group;       // empty for every action
    std::string description; // shown in the key editor
    bool editable = true;    // false for the eight tab actions
    juce::KeyPress defaultKey;
    juce::KeyPress currentKey;
};

/** The process-wide key-binding table. Every change made through `set` or `resetAll` is broadcast
    (asynchronously, on the message thread) so that hints and tooltips refresh. Message thread
    only. */
class KeybindMap : public juce::ChangeBroadcaster
{
public:
    /** Built on first use: the default table, then keybinds.json, then the legacy migration. */
    static KeybindMap& instance();

    /** The action's current key; an empty key (code 0) for an unknown id. */
    juce::KeyPress get (const std::string& actionId) const;

    /** Rebinds an action and broadcasts; nothing for an unknown id or an unchanged key. The key is
        kept as keybinds.json names it, without the character it typed, so it shows the same before
        and after a save and the next start. Neither checks `editable` nor writes the file. */
    void set (const std::string& actionId, const juce::KeyPress& key);

    const KeybindEntry* findEntry (const std::string& actionId) const;

    /** All actions in table order. */
    const std::vector<KeybindEntry>& entries() const noexcept { return table; }

    /** Whether a key press is the action's key (`sameKey`); never for an unknown or unbound
        action. Every page that answers bound keys asks here, so they all agree. */
    bool matches (const juce::KeyPress& pressed, const std::string& actionId) const;

    /** The same key with exactly the same modifier keys (Shift, Ctrl, Alt, Command). Letters
        compare without case, in every alphabet, since Caps Lock and Shift change the case the
        system reports; the typed character and mouse buttons do not count. */
    static bool sameKey (const juce::KeyPress& pressed, const juce::KeyPress& bound);

    /** Every action back to its default key; always broadcasts. The file is not written. */
    void resetAll();

    /** "-" for no key, arrows for the cursor keys, "Space" for the space bar, otherwise the
        framework's description. */
    static juce::String keyDescription (const juce::KeyPress& key);

    /** keyDescription of the action's key; "-" for an unknown id. */
    juce::String keyDisplay (const std::string& actionId) const;

    /** " [key]" for a tooltip; empty for an unknown or unbound action. */
    juce::String keyHintSuffix (const std::string& actionId) const;

    /** " [first second]", an unknown or unbound action showing as "-". */
    juce::String keyHintSuffix (const std::string& firstActionId, const std::string& secondActionId) const;

    /** Applies the bindings of keybinds.json over the current keys; a missing file changes nothing.
        The file is read as JSON (with the leniencies of the other data files), or, when it is not
        JSON, as earlier versions wrote it, without escapes. In either form a key is named as a
        writer writes it or as the key editor shows it ("Space"); any other text is damage. A
        damaged file applies every binding that names a key (JSON) or the bindings before the
        damaged spot (without escapes); it is kept aside before the next save replaces it, and the
        user is told which keys are back at their defaults. The file's format pair is no binding:
        it is noted for `migrateLegacyDefaults`. */
    void loadFromFile();

    /** Replaces keybinds.json with every action's current key, through a temporary file, after a
        first pair that names the file's format ("keybinds_format": "2"), which readers skip as an
        action they do not know. False when it could not be written (no data folder, a full disk,
        ...); the old file then stays, the caller tells the user, and `failure` (when given) says
        why. */
    bool saveToFile (std::string* failure = nullptr) const;

    /** "keybinds.json" beside "preferences.json"; empty when there is no data folder. */
    static std::string keybindsFilePath();

    /** Puts back the default of actions still bound to a key that an earlier version used as its
        default, unless the keybinds.json that `loadFromFile` read last names its format: every
        save names it, so its keys are ones the user chose, old defaults or not. A file of an
        earlier version is thus migrated at each start until the next save. Neither broadcasts nor
        writes the file. */
    void migrateLegacyDefaults();

private:
    KeybindMap();

    KeybindEntry* findMutable (const std::string& actionId);

    /** Applies the pairs of a keybinds.json text as far as it reads; false when it does not read
        whole, with `inUse` saying for the user which keys are back at their defaults. */
    bool applyBindings (const std::string& text, std::string& inUse);

    std::vector<KeybindEntry> table;
    bool fileKeepsChosenKeys = false; // the file read last names its format
};

} // namespace mup
