// Fonts and musical text: the accidental conversion and detection, the embedded typefaces and how
// fonts find them, and text with sharps and flats actually drawn into an image.
#include "ThemeSystemFixture.h"

namespace
{

// Each expectation below compares against these single-character strings, and the drawing tests
// feed them in directly.
const juce::String sharp = juce::String::charToString ((juce::juce_wchar) 0x266F);
const juce::String flat = juce::String::charToString ((juce::juce_wchar) 0x266D);

/** Fonts from the embedded bytes, served by the look-and-feel as the framework's default. */
class EmbeddedFontsTest : public mup::test::ThemeSystemTest
{
protected:
    // Runs the base fixture first, then loads the embedded faces, installs the look-and-feel as
    // the framework default and empties the typeface cache. Emptying it after the install makes
    // lookups go through the new look-and-feel, not through typefaces cached under an earlier
    // default.
    void SetUp() override
    {
        ThemeSystemTest::SetUp();
        mup::test::loadEmbeddedFonts();
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        juce::Typeface::clearTypefaceCache();
    }

    // Undoes SetUp in reverse order and clears the cache again, so typefaces served by this
    // look-and-feel are not handed to later tests.
    void TearDown() override
    {
        // The default must be reset before the fixture, and with it lookAndFeel, is destroyed;
        // otherwise the framework keeps a pointer to a dead object.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
        ThemeSystemTest::TearDown();
    }

    // Owned by the fixture, so it lives exactly as long as it is installed as the default.
    MupLookAndFeel lookAndFeel;
};

/** The bounding box of the pixels that differ from the background, or an empty rectangle. */
juce::Rectangle<int> inkBounds (const juce::Image& image)
{
    // Starts with inverted bounds, so the first ink pixel sets all four edges; right staying -1
    // means no pixel passed the alpha threshold. The threshold of 64 ignores the faintest
    // antialiased fringe.
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 64)
            {
                left = std::min (left, x);
                right = std::max (right, x);
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }
    // Right and bottom are inclusive pixel indices, so one is added to get the exclusive edges
    // that leftTopRightBottom expects. A lone ink pixel at (5, 7) gives a 1×1 rectangle at (5, 7).
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
}

// Draws into a 200×60 image cleared to transparent, so every pixel with alpha is ink from the
// text. The text is black at height 24, and areas passed in must lie inside the image to be
// measured.
juce::Image drawn (const juce::String& text, juce::Rectangle<int> area, juce::Justification justification, bool bold = false)
{
    juce::Image image (juce::Image::ARGB, 200, 60, true);
    juce::Graphics g (image);
    drawTextWithMusicalAccidentals (g, text, area, justification, 24.0f, bold, juce::Colours::black);
    return image;
}

} // namespace

// Note-name formatting drops the spaces around a sign or slash, while free-text formatting keeps
// them: "C #" becomes C plus sharp in the first and "C " plus sharp in the second. A b becomes a
// flat only after a letter or digit, so a leading b, the b in "sub", and the second b of "Abb"
// stay as letters.
TEST (MusicalText, ConversionForDisplay)
{
    const struct
    {
        const char* text;
        juce::String noteName;
        juce::String freeText;
    } cases[] = {
        { "C #", "C" + sharp, "C " + sharp },
        { "F#", "F" + sharp, "F" + sharp },
        { "Bb", "B" + flat, "B" + flat },
        { "Abb", "A" + flat + "b", "A" + flat + "b" }, // judged by the unconverted neighbour
        { "bVII", "bVII", "bVII" },                    // a leading b stays
        { "C7b9", "C7" + flat + "9", "C7" + flat + "9" },
        { "m7b5", "m7" + flat + "5", "m7" + flat + "5" },
        { "Dbmaj7", "D" + flat + "maj7", "D" + flat + "maj7" },
        { "sub", "sub", "sub" },
        { "Eb / D#", "E" + flat + "/D" + sharp, "E" + flat + " / D" + sharp },
        { "#", sharp, sharp },
        { "", "", "" },
    };

    for (const auto& c : cases)
    {
        // The raw text is streamed into each failure message so the failing case is named.
        EXPECT_EQ (formatNoteNameForDisplay (juce::String::fromUTF8 (c.text)), c.noteName) << c.text;
        EXPECT_EQ (formatMusicalTextForDisplay (juce::String::fromUTF8 (c.text)), c.freeText) << c.text;
    }
}

// A b counts as an accidental in the same places the conversion above turns it into a flat, so
// "ab", "sub" and "bVII" use none. A lone sign or an already converted glyph does count.
TEST (MusicalText, DetectionOfAccidentals)
{
    const struct
    {
        juce::String text;
        bool uses;
    } cases[] = {
        { "sub", false },
        { "bVII", false },
        { "C", false },
        { "", false },
        { "ab", false },
        { "m7b5", true },
        { "#", true },
        { "Bb", true },
        { "F#m", true },
        { "7b9", true },
        { "Dbmaj7", true },
        { "C" + sharp, true },
        { flat, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (textUsesMusicalAccidentals (c.text), c.uses) << c.text;
}

// The UTF-8 constant must decode to the same flat as the glyph function, and the toggle label is
// the flat and the sharp joined by " / ".
TEST (MusicalText, GlyphConstants)
{
    EXPECT_EQ (musicalFlatGlyph(), flat);
    EXPECT_EQ (musicalSharpGlyph(), sharp);
    EXPECT_EQ (juce::String::fromUTF8 (MupAccidentalGlyphs::kFlatUtf8), flat);
    EXPECT_EQ (stepPrevGlyph(), juce::String::charToString ((juce::juce_wchar) 0x25C0));
    EXPECT_EQ (stepNextGlyph(), juce::String::charToString ((juce::juce_wchar) 0x25B6));
    EXPECT_EQ (musicalAccidentalToggleLabel(), flat + " / " + sharp);
}

// Sets a process-wide setting that later tests also see; plain interface fonts and plain letters
// follow it, while the draw font, the symbol font and bold letters use fixed families.
TEST (Fonts, FamiliesByRole)
{
    MUPColors::FONT_NAME_UI = "Lucida Grande";
    EXPECT_EQ (getDefaultFont (13.0f).getTypefaceName(), "Lucida Grande");
    EXPECT_FLOAT_EQ (getDefaultFont (13.0f).getHeight(), 13.0f);
    EXPECT_EQ (getDrawFont (10.0f).getTypefaceName(), "JetBrains Mono");
    EXPECT_EQ (getMusicalSymbolFont (10.0f).getTypefaceName(), "Apple Symbols");

    const auto bold = letterFontForHeight (12.0f, true);
    EXPECT_EQ (bold.getTypefaceName(), "DejaVu Sans");
    EXPECT_TRUE (bold.isBold());
    EXPECT_EQ (letterFontForHeight (12.0f, false).getTypefaceName(), "Lucida Grande");
    // Bold text with accidentals takes the bold letter family, not the interface one.
    EXPECT_EQ (fontForTextWithAccidentals ("F#", 12.0f, true).getTypefaceName(), "DejaVu Sans");
}

// registerFonts returns how many faces it registered on that call. It skips entries with zero size
// or null data, leaves those faces free for a later call, and never replaces a face already
// registered.
TEST (Fonts, EachFaceRegistersOnceAndSkipsMissingBytes)
{
    mup::ui::BundledTypefaces faces;
    mup::ui::BundledAssets assets;
    // Of the four entries only this one and the bold sans are usable: one has zero size and one
    // has null data with a nonzero size, hence 2 below.
    assets.jetBrainsMonoRegular = { BinaryData::JetBrainsMonoRegular_ttf, (std::size_t) BinaryData::JetBrainsMonoRegular_ttfSize };
    assets.dejaVuSans = { BinaryData::DejaVuSans_ttf, 0 };
    assets.jetBrainsMonoBold = { nullptr, 1000 };
    assets.dejaVuSansBold = { BinaryData::DejaVuSansBold_ttf, (std::size_t) BinaryData::DejaVuSansBold_ttfSize };

    EXPECT_EQ (faces.registerFonts (assets), 2);
    EXPECT_TRUE (faces.isRegistered (mup::ui::BundledTypefaces::monoRegular));
    EXPECT_FALSE (faces.isRegistered (mup::ui::BundledTypefaces::sansRegular));
    EXPECT_FALSE (faces.isRegistered (mup::ui::BundledTypefaces::monoBold));
    const auto first = faces.typeface (mup::ui::BundledTypefaces::monoRegular);

    // A second call registers nothing again; the skipped ones can come later.
    assets.dejaVuSans.size = (std::size_t) BinaryData::DejaVuSans_ttfSize;
    assets.jetBrainsMonoBold = { BinaryData::JetBrainsMonoBold_ttf, (std::size_t) BinaryData::JetBrainsMonoBold_ttfSize };
    // The two entries made usable now count; the two registered before do not, so the result is 2
    // rather than 4, and a third call registers 0.
    EXPECT_EQ (faces.registerFonts (assets), 2);
    EXPECT_EQ (faces.registerFonts (assets), 0);
    // An already registered face keeps its typeface object: the same pointer comes back.
    EXPECT_EQ (faces.typeface (mup::ui::BundledTypefaces::monoRegular), first);

    EXPECT_EQ (faces.typeface (mup::ui::BundledTypefaces::monoRegular)->getName(), "JetBrains Mono");
    // The bold face reports the family name alone, without its style.
    EXPECT_EQ (faces.typeface (mup::ui::BundledTypefaces::sansBold)->getName(), "DejaVu Sans");

    // Bytes that hold no font leave the face free.
    mup::ui::BundledTypefaces other;
    const char junk[] = "not a font at all";
    // sizeof includes the terminating zero, so 18 bytes are offered. They hold no font, so the
    // call reports false and the face stays unregistered.
    EXPECT_FALSE (other.registerFace (mup::ui::BundledTypefaces::sansRegular, junk, sizeof (junk)));
    EXPECT_FALSE (other.isRegistered (mup::ui::BundledTypefaces::sansRegular));
}

// typefaceFor maps every font onto one of the bundled faces. The mono family keeps mono, a bold
// style picks the bold face, and any other family falls back to the sans faces, unknown names and
// the framework default included.
TEST (Fonts, FamiliesMapToTheEmbeddedFaces)
{
    mup::test::loadEmbeddedFonts();
    const auto& faces = mup::ui::BundledTypefaces::instance();
    using F = mup::ui::BundledTypefaces;

    const struct
    {
        juce::Font font;
        F::Face face;
    } cases[] = {
        { juce::Font ("Lucida Grande", 12.0f, juce::Font::plain), F::sansRegular },
        { juce::Font ("Apple Symbols", 12.0f, juce::Font::plain), F::sansRegular },
        { juce::Font ("No Such Family 42", 12.0f, juce::Font::plain), F::sansRegular },
        { juce::Font ("Lucida Grande", 12.0f, juce::Font::bold), F::sansBold },
        { juce::Font ("DejaVu Sans", "Bold", 12.0f), F::sansBold },
        { juce::Font ("JetBrains Mono", 12.0f, juce::Font::plain), F::monoRegular },
        { juce::Font ("JetBrains Mono", 12.0f, juce::Font::bold), F::monoBold },
        { juce::Font (juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain), F::sansRegular },
    };
    for (const auto& c : cases)
        EXPECT_EQ (faces.typefaceFor (c.font), faces.typeface (c.face)) << c.font.getTypefaceName() << " " << c.font.getTypefaceStyle();
}

// Each name, plain or with signs, must leave ink that stays inside the area with two pixels of
// slack. The ink must be centred within 3 pixels across and 4 down.
TEST_F (EmbeddedFontsTest, NoteNamesWithSharpsAndFlatsDraw)
{
    for (const auto& name : { juce::String ("C"), formatNoteNameForDisplay ("F#"), formatNoteNameForDisplay ("Bb"),
                              formatNoteNameForDisplay ("Dbmaj7"), formatNoteNameForDisplay ("C#m7b5") })
    {
        const juce::Rectangle<int> area (10, 10, 180, 40);
        const auto ink = inkBounds (drawn (name, area, juce::Justification::centred));
        ASSERT_FALSE (ink.isEmpty()) << name;
        EXPECT_TRUE (area.expanded (2).contains (ink)) << name << ": ink at " << ink.toString();
        EXPECT_NEAR (ink.getCentreX(), area.getCentreX(), 3) << name;
        EXPECT_NEAR (ink.getCentreY(), area.getCentreY(), 4) << name;
        // The measured width must be positive for every name that was drawn.
        EXPECT_GT (mixedAccidentalTextWidth (name, 24.0f, false), 0) << name;
    }

    // Left and right justification put the ink at the ends of the area.
    const juce::Rectangle<int> area (10, 10, 180, 40);
    const auto text = formatNoteNameForDisplay ("Ab");
    // The area runs from x 10 to 190 (10 + 180), so left justification starts the ink near 10 and
    // right justification ends it near 190.
    EXPECT_NEAR (inkBounds (drawn (text, area, juce::Justification::centredLeft)).getX(), 10, 3);
    EXPECT_NEAR (inkBounds (drawn (text, area, juce::Justification::centredRight)).getRight(), 190, 3);

    // An empty string draws nothing, so inkBounds returns its empty rectangle.
    EXPECT_TRUE (inkBounds (drawn ("", area, juce::Justification::centred)).isEmpty());
}

// Both ink boxes come from the same 200×60 area, so their heights are directly comparable.
TEST_F (EmbeddedFontsTest, SignsStandAsTallAsCapitals)
{
    const auto capital = inkBounds (drawn ("H", { 0, 0, 200, 60 }, juce::Justification::centred));
    const auto signs = inkBounds (drawn (sharp + flat, { 0, 0, 200, 60 }, juce::Justification::centred));
    ASSERT_FALSE (capital.isEmpty());
    ASSERT_FALSE (signs.isEmpty());
    EXPECT_NEAR (signs.getHeight(), capital.getHeight(), 3);

    // Letters and signs sit in one line: the sharp reaches across the letter's height.
    const auto note = inkBounds (drawn (formatNoteNameForDisplay ("C#"), { 0, 0, 200, 60 }, juce::Justification::centred));
    // The wider tolerance of 6 allows the sharp to reach a little above or below the letter beside
    // it.
    EXPECT_NEAR (note.getHeight(), capital.getHeight(), 6);
}

// The drawn ink must fit within the measured advance width plus one pixel and fill more than two
// thirds of it. A width of 30 needs ink wider than 20 (integer 30 * 2 / 3) and at most 31.
TEST_F (EmbeddedFontsTest, WidthsMatchWhatIsDrawn)
{
    const struct
    {
        juce::String text;
        bool bold;
    } cases[] = {
        { "C", false },
        { formatNoteNameForDisplay ("F#"), false },
        { formatNoteNameForDisplay ("Bbm7"), true },
        { "Cmaj7", true },
        { musicalAccidentalToggleLabel(), false },
    };
    for (const auto& c : cases)
    {
        const int width = mixedAccidentalTextWidth (c.text, 24.0f, c.bold);
        const auto ink = inkBounds (drawn (c.text, { 0, 0, 200, 60 }, juce::Justification::centredLeft, c.bold));
        EXPECT_GT (width, 0) << c.text;
        // Advance widths include the side bearings; the ink lies within them.
        EXPECT_LE (ink.getWidth(), width + 1) << c.text;
        EXPECT_GT (ink.getWidth(), width * 2 / 3) << c.text;
    }

    // The symbol-text width equals the plain mixed-text width at the same height.
    EXPECT_EQ (musicalSymbolTextWidth ("Bb", 14.0f), mixedAccidentalTextWidth ("Bb", 14.0f, false));
    // The toggle's natural width is the padding passed in, plus the label's plain width at height
    // 14, plus 10. With 6 that is 6 + label width + 10.
    EXPECT_EQ (accidentalToggleNaturalWidth (6), 6 + mixedAccidentalTextWidth (musicalAccidentalToggleLabel(), 14.0f, false) + 10);
    EXPECT_GT (mixedAccidentalTextWidth ("Cmaj7", 24.0f, true), mixedAccidentalTextWidth ("Cmaj7", 24.0f, false))
        << "bold letters are wider";
}

TEST_F (EmbeddedFontsTest, BoldDrawsHeavierLettersWithTheSameSigns)
{
    // Counts pixels above alpha 128, a stricter threshold than inkBounds, so mostly the solid
    // stroke cores are counted.
    const auto countInk = [] (const juce::Image& image) {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
        return n;
    };
    // Bold must add more than a tenth of ink: if plain letters give 1000 pixels, bold needs more
    // than 1100, in integer arithmetic.
    EXPECT_GT (countInk (drawn ("CDE", { 0, 0, 200, 60 }, juce::Justification::centred, true)),
               countInk (drawn ("CDE", { 0, 0, 200, 60 }, juce::Justification::centred, false)) * 11 / 10);

    // The glyph font for accidentals stays in the symbol family at every height.
    EXPECT_EQ (accidentalGlyphFontForHeight (20.0f).getTypefaceName(), "Apple Symbols");
}

// The background colour is set to red only to check that paint never fills it; the text is blue,
// and bold typography switches the label to the bold letter family.
TEST_F (EmbeddedFontsTest, AccidentalLabelPaintsOnlyItsText)
{
    AccidentalTextLabel label;
    label.setText (formatNoteNameForDisplay ("Eb"), juce::dontSendNotification);
    label.setColour (juce::Label::backgroundColourId, juce::Colours::red);
    label.setColour (juce::Label::textColourId, juce::Colours::blue);
    label.setTypography (20.0f, true);
    label.setBounds (0, 0, 100, 30);
    EXPECT_EQ (label.getFont().getTypefaceName(), "DejaVu Sans");

    juce::Image image (juce::Image::ARGB, 100, 30, true);
    {
        // The Graphics is scoped so drawing ends before the pixels are read.
        juce::Graphics g (image);
        label.paint (g);
    }
    int blue = 0, red = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // Only strongly saturated, mostly opaque pixels are counted, so antialiased edges
            // count as neither colour.
            blue += p.getAlpha() > 128 && p.getBlue() > 200 && p.getRed() < 60 ? 1 : 0;
            red += p.getAlpha() > 128 && p.getRed() > 200 && p.getBlue() < 60 ? 1 : 0;
        }
    EXPECT_GT (blue, 20);
    EXPECT_EQ (red, 0) << "no background";
}

// refreshFonts walks the children of root and moves each label to the interface family. A height
// of 0.5 comes back as 12, while 17 is kept.
TEST_F (EmbeddedFontsTest, LabelFontsFollowTheInterfaceFamily)
{
    juce::Component root;
    juce::Label tiny, normal;
    AccidentalTextLabel accidental;
    root.addAndMakeVisible (tiny);
    root.addAndMakeVisible (normal);
    root.addAndMakeVisible (accidental);
    tiny.setFont (juce::Font (0.5f));
    normal.setFont (juce::Font (17.0f));

    // The text argument is not used here, as its value suggests; only the height and bold fields
    // are checked.
    setLabelFontForAccidentalText (accidental, "ignored", 16.0f, true);
    EXPECT_FLOAT_EQ (accidental.height, 16.0f);
    EXPECT_TRUE (accidental.bold);
    setLabelFontForAccidentalText (normal, "ignored", 17.0f, false);

    MUPColors::FONT_NAME_UI = "DejaVu Sans";
    refreshFonts (root);
    EXPECT_EQ (tiny.getFont().getTypefaceName(), "DejaVu Sans");
    EXPECT_FLOAT_EQ (tiny.getFont().getHeight(), 12.0f);
    EXPECT_FLOAT_EQ (normal.getFont().getHeight(), 17.0f);
    EXPECT_EQ (normal.getFont().getTypefaceName(), "DejaVu Sans");
}

// A missing asset yields an empty path. The path-based loader is only called, to show it returns
// without files and without reporting.
TEST (Fonts, AssetPathIsEmptyWhenNothingIsFound)
{
    EXPECT_EQ (resolveAssetPath ("fonts", "NoSuchFont-Regular.ttf"), juce::String());
    // The path-based loader does nothing without files, and reports nothing.
    loadBundledFonts();
}
