// Help screen and shortcut lines on standard output.
#include "theme_editor/WidgetShell.h"

#include "theme/MupDesign.h"

#include <iostream>
#include <string>

namespace
{
// Rule width in bytes; titles up to 53 bytes are centred in it, longer ones start at the left
// edge.
constexpr size_t kRuleWidth = 55;
// Keys shorter than this many bytes are padded to it; longer keys run straight into their
// description.
constexpr size_t kKeyWidth = 16;

// Widths here count UTF-8 bytes, so multibyte text lines up by bytes, not by visible characters.
std::string utf8 (const juce::String& text)
{
    return text.toStdString();
}
} // namespace

namespace WidgetShell
{

void printHelp (const juce::String& title, const Rows& rows, std::ostream& out)
{
    const std::string rule (kRuleWidth, '=');
    const auto titleBytes = utf8 (title);

    out << rule << '\n';
    // An 11-byte title gets (55 - 11) / 2 = 22 leading spaces; the right side is not padded.
    if (titleBytes.size() <= kRuleWidth - 2)
        out << std::string ((kRuleWidth - titleBytes.size()) / 2, ' ');
    out << titleBytes << '\n';
    out << rule << '\n';

    const auto row = [&out] (const juce::String& key, const juce::String& description) {
        const auto keyBytes = utf8 (key);
        out << "  " << keyBytes;
        if (keyBytes.size() < kKeyWidth)
            out << std::string (kKeyWidth - keyBytes.size(), ' ');
        out << utf8 (description) << '\n';
    };

    for (const auto& [key, description] : rows)
        row (key, description);
    // Separator row between the caller's rows and the theme rows.
    row ("---", "---");
    for (const auto& [key, description] : themeShortcuts())
        row (key, description);
    const auto active = MupDesign::themeDisplayName (MupDesign::activeThemeId());
    // The theme name is rebuilt from its bytes and explicit length.
    row ("theme", "Active: " + juce::String::fromUTF8 (active.data(), (int) active.size()));

    out << rule << '\n';
    out.flush();
}

void printHelp (const juce::String& title, const Rows& rows)
{
    printHelp (title, rows, std::cout);
}

Rows themeShortcuts()
{
    return { { "[", "Previous colour theme" }, { "]", "Next colour theme" } };
}

} // namespace WidgetShell

void logShortcut (const juce::KeyPress& key, const juce::String& text, std::ostream& out)
{
    out << "Shortcut: " << utf8 (key.getTextDescription());
    // The separator and text appear only for non-empty text.
    if (text.isNotEmpty())
        out << utf8 (juce::String::fromUTF8 (" \xE2\x80\x94 ") + text);
    out << '\n';
    out.flush();
}

void logShortcut (const juce::KeyPress& key, const juce::String& text)
{
    logShortcut (key, text, std::cout);
}
