/*
 * Keeps the first tracker of a world as the shared instance and destroys the object of another
 * that wakes while it exists.
 */
#include "identity/store/IAPsTracker.h"

#include "platform/core/World.h"

using namespace platform;

PerWorld<Ref<IAPsTracker>> IAPsTracker::instance;

void IAPsTracker::Awake() {
    Ref<IAPsTracker>& current = instance.Get();
    if (current && current.Get() != this) {
        world().Destroy(&gameObject());
        return;
    }
    current = this;
    world().DontDestroyOnLoad(&gameObject());
}
