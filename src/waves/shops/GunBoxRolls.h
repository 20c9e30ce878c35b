#pragma once

#include <map>

// The rolls that keep the gun box open, by the actor number of the player who paid for them. Every
// client keeps the same count from the room's ordered calls, so whichever client controls the box
// knows when the last one has ended and the box may close.
class GunBoxRolls {
public:
    void Open(int actor) { ++open_[actor]; }
    // False when the actor has no roll open: nothing is closed.
    bool Close(int actor) {
        auto it = open_.find(actor);
        if (it == open_.end()) return false;
        if (--it->second == 0) open_.erase(it);
        return true;
    }
    // A player who left takes its rolls with it.
    void Drop(int actor) { open_.erase(actor); }
    bool AnyOpen() const { return !open_.empty(); }
    int OpenOf(int actor) const {
        auto it = open_.find(actor);
        return it == open_.end() ? 0 : it->second;
    }

private:
    std::map<int, int> open_;
};
