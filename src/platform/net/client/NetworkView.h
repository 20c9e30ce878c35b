#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Value.h"
#include "platform/net/protocol/Types.h"

namespace platform::net {

class NetworkClient;
class Player;

// The network identity of an object: a view id unique in the room, its owner (an actor, or the room
// for room objects, which the master client controls) and remote calls by method name. Network
// instantiation binds the root view of the new copy before its components' creation steps run; a view
// authored in a scene is given a scene view id instead.
class NetworkView : public Component {
public:
    int ViewId() const;
    // The owning actor's number, 0 for a room object.
    int OwnerActor() const;
    int CreatorActor() const;
    bool IsRoomObject() const { return OwnerActor() == 0; }
    // This client controls the object: it owns it, or it is a room object and this is the master.
    bool IsMine() const;
    const Player* Owner() const;

    // For views placed in a scene: an id from 1 to kViewsPerActor - 1, the same on every client.
    void SetSceneViewId(int viewId);

    // Calls `method` on the components of this object on every client of the room, this one included,
    // in the room's order. Arguments: int, bool, float, string.
    void RPC(const std::string& method, CallTarget target, ValueList args = {});
    template <class... A>
    void RPC(const std::string& method, CallTarget target, A&&... args) {
        RPC(method, target, ValueList{Value(std::forward<A>(args))...});
    }

    void Awake() override;
    void OnDestroy() override;

private:
    friend class NetworkClient;
    void EnsureBound() const;
    NetworkClient* Client() const;

    mutable int viewId_ = 0;
    mutable int owner_ = 0;
    mutable int creator_ = 0;
    mutable bool bound_ = false;
    int sceneViewId_ = 0;
    double lastStreamSent_ = -1.0;      // this client's clock
    double lastStreamReceived_ = -1.0;  // the controlling client's clock
};

}  // namespace platform::net
