// The embedded typefaces across JUCE's shutdown. Its own test program, without the JUCE test main,
// because the test starts and stops JUCE itself.
#include "theme/MupTheme.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

TEST (Fonts, EmbeddedFacesAreReleasedWhenJuceShutsDown)
{
    juce::Typeface::Ptr face;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        mup::ui::BundledAssets assets;
        assets.jetBrainsMonoRegular = { BinaryData::JetBrainsMonoRegular_ttf,
                                        (std::size_t) BinaryData::JetBrainsMonoRegular_ttfSize };
        ASSERT_EQ (mup::ui::BundledTypefaces::instance().registerFonts (assets), 1);
        face = mup::ui::BundledTypefaces::instance().typeface (mup::ui::BundledTypefaces::monoRegular);
        ASSERT_NE (face, nullptr);
        EXPECT_GE (face->getReferenceCount(), 2) << "the process-wide set holds it while JUCE runs";
    }

    // Anything still holding it now would be destroyed after JUCE, where its leak detector
    // reports it at exit.
    EXPECT_EQ (face->getReferenceCount(), 1);
}
