#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "npc/conversation/NpcIdentity.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/log/Log.h"

namespace platform {
class Collider;
class GameObject;
}  // namespace platform

// The people of the map (resources/Npcs/Cast.json): the world's story told to the talking NPC, the
// talking NPC's identity, the scripted dialogue's lines and the quest giver's wants.
namespace content::npc {

struct NpcCast {
    static constexpr const char* kResourceType = "NpcCast";
    static constexpr const char* kPath = "Npcs/Cast";

    struct Talking {
        std::string templateName, name, greeting;
        Occupation occupation = Occupation::Electrician;
        Talent talent = Talent::Painting;
        Personality personality = Personality::Cynical;
    };
    struct Scripted {
        std::string templateName, name;
        std::vector<std::string> lines;
        float textSpeed = 0.03f;
    };
    struct Quest {
        std::string templateName, name, intro;
        std::vector<std::string> needs;  // item templates
    };

    std::string story;
    std::string world;
    Talking talking;
    Scripted dialogue;
    Quest quest;

    static std::optional<NpcCast> FromJson(const nlohmann::json& json, platform::Log& log);
};

// The character of this device's player, when `other` belongs to it (remote copies of other players'
// characters carry the tag too, but their visits are not this device's business).
platform::GameObject* LocalPlayerOf(platform::Collider& other);

// A trigger zone that hands only this device's own player on: what it does with the player is
// given as a callback, on entry and on exit.
class LocalPlayerZone : public platform::Component {
public:
    std::function<void(platform::Collider&)> onEnter;
    std::function<void(platform::Collider&)> onExit;

    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;
};

}  // namespace content::npc
