// The updater options of MUP Chords: the compiled-in service and key, and its files in the
// per-user data folder.
#pragma once

#include "update/Updater.h"

namespace mup::update
{
/** "chords", "MUP Chords" at `version`; the compiled-in service address and public key;
    "Updates.json" and "Backups" in the per-user data folder; five backups kept. Every other option
    takes the updater's default. */
Updater::Options applicationOptions (const juce::String& version);
} // namespace mup::update
