#pragma once

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/render/Color.h"

namespace platform {
class GameObject;
class World;
}  // namespace platform

namespace content {

// What a scene places, as data (resources/Layouts/<scene>.json): solid blocks of the level, water
// volumes, extra enemy spawn points, and copies of templates at their transforms.
struct SceneLayout {
    static constexpr const char* kResourceType = "SceneLayout";

    struct Block {
        std::string name;
        glm::vec3 at{0.0f};
        glm::vec3 size{1.0f};
        platform::Color color{1.0f};
        bool ground = false;  // on the ground layer: stood on, and kept out of by the camera
        bool floor = false;   // drawn as a flat floor on its top face instead of a box
    };
    struct Water {
        std::string name;
        glm::vec3 at{0.0f};
        glm::vec3 size{1.0f};
    };
    struct Placement {
        std::string templateName;
        glm::vec3 at{0.0f};
        float yaw = 0.0f;
        bool local = false;      // this device's own copy: its pickup hides it here only
        bool sceneView = false;  // one object for the room: its pickup hides it on every device
        bool saving = false;     // recorded by the world snapshot
    };

    std::vector<Block> blocks;
    std::vector<Water> water;
    std::vector<glm::vec3> enemySpawns;
    std::vector<Placement> placements;

    static std::optional<SceneLayout> FromJson(const nlohmann::json& json, platform::Log& log);
};

// What building a layout made.
struct BuiltLayout {
    std::vector<platform::GameObject*> objects;  // every object made, blocks and water first
    std::vector<glm::vec3> enemySpawns;
};

// Builds the layout of `path` ("Layouts/MainSceneTest") into the World's scene being built, at its
// root. Scene view ids are handed out from `firstSceneViewId` in layout order, the same on every device.
BuiltLayout BuildLayout(platform::World& world, const std::string& path, int firstSceneViewId = 1);

}  // namespace content
