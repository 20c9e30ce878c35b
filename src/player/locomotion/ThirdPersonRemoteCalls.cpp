// The character's remote calls, received on every copy. Peers can send anything: a call is taken only
// from the owner of the character's view, and every index it carries must name an entry of its list.
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/render/ParticleSystem.h"
#include "player/interaction/TestCharacterController.h"
#include "player/locomotion/ThirdPersonControllerV2.h"
#include "player/stats/PlayerStatsAsset.h"

using namespace platform;

namespace {
// The sign is tested before the cast, because a negative index turned into size_t would become a
// huge number. A list of 3 accepts 0 to 2, and an empty list accepts nothing.
template <class List>
bool InRange(int index, const List& list) {
    return index >= 0 && static_cast<size_t>(index) < list.size();
}
}  // namespace

// Compares the sender of the current call with the owner of this character's view. Sender 0 is
// refused even if the owner number is 0 too, and so is any call when the view is gone. A refusal
// is logged here, so the handlers below call this first and simply return on false.
bool ThirdPersonControllerV2::FromOwner(const char* method) const {
    const int sender = world().GetService<net::NetworkClient>().CurrentCallSender();
    const net::NetworkView* v = view.Get();
    if (v && sender != 0 && sender == v->OwnerActor()) return true;
    Debug::LogError(std::string("Ignored '").append(method).append("' on '").append(gameObject().GetName())
                        .append("' from actor ").append(std::to_string(sender))
                        .append(": only the character's owner sends it."));
    return false;
}

// Null stands for three cases: no equipment component, an index outside gunsInHandle, or an entry
// whose reference is empty. All three are logged here under the caller's name, so callers only
// test the result.
GunID* ThirdPersonControllerV2::GunAt(int index, const char* method) const {
    const TestCharacterController* equipment = testCharController.Get();
    GunID* gun = equipment && InRange(index, equipment->gunsInHandle) ? equipment->gunsInHandle[index].Get() : nullptr;
    if (!gun) {
        Debug::LogError(std::string("Ignored '").append(method).append("' with gun index ")
                            .append(std::to_string(index)).append(": no such gun in the hand."));
    }
    return gun;
}

// A material of -1 keeps the one the skin already has; the skin index has no such special value.
// Both are checked before anything changes, so a refused call leaves the look as it was. With 4
// skins and 2 materials, (2, -1) shows skin 2 unchanged, while (2, 2) is refused.
void ThirdPersonControllerV2::SetSkin(int skin, int material) {
    if (!FromOwner("SetSkin")) return;
    if (!InRange(skin, skins) || (material != -1 && !InRange(material, skinsMaterials))) {
        Debug::LogError("Ignored 'SetSkin'(" + std::to_string(skin) + ", " + std::to_string(material) +
                        "): no such skin or material.");
        return;
    }
    // Visits the whole list so that the previous skin is switched off in the same pass; empty
    // entries are skipped but still take up an index.
    for (size_t i = 0; i < skins.size(); ++i) {
        if (SkinnedMeshRenderer* look = skins[i].Get()) look->gameObject().SetActive(static_cast<int>(i) == skin);
    }
    SkinnedMeshRenderer* shown = skins[skin].Get();
    if (shown && material != -1) shown->SetMaterial(skinsMaterials[material]);
}

// Takes the ID a gun carries, not its place in gunsInHandle as the two calls below do. It is only
// compared, never used as an index, so it needs no range check; an ID that no gun has hides them
// all.
void ThirdPersonControllerV2::SetGunHandle(int gunID) {
    if (!FromOwner("SetGunHandle")) return;
    TestCharacterController* equipment = testCharController.Get();
    if (!equipment) return;
    for (const auto& entry : equipment->gunsInHandle) {
        if (GunID* gun = entry.Get()) gun->gameObject().SetActive(gun->ID == gunID);
    }
}

void ThirdPersonControllerV2::PlayGunVFX(int index) {
    if (!FromOwner("PlayGunVFX")) return;
    GunID* gun = GunAt(index, "PlayGunVFX");
    if (!gun) return;
    Transform& model = gun->transform();
    // Only the model's first child is searched for the effect, and the child count guards the
    // access to child 0.
    ParticleSystem* effect = model.ChildCount() > 0 ? model.GetChild(0)->gameObject().GetComponent<ParticleSystem>()
                                                    : nullptr;
    if (!effect) {
        Debug::LogError("The gun model '" + gun->gameObject().GetName() + "' has no muzzle effect.");
        return;
    }
    effect->Play();
}

void ThirdPersonControllerV2::PlayShotSound(int index) {
    if (!FromOwner("PlayShotSound")) return;
    GunID* gun = GunAt(index, "PlayShotSound");
    AudioSource* speaker = source.Get();
    if (!gun || !speaker) return;
    // One audio source serves every gun, so the clip has to be set before Play.
    speaker->clip = gun->shotSound;
    speaker->Play();
}

void ThirdPersonControllerV2::ActivatePowerUp(int type) {
    if (!FromOwner("ActivatePowerUp")) return;
    switch (type) {
        case 0:
            if (GameObject* sword = powerUP.Get()) sword->SetActive(true);
            // The bonus is assigned, not added, so a repeated call leaves it at 2.
            if (TestCharacterController* equipment = testCharController.Get()) equipment->extraDamage = 2;
            break;
        case 1: {
            if (GameObject* shield = powerUP2.Get()) shield->SetActive(true);
            // The device's one Health stat: every character here reads the raised maximum.
            auto health = SO_PlayerStats::Instance().PlayerStats()[CustomEnums::PlayerStats::Health];
            if (!health) return;
            health->AddStatModifier(1.0f, this, eStatOperation::Percentage);
            // Keeps hold of the stat that received the modifier; it is set only once the modifier
            // has been added.
            shieldStat_ = health;
            break;
        }
        default:
            Debug::LogError("Ignored 'ActivatePowerUp'(" + std::to_string(type) + "): no such power-up.");
    }
}
