#pragma once

#include <glm/vec2.hpp>

namespace platform {
class GameObject;
class World;
}  // namespace platform

namespace content {

// The store card template ("StoreCard").
void RegisterStoreTemplates(platform::World& world);

// A "Store" button on `canvas` at `at`, and the store window it opens: a boosts tab with one card
// per boost pack and the counts left, and a supporters tab with the tier buttons and the
// subscription status.
void AddStoreWindow(platform::GameObject& canvas, glm::vec2 at);

}  // namespace content
