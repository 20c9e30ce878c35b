/*
 * Hides its first child at start, shows it through OpenChatGPT and hides it again on Escape.
 * `openChatGPT` is set along with the panel, so Escape is ignored while it is closed.
 */
#include "npc/conversation/ChatGPTManagerView.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

using namespace platform;

void ChatGPTManagerView::Awake() { RegisterMethod("OpenChatGPT", &ChatGPTManagerView::OpenChatGPT); }

void ChatGPTManagerView::Start() { ShowPanel(false); }

void ChatGPTManagerView::Update() {
    if (openChatGPT && world().GetService<Input>().GetKeyDown(KeyCode::Escape)) {
        ShowPanel(false);
        openChatGPT = false;
    }
}

void ChatGPTManagerView::OpenChatGPT() {
    ShowPanel(true);
    openChatGPT = true;
}

void ChatGPTManagerView::ShowPanel(bool shown) {
    // Without a child the call logs an error and changes nothing.
    if (transform().ChildCount() == 0) {
        world().GetLog().Error("ChatGPTManagerView on " + gameObject().GetName() + " has no panel to show.");
        return;
    }
    transform().GetChild(0)->gameObject().SetActive(shown);
}
