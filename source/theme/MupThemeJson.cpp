// Themes file reader (versions 2 to 6) and version-6 writer. The writer emits its own text so the
// layout, number format and CR LF line ends stay byte-stable whatever the framework's JSON writer does.
#include "theme/MupThemeJson.h"

#include "theme/MupThemeJsonRead.h"

#include "persistence/AtomicFile.h"
#include "persistence/DataFileGuard.h"
#include "persistence/FrameworkJson.h"
#include "persistence/Utf8.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>

namespace MupThemeJson
{

//==============================================================================
namespace detail
{

// Counts a member that is present with a null value as present, unlike `member`, which cannot tell
// such a member from a missing one.
bool hasMember (const juce::var& object, const char* key)
{
    const auto* dynamicObject = object.getDynamicObject();
    return dynamicObject != nullptr && dynamicObject->hasProperty (juce::Identifier (key));
}

// Gives a void var both for a missing key and for a value that is not an object, so callers can
// chain lookups on absent groups without checking each level.
juce::var member (const juce::var& object, const char* key)
{
    if (const auto* dynamicObject = object.getDynamicObject())
        return dynamicObject->getProperty (juce::Identifier (key));
    return {};
}

// A void value keeps `current`, and so does text of any length but six or eight after trimming and
// dropping one leading '#'. A number member is read through its text, so 123456 is taken as the
// hex colour 123456.
juce::Colour readColour (const juce::var& object, const char* key, juce::Colour current)
{
    const auto value = member (object, key);
    if (value.isVoid() || value.isUndefined())
        return current;

    auto text = value.toString().trim();
    if (text.startsWithChar ('#'))
        text = text.substring (1);
    if (text.length() != 6 && text.length() != 8)
        return current;
    return colourFromHex (text.toStdString());
}

double readNumber (const juce::var& value, double fallback)
{
    if (value.isVoid() || value.isUndefined())
        return fallback;
    if (value.isInt() || value.isInt64() || value.isDouble())
        return (double) value;
    if (value.isString())
    {
        const auto text = value.toString().trim().toStdString();
        double number = 0.0;
        const auto* end = text.data() + text.size();
        // std::from_chars ignores the locale, so a decimal point is always '.', and it takes no
        // leading '+'.
        const auto [ptr, error] = std::from_chars (text.data(), end, number);
        if (! text.empty() && error == std::errc() && ptr == end)
            return number;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

// Any present value, numbers included, becomes its var text; only void or undefined falls back.
std::string readText (const juce::var& value, const std::string& fallback)
{
    if (value.isVoid() || value.isUndefined())
        return fallback;
    return value.toString().toStdString();
}

} // namespace detail

using detail::member;
using detail::readNumber;
using detail::readText;

namespace
{

// A theme is about 13 KB: room for hundreds. A larger file is damage, and parsing it would hold up
// start-up and every reload of the catalogue.
constexpr std::size_t kMaxThemesFileBytes = 4 << 20;

// Function-local statics start as the empty juce::File until a setter runs; loadFromFile turns
// that empty file away, so an unset location reads as "no file".
juce::File& bundledFileLocation()
{
    static juce::File file;
    return file;
}

juce::File& userFileLocation()
{
    static juce::File file;
    return file;
}

// Filled only by loadBundledThemes (data, size) and emptied by forgetBundledThemes; while it holds
// a value, the default themes file on disk is not read.
std::optional<ThemeFile>& bundledCache()
{
    static std::optional<ThemeFile> cache;
    return cache;
}

std::string themePrefix (const std::string& id)
{
    return "theme '" + id + "'";
}

// Starts from the default palette and empty assignments, then repairs each problem with a default
// and a warning. Only the first 16 palette entries are read. Entries that are not objects keep
// their default slot, and a missing slot name becomes "Slot". With 10 entries, slots 10 to 15 stay
// default and one "padded" warning is added; more than 16 entries are dropped without a warning.
mup::ui::ThemeDefinition readVersion6Theme (const juce::var& theme, const std::string& id)
{
    using namespace mup::ui;

    ThemeDefinition definition;
    definition.palette = defaultThemePalette();
    const auto defaults = definition.palette;
    auto& warnings = definition.warnings;

    const auto palette = member (theme, "palette");
    if (const auto* slots = palette.getArray())
    {
        const int count = slots->size();
        for (int i = 0; i < std::min (count, 16); ++i)
        {
            const auto& element = slots->getReference (i);
            if (element.getDynamicObject() == nullptr || element.isArray())
                continue;

            const auto& fallback = defaults.slots[(size_t) i];
            auto& slot = definition.palette.slots[(size_t) i];
            slot.name = readText (member (element, "name"), "Slot");
            slot.dark = detail::readColour (element, "dark", fallback.dark);
            slot.base = detail::readColour (element, "base", fallback.base);
            slot.light = detail::readColour (element, "light", fallback.light);
        }
        if (count < 16)
            warnings.push_back (themePrefix (id) + ": palette has " + std::to_string (count) + " slots; padded");
    }
    else
    {
        warnings.push_back (themePrefix (id) + ": palette missing; default palette used");
    }

    const auto assignments = member (theme, "assignments");
    // An "assignments" value that is missing or not an object leaves the theme with no assignments
    // and gives no warning.
    if (auto* object = assignments.getDynamicObject(); object != nullptr && ! assignments.isArray())
    {
        const auto& properties = object->getProperties();
        for (int i = 0; i < properties.size(); ++i)
        {
            const auto key = properties.getName (i).toString().toStdString();
            const auto& value = properties.getValueAt (i);

            if (! isCatalogueToken (key))
            {
                warnings.push_back (themePrefix (id) + ": unknown token '" + key + "' in assignments; skipped");
                continue;
            }
            // A token whose value is not an object is skipped without a warning.
            if (value.getDynamicObject() == nullptr || value.isArray())
                continue;

            // A missing slot reads as -1, so it gets the out-of-range warning. A slot of 3.7
            // passes this test and is cut to 3 by the cast below; 16 or the text "x" is refused.
            const double slot = readNumber (member (value, "slot"), -1.0);
            if (! std::isfinite (slot) || slot < 0.0 || slot >= 16.0)
            {
                warnings.push_back (themePrefix (id) + ": token '" + key + "' slot out of range; default used");
                continue;
            }

            const auto variantText = readText (member (value, "variant"), "base");
            auto variant = PaletteVariant::Base;
            if (! paletteVariantFromName (variantText, variant))
                warnings.push_back (themePrefix (id) + ": token '" + key + "' has unknown variant '" + variantText
                                    + "'; base used");

            // A number that is no number at all keeps full opacity, like an absent one.
            const double alphaNumber = readNumber (member (value, "alpha"), 1.0);
            // Out-of-range numbers are clamped rather than refused: 1.5 stores 1.0 and -0.2 stores
            // 0.0.
            const float alpha = std::isnan (alphaNumber) ? 1.0f : std::clamp ((float) alphaNumber, 0.0f, 1.0f);

            // JSON object keys are unique within one object, so each token gets at most one
            // assignment per theme.
            definition.assignments[key] = { (std::int32_t) slot, variant, alpha };
        }
    }

    return definition;
}

//------------------------------------------------------------------------------
// The version-6 text: two-space indents, "key": value members, CR LF line ends.
class Version6Writer
{
public:
    // Grows line by line as the writer is called; toVersion6Text returns it after the closing
    // brace.
    std::string text;

    // The comma goes before the CR LF, so the caller decides, line by line, whether another
    // element follows.
    void line (int indent, const std::string& content, bool comma)
    {
        text.append ((size_t) indent, ' ');
        text += content;
        if (comma)
            text += ',';
        text += "\r\n";
    }

    // The themes file is read by the framework's reader, which refuses a whole file that is no
    // UTF-8 or holds \u0000: a byte that is no UTF-8 is written as U+FFFD and a NUL is left out.
    static std::string quoted (const std::string& s)
    {
        std::string out = "\"";
        for (const unsigned char c : mup::withValidUtf8 (s))
        {
            switch (c)
            {
                case '\0': break;
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\b': out += "\\b"; break;
                case '\f': out += "\\f"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                default:
                    if (c < 0x20)
                    {
                        char buffer[8];
                        std::snprintf (buffer, sizeof (buffer), "\\u%04x", (unsigned) c);
                        out += buffer;
                    }
                    else
                    {
                        out += (char) c;
                    }
            }
        }
        return out + "\"";
    }

    // Builds `"key": value` with `value` copied as given, so string values must already have gone
    // through `quoted`.
    static std::string member (const std::string& key, const std::string& value)
    {
        return quoted (key) + ": " + value;
    }

    static std::string alphaText (float alpha)
    {
        // Only values below 0.999 are written; a minus infinity there would not be JSON at all.
        if (! std::isfinite (alpha))
            return "0.0";

        char buffer[64];
        // %.15f would show almost nothing of such small values, so they get nine significant
        // digits in exponent form instead.
        if (alpha != 0.0f && std::abs (alpha) < 0.00001f)
        {
            std::snprintf (buffer, sizeof (buffer), "%.9g", (double) alpha);
            return buffer;
        }

        // Trailing zeros are trimmed, keeping one digit after the point: 0.5f prints
        // "0.500000000000000" and ends as "0.5", and 0.0f ends as "0.0". A float such as 0.3f
        // prints as its exact double value, "0.300000011920929".
        std::snprintf (buffer, sizeof (buffer), "%.15f", (double) alpha);
        std::string s = buffer;
        while (s.size() > 1 && s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s += '0';
        return s;
    }
};

} // namespace

//==============================================================================
juce::Colour colourFromHex (std::string_view text)
{
    // Repeats the trim and '#' strip of readColour, so direct callers such as the family ramps and
    // overrides get the same rule.
    auto t = juce::String::fromUTF8 (text.data(), (int) text.size()).trim();
    if (t.startsWithChar ('#'))
        t = t.substring (1);

    // Six digits get an opaque alpha OR-ed in, so "#3366CC" becomes 0xFF3366CC; eight digits are
    // taken as AARRGGBB unchanged.
    if (t.length() == 6)
        return juce::Colour ((juce::uint32) (0xFF000000u | (juce::uint32) t.getHexValue32()));
    if (t.length() == 8)
        return juce::Colour ((juce::uint32) t.getHexValue32());
    return juce::Colour();
}

juce::String colourToHex (juce::Colour colour)
{
    // The mask drops alpha, and paddedLeft restores leading zeros that toHexString leaves out:
    // 0xFF0000FF gives "ff", then "0000FF".
    return juce::String::toHexString ((int) (colour.getARGB() & 0xFFFFFFu)).paddedLeft ('0', 6).toUpperCase();
}

// The setters only store the location; nothing is read until loadFromFile or loadBundledThemes()
// runs.
void setBundledThemesFile (const juce::File& file)
{
    bundledFileLocation() = file;
}

void setUserThemesFile (const juce::File& file)
{
    userFileLocation() = file;
}

juce::File defaultThemesFile()
{
    return bundledFileLocation();
}

juce::File userThemesFile()
{
    return userFileLocation();
}

// Returns empty when the root is not an object, the version is unusable, "themes" is not an array
// or no theme has an id. A theme without an id is skipped. A repeated id is added to `themes`
// again, while both maps keep the first theme of that id.
std::optional<ThemeFile> fromParsedJson (const juce::var& json)
{
    if (json.getDynamicObject() == nullptr || json.isArray())
        return std::nullopt;

    // Truncate first, then check the range: 6.7 is version 6, 7 and 1 are unknown.
    const double versionNumber = std::trunc (readNumber (member (json, "version"), 3.0));
    // A missing version reads as 3; version text such as "5" is accepted, while text that is no
    // number gives NaN and refuses the whole file.
    if (! std::isfinite (versionNumber) || versionNumber < 2.0 || versionNumber > 6.0)
        return std::nullopt;

    ThemeFile file;
    file.version = (int) versionNumber;
    file.defaultTheme = readText (member (json, "defaultTheme"), "natural");

    const auto themes = member (json, "themes");
    const auto* elements = themes.getArray();
    if (elements == nullptr)
        return std::nullopt;

    for (const auto& element : *elements)
    {
        if (element.getDynamicObject() == nullptr || element.isArray())
            continue;

        const auto id = readText (member (element, "id"), {});
        if (id.empty())
            continue;
        const auto name = readText (member (element, "name"), id);
        const auto description = readText (member (element, "description"), {});
        const auto inspiration = readText (member (element, "inspiration"), {});

        // Versions 2 to 5 are rebuilt as version-6 palettes and assignments by readLegacyTheme, so
        // every later step sees one format.
        auto definition = file.version == 6 ? readVersion6Theme (element, id)
                                            : readLegacyTheme (element, file.version, id, name);
        // Set after the reader returns, so the file's id and text fields win over whatever the
        // reader filled in.
        definition.id = id;
        definition.name = name;
        definition.description = description;
        definition.inspiration = inspiration;

        file.themes.push_back ({ id, name, description, inspiration });
        // The legacy colour record is derived from the version-6 definition even for older files,
        // so both maps describe the same colours.
        if (file.colors.find (id) == file.colors.end())
            file.colors.emplace (id, legacyColorsFromDefinition (definition));
        if (file.definitions.find (id) == file.definitions.end())
            file.definitions.emplace (id, std::move (definition));
    }

    if (file.colors.empty())
        return std::nullopt;
    return file;
}

std::optional<ThemeFile> loadFromFile (const juce::File& file)
{
    if (file == juce::File())
        return std::nullopt;

    // User themes files are edited by hand and by other programs: read through the guard. One
    // that cannot be used is kept aside before anything writes over it.
    const auto path = file.getFullPathName().toStdString();
    // Reading is capped at kMaxThemesFileBytes; any status other than Read, including an oversized
    // file, gives empty before parsing.
    const auto read = mup::readDataFile (path, kMaxThemesFileBytes);
    if (read.status != mup::DataFileRead::Status::Read)
        return std::nullopt;
    auto parsed = fromParsedJson (mup::parseJsonGuarded (read.bytes));
    // Called whether or not parsing worked, with the result, so the guard can tell a usable file
    // from one that must be kept aside.
    mup::noteDataFileContent (path, parsed.has_value(), read.bytes);
    return parsed;
}

bool loadBundledThemes (const char* data, std::size_t size)
{
    // The upper bound is there because juce::String::fromUTF8 takes an int length.
    if (data == nullptr || size == 0 || size > (std::size_t) INT_MAX)
        return false;

    // The built-in text goes to juce::JSON::parse directly, not through parseJsonGuarded as user
    // files do.
    auto parsed = fromParsedJson (juce::JSON::parse (juce::String::fromUTF8 (data, (int) size)));
    if (! parsed)
        return false;
    bundledCache() = std::move (parsed);
    return true;
}

// Returns a copy of the cache on each call; a result read from disk is not cached, so each such
// call reads the file again.
std::optional<ThemeFile> loadBundledThemes()
{
    if (bundledCache())
        return bundledCache();
    return loadFromFile (defaultThemesFile());
}

void forgetBundledThemes()
{
    bundledCache().reset();
}

// Themes are written in `file.themes` order, and rows with no definition are left out; `colors` is
// never written. Every object's last member and every array's last element go without a comma, and
// the text ends with "}" and no line end.
std::string toVersion6Text (const ThemeFile& file)
{
    Version6Writer w;
    using W = Version6Writer;

    w.line (0, "{", false);
    w.line (2, W::member ("version", "6"), true);
    w.line (2, W::member ("defaultTheme", W::quoted (file.defaultTheme)), true);

    std::vector<std::pair<const MupDesign::ThemeInfo*, const mup::ui::ThemeDefinition*>> written;
    for (const auto& row : file.themes)
        if (const auto it = file.definitions.find (row.id); it != file.definitions.end())
            written.emplace_back (&row, &it->second);

    if (written.empty())
    {
        w.line (2, W::member ("themes", "[]"), false);
    }
    else
    {
        w.line (2, W::member ("themes", "["), false);
        for (size_t t = 0; t < written.size(); ++t)
        {
            const auto& row = *written[t].first;
            const auto& definition = *written[t].second;
            const auto pick = [] (const std::string& own, const std::string& fallback) { return own.empty() ? fallback : own; };

            w.line (4, "{", false);
            w.line (6, W::member ("id", W::quoted (row.id)), true);
            w.line (6, W::member ("name", W::quoted (pick (definition.name, row.name))), true);
            w.line (6, W::member ("description", W::quoted (pick (definition.description, row.description))), true);
            w.line (6, W::member ("inspiration", W::quoted (pick (definition.inspiration, row.inspiration))), true);

            w.line (6, W::member ("palette", "["), false);
            for (size_t s = 0; s < definition.palette.slots.size(); ++s)
            {
                const auto& slot = definition.palette.slots[s];
                const auto hex = [] (juce::Colour c) { return W::quoted (colourToHex (c).toStdString()); };
                w.line (8, "{", false);
                w.line (10, W::member ("name", W::quoted (slot.name)), true);
                w.line (10, W::member ("dark", hex (slot.dark)), true);
                w.line (10, W::member ("base", hex (slot.base)), true);
                w.line (10, W::member ("light", hex (slot.light)), false);
                w.line (8, "}", s + 1 < definition.palette.slots.size());
            }
            w.line (6, "]", true);

            w.line (6, W::member ("assignments", "{"), false);
            size_t index = 0;
            for (const auto& [token, assignment] : definition.assignments)
            {
                // Alpha of 0.999 or more is left out, and the reader turns a missing alpha into
                // 1.0.
                const bool withAlpha = assignment.alpha < 0.999f;
                w.line (8, W::member (token, "{"), false);
                w.line (10, W::member ("slot", std::to_string (assignment.slot)), true);
                w.line (10, W::member ("variant", W::quoted (std::string (mup::ui::paletteVariantName (assignment.variant)))), withAlpha);
                if (withAlpha)
                    w.line (10, W::member ("alpha", W::alphaText (assignment.alpha)), false);
                // Counts written entries, so the comma is left off exactly after the last
                // assignment, whatever order the container iterates in.
                w.line (8, "}", ++index < definition.assignments.size());
            }
            w.line (6, "}", false);
            w.line (4, "}", t + 1 < written.size());
        }
        w.line (2, "]", false);
    }

    w.text += "}";
    return w.text;
}

// When `failure` is null, `why` refers to a local string, so the code below can always write a
// reason.
bool saveToFile (const ThemeFile& file, const juce::File& target, std::string* failure)
{
    std::string reason;
    auto& why = failure != nullptr ? *failure : reason;
    if (target == juce::File())
    {
        why = "no file was given";
        return false;
    }

    (void) target.getParentDirectory().createDirectory();
    return mup::writeDataFile (target.getFullPathName().toStdString(), toVersion6Text (file), &why);
}

bool copyFileReplacing (const juce::File& source, const juce::File& target)
{
    // Refused before any read: an empty source or target, or a source that is not an existing
    // file.
    if (source == juce::File() || target == juce::File() || ! source.existsAsFile())
        return false;

    std::string bytes;
    if (! mup::readWholeFile (source.getFullPathName().toStdString(), bytes))
        return false;
    return mup::writeFileAtomically (target.getFullPathName().toStdString(), bytes);
}

// The single theme is also the file's default theme. `colors` is filled so the record is complete,
// although toVersion6Text writes definitions only.
bool saveDefinitionToFile (const mup::ui::ThemeDefinition& definition, const juce::File& target, std::string* failure)
{
    ThemeFile file;
    file.version = 6;
    file.defaultTheme = definition.id;
    file.themes.push_back ({ definition.id, definition.name, definition.description, definition.inspiration });
    file.colors[definition.id] = legacyColorsFromDefinition (definition);
    file.definitions[definition.id] = definition;
    return saveToFile (file, target, failure);
}

} // namespace MupThemeJson
