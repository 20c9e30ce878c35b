#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/render/Color.h"
#include "platform/render/PrimitiveMeshes.h"

namespace platform {
class GameObject;
class Text;
class Transform;
class World;
}  // namespace platform

namespace content {

// Templates the game scene and its room objects are made from.
inline constexpr const char* kDirectorTemplate = "WaveSpawner";
inline constexpr const char* kEnemyTemplate = "Enemy";
inline constexpr const char* kBossTemplate = "Wave5Boss";
inline constexpr const char* kMonsterTemplate = "BigMonster";
inline constexpr const char* kGunBoxTemplate = "RandomGunBox";
inline constexpr const char* kHitEffectTemplate = "HitEffect";
// Authored with the player character, not here; the scene and the shops name them.
inline constexpr const char* kPlayerTemplate = "Player";
inline constexpr const char* kStarterGunTemplate = "StarterGun";

// A gun the racks sell and the box rolls. Its network template is "Gun<id>" (authored with the player
// character, whose hand holds a model of the same id); the box shows "Gun<id>Display".
struct ShopGun {
    int id;
    int price;    // on its rack
    platform::Color color;  // of its rack and its display
};
const std::vector<ShopGun>& ShopGuns();
std::string GunTemplateName(int id);
std::string GunDisplayTemplateName(int id);

// What the enemy kinds differ in, besides their numbers.
inline constexpr int kEnemyHealth = 100;
inline constexpr int kBossHealth = 600;
inline constexpr int kMonsterHealth = 2500;

// The box price and the price of each power-up rack.
inline constexpr int kGunBoxPrice = 950;
inline constexpr int kPowerUpPrice = 1500;

// A stand-in shape: a primitive mesh with its own coloured material, under `parent` (or at the root).
platform::GameObject* AddShape(platform::World& world, const std::string& name, platform::PrimitiveType type,
                               platform::Transform* parent, glm::vec3 localPosition, glm::vec3 scale, platform::Color color);

// A shop's price panel: a small canvas, hidden by its shop until the local player steps in. The shop
// writes its keys, or why it sold nothing, on the hint line.
struct PricePanel {
    platform::GameObject* panel;
    platform::Text* text;
    platform::Text* hint;
};
PricePanel MakePricePanel(platform::World& world, platform::Transform* parent, const std::string& name);

// Registers the director, the enemy kinds, the gun box with its gun displays and the hit effect with
// this World.
void RegisterWorldTemplates(platform::World& world);

}  // namespace content
