/*
 * Reads and writes whole files as raw bytes and throws std::runtime_error when either fails.
 * ScopedHome replaces the HOME variable for its lifetime and puts back the earlier state when
 * destroyed. PrefsFixture takes each test's home folder from testHome() in SetUp, and its path
 * helpers build on that folder.
 */
#include "TestFiles.h"

#include "TestHome.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace mup::test
{

std::string readFile (const std::filesystem::path& path)
{
    std::ifstream in (path, std::ios::binary);
    if (! in)
        throw std::runtime_error ("cannot read " + path.string());
    // Binary mode and the stream-buffer iterators keep every byte unchanged, including NULs and CR
    // LF pairs.
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

void writeFile (const std::filesystem::path& path, const std::string& bytes)
{
    // Missing parent folders are created first, so a test can write straight into a fresh home.
    std::filesystem::create_directories (path.parent_path());
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out.write (bytes.data(), (std::streamsize) bytes.size());
    // Checked only after the write, so a failed open and a failed write both throw here.
    if (! out)
        throw std::runtime_error ("cannot write " + path.string());
}

ScopedHome::ScopedHome (const char* value)
{
    // setenv below may invalidate the pointer getenv returns, so the old value is copied into
    // previous first.
    if (const char* old = std::getenv ("HOME"))
    {
        previous = old;
        // Keeps an unset HOME apart from an empty one, so the destructor restores whichever state
        // it found.
        hadPrevious = true;
    }
    if (value == nullptr)
        ::unsetenv ("HOME");
    else
        ::setenv ("HOME", value, 1);
}

ScopedHome::~ScopedHome()
{
    if (hadPrevious)
        ::setenv ("HOME", previous.c_str(), 1);
    else
        ::unsetenv ("HOME");
}

void PrefsFixture::SetUp()
{
    // homeFolder is set again for each test, so home(), dataFolder() and prefsFile() hold only
    // after SetUp.
    homeFolder = testHome();
}

} // namespace mup::test
