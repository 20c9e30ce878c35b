#pragma once

#include "platform/core/Component.h"

// Opens the conversation panel (its first child) from a button; Escape closes it again.
class ChatGPTManagerView : public platform::Component {
public:
    bool openChatGPT = false;

    void Awake() override;
    void Start() override;
    void Update() override;

    void OpenChatGPT();

private:
    void ShowPanel(bool shown);
};
