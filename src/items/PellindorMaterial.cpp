/*
 * Use ignores the interactor: no inventory is touched and nothing is counted.
 */
#include "items/PellindorMaterial.h"

#include "platform/core/GameObject.h"
#include "platform/log/Log.h"

void PellindorMaterial::Interact(platform::GameObject& /*go*/) {
    platform::Debug::Log("Interact2");
    gameObject().SetActive(false);
}
