#pragma once

#include <glm/vec3.hpp>
#include <vector>

#include "platform/core/Object.h"

namespace platform {
class World;
}

class Inventory1;
class InventorySlot1;

// Moves everything `from` holds into the building that replaces its own, so that nothing is destroyed
// with the old building: slot i into slot i of `to` where that one is empty, the rest first-fit into
// `to`, then into `player`'s inventory (when someone uses the building), and what still finds no room
// is dropped at `dropAt`.
void MoveIntoReplacement(platform::World& world, const std::vector<platform::Ref<InventorySlot1>>& from,
                         const std::vector<platform::Ref<InventorySlot1>>& to, Inventory1* player,
                         const glm::vec3& dropAt);
