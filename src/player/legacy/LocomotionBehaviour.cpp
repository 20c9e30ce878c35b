#include "player/legacy/LocomotionBehaviour.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <typeindex>

#include "platform/animation/Animator.h"
#include "player/legacy/BasicBehaviourMobile.h"

using namespace platform;

namespace {

// A hash of the class name, so a class keeps its code from run to run; a clash (or 0) moves on to
// the next free number.
int CodeFor(std::type_index type) {
    static std::map<std::type_index, int> codes;
    static std::set<int> taken;
    auto it = codes.find(type);
    if (it != codes.end()) return it->second;
    uint32_t hash = 2166136261u;
    for (const char* c = type.name(); *c; ++c) hash = (hash ^ static_cast<uint8_t>(*c)) * 16777619u;
    int code = static_cast<int>(hash);
    while (code == 0 || taken.count(code)) ++code;
    taken.insert(code);
    codes.emplace(type, code);
    return code;
}

}  // namespace

int BehaviourCodeOf(const LocomotionBehaviour& behaviour) { return CodeFor(std::type_index(typeid(behaviour))); }

void LocomotionBehaviour::Awake() {
    behaviourManager = GetComponent<BasicBehaviourMobile>();
    speedFloat = Animator::StringToHash("Speed");
    canSprint = true;
    behaviourCode = BehaviourCodeOf(*this);
}
