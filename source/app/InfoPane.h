// The About page: one centred card with the logo, the application's name, its version and build
// stamp, where it is made and a link to its web site, and a footer line. Nothing on it changes
// but its layout, its theme colours and the logo scaled for the logo box.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace mup::ui
{

class InfoPane : public juce::Component
{
public:
    static constexpr const char* kAppName = "MUP Chords";
    static constexpr const char* kVersion = "1.0.0";
    static constexpr const char* kWebsiteUrl = "https://mup-chords.example.org";
    static constexpr const char* kWebsiteText = "MUP website";
    static constexpr const char* kMadeIn = "Europe";
    static constexpr const char* kFooter = "Chords, scales and sound for songwriters.";
    static constexpr int kLogoBoxHeight = 127;
    static constexpr int kCardHeight = 216;

    InfoPane();
    ~InfoPane() override;

    /** "v1.0.0". */
    const juce::String& getVersionText() const { return versionText; }
    /** The build date as "Mmm d yyyy hh:mm" (one space before a one-digit day). */
    const juce::String& getBuildText() const { return buildText; }

    /** The compiler's date ("Jan  5 2026") and time ("09:41:07") as the page shows them. */
    static juce::String buildStamp (const char* compilerDate, const char* compilerTime);

    /** The logo scaled to a width, keeping its aspect ratio; cached for the last width asked. An
        invalid image when the logo could not be loaded or the width is not positive. */
    juce::Image scaledLogo (int width) const;
    int cachedLogoWidth() const { return logoCacheWidth; }
    bool hasLogo() const { return logo.isValid(); }

    juce::Rectangle<int> getCardBounds() const { return cardBounds; }
    juce::Rectangle<int> getLogoBounds() const { return logoBounds; }
    juce::Rectangle<int> getNameBounds() const { return nameBounds; }
    juce::Rectangle<int> getRowsBounds() const { return rowsBounds; }
    juce::Rectangle<int> getFooterBounds() const { return footerBounds; }
    juce::HyperlinkButton& getWebsiteButton() { return *websiteButton; }

    void updateLayout();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    void styleWebsiteButton();

    juce::String versionText;
    juce::String buildText;
    juce::Image logo;
    mutable juce::Image logoCache;
    mutable int logoCacheWidth = 0;
    juce::Rectangle<int> cardBounds, logoBounds, nameBounds, rowsBounds, footerBounds;
    std::unique_ptr<juce::HyperlinkButton> websiteButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoPane)
};

} // namespace mup::ui
