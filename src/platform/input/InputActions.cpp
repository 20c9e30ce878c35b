#include "platform/input/InputActions.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace platform {

// Enabled again, it starts from rest: a stick already pushed is delivered at the next frame.
void InputActions::OnEnable() { move_ = glm::vec2(0.0f); }

void InputActions::Update() {
    Input& input = world().GetService<Input>();
    const glm::vec2 value(input.GetAxisRaw("Horizontal"), input.GetAxisRaw("Vertical"));
    if (value == move_) return;
    move_ = value;
    Deliver(value);
}

void InputActions::Deliver(glm::vec2 value) {
    // Like a message sent to the object: only components that know "OnMove" hear it.
    std::vector<Ref<Component>> receivers;
    for (const auto& c : gameObject().Components()) {
        if (c->IsAlive() && c->HasMethod("OnMove")) receivers.emplace_back(c.get());
    }
    for (auto& receiver : receivers) {
        if (Component* c = receiver.Get()) {
            world().RunAs(c, [&] { c->CallMethod("OnMove", ValueList{value.x, value.y}); });
        }
    }
    moveEvent_.Raise(value);
}

}  // namespace platform
