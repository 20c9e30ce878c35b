// The building-placement package: registry, placer modes, preview, circular menu and build buttons.
#include <gtest/gtest.h>

#include "platform/building/BuildingPartRegistry.h"
#include "platform/building/BuildingPlacer.h"
#include "platform/building/CircularPartMenu.h"
#include "platform/building/MobileBuildButtons.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;
using namespace platform::building;
using test_support::HasLogContaining;

namespace {

// Something a part does once placed; a preview must not do it.
class Behaviour : public Component {};

// A camera above and behind the origin looking at it, a ground, and a wall part whose box stands on
// its origin.
class BuildingPlacerTest : public test_support::WorldFixture {
protected:
    // The ground box is 1 high and centred at -0.5, so its top lies at y = 0. The camera's aim
    // therefore meets it at the world origin, where the tests expect the preview. The closing Step
    // lets the new components start before a test body runs.
    BuildingPlacerTest() {
        world.CreateGameObject("Ground")->AddComponent<BoxCollider>(glm::vec3(100, 1, 100),
                                                                    glm::vec3(0, -0.5f, 0));
        GameObject* cameraObject = world.CreateGameObject("MainCamera");
        cameraObject->SetTag("MainCamera");
        cameraObject->AddComponent<Camera>();
        cameraObject->transform().SetPosition(glm::vec3(0, 4, -4));
        cameraObject->transform().LookAt(glm::vec3(0));
        world.Templates().Register("WallTemplate", [](GameObject& root) {
            root.AddComponent<BoxCollider>(glm::vec3(1, 2, 1), glm::vec3(0, 1, 0));
            root.AddComponent<MeshRenderer>();
            root.AddComponent<Behaviour>();
        });
        // The registry ties the part name used by menu and placer to the template that builds it.
        // Both registrations are needed to get a part.
        world.GetService<BuildingPartRegistry>().Register("Wall", "WallTemplate");
        GameObject* tools = world.CreateGameObject("Building");
        placer = tools->AddComponent<BuildingPlacer>();
        menu = tools->AddComponent<CircularPartMenu>();
        menu->placer = placer;
        menu->menu = world.CreateGameObject("PartMenu");
        buttons = tools->AddComponent<MobileBuildButtons>();
        buttons->placer = placer;
        Step();
    }
    // Counts only what was really placed: a preview carries no PlacedPart, as the tests expect a
    // single entry while a preview is showing.
    std::vector<PlacedPart*> Placed() { return world.FindObjectsOfType<PlacedPart>(); }

    BuildingPlacer* placer = nullptr;
    CircularPartMenu* menu = nullptr;
    MobileBuildButtons* buttons = nullptr;
};

TEST_F(BuildingPlacerTest, TheRegistryHandsOutPrototypesByName) {
    const auto& registry = world.GetService<BuildingPartRegistry>();
    ASSERT_NE(registry.GetByName("Wall"), nullptr);
    EXPECT_TRUE(registry.GetByName("Wall")->IsPrototype());
    EXPECT_EQ(registry.GetByName("Roof"), nullptr);
    // An unknown name is no error at this level: the lookups answer with null or an empty string.
    EXPECT_EQ(registry.TemplateOf("Roof"), "");
}

TEST_F(BuildingPlacerTest, APreviewFollowsTheAimAndAPartIsPlacedOnlyWhereItIsFree) {
    // Selecting through the menu sets the part and the placement mode and closes the menu. The
    // preview itself is read after the next step.
    menu->SelectBuildingPartCraft("Wall");
    EXPECT_EQ(placer->SelectedPart(), "Wall");
    EXPECT_EQ(placer->Mode(), BuildMode::Placement);
    EXPECT_FALSE(menu->IsOpen());
    Step();
    GameObject* preview = placer->Preview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetComponent<Behaviour>(), nullptr);
    // The preview's collider is a trigger, so it can overlap other things without blocking them,
    // while the placed part gets its Behaviour back.
    EXPECT_TRUE(preview->GetComponent<BoxCollider>()->IsTrigger());
    EXPECT_NEAR(glm::length(preview->transform().GetPosition()), 0.0f, 1e-3f);
    EXPECT_TRUE(placer->CanPlace());

    buttons->VirtualValidateBuildingAction();
    auto placed = Placed();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0]->partName, "Wall");
    EXPECT_NE(placed[0]->GetComponent<Behaviour>(), nullptr);

    Step();  // the preview now stands inside the wall
    EXPECT_FALSE(placer->CanPlace());
    // Confirming where the part does not fit does nothing, so the count stays at one.
    buttons->VirtualValidateBuildingAction();
    EXPECT_EQ(Placed().size(), 1u);
}

TEST_F(BuildingPlacerTest, DestructionRemovesAndEditionPicksUpThePartUnderTheAim) {
    menu->SelectBuildingPartCraft("Wall");
    Step();
    ASSERT_NE(placer->PlaceCurrentPreview(), nullptr);

    // Changing mode drops the preview. Confirming then takes the wall under the aim out of the
    // world at once and selects it again, so the placer is back in placement mode and the part can
    // be put down elsewhere.
    buttons->EditionMode();
    EXPECT_EQ(placer->Preview(), nullptr);
    buttons->VirtualValidateBuildingAction();
    EXPECT_TRUE(Placed().empty());
    EXPECT_EQ(placer->Mode(), BuildMode::Placement);
    EXPECT_EQ(placer->SelectedPart(), "Wall");
    // The step brings up a preview for the part just picked up; PlaceCurrentPreview needs one to
    // return a part.
    Step();
    ASSERT_NE(placer->PlaceCurrentPreview(), nullptr);

    buttons->DestructionMode();
    buttons->VirtualValidateBuildingAction();
    // Destruction is checked after a step, since a destroyed object stays until the end of the
    // frame.
    Step();
    EXPECT_TRUE(Placed().empty());
}

TEST_F(BuildingPlacerTest, AnUnknownPartSelectsNothing) {
    // The menu is opened first so that the last check has meaning: a valid choice closes it, a
    // failed one leaves it open for another try.
    menu->Open();
    menu->SelectBuildingPartCraft("Roof");
    EXPECT_EQ(placer->SelectedPart(), "");
    EXPECT_EQ(placer->Mode(), BuildMode::None);
    EXPECT_TRUE(menu->IsOpen());
    EXPECT_THAT(log(), HasLogContaining(LogLevel::Error, "No building part named 'Roof'"));
}

}  // namespace
