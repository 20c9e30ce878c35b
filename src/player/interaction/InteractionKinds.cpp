/*
 * Folds the kinds of an object's living components into one bit set: Enemy (bit 6) with Turret
 * (bit 7) gives 0xC0.
 */
#include "player/interaction/InteractionKinds.h"

#include "platform/core/GameObject.h"

KindSet KindSet::Of(const platform::GameObject& go) {
    KindSet set;
    for (const auto& component : go.Components()) {
        if (!component->IsAlive()) continue;
        if (const auto* kind = dynamic_cast<const IInteractionKind*>(component.get()))
            set.bits_ |= Bit(kind->Kind());
    }
    return set;
}
