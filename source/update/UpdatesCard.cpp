// The updates card: layout and painting over UpdatesCardModel.
#include "update/UpdatesCard.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "ui/controls/CardFrame.h"
#include "ui/controls/Metrics.h"

#include <cmath>

namespace mup::ui
{
namespace
{

constexpr int kRowHeight = 32;
constexpr int kRowGap = 6;
// Two lines: a reason names a folder, which may be long.
constexpr int kMessageLines = 2;
constexpr int kMessageHeight = 34;
constexpr int kSectionGap = 12;
constexpr int kButtonGap = 8;
constexpr int kTextGap = 12;
constexpr int kTitleHeight = 30;
constexpr int kShortestFolderWidth = 120;

// The percentage of a download or an install is read from the updater, which announces only
// changes of state.
constexpr int kProgressPollMs = 200;

juce::Font messageFont() { return getDefaultFont (12.0f).boldened(); }

// The font card::drawDetail draws with, to fit a long path before it is drawn.
juce::Font detailFont() { return juce::Font (getMonoFontName(), 11.0f, juce::Font::plain); }

// A path too long for its line keeps its end: the folder's own name is what tells folders apart.
juce::String elideStart (const juce::String& text, float width)
{
    const auto font = detailFont();
    if (controls::stringWidth (font, text) <= width)
        return text;
    const juce::String dots ("...");
    // Drops one more character from the front on each pass and keeps the first candidate that
    // fits. For example, if "/Users/a/VST3" is too wide, it tries "...sers/a/VST3", then
    // "...ers/a/VST3", and so on. When even one character after the dots is too wide, only the
    // dots are returned, whatever their own width.
    for (int start = 1; start < text.length(); ++start)
    {
        const auto candidate = dots + text.substring (start);
        if (controls::stringWidth (font, candidate) <= width)
            return candidate;
    }
    return dots;
}

// A box at the row's left edge, centred vertically; only the width is clamped to the row. For
// example, a row at y 100 with a height of 32 gives a control of height 24 a top of 104.
juce::Rectangle<int> leftOfRow (juce::Rectangle<int> row, int width, int height)
{
    width = std::min (width, row.getWidth());
    return { row.getX(), row.getCentreY() - height / 2, width, height };
}
} // namespace

UpdatesCard::UpdatesCard (mup::update::Updater& u)
    : updater (u)
    , model (u)
{
    model.onQuit = [this] {
        if (onQuitRequested)
            onQuitRequested();
    };
    // With no host hook set, the model is told there are no unsaved changes.
    model.hasUnsavedChanges = [this] { return hasUnsavedChanges && hasUnsavedChanges(); };
    // Without a host hook there is nothing to save: the update goes ahead as after a save.
    model.saveThen = [this] (std::function<void (bool)> done) {
        if (saveThen)
            saveThen (std::move (done));
        else
            done (true);
    };
    model.onChanged = [this] { refresh(); };

    checks.onClick = [this] { model.setChecksEnabled (checks.getToggleState()); };
    action.onClick = [this] { model.clickButton(); };
    choose.onClick = [this] { model.chooseVst3Folder(); };
    useDefault.onClick = [this] { model.useDefaultVst3Folder(); };

    addAndMakeVisible (checks);
    addAndMakeVisible (action);
    // Hidden until refresh shows them, according to the model's view.
    addChildComponent (choose);
    addChildComponent (useDefault);

    // Results of a check arrive while the card may be gone: the hook holds only a weak pointer.
    updater.onChange = [previous = std::move (updater.onChange), card = SafePointer<UpdatesCard> (this)] {
        // Copies: the previous handler may replace onChange, which destroys this closure.
        const auto before = previous;
        const auto self = card;
        if (before)
            before();
        if (self != nullptr)
            self->refresh();
    };

    // Runs after every hook is in place, so the first view already reflects the updater's state.
    refresh();
}

UpdatesCard::~UpdatesCard() = default;

void UpdatesCard::refresh()
{
    // naturalHeight, naturalWidth, resized and paint all read this cached view, so they show what
    // the model said at the last refresh.
    view = model.view();

    checks.setToggleState (view.checksEnabled, juce::dontSendNotification);
    action.setButtonText (view.buttonText);
    action.setPrimary (view.buttonPrimary);
    action.setEnabled (view.buttonEnabled);
    choose.setVisible (view.showsVst3Row);
    useDefault.setVisible (view.showsDefaultButton);

    // The poll timer runs only while a download or an install is in progress; in every other state
    // it stops.
    if (const auto state = updater.state();
        state == mup::update::Updater::State::Downloading || state == mup::update::Updater::State::Installing)
        startTimer (kProgressPollMs);
    else
        stopTimer();

    // Layout must come before painting, because showsVst3Row adds or removes a section and resized
    // recomputes folderLine.
    resized();
    repaint();
}

void UpdatesCard::timerCallback()
{
    auto status = updater.statusText();
    // Only an actual change of the text repaints, and only the status box is repainted.
    if (status == view.status)
        return;
    view.status = std::move (status);
    repaint (statusBox);
}

void UpdatesCard::visibilityChanged()
{
    if (isVisible())
        refresh();
}

void UpdatesCard::lookAndFeelChanged()
{
    // Another interface font changes the buttons' natural widths.
    resized();
    repaint();
}

int UpdatesCard::naturalHeight() const
{
    // Counts the title band, the switch row, the gap, the button row, the message box and both
    // margins. The VST3 section adds its gap, caption and one row. The message box is counted even
    // when the message is empty.
    int height = controls::kCardMargin + controls::kCardTitleBand + kRowHeight + kRowGap + kRowHeight + kMessageHeight + controls::kCardMargin;
    if (view.showsVst3Row)
        height += kSectionGap + controls::kCaptionHeight + controls::kCaptionGap + kRowHeight;
    return height;
}

int UpdatesCard::naturalWidth() const
{
    const auto detail = detailFont();
    // The message is measured as a single line, although paint may wrap it onto kMessageLines
    // lines.
    int width = std::max (checks.naturalWidth(),
                          action.naturalWidth() + kTextGap + (int) std::ceil (controls::stringWidth (detail, view.status)));
    width = std::max (width, (int) std::ceil (controls::stringWidth (messageFont(), view.message)));
    if (view.showsVst3Row)
    {
        int buttons = choose.naturalWidth();
        if (view.showsDefaultButton)
            buttons += kButtonGap + useDefault.naturalWidth();
        width = std::max (width, kShortestFolderWidth + kTextGap + buttons);
    }
    return width + 2 * controls::kCardMargin;
}

void UpdatesCard::resized()
{
    auto area = getLocalBounds().reduced (controls::kCardMargin);
    // The band is clamped to the remaining height, so a card shorter than its margins leaves no
    // negative area.
    area.removeFromTop (std::min (controls::kCardTitleBand, area.getHeight()));

    checks.setBounds (leftOfRow (area.removeFromTop (kRowHeight), checks.naturalWidth(), controls::kSwitchHeight));
    area.removeFromTop (kRowGap);

    auto row = area.removeFromTop (kRowHeight);
    const auto button = leftOfRow (row, action.naturalWidth(), controls::kControlHeight);
    action.setBounds (button);
    // The status text takes whatever is left of the row after the button and kTextGap.
    row.removeFromLeft (button.getWidth() + kTextGap);
    statusBox = row;

    messageBox = area.removeFromTop (kMessageHeight);

    // Cleared on every layout, so a hidden VST3 row keeps no boxes from an earlier one.
    captionBox = folderBox = {};
    folderLine = {};
    if (! view.showsVst3Row)
        return;

    area.removeFromTop (kSectionGap);
    captionBox = area.removeFromTop (controls::kCaptionHeight);
    area.removeFromTop (controls::kCaptionGap);
    row = area.removeFromTop (kRowHeight);
    // Places the buttons from the right edge inward: choose is rightmost and useDefault sits to
    // its left. Each takes at most what remains of the row and leaves a kButtonGap after it.
    auto placeRight = [&row] (RuledButton& b) {
        const int width = std::min (b.naturalWidth(), row.getWidth());
        b.setBounds (row.removeFromRight (width).withSizeKeepingCentre (width, controls::kControlHeight));
        row.removeFromRight (std::min (kButtonGap, row.getWidth()));
    };
    placeRight (choose);
    if (view.showsDefaultButton)
        placeRight (useDefault);
    // A kButtonGap is already taken after the last button, so only the difference is added to
    // reach kTextGap. With 12 and 8, that is 4 more pixels.
    row.removeFromRight (std::min (kTextGap - kButtonGap, row.getWidth()));
    folderBox = row;
    // Elided again on every layout, because how much of the path fits depends on folderBox's
    // current width.
    folderLine = elideStart (view.vst3Folder, (float) folderBox.getWidth());
}

void UpdatesCard::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    card::drawCard (g, bounds);
    // The title box never gets a negative width and is never taller than kTitleHeight.
    card::drawTitle (g, title,
                     { (float) controls::kCardMargin, (float) controls::kCardMargin, std::max (0.0f, bounds.getWidth() - 2.0f * controls::kCardMargin),
                       std::min (std::max (0.0f, bounds.getHeight() - 2.0f * controls::kCardMargin), (float) kTitleHeight) });

    card::drawDetail (g, view.status, statusBox.toFloat(), juce::Justification::centredLeft);

    if (view.message.isNotEmpty())
    {
        g.setColour (MUPColors::COLOR_TEXT);
        g.setFont (messageFont());
        // The minimum scale of 1.0 keeps the text from being shrunk: whatever does not fit in
        // kMessageLines lines is cut short.
        g.drawFittedText (view.message, messageBox, juce::Justification::topLeft, kMessageLines, 1.0f);
    }

    if (view.showsVst3Row)
    {
        card::drawCaption (g, UpdatesCardModel::vst3Caption, captionBox.toFloat());
        card::drawDetail (g, folderLine, folderBox.toFloat(), juce::Justification::centredLeft);
    }
}
} // namespace mup::ui
