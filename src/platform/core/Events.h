#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/PerWorld.h"

namespace platform {

// A list of subscribers that may subscribe and unsubscribe while it is being raised: a raise calls
// the subscribers present when it began, minus those removed since.
template <class... Args>
class EventList {
public:
    using Handler = std::function<void(Args...)>;

    int Add(Handler handler, const void* owner = nullptr) {
        auto entry = std::make_shared<Entry>(Entry{nextId_++, owner, std::move(handler), false});
        entries_.push_back(entry);
        return entry->id;
    }

    void Remove(int id) {
        RemoveIf([id](const Entry& e) { return e.id == id; });
    }

    // Removes every subscription made with this owner (a component unsubscribing itself).
    void RemoveOwner(const void* owner) {
        if (owner) RemoveIf([owner](const Entry& e) { return e.owner == owner; });
    }

    void Clear() {
        RemoveIf([](const Entry&) { return true; });
    }

    bool HasSubscribers() const { return !entries_.empty(); }
    size_t Count() const { return entries_.size(); }

    void Raise(Args... args) const {
        auto snapshot = entries_;
        for (const auto& entry : snapshot) {
            if (!entry->removed) entry->handler(args...);
        }
    }

private:
    struct Entry {
        int id;
        const void* owner;
        Handler handler;
        bool removed;
    };

    template <class Pred>
    void RemoveIf(Pred pred) {
        for (auto& e : entries_) {
            if (pred(*e)) e->removed = true;
        }
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->removed; }),
                       entries_.end());
    }

    std::vector<std::shared_ptr<Entry>> entries_;
    int nextId_ = 1;
};

// What the game calls a static event: one subscriber list per World, so two simulated devices in one
// process never hear each other. Declared as a static member; operations use World::Current().
template <class... Args>
class StaticEvent {
public:
    using Handler = typename EventList<Args...>::Handler;

    int Add(Handler handler, const void* owner = nullptr) const { return lists_.Get().Add(std::move(handler), owner); }
    void Remove(int id) const { lists_.Get().Remove(id); }
    void RemoveOwner(const void* owner) const { lists_.Get().RemoveOwner(owner); }
    bool HasSubscribers() const { return lists_.Get().HasSubscribers(); }
    size_t Count() const { return lists_.Get().Count(); }
    void Raise(Args... args) const { lists_.Get().Raise(args...); }

private:
    PerWorld<EventList<Args...>> lists_;
};

}  // namespace platform
