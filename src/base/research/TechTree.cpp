/*
 * Holds the research queue and decides which recipes the crafting stations show. Update lets the
 * head of the queue advance while canResearch is set or a seat is taken; canResearch and the
 * canvas both come from RecountBuildings, which merges the reports of the research buildings.
 * UpdateTechs carries the result to the stations by showing or hiding their slots, so it has to
 * run after a change to a node's isResearched or to canBuildResearchCenter. Assign puts a robot at
 * the building the player has open, or frees the seat.
 */
#include "base/research/TechTree.h"

#include <algorithm>

#include "base/research/TechTreeButton.h"
#include "base/robot/AICharacters.h"
#include "items/InventorySlot1.h"
#include "items/Item1.h"
#include "items/crafting/Crafting.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/math/NumberFormat.h"
#include "platform/net/client/LocalObjects.h"
#include "player/interaction/TestCharacterController.h"

using namespace platform;

// Unset before Awake and again after OnDestroy; Instance then returns null, which callers have to
// check.
PerWorld<Ref<TechTree>> TechTree::_instance;

TechTree* TechTree::Instance() { return _instance.Get().Get(); }

void TechTree::Awake() {
    Ref<TechTree>& instance = _instance.Get();
    // A second tree in the same world removes its whole object and returns before it registers
    // anything, so the first one stays in charge.
    if (instance && instance.Get() != this) {
        world().Destroy(&gameObject());
        return;
    }
    instance = this;
    // Bound to the three research-seat buttons with the seat's index.
    RegisterMethod("Assign", &TechTree::Assign);
}

void TechTree::OnDestroy() {
    Ref<TechTree>& instance = _instance.Get();
    // A duplicate that Awake destroyed also comes through here and must not clear the surviving
    // tree's entry.
    if (instance.Get() == this) instance.Reset();
}

void TechTree::Start() {
    // The canvas has to be found first, since SetCanvasEnabled does nothing without it. It then
    // stays hidden until a building reports it open.
    canvas = GetComponent<Canvas>();
    SetCanvasEnabled(false);
    queueToUnlock.clear();
    for (auto& robot : assignedRobots) robot.Reset();
    UpdateTechs();
}

void TechTree::SetCanvasEnabled(bool enabled) {
    // Only the canvas is switched, not the object, so Update keeps running and a seated robot goes
    // on researching while the tree is hidden.
    if (Canvas* own = canvas.Get()) own->SetEnabled(enabled);
}

bool TechTree::IsItemInTechTree(const std::string& _itemID) const {
    for (const auto& ref : techTreeBranches) {
        const TechTreeButton* node = ref.Get();
        // The first node with this id decides. An item without a node gives false, so its recipe
        // is not held back by the tree.
        if (node && node->techID == _itemID) return !node->isResearched;
    }
    return false;
}

void TechTree::UpdateTechs() {
    for (Crafting* station : world().FindObjectsOfType<Crafting>()) {
        Debug::Log(station->gameObject().GetName());
        UpdateStation(*station);
    }
}

void TechTree::UpdateStation(Crafting& station) {
    for (const auto& ref : station.itemSlots) {
        InventorySlot1* slot = ref.Get();
        if (!slot || !slot->item) continue;
        const std::string& id = slot->item->id;
        bool show = false;
        // False here means researched or not in the tree at all. Such an item is shown, except
        // that the research center also needs canBuildResearchCenter.
        if (!IsItemInTechTree(id)) {
            const bool isResearchCenter = builtResearchCenter && id == builtResearchCenter->id;
            show = !isResearchCenter || canBuildResearchCenter;
        }
        // The slot is only hidden and keeps its item, so a later call can match it by id and show
        // it again.
        slot->gameObject().SetActive(show);
    }
}

void TechTree::CheckResearchCenterCreated(const Item1& selectedItem) {
    if (!builtResearchCenter || selectedItem.id != builtResearchCenter->id) return;
    canBuildResearchCenter = false;
    // The flag is read only in UpdateStation, so the stations keep showing the recipe until they
    // are refreshed.
    UpdateTechs();
}

void TechTree::Upgrade(int levelUpgrade) {
    if (upgradeLevel >= levelUpgrade) return;
    upgradeLevel = levelUpgrade;
    auto hide = [](const std::vector<Ref<GameObject>>& covers) {
        for (const auto& cover : covers) {
            if (GameObject* c = cover.Get()) c->SetActive(false);
        }
    };
    // Separate tests rather than else-ifs, so a jump over several levels uncovers every tier
    // passed: going from 0 to 2 hides the covers of levels 2 and 1 and leaves level 3 covered.
    if (upgradeLevel > 2) hide(level3Covers);
    if (upgradeLevel > 1) hide(level2Covers);
    if (upgradeLevel > 0) hide(level1Covers);
}

bool TechTree::IsQueued(const TechTreeButton& node) const {
    return std::any_of(queueToUnlock.begin(), queueToUnlock.end(),
                       [&](const Ref<TechTreeButton>& queued) { return queued.Get() == &node; });
}

void TechTree::AddItemQueue(TechTreeButton& item) {
    // The node must not be queued already, because RemoveFromQueue takes out only the first match.
    queueToUnlock.emplace_back(&item);
    UpdateLoadingBars();
}

void TechTree::RemoveFromQueue(const TechTreeButton& node) {
    auto at = std::find_if(queueToUnlock.begin(), queueToUnlock.end(),
                           [&](const Ref<TechTreeButton>& queued) { return queued.Get() == &node; });
    // The rows are not redrawn here; they keep their old content until UpdateLoadingBars runs.
    if (at != queueToUnlock.end()) queueToUnlock.erase(at);
}

void TechTree::UpdateLoadingBars() {
    // Nodes that went away leave the queue rather than hold a row.
    queueToUnlock.erase(std::remove_if(queueToUnlock.begin(), queueToUnlock.end(),
                                       [](const Ref<TechTreeButton>& node) { return !node; }),
                        queueToUnlock.end());
    // These arrays let k address the separately named fields; their order must match loadingBars.
    const std::array<Ref<Image>*, kQueueLength> icons{&loadingBar1Icon, &loadingBar2Icon, &loadingBar3Icon};
    const std::array<Ref<Text>*, kQueueLength> labels{&timeleft1, &timeleft2, &timeleft3};
    for (size_t k = 0; k < kQueueLength; ++k) {
        GameObject* row = loadingBars[k].Get();
        if (k >= queueToUnlock.size()) {
            if (row) row->SetActive(false);
            continue;
        }
        // Cannot be null, since missing nodes were erased above.
        const TechTreeButton& node = *queueToUnlock[k];
        if (row) row->SetActive(true);
        if (Image* icon = icons[k]->Get()) icon->sprite = node.slot ? node.slot->sprite : nullptr;
        if (Text* label = labels[k]->Get()) label->text = FormatFloat(node.TimeLeft());
        // Only the head has a progress bar. With timer 2 and timeToUnlock 5 it fills to 0.4, and
        // the label shows the 3 left.
        if (k == 0) {
            if (Image* bar = loadingBar1.Get()) bar->SetFillAmount(node.timer / node.timeToUnlock);
        }
    }
}

void TechTree::OnItemFinishedUnlock() {
    // The finished node must already be marked researched and be out of the queue, or its recipe
    // stays hidden and its row stays up.
    UpdateTechs();
    UpdateLoadingBars();
}

void TechTree::Update() {
    if (world().GetService<Input>().GetKeyDown(KeyCode::H)) UpdateTechs();
    // One taken seat is enough to keep research going with no building in use.
    const bool seated = std::any_of(isAssigned.begin(), isAssigned.end(), [](bool taken) { return taken; });
    if (!canResearch && !seated) return;
    AdvanceHead();
}

void TechTree::AdvanceHead() {
    if (queueToUnlock.empty()) return;
    TechTreeButton* head = queueToUnlock.front().Get();
    if (!head) {
        // This costs one frame; the next node is at the front on the following Update.
        UpdateLoadingBars();  // drops the missing node
        return;
    }
    if (Text* label = timeleft1.Get()) label->text = FormatF(head->TimeLeft(), 2);
    if (Image* bar = loadingBar1.Get()) bar->SetFillAmount(head->timer / head->timeToUnlock);
    // Runs last, so the label and bar show the time before this frame's step and the head is not
    // touched after its research may have finished.
    head->Unlock();
}

void TechTree::ReportResearchBuilding(const Component& building, bool openForPlayer, bool researching) {
    auto known = std::find_if(buildings_.begin(), buildings_.end(),
                              [&](const BuildingReport& r) { return r.building.Get() == &building; });
    // One entry per building, found by address, so reports sent every frame overwrite the old one
    // instead of piling up.
    if (known == buildings_.end()) {
        buildings_.push_back({&building, openForPlayer, researching});
    } else {
        known->openForPlayer = openForPlayer;
        known->researching = researching;
    }
    RecountBuildings();
}

void TechTree::ForgetResearchBuilding(const Component& building) {
    buildings_.erase(std::remove_if(buildings_.begin(), buildings_.end(),
                                    [&](const BuildingReport& r) { return r.building.Get() == &building; }),
                     buildings_.end());
    RecountBuildings();
}

void TechTree::RecountBuildings() {
    // Buildings that went away no longer count.
    buildings_.erase(std::remove_if(buildings_.begin(), buildings_.end(),
                                    [](const BuildingReport& r) { return !r.building; }),
                     buildings_.end());
    // Both results are rebuilt from all reports. If one building reports true and the next false,
    // the outcome is still true, whichever reported last.
    bool open = false;
    canResearch = false;
    for (const BuildingReport& report : buildings_) {
        open = open || report.openForPlayer;
        canResearch = canResearch || report.researching;
    }
    SetCanvasEnabled(open);
}

void TechTree::Assign(int id) {
    Debug::Log("Assign");
    if (id < 0 || id >= kSeats) {
        Debug::LogError("There is no research seat " + std::to_string(id) + ".");
        return;
    }
    GameObject* playerObject = net::FindLocalWithTag(world(), "Player");
    auto* player =
        playerObject ? playerObject->GetComponentInChildren<TestCharacterController>(true) : nullptr;
    const size_t seat = static_cast<size_t>(id);
    if (player && player->assignedRobot && !isAssigned[seat]) {
        SeatRobot(id, *player);
    } else if (isAssigned[seat]) {
        FreeSeat(id);
    }
}

void TechTree::SeatRobot(int id, TestCharacterController& player) {
    const size_t seat = static_cast<size_t>(id);
    // Assign has checked that this is set; a component that is no robot is refused and stays
    // assigned.
    Component* assigned = player.assignedRobot.Get();
    auto* robot = dynamic_cast<AICharacters*>(assigned);
    if (!robot) {
        Debug::LogError("'" + assigned->gameObject().GetName() + "' is no robot to seat.");
        return;
    }
    // The seats are on the tree, which shows only at the research building this player has open.
    Transform* building = OpenBuilding();
    if (!building) {
        Debug::LogError("No research building is open to seat the robot at.");
        return;
    }
    // Both refusals come before this point, so a failed attempt leaves the robot, the seat and the
    // player unchanged.
    robot->SitAt(*building);
    isAssigned[seat] = true;
    if (Text* label = assignedTexts[seat].Get()) label->text = building->gameObject().GetName();
    assignedRobots[seat] = &robot->gameObject();
    player.assignedRobot.Reset();
}

Transform* TechTree::OpenBuilding() const {
    for (const BuildingReport& report : buildings_) {
        // The first open building in report order is used. One that is merely researching does not
        // count, as this player may not be the one there.
        if (report.openForPlayer && report.building) return &report.building->transform();
    }
    return nullptr;
}

void TechTree::FreeSeat(int id) {
    const size_t seat = static_cast<size_t>(id);
    // If this was the last taken seat, the queue stands still until a building is in its research
    // view.
    isAssigned[seat] = false;
    if (Text* label = assignedTexts[seat].Get()) label->text.assign("Assign");
    if (GameObject* robot = assignedRobots[seat].Get()) robot->SetActive(true);
    assignedRobots[seat].Reset();
}
