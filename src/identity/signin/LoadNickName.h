#pragma once

#include "platform/async/Task.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class InputField;
}

// Fills the menu's nickname field with the nickname stored in the cloud whenever it is enabled.
class LoadNickName : public platform::Component {
public:
    platform::Ref<platform::InputField> nicknameText;

    void OnEnable() override;
    platform::Task<void> LoadPlayerName();
};
