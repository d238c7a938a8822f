// An environment variable set for a scope, as the tests that start programs or read the home
// folder need it: processes started meanwhile inherit it.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace mup::test
{

/** Sets (or, given nothing, unsets) an environment variable to `value`'s exact bytes while it lives,
    and puts back what it was. */
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* name, std::optional<std::string> value)
        : variable (name)
    {
        if (const char* now = std::getenv (name))
            before = now;
        set (value);
    }

    ~ScopedEnvironment() { set (before); }

    ScopedEnvironment (const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator= (const ScopedEnvironment&) = delete;

private:
    void set (const std::optional<std::string>& value)
    {
        if (value.has_value())
            ::setenv (variable.c_str(), value->c_str(), 1);
        else
            ::unsetenv (variable.c_str());
    }

    std::string variable;
    std::optional<std::string> before;
};

} // namespace mup::test
