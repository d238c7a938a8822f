// Colour tokens and the registry: catalogue, token resolution before and after a theme is set,
// custom assignments and listener bookkeeping.
#include "ThemeTestSupport.h"
#include "theme/MupTokens.h"

#include <gtest/gtest.h>

#include <set>

namespace mup::ui
{

namespace
{

using mup::test::argb;

// A palette whose every shade differs from the default palette, so a test sees which palette a
// token was resolved on.
ThemePalette distinctPalette()
{
    // For each index, the slot's base colour is RGB (10+i, 200-i, 77) and fully opaque. For
    // example, slot 3 is (13, 197, 77). The other shades are derived by makePaletteSlot.
    ThemePalette palette;
    for (size_t i = 0; i < 16; ++i)
    {
        const auto base = juce::Colour ((juce::uint8) (10 + i), (juce::uint8) (200 - i), (juce::uint8) (77), (juce::uint8) 255);
        palette.slots[i] = makePaletteSlot ("Slot " + std::to_string (i), base);
    }
    return palette;
}

} // namespace

// Runs in a fresh process under ctest, so this is the registry as the program starts.
TEST (Tokens, RegistryBeforeAnyThemeIsActivated)
{
    // The registry is a process-wide singleton, so later tests in one process see any theme or
    // listener left behind by earlier ones. That is why each of them resets or removes what it
    // set.
    auto& registry = ThemeRegistry::instance();
    EXPECT_EQ (registry.theme().id, "default");
    EXPECT_EQ (registry.theme().name, "Default");
    EXPECT_TRUE (registry.theme().assignments.empty());
    EXPECT_EQ (registry.palette(), defaultThemePalette());

    EXPECT_EQ (registry.resolve ("surface.window"), argb (0xFF14141C));
    // surface.overlay shares surface.window's colour, scaled by its default factor of 0.72. That
    // gives 0.72 × 255 = 183.6, which rounds to 184, or 0xB8.
    EXPECT_EQ (registry.resolve ("surface.overlay"), argb (0xB814141C));
    EXPECT_EQ (registry.resolve ("shadow"), argb (0x8C0B0B0F));
    EXPECT_EQ (registry.resolve ("accent.majorSubtle"), argb (0x38E0A830));
    EXPECT_EQ (registry.resolve ("text.primary"), argb (0xFFE8E8F2));
    EXPECT_EQ (registry.resolve ("mod.lfo.1"), argb (0xFF7B5C1A));
}

TEST (Tokens, CatalogueShapeAndDefaults)
{
    const auto& catalogue = ThemeRegistry::instance().tokenInfo();
    // The catalogue's order is fixed. Indices 14 and 76 and both ends are pinned, so inserting or
    // moving a token fails this test.
    ASSERT_EQ (catalogue.size(), 112u);
    EXPECT_EQ (catalogue.front().id, "surface.window");
    EXPECT_EQ (catalogue.back().id, "mod.lfo.2");
    EXPECT_EQ (catalogue[14].id, "text.onActive");
    EXPECT_EQ (catalogue[14].group, TokenGroup::Text);
    EXPECT_EQ (catalogue[76].label, "Fretboard root dot");
    EXPECT_EQ (tokenGroupNames[(size_t) TokenGroup::Modulation], "Modulation");

    std::set<std::string_view> ids;
    for (const auto& row : catalogue)
        ids.insert (row.id);
    EXPECT_EQ (ids.size(), 112u) << "token ids must be unique";

    // There is one default assignment per catalogue token. An unknown id gets slot -1, base shade
    // and factor 1.0.
    EXPECT_EQ (defaultThemeAssignments().size(), 112u);
    EXPECT_EQ (defaultAssignment ("surface.overlay"), (TokenAssignment { 0, PaletteVariant::Base, 0.72f }));
    EXPECT_EQ (defaultAssignment ("mod.lfo.2"), (TokenAssignment { 10, PaletteVariant::Light, 1.0f }));
    EXPECT_EQ (defaultAssignment ("no.such.token"), (TokenAssignment { -1, PaletteVariant::Base, 1.0f }));
}

TEST (Tokens, UnknownIdsResolveToOpaqueBlack)
{
    const auto& registry = ThemeRegistry::instance();
    ThemeDefinition definition;
    // Lookup is exact: a different case or a trailing space makes an id unknown. Both the registry
    // and resolveToken give opaque black for an unknown id.
    for (const char* id : { "made.up", "", "Surface.Window", "SURFACE.WINDOW", "surface.window " })
    {
        SCOPED_TRACE (id);
        EXPECT_FALSE (registry.isKnownToken (id));
        EXPECT_EQ (registry.resolve (id), argb (0xFF000000));
        EXPECT_EQ (resolveToken (definition, id), argb (0xFF000000));
    }
}

TEST (Tokens, ResolveTokenFallsBackToTheDefaultPaletteNotTheThemes)
{
    ThemeDefinition definition;
    definition.palette = distinctPalette();

    // No assignments: every token takes its default colour on the default palette.
    const auto defaults = defaultThemePalette();
    // With no assignments, every token is resolved on the default palette, not on the definition's
    // own distinct palette.
    for (const auto& row : tokenCatalogue())
        EXPECT_EQ (resolveToken (definition, row.id), resolveAssignment (defaults, defaultAssignment (row.id))) << row.id;

    struct Case
    {
        const char* what;
        TokenAssignment assignment;
        juce::Colour expected;
    };
    // Slot -1 falls back to accent.major's default colour. An out-of-range slot (16), an unknown
    // shade (3) and a factor of 0 all give fully transparent black instead.
    const Case cases[] = {
        { "own assignment on own palette", { 3, PaletteVariant::Light, 1.0f }, definition.palette.slots[3].light },
        { "slot -1 falls back to the default", { -1, PaletteVariant::Light, 1.0f }, argb (0xFFE0A830) },
        { "slot 16 is transparent, not the default", { 16, PaletteVariant::Base, 1.0f }, argb (0x00000000) },
        { "variant 3 is transparent", { 2, (PaletteVariant) 3, 1.0f }, argb (0x00000000) },
        { "alpha 0 gives transparent black", { 2, PaletteVariant::Base, 0.0f }, argb (0x00000000) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The same key is overwritten in every case, so the cases do not add up.
        definition.assignments["accent.major"] = c.assignment;
        EXPECT_EQ (resolveToken (definition, "accent.major"), c.expected);
    }
}

// setTheme, setPalette, setAssignment and clearAssignment each notify exactly once, and resolve
// reflects the change at once. Warnings passed in with a definition are kept.
TEST (Tokens, SetThemePaletteAndAssignmentRebuildTheCache)
{
    auto& registry = ThemeRegistry::instance();
    int notifications = 0;
    const int id = registry.addListener ([&] { ++notifications; });

    ThemeDefinition definition;
    definition.id = "test";
    definition.palette = distinctPalette();
    definition.assignments["surface.window"] = { 5, PaletteVariant::Dark, 1.0f };
    definition.warnings = { "old warning" };

    registry.setTheme (definition);
    EXPECT_EQ (notifications, 1);
    EXPECT_EQ (registry.theme().id, "test");
    EXPECT_EQ (registry.theme().warnings, std::vector<std::string> { "old warning" });
    EXPECT_EQ (registry.resolve ("surface.window"), definition.palette.slots[5].dark);

    auto palette = definition.palette;
    palette.slots[5].dark = argb (0xFF010203);
    registry.setPalette (palette);
    EXPECT_EQ (notifications, 2);
    EXPECT_EQ (registry.resolve ("surface.window"), argb (0xFF010203));

    registry.setAssignment ("text.primary", { 5, PaletteVariant::Dark, 0.5f });
    EXPECT_EQ (notifications, 3);
    // A factor of 0.5 on 0xFF010203 gives 0.5 × 255 = 127.5, which rounds to 128 (0x80). Only the
    // alpha changes.
    EXPECT_EQ (registry.resolve ("text.primary"), argb (0x80010203));

    registry.clearAssignment ("text.primary");
    EXPECT_EQ (notifications, 4);
    EXPECT_EQ (registry.resolve ("text.primary"), argb (0xFFE8E8F2));

    // Clearing a token that has no assignment still rebuilds and notifies.
    registry.clearAssignment ("meter");
    EXPECT_EQ (notifications, 5);

    registry.removeListener (id);
}

// An unknown token is not stored and no listener is notified. Each attempt appends one warning,
// even an identical repeat, and the next setTheme replaces the warnings with the new theme's own.
TEST (Tokens, SetAssignmentOfAnUnknownTokenOnlyWarns)
{
    auto& registry = ThemeRegistry::instance();
    registry.setTheme ({});
    int notifications = 0;
    const int id = registry.addListener ([&] { ++notifications; });

    registry.setAssignment ("bogus.token", { 1, PaletteVariant::Base, 1.0f });
    registry.setAssignment ("bogus.token", { 1, PaletteVariant::Base, 1.0f });

    EXPECT_EQ (notifications, 0);
    EXPECT_TRUE (registry.theme().assignments.empty());
    const std::vector<std::string> expected (2, "setAssignment: unknown token 'bogus.token' ignored");
    EXPECT_EQ (registry.theme().warnings, expected);

    // A new theme replaces the warnings with its own.
    registry.setTheme ({});
    EXPECT_TRUE (registry.theme().warnings.empty());
    registry.removeListener (id);
}

// An assignment is custom only when it differs from the token's default. Setting the default back
// clears it, while a factor of 0.99 instead of the default counts as custom.
TEST (Tokens, CustomAssignmentAndAssignmentFor)
{
    auto& registry = ThemeRegistry::instance();
    registry.setTheme ({});
    const auto defaults = defaultAssignment ("knob.arc");

    EXPECT_FALSE (registry.hasCustomAssignment ("knob.arc"));
    EXPECT_EQ (registry.assignmentFor ("knob.arc"), defaults);

    registry.setAssignment ("knob.arc", { 9, PaletteVariant::Light, 1.0f });
    EXPECT_TRUE (registry.hasCustomAssignment ("knob.arc"));
    EXPECT_EQ (registry.assignmentFor ("knob.arc"), (TokenAssignment { 9, PaletteVariant::Light, 1.0f }));

    registry.setAssignment ("knob.arc", defaults);
    EXPECT_FALSE (registry.hasCustomAssignment ("knob.arc"));

    registry.setAssignment ("knob.arc", { defaults.slot, defaults.variant, 0.99f });
    EXPECT_TRUE (registry.hasCustomAssignment ("knob.arc"));

    // A stored negative slot is no custom assignment and reads as the default.
    registry.setAssignment ("knob.arc", { -1, PaletteVariant::Dark, 0.3f });
    EXPECT_FALSE (registry.hasCustomAssignment ("knob.arc"));
    EXPECT_EQ (registry.assignmentFor ("knob.arc"), defaults);
    EXPECT_EQ (registry.defaultAssignmentFor ("knob.arc"), defaults);

    EXPECT_FALSE (registry.hasCustomAssignment ("bogus"));
}

TEST (Tokens, ListenerIdsAndRemovalDuringNotification)
{
    auto& registry = ThemeRegistry::instance();
    std::vector<std::string> calls;

    const int first = registry.addListener ([&] { calls.push_back ("first"); });
    const int second = registry.addListener ([&] { calls.push_back ("second"); });
    // Ids are handed out in steps of one, and a removed id is never given out again.
    EXPECT_EQ (second, first + 1);

    registry.removeListener (second);
    const int third = registry.addListener ([&] { calls.push_back ("third"); });
    EXPECT_EQ (third, second + 1) << "ids are never reused";
    registry.removeListener (9999); // unknown: nothing happens

    // A listener that removes a later one and adds another during the round.
    int fifth = 0;
    int added = 0;
    // While this listener runs, it removes the listener registered after it and adds a new one.
    // Only the first round adds, because `added` is non-zero afterwards.
    const int fourth = registry.addListener ([&] {
        calls.push_back ("fourth");
        registry.removeListener (fifth);
        if (added == 0)
            added = registry.addListener ([&] { calls.push_back ("added"); });
    });
    fifth = registry.addListener ([&] { calls.push_back ("fifth"); });

    calls.clear();
    registry.notifyListeners();
    // The removed "fifth" is skipped in the same round, and the listener added during the round
    // first runs in the next one.
    EXPECT_EQ (calls, (std::vector<std::string> { "first", "third", "fourth" }));

    calls.clear();
    registry.notifyListeners();
    EXPECT_EQ (calls, (std::vector<std::string> { "first", "third", "fourth", "added" }));

    // A listener that removes itself while running.
    int selfId = 0;
    int selfCalls = 0;
    // The listener removes itself on its first call, so the second notification does not reach it.
    selfId = registry.addListener ([&] { ++selfCalls; registry.removeListener (selfId); });
    registry.notifyListeners();
    registry.notifyListeners();
    EXPECT_EQ (selfCalls, 1);

    // The self-removing listener is already gone, so only these four are left to remove from the
    // shared registry.
    for (const int id : { first, third, fourth, added })
        registry.removeListener (id);
}

} // namespace mup::ui
