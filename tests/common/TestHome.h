// Gives each test process its own empty HOME so tests never read or write a real user's files.
#pragma once

#include <filesystem>

namespace mup::test
{

/** Creates a fresh temporary folder, points HOME at it and unsets XDG_CONFIG_HOME. */
void installFreshHome();

/** The HOME folder made by installFreshHome(). */
const std::filesystem::path& testHome();

/** Removes the folder made by installFreshHome(). */
void removeFreshHome();

/** A new empty folder under the test HOME, for tests that need a scratch directory. */
std::filesystem::path makeScratchDir (const char* prefix = "scratch");

} // namespace mup::test
