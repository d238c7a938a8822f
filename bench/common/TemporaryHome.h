// The benchmark process's own home folder: a benchmark never reads or writes the files of the
// person running it.
#pragma once

#include "TemporaryFolder.h"

#include <filesystem>
#include <optional>
#include <string>

namespace mup::bench
{

/** A new empty folder as HOME, with XDG_CONFIG_HOME unset, for as long as this lives; then the
    previous values come back and the folder is removed. */
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

    const std::filesystem::path& path() const { return folder.path(); }

private:
    TemporaryFolder folder { "mup-bench-home" };
    std::optional<std::string> previousHome, previousConfigHome;
};

} // namespace mup::bench
