#pragma once

namespace platform {
class GameObject;
}

// The room keeps every network-instantiated object for later joiners until it is network-destroyed,
// so what the wave fight is done with leaves the room this way instead of being only hidden or
// destroyed on one device.
//
// Whether `object` was network-instantiated, so that the room keeps it for later joiners.
bool IsKeptByTheRoom(const platform::GameObject& object);

// Destroys `object` on every client when this client controls it (its owner, or the master for a room
// object); an object that was never network-instantiated is simply destroyed here. Returns false, and
// does nothing, for another client's network object.
bool RemoveFromRoom(platform::GameObject& object);
