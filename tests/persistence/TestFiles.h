// Small file helpers and a per-test data folder for the persistence tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace mup::test
{

std::string readFile (const std::filesystem::path& path);
void writeFile (const std::filesystem::path& path, const std::string& bytes);

/** Sets HOME for the lifetime of the object (unset for nullptr) and restores it afterwards. */
class ScopedHome
{
public:
    explicit ScopedHome (const char* value);
    ~ScopedHome();
    ScopedHome (const ScopedHome&) = delete;
    ScopedHome& operator= (const ScopedHome&) = delete;

private:
    std::string previous;
    bool hadPrevious = false;
};

/** The test's own home folder (the test main gives every test one) and the paths of the
    preference store in it. */
class PrefsFixture : public ::testing::Test
{
protected:
    void SetUp() override;

    const std::filesystem::path& home() const { return homeFolder; }
    std::filesystem::path dataFolder() const { return homeFolder / ".config" / "MUP_Chords"; }
    std::filesystem::path prefsFile() const { return dataFolder() / "preferences.json"; }

private:
    std::filesystem::path homeFolder;
};

} // namespace mup::test
