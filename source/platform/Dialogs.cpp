// The dialogs seam: JUCE's windows in production, a scripted stand-in for tests.
#include "platform/Dialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace mup::platform
{
namespace
{
Dialogs*& dialogsOverride()
{
    static Dialogs* current = nullptr;
    return current;
}

juce::MessageBoxIconType iconFor (MessageKind kind)
{
    switch (kind)
    {
        case MessageKind::Warning: return juce::MessageBoxIconType::WarningIcon;
        case MessageKind::Question: return juce::MessageBoxIconType::QuestionIcon;
        case MessageKind::Info: break;
    }
    return juce::MessageBoxIconType::InfoIcon;
}

// `word` as lines no wider than `room`, each broken after its last '/' that fits (a path's folders
// stay whole where they can), else after its last character that fits.
juce::String brokenToFit (const juce::String& word, const juce::Font& font, float room)
{
    if (font.getStringWidthFloat (word) <= room)
        return word;
    juce::String lines;
    for (int start = 0, length = word.length(); start < length;)
    {
        int end = start + 1;
        while (end < length && font.getStringWidthFloat (word.substring (start, end + 1)) <= room)
            ++end;
        if (end < length)
            if (const auto slash = word.substring (start, end).lastIndexOfChar ('/'); slash > 0)
                end = start + slash + 1;
        if (lines.isNotEmpty())
            lines << "\n";
        lines << word.substring (start, end);
        start = end;
    }
    return lines;
}

// The alert breaks its message into lines at spaces only, so a word wider than the box (a path
// to a file in a long home folder) runs past its edge and is cut off, though the user needs all
// of it to find that file. Such words are broken into lines that fit; the rest stays as it is.
juce::String withLongWordsBroken (const juce::String& message, const juce::Font& font, float room)
{
    juce::String text, word;
    for (auto c = message.getCharPointer(); ! c.isEmpty();)
    {
        const auto character = c.getAndAdvance();
        if (juce::CharacterFunctions::isWhitespace (character))
        {
            text << brokenToFit (word, font, room) << juce::String::charToString (character);
            word.clear();
        }
        else
        {
            word << juce::String::charToString (character);
        }
    }
    return text << brokenToFit (word, font, room);
}

// Buttons return index + 1, so 0 is left for Escape and the close button.
juce::AlertWindow* makeAlert (MessageKind kind, const juce::String& title, const juce::String& message,
                              const juce::StringArray& buttons, juce::Component* parent)
{
    auto* window = new juce::AlertWindow (title, message, iconFor (kind), parent);
    for (int i = 0; i < buttons.size(); ++i)
    {
        const auto key = i == 0 ? juce::KeyPress (juce::KeyPress::returnKey) : juce::KeyPress();
        window->addButton (buttons[i], i + 1, key);
    }

    // The box now has the width it takes for this message, and a new message only ever widens it.
    // Its text starts beside the icon, where a look-and-feel draws one, within the box's margins.
    constexpr int kMargins = 2 * 10, kIconSpace = 80, kSlack = 4;
    const auto room = (float) (window->getWidth() - kMargins - kIconSpace - kSlack);
    const auto font = window->getLookAndFeel().getAlertWindowMessageFont();
    if (const auto fitted = withLongWordsBroken (message, font, room); fitted != message)
        window->setMessage (fitted);
    return window;
}

void show (juce::AlertWindow* window, std::function<void (int)> done)
{
    window->enterModalState (true, juce::ModalCallbackFunction::create ([done = std::move (done)] (int result) {
                                 if (done)
                                     done (result - 1);
                             }),
                             true);
}

SystemDialogs& systemDialogs()
{
    static SystemDialogs system;
    return system;
}
} // namespace

Dialogs& dialogs()
{
    if (auto* replacement = dialogsOverride())
        return *replacement;
    return systemDialogs();
}

void closeOpenChoosers()
{
    systemDialogs().closeChoosers();
}

juce::File documentsFolder()
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    if (documents.isDirectory())
        return documents;
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

// The framework's own chooser, for a system without a native one: the browser and the dialog box
// around it, as the framework would build them, with the file-name box as the place typing goes.
// Left alone, the dialog window keeps the keyboard focus for itself, on opening and each time the
// display activates it, and typing reaches no control. Here the window passes the focus on to its
// first control, the name box, so a user can type a name or a path and press Return (which the box
// already takes as the dialog's Save); Escape, which the box would keep to itself, cancels the dialog.
struct SystemDialogs::OwnChooser
{
    OwnChooser (const juce::String& title, const juce::File& initial, const juce::String& patterns, int flags)
        : filter ((flags & juce::FileBrowserComponent::canSelectFiles) != 0 ? patterns : juce::String(),
                  (flags & juce::FileBrowserComponent::canSelectDirectories) != 0 ? "*" : juce::String(), {})
        , browser (flags, initial, &filter, nullptr)
        , box (title, {}, browser, (flags & juce::FileBrowserComponent::warnAboutOverwriting) != 0,
               browser.findColour (juce::AlertWindow::backgroundColourId), nullptr)
    {
        nameBox = childOf<juce::TextEditor> (browser, [] (auto&) { return true; });
        cancel = childOf<juce::TextButton> (box, [] (auto& b) { return b.getButtonText() == TRANS ("Cancel"); });
        if (nameBox == nullptr || nameBox->isReadOnly())
            return;

        box.setWantsKeyboardFocus (false);
        nameBox->setExplicitFocusOrder (1);
        nameBox->onEscapeKey = [this] {
            if (cancel != nullptr)
                cancel->triggerClick();
        };

        // The browser takes a typed path as a place to go: a folder opens, and a file's folder
        // opens with only its name left in the box, which would take a second Return to save.
        // A path to a file is saved at once.
        nameBox->onReturnKey = [this, goThere = nameBox->onReturnKey] {
            const auto typed = nameBox->getText();
            const bool namesAFile = typed.containsChar (juce::File::getSeparatorChar())
                                    && ! browser.getRoot().getChildFile (typed).isDirectory();
            if (goThere)
                goThere();
            if (namesAFile && goThere)
                goThere(); // now a plain name in the folder it names: confirms the dialog
        };
    }

    ~OwnChooser() { box.exitModalState (0); }

    juce::File result (int returnValue) const
    {
        return returnValue != 0 && browser.getNumSelectedFiles() > 0 ? browser.getSelectedFile (0) : juce::File();
    }

    template <typename Type>
    static Type* childOf (juce::Component& parent, const std::function<bool (Type&)>& matches)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* found = dynamic_cast<Type*> (child); found != nullptr && matches (*found))
                return found;
            if (auto* found = childOf<Type> (*child, matches))
                return found;
        }
        return nullptr;
    }

    juce::WildcardFileFilter filter;
    juce::FileBrowserComponent browser;
    juce::FileChooserDialogBox box;
    juce::TextEditor* nameBox = nullptr;
    juce::Button* cancel = nullptr;
};

// Each chooser lives until its callback has run; the list dies with the dialogs object.
struct SystemDialogs::Choosers
{
    std::vector<std::unique_ptr<juce::FileChooser>> native;
    std::vector<std::shared_ptr<OwnChooser>> own;

    void release (const void* chooser)
    {
        native.erase (std::remove_if (native.begin(), native.end(), [chooser] (auto& c) { return c.get() == chooser; }),
                      native.end());
        own.erase (std::remove_if (own.begin(), own.end(), [chooser] (auto& c) { return c.get() == chooser; }), own.end());
    }
};

SystemDialogs::~SystemDialogs() = default;

void SystemDialogs::closeChoosers()
{
    // Each chooser's answer holds only weak references to itself and to this list, so one that
    // arrives after this finds nothing to answer.
    choosers.reset();
}

void SystemDialogs::showMessage (MessageKind kind, const juce::String& title, const juce::String& message, std::function<void()> done)
{
    show (makeAlert (kind, title, message, { "OK" }, parent), [done = std::move (done)] (int) {
        if (done)
            done();
    });
}

void SystemDialogs::ask (MessageKind kind, const juce::String& title, const juce::String& message,
                         const juce::StringArray& buttons, std::function<void (int)> done)
{
    show (makeAlert (kind, title, message, buttons, parent), std::move (done));
}

void SystemDialogs::askText (const juce::String& title, const juce::String& message, const juce::String& initialText,
                             const juce::String& okText, std::function<void (std::optional<juce::String>)> done)
{
    auto* window = makeAlert (MessageKind::Question, title, message, { okText, "Cancel" }, parent);
    window->addTextEditor ("text", initialText);
    juce::Component::SafePointer<juce::AlertWindow> safe (window);
    show (window, [safe, done = std::move (done)] (int index) {
        if (! done)
            return;
        if (index == 0 && safe != nullptr)
            done (safe->getTextEditorContents ("text"));
        else
            done (std::nullopt);
    });
    // The window gives its focus to its first button; the text is what the user came to type.
    if (safe != nullptr)
        if (auto* editor = safe->getTextEditor ("text"))
            editor->grabKeyboardFocus();
}

void SystemDialogs::chooseFileToOpen (const juce::String& title, const juce::File& initialLocation,
                                      const juce::String& patterns, std::function<void (juce::File)> done)
{
    launchChooser (title, initialLocation, patterns,
                   juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, std::move (done));
}

void SystemDialogs::chooseFileToSave (const juce::String& title, const juce::File& initialFile,
                                      const juce::String& patterns, std::function<void (juce::File)> done)
{
    launchChooser (title, initialFile, patterns,
                   juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                       | juce::FileBrowserComponent::warnAboutOverwriting,
                   std::move (done));
}

void SystemDialogs::chooseFolder (const juce::String& title, const juce::File& initialLocation,
                                  std::function<void (juce::File)> done)
{
    launchChooser (title, initialLocation, {},
                   juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories, std::move (done));
}

void SystemDialogs::launchChooser (const juce::String& title, const juce::File& initial, const juce::String& patterns,
                                   int flags, std::function<void (juce::File)> done)
{
    if (choosers == nullptr)
        choosers = std::make_shared<Choosers>();
    std::weak_ptr<Choosers> list = choosers;
    const auto filters = patterns.containsNonWhitespaceChars() ? patterns : juce::String ("*");

    if (juce::FileChooser::isPlatformDialogAvailable())
    {
        auto chooser = std::make_unique<juce::FileChooser> (title, initial, filters, true);
        auto* raw = chooser.get();
        choosers->native.push_back (std::move (chooser));
        raw->launchAsync (flags, [list, raw, done = std::move (done)] (const juce::FileChooser& c) {
            const auto file = c.getResult();
            if (done)
                done (file);
            if (auto l = list.lock())
                l->release (raw);
        });
        return;
    }

    auto chooser = std::make_shared<OwnChooser> (title, initial, filters, flags);
    choosers->own.push_back (chooser);
    std::weak_ptr<OwnChooser> weak = chooser;
    chooser->box.centreWithDefaultSize (nullptr);
    // Taking the focus here, and whenever the display activates the window, passes it to the name box.
    chooser->box.enterModalState (true, juce::ModalCallbackFunction::create ([list, weak, done = std::move (done)] (int result) {
                                      const auto held = weak.lock(); // alive until this returns
                                      if (held == nullptr)
                                          return;
                                      const auto file = held->result (result);
                                      if (done)
                                          done (file);
                                      if (auto l = list.lock())
                                          l->release (held.get());
                                  }),
                                  false);
}

ScriptedDialogs::ScriptedDialogs() = default;

ScriptedDialogs::~ScriptedDialogs() { *alive = false; }

std::optional<ScriptedDialogs::Answer> ScriptedDialogs::nextAnswer()
{
    if (script.empty())
        return std::nullopt;
    auto answer = std::move (script.front());
    script.pop_front();
    return answer;
}

void ScriptedDialogs::post (std::function<void()> answer)
{
    pending.push_back (std::move (answer));
    std::weak_ptr<bool> token = alive;
    juce::MessageManager::callAsync ([this, token] {
        if (auto a = token.lock(); a != nullptr && *a)
            deliver();
    });
}

int ScriptedDialogs::deliver()
{
    int ran = 0;
    while (! pending.empty())
    {
        auto next = std::move (pending.front());
        pending.erase (pending.begin());
        next();
        ++ran;
    }
    return ran;
}

void ScriptedDialogs::showMessage (MessageKind kind, const juce::String& title, const juce::String& message, std::function<void()> done)
{
    shown.push_back ({ Kind::Message, kind, title, message, { "OK" }, {}, {} });
    post ([done = std::move (done)] {
        if (done)
            done();
    });
}

void ScriptedDialogs::ask (MessageKind kind, const juce::String& title, const juce::String& message,
                           const juce::StringArray& buttons, std::function<void (int)> done)
{
    shown.push_back ({ Kind::Question, kind, title, message, buttons, {}, {} });
    int index = -1;
    if (auto a = nextAnswer(); a && std::holds_alternative<int> (*a))
        index = std::get<int> (*a);
    post ([done = std::move (done), index] {
        if (done)
            done (index);
    });
}

void ScriptedDialogs::askText (const juce::String& title, const juce::String& message, const juce::String& initialText,
                               const juce::String& okText, std::function<void (std::optional<juce::String>)> done)
{
    shown.push_back ({ Kind::TextPrompt, MessageKind::Question, title, message, { okText, "Cancel" }, initialText, {} });
    std::optional<juce::String> text;
    if (auto a = nextAnswer(); a && std::holds_alternative<std::optional<juce::String>> (*a))
        text = std::get<std::optional<juce::String>> (*a);
    post ([done = std::move (done), text] {
        if (done)
            done (text);
    });
}

void ScriptedDialogs::chooseFileToOpen (const juce::String& title, const juce::File& initialLocation,
                                        const juce::String& patterns, std::function<void (juce::File)> done)
{
    shown.push_back ({ Kind::OpenFile, MessageKind::Info, title, {}, {}, initialLocation.getFullPathName(), patterns });
    juce::File file;
    if (auto a = nextAnswer(); a && std::holds_alternative<juce::File> (*a))
        file = std::get<juce::File> (*a);
    post ([done = std::move (done), file] {
        if (done)
            done (file);
    });
}

void ScriptedDialogs::chooseFileToSave (const juce::String& title, const juce::File& initialFile,
                                        const juce::String& patterns, std::function<void (juce::File)> done)
{
    shown.push_back ({ Kind::SaveFile, MessageKind::Info, title, {}, {}, initialFile.getFullPathName(), patterns });
    juce::File file;
    if (auto a = nextAnswer(); a && std::holds_alternative<juce::File> (*a))
        file = std::get<juce::File> (*a);
    post ([done = std::move (done), file] {
        if (done)
            done (file);
    });
}

void ScriptedDialogs::chooseFolder (const juce::String& title, const juce::File& initialLocation,
                                    std::function<void (juce::File)> done)
{
    shown.push_back ({ Kind::Folder, MessageKind::Info, title, {}, {}, initialLocation.getFullPathName(), {} });
    juce::File folder;
    if (auto a = nextAnswer(); a && std::holds_alternative<juce::File> (*a))
        folder = std::get<juce::File> (*a);
    post ([done = std::move (done), folder] {
        if (done)
            done (folder);
    });
}

ScopedDialogs::ScopedDialogs (Dialogs& replacement)
    : previous (dialogsOverride())
{
    dialogsOverride() = &replacement;
}

ScopedDialogs::~ScopedDialogs() { dialogsOverride() = previous; }
} // namespace mup::platform
