// Fuzzes the network client's handling of what a server sends: scripts of server messages, frames and
// the local game's own requests, on one device whose templates and methods are those of a small game.
// Each input starts on a fresh connection; the device and its World are made once.
#include <memory>

#include "FuzzScript.h"
#include "platform/core/World.h"
#include "platform/net/ScriptedLink.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/net/client/NetworkView.h"
#include "platform/net/sync/NetworkParameterSync.h"
#include "platform/net/sync/NetworkTransformSync.h"

using namespace platform;
using namespace platform::net;

namespace {

// The game component that remote calls land on. Calls find its methods by the registered names, so
// these must match the names used in the seeds.
class Target : public Component {
public:
    int hits = 0;
    void Awake() override {
        RegisterMethod("Hit", &Target::Hit);
        RegisterMethod("SetSkin", &Target::SetSkin);
    }
    // Counts the calls: the damage is whatever the fuzzer sent.
    void Hit(int, std::string) { ++hits; }
    // Empty on purpose of the test: reaching it already exercises the lookup and the float
    // argument.
    void SetSkin(float) {}
};

// The long-lived half of the target. Its callbacks capture this, so a Device must stay at one
// address for as long as its World is used.
struct Device {
    Device() : world(Config()) {
        World::Scope scope(world);
        world.Templates().Register("Player", [this](GameObject& root) {
            root.AddComponent<NetworkView>();
            root.AddComponent<Target>();
            root.AddComponent<NetworkTransformSync>();
            auto* parameters = root.AddComponent<NetworkParameterSync>();
            parameters->Track("Speed", [this] { return Value(speed); }, [this](const Value& v) {
                // The value comes from fuzzed bytes and may hold another type; anything but a
                // float leaves speed unchanged.
                if (auto* f = std::get_if<float>(&v)) speed = *f;
            });
        });
        world.Scenes().Register("Arena", [](World& w) { w.CreateGameObject("Floor"); });
        // Every transport is made on the same link, so the harness can feed messages through it
        // whichever connection is current.
        world.GetService<NetworkClient>().Settings().transportFactory = [this] {
            return net_test::ScriptedLink::Transport(link);
        };
    }
    static WorldConfig Config() {
        WorldConfig config;
        config.name = "fuzz";
        config.logOutput = false;
        return config;
    }
    World world;
    float speed = 0;
    std::shared_ptr<net_test::ScriptedLink> link = std::make_shared<net_test::ScriptedLink>();
};

// Turns a step into one call a game could make. The first byte is taken modulo 6, so 7 asks for a
// room object, and an empty step counts as 0 and instantiates a Player.
void LocalRequest(NetworkClient& client, const fuzz::Step& step) {
    const uint8_t what = step.size > 0 ? step.data[0] : 0;
    switch (what % 6) {
        case 0:
            client.Instantiate("Player", glm::vec3(1, 0, 0));
            break;
        case 1:
            client.InstantiateRoomObject("Player", glm::vec3(0, 0, 1));
            break;
        case 2:
            // A second byte of 2 looks up kViewsPerActor + 2; without that byte view 1 is looked
            // up. An unknown id does nothing.
            if (NetworkView* view = client.FindView(step.size > 1 ? kViewsPerActor + step.data[1] : 1)) {
                view->RPC("Hit", CallTarget::All, 3, std::string("me"));
                // Comes after the RPC, which still needs the view.
                client.Destroy(&view->gameObject());
            }
            break;
        case 3:
            client.LoadLevel("Arena");
            break;
        case 4:
            client.LeaveRoom();
            break;
        default:
            client.JoinRandomRoom();
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Made on the first input and kept for the life of the process, so whatever an input leaves
    // behind must be cleared at the end of this function.
    static Device* device = new Device();
    World& world = device->world;
    World::Scope scope(world);
    NetworkClient& client = world.GetService<NetworkClient>();
    client.ConnectUsingSettings();
    fuzz::ScriptReader script(data, size);
    fuzz::Step step;
    while (script.Next(step)) {
        switch (step.control % 3) {
            case 0:
                // The step only points into the fuzzer's buffer, so the message gets its own copy.
                device->link->Arrive(Bytes(step.data, step.data + step.size));
                break;
            case 1:
                world.Step(1.0f / 64.0f);
                break;
            default:
                LocalRequest(client, step);
                break;
        }
    }
    // Gives messages that arrived after the script's last frame a step to be handled in before the
    // disconnect.
    world.Step(1.0f / 64.0f);
    client.Disconnect();
    // The link outlives the input; leftover messages would otherwise show up in the next one and
    // make its result depend on the order of inputs.
    device->link->inbox.clear();
    device->link->sent.clear();
    world.Step(1.0f / 64.0f);
    // The log belongs to the shared World and would keep growing from input to input.
    world.GetLog().Clear();
    return 0;
}
