// One instance per data folder: a second one there is refused, one on another folder is not, the
// lock goes with its holder (however it ends) and stays out of the programs it starts, the folder is
// named by its bytes, and without a usable data folder it is a lock of this user's own.
#include "platform/InstanceLock.h"

#include "TimeLimits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace mup::platform
{
namespace
{

/** A process forked from this one that answers one question and then waits to be ended, holding
    whatever it took: another instance of the program, as the operating system sees it. */
class OtherProcess
{
public:
    explicit OtherProcess (const std::function<bool()>& question)
    {
        int channel[2] = { -1, -1 };
        if (::pipe (channel) != 0)
            return;
        pid = ::fork();
        if (pid == 0)
        {
            ::close (channel[0]);
            const char said = question() ? 'y' : 'n';
            (void) ::write (channel[1], &said, 1);
            for (;;)
                ::pause();
        }
        ::close (channel[1]);
        char said = 0;
        answered = pid > 0 && ::read (channel[0], &said, 1) == 1;
        answer = said == 'y';
        ::close (channel[0]);
    }

    ~OtherProcess() { end(); }

    OtherProcess (const OtherProcess&) = delete;
    OtherProcess& operator= (const OtherProcess&) = delete;

    /** Killed, the way a crash ends it: nothing of its own runs on the way out. */
    void end()
    {
        if (pid <= 0)
            return;
        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
        pid = -1;
    }

    bool answered = false, answer = false;

private:
    pid_t pid = -1;
};

namespace fs = std::filesystem;

/** Another process takes the lock and keeps it until ended; its answer says whether it got it. */
std::function<bool()> takesAndKeeps (const fs::path& folder, const juce::String& program)
{
    return [folder, program] { return (new InstanceLock (folder, program))->isHeld(); };
}

/** The same, in a process of another user (nobody), which the tests can start as root. */
std::function<bool()> anotherUserTakesAndKeeps (const fs::path& folder, const juce::String& program)
{
    return [folder, program] {
        if (::setgid (65534) != 0 || ::setuid (65534) != 0)
            return false;
        return (new InstanceLock (folder, program))->isHeld();
    };
}

class InstanceLockTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The fallback locks go into a temporary folder of this test's own.
        if (const char* tmp = std::getenv ("TMPDIR"))
            previousTmp = tmp;
        // Open to every user, as /tmp is, so that the tests' other user can reach it.
        char pattern[] = "/tmp/mup-lock-test-XXXXXX";
        ASSERT_NE (::mkdtemp (pattern), nullptr);
        temporary = pattern;
        folders.push_back (temporary);
        ::chmod (temporary.c_str(), 01777);
        ::setenv ("TMPDIR", temporary.c_str(), 1);
    }

    void TearDown() override
    {
        if (previousTmp)
            ::setenv ("TMPDIR", previousTmp->c_str(), 1);
        else
            ::unsetenv ("TMPDIR");
        std::error_code ignored;
        for (const auto& folder : folders)
            fs::remove_all (folder, ignored);
    }

    fs::path freshFolder()
    {
        const auto folder = juce::File::createTempFile ("instance-lock").getFullPathName().toStdString();
        folders.push_back (folder);
        return folder;
    }

    /** Where the framework keeps its lock for the whole machine on this system. */
    juce::File machineWideLockFile() const
    {
        const juce::File varTmp ("/var/tmp");
        return (varTmp.isDirectory() ? varTmp : juce::File ("/tmp")).getChildFile ("juceAppLock_" + program);
    }

    // Unique to this run, so that no other run's instances meet this one's.
    const juce::String program = "MUP Lock Test " + juce::String (::getpid()) + " " + juce::Uuid().toString().substring (0, 8);
    std::vector<fs::path> folders;
    fs::path temporary;
    std::optional<std::string> previousTmp;
};

TEST_F (InstanceLockTest, ASecondInstanceOnTheSameFolderIsRefusedOneElsewhereIsNot)
{
    const auto folder = freshFolder();
    const auto other = freshFolder();
    ASSERT_FALSE (fs::exists (folder));

    InstanceLock first (folder, program);
    ASSERT_TRUE (first.isHeld());
    EXPECT_TRUE (fs::is_directory (folder)) << "the data folder is made for it";
    const auto file = InstanceLock::lockFile (folder, program);
    EXPECT_TRUE (fs::is_regular_file (file));
    EXPECT_EQ (file.filename().string()[0], '.') << "hidden, so that backups of the folder leave it out";

    EXPECT_FALSE (InstanceLock (folder, program).isHeld()) << "in this process";
    OtherProcess second (takesAndKeeps (folder, program));
    ASSERT_TRUE (second.answered);
    EXPECT_FALSE (second.answer) << "in another process";

    OtherProcess elsewhere (takesAndKeeps (other, program));
    ASSERT_TRUE (elsewhere.answered);
    EXPECT_TRUE (elsewhere.answer) << "another data folder";
    EXPECT_TRUE (InstanceLock (folder, program + " Editor").isHeld()) << "another program on the same folder";
    EXPECT_FALSE (machineWideLockFile().exists()) << "the machine-wide lock was never asked for";
}

TEST_F (InstanceLockTest, TheLockGoesWithItsHolderHoweverItEnds)
{
    const auto folder = freshFolder();
    {
        InstanceLock closed (folder, program);
        ASSERT_TRUE (closed.isHeld());
    }
    EXPECT_TRUE (InstanceLock (folder, program).isHeld()) << "after its holder closed";

    OtherProcess crashing (takesAndKeeps (folder, program));
    ASSERT_TRUE (crashing.answered && crashing.answer);
    EXPECT_FALSE (InstanceLock (folder, program).isHeld());
    crashing.end();
    EXPECT_TRUE (InstanceLock (folder, program).isHeld()) << "after its holder was killed";
}

TEST_F (InstanceLockTest, AProgramStartedWhileItIsHeldDoesNotKeepIt)
{
    const auto folder = freshFolder();
    auto lock = std::make_unique<InstanceLock> (folder, program);
    ASSERT_TRUE (lock->isHeld());

    // The time the lock is given to come free only bounds a hang, so it is generous (and grows with
    // MUP_TEST_TIME_SCALE); the program runs well beyond it.
    constexpr auto limit = std::chrono::seconds (20);

    // Started as the framework starts programs: every open file of this process passed on that
    // is not marked to close on exec.
    pid_t started = 0;
    std::string sleepPath = "/bin/sleep";
    std::string seconds = std::to_string (mup::test::scaled (limit * 3).count());
    char* arguments[] = { sleepPath.data(), seconds.data(), nullptr };
    ASSERT_EQ (::posix_spawn (&started, sleepPath.c_str(), nullptr, nullptr, arguments, environ), 0);

    lock.reset();
    // The program closes what it was not to keep as it starts, which ends a moment after the spawn
    // has returned; had it kept the lock, it would hold it for as long as it runs.
    const bool free = mup::test::waitUntil ([&] { return InstanceLock (folder, program).isHeld(); }, limit,
                                            std::chrono::milliseconds (10));
    EXPECT_TRUE (free) << "the started program still runs and holds nothing";
    EXPECT_EQ (::waitpid (started, nullptr, WNOHANG), 0) << "the program was still running when the lock came free";

    ::kill (started, SIGKILL);
    ::waitpid (started, nullptr, 0);
}

TEST_F (InstanceLockTest, TheDataFolderIsNamedByItsBytes)
{
    // A home folder named in Latin-1, as an older system may have made it: the framework's text would
    // read the stray byte as part of a character that is not there and name another folder.
    const auto parent = freshFolder();
    const auto dataFolder = parent / "jos\xe9" / ".config" / "MUP_Chords";

    InstanceLock lock (dataFolder, program);
    ASSERT_TRUE (lock.isHeld());
    EXPECT_TRUE (fs::is_regular_file (InstanceLock::lockFile (dataFolder, program)));
    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator (parent))
        beside.push_back (entry.path().filename().string());
    EXPECT_EQ (beside, std::vector<std::string> { "jos\xe9" }) << "nothing is made beside the home folder";
    EXPECT_FALSE (InstanceLock (dataFolder, program).isHeld());
}

TEST_F (InstanceLockTest, WithoutAUsableDataFolderItIsALockOfThisUsersOwn)
{
    const auto plainFile = freshFolder();
    ASSERT_TRUE (juce::File (plainFile.string()).replaceWithText ("not a folder"));
    const struct
    {
        const char* what;
        fs::path folder;
    } cases[] = {
        { "no data folder", {} },
        { "a data folder that cannot be made", plainFile / "data" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        {
            InstanceLock lock (c.folder, program);
            ASSERT_TRUE (lock.isHeld());
            EXPECT_TRUE (fs::is_regular_file (InstanceLock::lockFile (InstanceLock::userLockFolder(), program)));
            struct stat info
            {};
            ASSERT_EQ (::stat (InstanceLock::userLockFolder().c_str(), &info), 0);
            EXPECT_EQ (info.st_mode & 0777, 0700u) << "a folder of this user's alone";
        }

        OtherProcess holder (takesAndKeeps (c.folder, program));
        ASSERT_TRUE (holder.answered && holder.answer) << "let go with the lock that held it";
        EXPECT_FALSE (InstanceLock (c.folder, program).isHeld()) << "another instance of this user's";
        EXPECT_FALSE (InstanceLock ({}, program).isHeld()) << "one lock whatever the folder that was not usable";
        holder.end();
        EXPECT_TRUE (InstanceLock (c.folder, program).isHeld());
    }
    EXPECT_FALSE (fs::exists (plainFile / "data"));
    EXPECT_FALSE (machineWideLockFile().exists()) << "the framework's lock for the whole machine is never taken";
}

TEST_F (InstanceLockTest, AnotherUserNeitherSharesNorBlocksTheFallbackLock)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs to start a process as another user";

    // Another user's instance, without a data folder as well, holds its own fallback lock.
    OtherProcess otherUser (anotherUserTakesAndKeeps ({}, program));
    ASSERT_TRUE (otherUser.answered);
    EXPECT_TRUE (otherUser.answer);
    ASSERT_TRUE (fs::is_regular_file (InstanceLock::lockFile (temporary / "mup-65534", program)))
        << "the other user holds a lock of its own";
    EXPECT_TRUE (InstanceLock ({}, program).isHeld()) << "another user's instance keeps this user's from starting";
    otherUser.end();

    // Another user made the folder this user's fallback lock goes in, open to all: the lock is not
    // taken there (that user could hold it), and the program starts all the same.
    const auto folder = InstanceLock::userLockFolder();
    fs::remove_all (folder);
    OtherProcess squatter ([folder] {
        return ::setgid (65534) == 0 && ::setuid (65534) == 0 && ::mkdir (folder.c_str(), 0777) == 0
               && ::chmod (folder.c_str(), 0777) == 0;
    });
    ASSERT_TRUE (squatter.answered && squatter.answer);
    EXPECT_TRUE (InstanceLock ({}, program).isHeld());
    EXPECT_TRUE (fs::is_empty (folder)) << "nothing of this user's is put in another user's folder";
}

} // namespace
} // namespace mup::platform
