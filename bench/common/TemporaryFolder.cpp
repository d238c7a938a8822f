/*
 * Makes a uniquely named folder from the prefix with mkdtemp and removes it, with its contents, on
 * destruction; any failure leaves the path empty.
 */
#include "TemporaryFolder.h"

#include <string>
#include <system_error>

#include <stdlib.h>

namespace mup::bench
{

TemporaryFolder::TemporaryFolder (std::string_view prefix)
{
    std::error_code error;
    auto pattern = (std::filesystem::temp_directory_path (error) / prefix).string() + "-XXXXXX";
    if (! error && ::mkdtemp (pattern.data()) != nullptr)
        folder = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code ignored;
    if (! folder.empty())
        std::filesystem::remove_all (folder, ignored);
}

} // namespace mup::bench
