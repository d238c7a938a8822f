// The updates card of the Settings page: the automatic-check switch, the action button, the status
// and message lines and, where the system has one, the plug-in folder row. It paints its own panel
// and title; the page only places it and casts its shadow. What it shows and does comes from
// UpdatesCardModel.
#pragma once

#include "ui/controls/RuledButton.h"
#include "ui/controls/SwitchToggle.h"
#include "update/UpdatesCardModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mup::ui
{
class UpdatesCard : public juce::Component
    , private juce::Timer
{
public:
    /** The updater outlives the card, or at least goes in the same pass of the message loop: the
        card's destructor never touches it, but its timer and dialogs would. The card hooks itself
        onto the updater's onChange, after the handler set there before, so every change of the
        updater refreshes it for as long as the card exists; a handler assigned to onChange later
        replaces that hook and must then call refresh() itself. */
    explicit UpdatesCard (mup::update::Updater& updater);
    ~UpdatesCard() override;

    // Hooks the host may set.
    std::function<void()> onQuitRequested;                           // called once the install has started
    std::function<bool()> hasUnsavedChanges;                         // true: ask before installing
    std::function<void (std::function<void (bool saved)>)> saveThen; // saves, then reports

    /** Reads the updater afresh, sets every control, lays out and repaints. */
    void refresh();

    /** The height the card's content needs: less with no plug-in folder row. */
    int naturalHeight() const;
    int naturalWidth() const;

    static constexpr const char* title = "Updates";

    // The parts of the card, for the host's layout and for tests.
    SwitchToggle& checksSwitch() { return checks; }
    RuledButton& actionButton() { return action; }
    RuledButton& chooseButton() { return choose; }
    RuledButton& defaultButton() { return useDefault; }
    juce::Rectangle<int> statusArea() const { return statusBox; }
    juce::Rectangle<int> messageArea() const { return messageBox; }
    juce::Rectangle<int> folderArea() const { return folderBox; }
    juce::Rectangle<int> folderCaptionArea() const { return captionBox; }

    /** What refresh() read last: the texts that paint draws. */
    const UpdatesCardModel::View& shown() const { return view; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;
    void visibilityChanged() override;
    void lookAndFeelChanged() override;

    mup::update::Updater& updater;
    UpdatesCardModel model;
    UpdatesCardModel::View view;

    SwitchToggle checks { UpdatesCardModel::switchLabel };
    RuledButton action { UpdatesCardModel::checkNowText };
    RuledButton choose { UpdatesCardModel::chooseText };
    RuledButton useDefault { UpdatesCardModel::defaultText };

    juce::Rectangle<int> statusBox, messageBox, captionBox, folderBox;
    juce::String folderLine; // the folder path, cut to fit its line

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdatesCard)
};
} // namespace mup::ui
