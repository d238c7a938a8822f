// Which palette keys are held down: computer keys in Hold mode (newest last, at most eight, so a
// ninth drops the oldest), computer keys pressed in Toggle mode and not yet seen up (so that their
// repeats are told from new presses) and keys held by MIDI notes. Plain bookkeeping for the
// Palette tab.
#pragma once

#include <functional>
#include <vector>

namespace mup::ui
{

class HeldPaletteKeys
{
public:
    static constexpr int kMaxComputerKeys = 8;

    struct Entry
    {
        int key = -1;
        int character = 0; // lower case; 0 for none

        bool operator== (const Entry&) const = default;
    };

    /** Forgets everything and makes room for `keyCount` keys. */
    void reset (int keyCount);

    //==============================================================================
    // Computer keys.
    bool isComputerKeyHeld (int key) const;
    /** Appends the key as the newest (moving it when listed); beyond the limit the oldest goes. */
    void pressComputerKey (int key, int character);
    /** Drops every entry whose character is 0 or no longer down; returns how many went. */
    int releaseComputerKeys (const std::function<bool (int character)>& isDown);
    /** Forgets the Hold-mode keys and the Toggle-mode keys. */
    void clearComputerKeys();
    bool hasComputerKeys() const { return ! computer.empty(); }
    /** Oldest first. */
    const std::vector<Entry>& computerKeys() const { return computer; }
    int newestComputerKey() const { return computer.empty() ? -1 : computer.back().key; }

    //==============================================================================
    // Computer keys pressed in Toggle mode; they hold no chord. Cleared with the Hold-mode keys.
    bool isToggleKeyDown (int key) const;
    void pressToggleKey (int key, int character);
    /** Drops every key no longer down. */
    void releaseToggleKeys (const std::function<bool (int character)>& isDown);
    bool hasToggleKeys() const { return ! toggled.empty(); }

    //==============================================================================
    // MIDI keys.
    bool isMidiKeyHeld (int key) const;
    /** False when the key is out of range or already held. */
    bool pressMidiKey (int key);
    /** False when the key was not held. */
    bool releaseMidiKey (int key);
    void clearMidiKeys();
    int midiKeyCount() const { return midiCount; }
    bool hasMidiKeys() const { return midiCount > 0; }

private:
    std::vector<Entry> computer;
    std::vector<bool> computerFlags;
    std::vector<Entry> toggled;
    std::vector<bool> midiHeld;
    int midiCount = 0;

    void setComputerFlag (int key, bool on);
};

} // namespace mup::ui
