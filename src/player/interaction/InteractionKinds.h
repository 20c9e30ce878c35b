#pragma once

#include <cstdint>

namespace platform {
class GameObject;
}

// The kinds of objects the interaction component treats apart when it aims at or touches them:
// robots and NPCs get no highlight, enemies are shot rather than used with the key, and stations,
// resources, furnaces, buildings, enemies and turrets are never picked up by contact. Each of those
// game types derives from InteractionKindOf<its kind>, so this component needs none of their headers.
enum class InteractionKind : uint32_t {
    Robot,            // the companion robot
    Npc,              // a quest-giving NPC
    Resource,         // a minable resource
    CraftingStation,  // a placed crafting station
    Furnace,
    Building,  // a placed building
    Enemy,     // a networked enemy
    Turret,
};

class IInteractionKind {
public:
    virtual ~IInteractionKind() = default;
    virtual InteractionKind Kind() const = 0;
};

template <InteractionKind K>
class InteractionKindOf : public IInteractionKind {
public:
    static constexpr InteractionKind kKind = K;
    InteractionKind Kind() const override { return K; }
};

// The kinds of the components on one object, as bits; read once per object and test many times.
class KindSet {
public:
    static KindSet Of(const platform::GameObject& go);
    bool Has(InteractionKind kind) const { return (bits_ & Bit(kind)) != 0; }

private:
    static uint32_t Bit(InteractionKind kind) { return 1u << static_cast<uint32_t>(kind); }
    uint32_t bits_ = 0;
};
