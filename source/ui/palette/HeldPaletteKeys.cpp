/*
 * Tracks three kinds of held palette key: Hold-mode computer keys as an ordered list backed by
 * per-key flags for quick lookup, Toggle-mode keys as a list, and MIDI keys as per-key flags with
 * a running count. reset sizes the flag vectors, so it must run before keys are pressed; indices
 * outside them are ignored on write and read as not held. Each path that adds or drops a Hold-mode
 * entry also sets its flag, keeping list and flags in step.
 */
#include "ui/palette/HeldPaletteKeys.h"

#include <algorithm>

namespace mup::ui
{

void HeldPaletteKeys::reset (int keyCount)
{
    // A negative count is treated as zero keys.
    const auto n = (size_t) std::max (keyCount, 0);
    computer.clear();
    toggled.clear();
    computerFlags.assign (n, false);
    midiHeld.assign (n, false);
    midiCount = 0;
}

void HeldPaletteKeys::setComputerFlag (int key, bool on)
{
    if (key >= 0 && key < (int) computerFlags.size())
        computerFlags[(size_t) key] = on;
}

bool HeldPaletteKeys::isComputerKeyHeld (int key) const
{
    return key >= 0 && key < (int) computerFlags.size() && computerFlags[(size_t) key];
}

void HeldPaletteKeys::pressComputerKey (int key, int character)
{
    setComputerFlag (key, true);
    // An earlier entry for the same key is removed first, so a re-press moves it to newest: [2, 5,
    // 7] pressed with 5 becomes [2, 7, 5].
    computer.erase (std::remove_if (computer.begin(), computer.end(), [key] (const Entry& e) { return e.key == key; }),
                    computer.end());
    computer.push_back ({ key, character });
    // The oldest entry's flag is cleared before it is erased, so lookups stop reporting it as
    // held.
    if ((int) computer.size() > kMaxComputerKeys)
    {
        setComputerFlag (computer.front().key, false);
        computer.erase (computer.begin());
    }
}

int HeldPaletteKeys::releaseComputerKeys (const std::function<bool (int)>& isDown)
{
    int removed = 0;
    // Walking backwards lets erase shift only entries already visited.
    for (auto i = (int) computer.size() - 1; i >= 0; --i)
    {
        const auto entry = computer[(size_t) i];
        // An entry without a character, or a call without an isDown test, is always released.
        if (entry.character != 0 && isDown && isDown (entry.character))
            continue;
        setComputerFlag (entry.key, false);
        computer.erase (computer.begin() + i);
        ++removed;
    }
    return removed;
}

void HeldPaletteKeys::clearComputerKeys()
{
    computer.clear();
    toggled.clear();
    std::fill (computerFlags.begin(), computerFlags.end(), false);
}

bool HeldPaletteKeys::isToggleKeyDown (int key) const
{
    return std::any_of (toggled.begin(), toggled.end(), [key] (const Entry& e) { return e.key == key; });
}

void HeldPaletteKeys::pressToggleKey (int key, int character)
{
    if (! isToggleKeyDown (key))
        toggled.push_back ({ key, character });
}

void HeldPaletteKeys::releaseToggleKeys (const std::function<bool (int)>& isDown)
{
    // The same release rule as releaseComputerKeys: no character or no test means the entry goes.
    toggled.erase (std::remove_if (toggled.begin(), toggled.end(),
                                   [&isDown] (const Entry& e) { return e.character == 0 || ! isDown || ! isDown (e.character); }),
                   toggled.end());
}

bool HeldPaletteKeys::isMidiKeyHeld (int key) const
{
    return key >= 0 && key < (int) midiHeld.size() && midiHeld[(size_t) key];
}

bool HeldPaletteKeys::pressMidiKey (int key)
{
    // Rejecting an already held key keeps midiCount equal to the number of distinct held keys;
    // releaseMidiKey mirrors this.
    if (key < 0 || key >= (int) midiHeld.size() || midiHeld[(size_t) key])
        return false;
    midiHeld[(size_t) key] = true;
    ++midiCount;
    return true;
}

bool HeldPaletteKeys::releaseMidiKey (int key)
{
    if (! isMidiKeyHeld (key))
        return false;
    midiHeld[(size_t) key] = false;
    --midiCount;
    return true;
}

void HeldPaletteKeys::clearMidiKeys()
{
    std::fill (midiHeld.begin(), midiHeld.end(), false);
    midiCount = 0;
}

} // namespace mup::ui
