/*
 * Builds and tears down the application shell. The constructor makes every page, gives both chord
 * pages one shared inversion state, applies the saved MIDI channels and keybind display choice,
 * and links the tabs to the toolbar. It then creates the preset manager, updater and settings
 * undo, each after the parts it takes by reference. Every tab switch runs through tabChanged,
 * which marks the chord page in view, swaps the toolbar's key bar, silences the Palette when it is
 * left and pulls keyboard focus back. The destructor unhooks listeners and callbacks first, then
 * drops the pages before the updater.
 */
#include "app/MainContent.h"

#include "app/InfoPane.h"
#include "app/PalettePage.h"
#include "app/ScalePage.h"
#include "app/SettingsPane.h"
#include "app/detail/PrefAccess.h"
#include "persistence/Prefs.h"
#include "synth/SynthCore.h"
#include "theme/MupDesign.h"
#include "update/ApplicationOptions.h"
#include "update/Updater.h"

namespace mup::app
{

MainContent::MainContent (SynthCore& synthCore, mup_chords::MidiEngine& midi,
                          const std::function<void (update::Updater::Options&)>& adjustUpdater)
    : synth (synthCore)
    , midiEngine (midi)
    , scale (std::make_unique<ScalePage> (synthCore))
    , palette (std::make_unique<PalettePage> (synthCore, undoSteps))
    , humanize (std::make_unique<HumanizePane>())
    , settings (std::make_unique<ui::SettingsPane> (synthCore))
    , sound (std::make_unique<ui::SoundPane> (synthCore))
    , soundScroll (std::make_unique<ScrollPage> (*sound, [this] (int width) { return sound->heightForWidth (width); }))
    , fx (std::make_unique<ui::FxPane> (synthCore, *sound))
    , fxScroll (std::make_unique<ScrollPage> (*fx, [this] (int width) { return fx->heightForWidth (width); }))
    , about (std::make_unique<ui::InfoPane>())
{
    scale->setSharedAutoInversionState (&sharedInversion);
    palette->setSharedAutoInversionState (&sharedInversion);

    // MIDI channels: a negative input channel means every channel.
    {
        const auto prefs = prefsLoad();
        // A missing value counts as -1. Any negative number becomes -1 (every channel), and
        // anything above 15 is capped, so a saved 20 becomes 15. The output channel is clamped to
        // 0..15 and defaults to 0.
        const int in = prefInt (prefs, "midi_input_channel").value_or (-1);
        midiEngine.inputChannel = in < 0 ? -1 : juce::jmin (in, 15);
        midiEngine.outputChannel = juce::jlimit (0, 15, prefInt (prefs, "midi_output_channel").value_or (0));
    }

    // Created only after the saved channels have been set on the engine it is given.
    midiPane = std::make_unique<MidiPane> (midiEngine);

    // The effects page shows the sound the Sound page holds and grows with its rack.
    sound->onShown = [this] { fx->showSound(); };
    // The scroll page around the effects page re-lays itself out whenever the rack changes height.
    fx->onHeightChange = [this] { fxScroll->layoutPage(); };

    addAndMakeVisible (appToolbar);
    addAndMakeVisible (pageTabs);

    appToolbar.addKeyToolbar (scale->keyBar());
    appToolbar.addKeyToolbar (palette->keyBar());
    // The Scale key bar is shown first, to match the Scale tab selected below.
    appToolbar.showKeyToolbar (&scale->keyBar());

    linkTabs();
    // onTabChanged is not assigned until further down, so this switch runs none of tabChanged's
    // work; the toolbar and the in-view flags are set by hand on the next two lines.
    pageTabs.setCurrentTab (TabID::Scale);
    appToolbar.setCurrentTab (pageTabs.getCurrentTabIndex());
    showChordPagesInView (TabID::Scale);

    wireAppToolbar();

    soundAccess = std::make_unique<ui::SoundPageAccess<ui::SoundPane>> (*sound);
    humanizeAccess = std::make_unique<ui::HumanizePageAccess<HumanizePane>> (*humanize);
    // soundAccess must exist before this line, because the preset manager, and later the settings
    // undo, take it by reference.
    presetManager = std::make_unique<ui::SynthPresetManager> (appToolbar, synth, *soundAccess);
    presetManager->attachToToolbar();
    presetManager->loadPresetLibrary();
    sound->setPresetBar (&appToolbar.presetBar);

    pageTabs.onTabChanged = [this] (TabID id) { tabChanged (id); };
    synth.setTempoBpm (120.0f);

    setWantsKeyboardFocus (true);
    // The Settings page shows the saved choice; the tabs and the toolbar must agree with it.
    const bool showKeybinds = prefBool (prefsLoad(), "show_keybinds").value_or (true);
    scale->setShowKeybinds (showKeybinds);
    palette->setShowKeybinds (showKeybinds);
    appToolbar.setShowKeybinds (showKeybinds, false);
    addKeyListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    midiEngine.addListener (this);

    auto options = update::applicationOptions (ui::InfoPane::kVersion);
    if (adjustUpdater)
        adjustUpdater (options);
    // adjustUpdater has already run, so any change it made to the options is in what the updater
    // is built with.
    appUpdater = std::make_unique<update::Updater> (std::move (options));
    settings->setUpdater (*appUpdater);
    appUpdater->checkIfDue();

    settingsUndo = std::make_unique<ui::SettingsUndo> (undoSteps, appToolbar, synth, *soundAccess, *humanizeAccess);
    settingsUndo->onResetHistory = [this] { palette->resetUndoHistory(); };
    // Empties the undo manager and takes what start-up restored as the first committed settings.
    settingsUndo->start();
}

MainContent::~MainContent()
{
    // Listeners and callbacks are unhooked before any member goes, so neither the engines nor a
    // pending strum can call back into a half-destroyed object.
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    midiEngine.removeListener (this);
    removeKeyListener (this);
    settingsUndo.reset();
    presetManager.reset();
    chordStrummer.stopTimer();
    chordStrummer.onNotes = nullptr;
    chordStrummer.onRelease = nullptr;
    chordStrummer.onSchedule = nullptr;
    synth.onEffectiveCutoff = nullptr;
    // The Settings page takes its updates card with it, so it leaves before the updater the card
    // watches; the other pages follow while both engines still exist.
    pageTabs.clearTabs();
    settings.reset();
    appUpdater.reset();
}

void MainContent::wireAppToolbar()
{
    sound->loadSynthPrefs();
    ui::AppToolbar::State state;
    // The synthesizer's volume is scaled by 100 and rounded for the toolbar, so 0.755 shows as 76.
    state.volume = juce::roundToInt (synth.volume * 100.0f);
    state.glide = synth.portamentoEnabled;
    state.playMode = synth.playbackMode;
    appToolbar.setState (state, false);
    appToolbar.setMuted (synth.muted);

    // Made only here, once the toolbar, every page and both engines exist.
    wiring = std::make_unique<PageWiring> (*this, synth, midiEngine, settingsUndo);
    loadCcMap();
}

void MainContent::linkTabs()
{
    // These three calls hide the tab bar; the toolbar shows the tab names instead.
    pageTabs.setTabBarDepth (0);
    pageTabs.setOutline (0);
    pageTabs.setIndent (0);
    const auto background = MUPColors::COLOR_WINDOW;
    const std::pair<TabID, juce::Component*> pages[] {
        { TabID::Scale, scale.get() },
        { TabID::Palette, palette.get() },
        { TabID::Sound, soundScroll.get() },
        { TabID::Fx, fxScroll.get() },
        { TabID::Humanize, humanize.get() },
        { TabID::Midi, midiPane.get() },
        { TabID::Settings, settings.get() },
        { TabID::About, about.get() },
    };
    for (const auto& [id, page] : pages)
        pageTabs.addTab (ui::MupTabbedComponent::tabName (id), background, page, false);
    appToolbar.setTabs (pageTabs.getTabNames());
    // A toolbar click switches tabs with a change notification, which reaches tabChanged through
    // onTabChanged.
    appToolbar.onTabSelected = [this] (int index) { pageTabs.setCurrentTabIndex (index, true); };
}

int MainContent::naturalWidth() const
{
    // The toolbar sits above the Scale page, so the natural width is the wider of the two and the
    // natural height is their sum.
    return juce::jmax (appToolbar.naturalWidth(), scale->naturalWidth());
}

int MainContent::naturalHeight() const
{
    return ui::AppToolbar::kNaturalHeight + scale->naturalHeight();
}

void MainContent::setOnCycleTheme (std::function<void (int)> handler)
{
    scale->onCycleTheme = std::move (handler);
}

void MainContent::setOnThemeSelected (std::function<void (const juce::String&)> handler)
{
    wiring->onThemeSelected = std::move (handler);
}

void MainContent::setPortamento (bool on)
{
    synth.setPortamentoEnabled (on);
    appToolbar.setPortamento (on, false);
    sound->syncFromAudioEngine();
    writePref ("portamento_enabled", on);
}

void MainContent::switchToTab (TabID tabId)
{
    pageTabs.setCurrentTab (tabId);
}

juce::Component* MainContent::activePane() const
{
    return pageTabs.getCurrentContentComponent();
}

void MainContent::showChordPagesInView (TabID tabId)
{
    scale->setInView (tabId == TabID::Scale);
    palette->setInView (tabId == TabID::Palette);
}

void MainContent::tabChanged (TabID tabId)
{
    showChordPagesInView (tabId);
    appToolbar.setCurrentTab (pageTabs.getCurrentTabIndex());
    // The Palette tab gets its own key bar; every other tab shows the Scale key bar.
    appToolbar.showKeyToolbar (tabId == TabID::Palette ? &palette->keyBar() : &scale->keyBar());
    // Switching to any tab other than the Palette stops the Palette's MIDI notes and puts back its
    // performance chord.
    if (tabId != TabID::Palette)
    {
        palette->midiAllNotesOff();
        palette->restorePerformanceChord();
        if (tabId == TabID::Sound)
            sound->syncFromAudioEngine();
        if (tabId == TabID::Fx)
            fx->pageShown();
    }
    if (auto* page = activePane())
        if (page->isShowing())
            page->grabKeyboardFocus();
    // The desktop reports focus changes later; take the keys back now so no control of the new
    // page shows a focus ring it does not keep.
    globalFocusChanged (juce::Component::getCurrentlyFocusedComponent());
    if (! hasKeyboardFocus (true) && isShowing())
        grabKeyboardFocus();
}

juce::StringArray MainContent::writePageSnapshots (const juce::File& folder, juce::Component* target)
{
    folder.createDirectory();
    juce::StringArray failed;
    auto* subject = target != nullptr ? target : this;
    for (int index = 0; index < pageTabs.getNumTabs(); ++index)
    {
        // Each tab is selected in turn and gets the same tab-change work as a user switch before
        // its picture is taken. The last tab stays selected afterwards.
        pageTabs.setCurrentTabIndex (index, true);
        if (pageTabs.onTabChanged)
            pageTabs.onTabChanged (pageTabs.currentTabId());
        const auto image = subject->createComponentSnapshot (subject->getLocalBounds(), true, 1.0f);
        // A caption is lower-cased and its blanks become hyphens, so "My Page" is saved as
        // "my-page.png".
        const auto name = pageTabs.getTabNames()[index].toLowerCase().replace (" ", "-") + ".png";
        const auto file = folder.getChildFile (name);
        // The old file is removed first, so a failed write never leaves an earlier picture in
        // place.
        file.deleteFile();
        bool written = false;
        if (image.isValid())
        {
            juce::FileOutputStream out (file);
            juce::PNGImageFormat png;
            written = out.openedOk() && png.writeImageToStream (image, out);
            out.flush();
            // The stream is flushed and then checked, which catches write errors the PNG writer
            // itself did not report.
            written = written && ! out.getStatus().failed();
        }
        if (! written)
            failed.add (name);
    }
    return failed;
}

void MainContent::lookAndFeelChanged()
{
    for (int i = 0; i < pageTabs.getNumTabs(); ++i)
        pageTabs.setTabBackgroundColour (i, MUPColors::COLOR_WINDOW);
    repaint();
}

void MainContent::paint (juce::Graphics& g)
{
    g.fillAll (MUPColors::COLOR_WINDOW);
}

void MainContent::resized()
{
    auto area = getLocalBounds();
    // The toolbar never takes more height than there is: with only 30 pixels of height available,
    // it gets all 30 and the tabs get none.
    appToolbar.setBounds (area.removeFromTop (juce::jmin (ui::AppToolbar::kNaturalHeight, area.getHeight())));
    pageTabs.setBounds (area);
}

} // namespace mup::app
