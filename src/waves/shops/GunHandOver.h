#pragma once

#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/net/protocol/Types.h"

class Inventory1;
class InventorySlot1;
class Item1;

namespace platform {
class World;
}

// A gun handed to the local player's hotbar as a network object. Its copy is in the hotbar (and the
// hand) at once, but the room may still refuse it when its cache of objects is full. So the guns it
// replaces leave the hotbar at once but leave the room only once the room has kept the new gun;
// refused, the new gun leaves the hotbar and they come back into it. The shop that gives the gun
// passes on the room's answer. One gun at a time waits for it.
class GunHandOver {
public:
    // What a new gun does to the guns already in the hotbar.
    enum class OldGuns { Replace, Keep };

    // Network-instantiates the gun template out of sight, hides the copy and puts its item in the
    // hotbar, setting the hotbar's guns aside with `Replace`. With no room for it, when it cannot be
    // made, or while an earlier gun still waits for the room's answer, nothing changes: false, with
    // what to tell the player in `why`.
    bool Give(platform::World& world, const std::string& templateName, Inventory1& hotbar, OldGuns oldGuns,
              std::string& why);
    // A given gun waits for the room's answer.
    bool Pending() const { return viewId_ != 0; }

    // The room's answers for view `viewId`; each returns false, doing nothing, for a view that is not
    // the waiting gun. Accepted: the guns set aside leave the room. Refused: the gun leaves the hotbar
    // (its copy is gone already) and the guns set aside go back into it.
    bool Accepted(int viewId);
    bool Refused(int viewId);
    // What to tell the player about a refusal of the gun with this code.
    std::string RefusalText(platform::net::ErrorCode code) const;

private:
    struct SetAside {
        platform::Ref<InventorySlot1> slot;
        platform::Ref<Item1> gun;
        int amount = 0;
    };
    static std::vector<SetAside> SetGunsAside(Inventory1& hotbar);
    static void PutBack(Inventory1& hotbar, const std::vector<SetAside>& guns);
    void Forget();

    int viewId_ = 0;
    std::string gunName_;
    platform::Ref<Inventory1> hotbar_;
    platform::Ref<Item1> given_;
    platform::Ref<InventorySlot1> givenSlot_;
    std::vector<SetAside> setAside_;
};
