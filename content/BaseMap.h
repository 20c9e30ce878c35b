#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace content {

inline constexpr const char* kGameSceneLayout = "Layouts/MainSceneTest";

// The objects the base's layout made (its ground, walls, water and placements), as the scene holds
// them at its root.
class BaseObjects : public platform::Component {
public:
    std::vector<platform::Ref<platform::GameObject>> objects;
};

// Registers the templates of the base: the catalogue's items, resources and buildings, the building
// parts, the robot and the NPCs.
void RegisterBaseTemplates(platform::World& world);

// Builds the base beside the arena into the scene being built: the layout's ground, walls, water,
// buildings, robot, NPCs and resources; the scene's registry of mined resources, tech tree, world
// snapshot, toast and render-scale controller. Answers the layout's extra enemy spawn points.
std::vector<glm::vec3> BuildBaseMap(platform::World& world);

// The catalogue's item templates for the scene's item catalogue.
std::vector<std::string> CatalogueItemTemplates(platform::World& world);

}  // namespace content
