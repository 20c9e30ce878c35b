/*
 * Writes one log line with the object's instance ID when the component starts.
 */
#include "player/prototypes/CheckObjID.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

void CheckObjID::Start() {
    world().GetLog().Info(std::string("Camera id: ").append(std::to_string(gameObject().GetInstanceID())));
}
