// Message boxes, questions, text prompts and file choosers, all asynchronous. The program asks
// through dialogs(); tests put a ScriptedDialogs in its place and answer from a script.
#pragma once

#include <juce_core/juce_core.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace juce
{
class Component;
}

namespace mup::platform
{
enum class MessageKind
{
    Info,
    Question,
    Warning
};

class Dialogs
{
public:
    virtual ~Dialogs() = default;

    // Every call returns at once; the answer arrives later on the message thread.

    // A message with one "OK" button; `done` (may be empty) runs when it is closed.
    virtual void showMessage (MessageKind kind, const juce::String& title, const juce::String& message,
                              std::function<void()> done = {}) = 0;

    // A question with its buttons in order; `done` gets the chosen button's index, or -1 when
    // the box was dismissed (Escape).
    virtual void ask (MessageKind kind, const juce::String& title, const juce::String& message,
                      const juce::StringArray& buttons, std::function<void (int)> done) = 0;

    // A one-line text prompt; `done` gets the text, or nothing when cancelled.
    virtual void askText (const juce::String& title, const juce::String& message, const juce::String& initialText,
                          const juce::String& okText, std::function<void (std::optional<juce::String>)> done) = 0;

    // File choosers; `done` gets the chosen file, or juce::File() when cancelled. `patterns` is
    // a wildcard list such as "*.mupc".
    virtual void chooseFileToOpen (const juce::String& title, const juce::File& initialLocation,
                                   const juce::String& patterns, std::function<void (juce::File)> done) = 0;
    virtual void chooseFileToSave (const juce::String& title, const juce::File& initialFile,
                                   const juce::String& patterns, std::function<void (juce::File)> done) = 0;
    // A folder chooser; `done` gets the chosen folder, or juce::File() when cancelled.
    virtual void chooseFolder (const juce::String& title, const juce::File& initialLocation,
                               std::function<void (juce::File)> done) = 0;

    // The component the next dialogs are centred on (the main window's content); may be null.
    juce::Component* parent = nullptr;
};

// The dialogs the program uses; tests swap in a ScriptedDialogs with ScopedDialogs.
Dialogs& dialogs();

// Closes the file choosers that the program's system dialogs still have open, as a cancel. For the
// orderly shut-down, while the framework still runs: the dialogs object lives until the very end of
// the process, and a chooser left open in it would be destroyed after the framework has gone.
void closeOpenChoosers();

// Where the file choosers start: the user's documents folder, or the home folder when there is no
// documents folder (a chooser opened in a folder that is not there could only fail to save).
juce::File documentsFolder();

// JUCE's alert windows and native file choosers.
class SystemDialogs final : public Dialogs
{
public:
    ~SystemDialogs() override;

    void showMessage (MessageKind, const juce::String&, const juce::String&, std::function<void()>) override;
    void ask (MessageKind, const juce::String&, const juce::String&, const juce::StringArray&, std::function<void (int)>) override;
    void askText (const juce::String&, const juce::String&, const juce::String&, const juce::String&,
                  std::function<void (std::optional<juce::String>)>) override;
    void chooseFileToOpen (const juce::String&, const juce::File&, const juce::String&, std::function<void (juce::File)>) override;
    void chooseFileToSave (const juce::String&, const juce::File&, const juce::String&, std::function<void (juce::File)>) override;
    void chooseFolder (const juce::String&, const juce::File&, std::function<void (juce::File)>) override;

    // Closes every file chooser still open, as a cancel; the framework's own chooser then answers
    // no one.
    void closeChoosers();

private:
    struct OwnChooser;
    struct Choosers;

    // The system's native chooser when it has one, else the framework's own.
    void launchChooser (const juce::String& title, const juce::File& initial, const juce::String& patterns, int flags,
                        std::function<void (juce::File)> done);

    std::shared_ptr<Choosers> choosers;
};

// Answers from a script, in order, and records what was shown. When the script runs out, messages
// are closed, questions dismissed (-1), prompts and choosers cancelled. Answers are delivered
// asynchronously like the real thing: pump the message loop, or call deliver().
class ScriptedDialogs final : public Dialogs
{
public:
    enum class Kind
    {
        Message,
        Question,
        TextPrompt,
        OpenFile,
        SaveFile,
        Folder
    };

    struct Shown
    {
        Kind kind;
        MessageKind messageKind = MessageKind::Info;
        juce::String title, message;
        juce::StringArray buttons;
        juce::String initial; // initial text, location or file
        juce::String patterns;
    };

    using Answer = std::variant<int, std::optional<juce::String>, juce::File>;

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    void answerButton (int index) { script.emplace_back (index); }
    void answerText (std::optional<juce::String> text) { script.emplace_back (std::move (text)); }
    void answerFile (juce::File file) { script.emplace_back (std::move (file)); }

    // Runs every answer that is waiting (and the answers of dialogs those open); returns how many ran.
    int deliver();

    std::vector<Shown> shown;
    std::deque<Answer> script;

    void showMessage (MessageKind, const juce::String&, const juce::String&, std::function<void()>) override;
    void ask (MessageKind, const juce::String&, const juce::String&, const juce::StringArray&, std::function<void (int)>) override;
    void askText (const juce::String&, const juce::String&, const juce::String&, const juce::String&,
                  std::function<void (std::optional<juce::String>)>) override;
    void chooseFileToOpen (const juce::String&, const juce::File&, const juce::String&, std::function<void (juce::File)>) override;
    void chooseFileToSave (const juce::String&, const juce::File&, const juce::String&, std::function<void (juce::File)>) override;
    void chooseFolder (const juce::String&, const juce::File&, std::function<void (juce::File)>) override;

private:
    std::optional<Answer> nextAnswer();
    void post (std::function<void()> answer);

    std::vector<std::function<void()>> pending;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};

// Makes `replacement` the program's dialogs for the scope's lifetime.
class ScopedDialogs
{
public:
    explicit ScopedDialogs (Dialogs& replacement);
    ~ScopedDialogs();

    ScopedDialogs (const ScopedDialogs&) = delete;
    ScopedDialogs& operator= (const ScopedDialogs&) = delete;

private:
    Dialogs* previous;
};
} // namespace mup::platform
