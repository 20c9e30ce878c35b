#pragma once

#include <array>
#include <string>
#include <vector>

#include "items/crafting/IResearch.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/PerWorld.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

class Item1;
class TechTreeButton;
class TestCharacterController;

// The scene's research tree. Nodes not researched yet hide their item's recipe at every crafting
// station. Up to three nodes wait in the queue; the head advances while the local player has the
// tree open at a research building or while a robot sits in one of the three research seats.
class TechTree : public platform::Component, public IResearch {
public:
    static constexpr int kSeats = 3;
    static constexpr size_t kQueueLength = 3;

    static TechTree* Instance();

    std::vector<platform::Ref<TechTreeButton>> techTreeBranches;
    std::vector<platform::Ref<TechTreeButton>> queueToUnlock;  // head first
    platform::Ref<platform::Canvas> canvas;
    platform::Ref<platform::Image> loadingBar1;
    platform::Ref<platform::Image> loadingBar1Icon;
    platform::Ref<platform::Image> loadingBar2Icon;
    platform::Ref<platform::Image> loadingBar3Icon;
    platform::Ref<platform::Text> timeleft1;
    platform::Ref<platform::Text> timeleft2;
    platform::Ref<platform::Text> timeleft3;
    std::array<platform::Ref<platform::GameObject>, kQueueLength> loadingBars;
    bool canResearch = false;
    std::vector<platform::Ref<platform::GameObject>> level1Covers;
    std::vector<platform::Ref<platform::GameObject>> level2Covers;
    std::vector<platform::Ref<platform::GameObject>> level3Covers;
    std::vector<platform::Ref<Item1>> researchCenters;
    platform::Ref<Item1> builtResearchCenter;
    bool canBuildResearchCenter = true;
    int upgradeLevel = 0;
    std::array<platform::Ref<platform::GameObject>, kSeats> assignedRobots;
    std::array<bool, kSeats> isAssigned{};
    std::array<platform::Ref<platform::Text>, kSeats> assignedTexts;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void UpdateTechs() override;
    void UpdateStation(Crafting& station) override;
    void CheckResearchCenterCreated(const Item1& selectedItem) override;
    // Uncovers the tiers up to levelUpgrade; a lower level than seen before changes nothing.
    void Upgrade(int levelUpgrade);
    void AddItemQueue(TechTreeButton& item);
    void UpdateLoadingBars();
    void OnItemFinishedUnlock();
    // True when the item has a node that is not researched yet.
    bool IsItemInTechTree(const std::string& _itemID) const;
    bool IsQueued(const TechTreeButton& node) const;
    void RemoveFromQueue(const TechTreeButton& node);
    // A research seat's button: seats the player's assigned robot, or frees a taken seat.
    void Assign(int id);

    // Each research building tells the tree every frame whether the local player has the tree open
    // there and whether it is in use in its research view; any one of them is enough.
    void ReportResearchBuilding(const platform::Component& building, bool openForPlayer, bool researching);
    void ForgetResearchBuilding(const platform::Component& building);
    void SetCanvasEnabled(bool enabled);

private:
    void AdvanceHead();
    void SeatRobot(int id, TestCharacterController& player);
    // The research building the local player has open, whose tree shows the seats; nullptr when none.
    platform::Transform* OpenBuilding() const;
    void FreeSeat(int id);
    void RecountBuildings();

    struct BuildingReport {
        platform::Ref<const platform::Component> building;
        bool openForPlayer = false;
        bool researching = false;
    };
    std::vector<BuildingReport> buildings_;

    static platform::PerWorld<platform::Ref<TechTree>> _instance;
};
