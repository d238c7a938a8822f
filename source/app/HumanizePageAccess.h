// The settings undo's view of a Humanize tab that has a strum card (`strumCard` with its public
// `settings` and `setSettings`), a velocity card (`velocityCard` with `centre`, `range`,
// `bassVelocity` and their silent setters) and the tab's strum hook `onStrumSettingsChanged`.
#pragma once

#include "app/SettingsUndo.h"

namespace mup::ui
{

template <typename Pane>
class HumanizePageAccess final : public HumanizeAccess
{
public:
    explicit HumanizePageAccess (Pane& humanizePane)
        : pane (humanizePane)
    {
    }

    mup::StrumSettings strumSettings() const override { return pane.strumCard.settings; }

    void restoreStrumSettings (const mup::StrumSettings& settings) override
    {
        pane.strumCard.setSettings (settings);
        // The scheduler and the preferences follow what the card now holds.
        if (pane.onStrumSettingsChanged)
            pane.onStrumSettingsChanged (pane.strumCard.settings);
    }

    int velocityCentre() const override { return pane.velocityCard.centre; }
    int velocityRange() const override { return pane.velocityCard.range; }
    std::optional<int> bassVelocity() const override { return pane.velocityCard.bassVelocity; }
    void setVelocityCentre (int centre) override { pane.velocityCard.setVelocityCenter (centre); }
    void setVelocityRange (int range) override { pane.velocityCard.setVelocityRange (range); }
    void setBassVelocity (std::optional<int> velocity) override { pane.velocityCard.setBassVelocityConstant (velocity); }

private:
    Pane& pane;
};

} // namespace mup::ui
