// The start-up seam: embedded resources and the preference store handed to the theme system.
#include "persistence/seams/MupUiSeams.h"

#include "persistence/Prefs.h"
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupThemeJson.h"

#include <BinaryData.h>

namespace mup
{

namespace
{

mup::ui::BundledAssets::Bytes resource (const char* data, int size)
{
    // BinaryData gives sizes as int; the cast turns each into the byte count the asset takes.
    return { data, (std::size_t) size };
}

} // namespace

void installMupUiSeams()
{
    mup::ui::BundledAssets assets;
    assets.jetBrainsMonoRegular = resource (BinaryData::JetBrainsMonoRegular_ttf, BinaryData::JetBrainsMonoRegular_ttfSize);
    assets.dejaVuSans = resource (BinaryData::DejaVuSans_ttf, BinaryData::DejaVuSans_ttfSize);
    assets.jetBrainsMonoBold = resource (BinaryData::JetBrainsMonoBold_ttf, BinaryData::JetBrainsMonoBold_ttfSize);
    assets.dejaVuSansBold = resource (BinaryData::DejaVuSansBold_ttf, BinaryData::DejaVuSansBold_ttfSize);
    assets.themesJson = resource (BinaryData::themes_json, BinaryData::themes_jsonSize);
    loadBundledFonts (assets);

    (void) MupThemeJson::loadBundledThemes (static_cast<const char*> (assets.themesJson.data), assets.themesJson.size);

    // Without a usable home folder there is no user themes file, and nothing is written anywhere.
    const auto path = mup::themesPath();
    // An empty path turns into a default juce::File, which names no file.
    MupThemeJson::setUserThemesFile (path.empty() ? juce::File() : juce::File (path));

    // The two functions below become the theme system's way to read and write its preferences.
    MupDesign::setPersistence ({ seams::readThemePreference, seams::writeThemePreference });
}

namespace seams
{

std::optional<std::string> readThemePreference (const std::string& key)
{
    // Each read loads the whole preference store. A missing key, or a value that is not text,
    // gives nothing.
    const auto prefs = mup::prefsLoad();
    if (const auto it = prefs.find (key); it != prefs.end())
        if (const auto* text = std::get_if<std::string> (&it->second))
            return *text;
    return std::nullopt;
}

void writeThemePreference (const std::string& key, const std::string& value)
{
    // The current map is loaded first so the other preferences survive the save. A non-text value
    // already under this key is replaced by the text.
    auto prefs = mup::prefsLoad();
    prefs[key] = value;
    mup::prefsSave (prefs);
}

} // namespace seams
} // namespace mup
