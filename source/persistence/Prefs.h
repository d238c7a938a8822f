// The preference store: the per-user data folder, the preference map with its defaults, and a
// debounced writer that turns bursts of saves into one write of "preferences.json".
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace mup
{

/** One preference: exactly one of bool, 32-bit integer, double or UTF-8 text. A double with a
    whole value is written without a fraction and comes back as an integer, so readers of a
    numeric preference accept both numeric alternatives. */
using PrefValue = std::variant<bool, int, double, std::string>;

/** The whole preference map, ordered by the byte-wise comparison of its keys. */
using PrefsMap = std::map<std::string, PrefValue>;

/** The 67 built-in defaults; the file is overlaid on a copy of them. */
extern const PrefsMap DEFAULTS;

//==============================================================================
/** The per-user data folder shared by both applications: the platform's application-data folder
    (on Linux $XDG_CONFIG_HOME, or ~/.config) + "/MUP_Chords". Every call creates the missing
    levels. Empty when there is no usable home folder (HOME unset, empty or not absolute): then
    nothing is created and nothing may be written. */
std::string prefsDir();

/** prefsDir() + "/" + fileName, or empty when there is no data folder. Every file of the data
    folder is named through this, so none ends up under the file-system root. */
std::string dataFilePath (std::string_view fileName);

/** "preferences.json" in the data folder (empty without a data folder). */
std::string prefsPath();

/** "themes.json", the user themes file, in the data folder (empty without a data folder). */
std::string themesPath();

//==============================================================================
/** DEFAULTS overlaid with the preferences. While a save is waiting to be written, the waiting map
    is read instead of the file, exactly as it will read back once written, so a load always sees
    the saves made before it. The parsed map is shared: a file whose bytes are the same as at the
    last load is not parsed again. A missing, damaged or oversized file gives the defaults (and a
    damaged one is kept aside before the first write replaces it). Never fails. */
PrefsMap prefsLoad();

/** Hands a copy of the whole map to the writer, which writes it 500 ms after the last save (on
    the message thread). A map saved before it replaces the waiting one; an empty map drops it.
    Without a data folder the map is dropped at once. */
void prefsSave (const PrefsMap& prefs);

/** Writes a waiting map at once and stops the countdown; does nothing when nothing waits. Call it
    at shut-down: the writer drops a waiting map when the process exits. A map that could not be
    written stays waiting for the next save or flush, and the user is told once. */
void prefsFlush();

//==============================================================================
/** How guitar views are drawn: orientation 1 vertical, 0 horizontal; mirrored 1 left-handed. */
struct FretViewOptions
{
    int orientation = 0;
    int mirrored = 0;

    bool operator== (const FretViewOptions&) const = default;
};

/** From "fret_orientation" ("vertical") and "fret_handedness" ("left") of a fresh load. */
FretViewOptions getFretViewOptions();

/** Loads, stores both keys as text and saves. */
void setFretViewOptions (FretViewOptions options);

/** "animate_laser_graphs" when it holds a bool, true otherwise. */
bool prefsAnimateLaserGraphs (const PrefsMap& prefs);

} // namespace mup
