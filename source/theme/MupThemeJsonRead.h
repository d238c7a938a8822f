// Field readers shared by the themes file reader and the older-format readers (not public API).
#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <string>

namespace MupThemeJson::detail
{

/** True for a member that is present, whatever its value (null included). */
bool hasMember (const juce::var& object, const char* key);

/** The member's value, or a void var when the object is not an object or lacks the member. */
juce::var member (const juce::var& object, const char* key);

/** The colour field rule: the hex colour of a six- or eight-digit text, else `current`. */
juce::Colour readColour (const juce::var& object, const char* key, juce::Colour current);

/** A number, or a text that holds exactly one number; `fallback` for an absent value and NaN
    for anything else. */
double readNumber (const juce::var& value, double fallback);

/** The value as text; `fallback` for an absent value. */
std::string readText (const juce::var& value, const std::string& fallback);

} // namespace MupThemeJson::detail
