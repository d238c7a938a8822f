// The preference store, its data folder and its debounced writer.
#include "persistence/Prefs.h"

#include "persistence/DataFileGuard.h"
#include "persistence/FrameworkJson.h"
#include "persistence/Utf8.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>

#include <sys/stat.h>

namespace mup
{

const PrefsMap DEFAULTS {
    { "_version", 1 },
    { "sound_enabled", true },
    { "volume", 75 },
    { "wave", std::string ("triangle") },
    { "audio_quality", std::string ("legacy") },
    { "legato", true },
    { "playback_mode", std::string ("toggle") },
    { "random_velocity", true },
    { "vel_min", 80 },
    { "vel_max", 99 },
    { "base_octave", 3 },
    { "preferred_octave", 3 },
    { "octave_correction_speed", 0.25 },
    { "show_note_names", false },
    { "show_keybinds", true },
    { "animate_laser_graphs", true },
    { "use_jazz_symbols", false },
    { "sub_oscillator", true },
    { "wave_shape", 0.5 },
    { "osc1_wave", std::string ("triangle") },
    { "osc1_foot", 2 },
    { "osc1_level", 1.0 },
    { "osc1_shape", 0.5 },
    { "osc2_wave", std::string ("sawtooth") },
    { "osc2_foot", 2 },
    { "osc2_level", 0.35 },
    { "osc2_shape", 0.5 },
    { "osc2_detune", 4.0 },
    { "osc_slop", 0.0 },
    { "lfo_a_enabled", true },
    { "lfo_a_wave", 0 },
    { "lfo_a_rate", 1.0 },
    { "lfo_a_sync", false },
    { "lfo_a_division", 2 },
    { "lfo_a_depth", 1.0 },
    { "lfo_a_phase", 0.0 },
    { "lfo_a_retrigger", true },
    { "lfo_a_fade", 0.0 },
    { "lfo_b_enabled", true },
    { "lfo_b_wave", 0 },
    { "lfo_b_rate", 1.0 },
    { "lfo_b_sync", false },
    { "lfo_b_division", 2 },
    { "lfo_b_depth", 1.0 },
    { "lfo_b_phase", 0.0 },
    { "lfo_b_retrigger", true },
    { "lfo_b_fade", 0.0 },
    { "lfo_a_routes", 0 },
    { "lfo_b_routes", 0 },
    { "portamento_enabled", false },
    { "glide_time_ms", 150 },
    { "glide_proportional", false },
    { "audio_device", std::string ("system_default") },
    { "midi_auto_input", true },
    { "midi_auto_output", true },
    { "midi_input_channel", -1 },
    { "midi_output_channel", 0 },
    { "midi_virtual_port", std::string ("MUP_Chords") },
    { "midi_virtual_enabled", true },
    { "midi_output_port", std::string() },
    { "color_theme", std::string ("natural") },
    { "fret_orientation", std::string ("horizontal") },
    { "fret_handedness", std::string ("right") },
    { "keep_playing_on_scale_change", true },
    { "update_chord_on_scale_change", true },
    { "progression_pad1_note", 36 },
    { "app_font", std::string ("Lucida Grande") },
};

namespace
{
constexpr int kDebounceMs = 500;

// A preference file is a few kilobytes; anything this large is damage, and parsing it would hold
// up every page that reads a setting.
constexpr std::size_t kMaxPrefsFileBytes = 1 << 20;

//==============================================================================
// The folder is derived from HOME alone (and XDG_CONFIG_HOME on Linux); with no usable home the
// path would resolve against the file-system root, so there is no folder at all.
std::optional<std::string> dataFolderLocation()
{
    const char* home = std::getenv ("HOME");
    if (home == nullptr || home[0] != '/')
        return std::nullopt;

    auto trimmed = [] (std::string path) {
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return path == "/" ? std::string() : path;
    };

#if defined(__APPLE__)
    const auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                          .getFullPathName()
                          .toStdString();
#else
    // JUCE's Linux lookup ignores the XDG_CONFIG_HOME variable; a relative one is invalid per XDG.
    const char* xdgConfig = std::getenv ("XDG_CONFIG_HOME");
    const auto base = (xdgConfig != nullptr && xdgConfig[0] == '/')
                          ? trimmed (xdgConfig)
                          : trimmed (home) + "/.config";
#endif
    return trimmed (base) + "/MUP_Chords";
}

void createFolderWithParents (const std::string& path)
{
    for (auto slash = path.find ('/', 1); slash != std::string::npos; slash = path.find ('/', slash + 1))
        ::mkdir (path.substr (0, slash).c_str(), 0755);
    ::mkdir (path.c_str(), 0755);
}

//==============================================================================
// Text in the preference file. The framework's reader rejects the whole file at a \u0000 escape,
// so NUL bytes are left out rather than costing the user every setting; a byte that is no UTF-8
// becomes U+FFFD for the same reason.
void appendPrefsText (std::string& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : withValidUtf8 (text))
    {
        const auto byte = (unsigned char) c;
        switch (c)
        {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\0': break;
            default:
                if (byte < 0x20)
                {
                    out += "\\u00";
                    out += kHex[byte >> 4];
                    out += kHex[byte & 0x0f];
                }
                else
                {
                    out += c;
                }
                break;
        }
    }
    out += '"';
}

void appendPrefsValue (std::string& out, const PrefValue& value)
{
    char buffer[32];
    if (const auto* b = std::get_if<bool> (&value))
    {
        out += *b ? "true" : "false";
    }
    else if (const auto* i = std::get_if<int> (&value))
    {
        out.append (buffer, std::to_chars (buffer, buffer + sizeof (buffer), *i).ptr);
    }
    else if (const auto* d = std::get_if<double> (&value))
    {
        // NaN and infinity have no JSON form; null is skipped on load, so the key keeps its default.
        if (std::isfinite (*d))
            out.append (buffer, std::to_chars (buffer, buffer + sizeof (buffer), *d,
                                               std::chars_format::general, 6)
                                    .ptr);
        else
            out += "null";
    }
    else
    {
        appendPrefsText (out, std::get<std::string> (value));
    }
}

std::string formatPrefsFile (const PrefsMap& prefs)
{
    std::string out = "{\n";
    bool first = true;
    for (const auto& [key, value] : prefs)
    {
        // The framework's reader rejects a whole file with an empty property name.
        if (key.empty())
            continue;
        if (! first)
            out += ",\n";
        first = false;
        out += "  ";
        appendPrefsText (out, key);
        out += ": ";
        appendPrefsValue (out, value);
    }
    out += "\n}\n";
    return out;
}

// False when the text is no JSON object: then nothing of it applies.
bool overlayPrefsText (PrefsMap& prefs, std::string_view text)
{
    const auto parsed = parseJsonGuarded (text);
    auto* object = parsed.getDynamicObject();
    if (object == nullptr)
        return false;

    for (const auto& property : object->getProperties())
    {
        const auto key = property.name.toString().toStdString();
        const auto& value = property.value;

        if (value.isString())
        {
            prefs[key] = value.toString().toStdString();
        }
        else if (value.isDouble())
        {
            if (const auto d = (double) value; std::isfinite (d))
                prefs[key] = d;
        }
        else if (value.isInt())
        {
            prefs[key] = (int) value;
        }
        else if (value.isInt64())
        {
            // The framework reads -2147483648 as a 64-bit value although it fits.
            const auto i = (juce::int64) value;
            if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max())
                prefs[key] = (int) i;
        }
        else if (value.isBool())
        {
            prefs[key] = (bool) value;
        }
    }
    return true;
}

//==============================================================================
std::mutex& storeLock()
{
    static std::mutex lock;
    return lock;
}

// The map as last parsed, and what it was parsed from: every page loads the preferences, many of
// them at start-up, and only a file that changed is parsed again. Guarded by the store lock.
struct ParsedPrefs
{
    bool valid = false;
    bool fromPending = false;
    std::uint64_t pendingGeneration = 0;
    std::string path;
    DataFileRead::Status status = DataFileRead::Status::Missing;
    std::string bytes;
    bool understood = false; // whether the file's bytes read as preferences
    PrefsMap map;
};

ParsedPrefs& parsedPrefs()
{
    static ParsedPrefs parsed;
    return parsed;
}

const PrefsMap& parsedFromFile (ParsedPrefs& parsed)
{
    auto path = prefsPath();
    auto file = readDataFile (path, kMaxPrefsFileBytes);
    const bool seen = parsed.valid && ! parsed.fromPending && parsed.path == path && parsed.status == file.status
                      && parsed.bytes == file.bytes;
    // Bytes seen before are noted again: a write since then cleared the mark, and damaged bytes
    // put back over the file (a kept copy restored by hand) must be kept aside again before the
    // next write replaces them.
    if (seen)
    {
        if (file.status == DataFileRead::Status::Read)
            noteDataFileContent (path, parsed.understood, file.bytes);
        return parsed.map;
    }

    parsed.map = DEFAULTS;
    parsed.understood = file.status == DataFileRead::Status::Read && overlayPrefsText (parsed.map, file.bytes);
    if (file.status == DataFileRead::Status::Read)
        noteDataFileContent (path, parsed.understood, file.bytes);
    parsed.valid = true;
    parsed.fromPending = false;
    parsed.path = std::move (path);
    parsed.status = file.status;
    parsed.bytes = std::move (file.bytes);
    return parsed.map;
}

// Holds the newest saved map until its countdown ends. The timer fires on the message thread.
class PrefsDebouncer final : public juce::Timer
{
public:
    PrefsDebouncer() = default;
    // Destroyed at process exit without writing; the application flushes before that.
    ~PrefsDebouncer() override { stopTimer(); }

    void timerCallback() override
    {
        const std::scoped_lock lock (writerLock);
        stopTimer();
        commit();
    }

    // Callers hold writerLock.
    void commit()
    {
        if (pending.empty())
            return;

        // A map that could not be written stays waiting: loads keep seeing the user's settings,
        // and the next save or the flush at shut-down tries again. The user hears of it once.
        const auto path = prefsPath();
        if (path.empty() || writeDataFile (path, formatPrefsFile (pending)))
            pending.clear();
    }

    std::mutex writerLock;
    PrefsMap pending;
    std::uint64_t generation = 0; // counts the saves, so a load knows whether `pending` changed
};

PrefsDebouncer& writer()
{
    static PrefsDebouncer instance;
    return instance;
}
} // namespace

//==============================================================================
std::string prefsDir()
{
    const auto location = dataFolderLocation();
    if (! location)
        return {};
    createFolderWithParents (*location);
    return *location;
}

std::string dataFilePath (std::string_view fileName)
{
    auto folder = prefsDir();
    if (folder.empty())
        return {};
    return folder.append ("/").append (fileName);
}

std::string prefsPath()
{
    return dataFilePath ("preferences.json");
}

std::string themesPath()
{
    return dataFilePath ("themes.json");
}

//==============================================================================
PrefsMap prefsLoad()
{
    const std::scoped_lock store (storeLock());
    auto& parsed = parsedPrefs();

    std::string text;
    std::uint64_t generation = 0;
    {
        auto& w = writer();
        const std::scoped_lock lock (w.writerLock);
        if (! w.pending.empty())
        {
            generation = w.generation;
            if (! parsed.valid || ! parsed.fromPending || parsed.pendingGeneration != generation)
                text = formatPrefsFile (w.pending);
            else
                return parsed.map;
        }
    }
    if (text.empty())
        return parsedFromFile (parsed);

    // A waiting map reads exactly as it will once written.
    parsed.map = DEFAULTS;
    overlayPrefsText (parsed.map, text);
    parsed.valid = true;
    parsed.fromPending = true;
    parsed.pendingGeneration = generation;
    parsed.bytes.clear();
    return parsed.map;
}

void prefsSave (const PrefsMap& prefs)
{
    const std::scoped_lock store (storeLock());
    auto& w = writer();
    const bool canWrite = dataFolderLocation().has_value();
    auto copy = canWrite ? prefs : PrefsMap();

    const std::scoped_lock lock (w.writerLock);
    w.pending = std::move (copy);
    ++w.generation;
    if (canWrite)
        w.startTimer (kDebounceMs);
    else
        w.stopTimer();
}

void prefsFlush()
{
    auto& w = writer();
    const std::scoped_lock lock (w.writerLock);
    w.stopTimer();
    w.commit();
}

//==============================================================================
FretViewOptions getFretViewOptions()
{
    const auto prefs = prefsLoad();
    auto holdsText = [&prefs] (const char* key, std::string_view expected) {
        const auto found = prefs.find (key);
        const auto* text = found == prefs.end() ? nullptr : std::get_if<std::string> (&found->second);
        return text != nullptr && *text == expected;
    };

    return { holdsText ("fret_orientation", "vertical") ? 1 : 0,
             holdsText ("fret_handedness", "left") ? 1 : 0 };
}

void setFretViewOptions (FretViewOptions options)
{
    auto prefs = prefsLoad();
    prefs["fret_orientation"] = std::string (options.orientation == 1 ? "vertical" : "horizontal");
    prefs["fret_handedness"] = std::string (options.mirrored == 1 ? "left" : "right");
    prefsSave (prefs);
}

bool prefsAnimateLaserGraphs (const PrefsMap& prefs)
{
    const auto found = prefs.find ("animate_laser_graphs");
    if (found == prefs.end())
        return true;
    const auto* flag = std::get_if<bool> (&found->second);
    return flag == nullptr || *flag;
}

} // namespace mup
