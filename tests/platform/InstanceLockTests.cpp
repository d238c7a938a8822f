// One instance per data folder: a second one there is refused, one on another folder is not, the
// lock goes with its holder (however it ends) and stays out of the programs it starts, and without
// a data folder it is the framework's lock for the whole machine.
#include "platform/InstanceLock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <spawn.h>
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

/** Another process takes the lock and keeps it until ended; its answer says whether it got it. */
std::function<bool()> takesAndKeeps (const juce::File& folder, const juce::String& program)
{
    return [folder, program] { return (new InstanceLock (folder, program))->isHeld(); };
}

class InstanceLockTest : public testing::Test
{
protected:
    void TearDown() override
    {
        for (const auto& folder : folders)
            folder.deleteRecursively();
        machineWideLockFile().deleteFile();
    }

    juce::File freshFolder()
    {
        const auto folder = juce::File::createTempFile ("instance-lock");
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
    std::vector<juce::File> folders;
};

TEST_F (InstanceLockTest, ASecondInstanceOnTheSameFolderIsRefusedOneElsewhereIsNot)
{
    const auto folder = freshFolder();
    const auto other = freshFolder();
    ASSERT_FALSE (folder.exists());

    InstanceLock first (folder, program);
    ASSERT_TRUE (first.isHeld());
    EXPECT_TRUE (folder.isDirectory()) << "the data folder is made for it";
    const auto file = InstanceLock::lockFile (folder, program);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_TRUE (file.getFileName().startsWith (".")) << "hidden, so that backups of the folder leave it out";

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

    // Started as the framework starts programs: every open file of this process passed on that
    // is not marked to close on exec.
    pid_t started = 0;
    char sleepPath[] = "/bin/sleep", seconds[] = "30";
    char* arguments[] = { sleepPath, seconds, nullptr };
    ASSERT_EQ (::posix_spawn (&started, sleepPath, nullptr, nullptr, arguments, environ), 0);

    lock.reset();
    // The program closes what it was not to keep as it starts, which ends a moment after the spawn
    // has returned; had it kept the lock, it would hold it for as long as it runs.
    bool free = false;
    for (int tries = 0; tries < 100 && ! free; ++tries)
    {
        free = InstanceLock (folder, program).isHeld();
        if (! free)
            juce::Thread::sleep (10);
    }
    EXPECT_TRUE (free) << "the started program still runs and holds nothing";

    ::kill (started, SIGKILL);
    ::waitpid (started, nullptr, 0);
}

TEST_F (InstanceLockTest, WithoutAUsableDataFolderItIsTheFrameworksLockForTheWholeMachine)
{
    const auto plainFile = freshFolder();
    ASSERT_TRUE (plainFile.replaceWithText ("not a folder"));
    const struct
    {
        const char* what;
        juce::File folder;
    } cases[] = {
        { "no data folder", juce::File() },
        { "a data folder that cannot be made", plainFile.getChildFile ("data") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        {
            InstanceLock lock (c.folder, program);
            ASSERT_TRUE (lock.isHeld());
            OtherProcess framework ([this] { return juce::InterProcessLock ("juceAppLock_" + program).enter (0); });
            ASSERT_TRUE (framework.answered);
            EXPECT_FALSE (framework.answer) << "the framework's own lock is taken";
        }

        OtherProcess holder (takesAndKeeps (c.folder, program));
        ASSERT_TRUE (holder.answered && holder.answer) << "let go with the lock that held it";
        EXPECT_FALSE (InstanceLock (c.folder, program).isHeld());
        EXPECT_FALSE (InstanceLock (juce::File(), program).isHeld()) << "one lock whatever the folder that was not usable";
        holder.end();
        EXPECT_TRUE (InstanceLock (c.folder, program).isHeld());
    }
    EXPECT_FALSE (plainFile.getChildFile ("data").exists());
}

} // namespace
} // namespace mup::platform
