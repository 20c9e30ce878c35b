/*
 * Connects one building to the shared TechTree: Update reports whether this device's player has
 * the tree open here and whether the building is in its research view, and the tree works out its
 * canvas and progress from such reports. Upgrade and GoBack swap the two menus, and the upgrade
 * menu's visibility feeds back into the next report. OnDisable withdraws the report.
 */
#include "base/research/ResearchBuilding.h"

#include "base/buildings/Building.h"
#include "base/research/TechTree.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/net/client/LocalObjects.h"

using namespace platform;

namespace {
// The player object and interactingPlayer may sit at different depths of one character, so their
// topmost parents are compared.
const Transform* RootOf(const Transform* t) {
    while (t && t->GetParent()) t = t->GetParent();
    return t;
}
}  // namespace

void ResearchBuilding::Awake() {
    // Bound to the buttons of the building's menus.
    RegisterMethod("Upgrade", &ResearchBuilding::Upgrade);
    RegisterMethod("GoBack", &ResearchBuilding::GoBack);
    RegisterMethod("Close", &ResearchBuilding::Close);
}

void ResearchBuilding::Start() {
    building = GetComponent<Building>();
    if (!building) Debug::LogError("Research building '" + gameObject().GetName() + "' has no Building.");
    player = net::FindLocalWithTag(world(), "Player");
    // Looked up in Start because the tree sets its instance in its own Awake.
    techtree = TechTree::Instance();
    if (TechTree* tree = techtree.Get()) {
        tree->Upgrade(levelToUnlock);
    } else {
        Debug::LogError("Research building '" + gameObject().GetName() + "' found no tech tree.");
    }
}

bool ResearchBuilding::UpgradeMenuShown() const {
    const GameObject* menu = upgradeMenu.Get();
    // activeInHierarchy also turns false when a parent panel is closed, even if GoBack was not
    // called.
    return menu && menu->activeInHierarchy();
}

bool ResearchBuilding::UsedByLocalPlayer() const {
    const Building* b = building.Get();
    const GameObject* local = player.Get();
    if (!b || !b->interacting || !local || !b->interactingPlayer) return false;
    return RootOf(b->interactingPlayer.Get()) == RootOf(&local->transform());
}

void ResearchBuilding::Update() {
    // This device's own character, found once it has spawned.
    if (!player) player = net::FindLocalWithTag(world(), "Player");
    TechTree* tree = techtree.Get();
    if (!tree) return;
    const bool inResearchView = building && building->interacting && !UpgradeMenuShown();
    tree->ReportResearchBuilding(*this, UsedByLocalPlayer() && !UpgradeMenuShown(), inResearchView);
    // Chair i mirrors research seat i; chairs beyond the tree's seats stay hidden.
    for (size_t i = 0; i < robotsInChairs.size(); ++i) {
        GameObject* seat = robotsInChairs[i].Get();
        if (!seat) continue;
        seat->SetActive(i < tree->isAssigned.size() && tree->isAssigned[i]);
    }
}

void ResearchBuilding::OnDisable() {
    // A report stays in force until it is replaced, so a disabled building could otherwise keep
    // the canvas open.
    if (TechTree* tree = techtree.Get()) tree->ForgetResearchBuilding(*this);
}

void ResearchBuilding::Upgrade() {
    if (GameObject* menu = otherMenu.Get()) menu->SetActive(false);
    if (GameObject* menu = upgradeMenu.Get()) menu->SetActive(true);
    if (TechTree* tree = techtree.Get()) tree->SetCanvasEnabled(false);
}

void ResearchBuilding::GoBack() {
    if (GameObject* menu = otherMenu.Get()) menu->SetActive(true);
    if (GameObject* menu = upgradeMenu.Get()) menu->SetActive(false);
    // Shown at once; the next report from Update then decides whether it stays.
    if (TechTree* tree = techtree.Get()) tree->SetCanvasEnabled(true);
}

void ResearchBuilding::Close() { GoBack(); }
