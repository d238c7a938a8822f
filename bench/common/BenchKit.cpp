#include "BenchKit.h"

#include "persistence/seams/MupUiSeams.h"
#include "theme/MupDesign.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include <unistd.h>

namespace mup::bench
{
namespace
{
std::optional<std::string> environment (const char* name)
{
    if (const char* value = std::getenv (name))
        return std::string (value);
    return std::nullopt;
}

void restore (const char* name, const std::optional<std::string>& value)
{
    if (value)
        ::setenv (name, value->c_str(), 1);
    else
        ::unsetenv (name);
}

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

TemporaryHome::TemporaryHome()
    : previousHome (environment ("HOME")), previousConfigHome (environment ("XDG_CONFIG_HOME"))
{
    std::string pattern = (std::filesystem::temp_directory_path() / "mup-bench-home-XXXXXX").string();
    if (::mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("cannot create a temporary HOME");
    folder = pattern;
    ::setenv ("HOME", pattern.c_str(), 1);
    ::unsetenv ("XDG_CONFIG_HOME");
}

TemporaryHome::~TemporaryHome()
{
    restore ("HOME", previousHome);
    restore ("XDG_CONFIG_HOME", previousConfigHome);
    std::error_code ignored;
    std::filesystem::remove_all (folder, ignored);
}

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

} // namespace mup::bench
