/*
 * Wraps the shared quality-display lookup, converting between juce::String and std::string.
 */
#include "ui/views/ChordQuality.h"

#include "persistence/ChordText.h"

namespace mup
{

juce::String ChordQuality::getQualityDisplay (const juce::String& quality, bool jazz)
{
    return juce::String (mup::getQualityDisplay (quality.toStdString(), jazz));
}

} // namespace mup
