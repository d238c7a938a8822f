// Gives each test its own empty HOME so tests never read or write a real user's files, nor each
// other's.
#pragma once

#include <filesystem>

namespace mup::test
{

/** Creates a fresh temporary folder, points HOME at it and unsets XDG_CONFIG_HOME. The HOME it
    replaces comes back with removeFreshHome(), so the test mains give the process one and each
    test one of its own inside that. */
void installFreshHome();

/** The HOME folder made by the latest installFreshHome() still in place. */
const std::filesystem::path& testHome();

/** Removes the folder made by the latest installFreshHome() and points HOME back at the folder
    of the one before, if any. */
void removeFreshHome();

/** A new empty folder under the test HOME, for tests that need a scratch directory. */
std::filesystem::path makeScratchDir (const char* prefix = "scratch");

} // namespace mup::test
