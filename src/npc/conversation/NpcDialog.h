#pragma once

#include "platform/async/Task.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace platform {
class Collider;
}

// The trigger zone of a talking NPC. The local player's character walking in is taken out of play, put
// on the standing point, and the gameplay camera gives way to the conversation view; Recover() undoes
// it. Copies of other players' characters are ignored, and so is anyone entering during a conversation.
class NpcDialog : public platform::Component {
public:
    platform::Ref<platform::GameObject> mainCamera;       // the gameplay camera
    platform::Ref<platform::GameObject> toActivate;       // the conversation view
    platform::Ref<platform::Transform> standingPoint;     // where the character is put
    platform::Ref<platform::Transform> avatar;            // the character that came in

    void OnTriggerEnter(platform::Collider& other) override;
    // Gives the character and the gameplay camera back; nothing when no conversation is on.
    void Recover();
    bool InConversation() const { return inConversation_; }

private:
    platform::Task<void> EnterConversation(platform::Ref<platform::Transform> entered);

    bool inConversation_ = false;
};
