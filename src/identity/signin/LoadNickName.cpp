/*
 * Starts a load at each enable, with this component as the task's owner.
 */
#include "identity/signin/LoadNickName.h"

#include <stdexcept>

#include "persistence/CloudSave.h"
#include "platform/async/Owned.h"
#include "platform/ui/InputField.h"

using namespace platform;

void LoadNickName::OnEnable() {
    FireAndForget(StartAsOwner(*this, [this] { return LoadPlayerName(); }));
}

Task<void> LoadNickName::LoadPlayerName() {
    CloudSave* cloud = CloudSave::Instance();
    if (!cloud) throw std::runtime_error("No cloud store client: the nickname cannot be loaded.");
    // The nickname is read from the client's own field, so this wait must finish first; the input
    // field is looked up only afterwards.
    co_await cloud->GetLastNickName();
    if (InputField* field = nicknameText.Get()) field->SetText(cloud->nickName);
}
