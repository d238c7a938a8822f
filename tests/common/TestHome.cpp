/*
 * Keeps a stack of temporary HOME folders, so a process-wide HOME and a per-test HOME can nest.
 * installFreshHome pushes a folder made by mkdtemp and points HOME at it. removeFreshHome deletes
 * the top folder and points HOME at the one below. testHome reads the top, and makeScratchDir
 * creates folders under it, so calls must pair install and remove in last-in, first-out order.
 */
#include "TestHome.h"

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace mup::test
{
namespace
{
std::vector<std::filesystem::path>& homes()
{
    static std::vector<std::filesystem::path> folders;
    return folders;
}

void pointHomeAt (const std::filesystem::path& folder)
{
    ::setenv ("HOME", folder.c_str(), 1);
    ::unsetenv ("XDG_CONFIG_HOME");
}
} // namespace

void installFreshHome()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "mup-test-home-XXXXXX").string();
    // mkdtemp overwrites the trailing XXXXXX of the buffer in place, so afterwards pattern holds
    // the path of the folder it created.
    if (::mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("cannot create a temporary HOME");

    homes().emplace_back (pattern);
    pointHomeAt (homes().back());
}

const std::filesystem::path& testHome()
{
    static const std::filesystem::path none;
    return homes().empty() ? none : homes().back();
}

void removeFreshHome()
{
    if (homes().empty())
        return;

    std::error_code ignored;
    std::filesystem::remove_all (homes().back(), ignored);
    homes().pop_back();
    if (! homes().empty())
        pointHomeAt (homes().back());
}

std::filesystem::path makeScratchDir (const char* prefix)
{
    static std::atomic<int> counter { 0 };
    // One counter serves every prefix, so successive calls give names such as "scratch-0", then
    // "other-1", and never repeat within the process.
    auto dir = testHome() / (std::string (prefix) + "-" + std::to_string (counter++));
    std::filesystem::create_directories (dir);
    return dir;
}

} // namespace mup::test
