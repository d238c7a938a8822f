// A new empty folder under the system's temporary folder, removed with everything in it when the
// object goes: the home folder of a benchmark or of a program it starts.
#pragma once

#include <filesystem>
#include <string_view>

namespace mup::bench
{

class TemporaryFolder
{
public:
    /** The folder's name starts with `prefix`; its path is empty when it could not be made. */
    explicit TemporaryFolder (std::string_view prefix = "mup-bench");
    ~TemporaryFolder();

    TemporaryFolder (const TemporaryFolder&) = delete;
    TemporaryFolder& operator= (const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return folder; }

private:
    std::filesystem::path folder;
};

} // namespace mup::bench
