// Typed reads of one preference and the load-set-save write the shell uses everywhere.
#pragma once

#include "persistence/Prefs.h"

#include <optional>
#include <string>

namespace mup::app
{

inline std::optional<bool> prefBool (const PrefsMap& prefs, const std::string& key)
{
    const auto it = prefs.find (key);
    if (it != prefs.end())
        if (const auto* v = std::get_if<bool> (&it->second))
            return *v;
    return std::nullopt;
}

inline std::optional<int> prefInt (const PrefsMap& prefs, const std::string& key)
{
    const auto it = prefs.find (key);
    if (it != prefs.end())
        if (const auto* v = std::get_if<int> (&it->second))
            return *v;
    return std::nullopt;
}

/** An integer or a floating-point value, as float. */
inline std::optional<float> prefNumber (const PrefsMap& prefs, const std::string& key)
{
    const auto it = prefs.find (key);
    if (it != prefs.end())
    {
        if (const auto* i = std::get_if<int> (&it->second))
            return static_cast<float> (*i);
        if (const auto* d = std::get_if<double> (&it->second))
            return static_cast<float> (*d);
    }
    return std::nullopt;
}

/** Non-empty text only. */
inline std::optional<std::string> prefText (const PrefsMap& prefs, const std::string& key)
{
    const auto it = prefs.find (key);
    if (it != prefs.end())
        if (const auto* v = std::get_if<std::string> (&it->second); v != nullptr && ! v->empty())
            return *v;
    return std::nullopt;
}

/** Loads the whole map, sets one key (replacing a value of another type) and saves it. */
inline void writePref (const std::string& key, PrefValue value)
{
    auto prefs = prefsLoad();
    prefs[key] = std::move (value);
    prefsSave (prefs);
}

} // namespace mup::app
