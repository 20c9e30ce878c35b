/*
 * Turns mining hits and timer ticks into dropped items. A hit goes through Interact, which asks
 * MiningPower what it takes, lowers health and calls EjectMaterial once or more when health falls
 * below zero; Update calls EjectMaterial too, without a player. EjectMaterial counts down a finite
 * resource and hands over to OnResourceFinished when the count drops below zero. From then on
 * isFinished blocks hits and ejections until Update has run the respawn timer and calls Respawn.
 * Start must run first, since it stores the health and amount that later resets go back to.
 */
#include "items/mining/Resource.h"

#include <cmath>

#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "items/mining/GlobalResourcesMined.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "player/interaction/TestCharacterController.h"

using namespace platform;

void Resource::Start() {
    Item1::Start();
    initialAmount = currentAmount = amountResource;
    if (transform().ChildCount() > 0) {
        visual = &transform().Children().front()->gameObject();
    } else {
        Debug::LogError("The resource '" + gameObject().GetName() +
                        "' has no visual child to hide when it runs out.");
    }
    col = GetComponent<Collider>();
    initialHealth = health;
}

// What one hit takes; false when this miner cannot mine it now.
bool Resource::MiningPower(GameObject& go, float& power) const {
    // power is written only on the paths that return true; without a tool requirement a hit takes
    // 1.
    if (!needsToolToBeMined) {
        power = 1.0f;
        return true;
    }
    if (!toolNeeded) {
        Debug::LogError("No tool found. You need to add a [toolNeeded] to " + gameObject().GetName());
        return false;
    }
    const auto* miner = go.GetComponent<TestCharacterController>();
    const Inventory1* equipment = miner ? miner->otherInventory.Get() : nullptr;
    if (!equipment) {
        Debug::LogError("'" + go.GetName() + "' has no equipment to mine '" + gameObject().GetName() +
                        "' with.");
        return false;
    }
    // The tool is read from the first slot of the miner's otherInventory, whatever slot is
    // selected elsewhere. An empty slot refuses the hit without a log line.
    const InventorySlot1* hand = equipment->slots.empty() ? nullptr : equipment->slots.front().Get();
    const Item1* tool = hand ? hand->item.Get() : nullptr;
    if (!tool) return false;
    const auto* stats = tool->GetComponent<ToolStats>();
    if (!stats) {
        Debug::LogError("No tool found. You need to add a TOOLSTATS script to " + gameObject().GetName());
        return false;
    }
    if (stats->tooltype != toolTypeNeeded) {
        Debug::Log("You don't have the correct tool on your inventory");
        return false;
    }
    power = stats->currentStats.miningSpeed;
    return true;
}

void Resource::Interact(GameObject& go) {
    if (isFinished) return;
    float power = 0.0f;
    if (!MiningPower(go, power)) return;
    health -= power;
    if (!hitVFX.empty()) {
        if (GameObject* effect = world().Instantiate(hitVFX, transform().GetPosition())) {
            world().Destroy(effect, kHitEffectSeconds);
        }
    }
    // Health at exactly 0 waits for the next hit; below it, one ejection per unit of overshoot, until
    // the resource is finished.
    if (health >= 0.0f) return;
    // With health 1 and power 3.5, health falls to -2.5, the overshoot is 2.5 and ceil gives 3
    // ejections; an overshoot of 1 or less gives one. The cap is tested before the cast because an
    // infinite float has no int value.
    const float overshoot = std::fabs(health);
    int ejections = 1;
    if (overshoot > static_cast<float>(kMaxEjectionsPerHit)) {  // also an endless overshoot
        Debug::LogWarning("A hit on '" + gameObject().GetName() + "' took more health than " +
                          std::to_string(kMaxEjectionsPerHit) + " ejections; it ejects " +
                          std::to_string(kMaxEjectionsPerHit) + ".");
        ejections = kMaxEjectionsPerHit;
    } else if (overshoot > 1.0f) {
        ejections = static_cast<int>(std::ceil(overshoot));
    }
    // The loop stops as soon as an ejection finishes the resource: with currentAmount 1 and 5
    // ejections due, the first leaves 0, the second reaches -1 and the other three are dropped.
    for (int i = 0; i < ejections && !isFinished; ++i) EjectMaterial(&go);
    // Overshoot is not carried over. The reset also happens on the finishing hit, so a respawned
    // resource starts at full health although Respawn does not touch it.
    health = initialHealth;
}

void Resource::EjectMaterial(GameObject* player) {
    if (isFinished) return;
    if (isFinite) {
        --currentAmount;
        if (currentAmount < 0) OnResourceFinished(player);
    }
    // Comes before the ejectOnDepleted return, so a kind is recorded even by an ejection that
    // drops nothing. The finishing ejection gets here as well and, without ejectOnDepleted, still
    // drops its normal set.
    if (GlobalResourcesMined* registry = GlobalResourcesMined::Instance())
        registry->UnlockResourceRobot(*this);
    if (ejectOnDepleted) return;
    DropCopy(material, player);
    for (const std::string& other : otherMaterials) DropCopy(other, player);
}

void Resource::OnResourceFinished(GameObject* player) {
    if (ejectOnDepleted) {
        const int drops = world().GetRandom().RangeInclusive(1, 4);
        for (int i = 0; i < drops; ++i) DropCopy(material, player);
    }
    if (GameObject* shown = visual.Get()) shown->SetActive(false);
    if (Collider* collider = col.Get()) collider->SetEnabled(false);
    if (!canRespawn) world().Destroy(&gameObject());
    // Destroy takes effect at the end of the frame, so this object can still be used here and by
    // the caller. The flag stops further ejections within the same hit.
    isFinished = true;
}

void Resource::Respawn() {
    if (GameObject* shown = visual.Get()) shown->SetActive(true);
    if (Collider* collider = col.Get()) collider->SetEnabled(true);
    currentAmount = initialAmount;
}

void Resource::Update() {
    const float dt = world().DeltaTime();
    if (isFinished) {
        respawnTimer += dt;
        // respawnTimer grows only while finished and is zeroed here, so the next depletion waits
        // the full time. Respawn restores the look, collider and amount; the flag is cleared here.
        if (respawnTimer > respawnTime) {
            respawnTimer = 0.0f;
            isFinished = false;
            Respawn();
        }
    }
    if (ejectsMaterialAutomatically && !isFinished) {  // hidden, it waits to stand again
        ejectTimer += dt;
        if (ejectTimer > ejectMaterialAutomaticallyTime) {
            // Time beyond the interval is discarded, so a long frame gives one ejection, not
            // several. With no player, the drops stay where they land.
            ejectTimer = 0.0f;
            EjectMaterial(nullptr);
        }
    }
}

void Resource::DropCopy(const std::string& templateName, GameObject* player) {
    Random& random = world().GetRandom();
    const float x = random.Range(-kDropSpread, kDropSpread);
    const float z = random.Range(-kDropSpread, kDropSpread);
    const glm::vec3 at = transform().GetPosition() + glm::vec3(x, 2.0f, z);
    GameObject* drop = world().Instantiate(templateName, at);
    if (!drop) {
        Debug::LogError("The resource '" + gameObject().GetName() + "' could not drop '" + templateName +
                        "'.");
        return;
    }
    if (!player) return;
    // The drop exists already; a player without this component just gets no entry in flyToMeItems.
    if (auto* miner = player->GetComponent<TestCharacterController>())
        miner->flyToMeItems.emplace_back(&drop->transform());
}
