/*
 * Saves HOME and XDG_CONFIG_HOME, points HOME at a new temporary folder and unsets
 * XDG_CONFIG_HOME; the destructor restores each one, unsetting any that was absent before.
 */
#include "TemporaryHome.h"

#include <cstdlib>
#include <stdexcept>

namespace mup::bench
{
namespace
{
// nullopt marks an unset variable, so restore can tell it apart from one set to empty.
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
} // namespace

TemporaryHome::TemporaryHome()
    : previousHome (environment ("HOME"))
    , previousConfigHome (environment ("XDG_CONFIG_HOME"))
{
    // Without a folder of its own the benchmark would write into the real one.
    if (folder.path().empty())
        throw std::runtime_error ("cannot create a temporary HOME");
    ::setenv ("HOME", folder.path().c_str(), 1);
    ::unsetenv ("XDG_CONFIG_HOME");
}

TemporaryHome::~TemporaryHome()
{
    // The folder member is destroyed after this body, so HOME is restored before its folder is
    // removed.
    restore ("HOME", previousHome);
    restore ("XDG_CONFIG_HOME", previousConfigHome);
}

} // namespace mup::bench
