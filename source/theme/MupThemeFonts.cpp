// Fonts and musical text: the embedded typefaces, font choice by role, the conversion of "#" and "b"
// into sharp and flat signs, and the two-font layout that draws them as tall as the capitals.
#include "theme/MupTheme.h"

#include "theme/MupDesign.h"
#include "theme/MupUiTrace.h"

#if JUCE_LINUX || JUCE_BSD
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

namespace
{

/** The framework's FreeType typeface dereferences a face that failed to open, so bytes that are
    no usable font must never reach it. */
bool opensAsFont (const void* data, std::size_t size)
{
#if JUCE_LINUX || JUCE_BSD
    // Each call starts and stops its own FreeType library, so nothing from the probe outlives the
    // call. A library that fails to start counts as no usable font.
    FT_Library library = nullptr;
    if (FT_Init_FreeType (&library) != 0)
        return false;

    FT_Face face = nullptr;
    // Only face index 0 of the bytes is opened. On a non-zero return the face stays null, so only
    // a face that actually opened is released.
    bool usable = FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) size, 0, &face) == 0;
    if (usable)
    {
        // A face that parses is still refused when it has no family name or no character map.
        // Without a family name it could not be matched by name, and without a character map no
        // character reaches a glyph.
        usable = face->family_name != nullptr && face->num_charmaps > 0;
        FT_Done_Face (face);
    }
    // The face is released before the library because the face belongs to it.
    FT_Done_FreeType (library);
    return usable;
#else
    // On other platforms nothing is parsed here. Any non-null, non-empty block passes, and
    // registerFace then requires the created typeface to have a name.
    return data != nullptr && size > 0;
#endif
}

// These are the code points of the flat and sharp signs, the same characters as the UTF-8 glyph
// strings. Layout and detection compare single characters against them.
constexpr juce::juce_wchar kFlat = 0x266D;
constexpr juce::juce_wchar kSharp = 0x266F;

// Built on first use and returned by reference, so every symbol font is made from the same family
// string.
const juce::String& symbolFamilyName()
{
    static const juce::String name ("Apple Symbols");
    return name;
}

// Decides whether a following "b" is a flat. After "A" or "7" it is; after "a" or a space it is
// not.
bool isUpperOrDigit (juce::juce_wchar c)
{
    return juce::CharacterFunctions::isUpperCase (c) || (c >= '0' && c <= '9');
}

// A "#" becomes a sharp wherever it stands. A "b" becomes a flat only right after an upper-case
// letter or digit. Example: "Ab b" with spaces kept gives A, flat, space, b; with spaces stripped
// it reads "Abb" and gives A, flat, b.
juce::String formatAccidentalsForDisplay (juce::String text, bool stripSpaces)
{
    // Stripping runs before the scan, so spaces between a letter and a "b" no longer block the
    // flat.
    if (stripSpaces)
        text = text.removeCharacters (" ");
    text = text.replace ("#", musicalSharpGlyph());
    if (text.isEmpty())
        return {};

    // Each "b" is judged by its neighbour in the unconverted text, so "Abb" keeps its second "b".
    juce::String result;
    // Each flat swaps a one-byte "b" for a three-byte sign, so the result can grow past the input
    // size; this only reserves, so longer results still work.
    result.preallocateBytes (text.getNumBytesAsUTF8() + 8);
    juce::juce_wchar previous = 0;
    // A "b" at the very start of the text is never turned into a flat.
    bool first = true;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (! first && c == 'b' && isUpperOrDigit (previous))
            result += musicalFlatGlyph();
        else
            result += juce::String::charToString (c);
        previous = c;
        first = false;
    }
    return result;
}

// Lays the text out at the origin and returns the box of all its glyphs (start 0, count -1),
// whitespace included, so trailing spaces add width.
juce::Rectangle<float> boundsOf (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement arrangement;
    arrangement.addLineOfText (font, text, 0.0f, 0.0f);
    return arrangement.getBoundingBox (0, -1, true);
}

void appendMixedAccidentalGlyphs (juce::GlyphArrangement& out, const juce::String& text, float x, float baselineY,
                                  const juce::Font& letterFont, const juce::Font& accidentalFont)
{
    // Every character is placed on its own: the two fonts never kern or shape across a boundary.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // Only the two sign characters use the symbol font. A raw "#" or "b" stays in the letter
        // font, so text must be formatted first to get signs.
        const auto& font = (c == kFlat || c == kSharp) ? accidentalFont : letterFont;
        const auto piece = juce::String::charToString (c);
        out.addLineOfText (font, piece, x, baselineY);
        // The pen moves by the width of the piece just placed, measured in its own font. A sign's
        // width therefore comes from the scaled symbol font.
        x += boundsOf (font, piece).getWidth();
    }
}

// Lays the text out at x 0 with the baseline one letter ascent down. Callers use only this
// arrangement's bounding box to measure and place; drawing rebuilds the layout at its final
// position.
juce::GlyphArrangement mixedAccidentalGlyphs (const juce::String& text, float height, bool bold)
{
    const auto letterFont = letterFontForHeight (height, bold);
    juce::GlyphArrangement arrangement;
    appendMixedAccidentalGlyphs (arrangement, text, 0.0f, letterFont.getAscent(), letterFont,
                                 accidentalGlyphFontForHeight (height));
    return arrangement;
}

// Returns false without reading when the face is already registered or the path is empty. It also
// returns false for a missing, unreadable or zero-length file, or bytes that registerFace refuses.
bool registerTypefaceFromPath (const juce::String& path, mup::ui::BundledTypefaces::Face face)
{
    auto& typefaces = mup::ui::BundledTypefaces::instance();
    if (typefaces.isRegistered (face) || path.isEmpty())
        return false;

    const juce::File file (path);
    juce::MemoryBlock bytes;
    if (! file.existsAsFile() || ! file.loadFileAsData (bytes) || bytes.getSize() == 0)
        return false;

    // The framework keeps its own copy of the bytes; the block may go.
    return typefaces.registerFace (face, bytes.getData(), bytes.getSize());
}

} // namespace

//==============================================================================
namespace mup::ui
{

namespace
{
// The process-wide faces hold framework typefaces, which must be released while the framework
// still runs: a function-local static would outlive its shutdown and trip its leak detector at
// every exit. The framework deletes this owner when it shuts down; a use after that starts afresh.
class SharedTypefaces final : public juce::DeletedAtShutdown
{
public:
    // The mutex guards only the creation and teardown of the owner; the typefaces have their own
    // lock. After shutdown deletes the owner, current is null and the next call builds a new,
    // empty set.
    static BundledTypefaces& get()
    {
        const std::lock_guard guard (creation());
        if (current == nullptr)
            current = new SharedTypefaces();
        return current->typefaces;
    }

    ~SharedTypefaces() override
    {
        // Clearing current under the creation lock means a later get() sees null and builds a new
        // owner instead of returning the deleted one.
        const std::lock_guard guard (creation());
        current = nullptr;
    }

private:
    SharedTypefaces() = default;

    // A function-local mutex is constructed on first use, so it exists whenever get() is first
    // called.
    static std::mutex& creation()
    {
        static std::mutex lock;
        return lock;
    }

    // The single owner, or null before first use and after shutdown.
    static inline SharedTypefaces* current = nullptr;
    BundledTypefaces typefaces;
};
} // namespace

BundledTypefaces& BundledTypefaces::instance()
{
    return SharedTypefaces::get();
}

// Each face is tried on its own, so a missing or unusable font does not stop the others. Example:
// a first call with four usable fonts returns 4; a second call with the same record returns 0
// because every face is taken.
int BundledTypefaces::registerFonts (const BundledAssets& assets)
{
    int registered = 0;
    registered += registerFace (monoRegular, assets.jetBrainsMonoRegular.data, assets.jetBrainsMonoRegular.size) ? 1 : 0;
    registered += registerFace (sansRegular, assets.dejaVuSans.data, assets.dejaVuSans.size) ? 1 : 0;
    registered += registerFace (monoBold, assets.jetBrainsMonoBold.data, assets.jetBrainsMonoBold.size) ? 1 : 0;
    registered += registerFace (sansBold, assets.dejaVuSansBold.data, assets.dejaVuSansBold.size) ? 1 : 0;
    return registered;
}

bool BundledTypefaces::registerFace (Face face, const void* data, std::size_t size)
{
    // Empty or null bytes and an out-of-range face return before the lock is taken and leave the
    // face free.
    if (face < 0 || face >= faceCount || data == nullptr || size == 0)
        return false;

    {
        const std::lock_guard guard (lock);
        // The first successful registration of a face wins. Later bytes for it are ignored, even
        // different ones.
        if (faces[(size_t) face] != nullptr)
            return false;

        // Bytes that are no font leave the face free for later.
        if (! opensAsFont (data, size))
            return false;
        auto typeface = juce::Typeface::createSystemTypefaceFor (data, size);
        // A typeface with an empty name is refused just like one that failed to build, so the face
        // stays free for other bytes.
        if (typeface == nullptr || typeface->getName().isEmpty())
            return false;
        faces[(size_t) face] = typeface;
    }

    // Fonts resolved before this face existed may sit in the framework's cache with a stand-in.
    juce::Typeface::clearTypefaceCache();
    // True only when this call stored the face. The cache is cleared after the lock is released.
    return true;
}

bool BundledTypefaces::isRegistered (Face face) const
{
    return typeface (face) != nullptr;
}

juce::Typeface::Ptr BundledTypefaces::typeface (Face face) const
{
    // An out-of-range face gives null; a valid one gives what is stored, which is null until
    // registered.
    if (face < 0 || face >= faceCount)
        return {};
    const std::lock_guard guard (lock);
    return faces[(size_t) face];
}

// Bold is read from the flag or from a style name containing "bold". The monospaced families map
// to the mono faces. The sans, symbol and platform interface families map to the sans faces. The
// default serif family and installed families return null, so the framework resolves them. Every
// other family falls back to the sans faces.
juce::Typeface::Ptr BundledTypefaces::typefaceFor (const juce::Font& font) const
{
    const auto family = font.getTypefaceName();
    const bool bold = font.isBold() || font.getTypefaceStyle().containsIgnoreCase ("bold");

    // A bold request uses the bold face when it is registered and otherwise the regular face. With
    // only the regular mono bytes loaded, a bold mono font draws regular glyphs. The result is
    // null when neither face exists.
    const auto pick = [this, bold] (Face regular, Face boldFace) -> juce::Typeface::Ptr {
        if (bold)
            if (auto face = typeface (boldFace))
                return face;
        return typeface (regular);
    };

    if (family == "JetBrains Mono" || family == juce::Font::getDefaultMonospacedFontName())
        return pick (monoRegular, monoBold);

    if (family == "DejaVu Sans" || family == "Lucida Grande" || family == "Apple Symbols"
        || family == juce::Font::getDefaultSansSerifFontName())
        return pick (sansRegular, sansBold);

    // Families the system has are the framework's; any other would draw nothing at all.
    static const auto systemFamilies = juce::Font::findAllTypefaceNames();
    // The installed families are listed once, on the first call that gets this far. A family
    // installed later is therefore treated as unknown and served by the sans faces.
    if (family == juce::Font::getDefaultSerifFontName() || systemFamilies.contains (family))
        return {};
    return pick (sansRegular, sansBold);
}

} // namespace mup::ui

//==============================================================================
juce::Font getDefaultFont (float height)
{
    return juce::Font (juce::String (MUPColors::FONT_NAME_UI), height, juce::Font::plain);
}

juce::Font getDrawFont (float height)
{
    return juce::Font (getMonoFontName(), height, juce::Font::plain);
}

juce::String getMonoFontName()
{
    return "JetBrains Mono";
}

juce::Font getMusicalSymbolFont (float height)
{
    return juce::Font (symbolFamilyName(), height, juce::Font::plain);
}

juce::Font letterFontForHeight (float height, bool bold)
{
    // Bold text always uses the bundled sans family in its bold style, not the interface family.
    if (bold)
        return juce::Font ("DejaVu Sans", "Bold", height);
    return getDefaultFont (height);
}

juce::Font accidentalGlyphFontForHeight (float height)
{
    // Example: if at height 14 the capital H is 10 pixels tall and the two signs together measure
    // 14, the symbol font is built at 14 × 10 / 14 = 10. The max with 1 keeps a symbol family that
    // draws no ink from dividing by zero.
    const float capital = boundsOf (getDefaultFont (height), "H").getHeight();
    const float signs = boundsOf (getMusicalSymbolFont (height), musicalSharpGlyph() + musicalFlatGlyph()).getHeight();
    return getMusicalSymbolFont (height * capital / std::max (signs, 1.0f));
}

juce::Font fontForTextWithAccidentals (const juce::String&, float height, bool bold)
{
    // The text is ignored: the font depends only on height and weight.
    return letterFontForHeight (height, bold);
}

const juce::String& musicalFlatGlyph()
{
    static const juce::String glyph = juce::String::fromUTF8 (MupAccidentalGlyphs::kFlatUtf8);
    return glyph;
}

const juce::String& musicalSharpGlyph()
{
    static const juce::String glyph = juce::String::fromUTF8 (MupAccidentalGlyphs::kSharpUtf8);
    return glyph;
}

const juce::String& stepPrevGlyph()
{
    static const juce::String glyph = juce::String::charToString ((juce::juce_wchar) 0x25C0);
    return glyph;
}

const juce::String& stepNextGlyph()
{
    static const juce::String glyph = juce::String::charToString ((juce::juce_wchar) 0x25B6);
    return glyph;
}

juce::String musicalAccidentalToggleLabel()
{
    return musicalFlatGlyph() + " / " + musicalSharpGlyph();
}

// Uses the same rule as the formatter. Either sign or a raw "#" counts anywhere, while a "b"
// counts only after an upper-case letter or digit and never at index 0. Example: "Eb" and "F#"
// give true; "Bob" and "ab" give false.
bool textUsesMusicalAccidentals (const juce::String& text)
{
    juce::juce_wchar previous = 0;
    int index = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++index)
    {
        const auto c = p.getAndAdvance();
        if (c == kFlat || c == kSharp || c == '#')
            return true;
        if (index >= 1 && c == 'b' && isUpperOrDigit (previous))
            return true;
        previous = c;
    }
    return false;
}

juce::String formatNoteNameForDisplay (juce::String text)
{
    return formatAccidentalsForDisplay (std::move (text), true);
}

juce::String formatMusicalTextForDisplay (juce::String text)
{
    return formatAccidentalsForDisplay (std::move (text), false);
}

void drawTextWithMusicalAccidentals (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                                     juce::Justification justification, float height, bool bold, juce::Colour colour)
{
    if (text.isEmpty())
        return;

    const auto letterFont = letterFontForHeight (height, bold);
    // Text with nothing to convert is drawn with the ordinary drawText in the letter font, without
    // ellipsis.
    if (! textUsesMusicalAccidentals (text))
    {
        g.setColour (colour);
        g.setFont (letterFont);
        g.drawText (text, area, justification, false);
        return;
    }

    // Placed by the glyphs' own bounding box, not the font's line metrics, so the signs (which
    // reach below the letters) centre with them.
    const auto box = mixedAccidentalGlyphs (text, height, bold).getBoundingBox (0, -1, true);
    // Subtracting box.getX() makes the ink, not the pen origin, start at the area's left edge.
    // Centring and right alignment then shift by the leftover width. Example: area 100 wide and
    // box 40 wide at x 2; centred x = area.x − 2 + 30.
    auto x = (float) area.getX() - box.getX();
    if (justification.testFlags (juce::Justification::horizontallyCentred))
        x += ((float) area.getWidth() - box.getWidth()) * 0.5f;
    else if (justification.testFlags (juce::Justification::right))
        x += (float) area.getWidth() - box.getWidth();

    // top is where the box's top should land. The baseline is top plus the letter ascent, matching
    // the measuring layout's baseline. Example: area y 0, height 20; box y 1, height 16;
    // vertically centred top = −1 + 2 = 1.
    auto top = (float) area.getY() - box.getY();
    if (justification.testFlags (juce::Justification::verticallyCentred))
        top += ((float) area.getHeight() - box.getHeight()) * 0.5f;
    else if (justification.testFlags (juce::Justification::bottom))
        top += (float) area.getHeight() - box.getHeight();

    // The layout is rebuilt at the final position rather than the measured arrangement being
    // moved.
    juce::GlyphArrangement arrangement;
    appendMixedAccidentalGlyphs (arrangement, text, x, top + letterFont.getAscent(), letterFont,
                                 accidentalGlyphFontForHeight (height));
    g.setColour (colour);
    arrangement.draw (g);
}

int mixedAccidentalTextWidth (const juce::String& text, float height, bool bold)
{
    // Width follows the drawing path. Text with signs uses the mixed layout's box; other text uses
    // the letter font's glyph box. The result is rounded to the nearest pixel.
    const float width = textUsesMusicalAccidentals (text)
                            ? mixedAccidentalGlyphs (text, height, bold).getBoundingBox (0, -1, true).getWidth()
                            : boundsOf (letterFontForHeight (height, bold), text).getWidth();
    return juce::roundToInt (width);
}

int musicalSymbolTextWidth (const juce::String& text, float height)
{
    return mixedAccidentalTextWidth (text, height, false);
}

int toggleButtonNaturalWidth (const juce::String& text, int extra, bool usesAccidentals, float height)
{
    // The plain path measures in the regular interface font, and 10 pixels are added on top of the
    // caller's extra.
    const int width = usesAccidentals ? mixedAccidentalTextWidth (text, height, false)
                                      : juce::roundToInt (boundsOf (getDefaultFont (height), text).getWidth());
    return extra + width + 10;
}

int accidentalToggleNaturalWidth (int extra)
{
    // The toggle caption is always measured at height 14, regular weight.
    return extra + mixedAccidentalTextWidth (musicalAccidentalToggleLabel(), 14.0f, false) + 10;
}

void AccidentalTextLabel::setTypography (float newHeight, bool newBold)
{
    // The height and weight are kept for paint. The base label font is also set, so code that
    // reads the label's font sees the letter font.
    height = newHeight;
    bold = newBold;
    setFont (letterFontForHeight (height, bold));
    repaint();
}

void AccidentalTextLabel::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("AccidentalTextLabel::paint");
    // Only the text is painted: no background or outline. Colour and justification come from the
    // label.
    drawTextWithMusicalAccidentals (g, getText(), getLocalBounds(), getJustificationType(), height, bold,
                                    findColour (juce::Label::textColourId));
}

void setLabelFontForAccidentalText (juce::Label& label, const juce::String&, float height, bool bold)
{
    // An AccidentalTextLabel stores the height and weight for its own paint. Any other label only
    // gets the letter font and draws its text unchanged. The text argument is unused.
    if (auto* accidentalLabel = dynamic_cast<AccidentalTextLabel*> (&label))
    {
        accidentalLabel->setTypography (height, bold);
        return;
    }
    label.setFont (letterFontForHeight (height, bold));
}

//==============================================================================
void loadBundledFonts (const mup::ui::BundledAssets& assets)
{
    // The count of new registrations is discarded; repeating the call registers nothing more.
    mup::ui::BundledTypefaces::instance().registerFonts (assets);
}

void loadBundledFonts()
{
    // Only the two regular faces come from files; the bold faces are filled only from a bytes
    // record.
    registerTypefaceFromPath (fontPath(), mup::ui::BundledTypefaces::monoRegular);
    registerTypefaceFromPath (fontPathFallback(), mup::ui::BundledTypefaces::sansRegular);
}

juce::String fontPath()
{
    return resolveAssetPath ("fonts", "JetBrainsMono-Regular.ttf");
}

juce::String fontPathFallback()
{
    return resolveAssetPath ("fonts", "DejaVuSans.ttf");
}

juce::String iconPath()
{
    return resolveAssetPath ("icons", "app_icon.ico");
}

juce::String resolveAssetPath (const juce::String& subfolder, const juce::String& fileName)
{
    const auto executableFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();

    // Search order: the executable folder's parent, then a sibling "source" folder, each checked
    // as assets/subfolder and then subfolder. Next comes the bundle's Resources when the parent is
    // named Contents, and last assets beside the executable. The first existing file wins; if none
    // exists the result is "".
    for (const auto& base : { executableFolder.getParentDirectory(), executableFolder.getSiblingFile ("source") })
    {
        for (const auto& candidate : { base.getChildFile ("assets").getChildFile (subfolder).getChildFile (fileName),
                                       base.getChildFile (subfolder).getChildFile (fileName) })
            if (candidate.existsAsFile())
                return candidate.getFullPathName();
    }

    // Inside an application bundle the executable lies in Contents/MacOS. The folder's name is
    // compared as bytes: as text, a name that is not UTF-8 may read as "Contents" and stop there.
    const auto contents = executableFolder.getParentDirectory();
    if (contents.getFileName().toStdString() == "Contents" && contents.isDirectory())
    {
        const auto candidate = contents.getChildFile ("Resources").getChildFile (subfolder).getChildFile (fileName);
        if (candidate.existsAsFile())
            return candidate.getFullPathName();
    }

    const auto last = executableFolder.getChildFile ("assets").getChildFile (subfolder).getChildFile (fileName);
    return last.existsAsFile() ? last.getFullPathName() : juce::String();
}

void refreshFonts (juce::Component& root)
{
    // Children are refreshed before their parent, so each component's lookAndFeelChanged runs
    // after its whole subtree.
    for (int i = root.getNumChildComponents(); --i >= 0;)
        if (auto* child = root.getChildComponent (i))
            refreshFonts (*child);

    if (auto* label = dynamic_cast<juce::Label*> (&root))
    {
        const float height = label->getFont().getHeight();
        // Only the family changes and the height is kept. A height of 1 or less falls back to 12,
        // and the style becomes plain, so a bold label turns regular.
        label->setFont (getDefaultFont (height <= 1.0f ? 12.0f : height));
    }
    // Every component, not only labels, is told of the look change and repainted.
    root.lookAndFeelChanged();
    root.repaint();
}
