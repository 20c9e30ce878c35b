// The game client. Until the desktop window exists it runs a short headless session on one device and
// prints what happens, so that `scripts/run` shows the engine at work.
#include <cstdlib>
#include <string>

#include "platform/core/World.h"
#include "platform/math/NumberFormat.h"
#include "platform/math/Quaternion.h"
#include "player/stats/PlayerStatsAsset.h"

using namespace platform;

namespace {

// Turns its object and reports once a second, from a routine.
class Spinner : public Component {
public:
    void Start() override { StartCoroutine(Report()); }
    void Update() override { transform().Rotate(glm::vec3(0, 1, 0), 90.0f * world().DeltaTime(), Space::World); }

private:
    Routine Report() {
        for (;;) {
            co_await WaitForSeconds{1.0f};
            Debug::Log("t=" + FormatF(world().TimeNow(), 2) + " s  yaw " + FormatF(transform().GetEulerAngles().y, 0) +
                       " degrees");
        }
    }
};

int ParseFrames(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--frames") return std::max(1, std::atoi(argv[i + 1]));
    }
    return 240;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = ParseFrames(argc, argv);
    WorldConfig config;
    config.name = "phone";
    World world(config);
    World::Scope scope(world);

    world.Scenes().Register("Demo", [](World& w) {
        GameObject* crate = w.CreateGameObject("Crate");
        crate->AddComponent<Spinner>();
    });
    world.ActiveSceneChanged().Add([](const std::string& from, const std::string& to) {
        Debug::Log("scene '" + (from.empty() ? std::string("(none)") : from) + "' -> '" + to + "'");
    });
    world.LoadScene("Demo");

    auto& stats = SO_PlayerStats::Instance().PlayerStats();
    Debug::Log("player health " + FormatFloat(stats[CustomEnums::PlayerStats::Health]->GetStat()) + ", speed " +
               FormatFloat(stats[CustomEnums::PlayerStats::Speed]->GetStat()));

    for (int i = 0; i < frames; ++i) world.Step(1.0f / 60.0f);
    Debug::Log("ran " + std::to_string(frames) + " frames (" + FormatF(world.TimeNow(), 2) +
               " s of game time); the desktop window is not built yet");
    return 0;
}
