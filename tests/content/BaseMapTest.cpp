// The base of the game scene as the content authors it: the catalogue's templates, the map built from
// its layout, the enemies' way into the base, and the talking NPC without its service key.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "base/buildings/Building.h"
#include "base/buildings/ObjectUpgradeBuilding.h"
#include "base/farm/FarmingBuilding.h"
#include "base/research/ResearchBuilding.h"
#include "base/research/TechTree.h"
#include "base/robot/AICharacters.h"
#include "content/GameContent.h"
#include "content/catalogue/Catalogue.h"
#include "content/npc/NpcTemplates.h"
#include "items/Item1.h"
#include "items/Water.h"
#include "items/crafting/BuildingMaterials.h"
#include "items/crafting/Crafting.h"
#include "items/furnace/Furnace.h"
#include "items/mining/Resource.h"
#include "npc/conversation/NpcDialog.h"
#include "npc/dialogue/Dialogue.h"
#include "npc/quest/NPCQuest.h"
#include "platform/ai/AiSettings.h"
#include "platform/building/BuildingPartRegistry.h"
#include "platform/navigation/NavMesh.h"
#include "platform/ui/Selectable.h"
#include "support/GameJourney.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;
using test_support::HasNoEntriesOf;
namespace catalogue = content::catalogue;

namespace {

class BaseMapTest : public test_support::WorldFixture {
protected:
    BaseMapTest() { content::RegisterGameContent(world); }

    // Into the game scene the way a player gets there: sign in as a guest, then Play.
    void PlayIntoTheGameScene() {
        world.LoadScene(content::kFirstScene);
        ASSERT_TRUE(test_support::PlayThroughMenus(
            world, [&] { Step(); }, 64 * 60));
        StepSeconds(1.5);  // the starter gun arrives after a second
    }

    template <class T>
    size_t Count() {
        return world.FindObjectsOfType<T>(true).size();
    }
};

// Every template the catalogue names builds cleanly, and everything that refers to an item (recipes,
// costs, by-products, stations, research) finds one.
TEST_F(BaseMapTest, EveryCatalogueTemplateBuildsAndItsReferencesAreItems) {
    const auto data = catalogue::Load(world);
    ASSERT_NE(data, nullptr);
    std::set<std::string> ids;
    for (const std::string& name : data->InventoryTemplates()) {
        const GameObject* prototype = world.Prototype(name);
        ASSERT_NE(prototype, nullptr) << name;
        const Item1* item = prototype->GetComponent<Item1>();
        ASSERT_NE(item, nullptr) << name;
        EXPECT_TRUE(ids.insert(item->id).second) << "two items share the id " << item->id;
        for (const Item1::Recipe& line : item->recipe) EXPECT_TRUE(line.material && line.amount > 0) << name;
    }
    for (const catalogue::ResourceEntry& resource : data->resources) {
        const auto* node = world.Prototype(resource.templateName)->GetComponent<Resource>();
        ASSERT_NE(node, nullptr) << resource.templateName;
        EXPECT_NE(world.Prototype(node->material)->GetComponent<Item1>(), nullptr) << resource.templateName;
        EXPECT_EQ(node->needsToolToBeMined, static_cast<bool>(node->toolNeeded)) << resource.templateName;
    }
    const auto& parts = world.GetService<building::BuildingPartRegistry>();
    for (const catalogue::PartEntry& part : data->parts) {
        const GameObject* prototype = parts.GetByName(part.name);
        ASSERT_NE(prototype, nullptr) << part.name;
        const auto* cost = prototype->GetComponent<BuildingMaterials>();
        ASSERT_NE(cost, nullptr) << part.name;
        EXPECT_EQ(cost->recipe.size(), part.cost.size()) << part.name;
    }
    EXPECT_NE(catalogue::ItemOf(world, data->alloyProduct), nullptr);
    EXPECT_THAT(log(), HasNoEntriesOf(LogLevel::Error));
}

// The game scene holds the arena and the base beside it, and the enemies can walk from the arena
// into the base over the navigation mesh.
TEST_F(BaseMapTest, TheGameSceneHoldsTheBaseAndItsWayFromTheArena) {
    PlayIntoTheGameScene();
    size_t storages = 0;
    for (Building* building : world.FindObjectsOfType<Building>(true)) {
        if (building->buildingType == Building::BuildingType::storage) ++storages;
    }
    EXPECT_GE(storages, 1u);
    EXPECT_GE(Count<Crafting>(), 1u);
    EXPECT_EQ(Count<Furnace>(), 1u);
    EXPECT_EQ(Count<ObjectUpgradeBuilding>(), 1u);
    EXPECT_EQ(Count<ResearchBuilding>(), 1u);
    EXPECT_GE(Count<FarmingBuilding>(), 1u);
    EXPECT_EQ(Count<AICharacters>(), 1u);
    EXPECT_EQ(Count<NpcDialog>(), 1u);
    EXPECT_EQ(Count<Dialogue>(), 1u);
    EXPECT_EQ(Count<NPCQuest>(), 1u);
    EXPECT_EQ(Count<Water>(), 1u);
    ASSERT_NE(TechTree::Instance(), nullptr);
    std::set<std::string> kinds;
    for (Resource* resource : world.FindObjectsOfType<Resource>()) kinds.insert(resource->id);
    EXPECT_THAT(kinds, ::testing::IsSupersetOf({"tree", "rock", "iron_vein", "coal_vein", "carrot_bush"}));

    // From the arena's north end, through the gate, to the farm plots at the back of the base.
    NavMesh& mesh = world.GetService<NavMesh>();
    const glm::vec3 farm = world.FindObjectOfType<FarmingBuilding>()->transform().GetPosition();
    const std::vector<glm::vec3> way = mesh.CalculatePath({0, 0, 12}, farm + glm::vec3(3, 0, 0));
    ASSERT_FALSE(way.empty());
    EXPECT_LT(glm::distance(way.back(), farm + glm::vec3(3, 0, 0)), 1.0f);
    EXPECT_THAT(log(), HasNoEntriesOf(LogLevel::Error));
    EXPECT_THAT(log(), HasNoEntriesOf(LogLevel::Exception));
}

// Without the chat-completion key, walking up to the talking NPC says the service is not set up and
// keeps its send button off.
TEST_F(BaseMapTest, TheTalkingNpcSaysItsServiceIsNotSetUpWithoutAKey) {
    world.GetService<AiSettings>().apiKey.clear();
    PlayIntoTheGameScene();
    NpcDialog* npc = world.FindObjectOfType<NpcDialog>();
    ASSERT_NE(npc, nullptr);
    GameObject* player = test_support::OwnCharacter(world);
    ASSERT_NE(player, nullptr);
    player->transform().SetPosition(npc->transform().GetPosition() + glm::vec3(0, 0, 1.5f));
    StepSeconds(0.5);
    ASSERT_TRUE(npc->toActivate->activeInHierarchy()) << "the conversation view opens";
    test_support::FindButton(world, "TalkButton")->onClick.Invoke();
    Step();
    auto* notice = world.FindObjectOfType<content::npc::ConversationServiceNotice>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->notice->text, content::npc::ConversationServiceNotice::kNotSetUp);
    EXPECT_EQ(test_support::FindButton(world, "SendButton"), nullptr) << "the send button is off";
}

}  // namespace
