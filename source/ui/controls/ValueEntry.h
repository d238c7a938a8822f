// Typed values for any control: the one inline text editor that knobs and steppers open over their
// value text, and the parser that turns what was typed (a label the control shows, a plain number
// in the unit on screen, or a number with a unit) back into a value of the control's range.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace mup::ui
{

class ValueEntry
{
public:
    /** What the parser and the editor need to know of a control. */
    struct Field
    {
        double min = 0.0;
        double max = 1.0;  // the parser orders min and max itself
        double step = 0.0; // <= 0: continuous
        double current = 0.0;
        std::function<juce::String (double)> formatter; // empty: `defaultText`
    };

    /** The value a text stands for, inside the ordered range but not snapped to the step; nothing
        when the text cannot be understood. */
    static std::optional<double> parse (const juce::String& text, const Field& entry);

    /** The text of a value when an entry has no formatter: the shortest plain decimal that reads back
        to the same number. */
    static juce::String defaultText (double value);

    /** Opens the editor over `area` of the owner with the initial text selected. Return and loss of
        focus commit, Escape cancels; an editor already open elsewhere is committed first.
        `onCommit` runs after the editor has left the screen, and never once the owner is deleted. */
    static void open (juce::Component& owner, juce::Rectangle<int> area, const juce::String& initialText,
                      std::function<void (const juce::String&)> onCommit);

    /** `open` showing the current value as its `Field` formats it; a committed text that parses reaches
        `onValue`, any other is dropped. */
    static void openFor (juce::Component& owner, juce::Rectangle<int> area, const Field& entry,
                         std::function<void (double)> onValue);

    /** An editor is open (for this owner, when one is given). */
    static bool isOpen (const juce::Component* owner = nullptr);

    static void commitOpen();
    static void cancelOpen();

    /** The inline editor. It lives from `open` until it finishes or its owner goes, then until the
        deletion it posts to the message loop runs. */
    class Editor : public juce::TextEditor
        , private juce::ComponentListener
    {
    public:
        Editor (juce::Component& owner, std::function<void (const juce::String&)> onCommit);
        ~Editor() override;

        /** Leaves the screen, posts its own deletion, then commits the text when asked. Later
            calls do nothing. */
        void finish (bool commit);

        juce::Component* getOwner() const { return owner.getComponent(); }

        /** The editor that is open, or null. */
        static juce::Component::SafePointer<Editor> current_;

    private:
        void componentBeingDeleted (juce::Component& component) override;
        void postDeletion();

        juce::Component::SafePointer<juce::Component> owner;
        std::function<void (const juce::String&)> onCommit;
        bool finished = false;
    };
};

} // namespace mup::ui
