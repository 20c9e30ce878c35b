/*
 * Holds a network object's identity and decides who controls it. An instantiated copy takes its
 * ids from the client's pending bind the first time they are asked for, while a scene view
 * registers its own id. Questions about id or ownership therefore bind first and read the fields
 * afterwards. Destruction takes a bound view out of the client's table.
 */
#include "platform/net/client/NetworkView.h"

#include "platform/core/World.h"
#include "platform/net/client/NetworkClient.h"

namespace platform::net {

NetworkClient* NetworkView::Client() const { return &world().GetService<NetworkClient>(); }

void NetworkView::EnsureBound() const {
    // A component of a copy being made may ask before the client has bound the copy's view.
    if (!bound_ && IsAlive()) Client()->BindPending(const_cast<NetworkView&>(*this));
}

int NetworkView::ViewId() const {
    EnsureBound();
    return viewId_;
}

int NetworkView::OwnerActor() const {
    EnsureBound();
    return owner_;
}

int NetworkView::CreatorActor() const {
    EnsureBound();
    return creator_;
}

bool NetworkView::IsMine() const {
    EnsureBound();
    NetworkClient* client = Client();
    if (!bound_ || !client->InRoom()) return false;
    // With owner 0 control follows the master role, so a change of master needs no update of the
    // view.
    return owner_ == 0 ? client->IsMasterClient() : owner_ == client->LocalActorNumber();
}

const Player* NetworkView::Owner() const {
    EnsureBound();
    NetworkClient* client = Client();
    NetworkRoom* room = client->CurrentRoom();
    if (!room) return nullptr;
    return room->GetPlayer(owner_ == 0 ? room->MasterActor() : owner_);
}

void NetworkView::SetSceneViewId(int viewId) {
    sceneViewId_ = viewId;
    // On an inactive object the id is only stored, and Awake registers it.
    if (IsAlive() && gameObject().activeInHierarchy()) Client()->RegisterSceneView(*this, viewId);
}

void NetworkView::Awake() {
    EnsureBound();
    // A view bound as part of a copy keeps that id and ignores its scene id.
    if (!bound_ && sceneViewId_ != 0) Client()->RegisterSceneView(*this, sceneViewId_);
}

void NetworkView::OnDestroy() {
    if (bound_) Client()->Unregister(*this);
}

void NetworkView::RPC(const std::string& method, CallTarget target, ValueList args) {
    EnsureBound();
    Client()->SendCall(*this, method, target, std::move(args));
}

}  // namespace platform::net
