// The aim, the use button and the fire button of the interaction component.
#include <string>

#include "items/Item1.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/net/client/Player.h"
#include "platform/physics/Physics.h"
#include "platform/render/Screen.h"
#include "player/interaction/GunShopAreas.h"
#include "player/interaction/InteractionKinds.h"
#include "player/interaction/ItemDescriptionPanel.h"
#include "player/interaction/TestCharacterController.h"
#include "player/locomotion/ThirdPersonControllerV2.h"

using namespace platform;

namespace {
// A cross-cast, since IInteractable is not itself a Component; null gives null, and so does an
// implementer that is not a component.
Component* AsComponent(IInteractable* interactable) { return dynamic_cast<Component*>(interactable); }
}  // namespace

// Kept between frames and checked cheaply; looked up again only when it stops being the main camera.
Camera* TestCharacterController::MainCamera() {
    Camera* camera = camera_.Get();
    if (camera && camera->enabled() && camera->gameObject().activeInHierarchy() &&
        camera->gameObject().CompareTag("MainCamera")) {
        return camera;
    }
    camera = Camera::Main(world());
    camera_ = camera;
    if (!camera && !reportedNoCamera_) {
        Debug::LogError("'" + gameObject().GetName() + "' finds no main camera to aim with.");
    }
    // Follows the result of each lookup, so a missing camera is logged once, and finding one arms
    // the message for the next loss.
    reportedNoCamera_ = camera == nullptr;
    return camera;
}

// Shared by Aim and Fire, which differ in reach. The ray goes through the middle of the screen,
// (960, 540) at 1920 by 1080, and the inverted IgnoreMe mask leaves those layers out. Without a
// camera it returns false and leaves `hit` untouched.
bool TestCharacterController::CastFromScreenCentre(float reach, RaycastHit& hit) {
    Camera* camera = MainCamera();
    if (!camera) return false;
    const Screen& screen = world().GetService<Screen>();
    const Ray ray = camera->ScreenPointToRay(glm::vec3(static_cast<float>(screen.Width()) * 0.5f,
                                                       static_cast<float>(screen.Height()) * 0.5f, 0.0f));
    return world().GetService<PhysicsWorld>().Raycast(ray.origin, ray.direction, &hit, reach, ~IgnoreMe);
}

// Leaves the outline current, so it can be switched on again without another lookup.
void TestCharacterController::SwitchOutline(bool on) {
    if (Outline* outline = currentOutlineInteraction.Get()) outline->SetEnabled(on);
}

// Every frame on the owner's copy of a player.
void TestCharacterController::Aim() {
    RaycastHit hit;
    GameObject* hitObject = CastFromScreenCentre(kAimReach, hit) ? hit.gameObject() : nullptr;
    if (!hitObject) {
        if (currentOutlineInteraction) {
            currentInteractable = nullptr;
            SwitchOutline(false);
        }
        return;
    }
    // Held as a Ref because Interact below may destroy the object; the R key branch tests it again
    // before use.
    const Ref<GameObject> aimed(hitObject);
    const KindSet kinds = KindSet::Of(*hitObject);
    IInteractable* interactable = hitObject->GetComponent<IInteractable>();

    IItemDescriptionPanel* panel = DescriptionPanel();
    // Placing a building part suppresses just the highlight; the interactable is still set below,
    // so the keys keep working.
    if (panel && panel->IsBuilding()) {
        SwitchOutline(false);
    } else {
        const float distance = glm::length(hitObject->transform().GetPosition() - transform().GetPosition());
        const bool withinReach = distance <= kHighlightReach;
        if (interactable && !kinds.Has(InteractionKind::Robot) && !kinds.Has(InteractionKind::Npc)) {
            HighlightAimed(*hitObject, withinReach);
        } else {
            SwitchOutline(false);
            currentInteractable = nullptr;
        }
        // Also catches the outline HighlightAimed has just made current: beyond kHighlightReach it
        // ends up switched off.
        if (!withinReach && currentOutlineInteraction) {
            SwitchOutline(false);
            currentInteractable = nullptr;
        }
    }
    // The use button acts on whatever interactable the ray hits, highlighted or not.
    currentInteractable = AsComponent(interactable);

    const Input& input = world().GetService<Input>();
    // Tests no distance of its own, so the key works as far as the aim ray reaches, beyond the
    // highlight. Enemies are left to Fire.
    if (input.GetKeyDown(KeyCode::E) && currentInteractable && interactable &&
        !kinds.Has(InteractionKind::Enemy)) {
        interactable->Interact(gameObject());
        // Uses the kinds read before Interact, so the animation plays even if the resource is gone
        // by now.
        if (kinds.Has(InteractionKind::Resource)) PlayAnimatorState("RobotMine");
    }
    if (input.GetKeyDown(KeyCode::R) && aimed) {
        Debug::Log("hit: " + aimed->GetName());
        if (auto* box = aimed->GetComponent<IGunBoxInteraction>()) {
            Debug::Log("Interacting box");
            if (ThirdPersonControllerV2* controller = mainController.Get())
                controller->SetInteractingPlayer(*box);
        }
    }
}

// The aimed object's own outline replaces the current one; an object without an item has none. Out of
// reach it becomes current without being switched on, so it does not blink on and off every frame.
void TestCharacterController::HighlightAimed(GameObject& hit, bool show) {
    Item1* item = hit.GetComponent<Item1>();
    Outline* outline = item ? item->outlineEffect.Get() : nullptr;
    // The old outline goes off before it is replaced; afterwards nothing here would refer to it
    // and it would stay lit. With the same outline it is left alone.
    if (currentOutlineInteraction.Get() != outline) SwitchOutline(false);
    currentOutlineInteraction = outline;
    if (outline && show) outline->SetEnabled(true);
}

void TestCharacterController::TryInteract(bool isUse) {
    if (isUse) {
        Use();
    } else {
        Fire();
    }
}

// Acts on what the last Aim left as the current interactable, so it casts no ray.
void TestCharacterController::Use() {
    IInteractable* target = CurrentInteractable();
    if (!target) return;
    target->Interact(gameObject());
    // Read after Interact, and the kind is taken from the outline's object: without a current
    // outline no mining animation plays.
    if (Outline* outline = currentOutlineInteraction.Get();
        outline && KindSet::Of(outline->gameObject()).Has(InteractionKind::Resource)) {
        PlayAnimatorState("RobotMine");
    }
}

// The first gun model that is shown (with all its parents), or -1.
int TestCharacterController::FirstShownGun() const {
    // The result is a position in gunsInHandle, with empty entries counted: an empty entry, a
    // hidden gun and a shown one give 2. Fire passes it on to the controller's effects, so the
    // order of the list matters.
    for (size_t i = 0; i < gunsInHandle.size(); ++i) {
        const GunID* gun = gunsInHandle[i].Get();
        if (gun && gun->gameObject().activeInHierarchy()) return static_cast<int>(i);
    }
    return -1;
}

void TestCharacterController::Fire() {
    if (isAI || !HasGun()) return;
    // The shooting state starts before a gun model or a target is looked for, so a shot that finds
    // neither still animates. Each accepted shot sets the timer back to the full shootDuration.
    SetAnimatorBool("isShooting", true);
    isShooting = true;
    shootTimer = shootDuration;

    const int index = FirstShownGun();
    if (index < 0) {
        Debug::Log("NO GUN ID FOUND");
        return;
    }
    Debug::Log("gunid found: " + std::to_string(index));
    GunID& gun = *gunsInHandle[static_cast<size_t>(index)].Get();
    ThirdPersonControllerV2* controller = mainController.Get();
    // Effects need a gun with at least one child and a controller. They come before the ray, so a
    // miss shows them too.
    if (gun.transform().ChildCount() > 0 && controller) {
        controller->GunVFX(index);
        controller->PlayShot(index);
        Debug::Log("Playing shot fx");
    }

    RaycastHit hit;
    // The reach is the shown gun's own attackRange, not the aim reach, so an enemy can be aimed at
    // and still be too far to hit.
    GameObject* hitObject = CastFromScreenCentre(gun.attackRange, hit) ? hit.gameObject() : nullptr;
    if (!hitObject) return;
    IInteractable* target = hitObject->GetComponent<IInteractable>();
    const KindSet kinds = KindSet::Of(*hitObject);
    // Being interactable is not enough: resources, stations and other objects without the Enemy
    // kind stop the shot unharmed.
    if (!target || !kinds.Has(InteractionKind::Enemy)) return;
    // A turret is shot only by the client that owns it (not by the master for a room object).
    if (kinds.Has(InteractionKind::Turret)) {
        const auto* turretView = hitObject->GetComponent<net::NetworkView>();
        const net::Player* me = world().GetService<net::NetworkClient>().LocalPlayer();
        // A missing view or local player counts as not the owner. With owner actor 3, the shot
        // goes on for local actor 3 and ends here for actor 4.
        if (!turretView || !me || turretView->OwnerActor() != me->ActorNumber()) return;
    }
    // A hit is delivered through the same Interact call the use button makes, with this character
    // as the one acting.
    target->Interact(gameObject());
}
