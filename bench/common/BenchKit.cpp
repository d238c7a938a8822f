/*
 * Keeps objects alive for the whole run in one static list of shared pointers, which endRun
 * empties newest first. Framework and Interface are two such objects; Interface asks for Framework
 * before it sets up the seams, the themes and the look-and-feel.
 */
#include "BenchKit.h"

#include "persistence/seams/MupUiSeams.h"
#include "theme/MupDesign.h"

#include <cstdlib>
#include <vector>

namespace mup::bench
{
namespace
{
struct Framework
{
    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;
};

struct Interface
{
    explicit Interface (std::string_view theme)
    {
        // Makes the Framework first, so it sits earlier in the kept list and is deleted after this
        // interface.
        needFramework();
        mup::installMupUiSeams();
        MupDesign::reloadThemesFromDisk();
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        MupDesign::setActiveTheme (theme, &lookAndFeel);
    }

    // The default is cleared before the lookAndFeel member is destroyed.
    ~Interface() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    MupLookAndFeel lookAndFeel;
};

std::vector<std::shared_ptr<void>>& keptForTheRun()
{
    static std::vector<std::shared_ptr<void>> kept;
    return kept;
}
} // namespace

void detail::keepForTheRun (std::shared_ptr<void> object)
{
    keptForTheRun().push_back (std::move (object));
}

void endRun()
{
    // One at a time from the newest: what a destructor still uses was made before it.
    auto& kept = keptForTheRun();
    while (! kept.empty())
    {
        auto newest = std::move (kept.back());
        kept.pop_back();
        newest.reset();
    }
}

void needFramework()
{
    forTheRun<Framework>();
}

MupLookAndFeel& needInterface (std::string_view theme)
{
    return forTheRun<Interface> (theme).lookAndFeel;
}

std::filesystem::path programPath (const char* variable, const std::filesystem::path& built)
{
    // An empty value counts as unset.
    if (const char* path = std::getenv (variable); path != nullptr && *path != '\0')
        return path;
    return built;
}

} // namespace mup::bench
