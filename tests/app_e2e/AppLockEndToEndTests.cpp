// The instance lock of the running application where the home folder's path is not UTF-8.
#include "AppProcess.h"
#include "E2eSupport.h"
#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mup::app::e2e
{
namespace
{
namespace fs = std::filesystem;

TEST (AppInstanceLock, WithAHomeFolderNamedInAnotherEncodingTheLockIsInTheDataFolder)
{
    // The homes folder lies inside the test's own home, so whatever appears in it was made by this
    // test or the application.
    const fs::path homes = (home().getFullPathName() + "/homes").toStdString();
    const auto userHome = homes / "jos\xe9";
    fs::create_directories (userHome);
    const auto scratch = home().getChildFile ("scratch");
    const auto pictures = home().getChildFile ("pictures");
    ASSERT_TRUE (scratch.createDirectory());

    std::optional<int> exit;
    {
        // HOME is set and XDG_CONFIG_HOME removed, so the application can only derive its data
        // folder from HOME; both are restored when the block closes, after the process object is
        // gone.
        const mup::test::ScopedEnvironment homeVariable ("HOME", userHome.string());
        const mup::test::ScopedEnvironment config ("XDG_CONFIG_HOME", std::nullopt);
        AppProcess run (app ({ "--snapshots", pictures.getFullPathName() }), scratch);
        ASSERT_TRUE (run.started());
        // The application must end on its own within the limit; one still running when the block
        // closes is killed and `exit` stays empty.
        exit = run.waitForExit (90000);
    }
    ASSERT_EQ (exit, std::optional<int> (0)) << scratch.getChildFile ("stderr.txt").loadFileAsString();

    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator (homes))
        beside.push_back (entry.path().filename().string());
    // Exactly one entry, the home itself, is allowed beside it.
    EXPECT_EQ (beside, std::vector<std::string> { "jos\xe9" }) << "nothing is made beside the home folder";
    EXPECT_TRUE (fs::is_regular_file (userHome / ".config" / "MUP_Chords" / ".MUP Chords.lock"));
}

} // namespace
} // namespace mup::app::e2e
