/*
 * Connects a character's screen, input and camera to objects found in the World at run time.
 * HudLinks searches at its start and then at intervals, filling only links that are still empty,
 * so repeating the search is harmless. The other components act on one event or once a frame, and
 * most references are tested before use because their objects may be gone.
 */
#include "content/CharacterLinks.h"

#include <string>

#include "platform/core/World.h"
#include "player/locomotion/ThirdPersonControllerV2.h"
#include "player/vitals/ExperienceSystem.h"
#include "waves/director/WaveSpawner.h"
#include "waves/shops/RandomGunBox.h"
#include "waves/shops/WallGuns.h"
#include "waves/ui/WavesUI.h"

using namespace platform;

namespace content {

void HudLinks::Start() {
    LinkDirector();
    LinkShops();
    // The first look has just been taken, so the next is half a second away.
    untilSearch_ = kSearchInterval;
}

void HudLinks::Update() {
    untilSearch_ -= world().DeltaTime();
    if (untilSearch_ > 0.0f) return;
    untilSearch_ = kSearchInterval;
    LinkDirector();
    LinkShops();
}

void HudLinks::LinkDirector() {
    WaveSpawner* director = world().FindObjectOfType<WaveSpawner>();
    // Not there yet; a later look tries again.
    if (!director) return;
    if (ThirdPersonControllerV2* c = character.Get(); c && !c->waveSpawner) c->waveSpawner = director;
    for (const auto& label : waveLabels) {
        if (WavesUI* ui = label.Get(); ui && !ui->waveSpawner) ui->waveSpawner = director;
    }
}

void HudLinks::LinkShops() {
    GameObject* panel = shopPanel.Get();
    if (!panel) return;
    for (WallGuns* rack : world().FindObjectsOfType<WallGuns>()) {
        // Already linked, by an earlier look or with a panel of its own.
        if (rack->UI) continue;
        rack->UI = panel;
        rack->priceText = shopPrice;
        rack->hintText = shopHint;
    }
    for (RandomGunBox* box : world().FindObjectsOfType<RandomGunBox>()) {
        if (box->UI) continue;
        box->UI = panel;
        box->priceText = shopPrice;
        box->hintText = shopHint;
    }
}

void StickOrKeys::Update() {
    ThirdPersonControllerV2* c = character.Get();
    const Joystick* stick = joystick.Get();
    if (!c || !stick) return;
    // Written every frame, so letting go of the stick hands control back at once.
    c->enableMobileInputs = stick->IsPressed();
}

void ExperienceLink::Start() {
    ExperienceSystem* experience = ExperienceSystem::Instance();
    // Made only when no instance exists; later screens reuse it and just replace its bar and
    // label.
    if (!experience) experience = world().CreateGameObject("Experience")->AddComponent<ExperienceSystem>();
    experience->expBar = bar;
    experience->levelText = level;
    // What it has so far, until its next award redraws it.
    if (Text* label = level.Get()) label->text = std::to_string(experience->level);
    // The test also prevents a division by zero. 30 of 120 points fill a quarter of the bar.
    if (Image* fill = bar.Get(); fill && experience->experienceToNextLevel > 0) {
        fill->SetFillAmount(static_cast<float>(experience->experience) /
                            static_cast<float>(experience->experienceToNextLevel));
    }
}

void CameraOfCharacter::OnDestroy() {
    GameObject* camera = cameraObject.Get();
    // Still a child on a remote copy, where it goes with the character anyway.
    if (camera && camera->transform().GetParent() == nullptr) world().Destroy(camera);
}

}  // namespace content
