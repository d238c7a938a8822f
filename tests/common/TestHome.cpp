#include "TestHome.h"

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

#include <unistd.h>

namespace mup::test
{
namespace
{
std::filesystem::path& homePath()
{
    static std::filesystem::path path;
    return path;
}
} // namespace

void installFreshHome()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "mup-test-home-XXXXXX").string();
    if (::mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("cannot create a temporary HOME");

    homePath() = pattern;
    ::setenv ("HOME", pattern.c_str(), 1);
    ::unsetenv ("XDG_CONFIG_HOME");
}

const std::filesystem::path& testHome()
{
    return homePath();
}

void removeFreshHome()
{
    if (homePath().empty())
        return;

    std::error_code ignored;
    std::filesystem::remove_all (homePath(), ignored);
    homePath().clear();
}

std::filesystem::path makeScratchDir (const char* prefix)
{
    static std::atomic<int> counter { 0 };
    auto dir = homePath() / (std::string (prefix) + "-" + std::to_string (counter++));
    std::filesystem::create_directories (dir);
    return dir;
}

} // namespace mup::test
