#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class Building;
class TechTree;

// Beside the Building of a research building: while the local player uses it outside its upgrade
// menu the tech tree shows and research advances; its level uncovers tiers of the tree, and the
// robots in the tree's research seats are shown sitting in its chairs.
class ResearchBuilding : public platform::Component {
public:
    platform::Ref<Building> building;
    platform::Ref<TechTree> techtree;
    platform::Ref<platform::GameObject> player;  // this device's own character
    bool isUpgrading = false;
    platform::Ref<platform::GameObject> upgradeMenu;
    platform::Ref<platform::GameObject> otherMenu;
    int levelToUnlock = 0;
    std::vector<platform::Ref<platform::GameObject>> robotsInChairs;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    void Upgrade();
    void GoBack();
    void Close();

private:
    bool UpgradeMenuShown() const;
    bool UsedByLocalPlayer() const;
};
