#pragma once

// What the player needs of the HUD's item description panel: whether a building part is being placed
// (the aim highlight is off meanwhile) and hiding the panel when the crafting menu closes. The
// scene's panel singleton implements this.
class IItemDescriptionPanel {
public:
    virtual ~IItemDescriptionPanel() = default;
    virtual bool IsBuilding() const = 0;
    virtual void HideUI() = 0;
};
