#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

#include "ClientTestKit.h"
#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiRect.h"
#include "player/interaction/TestCharacterController.h"
#include "ui/effects/ObjPooler.h"
#include "waves/enemies/EnemyAI.h"
#include "waves/shops/GunID.h"
#include "waves/shops/OnShootDown.h"

using namespace platform;

namespace {

class ScreenEffectsTest : public client_test::GameWindowTest {
protected:
    // Where a point of the world is on the screen, when it is in front of the camera.
    std::optional<glm::ivec2> OnScreen(const glm::vec3& at) {
        const Camera* camera = Camera::Main(world);
        if (!camera) return std::nullopt;
        const glm::vec3 p = camera->WorldToScreenPoint(at);
        if (p.z < 1.0f || p.x < 0 || p.y < 0 || p.x >= 1280 || p.y >= 720) return std::nullopt;
        return glm::ivec2(static_cast<int>(p.x), static_cast<int>(p.y));
    }

    // The most pixels near `at` that a frame lit up over the frame before it, over `frames` frames;
    // `during` runs before each of them.
    int MostLitUp(const std::function<std::optional<glm::ivec2>()>& at, int frames,
                  const std::function<void()>& during = {}) {
        int most = 0;
        RgbImage before = Shot();
        for (int i = 0; i < frames; ++i) {
            if (during) during();
            Frame();
            const RgbImage after = Shot();
            if (const auto centre = at())
                most = std::max(most, client_test::PixelsLitUp(before, after, *centre, 40));
            before = after;
        }
        return most;
    }

    // The model shown in the hand (the carried gun item itself is hidden): its first child is the muzzle.
    GunID* GunInHand() {
        for (GunID* gun : world.FindObjectsOfType<GunID>()) {
            if (gun->transform().ChildCount() > 0) return gun;
        }
        return nullptr;
    }

    // Holds FIRE for `frames` frames and gives the most pixels the muzzle flashes lit up.
    int FlashesWhileFiring(int frames) {
        auto* fire = world.FindObjectOfType<OnShootDown>();
        const glm::vec2 at = RectOf(fire->gameObject()).ScreenRect().Center();
        Input& input = world.GetService<Input>();
        input.SetMousePosition(at);
        input.PointerDown(kMouseLeftPointer, at);
        const int most = MostLitUp(
            [&]() -> std::optional<glm::ivec2> {
                GunID* gun = GunInHand();
                return gun ? OnScreen(gun->transform().GetChild(0)->GetPosition()) : std::nullopt;
            },
            frames);
        input.PointerUp(kMouseLeftPointer, at);
        Frames(10);
        return most;
    }

    // An enemy on the screen clear of the player in the middle, or nullptr.
    EnemyAI* EnemyInView() {
        for (EnemyAI* enemy : world.FindObjectsOfType<EnemyAI>()) {
            const auto p = OnScreen(enemy->transform().GetPosition() + glm::vec3(0, 0.6f, 0));
            if (p && std::abs(p->x - 640) > 100 && p->y > 200 && p->y < 560 && p->x > 80 && p->x < 1000)
                return enemy;
        }
        return nullptr;
    }

    // Shoots an enemy in view with the gun in hand and gives the most pixels its hit lit up.
    int HitShows(GameObject& shooter) {
        EnemyAI* enemy = nullptr;
        for (int i = 0; i < 60 * 10 && !(enemy = EnemyInView()); ++i) Frame();
        if (!enemy) {
            ADD_FAILURE() << "no enemy came into view";
            return -1;
        }
        const glm::vec3 at = enemy->transform().GetPosition() + glm::vec3(0, 0.6f, 0);
        const int healthBefore = enemy->health;
        enemy->Interact(shooter);
        const int most = MostLitUp([&] { return OnScreen(at); }, 12);
        EXPECT_LT(enemy->health, healthBefore) << "the shot was a hit";
        return most;
    }

    void Click(const std::string& button) {
        Button* found = client_test::FindButton(world, button);
        ASSERT_NE(found, nullptr) << button;
        client_test::Click(world, found->gameObject(), [&] { Frame(); });
    }
};

// The hotbar shows the pistol's own picture over the slot, the muzzle flashes while FIRE is held, and
// a hit on an enemy throws sparks; the settings panel's Effects OFF takes both flashes and sparks away.
TEST_F(ScreenEffectsTest, IconsMuzzleFlashesAndHitsShowAndTheEffectsSwitchRemovesThem) {
    ASSERT_TRUE(PlayIntoTheGame());
    Frames(90);  // the starter gun is in the hand

    // The icon: the picture's dark outline and the white slot through its clear parts, not one colour.
    GameObject* player = client_test::OwnCharacter(world);
    ASSERT_NE(player, nullptr);
    auto* equipment = player->GetComponentInChildren<TestCharacterController>();
    ASSERT_NE(equipment, nullptr);
    InventorySlot1* slot = equipment->inventory->slots.front().Get();
    ASSERT_NE(slot, nullptr);
    Image* icon = slot->icon.Get();
    ASSERT_NE(icon, nullptr);
    ASSERT_TRUE(icon->sprite && !icon->sprite->texture.empty());
    const Rect r = icon->rectTransform().ScreenRect();
    const RgbImage frame = Shot();
    int outline = 0, slotShowing = 0, total = 0;
    std::set<int> colours;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y) {
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
            const Rgb p = frame.GetPixel(x, y);
            ++total;
            outline += p.r < 40 && p.g < 40 && p.b < 45 ? 1 : 0;
            slotShowing += p.r > 245 && p.g > 245 && p.b > 245 ? 1 : 0;
            colours.insert(p.r << 16 | p.g << 8 | p.b);
        }
    }
    EXPECT_GT(outline, total / 50) << "the gun's outline";
    EXPECT_GT(slotShowing, total / 4) << "the white slot through the picture's clear parts";
    EXPECT_GT(colours.size(), 8u);

    const int flashes = FlashesWhileFiring(30);
    EXPECT_GT(flashes, 20) << "the muzzle flash lit up the pixels around the muzzle";

    Click("StartWaveButton");
    const int sparks = HitShows(equipment->gameObject());
    EXPECT_GT(sparks, 40) << "the hit's sparks";

    Click("SettingsButton");
    Click("DisableVFXButton");
    Click("CloseButton");
    EXPECT_LT(FlashesWhileFiring(30), 5) << "no muzzle flash with the effects off";
    EXPECT_LT(HitShows(equipment->gameObject()), 5) << "no sparks with the effects off";
    for (ParticleSystem* system : world.FindObjectsOfType<ParticleSystem>())
        EXPECT_EQ(system->ParticleCount(), 0);
}

}  // namespace
