// The updates card's behaviour.
#include "update/UpdatesCardModel.h"

#include "platform/Dialogs.h"
#include "update/detail/ReadablePaths.h"

namespace mup::ui
{
using mup::update::Updater;

namespace
{
bool isBusy (Updater::State state) { return state == Updater::State::Verifying || state == Updater::State::Installing; }
} // namespace

UpdatesCardModel::UpdatesCardModel (Updater& u)
    : updater (u)
{
}

UpdatesCardModel::~UpdatesCardModel() { *alive = false; }

UpdatesCardModel::View UpdatesCardModel::view() const
{
    View v;
    const auto state = updater.state();
    // While the download is checked once more and installed the install is under way: the button
    // says so, and waits.
    const bool busy = isBusy (state);
    const bool ready = state == Updater::State::Ready || busy;
    v.checksEnabled = updater.checksEnabled();
    v.buttonText = ready ? (updater.options().isPlugin ? installText : restartText) : checkNowText;
    v.buttonPrimary = ready;
    v.buttonEnabled = state != Updater::State::Downloading && ! busy;
    // Each line shows control characters as escapes: a reason remembered in the updater's settings
    // file may hold any text at all. The names in a reason were made readable when it was given, so
    // their backslashes, doubled then, are not doubled again.
    v.status = mup::update::detail::readableLine (updater.statusText());
    // The card's own message first; otherwise why the updater stopped, when it can say, or why the
    // last try to install the update on offer failed.
    if (message.isNotEmpty())
        v.message = message;
    else if (state == Updater::State::Error)
        v.message = mup::update::detail::readableLine (updater.errorReason());
    else
        v.message = mup::update::detail::readableLine (updater.installFailure());
    v.showsVst3Row = updater.offersVst3Folder();
    v.showsDefaultButton = v.showsVst3Row && updater.hasCustomVst3Folder();
    if (v.showsVst3Row)
        v.vst3Folder = mup::update::detail::readablePath (updater.vst3Folder());
    return v;
}

void UpdatesCardModel::changed()
{
    if (onChanged)
        onChanged();
}

void UpdatesCardModel::setChecksEnabled (bool enabled)
{
    // The updater's onChange refreshes the card.
    updater.setChecksEnabled (enabled);
}

void UpdatesCardModel::clickButton()
{
    if (updater.state() == Updater::State::Downloading || isBusy (updater.state()))
        return;
    if (updater.state() == Updater::State::Ready)
    {
        if (hasUnsavedChanges && hasUnsavedChanges())
            askFirst();
        else
            install();
        return;
    }
    updater.checkNow();
    changed();
}

void UpdatesCardModel::install()
{
    std::weak_ptr<bool> token = alive;
    const bool begun = updater.installAndQuit ([this, token] (bool quitNow) {
        const auto live = token.lock();
        if (live == nullptr || ! *live)
            return;
        if (quitNow)
        {
            if (onQuit)
                onQuit();
            return;
        }
        // Neither a failure nor an installer that did not start leaves the download opened.
        if (updater.state() != Updater::State::Error && updater.installFailure().isEmpty())
            message = openedText;
        changed();
    });
    if (! begun)
        changed();
}

void UpdatesCardModel::askFirst()
{
    std::weak_ptr<bool> token = alive;
    mup::platform::dialogs().ask (
        mup::platform::MessageKind::Question, askTitle, askText, { "Save And Update", "Don't Save", "Cancel" },
        [this, token] (int button) {
            const auto live = token.lock();
            if (live == nullptr || ! *live)
                return;
            if (button == 1)
            {
                install();
            }
            else if (button == 0)
            {
                if (! saveThen)
                {
                    install();
                    return;
                }
                saveThen ([this, token] (bool saved) {
                    const auto stillLive = token.lock();
                    if (stillLive == nullptr || ! *stillLive)
                        return;
                    if (saved)
                    {
                        install();
                    }
                    else
                    {
                        message = notSavedText;
                        changed();
                    }
                });
            }
        });
}

void UpdatesCardModel::chooseVst3Folder()
{
    if (chooserOpen)
        return;
    chooserOpen = true;
    std::weak_ptr<bool> token = alive;
    mup::platform::dialogs().chooseFolder (vst3Caption, updater.vst3Folder(), [this, token] (juce::File folder) {
        const auto live = token.lock();
        if (live == nullptr || ! *live)
            return;
        chooserOpen = false;
        if (folder.getFullPathName().isEmpty())
            return;
        if (const auto why = updater.setVst3Folder (folder); why.isNotEmpty())
        {
            mup::platform::dialogs().showMessage (mup::platform::MessageKind::Warning, notKeptTitle, why);
            return;
        }
        changed();
    });
}

void UpdatesCardModel::useDefaultVst3Folder()
{
    updater.setVst3Folder ({});
    changed();
}
} // namespace mup::ui
