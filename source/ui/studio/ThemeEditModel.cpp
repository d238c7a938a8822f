// The theme studio's editing model: selection, preview, history and status.
#include "ui/studio/ThemeEditModel.h"

#include <algorithm>
#include <cmath>

namespace mup::ui
{

namespace
{

// Every model operation reads and writes the one shared registry, so a change shows across the
// whole application at once.
ThemeRegistry& themeRegistry()
{
    return ThemeRegistry::instance();
}

// Palette slots are indexed 0 to 15; every path that sets slotIndex passes this check first, so
// later indexing of palette.slots stays in range.
bool isValidSlot (int slot)
{
    return slot >= 0 && slot < 16;
}

// Points at the shade field the variant names, so callers can read or write it in place; a value
// outside the three variants gives nullptr, and callers then skip the write or return an empty
// colour.
juce::Colour* shadeOf (PaletteSlot& slot, PaletteVariant variant)
{
    switch (variant)
    {
        case PaletteVariant::Dark: return &slot.dark;
        case PaletteVariant::Base: return &slot.base;
        case PaletteVariant::Light: return &slot.light;
    }
    return nullptr;
}

} // namespace

//==============================================================================
ThemeEditModel::ThemeEditModel()
    : shownTheme (themeRegistry().theme().id)
{}

void ThemeEditModel::noteShownTheme()
{
    shownTheme = themeRegistry().theme().id;
}

// With zero updates, or with no listener set, only the shown theme id is recorded and no view
// refresh runs.
void ThemeEditModel::emit (unsigned updates)
{
    // Every operation ends by announcing itself: what the registry holds then is the studio's doing.
    noteShownTheme();
    if (onUpdate && updates != 0)
        onUpdate (updates);
}

// Linear search of the registry's token catalogue; the index of the first row with that id is also
// its tree row.
std::optional<int> ThemeEditModel::findToken (std::string_view id)
{
    const auto& rows = themeRegistry().tokenInfo();
    const auto it = std::find_if (rows.begin(), rows.end(), [id] (const TokenInfo& row) { return row.id == id; });
    if (it == rows.end())
        return std::nullopt;
    return (int) (it - rows.begin());
}

// A token id that has left the catalogue, for example after another theme was loaded, no longer
// counts as selected.
bool ThemeEditModel::hasSelectedToken() const
{
    return selectionMode == Mode::token && findToken (tokenId).has_value();
}

//==============================================================================
void ThemeEditModel::tokenSelected (int row)
{
    const auto& rows = themeRegistry().tokenInfo();
    // Tree callbacks during a rebuild and rows outside the catalogue are ignored, so rebuilding
    // the tree cannot close a preview.
    if (rebuilding || row < 0 || row >= (int) rows.size())
        return;

    const std::string id (rows[(std::size_t) row].id);
    // Selecting the token already selected does nothing, so its open preview stays open.
    if (selectionMode == Mode::token && tokenId == id)
        return;

    revert (true);
    tokenId = id;
    selectionMode = Mode::token;
    slotIndex = -1;
    emit (updateDetail);
}

bool ThemeEditModel::selectToken (std::string_view id)
{
    if (! findToken (id))
        return false;

    // Reselecting the same token keeps the preview but still emits syncTree, so the tree scrolls
    // to and highlights it.
    if (! (selectionMode == Mode::token && tokenId == id))
        revert (true);

    tokenId = std::string (id);
    selectionMode = Mode::token;
    slotIndex = -1;
    emit (updateDetail | syncTree);
    return true;
}

void ThemeEditModel::slotSelected (int slot)
{
    if (! isValidSlot (slot) || rebuilding || (selectionMode == Mode::slot && slotIndex == slot))
        return;

    revert (true);
    slotIndex = slot;
    tokenId.clear();
    selectionMode = Mode::slot;
    emit (updateDetail);
}

bool ThemeEditModel::selectPaletteSwatch (int slot, PaletteVariant newVariant)
{
    if (! isValidSlot (slot))
        return false;

    // Unlike slotSelected, this always closes an open preview, even for the slot already selected.
    revert (true);
    slotIndex = slot;
    variant = newVariant;
    tokenId.clear();
    selectionMode = Mode::slot;
    emit (updateDetail | syncTree);
    return true;
}

void ThemeEditModel::paletteVariantChosen (PaletteVariant newVariant)
{
    // A variant choice means something only while a palette slot is selected.
    if (selectionMode != Mode::slot)
        return;

    revert (true);
    variant = newVariant;
    emit (updateDetail);
}

// In slot mode no token is selected, so setPendingSwatch returns false and the click changes
// nothing.
void ThemeEditModel::swatchClicked (int slot, PaletteVariant newVariant)
{
    if (selectionMode == Mode::overview)
        selectPaletteSwatch (slot, newVariant);
    else
        setPendingSwatch (slot, newVariant);
}

//==============================================================================
void ThemeEditModel::beginPending (bool tokenEdit)
{
    // Only the first edit of a preview takes the snapshot; later edits keep it, so Revert returns
    // to the state before the first one.
    if (pending)
        return;

    preEdit = themeRegistry().theme();
    pending = true;
    if (tokenEdit)
        pendingToken = themeRegistry().assignmentFor (tokenId);
}

bool ThemeEditModel::setPendingSwatch (int slot, PaletteVariant newVariant)
{
    if (! isValidSlot (slot) || ! hasSelectedToken())
        return false;

    beginPending (true);
    // Slot and variant change while the alpha from the first edit stays.
    pendingToken.slot = slot;
    pendingToken.variant = newVariant;
    themeRegistry().setAssignment (tokenId, pendingToken);

    status = "Preview: " + juce::String (tokenId) + " -> slot " + juce::String (slot);
    emit (refreshStatus | updateDetail | repaintTree | updateHistory | notifyEdited);
    return true;
}

bool ThemeEditModel::setPendingOpacity (float alpha)
{
    if (! hasSelectedToken())
        return false;

    beginPending (true);
    // NaN gives full opacity; otherwise clamped, so 1.4 becomes 1.0 and -0.2 becomes 0.
    pendingToken.alpha = std::isnan (alpha) ? 1.0f : std::clamp (alpha, 0.0f, 1.0f);
    themeRegistry().setAssignment (tokenId, pendingToken);

    status = "Preview opacity: " + juce::String (tokenId);
    emit (refreshStatus | updateDetail | repaintTree | updateHistory | notifyEdited);
    return true;
}

bool ThemeEditModel::resetSelected()
{
    if (! hasSelectedToken())
        return false;

    // No current assignment is loaded because the default replaces it whole.
    beginPending (false);
    pendingToken = defaultAssignment (tokenId);
    themeRegistry().setAssignment (tokenId, pendingToken);

    status = "Preview reset: " + juce::String (tokenId);
    emit (refreshStatus | updateDetail | repaintTree | updateHistory | notifyEdited);
    return true;
}

bool ThemeEditModel::setPendingSwatchColour (juce::Colour colour)
{
    if (! isValidSlot (slotIndex) || selectionMode != Mode::slot)
        return false;

    beginPending (false);
    // Kept so pendingSwatchColour can report the preview colour without reading the palette back.
    pendingColour = colour;

    // The palette is copied, one shade changed, and written back whole.
    auto palette = themeRegistry().palette();
    if (auto* shade = shadeOf (palette.slots[(std::size_t) slotIndex], variant))
        *shade = colour;
    themeRegistry().setPalette (palette);

    status = "Preview palette slot " + juce::String (slotIndex) + " " + juce::String (std::string (paletteVariantName (variant)));
    emit (refreshStatus | updateDetail | repaintTree | updateHistory | notifyEdited);
    return true;
}

TokenAssignment ThemeEditModel::pendingAssignment() const
{
    if (pending && selectionMode == Mode::token)
        return pendingToken;
    if (! hasSelectedToken())
        return {};
    return themeRegistry().assignmentFor (tokenId);
}

juce::Colour ThemeEditModel::pendingSwatchColour() const
{
    if (selectedSlot() < 0)
        return {};
    if (pending)
        return pendingColour;

    auto slot = themeRegistry().palette().slots[(std::size_t) slotIndex];
    const auto* shade = shadeOf (slot, variant);
    return shade != nullptr ? *shade : juce::Colour();
}

bool ThemeEditModel::savePendingEdit()
{
    const bool selectionHolds = (selectionMode == Mode::slot && isValidSlot (slotIndex))
                                || (selectionMode == Mode::token && ! tokenId.empty());
    if (! pending || ! selectionHolds)
        return false;

    // The snapshot from before the first preview edit becomes the undo entry, so one undo takes
    // back the whole preview; pushing it also empties the redo stack.
    pushUndoSnapshotOf (preEdit);
    pending = false;
    pendingToken = {};
    dirty = true;

    status = selectionMode == Mode::slot ? "Saved palette slot " + juce::String (slotIndex)
                                         : "Saved assignment: " + juce::String (tokenId);
    emit (refreshStatus | updateDetail | updateHistory | repaintTree | notifyEdited);
    return true;
}

bool ThemeEditModel::revert (bool announce)
{
    if (! pending)
        return false;

    // The whole definition is put back, palette and assignments alike, whichever kind of edit was
    // open.
    themeRegistry().setTheme (preEdit);
    pending = false;
    pendingToken = {};

    // Silent reverts leave announcing to the caller, such as a selection change that emits its own
    // updates.
    if (announce)
    {
        status = "Reverted preview";
        emit (refreshStatus | applyColours | updateDetail | repaintTree | updateHistory | notifyEdited);
    }
    return true;
}

void ThemeEditModel::dropPendingEdit (bool restore)
{
    if (! pending)
        return;
    if (restore)
    {
        revert (false);
        return;
    }
    // Without restore the registry keeps the previewed state and only the preview bookkeeping is
    // cleared.
    pending = false;
    pendingToken = {};
}

void ThemeEditModel::commitPendingSilently()
{
    if (! pending)
        return;
    // Same history step as savePendingEdit, but status and dirty flag stay as the caller leaves
    // them.
    pushUndoSnapshotOf (preEdit);
    pending = false;
    pendingToken = {};
}

//==============================================================================
void ThemeEditModel::pushBounded (std::deque<ThemeDefinition>& stack, const ThemeDefinition& definition)
{
    stack.push_back (definition);
    // Oldest entries drop first: a 65th push removes the oldest, keeping 64.
    while (stack.size() > kMaxHistory)
        stack.pop_front();
}

void ThemeEditModel::pushUndoSnapshotOf (const ThemeDefinition& definition)
{
    pushBounded (undoStack, definition);
    redoStack.clear();
    emit (updateHistory);
}

void ThemeEditModel::pushUndoSnapshot()
{
    pushUndoSnapshotOf (themeRegistry().theme());
}

bool ThemeEditModel::undo()
{
    // An open preview is taken back as an undo of its own, without touching either stack.
    if (revert (true))
        return true;
    if (undoStack.empty())
        return false;

    // The current definition goes onto redo before the older one replaces it, so Redo can return
    // to it.
    pushBounded (redoStack, themeRegistry().theme());
    auto previous = std::move (undoStack.back());
    undoStack.pop_back();
    themeRegistry().setTheme (previous);

    // Dirty stays set even when undo reaches the last saved state; the flag does not compare
    // definitions.
    dirty = true;
    status = "Undo";
    emit (refreshStatus | applyColours | updateHeader | updateDetail | updateHistory | repaintTree | notifyEdited);
    return true;
}

bool ThemeEditModel::redo()
{
    // Any open preview is dropped first; unlike undo, redo then goes on to apply the next step.
    revert (true);
    if (redoStack.empty())
        return false;

    pushBounded (undoStack, themeRegistry().theme());
    auto next = std::move (redoStack.back());
    redoStack.pop_back();
    themeRegistry().setTheme (next);

    dirty = true;
    status = "Redo";
    emit (refreshStatus | applyColours | updateHeader | updateDetail | updateHistory | repaintTree | notifyEdited);
    return true;
}

void ThemeEditModel::clearHistory()
{
    undoStack.clear();
    redoStack.clear();
    emit (updateHistory);
}

void ThemeEditModel::retagHistory (const std::string& id, const std::string& name)
{
    // Both stacks are retagged, so neither an undo nor a redo brings back the old id or name.
    for (auto* stack : { &undoStack, &redoStack })
        for (auto& definition : *stack)
        {
            definition.id = id;
            definition.name = name;
        }
}

//==============================================================================
void ThemeEditModel::setStatus (const juce::String& text)
{
    status = text;
    emit (refreshStatus);
}

juce::String ThemeEditModel::statusLine() const
{
    // For example, status "Saved" with 2 warnings reads "Saved - warnings: 2"; an empty status
    // with no warnings reads "Ready".
    const auto warnings = themeRegistry().theme().warnings.size();
    auto line = status;
    if (warnings > 0)
        line = (line.isEmpty() ? juce::String() : line + " - ") + "warnings: " + juce::String ((int) warnings);
    return line.isEmpty() ? juce::String ("Ready") : line;
}

void ThemeEditModel::refreshFromRegistry()
{
    // The preview is closed without restoring preEdit: the registry's new content is taken as it
    // stands.
    pending = false;
    pendingToken = {};
    // A token missing from the new catalogue is deselected; the mode can stay token, but
    // hasSelectedToken then fails.
    if (! tokenId.empty() && ! findToken (tokenId))
        tokenId.clear();

    // Every view refresh except syncTree and notifyEdited; callers such as the theme commands emit
    // notifyEdited themselves.
    emit (rebuildCombo | applyColours | rebuildTree | updateHeader | updateDetail | updateHistory | updateThemeButtons
          | refreshStatus);
}

} // namespace mup::ui
