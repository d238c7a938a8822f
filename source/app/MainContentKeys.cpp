// Keyboard routing: the shell keeps the focus, answers the application-wide shortcuts and hands
// every other key to the Scale or the Palette tab.
#include "app/MainContent.h"

#include "app/detail/PrefAccess.h"
#include "persistence/KeybindMap.h"
#include "synth/SynthCore.h"

namespace mup::app
{
namespace
{
bool matches (const juce::KeyPress& pressed, const std::string& actionId)
{
    return KeybindMap::instance().matches (pressed, actionId);
}

/** The key the user pressed. With Ctrl held the X server turns the character 8 into DEL (0x7f),
    which the framework then reports as the key code, so Ctrl+8 would never meet its binding; the
    other characters Ctrl turns into control characters (Ctrl+2 to Ctrl+7, Ctrl+[, Ctrl+/, letters)
    the framework already reports as their own keys. The Delete key has a key code of its own. */
juce::KeyPress asPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == 0x7f && key.getModifiers().isCtrlDown())
        return juce::KeyPress ('8', key.getModifiers(), 0);
    return key;
}
} // namespace

bool MainContent::keyPressed (const juce::KeyPress& key)
{
    return activePaneKeyPressed (asPressed (key));
}

bool MainContent::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    return processGlobalShortcut (asPressed (key));
}

bool MainContent::keepsKeyFocus (juce::Component* component) const
{
    for (auto* c = component; c != nullptr && c != this; c = c->getParentComponent())
        if (dynamic_cast<juce::TextEditor*> (c) != nullptr || c == settings.get())
            return true;
    return false;
}

void MainContent::globalFocusChanged (juce::Component* focused)
{
    if (focused == nullptr || focused == this || ! isParentOf (focused) || keepsKeyFocus (focused))
        return;
    grabKeyboardFocus();
}

bool MainContent::isInversionOrOctaveKey (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey || code == juce::KeyPress::upKey
        || code == juce::KeyPress::downKey)
        return true;
    for (const auto* id : { "inversion_up", "inversion_down", "octave_up", "octave_down" })
        if (matches (key, id))
            return true;
    return false;
}

void MainContent::commitSettlingEdits()
{
    // Edits still settling become steps of their own before a step is undone or redone, the
    // palette's first: a settings change waits up to twice as long to settle, so when both wait
    // it is most often the later one.
    if (palette->hasPendingEdit())
        palette->recordPendingEdit();
    settingsUndo->pollSettingsEdit (true);
}

void MainContent::undo()
{
    commitSettlingEdits();
    undoSteps.undo();
}

void MainContent::redo()
{
    commitSettlingEdits();
    undoSteps.redo();
}

bool MainContent::processGlobalShortcut (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool command = mods.isCommandDown() && ! mods.isAltDown();
    const int code = key.getKeyCode();
    const bool isZ = code == 'Z' || code == 'z';
    const bool isY = code == 'Y' || code == 'y';
    if (command && (isZ || isY) && ! keepsKeyFocus (juce::Component::getCurrentlyFocusedComponent()))
    {
        if (isZ && ! mods.isShiftDown())
            undo();
        else if ((isZ && mods.isShiftDown()) || (isY && ! mods.isShiftDown()))
            redo();
        else
            return false;
        return true;
    }

    const std::pair<const char*, TabID> tabKeys[] {
        { "tab_chords", TabID::Scale },
        { "tab_progression", TabID::Palette },
        { "tab_midi", TabID::Midi },
        { "tab_humanize", TabID::Humanize },
        { "tab_synth", TabID::Sound },
        { "tab_fx", TabID::Fx },
        { "tab_settings", TabID::Settings },
        { "tab_info", TabID::About },
    };
    for (const auto& [action, tab] : tabKeys)
        if (matches (key, action))
        {
            pageTabs.setCurrentTab (tab);
            return true;
        }

    if (matches (key, "jazz_symbols"))
    {
        // Through the Settings page's switch, so the page never contradicts the tabs.
        const bool on = ! settings->useJazzSymbols();
        settings->setUseJazzSymbols (on);
        writePref ("use_jazz_symbols", on);
        if (settings->onUseJazzSymbolsChanged)
            settings->onUseJazzSymbolsChanged (on);
        return true;
    }
    if (matches (key, "portamento"))
    {
        setPortamento (! synth.portamentoEnabled);
        return true;
    }
    if (matches (key, "legato"))
    {
        appToolbar.setLegato (! appToolbar.legato(), true);
        return true;
    }
    if (matches (key, "toggle_accidental"))
    {
        appToolbar.setUseFlats (! appToolbar.useFlats(), true);
        return true;
    }
    if (matches (key, "cycle_theme"))
    {
        if (scale->onCycleTheme)
            scale->onCycleTheme (mods.isShiftDown() ? -1 : 1);
        return true;
    }
    if (matches (key, "mute"))
    {
        synth.setMute (! synth.muted);
        appToolbar.setMuted (synth.muted);
        return true;
    }
    return false;
}

bool MainContent::activePaneKeyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const bool leftOrRight = code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey;
    if (pageTabs.currentTabId() == TabID::Palette)
    {
        if (palette->showsHandedOverChord() && leftOrRight)
            return scale->keyPressed (key);
        if (palette->keyPressed (key))
            return true;
        return scale->keyPressed (key);
    }
    if (surface == PaletteSurface && isInversionOrOctaveKey (key) && palette->keyPressed (key))
        return true;
    if (scale->keyPressed (key))
        return true;
    return palette->keyPressed (key);
}

} // namespace mup::app
