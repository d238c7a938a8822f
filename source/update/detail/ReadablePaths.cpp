// Paths as the user reads them, and the user's home folder by its exact bytes.
#include "update/detail/ReadablePaths.h"

#include "persistence/Utf8.h"

#include <cstdlib>
#include <string>

namespace mup::update::detail
{
std::filesystem::path homeFolderPath()
{
    const char* home = std::getenv ("HOME");
    if (home == nullptr || home[0] != '/')
        return {};
    std::string path (home);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path == "/" ? std::filesystem::path() : std::filesystem::path (path);
}

juce::String readablePath (const std::filesystem::path& path)
{
    return juce::String::fromUTF8 (mup::withValidUtf8 (path.native()).c_str());
}
} // namespace mup::update::detail
