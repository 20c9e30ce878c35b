/*
 * Shows the game's notices as toasts. NoticeToasts listens to GameNotice::NoticeEvent while
 * enabled and passes each message to the NotifAlert found at the index of its type.
 * BuildNoticeToasts makes one strip and four alerts that all point at it, so notices of different
 * kinds share one place. Colours, names and alerts follow the values of AlertTypeEnum and have to
 * keep the same order.
 */
#include "content/NoticeToasts.h"

#include "content/HudWidgets.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRect.h"
#include "ui/toasts/GameNotice.h"

using namespace platform;
using namespace content::hud;

namespace content {

namespace {

constexpr int kToastCanvasOrder = 60;  // over menus and conversations
constexpr float kShownSeconds = 3.0f;
constexpr Color kToastColour{0.05f, 0.06f, 0.1f, 0.9f};
constexpr Color kTypeColours[] = {{0.3f, 0.6f, 0.95f, 1.0f},
                                  {0.95f, 0.7f, 0.2f, 1.0f},
                                  {0.9f, 0.25f, 0.2f, 1.0f},
                                  {0.3f, 0.85f, 0.4f, 1.0f}};
constexpr const char* kTypeNames[] = {"info", "warning", "error", "success"};

}  // namespace

void NoticeToasts::OnEnable() {
    GameNotice::NoticeEvent.Add(
        [this](AlertTypeEnum type, const std::string& message) { Show(type, message); }, this);
}

// The handler holds a bare `this`, and the owner given to Add is the key that takes it off again
// here.
void NoticeToasts::OnDisable() { GameNotice::NoticeEvent.RemoveOwner(this); }

void NoticeToasts::Show(AlertTypeEnum type, const std::string& message) {
    // A value outside 0 to 3 finds no alert and the notice is dropped; a negative one becomes huge
    // in the cast. The same check keeps the kTypeColours lookup in bounds.
    const auto index = static_cast<size_t>(type);
    NotifAlert* alert = index < alerts.size() ? alerts[index].Get() : nullptr;
    if (!alert) return;
    alert->message = message;
    // The strip's marker takes the colour of the notice's kind.
    if (GameObject* toast = alert->notif.Get(); toast && toast->transform().ChildCount() > 0) {
        if (auto* marker = toast->transform().GetChild(0)->gameObject().GetComponent<Image>()) {
            marker->color = kTypeColours[index];
        }
    }
    alert->ShowTime();
}

NoticeToasts* BuildNoticeToasts(World& world) {
    GameObject* canvas = world.CreateGameObject("Notices");
    canvas->AddComponent<UiRect>();
    canvas->AddComponent<Canvas>()->sortingOrder = kToastCanvasOrder;
    GameObject* toast = Widget(canvas->transform(), "Toast",
                               {kTop, kTop, glm::vec2(0.0f, -176.0f), glm::vec2(720.0f, 56.0f)});
    AddImage(*toast, kToastColour, false);
    // Made before the message label, because Show looks for the marker as child 0 of the strip.
    GameObject* marker =
        Widget(toast->transform(), "Marker", {kTopLeft, kTopLeft, glm::vec2(0.0f), glm::vec2(10.0f, 56.0f)});
    AddImage(*marker, kTypeColours[0], false);
    Label(toast->transform(), "Message", "", 20.0f,
          {kCentre, kCentre, glm::vec2(8.0f, 0.0f), glm::vec2(690.0f, 52.0f)});
    toast->SetActive(false);

    auto* toasts = canvas->AddComponent<NoticeToasts>();
    for (size_t i = 0; i < toasts->alerts.size(); ++i) {
        auto* alert = canvas->AddComponent<NotifAlert>();
        alert->notif = toast;
        alert->type = static_cast<AlertTypeEnum>(i);
        alert->secondTimeShow = kShownSeconds;
        // Each alert fills just its own place in alertImg: with i = 1 it gets toast_warning at
        // index 1.
        alert->alertImg[i] = Sprite::Create(std::string("toast_") + kTypeNames[i]);
        toasts->alerts[i] = alert;
    }
    return toasts;
}

}  // namespace content
