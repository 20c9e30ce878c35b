/*
 * Lends out idle stores, last returned first, and makes new ones up to size_.
 */
#include "StorePool.h"

StorePool::Lease StorePool::Acquire() {
    std::unique_lock lock(mutex_);
    returned_.wait(lock, [this] { return !idle_.empty() || made_ < size_; });
    if (!idle_.empty()) {
        auto store = std::move(idle_.back());
        idle_.pop_back();
        return Lease(*this, std::move(store));
    }
    // Counted before unlocking, so that factory_ runs without the lock yet made_ never passes
    // size_.
    ++made_;
    lock.unlock();
    try {
        return Lease(*this, factory_());
    } catch (...) {
        lock.lock();
        --made_;
        returned_.notify_one();
        throw;
    }
}

void StorePool::Return(std::unique_ptr<platform::AccountStore> store) {
    std::lock_guard lock(mutex_);
    if (store) {
        idle_.push_back(std::move(store));
    } else {
        // A null store gives up its place.
        --made_;
    }
    returned_.notify_one();
}
