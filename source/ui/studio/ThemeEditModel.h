// The theme studio's editing model: what is selected, the live preview with its pre-edit snapshot,
// the undo and redo history of whole theme definitions, the dirty flag and the status line.
// Every change goes straight into the theme registry, so the whole application shows it at once.
#pragma once

#include "theme/MupTokens.h"

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace mup::ui
{

/** Message thread only. Owns no widgets: the studio component listens through `onUpdate` and
    refreshes what each change asks for. */
class ThemeEditModel
{
public:
    enum class Mode
    {
        overview = 0, // nothing selected: the palette at a glance
        token = 1,
        slot = 2
    };

    /** What a change asks the views to do, as a bit set; the owner runs them in a fixed order
        (combo, colours, tree, header, detail, history, theme buttons, tree repaint, status, notify). */
    enum Update : unsigned
    {
        updateDetail = 1u << 0,
        repaintTree = 1u << 1,
        updateHistory = 1u << 2,
        applyColours = 1u << 3,
        updateHeader = 1u << 4,
        rebuildTree = 1u << 5,
        rebuildCombo = 1u << 6,
        updateThemeButtons = 1u << 7,
        refreshStatus = 1u << 8,
        syncTree = 1u << 9,
        notifyEdited = 1u << 10,
        everything = (1u << 11) - 1u
    };

    static constexpr std::size_t kMaxHistory = 64;

    ThemeEditModel();
    ThemeEditModel (const ThemeEditModel&) = delete;
    ThemeEditModel& operator= (const ThemeEditModel&) = delete;

    std::function<void (unsigned updates)> onUpdate;

    //==============================================================================
    // Selection. Changing what is selected takes back an open preview first.
    void tokenSelected (int row);
    bool selectToken (std::string_view id);
    void slotSelected (int slot);
    bool selectPaletteSwatch (int slot, PaletteVariant variant);
    void paletteVariantChosen (PaletteVariant variant);
    void swatchClicked (int slot, PaletteVariant variant);

    Mode mode() const noexcept { return selectionMode; }
    int selectedSlot() const noexcept { return selectionMode == Mode::slot ? slotIndex : -1; }
    PaletteVariant selectedVariant() const noexcept { return variant; }
    const std::string& selectedTokenId() const noexcept { return tokenId; }

    /** The catalogue row of a token id. */
    static std::optional<int> findToken (std::string_view id);

    //==============================================================================
    // The preview: written to the registry at once, taken back by Revert, Undo, Redo or a
    // change of selection, kept by Save as one undo step.
    bool setPendingSwatch (int slot, PaletteVariant variant);
    bool setPendingOpacity (float alpha);
    bool resetSelected();
    bool setPendingSwatchColour (juce::Colour colour);

    TokenAssignment pendingAssignment() const;
    juce::Colour pendingSwatchColour() const;
    bool hasPendingEdit() const noexcept { return pending; }

    bool savePendingEdit();
    bool revertPendingEdit() { return revert (true); }

    /** Closes an open preview without announcing it; with `restore` the registry gets the
        pre-edit snapshot back, without it the registry keeps what it shows. */
    void dropPendingEdit (bool restore);

    /** Makes an open preview one undo step without announcing it (a theme-level save writes what
        is on screen, so the preview stops being a preview). */
    void commitPendingSilently();

    //==============================================================================
    // History of whole definitions, newest last, at most 64 each.
    void pushUndoSnapshotOf (const ThemeDefinition& definition);
    void pushUndoSnapshot();
    bool undo();
    bool redo();
    bool canUndo() const noexcept { return ! undoStack.empty() || pending; }
    bool canRedo() const noexcept { return ! redoStack.empty(); }
    std::size_t undoDepth() const noexcept { return undoStack.size(); }
    std::size_t redoDepth() const noexcept { return redoStack.size(); }

    /** Forgets both stacks: another theme is on screen, and undo never reaches across. */
    void clearHistory();

    /** The working copy was stored under a new id and name: the history follows it, so an undo
        changes the theme on screen and never the one it was copied from. */
    void retagHistory (const std::string& id, const std::string& name);

    //==============================================================================
    // Whole-theme state, written by the theme commands.
    const std::string& currentThemeId() const noexcept { return themeId; }
    void setCurrentThemeId (std::string id) { themeId = std::move (id); }
    bool isDirty() const noexcept { return dirty; }
    void setDirty (bool isDirtyNow) noexcept { dirty = isDirtyNow; }

    //==============================================================================
    void setStatus (const juce::String& text);
    const juce::String& statusText() const noexcept { return status; }

    /** The status with the definition's warning count, or "Ready". */
    juce::String statusLine() const;

    /** Resynchronises every view after the registry or the library changed underneath; drops
        an open preview without touching the registry. */
    void refreshFromRegistry();

    /** The id of the theme the registry held when the studio last acted. The registry showing
        another one means the application switched themes under the studio. */
    const std::string& shownThemeId() const noexcept { return shownTheme; }
    void noteShownTheme();

    /** Set while the tree is rebuilt: selection callbacks that arrive meanwhile are ignored. */
    bool rebuilding = false;

    void emit (unsigned updates);

private:
    bool revert (bool announce);
    bool hasSelectedToken() const;
    void beginPending (bool tokenEdit);
    static void pushBounded (std::deque<ThemeDefinition>& stack, const ThemeDefinition& definition);

    std::string themeId;
    bool dirty = false;

    Mode selectionMode = Mode::overview;
    std::string tokenId;
    int slotIndex = -1;
    PaletteVariant variant = PaletteVariant::Base;

    bool pending = false;
    TokenAssignment pendingToken;
    juce::Colour pendingColour;
    ThemeDefinition preEdit;

    std::deque<ThemeDefinition> undoStack;
    std::deque<ThemeDefinition> redoStack;

    juce::String status;
    std::string shownTheme;
};

} // namespace mup::ui
