// MUP Theme Editor as a user starts it: the program under the test's display with the test's
// own HOME, its console output, a screen picture, keys from xdotool, an orderly SIGINT, one
// editor per data folder, arguments of any bytes, and a home folder named in Latin-1.
#include "NamesNotUtf8.h"
#include "TestDisplay.h"
#include "TestHome.h"
#include "TimeLimits.h"
#include "theme/MupDesign.h"
#include "ui/DisplayWatch.h"
#include "ui/UiTestKit.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace
{

using Clock = std::chrono::steady_clock;

/** The editor started with its standard output on a pipe, and its error stream too when asked;
    with arguments after the program's name, and in another HOME when one is named (bytes as they
    stand). */
class RunningEditor
{
public:
    explicit RunningEditor (bool withErrors = false, std::vector<std::string> arguments = {}, const std::string& home = {})
    {
        int fds[2] {};
        if (pipe (fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, fds[1], STDOUT_FILENO);
        if (withErrors)
            posix_spawn_file_actions_adddup2 (&actions, fds[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose (&actions, fds[0]);

        arguments.insert (arguments.begin(), MUP_THEME_EDITOR_PATH);
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back (argument.data());
        argv.push_back (nullptr);
        std::string homeVariable = "HOME=" + home;
        std::vector<char*> environment;
        for (auto** variable = environ; *variable != nullptr; ++variable)
            if (home.empty() || std::string_view (*variable).rfind ("HOME=", 0) != 0)
                environment.push_back (*variable);
        if (! home.empty())
            environment.push_back (homeVariable.data());
        environment.push_back (nullptr);
        if (posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environment.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
        close (fds[1]);
        output = fds[0];
        fcntl (output, F_SETFL, O_NONBLOCK);
    }

    ~RunningEditor()
    {
        if (pid > 0 && ! exitStatus)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
        if (output >= 0)
            close (output);
    }

    bool started() const { return pid > 0; }

    /** Reads standard output until it holds `text` or the time is up. */
    bool waitForOutput (const std::string& text, std::chrono::milliseconds limit)
    {
        const auto end = Clock::now() + mup::test::scaled (limit);
        while (console.find (text) == std::string::npos)
        {
            if (Clock::now() > end)
                return false;
            pollfd p { output, POLLIN, 0 };
            if (poll (&p, 1, 50) > 0)
            {
                char buffer[4096];
                const auto n = read (output, buffer, sizeof (buffer));
                if (n > 0)
                    console.append (buffer, (size_t) n);
                else if (n == 0 && hasExited())
                    return console.find (text) != std::string::npos;
            }
        }
        return true;
    }

    bool hasExited()
    {
        if (exitStatus)
            return true;
        int status = 0;
        if (waitpid (pid, &status, WNOHANG) == pid)
            exitStatus = status;
        return exitStatus.has_value();
    }

    /** Waits for the program to end by itself; its wait status, or nothing. */
    std::optional<int> waitForExit (std::chrono::milliseconds limit)
    {
        const auto end = Clock::now() + mup::test::scaled (limit);
        while (! hasExited() && Clock::now() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        return exitStatus;
    }

    /** Sends a signal and waits for the program to end; its wait status, or nothing. */
    std::optional<int> stop (int signal, std::chrono::milliseconds limit)
    {
        kill (pid, signal);
        const auto end = Clock::now() + mup::test::scaled (limit);
        while (! hasExited() && Clock::now() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        return exitStatus;
    }

    std::string console;

private:
    pid_t pid = -1;
    int output = -1;
    std::optional<int> exitStatus;
};

/** Runs a program from an argument list and waits for it; its exit code, −1 when it did not run. */
int run (const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    if (! process.start (arguments, juce::ChildProcess::wantStdErr))
        return -1;
    process.readAllProcessOutput();
    process.waitForProcessToFinish (20000);
    return (int) process.getExitCode();
}

juce::uint32 readBig32 (const juce::uint8* p)
{
    return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8) | p[3];
}

int shiftOf (juce::uint32 mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1u) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

/** A true-colour X window dump (as `xwd` writes it) as an image; invalid for anything else. */
juce::Image imageFromXwd (const juce::MemoryBlock& data)
{
    const auto* bytes = static_cast<const juce::uint8*> (data.getData());
    if (data.getSize() < 100)
        return {};
    const auto field = [bytes] (int index) { return readBig32 (bytes + 4 * index); };
    const auto headerSize = field (0);
    const auto width = (int) field (4);
    const auto height = (int) field (5);
    const auto byteOrder = field (7);
    const auto bitsPerPixel = field (11);
    const auto bytesPerLine = field (12);
    const auto redMask = field (14), greenMask = field (15), blueMask = field (16);
    const auto colours = field (19);
    const size_t pixelsAt = headerSize + (size_t) colours * 12;

    // A 24-bit screen comes as 32-bit pixels or, once a program has used its other visual, packed
    // into three bytes; lines keep their own length either way.
    const int bytesPerPixel = (int) bitsPerPixel / 8;
    if (field (1) != 7 || field (2) != 2 || (bitsPerPixel != 24 && bitsPerPixel != 32) || width <= 0 || height <= 0
        || (juce::uint32) (width * bytesPerPixel) > bytesPerLine || pixelsAt + (size_t) bytesPerLine * (size_t) height > data.getSize())
        return {};

    juce::Image image (juce::Image::RGB, width, height, false);
    juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);
    const auto channel = [] (juce::uint32 pixel, juce::uint32 mask) {
        return (juce::uint8) ((pixel & mask) >> shiftOf (mask));
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto* p = bytes + pixelsAt + (size_t) y * bytesPerLine + (size_t) x * (size_t) bytesPerPixel;
            juce::uint32 pixel = 0;
            for (int b = 0; b < bytesPerPixel; ++b)
                pixel |= (juce::uint32) p[byteOrder == 0 ? b : bytesPerPixel - 1 - b] << (8 * b);
            out.setPixelColour (x, y, juce::Colour (channel (pixel, redMask), channel (pixel, greenMask), channel (pixel, blueMask)));
        }
    return image;
}

juce::Image captureScreen (const juce::String& name)
{
    const auto dump = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (name, ".xwd");
    const int code = run ({ "xwd", "-root", "-silent", "-out", dump.getFullPathName() });
    EXPECT_EQ (code, 0) << "xwd failed";
    juce::MemoryBlock data;
    dump.loadFileAsData (data);
    EXPECT_GT (data.getSize(), 100u) << dump.getFullPathName();
    dump.deleteFile();
    return imageFromXwd (data);
}

bool haveProgram (const char* name)
{
    return run ({ "sh", "-c", juce::String ("command -v ") + name + " >/dev/null" }) == 0;
}

/** Waits until a window with exactly this title is on the display (or gone). The default limit
    bounds a hang only. */
bool waitForWindow (const juce::String& title, bool present, std::chrono::milliseconds limit = std::chrono::seconds (30))
{
    const auto end = Clock::now() + mup::test::scaled (limit);
    while (Clock::now() < end)
    {
        const bool found = run ({ "xdotool", "search", "--onlyvisible", "--name", "^" + title + "$" }) == 0;
        if (found == present)
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
    return false;
}

/** Gives the editor's preview the keyboard focus, as a user's click does. */
void focusPreview()
{
    // A click on a bare part of the preview (beside the piano) gives the editor the focus.
    run ({ "xdotool", "search", "--name", "MUP Theme Editor", "mousemove", "--window", "%1", "700", "120", "click", "1" });
    // The system may refuse a program's own focus request (X compares times); a user's click or
    // window manager would settle it, here the test does.
    run ({ "xdotool", "search", "--onlyvisible", "--name", "^MUP Theme Editor$", "windowfocus", "--sync" });
}

/** Closes the "Saved" box with Return as a user does; whether it went. */
bool closeSavedBox()
{
    // Without a window manager a new window may show before it has the keyboard: the user
    // clicks it first, the test hands it the focus.
    // A key sent the moment the box shows can come before the box takes the keyboard (a build
    // slowed by a sanitizer shows it); like a user, the test presses again while the box is
    // there, for as long as a busy machine may need.
    bool closed = false;
    const auto closeBy = Clock::now() + mup::test::scaled (std::chrono::seconds (30));
    while (! closed && Clock::now() < closeBy)
    {
        if (run ({ "xdotool", "search", "--onlyvisible", "--name", "^Saved$" }) == 0)
        {
            run ({ "xdotool", "search", "--onlyvisible", "--name", "^Saved$", "windowfocus", "--sync" });
            run ({ "xdotool", "key", "Return" });
        }
        closed = waitForWindow ("Saved", false, std::chrono::seconds (2));
    }
    return closed;
}

} // namespace

TEST (EditorEndToEnd, StartsShowsItsWindowAndQuitsCleanlyOnSigint)
{
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "run through scripts/test or scripts/with-displays";
    ASSERT_TRUE (haveProgram ("xwd")) << "xwd is missing: scripts/setup installs x11-apps";

    const auto themesFile = juce::File (juce::String (mup::test::testHome().string())).getChildFile (".config/MUP_Chords/themes.json");
    RunningEditor editor;
    ASSERT_TRUE (editor.started());

    // The size line comes 150 ms after the window got its size: it is on screen by then.
    ASSERT_TRUE (editor.waitForOutput ("Theme Editor window size: 900 x 780\n", std::chrono::seconds (30))) << editor.console;
    EXPECT_EQ (editor.console.rfind (std::string (55, '=') + "\n", 0), 0u) << editor.console;
    EXPECT_NE (editor.console.find ("  theme           Active: "), std::string::npos);

    // The window sits centred on the screen, in the colours of the theme it starts with. It paints
    // within a moment, but a busy machine may take longer: the screen is looked at until it shows
    // the window or the time is up.
    mup::test::ui::installUiSeams();
    MupDesign::reloadThemesFromDisk();
    const auto& colours = MupDesign::colorsFor ("natural");
    const auto windowOn = [] (const juce::Image& screen) { return juce::Rectangle<int> (900, 780).withCentre (screen.getBounds().getCentre()); };
    const auto windowShare = [&] (const juce::Image& screen) { return mup::test::ui::fractionNear (screen, colours.window, 3, windowOn (screen)); };
    const auto sidebarShare = [&] (const juce::Image& screen) {
        const auto window = windowOn (screen);
        const auto sidebar = juce::Rectangle<int> (window.getX() + 10, window.getY() + 52, 340, 718);
        return mup::test::ui::fractionNear (screen, colours.card, 3, sidebar) + mup::test::ui::fractionNear (screen, colours.elevated, 3, sidebar);
    };
    const auto pianoShows = [&] (const juce::Image& screen) {
        return mup::test::ui::containsColourNear (screen, colours.pianoWhiteKey, 3, windowOn (screen));
    };
    juce::Image picture;
    const auto paintedBy = Clock::now() + mup::test::scaled (std::chrono::seconds (30));
    do
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        picture = captureScreen ("theme-editor-e2e");
    } while (picture.isValid() && ! (windowShare (picture) > 0.15f && sidebarShare (picture) > 0.4f && pianoShows (picture))
             && Clock::now() < paintedBy);
    ASSERT_TRUE (picture.isValid()) << "xwd gave no picture";
    const auto saved = mup::test::ui::savePng (picture, "theme-editor-e2e-screen");
    EXPECT_TRUE (saved.existsAsFile());
    EXPECT_GT (windowShare (picture), 0.15f);
    EXPECT_GT (sidebarShare (picture), 0.4f);
    EXPECT_TRUE (pianoShows (picture));

    // A key typed into the window reaches the preview and is logged.
    if (haveProgram ("xdotool"))
    {
        focusPreview();
        run ({ "xdotool", "key", "k" });
        EXPECT_TRUE (editor.waitForOutput ("Shortcut: K \xE2\x80\x94 Key: C# Major\n", std::chrono::seconds (30))) << editor.console;

        // Saving opens a message box, a window of its own; once it is closed the keys reach the
        // preview again.
        EXPECT_FALSE (themesFile.exists()) << "written before it was asked for";
        run ({ "xdotool", "key", "ctrl+s" });
        EXPECT_TRUE (editor.waitForOutput ("Shortcut: ctrl + S \xE2\x80\x94 Save themes.json\n", std::chrono::seconds (30)));
        // The line comes just before the save itself.
        const auto saveEnds = Clock::now() + mup::test::scaled (std::chrono::seconds (30));
        while (! themesFile.existsAsFile() && Clock::now() < saveEnds)
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        EXPECT_TRUE (themesFile.existsAsFile());
        EXPECT_TRUE (waitForWindow ("Saved", true)) << "no message box";
        EXPECT_TRUE (closeSavedBox()) << "the message box stayed";
        run ({ "xdotool", "key", "k" });
        EXPECT_TRUE (editor.waitForOutput ("Shortcut: K \xE2\x80\x94 Key: D Major\n", std::chrono::seconds (30))) << editor.console;
    }

    const auto status = editor.stop (SIGINT, std::chrono::seconds (30));
    ASSERT_TRUE (status.has_value()) << "the editor did not end on SIGINT";
    ASSERT_TRUE (WIFEXITED (*status)) << "ended by signal " << (WIFSIGNALED (*status) ? WTERMSIG (*status) : 0);
    EXPECT_EQ (WEXITSTATUS (*status), 0);

    // Without keys sent, nothing was written into the user's data folder.
    if (! haveProgram ("xdotool"))
    {
        EXPECT_FALSE (themesFile.exists());
    }
}

TEST (EditorEndToEnd, OneEditorPerDataFolder)
{
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "run through scripts/test or scripts/with-displays";
    const std::string shown = "Theme Editor window size: ";
    RunningEditor first;
    ASSERT_TRUE (first.waitForOutput (shown, std::chrono::seconds (30))) << first.console;

    // Another HOME, so another data folder: that editor runs beside the first.
    mup::test::installFreshHome();
    {
        RunningEditor beside;
        EXPECT_TRUE (beside.waitForOutput (shown, std::chrono::seconds (30))) << beside.console;
        EXPECT_FALSE (beside.hasExited());
        const auto status = beside.stop (SIGINT, std::chrono::seconds (30));
        ASSERT_TRUE (status.has_value() && WIFEXITED (*status));
        EXPECT_EQ (WEXITSTATUS (*status), 0);
    }
    mup::test::removeFreshHome();

    // The first editor's data folder: the second steps back without a window, the first stays.
    RunningEditor second;
    const auto status = second.waitForExit (std::chrono::seconds (30));
    ASSERT_TRUE (status.has_value()) << "a second editor on the same data folder kept running";
    ASSERT_TRUE (WIFEXITED (*status));
    EXPECT_EQ (WEXITSTATUS (*status), 0);
    EXPECT_FALSE (second.waitForOutput (shown, std::chrono::milliseconds (500))) << second.console;

    EXPECT_FALSE (first.hasExited());
    const auto firstStatus = first.stop (SIGINT, std::chrono::seconds (30));
    ASSERT_TRUE (firstStatus.has_value() && WIFEXITED (*firstStatus));
    EXPECT_EQ (WEXITSTATUS (*firstStatus), 0);
}

TEST (EditorEndToEnd, PutsOneWindowOnTheScreenOnce)
{
    mup::test::WindowMapWatch watch;
    ASSERT_TRUE (watch.watching());
    RunningEditor editor;
    ASSERT_TRUE (editor.started());
    ASSERT_TRUE (editor.waitForOutput ("Theme Editor window size: 900 x 780\n", std::chrono::seconds (30))) << editor.console;
    // A first window replaced by a second one did so within a second of the start.
    std::this_thread::sleep_for (std::chrono::milliseconds (1500));

    const auto seen = watch.describe();
    const auto mapped = watch.mappedWindows();
    ASSERT_EQ (mapped.size(), 1u) << seen;
    EXPECT_EQ (watch.events().size(), 1u) << seen;
    EXPECT_EQ (watch.events()[0].title, "MUP Theme Editor") << seen;
    EXPECT_TRUE (editor.stop (SIGINT, std::chrono::seconds (30)).has_value());
}

TEST (EditorEndToEnd, WithoutADisplayItSaysWhichItCouldNotOpenAndWritesNothing)
{
    const auto home = juce::File (juce::String (mup::test::testHome().string()));
    const auto display = juce::String (mup::test::unusedDisplayName());
    juce::ChildProcess editor;
    ASSERT_TRUE (editor.start ({ "env", "DISPLAY=" + display, MUP_THEME_EDITOR_PATH },
                               juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    const auto console = editor.readAllProcessOutput();
    ASSERT_TRUE (editor.waitForProcessToFinish (10000)) << console;
    EXPECT_EQ (editor.getExitCode(), 1u) << console;
    EXPECT_TRUE (console.contains ("MUP Theme Editor needs a graphical display")) << console;
    EXPECT_TRUE (console.contains ("\"" + display + "\"")) << console;
    EXPECT_EQ (home.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0) << console;
}

TEST (EditorEndToEnd, WithoutADisplayItCannotNameItSaysDisplayNamesOneAndWritesNothing)
{
    const auto home = juce::File (juce::String (mup::test::testHome().string()));
    const char* own = std::getenv ("DISPLAY");
    const std::optional<std::string> ownDisplay = own != nullptr ? std::optional<std::string> (own) : std::nullopt;
    for (const auto lead : mup::test::kLeadBytesThatDecodeToNothing)
    {
        SCOPED_TRACE (testing::Message() << "lead byte 0x" << std::hex << (int) lead);
        // No text holds the display's name, so none is quoted; the editor inherits it as it stands.
        auto display = mup::test::unusedDisplayName();
        display += (char) lead;
        display += " left by an old login script";
        display.resize (200, '.');
        setenv ("DISPLAY", display.c_str(), 1);
        juce::ChildProcess editor;
        const bool started = editor.start (juce::StringArray { MUP_THEME_EDITOR_PATH }, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
        ownDisplay ? setenv ("DISPLAY", ownDisplay->c_str(), 1) : unsetenv ("DISPLAY");
        ASSERT_TRUE (started);
        const auto console = editor.readAllProcessOutput();
        ASSERT_TRUE (editor.waitForProcessToFinish (10000)) << console;
        EXPECT_EQ (editor.getExitCode(), 1u) << console;
        EXPECT_TRUE (console.contains ("MUP Theme Editor needs a graphical display and could not open the display that DISPLAY names."))
            << console;
        EXPECT_EQ (home.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0) << console;
    }
}

namespace
{
int countOf (const std::string& text, const std::string& part)
{
    int n = 0;
    for (auto at = text.find (part); at != std::string::npos; at = text.find (part, at + part.size()))
        ++n;
    return n;
}

std::vector<std::filesystem::path> keptCopiesOf (const std::filesystem::path& file)
{
    std::vector<std::filesystem::path> copies;
    for (const auto& entry : std::filesystem::directory_iterator (file.parent_path()))
        if (entry.path().filename().string().rfind (file.filename().string() + ".damaged-", 0) == 0)
            copies.push_back (entry.path());
    return copies;
}
} // namespace

TEST (EditorEndToEnd, ADamagedThemesFileIsKeptAndToldOfAtTheFirstOfThreeStartsOnly)
{
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "run through scripts/test or scripts/with-displays";
    const auto themesFile = mup::test::testHome() / ".config" / "MUP_Chords" / "themes.json";
    std::filesystem::create_directories (themesFile.parent_path());
    const std::string damaged = "{\"version\":6,\"themes\":[";
    std::ofstream (themesFile) << damaged;

    for (int start = 1; start <= 3; ++start)
    {
        SCOPED_TRACE ("start " + std::to_string (start));
        RunningEditor editor (true);
        ASSERT_TRUE (editor.waitForOutput ("Theme Editor window size: ", std::chrono::seconds (30))) << editor.console;
        if (start == 1)
            EXPECT_TRUE (waitForWindow ("Damaged File Kept", true)) << editor.console;
        else
            EXPECT_FALSE (waitForWindow ("Damaged File Kept", true, std::chrono::seconds (1))) << editor.console;
        const auto status = editor.stop (SIGINT, std::chrono::seconds (30));
        ASSERT_TRUE (status.has_value() && WIFEXITED (*status)) << editor.console;
        EXPECT_EQ (countOf (editor.console, "Damaged File Kept:"), start == 1 ? 1 : 0) << editor.console;

        const auto copies = keptCopiesOf (themesFile);
        ASSERT_EQ (copies.size(), 1u);
        std::ifstream copy (copies[0]);
        EXPECT_EQ (std::string (std::istreambuf_iterator<char> (copy), {}), damaged);
    }
}

TEST (EditorEndToEnd, AThemesFileThatIsNoFileDoesNotHoldUpTheWindowAndSigtermStillEndsTheEditor)
{
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "run through scripts/test or scripts/with-displays";
    // A named pipe, which a reader that opens it as a file waits on for ever.
    const auto themesFile = mup::test::testHome() / ".config" / "MUP_Chords" / "themes.json";
    std::filesystem::create_directories (themesFile.parent_path());
    ASSERT_EQ (mkfifo (themesFile.c_str(), 0644), 0);

    RunningEditor editor (true);
    ASSERT_TRUE (editor.started());
    EXPECT_TRUE (editor.waitForOutput ("Theme Editor window size: ", std::chrono::seconds (30))) << "the window never showed\n"
                                                                                                 << editor.console;
    EXPECT_TRUE (editor.waitForOutput ("Not A File:", std::chrono::seconds (30))) << editor.console;
    EXPECT_NE (editor.console.find ("a named pipe"), std::string::npos) << editor.console;

    const auto status = editor.stop (SIGTERM, std::chrono::seconds (30));
    ASSERT_TRUE (status.has_value()) << "the editor did not end on SIGTERM";
    ASSERT_TRUE (WIFEXITED (*status)) << "ended by signal " << (WIFSIGNALED (*status) ? WTERMSIG (*status) : 0);
    EXPECT_EQ (WEXITSTATUS (*status), 0);
}

TEST (EditorEndToEnd, ArgumentsOfAnyBytesNeitherCrashItNorKeepItFromQuittingCleanly)
{
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "run through scripts/test or scripts/with-displays";
    for (const auto& argument : mup::test::hostileArguments())
    {
        SCOPED_TRACE (argument.what);
        RunningEditor editor (true, { argument.bytes });
        ASSERT_TRUE (editor.started());
        EXPECT_TRUE (editor.waitForOutput ("Theme Editor window size: ", std::chrono::seconds (30))) << editor.console;
        const auto status = editor.stop (SIGINT, std::chrono::seconds (30));
        ASSERT_TRUE (status.has_value()) << "the editor did not end on SIGINT";
        EXPECT_TRUE (WIFEXITED (*status)) << "ended by signal " << (WIFSIGNALED (*status) ? WTERMSIG (*status) : 0) << "\n"
                                          << editor.console;
        EXPECT_EQ (WIFEXITED (*status) ? WEXITSTATUS (*status) : -1, 0);
    }
}

TEST (EditorEndToEnd, InAHomeNamedInLatin1ASavedThemeGoesBesideThePreferencesAndNothingIsWrittenOutsideTheHome)
{
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "run through scripts/test or scripts/with-displays";
    const std::string usersOwnFile = "A user's own notes, kept here long before MUP Chords.\n";
    for (const auto& shape : mup::test::homesNamedInLatin1())
    {
        SCOPED_TRACE (shape.what);
        const auto root = mup::test::makeScratchDir ("root");
        const auto home = root / shape.above / "home";
        const auto data = home / ".config" / "MUP_Chords";
        // Where MUP Chords keeps its preferences, which the editor shares.
        ASSERT_TRUE (mup::test::writeFileBytes (data / "preferences.json", "{\"color_theme\": \"natural\"}"));
        ASSERT_TRUE (mup::test::writeFileBytes (root / shape.oldPlace, usersOwnFile));
        const auto before = mup::test::everythingBelowBut (root, home);

        RunningEditor editor (true, {}, home.string());
        ASSERT_TRUE (editor.waitForOutput ("Theme Editor window size: ", std::chrono::seconds (30))) << editor.console;
        focusPreview();
        run ({ "xdotool", "key", "ctrl+s" });
        const auto saveEnds = Clock::now() + mup::test::scaled (std::chrono::seconds (30));
        while (! std::filesystem::is_regular_file (data / "themes.json") && Clock::now() < saveEnds)
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        EXPECT_TRUE (waitForWindow ("Saved", true)) << editor.console;
        EXPECT_TRUE (closeSavedBox()) << "the message box stayed";
        const auto status = editor.stop (SIGINT, std::chrono::seconds (30));
        ASSERT_TRUE (status.has_value() && WIFEXITED (*status)) << editor.console;
        EXPECT_EQ (WEXITSTATUS (*status), 0);

        for (const auto* name : { "preferences.json", "themes.json", "themes-backup.json", "themes-original.json", ".themes.json.lock" })
            EXPECT_TRUE (std::filesystem::is_regular_file (data / name)) << name << "\n"
                                                                         << editor.console;
        EXPECT_EQ (mup::test::bytesOfFile (root / shape.oldPlace), usersOwnFile);
        EXPECT_EQ (mup::test::everythingBelowBut (root, home), before);
    }
}
