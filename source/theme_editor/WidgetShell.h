// The console protocol of the theme editor: the help screen at start and one line per shortcut.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <iosfwd>
#include <utility>
#include <vector>

namespace WidgetShell
{

using Rows = std::vector<std::pair<juce::String, juce::String>>;

/** A rule of 55 "=", the title centred in it, the rule, the rows with their keys padded to 16
    bytes, then the theme rows and the active theme, and the rule; flushed. */
void printHelp (const juce::String& title, const Rows& rows, std::ostream& out);
void printHelp (const juce::String& title, const Rows& rows);

/** "[" and "]": previous and next colour theme. */
Rows themeShortcuts();

} // namespace WidgetShell

/** "Shortcut: <key> — <text>" on standard output (without the dash when the text is empty). */
void logShortcut (const juce::KeyPress& key, const juce::String& text, std::ostream& out);
void logShortcut (const juce::KeyPress& key, const juce::String& text);
