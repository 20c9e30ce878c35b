/*
 * Turns the cast's JSON into an NpcCast and narrows trigger visits down to this device's own
 * player. FromJson fills the cast section by section, and a missing required key or an unknown
 * trait name leaves it by exception, so no half-filled cast is returned. LocalPlayerOf decides
 * whose collider it is, and both LocalPlayerZone handlers ask it before they pass the collider to
 * their callback.
 */
#include "content/npc/NpcData.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/net/client/NetworkView.h"
#include "platform/physics/Collider.h"

using nlohmann::json;
using namespace platform;

namespace content::npc {

namespace {

// The member of an enumeration whose name is `name`, looked up through the names the prompt uses.
template <class E>
E EnumNamed(const std::string& name, int count) {
    // Tries the values 0 to count - 1, so `count` has to grow with the enumeration: a name beyond
    // it ends in the throw below.
    for (int i = 0; i < count; ++i) {
        if (NameOf(static_cast<E>(i)) == name) return static_cast<E>(i);
    }
    throw json::other_error::create(501, "unknown NPC trait '" + name + "'", nullptr);
}

}  // namespace

// Keys read with at() must be present; greeting, textSpeed and intro go through value() and fall
// back to a default.
std::optional<NpcCast> NpcCast::FromJson(const json& json, Log& /*log*/) {
    NpcCast cast;
    cast.story = json.at("story").get<std::string>();
    cast.world = json.at("world").get<std::string>();
    const auto& t = json.at("talking");
    cast.talking.templateName = t.at("template").get<std::string>();
    cast.talking.name = t.at("name").get<std::string>();
    cast.talking.greeting = t.value("greeting", "");
    cast.talking.occupation = EnumNamed<Occupation>(t.at("occupation").get<std::string>(), 5);
    cast.talking.talent = EnumNamed<Talent>(t.at("talent").get<std::string>(), 4);
    cast.talking.personality = EnumNamed<Personality>(t.at("personality").get<std::string>(), 5);
    const auto& d = json.at("dialogue");
    cast.dialogue.templateName = d.at("template").get<std::string>();
    cast.dialogue.name = d.at("name").get<std::string>();
    cast.dialogue.lines = d.at("lines").get<std::vector<std::string>>();
    cast.dialogue.textSpeed = d.value("textSpeed", 0.03f);
    const auto& q = json.at("quest");
    cast.quest.templateName = q.at("template").get<std::string>();
    cast.quest.name = q.at("name").get<std::string>();
    cast.quest.intro = q.value("intro", "");
    cast.quest.needs = q.at("needs").get<std::vector<std::string>>();
    return cast;
}

GameObject* LocalPlayerOf(Collider& other) {
    // The character's own body carries the tag; its pick-up sphere on a child does not count twice.
    if (!other.CompareTag("Player")) return nullptr;
    GameObject& character = other.gameObject();
    const auto* view = character.GetComponent<net::NetworkView>();
    // A character without a network view counts as local; one with a view must be owned by this
    // device.
    return !view || view->IsMine() ? &character : nullptr;
}

void LocalPlayerZone::OnTriggerEnter(Collider& other) {
    // An unset callback means the visit is ignored.
    if (onEnter && LocalPlayerOf(other)) onEnter(other);
}

void LocalPlayerZone::OnTriggerExit(Collider& other) {
    if (onExit && LocalPlayerOf(other)) onExit(other);
}

}  // namespace content::npc
