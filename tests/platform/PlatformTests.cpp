// The platform seams: programs start from argument lists, dialogs answer from a script, and the
// region comes from the locale.
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "platform/System.h"

#include "NamesNotUtf8.h"
#include "TimeLimits.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#if JUCE_LINUX
#include <endian.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif

// The process's environment, passed to posix_spawn so the sleeper starts with the same variables
// as the tests.
extern char** environ;

namespace mup::platform
{

namespace
{
// A started program may be late on a busy machine: the waits for what it does only bound a hang.
constexpr std::chrono::milliseconds kProgramLimit = std::chrono::seconds (30), kLookEvery { 10 };

// Polls through mup::test::waitUntil every kLookEvery, giving up after kProgramLimit; a false
// result means the file never appeared in that time.
bool waitForFile (const juce::File& file)
{
    return mup::test::waitUntil ([&file] { return file.existsAsFile(); }, kProgramLimit, kLookEvery);
}

// Still absent after a while: what was not to run has had time to run.
bool staysAbsent (const juce::File& file, int ms = 600)
{
    // Absence can only be shown by waiting the whole time out, so this sleeps instead of polling
    // and checks once at the end.
    std::this_thread::sleep_for (std::chrono::milliseconds (ms));
    return ! file.exists();
}

// createTempFile only names an unused path in the temporary folder; createDirectory turns that
// name into a folder. Its result is not checked here, so a failure shows up later, when a test
// writes into the folder.
juce::File freshFolder (const char* name)
{
    auto folder = juce::File::createTempFile (name);
    folder.createDirectory();
    return folder;
}

// Written byte for byte (the framework would end lines with CR LF), and executable.
bool writeExecutable (const juce::File& file, const juce::String& text)
{
    // The two false arguments keep the text as plain 8-bit bytes without a byte-order mark, so a
    // leading "#!" stays the first two bytes that exec reads.
    return file.replaceWithText (text, false, false, "\n") && file.setExecutePermission (true);
}

// Counterpart of waitForFile, with the same limit and polling step.
bool waitUntilGone (const juce::File& file)
{
    return mup::test::waitUntil ([&file] { return ! file.exists(); }, kProgramLimit, kLookEvery);
}

// A process to wait for, running until endProcess.
pid_t spawnSleeper()
{
    // Stays 0 when posix_spawn fails, and no child can have pid 0, so callers assert the result is
    // above 0.
    pid_t running = 0;
    // Writable arrays, because posix_spawn takes char* arguments, which string literals cannot be
    // passed as.
    char sleepPath[] = "/bin/sleep", seconds[] = "30";
    char* sleepArgs[] = { sleepPath, seconds, nullptr };
    // If endProcess is never called, the sleeper ends by itself after 30 seconds.
    return ::posix_spawn (&running, sleepPath, nullptr, nullptr, sleepArgs, environ) == 0 ? running : 0;
}

// SIGKILL ends the process and waitpid reaps it, so no zombie is left under that pid when a test
// goes on to check what happens once the process has gone.
void endProcess (pid_t running)
{
    ::kill (running, SIGKILL);
    // The exit status is not looked at; waitpid only needs somewhere to put it.
    int status = 0;
    ::waitpid (running, &status, 0);
}

#if JUCE_LINUX
#if defined(__x86_64__)
// Audit architecture value that the filter compares with, so that system call numbers are only
// read for this processor's own table.
constexpr unsigned kThisArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kThisArchitecture = AUDIT_ARCH_AARCH64;
#else
// Other processors get 0, which makes forbidPipesWithoutCloseOnExec give up and the pipe test
// skip.
constexpr unsigned kThisArchitecture = 0;
#endif

// Exit codes of the child below that mean the case could not be made here.
constexpr int kNoFilter = 70;

// From here on this process cannot make a pipe whose ends are not close-on-exec from the start:
// such a pipe may be inherited by a program another thread starts before the ends are marked.
bool forbidPipesWithoutCloseOnExec()
{
    // No known architecture value, so no filter can be built; the caller turns this into a skip.
    if (kThisArchitecture == 0)
        return false;
    // The low half of the flags argument.
    constexpr auto flagsAt = (std::uint32_t) (offsetof (seccomp_data, args[1]) + (__BYTE_ORDER == __BIG_ENDIAN ? 4 : 0));
    // Traced: a call from another architecture is allowed; pipe, where it exists, always fails
    // with EPERM; anything other than pipe2 is allowed; pipe2 is allowed only when O_CLOEXEC is in
    // its flags. For example, pipe2 (fds, 0) fails with EPERM, while pipe2 (fds, O_CLOEXEC) goes
    // through. The jump offsets count instructions, so adding or removing a statement shifts every
    // target after it.
    sock_filter program[] = {
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, arch)),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, kThisArchitecture, 1, 0),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, nr)),
#ifdef __NR_pipe
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, __NR_pipe, 0, 1),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
#endif
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, __NR_pipe2, 1, 0),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, flagsAt),
        BPF_JUMP (BPF_JMP | BPF_JSET | BPF_K, O_CLOEXEC, 0, 1),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
    };
    // The length is the number of instructions, which changes with whether __NR_pipe is defined.
    sock_fprog filter { (unsigned short) (sizeof (program) / sizeof (program[0])), program };
    // The kernel accepts a filter from an unprivileged process only once no-new-privileges is set.
    // The filter then holds for this process and everything it forks or execs, which is why it is
    // only put in place in a forked child.
    return ::prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl (PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}
#endif
} // namespace

// The file name holds shell command substitution, backticks and a semicolon. If anything passed it
// through a shell, touch would also make "pwned" or "pwned2", so the test checks both the folder
// and the working directory.
TEST (Launcher, StartsAProgramFromAnArgumentListWithoutAShell)
{
    const auto folder = juce::File::createTempFile ("launch");
    ASSERT_TRUE (folder.createDirectory());
    // A shell would run the command substitution and the backticks; exec takes them literally.
    const auto target = folder.getChildFile ("sheet $(touch pwned) `touch pwned2`;.pdf");

    SystemLauncher system;
    // "touch" is given without its folder and is found through PATH.
    EXPECT_TRUE (system.startProgram ({ "touch", target.getFullPathName() }));
    // startProgram can return before touch has finished, so the test waits for the file.
    EXPECT_TRUE (waitForFile (target));
    EXPECT_FALSE (folder.getChildFile ("pwned").exists());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());
    folder.deleteRecursively();
}

// Each failure is expected to come back as cannotRun, carrying the errno that names the cause.
TEST (Launcher, AProgramThatCannotStartIsReportedAsAFailureThatSaysWhy)
{
    const auto folder = freshFolder ("cannotstart");
    const auto notExecutable = folder.getChildFile ("not-executable");
    // The file has a valid header but no execute permission, so only the missing permission can
    // stop it from running.
    ASSERT_TRUE (notExecutable.replaceWithText ("#!/bin/sh\n"));
    struct Case
    {
        const char* why;
        juce::StringArray program;
        int error;
    };
    // An empty argument list is expected to report ENOENT, like a program that does not exist.
    const Case cases[] = {
        { "missing", { "/nonexistent/mup-no-such-program" }, ENOENT },
        { "no program at all", {}, ENOENT },
        { "a file that may not be run", { notExecutable.getFullPathName() }, EACCES },
        { "a folder", { folder.getFullPathName() }, EACCES },
    };
    SystemLauncher system;
    for (const auto& c : cases)
    {
        // A fresh StartFailure for each case, so a value left over from the previous case cannot
        // make a check pass.
        StartFailure failure;
        EXPECT_FALSE (system.startProgram (c.program, &failure)) << c.why;
        EXPECT_EQ (failure.kind, StartFailure::Kind::cannotRun) << c.why;
        EXPECT_EQ (failure.error, c.error) << c.why;
    }
    // openFile of a missing file is expected to fail even when no StartFailure is asked for.
    EXPECT_FALSE (system.openFile (juce::File ("/nonexistent/file.pdf")));
    folder.deleteRecursively();
}

TEST (Launcher, AStartedProgramHoldsNoOpenFileOfThisProcess)
{
    const auto folder = freshFolder ("fds");
    // Opened the way the framework opens files: without close-on-exec.
    const int inherited = ::open (folder.getChildFile ("open.txt").getFullPathName().toRawUTF8(), O_CREAT | O_RDWR, 0600);
    // Above 2, so it is not one of the standard streams, which the child has anyway.
    ASSERT_GT (inherited, 2);
    const auto out = folder.getChildFile ("fds.txt");

    // The shell lists what its descriptors lead to (its own output file among them).
    SystemLauncher system;
    // "sh" becomes $0 and the output path $1. The listing goes to a .part file and is then
    // renamed, so waitForFile never sees a half-written listing.
    ASSERT_TRUE (system.startProgram ({ "/bin/sh", "-c", "ls -l /proc/$$/fd > \"$1.part\" && mv \"$1.part\" \"$1\"", "sh",
                                        out.getFullPathName() }));
    ASSERT_TRUE (waitForFile (out));
    const auto listing = out.loadFileAsString();
    // Seeing its own .part file shows that the listing works, which gives weight to the absence of
    // open.txt.
    EXPECT_TRUE (listing.contains ("fds.txt.part")) << listing;
    EXPECT_FALSE (listing.contains ("open.txt")) << listing;
    ::close (inherited);
    folder.deleteRecursively();
}

#if JUCE_LINUX
TEST (Launcher, ItsReportPipeIsCloseOnExecFromTheStart)
{
    // Marked only after it was made, the pipe's write end could go to a program another thread
    // starts in between, and a start would then wait for that program to end. A process of its own
    // refuses such pipes; the launcher must still start a program there.
#ifdef MUP_SANITIZE_UNDEFINED
    GTEST_SKIP() << "the undefined-behaviour checks test an object's memory through a pipe without close-on-exec, which the filter refuses";
#endif
    // Forked so that only the child gets the filter; the test process itself can go on making
    // ordinary pipes.
    const pid_t child = ::fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        // _exit leaves without running the parent's exit handlers or test teardown in the child's
        // copy of the process. Exit code 0 means the program was started, 1 that it was not.
        if (! forbidPipesWithoutCloseOnExec())
            ::_exit (kNoFilter);
        SystemLauncher system;
        ::_exit (system.startProgram ({ "/bin/true" }) ? 0 : 1);
    }
    int status = 0;
    // Retried when a signal interrupts the wait, so the child's real status is read.
    while (::waitpid (child, &status, 0) < 0 && errno == EINTR)
    {
    }
    // A child that crashed, for example on a call the filter refused without an error path, fails
    // here instead of being read as an exit code.
    ASSERT_TRUE (WIFEXITED (status));
    if (WEXITSTATUS (status) == kNoFilter)
        GTEST_SKIP() << "this system cannot filter a process's system calls (seccomp), so the case cannot be made";
    EXPECT_EQ (WEXITSTATUS (status), 0) << "the launcher made its report pipe without close-on-exec";
}
#endif

// Expected rule: a failure or kill inside the settling time returns false and never runs
// afterwards. An installer that ended well, or still runs when the settling time ends, returns
// true, and afterwards runs once it has ended.
TEST (Launcher, AnInstallerCountsAsStartedOnlyOnceItsOwnProcessRuns)
{
    using Kind = StartFailure::Kind;
    struct Case
    {
        const char* why;
        juce::StringArray program; // none: an installer that runs until the test lets it end
        bool started, runsAfterwards;
        Kind failure;
    };
    const Case cases[] = {
        { "missing", { "/nonexistent/mup-installer" }, false, false, Kind::cannotRun },
        { "fails at once", { "/bin/sh", "-c", "exit 3" }, false, false, Kind::failed },
        { "killed at once", { "/bin/sh", "-c", "kill -9 $$" }, false, false, Kind::failed },
        { "done at once", { "/bin/true" }, true, true, Kind::none },
        { "still running when the settling time ends", {}, true, true, Kind::none },
    };
    for (const auto& c : cases)
    {
        const auto folder = freshFolder ("installer");
        const auto marker = folder.getChildFile ("afterwards");
        InstallerStart start;
        start.program = c.program;
        start.afterwards = { "touch", marker.getFullPathName() };
        // An installer that ends by itself is seen to end long before this, however busy the
        // machine: the launcher returns as soon as it has ended.
        start.settleMs = mup::test::scaledMs (20000);
        start.pauseMs = 50;

        // It ends once the test makes `letGo`, or else (a minute at the least) by itself, having made
        // `gaveUp`: a launcher that waited for it instead of the settling time returns only then.
        const auto letGo = folder.getChildFile ("let-go");
        const auto gaveUp = folder.getChildFile ("gave-up");
        // An empty program marks the held-open case; the script below replaces it.
        const bool heldOpen = c.program.isEmpty();
        if (heldOpen)
        {
            // If scaledMs (60000) is 60000, this gives 1200 steps of 0.05 s, which is about a
            // minute before the script gives up by itself.
            const auto steps = juce::String (mup::test::scaledMs (60000) / 50);
            const auto waitForLetGo = "n=0; while [ ! -e \"$1\" ] && [ $n -lt " + steps + " ]; do sleep 0.05; n=$((n + 1)); done";
            // The shell receives "sh" as $0, the let-go path as $1 and the gave-up path as $2.
            start.program = { "/bin/sh", "-c", waitForLetGo + "; [ -e \"$1\" ] || touch \"$2\"", "sh",
                              letGo.getFullPathName(), gaveUp.getFullPathName() };
            // Short on purpose: the launcher should return about 300 ms in, while the script is
            // still polling.
            start.settleMs = 300;
        }

        SystemLauncher system;
        StartFailure failure;
        EXPECT_EQ (system.startInstaller (start, &failure), c.started) << c.why;
        EXPECT_EQ (failure.kind, c.failure) << c.why;
        if (heldOpen)
        {
            // gaveUp could only exist if startInstaller had waited out the script's whole minute.
            EXPECT_FALSE (gaveUp.exists()) << c.why << ": the settling time bounds the wait, not the installer";
            EXPECT_FALSE (marker.exists()) << c.why << ": what comes afterwards waits for the installer's end";
            // Creating let-go ends the script within one polling step, after which the afterwards
            // command should run.
            ASSERT_TRUE (letGo.create().wasOk());
        }
        // For cases that never start, the test watches 600 ms for a marker that must not appear.
        if (c.runsAfterwards)
            EXPECT_TRUE (waitForFile (marker)) << c.why;
        else
            EXPECT_TRUE (staysAbsent (marker)) << c.why;
        folder.deleteRecursively();
    }
}

TEST (Launcher, AProgramThatReplacesThisOneStartsOnlyOnceTheProcessHasGone)
{
    // A full path is needed, because the "not a full path" case below expects startWhenGone not to
    // search PATH.
    const juce::File touch ("/usr/bin/touch");
    ASSERT_TRUE (touch.existsAsFile());
    const auto folder = freshFolder ("whengone");
    const auto marker = folder.getChildFile ("started");

    const auto running = spawnSleeper();
    ASSERT_GT (running, 0);

    SystemLauncher system;
    ASSERT_TRUE (system.startWhenGone ({ (int) running, { touch.getFullPathName(), marker.getFullPathName() } }));
    // The sleeper still runs during these 500 ms, so the marker must not appear.
    EXPECT_TRUE (staysAbsent (marker, 500)) << "started while the process still ran";

    // Once the sleeper is killed and reaped, the launcher is expected to start touch.
    endProcess (running);
    EXPECT_TRUE (waitForFile (marker));

    // Nothing waits for a program that could never be started, and the failure says why.
    const int self = (int) ::getpid();
    const auto text = folder.getChildFile ("not-executable");
    text.replaceWithText ("#!/bin/sh\n");
    struct Case
    {
        const char* why;
        ReplacementStart start;
        StartFailure::Kind kind;
        int error;
    };
    // Pid 0 is expected to be refused as noProcess with EINVAL, before anything is started.
    const Case cases[] = {
        { "missing", { self, { "/nonexistent/mup-new" } }, StartFailure::Kind::cannotRun, ENOENT },
        { "not a full path", { self, { "touch", marker.getFullPathName() } }, StartFailure::Kind::cannotRun, ENOENT },
        { "a folder", { self, { folder.getFullPathName() } }, StartFailure::Kind::cannotRun, EACCES },
        { "a file that may not be run", { self, { text.getFullPathName() } }, StartFailure::Kind::cannotRun, EACCES },
        { "no process to wait for", { 0, { touch.getFullPathName(), marker.getFullPathName() } }, StartFailure::Kind::noProcess, EINVAL },
    };
    for (const auto& c : cases)
    {
        StartFailure failure;
        EXPECT_FALSE (system.startWhenGone (c.start, &failure)) << c.why;
        EXPECT_EQ (failure.kind, c.kind) << c.why;
        EXPECT_EQ (failure.error, c.error) << c.why;
    }
    folder.deleteRecursively();
}

// Expected behaviour: the previous program is moved back into the program's place and run whenever
// the replacement cannot be executed or fails within the settling time. When the replacement runs,
// the previous copy is deleted.
TEST (Launcher, AReplacementThatCannotStartPutsTheProgramItReplacedBackAndStartsThat)
{
    struct Case
    {
        const char* why;
        juce::String replacement; // what is in the program's place
        bool starts;
    };
    const Case cases[] = {
        { "no header a system knows (a shell would run it)", "touch \"$0.ran\"\n", false },
        { "built for another processor", juce::String ("\x7f"
                                                       "ELF")
                                             + juce::String::repeatedString ("\x01", 60),
          false },
        { "ends with a failure at once", "#!/bin/sh\nexit 3\n", false },
        { "runs", "#!/bin/sh\ntouch \"$0.ran\"\n", true },
    };
    for (const auto& c : cases)
    {
        const auto folder = freshFolder ("replace");
        const auto program = folder.getChildFile ("MUP Chords");
        const auto previous = folder.getChildFile ("MUP Chords.old");
        // $0 is the path the script was started under. "MUP Chords.ran-previous" therefore shows
        // that the previous program ran from the program's own place, not as "MUP Chords.old".
        const juce::String previousText = "#!/bin/sh\ntouch \"$0.ran-previous\"\n";
        ASSERT_TRUE (writeExecutable (program, c.replacement)) << c.why;
        ASSERT_TRUE (writeExecutable (previous, previousText)) << c.why;

        const auto running = spawnSleeper();
        ASSERT_GT (running, 0);
        SystemLauncher system;
        // Every replacement here ends by itself, and is seen to end long before its settling time
        // is up, however busy the machine: a failure counts only when it comes within that time.
        const int settleMs = mup::test::scaledMs (20000);
        // The four members, in order: the pid to wait for, the argument list, the previous copy
        // and the settling time.
        ASSERT_TRUE (system.startWhenGone ({ (int) running, { program.getFullPathName() }, previous, settleMs })) << c.why;
        endProcess (running);

        if (c.starts)
        {
            EXPECT_TRUE (waitForFile (folder.getChildFile ("MUP Chords.ran"))) << c.why;
            // The previous copy is removed once the replacement has started, which may happen
            // after the marker appears, so the test waits for it to go.
            EXPECT_TRUE (waitUntilGone (previous)) << c.why << ": the program it replaced is not needed once it has started";
            EXPECT_EQ (program.loadFileAsString(), c.replacement) << c.why;
        }
        else
        {
            EXPECT_TRUE (waitForFile (folder.getChildFile ("MUP Chords.ran-previous"))) << c.why << ": the previous program runs again";
            // The program's place holds the previous text again, moved there rather than copied,
            // since ".old" no longer exists.
            EXPECT_EQ (program.loadFileAsString(), previousText) << c.why;
            EXPECT_FALSE (previous.exists()) << c.why;
            EXPECT_FALSE (folder.getChildFile ("MUP Chords.ran").exists()) << c.why;
        }
        folder.deleteRecursively();
    }
}

TEST (Launcher, AFileWithoutARecognisedHeaderIsNeverHandedToAShell)
{
    const auto folder = freshFolder ("noheader");
    const auto marker = folder.getChildFile ("ran");
    // Executable, but neither a program nor a script with "#!": exec refuses it, and only a shell
    // that was given it would run it.
    const auto file = folder.getChildFile ("installer");
    // Executable, and a shell given this file would create the marker; the test expects nothing to
    // run it.
    ASSERT_TRUE (writeExecutable (file, "touch '" + marker.getFullPathName() + "'\n"));

    SystemLauncher system;
    StartFailure failure;
    EXPECT_FALSE (system.startProgram ({ file.getFullPathName() }, &failure));
    EXPECT_EQ (failure.kind, StartFailure::Kind::cannotRun);
    EXPECT_EQ (failure.error, ENOEXEC);
    InstallerStart start;
    start.program = { file.getFullPathName() };
    // A short settling time is enough here, because the failure is expected straight from the
    // start.
    start.settleMs = 300;
    EXPECT_FALSE (system.startInstaller (start));
    EXPECT_TRUE (staysAbsent (marker));

    // A program named without its folder is found in PATH and run the same way.
    const auto created = folder.getChildFile ("by name");
    EXPECT_TRUE (system.startProgram ({ "touch", created.getFullPathName() }));
    EXPECT_TRUE (waitForFile (created));
    // A name found nowhere in PATH fails as well.
    EXPECT_FALSE (system.startProgram ({ "mup-no-such-program-anywhere" }));
    folder.deleteRecursively();
}

TEST (Launcher, OpensOnlyWebLinks)
{
    RecordingLauncher recorder;
    // The scheme is matched without regard to case; links that start with "-", are empty or
    // contain a newline are refused.
    EXPECT_TRUE (isWebLink ("https://example.org/a?b=c"));
    EXPECT_TRUE (isWebLink ("HTTP://example.org"));
    for (const char* bad : { "file:///etc/passwd", "javascript:alert(1)", "-x https://a", "", "https://a\nb" })
        EXPECT_FALSE (isWebLink (bad)) << bad;

    SystemLauncher system;
    // openLink is expected to refuse anything isWebLink rejects.
    EXPECT_FALSE (system.openLink ("file:///etc/passwd"));
    // A link that passes yields a two-entry argument list for the opener; only the count is
    // checked.
    EXPECT_EQ (SystemLauncher::openerArguments ("https://a").size(), 2);
}

TEST (Launcher, TheRecordingStandInIsWhatTheProgramUsesWhileInScope)
{
    RecordingLauncher recorder;
    {
        // Inside this scope launcher() returns the recorder, so none of these requests starts
        // anything.
        ScopedLauncher scope (recorder);
        EXPECT_TRUE (launcher().openFile (juce::File ("/tmp/a b.pdf")));
        launcher().startProgram ({ "installer", "--quiet" });
        // Aggregate order: program, afterwards, settleMs, pauseMs.
        launcher().startInstaller ({ { "open", "-W", "x.pkg" }, { "open", "app" }, 500, 10 });
        launcher().startWhenGone ({ 42, { "/opt/new" }, juce::File ("/opt/new.old"), 100 });
    }
    // Requests are recorded in call order, one for each call.
    ASSERT_EQ (recorder.requests.size(), 4u);
    EXPECT_EQ (recorder.requests[2].kind, RecordingLauncher::Kind::StartInstaller);
    EXPECT_EQ (recorder.requests[2].afterwards, juce::StringArray ({ "open", "app" }));
    EXPECT_EQ (recorder.requests[2].settleMs, 500);
    EXPECT_EQ (recorder.requests[3].kind, RecordingLauncher::Kind::StartWhenGone);
    EXPECT_EQ (recorder.requests[3].waitsFor, 42);
    EXPECT_EQ (recorder.requests[3].previous, juce::File ("/opt/new.old"));
    EXPECT_EQ (recorder.requests[3].settleMs, 100);
    EXPECT_EQ (recorder.requests[0].kind, RecordingLauncher::Kind::OpenFile);
    // The path, space included, is kept as one argument.
    EXPECT_EQ (recorder.requests[0].arguments, juce::StringArray ("/tmp/a b.pdf"));
    EXPECT_EQ (recorder.requests[1].arguments, juce::StringArray ({ "installer", "--quiet" }));
    // Once the scope has ended, launcher() no longer returns the recorder.
    EXPECT_NE (&launcher(), &recorder);
}

TEST (Dialogs, ScriptedAnswersArriveAsynchronouslyInOrder)
{
    ScriptedDialogs scripted;
    ScopedDialogs scope (scripted);
    // Answers are queued before any dialog opens and are handed out to the dialogs in turn.
    scripted.answerButton (1);
    scripted.answerText (juce::String ("My preset"));
    scripted.answerFile (juce::File ("/tmp/x.mupc"));

    // -2 is neither a button index nor the -1 that a cancel gives, so it shows whether the
    // callback ran.
    int button = -2;
    std::optional<juce::String> text;
    juce::File file;
    bool closed = false;
    dialogs().ask (MessageKind::Question, "Overwrite?", "Replace it?", { "Replace", "Cancel" }, [&] (int b) { button = b; });
    dialogs().askText ("Save", "Name:", "Preset", "Save", [&] (auto t) { text = t; });
    dialogs().chooseFileToSave ("Export", juce::File ("/tmp/a.mupc"), "*.mupc", [&] (juce::File f) { file = f; });
    dialogs().showMessage (MessageKind::Warning, "Error", "Could not save", [&] { closed = true; });

    EXPECT_EQ (button, -2) << "answers never arrive inside the call";
    // deliver runs the pending callbacks and returns how many ran. The message dialog takes no
    // scripted answer, but its callback counts, which makes four.
    EXPECT_EQ (scripted.deliver(), 4);
    EXPECT_EQ (button, 1);
    EXPECT_EQ (text, juce::String ("My preset"));
    EXPECT_EQ (file, juce::File ("/tmp/x.mupc"));
    EXPECT_TRUE (closed);
    ASSERT_EQ (scripted.shown.size(), 4u);
    EXPECT_EQ (scripted.shown[3].message, "Could not save");
    // shown records each dialog in the order it opened; index 2 is the file chooser.
    EXPECT_EQ (scripted.shown[2].patterns, "*.mupc");
}

TEST (Dialogs, AnEmptyScriptCancelsAndThePostedAnswersRunFromTheMessageLoop)
{
    ScriptedDialogs scripted;
    ScopedDialogs scope (scripted);
    int button = -2;
    // Each starting value differs from a cancel, so the test can see each one overwritten.
    std::optional<juce::String> text = juce::String ("x");
    juce::File file ("/tmp/keep");
    dialogs().ask (MessageKind::Warning, "t", "m", { "A", "B" }, [&] (int b) { button = b; });
    dialogs().askText ("t", "m", "", "OK", [&] (auto t) { text = t; });
    dialogs().chooseFileToOpen ("t", {}, "*", [&] (juce::File f) { file = f; });
    // No deliver call: the cancels are posted and run when the message loop is pumped for 50 ms.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (button, -1);
    EXPECT_FALSE (text.has_value());
    EXPECT_EQ (file, juce::File());
}

TEST (Dialogs, TheFolderChooserAnswersFromTheScript)
{
    ScriptedDialogs scripted;
    ScopedDialogs scope (scripted);
    // One answer for two choosers: the first gets the folder, and the second, finding the script
    // empty, is cancelled with an empty File.
    scripted.answerFile (juce::File ("/tmp/plugins"));
    juce::File chosen, cancelled ("/tmp/keep");
    dialogs().chooseFolder ("VST3 Folder", juce::File ("/tmp"), [&] (juce::File f) { chosen = f; });
    dialogs().chooseFolder ("VST3 Folder", juce::File ("/tmp"), [&] (juce::File f) { cancelled = f; });
    EXPECT_EQ (scripted.deliver(), 2);
    EXPECT_EQ (chosen, juce::File ("/tmp/plugins"));
    EXPECT_EQ (cancelled, juce::File());
    ASSERT_EQ (scripted.shown.size(), 2u);
    EXPECT_EQ (scripted.shown[0].kind, ScriptedDialogs::Kind::Folder);
    EXPECT_EQ (scripted.shown[0].initial, "/tmp");
}

TEST (System, RegionFromLocaleNames)
{
    struct Case
    {
        const char* locale;
        const char* region;
    };
    // The region is the two letters after "_", upper-cased and ended by "." or "@": "fr_ca" gives
    // "CA". Names with no region, three letters ("en_USA") or nothing at all give "".
    for (const auto& c : { Case { "en_US.UTF-8", "US" }, Case { "de_DE@euro", "DE" }, Case { "fr_ca", "CA" },
                           Case { "C", "" }, Case { "POSIX", "" }, Case { "C.UTF-8", "" }, Case { "en_USA", "" },
                           Case { "", "" } })
        EXPECT_EQ (regionOfLocale (c.locale), juce::String (c.region)) << c.locale;
}

TEST (System, TestsSetTheRegion)
{
    {
        // Inside this scope the region is fixed, upper-cased from "ph".
        ScopedRegion region ("ph");
        EXPECT_EQ (regionCode(), "PH");
    }
    // After the scope ends, the environment counts again; LC_ALL is removed afterwards so later
    // tests do not see it.
    setenv ("LC_ALL", "en_GB.UTF-8", 1);
    EXPECT_EQ (regionCode(), "GB");
    unsetenv ("LC_ALL");
    EXPECT_TRUE (osName() == "linux" || osName() == "mac" || osName() == "windows");
}

TEST (System, ALocaleVariableThatIsNotUtf8CountsAsUnset)
{
    const char* const variables[] = { "LC_ALL", "LC_PAPER", "LANG" };
    // Each variable's value or absence is saved, and all three are removed so only what the test
    // sets counts.
    std::vector<std::optional<std::string>> before;
    for (const auto* variable : variables)
    {
        const char* value = std::getenv (variable);
        before.push_back (value != nullptr ? std::optional<std::string> (value) : std::nullopt);
        unsetenv (variable);
    }

    // A region that only the bytes before the lead byte would name; the next variable names another.
    for (const auto lead : mup::test::kLeadBytesThatDecodeToNothing)
    {
        SCOPED_TRACE (testing::Message() << "lead byte 0x" << std::hex << (int) lead);
        std::string notUtf8 = "fr_FR";
        notUtf8 += (char) lead;
        notUtf8 += " as an old system's setting left it";
        // Padded with '.' to 200 bytes in all.
        notUtf8.resize (200, '.');
        for (const auto* variable : { "LC_ALL", "LC_PAPER" })
        {
            SCOPED_TRACE (variable);
            setenv (variable, notUtf8.c_str(), 1);
            setenv ("LANG", "de_DE.UTF-8", 1);
            // A non-UTF-8 LC_ALL or LC_PAPER counts as unset, so the region comes from LANG.
            EXPECT_EQ (regionCode(), "DE");
            unsetenv (variable);
        }
        setenv ("LANG", notUtf8.c_str(), 1);
        // With LANG not UTF-8 too, no variable counts and the region is empty.
        EXPECT_EQ (regionCode(), "");
    }

    // Puts back each saved value, or removes the variable if it was unset before.
    for (std::size_t i = 0; i < std::size (variables); ++i)
        before[i] ? setenv (variables[i], before[i]->c_str(), 1) : unsetenv (variables[i]);
}

TEST (System, TheCommandKeyIsNamedAsItIsPressedOnThisSystem)
{
#if JUCE_MAC
    EXPECT_EQ (commandKeyName(), "Cmd");
#else
    // The framework's command modifier is Ctrl here; the Super key is no modifier of its shortcuts.
    EXPECT_EQ (juce::ModifierKeys::commandModifier, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (commandKeyName(), "Ctrl");
#endif
}

TEST (Clock, ManualClockStandsInForTheSystemClock)
{
    // Starts at 100 seconds after the epoch; advancing by 86400 gives 86500.
    ManualClock manual (100);
    {
        ScopedClock scope (manual);
        manual.advance (86400);
        EXPECT_EQ (wallClock().secondsSinceEpoch(), 86500);
    }
    // After the scope the system clock answers again; more than 1.6 billion seconds shows a real
    // present-day time.
    EXPECT_GT (wallClock().secondsSinceEpoch(), 1'600'000'000);
}

} // namespace mup::platform
