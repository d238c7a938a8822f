// What the updates card shows and does, apart from painting: the switch, the action button, the
// status and message lines, the plug-in folder row, and the install with its unsaved-changes
// question. The card component draws this; tests drive it without a window.
#pragma once

#include "update/Updater.h"

#include <functional>
#include <memory>

namespace mup::ui
{
class UpdatesCardModel
{
public:
    /** The updater outlives the model. */
    explicit UpdatesCardModel (mup::update::Updater& updater);
    ~UpdatesCardModel();

    UpdatesCardModel (const UpdatesCardModel&) = delete;
    UpdatesCardModel& operator= (const UpdatesCardModel&) = delete;

    struct View
    {
        bool checksEnabled = true;
        juce::String buttonText;
        bool buttonPrimary = false;
        bool buttonEnabled = true;
        juce::String status;  // the updater's status line
        juce::String message; // the card's own message, else in Error the updater's reason, else
                              // why the last install of the update on offer failed
        bool showsVst3Row = false;
        bool showsDefaultButton = false;
        juce::String vst3Folder;
    };

    /** Reads the updater afresh. */
    View view() const;

    // Hooks the host may set.
    std::function<void()> onQuit;                                    // asks the application to quit
    std::function<bool()> hasUnsavedChanges;                         // true: ask before installing
    std::function<void (std::function<void (bool saved)>)> saveThen; // saves, then reports

    /** Called after every action of the model that changes what the card shows. */
    std::function<void()> onChanged;

    /** The switch was flipped by the user. */
    void setChecksEnabled (bool enabled);

    /** The action button: installs when an update is ready (onQuit follows once the installer
        has started, after the download was checked once more), checks now otherwise. */
    void clickButton();

    /** "Choose": one asynchronous folder chooser at a time; a cancelled one changes nothing, and
        a folder the updater cannot keep changes nothing but for a box that says why. */
    void chooseVst3Folder();

    /** "Default": forgets the custom plug-in folder. */
    void useDefaultVst3Folder();

    static constexpr const char* switchLabel = "Check For Updates";
    static constexpr const char* checkNowText = "Check Now";
    static constexpr const char* restartText = "Restart To Update";
    static constexpr const char* installText = "Install Update";
    static constexpr const char* openedText = "Opened The Download, Install It To Finish";
    static constexpr const char* notSavedText = "Not Saved, Update Cancelled";
    static constexpr const char* askTitle = "Save Before Updating?";
    static constexpr const char* askText = "You Have Unsaved Changes";
    static constexpr const char* vst3Caption = "VST3 Folder";
    static constexpr const char* chooseText = "Choose";
    static constexpr const char* defaultText = "Default";
    static constexpr const char* notKeptTitle = "Can't Use This VST3 Folder";

private:
    void install();
    void askFirst();
    void changed();

    mup::update::Updater& updater;
    juce::String message;
    bool chooserOpen = false;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
} // namespace mup::ui
