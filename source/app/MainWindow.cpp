/*
 * Builds and tears down the application's one window. The constructor runs start-up in a fixed
 * order: look-and-feel and theme, the audio engine and then the MIDI engine with their saved
 * settings, the main content that holds references to both engines, the scaling wrapper, the
 * desktop peer, the fit to the display, and then the audio start and showing the window. The
 * destructor undoes these steps in reverse, so the content is gone before the engines it uses are
 * stopped and freed. fitArea and fitToDisplay size the first window from the primary display's
 * user area.
 */
#include "app/MainWindow.h"

#include "app/detail/PrefAccess.h"
#include "persistence/DamagedFilesAtStart.h"
#include "persistence/Prefs.h"
#include "persistence/seams/MupUiSeams.h"
#include "theme/MupDesign.h"

#include <cmath>

namespace mup::app
{

MainWindow::MainWindow (const juce::String& title, std::unique_ptr<mup_chords::MidiEngine> midiEngine,
                        std::unique_ptr<AudioEngine> audioEngine)
    // Put on the screen only once its style is final: each change of the title bar, the look or
    // the resizing on a window already there replaces it with a new one, which a desktop shows as
    // a second window.
    : juce::DocumentWindow (title, MUPColors::COLOR_WINDOW, juce::DocumentWindow::allButtons, false)
{
    startupStepDone ("window");
    lookAndFeel = std::make_unique<MupLookAndFeel>();
    setLookAndFeel (lookAndFeel.get());
    // Dialogs, menus and tooltips are windows of their own and fonts are resolved through the
    // default look-and-feel: as the default it gives them the theme's colours and the bundled
    // typefaces.
    previousDefaultLookAndFeel = &juce::LookAndFeel::getDefaultLookAndFeel();
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    startupStepDone ("look-and-feel");
    installMupUiSeams();
    startupStepDone ("ui seams");
    MupDesign::initFromPrefs (lookAndFeel.get());
    startupStepDone ("theme");

    // A given engine is used as is; otherwise a default one is made. Audio preferences need the
    // engine to exist.
    audio = audioEngine != nullptr ? std::move (audioEngine) : std::make_unique<AudioEngine>();
    restoreAudioPrefs();
    startupStepDone ("audio engine");

    // The MIDI engine is initialised before its saved virtual port and output port are restored.
    midi = midiEngine != nullptr ? std::move (midiEngine) : std::make_unique<mup_chords::MidiEngine>();
    midi->initialise();
    restoreMidiPrefs();
    startupStepDone ("midi engine");

    mainContent = std::make_unique<MainContent> (*audio, *midi);
    // Theme cycling steps by delta through the themes and recolours the window; a chosen theme is
    // also saved.
    mainContent->setOnCycleTheme ([this] (int delta) {
        MupDesign::cycleActiveTheme (delta, lookAndFeel.get());
        recolour();
    });
    mainContent->setOnThemeSelected ([this] (const juce::String& id) {
        MupDesign::setActiveTheme (id.toStdString(), lookAndFeel.get());
        MupDesign::saveActiveThemeToPrefs();
        recolour();
    });

    startupStepDone ("main content");

    const int w = mainContent->naturalWidth();
    const int h = mainContent->naturalHeight();
    setUsingNativeTitleBar (true);

    // The content is scaled inside ScaleToFit, at most twice its design size; the window does not
    // own this wrapper, which is why the destructor clears the content component before resetting
    // it.
    scaleToFit = std::make_unique<ui::ScaleToFit> (*mainContent, w, h);
    scaleToFit->setMaxScale (2.0f);
    scaleToFit->setGrowBase (w, 1100);
    setContentNonOwned (scaleToFit.get(), false);
    refreshThemedControls (*scaleToFit);
    setBackgroundColour (MUPColors::COLOR_WINDOW);
    setResizable (true, false);

    const auto border = getContentComponentBorder();
    // The window can shrink to 60% of the design plus the frame, so a 1000-wide design allows 600
    // plus the border, and it can grow to 4096 in each direction.
    setResizeLimits (border.getLeftAndRight() + juce::roundToInt (static_cast<float> (w) * 0.6f),
                     border.getTopAndBottom() + juce::roundToInt (static_cast<float> (h) * 0.6f), 4096, 4096);
    startupStepDone ("wrapper");
    // The peer is made only now, once the title bar, look and resizing are final; fitToDisplay
    // below needs it for the frame size.
    addToDesktop();
    mediaKeys = std::make_unique<MediaKeys> (*this);
    fitToDisplay (w, h);
    startupStepDone ("fit to display");

    // Audio starts after the window is sized and before it is shown.
    audio->start();
    startupStepDone ("audio start");
    setVisible (true);
    // The content plays from the keyboard: it holds the focus from the first key on.
    mainContent->grabKeyboardFocus();
    startupStepDone ("visible");
    // Files found damaged while starting are told of now, before the user does anything.
    reportDamagedFilesFoundAtStart();
}

MainWindow::~MainWindow()
{
    // Media keys go first; the look-and-feel is detached, and the default is restored only if it
    // is still this window's.
    mediaKeys.reset();
    setLookAndFeel (nullptr);
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == lookAndFeel.get())
        juce::LookAndFeel::setDefaultLookAndFeel (previousDefaultLookAndFeel);
    clearContentComponent();
    scaleToFit.reset();
    mainContent.reset();
    // The content is destroyed before the engines stop, and preferences are flushed after the MIDI
    // shutdown and before either engine is freed; the look-and-feel goes last.
    audio->stop();
    midi->shutdown();
    prefsFlush();
    midi.reset();
    audio.reset();
    lookAndFeel.reset();
}

void MainWindow::restoreAudioPrefs()
{
    const auto prefs = prefsLoad();
    if (const auto v = prefBool (prefs, "portamento_enabled"))
        audio->setPortamentoEnabled (*v);
    if (const auto v = prefInt (prefs, "glide_time_ms"))
        audio->setGlideTimeMs (static_cast<float> (*v));
    if (const auto v = prefBool (prefs, "glide_proportional"))
        audio->setGlideProportional (*v);

    const auto device = prefText (prefs, "audio_device");
    // An absent value or system_default keeps the current device; a name not found (-1) or at
    // index 0 also leaves it unchanged.
    if (device && *device != "system_default")
    {
        // Devices are rescanned so the saved name can be matched against the current list.
        audio->rescanDevices();
        const int index = audio->getDeviceNames().indexOf (juce::String::fromUTF8 (device->c_str()));
        if (index >= 1)
            audio->setDevice (index);
    }
}

void MainWindow::restoreMidiPrefs()
{
    const auto prefs = prefsLoad();
    mup_chords::MidiEngine::VirtualPortPrefs virtualPort;
    // Name and enabled flag are each applied only if saved; otherwise the struct's own values are
    // passed.
    if (const auto name = prefText (prefs, "midi_virtual_port"))
        virtualPort.name = juce::String::fromUTF8 (name->c_str());
    if (const auto enabled = prefBool (prefs, "midi_virtual_enabled"))
        virtualPort.enabled = *enabled;
    midi->restoreVirtualPortPrefs (virtualPort);
    if (const auto port = prefText (prefs, "midi_output_port"))
        midi->openOutputPort (juce::String::fromUTF8 (port->c_str()));
}

juce::Rectangle<int> MainWindow::fitArea (juce::Rectangle<double> userArea, juce::BorderSize<int> frame)
{
    if (frame.isEmpty())
        frame = juce::BorderSize<int> (40, 8, 8, 8);
    auto area = juce::Rectangle<int> (juce::roundToInt (userArea.getX()), juce::roundToInt (userArea.getY()),
                                      juce::roundToInt (userArea.getWidth()), juce::roundToInt (userArea.getHeight()));
    const int takeW = frame.getLeftAndRight() + 16;
    const int takeH = frame.getTopAndBottom() + 8;
    return { area.getX() + takeW / 2, area.getY() + takeH / 2, area.getWidth() - takeW, area.getHeight() - takeH };
}

void MainWindow::fitToDisplay (int w, int h)
{
    juce::BorderSize<int> frame;
    if (auto* peer = getPeer())
        if (const auto border = peer->getFrameSizeIfPresent())
            frame = *border;
    juce::Rectangle<int> area (0, 0, w, h);
    // Without a primary display the area is just the design size.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        area = fitArea (display->userArea.toDouble(), frame);
    const auto size = ui::ScaleToFit::fittedSize (w, h, area);
    // The content takes the fitted size and the window is centred on it.
    setContentComponentSize (size.x, size.y);
    centreWithSize (getWidth(), getHeight());
}

void MainWindow::recolour()
{
    setBackgroundColour (MUPColors::COLOR_WINDOW);
    if (auto* c = getContentComponent())
        refreshThemedControls (*c);
}

bool MainWindow::keyPressed (const juce::KeyPress& key)
{
    // Only Escape with no modifier goes to the content; every other key returns false and is
    // passed on.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! key.getModifiers().isAnyModifierKeyDown())
        return mainContent != nullptr && mainContent->keyPressed (key);
    return false;
}

void MainWindow::focusGained (FocusChangeType)
{
    // The focus is handed over only while the content is showing.
    if (mainContent != nullptr && mainContent->isShowing())
        mainContent->grabKeyboardFocus();
}

void MainWindow::closeButtonPressed()
{
    // The close button asks the application to quit instead of deleting the window itself.
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

} // namespace mup::app
