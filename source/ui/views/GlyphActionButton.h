// A square push button carrying one of a few small glyphs (apply, dice, bin, and a default sun).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mup
{

class GlyphActionButton : public juce::Button
{
public:
    /** Values outside the named ones draw the default glyph. */
    enum Glyph : int
    {
        Apply = 1,  // an arrow down onto a bar
        Dice = 2,   // a die face
        Delete = 3, // a bin
        Other = 0
    };

    GlyphActionButton (Glyph glyph, const juce::String& tooltip);

    Glyph getGlyph() const { return glyph; }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    Glyph glyph;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlyphActionButton)
};

} // namespace mup
