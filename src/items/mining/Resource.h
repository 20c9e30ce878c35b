#pragma once

#include <string>
#include <vector>

#include "items/Item1.h"
#include "items/ToolStats.h"
#include "platform/physics/Collider.h"
#include "player/interaction/InteractionKinds.h"

// A tree, rock or ore vein standing in the world. Each mining hit takes health; health below zero
// ejects drops that fly to the miner. A finite resource runs out, hides, and comes back after a
// while or is gone for good; some eject drops by themselves on a timer. Mining is local to the
// client that mines.
class Resource : public Item1, public InteractionKindOf<InteractionKind::Resource> {
public:
    static constexpr float kDropSpread = 1.3f;  // drops land this far around the resource, 2 above it
    static constexpr float kHitEffectSeconds = 3.0f;
    // One hit never ejects more than this, whatever the tool's mining speed.
    static constexpr int kMaxEjectionsPerHit = 32;

    std::string material;                     // template of the main drop
    std::vector<std::string> otherMaterials;  // one of each per ejection
    bool isFinite = false;
    int amountResource = 0;  // ejections before the one that finishes it
    bool canRespawn = false;
    float respawnTime = 0.0f;
    bool ejectsMaterialAutomatically = false;
    float ejectMaterialAutomaticallyTime = 0.0f;
    bool needsToolToBeMined = false;
    bool ejectOnDepleted = false;     // drops only when finished, 1 to 4 of `material`
    platform::Ref<Item1> toolNeeded;  // must be set when a tool is needed; only its presence counts
    float health = 1.0f;
    float initialHealth = 1.0f;
    bool isFinished = false;
    float respawnTimer = 0.0f;
    float ejectTimer = 0.0f;
    int initialAmount = 0;
    int currentAmount = 0;                       // ejections left; below 0 once finished
    std::string hitVFX;                          // effect template shown at each hit, or empty
    platform::Ref<platform::GameObject> visual;  // the first child: what is shown
    platform::Ref<platform::Collider> col;
    ToolStats::ToolType toolTypeNeeded = ToolStats::ToolType::pickaxe;

    void Start() override;
    void Update() override;
    // One mining hit by `go`, the object carrying the miner's interaction component. A finished
    // resource takes no hits until it stands again.
    void Interact(platform::GameObject& go) override;
    // One ejection; drops fly to `player` when given. A finished resource ejects nothing.
    void EjectMaterial(platform::GameObject* player);
    void OnResourceFinished(platform::GameObject* player);
    void Respawn();

private:
    bool MiningPower(platform::GameObject& go, float& power) const;
    void DropCopy(const std::string& templateName, platform::GameObject* player);
};
