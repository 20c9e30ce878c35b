#pragma once

#include <array>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Graphic.h"

class InventorySlot1;
class Item1;
class Seed;
class TestCharacterController;

// A farm plot, beside its Building: seeds in its three seed slots grow while the plot has water, each
// growing seed drinking from the water bar, and show a plant model per growth step. A grown plant is
// harvested by picking its model up; then the slot's next seed starts. A full bucket in the water slot
// is emptied into the bar. Its robot seats only put robots aside. Local to this client.
class FarmingBuilding : public platform::Component {
public:
    static constexpr int kPlots = 3;
    static constexpr int kSeats = 3;
    static constexpr float kPlantHeight = 0.25f;  // a plant model stands this far above its position

    platform::Ref<Item1> water;  // the bucket item; its id identifies water
    platform::Ref<InventorySlot1> waterSlot;
    std::vector<platform::Ref<InventorySlot1>> seedSlots;
    platform::Ref<platform::Image> waterBar;
    std::vector<platform::Ref<platform::Image>> seedGrowBars;
    float waterGrowPerBucket = 0.3f;
    std::vector<platform::Ref<platform::Transform>> plantPositions;
    platform::Ref<TestCharacterController> player;  // this device's own character's interaction component
    std::array<platform::Ref<platform::GameObject>, kPlots> plantsGrown;
    std::array<bool, kPlots> isGrown{};
    std::array<platform::Ref<platform::GameObject>, kSeats> assignedRobots;
    std::array<bool, kSeats> isAssigned{};
    std::array<platform::Ref<platform::Text>, kSeats> assignedTexts;

    void Awake() override;
    void Start() override;
    void Update() override;

    // One frame of growth, harvest and watering.
    void Grow();
    // A seat button: seats the player's assigned robot, or frees a taken seat.
    void Assign(int id);

private:
    TestCharacterController* LocalPlayer();
    void GrowPlot(int i, InventorySlot1& slot, platform::Image& bar, const Seed& seed, float dt);
    void ShowGrowthStep(int i, const Seed& seed, float growth);
    void Harvest();
    void Water();
    void SeatRobot(int id, TestCharacterController& owner);
    void FreeSeat(int id);

    std::array<int, kPlots> plantSteps_{};  // the growth step each plant model shows
};
