/*
 * Runs the plot's growth frame by frame, with the UI bars themselves as its store: the fill of a
 * seed's bar is its growth, and the fill of waterBar is the water left. Update calls Grow, which
 * takes the planted slots through GrowPlot and ShowGrowthStep, then lets Harvest free picked plots
 * and Water refill the bar. GrowPlot sets isGrown and Harvest clears it, and in between the full
 * bar blocks its slot. The seat buttons enter through Assign, which touches none of the growth
 * state.
 */
#include "base/farm/FarmingBuilding.h"

#include <algorithm>
#include <cmath>

#include "base/robot/AICharacters.h"
#include "items/Consumable1.h"
#include "items/InventorySlot1.h"
#include "items/Item1.h"
#include "items/Seed.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/net/client/LocalObjects.h"
#include "player/interaction/TestCharacterController.h"

using namespace platform;

void FarmingBuilding::Awake() { RegisterMethod("Assign", &FarmingBuilding::Assign); }

void FarmingBuilding::Start() {
    LocalPlayer();
    // plantsGrown and isGrown are cleared together, because Harvest takes a set flag without a
    // plant for a picked plot and empties its bar.
    for (auto& plant : plantsGrown) plant.Reset();
    isGrown.fill(false);
    for (auto& robot : assignedRobots) robot.Reset();
}

void FarmingBuilding::Update() { Grow(); }

TestCharacterController* FarmingBuilding::LocalPlayer() {
    // A plot placed before this device's character spawned finds it once it is there.
    if (!player) {
        GameObject* own = net::FindLocalWithTag(world(), "Player");
        player = own ? own->GetComponentInChildren<TestCharacterController>(true) : nullptr;
    }
    return player.Get();
}

void FarmingBuilding::Grow() {
    const float dt = world().DeltaTime();
    Image* waterLevel = waterBar.Get();
    if (waterLevel && waterLevel->GetFillAmount() > 0.0f) {
        // The lists may be shorter than kPlots, and the kPlots cap keeps i inside the fixed arrays
        // that GrowPlot indexes.
        const size_t plots = std::min({seedSlots.size(), seedGrowBars.size(), static_cast<size_t>(kPlots)});
        for (size_t i = 0; i < plots; ++i) {
            InventorySlot1* slot = seedSlots[i].Get();
            Image* bar = seedGrowBars[i].Get();
            const Seed* seed = slot && slot->item ? slot->item->GetComponent<Seed>() : nullptr;
            if (!seed || !bar || bar->GetFillAmount() >= 1.0f) continue;
            GrowPlot(static_cast<int>(i), *slot, *bar, *seed, dt);
            // Every growing seed drinks on its own.
            if (waterLevel->GetFillAmount() > 0.0f)
                waterLevel->SetFillAmount(waterLevel->GetFillAmount() - seed->waterUsageRate * dt);
        }
    }
    // Outside the water test, so that a dry plot can still be harvested and refilled.
    Harvest();
    Water();
}

void FarmingBuilding::GrowPlot(int i, InventorySlot1& slot, Image& bar, const Seed& seed, float dt) {
    bar.SetFillAmount(bar.GetFillAmount() + seed.growSpeed * dt);
    const float growth = bar.GetFillAmount();
    ShowGrowthStep(i, seed, growth);
    if (growth >= 1.0f) {
        // The full bar keeps Grow off this slot, so further seeds in it wait until Harvest has
        // emptied the bar.
        isGrown[static_cast<size_t>(i)] = true;
        slot.RemoveOne();
        Debug::Log("CanCollect");
    }
}

void FarmingBuilding::ShowGrowthStep(int i, const Seed& seed, float growth) {
    const auto plot = static_cast<size_t>(i);
    const int steps = static_cast<int>(seed.plantGrowSteps.size());
    if (steps == 0) return;  // a seed without models grows unseen
    // With four models, growth 0.5 gives floor(1.5) = 1 and only growth 1.0 reaches step 3; the
    // clamp holds growth past 1 at the last model.
    const int step =
        std::clamp(static_cast<int>(std::floor(growth * static_cast<float>(steps - 1))), 0, steps - 1);
    // The remembered step counts only while a model stands, which is why Harvest can leave
    // plantSteps_ as it is.
    if (plantsGrown[plot] && plantSteps_[plot] == step) return;
    Transform* at = plot < plantPositions.size() ? plantPositions[plot].Get() : nullptr;
    const GameObject* model = seed.plantGrowSteps[static_cast<size_t>(step)].Get();
    if (!at || !model) {
        Debug::LogError("The farm plot '" + gameObject().GetName() +
                        "' has no plant position or model for plot " + std::to_string(i) + ".");
        return;
    }
    if (GameObject* old = plantsGrown[plot].Get()) world().Destroy(old);
    plantsGrown[plot] = world().Instantiate(*model, at->GetPosition() + glm::vec3(0.0f, kPlantHeight, 0.0f),
                                            glm::quat(1, 0, 0, 0));
    plantSteps_[plot] = step;
}

// A grown plant whose model was picked up (or went away) frees its plot.
void FarmingBuilding::Harvest() {
    for (size_t i = 0; i < static_cast<size_t>(kPlots); ++i) {
        if (!isGrown[i]) continue;
        GameObject* plant = plantsGrown[i].Get();
        // A hidden model counts as picked up, just like one that is gone.
        if (plant && plant->activeSelf()) continue;
        if (i < seedGrowBars.size()) {
            if (Image* bar = seedGrowBars[i].Get()) bar->SetFillAmount(0.0f);
        }
        isGrown[i] = false;
        plantsGrown[i].Reset();
    }
}

void FarmingBuilding::Water() {
    InventorySlot1* slot = waterSlot.Get();
    Item1* bucket = slot ? slot->item.Get() : nullptr;
    const Item1* waterKind = water.Get();
    if (!bucket || !waterKind || bucket->id != waterKind->id) return;
    auto* drink = bucket->GetComponent<Consumable1>();
    // canConsume is cleared below, which keeps the same bucket from being poured again next frame.
    if (!drink || !drink->canConsume) return;
    Debug::Log("YEYEYE");
    // Emptied at once: the bucket shows its last, empty icon.
    drink->currentConsumedLevel = static_cast<int>(drink->icons.size());
    drink->ConsumeDrink();
    drink->canConsume = false;
    // Redrawn without adding a unit: the slot keeps its one bucket.
    slot->UpdateUI();
    if (Image* bar = waterBar.Get()) bar->SetFillAmount(bar->GetFillAmount() + waterGrowPerBucket);
}

void FarmingBuilding::Assign(int id) {
    Debug::Log("Assign");
    if (id < 0 || id >= kSeats) {
        Debug::LogError("The farm plot '" + gameObject().GetName() + "' has no seat " + std::to_string(id) +
                        ".");
        return;
    }
    TestCharacterController* owner = LocalPlayer();
    const auto seat = static_cast<size_t>(id);
    // A press on a taken seat frees it even while the player has a robot assigned; a free seat
    // with no robot to put there stays as it is.
    if (owner && owner->assignedRobot && !isAssigned[seat]) {
        SeatRobot(id, *owner);
    } else if (isAssigned[seat]) {
        FreeSeat(id);
    }
}

void FarmingBuilding::SeatRobot(int id, TestCharacterController& owner) {
    const auto seat = static_cast<size_t>(id);
    auto* robot = dynamic_cast<AICharacters*>(owner.assignedRobot.Get());
    if (!robot) {
        Debug::LogError("'" + owner.assignedRobot->gameObject().GetName() + "' is no robot to seat.");
        return;
    }
    // The seat belongs to this plot, whose building is the object the plot sits on.
    robot->SitAt(transform());
    isAssigned[seat] = true;
    if (Text* label = assignedTexts[seat].Get()) label->text = gameObject().GetName();
    assignedRobots[seat] = &robot->gameObject();
    // Without this the next free seat would take the same robot again.
    owner.assignedRobot.Reset();
}

void FarmingBuilding::FreeSeat(int id) {
    const auto seat = static_cast<size_t>(id);
    isAssigned[seat] = false;
    if (Text* label = assignedTexts[seat].Get()) label->text.assign("Assign");
    // The robot reappears where SitAt placed it, still stopped; the player's assignedRobot is not
    // restored.
    if (GameObject* robot = assignedRobots[seat].Get()) robot->SetActive(true);
    assignedRobots[seat].Reset();
}
