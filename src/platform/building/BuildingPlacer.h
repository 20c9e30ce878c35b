#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/Camera.h"

namespace platform::building {

enum class BuildMode { None, Placement, Destruction, Edition };

// Marks a placed building part, so that it can be removed or moved again.
class PlacedPart : public Component {
public:
    std::string partName;
};

// Places building parts where the camera's centre ray meets a surface. In placement mode a preview of
// the selected part (its shape only) follows the aim; the build action places a copy there when the
// place is free. Destruction removes and edition picks up the placed part under the aim.
class BuildingPlacer : public Component {
public:
    static constexpr float kTouchTolerance = 0.02f;  // touching a neighbour is not overlapping it

    Ref<Camera> camera;  // the main camera when empty
    float maxDistance = 10.0f;
    uint32_t surfaceLayers = kDefaultRaycastLayers;

    // Raised with each part placed by this placer.
    EventList<GameObject*>& Placed() { return placed_; }

    void SelectPart(const std::string& partName);
    const std::string& SelectedPart() const { return selectedPart_; }
    BuildMode Mode() const { return mode_; }
    // Switches mode; clearPreview removes the current preview, so the next one shows the selection.
    void ChangeMode(BuildMode mode, bool clearPreview);

    GameObject* Preview() const { return preview_.Get(); }
    bool CanPlace() const { return canPlace_; }
    // Places the selected part at the preview; nullptr when nothing is aimed or the place is not free.
    // `confirm`, when given, runs once the place is found free and just before the part is made (a
    // cost is paid there); false places nothing.
    GameObject* PlaceCurrentPreview(const std::function<bool()>& confirm = {});
    // Removes the placed part under the aim; false when there is none.
    bool RemoveAimed();
    // Picks the placed part under the aim up again: it is removed and selected for placing.
    bool EditAimed();

    void Update() override;
    void OnDisable() override;

private:
    Camera* AimCamera() const;
    bool Aim(RaycastHit& hit) const;
    PlacedPart* AimedPart() const;
    void ClearPreview();
    void UpdatePreview();
    bool PlaceIsFree(const GameObject& preview) const;

    std::string selectedPart_;
    BuildMode mode_ = BuildMode::None;
    Ref<GameObject> preview_;
    std::string previewPart_;
    bool canPlace_ = false;
    EventList<GameObject*> placed_;
};

}  // namespace platform::building
