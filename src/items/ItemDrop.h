#pragma once

#include <glm/vec3.hpp>

namespace platform {
class GameObject;
class World;
}  // namespace platform

class Item1;

// Tools and turrets are dropped for the whole room; everything else only on this client.
bool DropsForTheRoom(const Item1& item);

// A new object in the world for `units` of `dropped` (the item a slot refers to): a copy of its
// catalogue template at `at`, unrotated, worth `units`, with the dropped item's tool level, drink level
// and turret health. With `forRoom` it is made for every client of the room. nullptr (logged) when the
// item cannot be made again.
platform::GameObject* DropCopyOf(platform::World& world, const Item1& dropped, int units, const glm::vec3& at,
                                 bool forRoom);

// Where carried copies wait, hidden, out of the play area.
inline constexpr glm::vec3 kCarriedParking{100.0f, 100.0f, 100.0f};

// A hidden copy of `item`, on this client only, made from the template `item` was made from and
// holding what it holds (its units, tool level, drink level and turret health): what a hotbar carries
// in place of an object of the room. nullptr (logged) when the template cannot be made.
platform::GameObject* CarriedCopyOf(platform::World& world, const Item1& item);
