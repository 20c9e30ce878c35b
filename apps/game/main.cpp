// The game client. It opens a window and plays a small stand-in scene (the game's own scenes are not
// built yet); with --headless, or without a display, it runs the same scene without a window and
// prints its log.
#include <cstdlib>
#include <string>

#include "platform/core/World.h"
#include "platform/desktop/DesktopClient.h"
#include "platform/input/Input.h"
#include "platform/math/NumberFormat.h"
#include "platform/math/Quaternion.h"
#include "platform/render/Camera.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiRect.h"
#include "player/stats/PlayerStatsAsset.h"

using namespace platform;

namespace {

// Walks a stand-in body with the movement axes and keeps the camera behind it.
class StandInWalker : public Component {
public:
    Ref<GameObject> cameraObject;
    float speed = 5.0f;

    void Start() override { StartCoroutine(Report()); }
    void Update() override {
        Input& input = world().GetService<Input>();
        const glm::vec3 move(input.GetAxisRaw("Horizontal"), 0.0f, input.GetAxisRaw("Vertical"));
        transform().Translate(move * speed * world().DeltaTime(), Space::World);
        if (GameObject* cam = cameraObject.Get()) {
            cam->transform().SetPosition(transform().GetPosition() + glm::vec3(0, 4, -8));
            cam->transform().LookAt(transform().GetPosition() + glm::vec3(0, 1, 0));
        }
    }

private:
    Routine Report() {
        for (;;) {
            co_await WaitForSeconds{2.0f};
            const glm::vec3 p = transform().GetPosition();
            Debug::Log("t=" + FormatF(world().TimeNow(), 1) + " s  stand-in at (" + FormatF(p.x, 1) + ", " +
                       FormatF(p.z, 1) + ")");
        }
    }
};

GameObject* MakeShape(World& w, const std::string& name, PrimitiveType type, glm::vec3 at, glm::vec3 scale,
                      Color color) {
    GameObject* go = w.CreateGameObject(name);
    go->transform().SetPosition(at);
    go->transform().SetLocalScale(scale);
    go->AddComponent<MeshFilter>()->mesh = PrimitiveMesh(type);
    go->AddComponent<MeshRenderer>()->SetMaterial(Material::Create(name, color));
    return go;
}

void BuildStandInScene(World& w) {
    GameObject* camera = w.CreateGameObject("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<Camera>();
    MakeShape(w, "Ground", PrimitiveType::Plane, {0, 0, 0}, {4, 1, 4}, Color(0.35f, 0.55f, 0.3f, 1));
    for (int i = 0; i < 6; ++i) {
        MakeShape(w, "Crate", PrimitiveType::Box, {-10.0f + 4.0f * i, 0.5f, 8}, {1, 1, 1}, Color(0.6f, 0.45f, 0.25f, 1));
    }
    GameObject* body = MakeShape(w, "Stand-in", PrimitiveType::Capsule, {0, 1, 0}, {1, 1, 1}, Color(0.2f, 0.4f, 0.9f, 1));
    body->AddComponent<StandInWalker>()->cameraObject = camera;

    GameObject* hud = w.CreateGameObject("HUD");
    hud->AddComponent<UiRect>();
    hud->AddComponent<Canvas>();
    GameObject* label = w.CreateGameObject("Caption", &hud->transform());
    auto* rect = label->AddComponent<UiRect>();
    rect->anchorMin = rect->anchorMax = glm::vec2(0.5f, 1.0f);
    rect->pivot = glm::vec2(0.5f, 1.0f);
    rect->anchoredPosition = glm::vec2(0, -12);
    rect->size = glm::vec2(640, 40);
    auto* text = label->AddComponent<Text>();
    text->text = "WASD walks. The game's own scenes are still being built.";
    text->fontSize = 20;
    text->alignment = TextAnchor::MiddleCenter;
}

struct Options {
    bool headless = false;
    int frames = -1;  // until the window closes
};

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--headless") options.headless = true;
        if (arg == "--frames" && i + 1 < argc) options.frames = std::max(1, std::atoi(argv[++i]));
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    WorldConfig config;
    config.name = "phone";
    World world(config);
    World::Scope scope(world);

    world.Scenes().Register("StandIn", BuildStandInScene);
    world.ActiveSceneChanged().Add([](const std::string& from, const std::string& to) {
        Debug::Log("scene '" + (from.empty() ? std::string("(none)") : from) + "' -> '" + to + "'");
    });
    world.LoadScene("StandIn");
    auto& stats = SO_PlayerStats::Instance().PlayerStats();
    Debug::Log("player health " + FormatFloat(stats[CustomEnums::PlayerStats::Health]->GetStat()) + ", speed " +
               FormatFloat(stats[CustomEnums::PlayerStats::Speed]->GetStat()));

    DesktopClient client(world);
    if (!options.headless && client.Open(DesktopOptions{})) {
        for (int frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
            if (!client.RunFrame()) break;
        }
        return 0;
    }
    if (!options.headless) Debug::LogWarning("no window could be opened; running without one");
    const int frames = options.frames > 0 ? options.frames : 240;
    for (int i = 0; i < frames; ++i) world.Step(1.0f / 60.0f);
    Debug::Log("ran " + std::to_string(frames) + " frames (" + FormatF(world.TimeNow(), 2) + " s of game time)");
    return 0;
}
