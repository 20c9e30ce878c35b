#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "ClientTestKit.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiRect.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

// A walker on a ground plane with a camera behind it and a HUD bar.
class Walker : public Component {
public:
    Ref<GameObject> cameraObject;
    void Update() override {
        const float forward = world().GetService<Input>().GetAxisRaw("Vertical");
        transform().Translate(glm::vec3(0, 0, forward * 4.0f * world().DeltaTime()), Space::World);
        if (GameObject* cam = cameraObject.Get()) {
            cam->transform().SetPosition(transform().GetPosition() + glm::vec3(0, 3, -6));
            cam->transform().LookAt(transform().GetPosition() + glm::vec3(0, 1, 0));
        }
    }
};

void BuildWalkScene(World& w) {
    GameObject* camera = w.CreateGameObject("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<Camera>();
    GameObject* ground = w.CreateGameObject("Ground");
    ground->transform().SetLocalScale({6, 1, 6});
    ground->AddComponent<MeshFilter>()->mesh = PrimitiveMesh(PrimitiveType::Plane);
    ground->AddComponent<MeshRenderer>()->SetMaterial(Material::Create("grass", Color(0.3f, 0.6f, 0.25f, 1)));
    for (int i = 0; i < 8; ++i) {
        GameObject* post = w.CreateGameObject("Post");
        post->transform().SetPosition({(i % 2) ? 2.0f : -2.0f, 0.5f, 3.0f * static_cast<float>(i)});
        post->AddComponent<MeshFilter>()->mesh = PrimitiveMesh(PrimitiveType::Box);
        post->AddComponent<MeshRenderer>()->SetMaterial(Material::Create("wood", Color(0.6f, 0.4f, 0.2f, 1)));
    }
    GameObject* body = w.CreateGameObject("Player");
    body->SetTag("Player");
    body->transform().SetPosition({0, 1, 0});
    body->AddComponent<MeshFilter>()->mesh = PrimitiveMesh(PrimitiveType::Capsule);
    body->AddComponent<MeshRenderer>()->SetMaterial(Material::Create("body", Color(0.2f, 0.3f, 0.9f, 1)));
    body->AddComponent<Walker>()->cameraObject = camera;

    GameObject* hud = w.CreateGameObject("HUD");
    hud->AddComponent<UiRect>();
    hud->AddComponent<Canvas>();
    GameObject* bar = w.CreateGameObject("Health", &hud->transform());
    auto* rect = bar->AddComponent<UiRect>();
    rect->anchorMin = rect->anchorMax = rect->pivot = glm::vec2(0, 1);
    rect->size = glm::vec2(200, 24);
    rect->anchoredPosition = glm::vec2(16, -16);
    bar->AddComponent<Image>()->color = Color(0.9f, 0.1f, 0.1f, 1);
}

class GameplayTest : public test_support::WorldFixture {};

TEST_F(GameplayTest, TheFrameShowsTheGroundAndTheHudAndFollowsTheWalk) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the GL driver keeps allocations until the process ends
#endif
    world.Scenes().Register("Walk", BuildWalkScene);
    world.LoadScene("Walk");
    DesktopClient client(world);
    ASSERT_TRUE(client.Open(DesktopOptions{"gameplay", 640, 360, false}));
    ASSERT_TRUE(client_test::RunUntil(client, [&] { return world.ActiveSceneName() == "Walk"; }, 10));
    client_test::RunUntil(client, [] { return false; }, 5);

    const Screen& screen = world.GetService<Screen>();
    const RgbImage before = screen.FrameBuffer();
    Renderer* ground = client_test::FindGround(world);
    ASSERT_NE(ground, nullptr);
    const Rgb groundColor = client_test::LitUpwardColor(ground->GetMaterial()->color, client.SceneLighting());
    EXPECT_GT(client_test::ShareOfColor(before, groundColor), 0.1) << "the ground fills part of the view";
    const client_test::HudCheck hud = client_test::CheckUiImages(world, before);
    EXPECT_GT(hud.checked, 0);
    EXPECT_EQ(hud.shown, hud.checked) << hud.firstMissing << " is not on the screen";

    GameObject* player = world.FindGameObjectsWithTag("Player").front();
    ASSERT_NE(player, nullptr);
    const glm::vec3 start = player->transform().GetPosition();
    world.GetService<Input>().SetAxis("Vertical", 1.0f);
    client_test::RunUntil(client, [] { return false; }, 60);
    world.GetService<Input>().SetAxis("Vertical", 0.0f);
    client_test::RunUntil(client, [] { return false; }, 2);

    const glm::vec3 moved = player->transform().GetPosition() - start;
    EXPECT_GT(glm::dot(moved, player->transform().Forward()), 1.0f) << "walked forward";
    const RgbImage after = screen.FrameBuffer();
    EXPECT_GT(client_test::ShareChanged(before, after), 0.02) << "the view moved with the walk";
    EXPECT_GT(client_test::ShareOfColor(after, groundColor), 0.1);
}

}  // namespace
