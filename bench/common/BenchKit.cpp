#include "BenchKit.h"

#include "persistence/seams/MupUiSeams.h"
#include "theme/MupDesign.h"

#include <cstdlib>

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
        mup::installMupUiSeams();
        MupDesign::reloadThemesFromDisk();
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        MupDesign::setActiveTheme (theme, &lookAndFeel);
    }

    ~Interface() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    MupLookAndFeel lookAndFeel;
};
} // namespace

void needFramework()
{
    static Framework framework;
}

MupLookAndFeel& needInterface (std::string_view theme)
{
    needFramework();
    static Interface interface (theme);
    return interface.lookAndFeel;
}

std::filesystem::path programPath (const char* variable, const std::filesystem::path& built)
{
    if (const char* path = std::getenv (variable); path != nullptr && *path != '\0')
        return path;
    return built;
}

} // namespace mup::bench
