// The object side of the network client: views, instantiation, destruction, remote calls, streams.
#include <algorithm>

#include "platform/core/World.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/net/client/NetworkView.h"
#include "platform/net/client/NetworkedComponent.h"
#include "platform/net/sync/NetworkSync.h"

namespace platform::net {

namespace {
// An update this far or further behind the last accepted one restarts the stream in
// On(msg::Synced&); a smaller step back counts as late delivery and is dropped.
constexpr double kStreamRestartSeconds = 2.0;
// Stream updates travel unreliably, so the last one before an object comes to rest may be lost; a
// resting object is sent again this often, and a copy left behind catches up.
constexpr double kRestingResendSeconds = 1.0;
}  // namespace

// Gives nullptr both for an id that was never registered and for an entry whose Ref no longer
// resolves, so callers need just one check.
NetworkView* NetworkClient::FindView(int viewId) const {
    auto it = views_.find(viewId);
    return it == views_.end() ? nullptr : it->second.Get();
}

// Lets a view take its identity while its object is still being created. pendingBinds_ works as a
// stack: a creation step may instantiate another network object, and the innermost request is the
// one being built. The entry is only read here; MakeCopy pops it.
bool NetworkClient::BindPending(NetworkView& view) const {
    if (pendingBinds_.empty()) return false;
    const PendingBind& bind = pendingBinds_.back();
    GameObject& go = view.gameObject();
    // Only the root made from the requested template may take the id. Child views, and objects of
    // other templates made during the creation steps, would otherwise claim the same identity.
    if (go.ParentObject() || go.TemplateName() != bind.templateName) return false;
    view.viewId_ = bind.viewId;
    view.owner_ = bind.owner;
    view.creator_ = bind.creator;
    view.bound_ = true;
    return true;
}

// Scene ids stay below kViewsPerActor, while instantiated ids start at the actor number times
// kViewsPerActor, so the two ranges cannot meet. Registering the same view again under its own id
// is accepted.
void NetworkClient::RegisterSceneView(NetworkView& view, int viewId) {
    if (viewId <= 0 || viewId >= kViewsPerActor) {
        world_.GetLog().Error("A scene view id must lie between 1 and " + std::to_string(kViewsPerActor - 1) +
                              "; " + std::to_string(viewId) + " was refused.");
        return;
    }
    if (NetworkView* other = FindView(viewId); other && other != &view) {
        world_.GetLog().Error("The scene view id " + std::to_string(viewId) + " is already used by '" +
                              other->name() + "'.");
        return;
    }
    // Must run before viewId_ is overwritten, because Unregister finds the table entry by the id
    // the view still holds.
    if (view.bound_ && view.viewId_ != viewId) Unregister(view);  // a new id replaces the old one
    view.viewId_ = viewId;
    view.owner_ = 0;
    view.creator_ = 0;
    view.bound_ = true;
    views_[viewId] = Ref<NetworkView>(&view);
}

void NetworkClient::Unregister(NetworkView& view) {
    auto it = views_.find(view.viewId_);
    // The entry goes only if it is this view's or is already dead. A different live view that now
    // holds the id keeps its registration.
    if (it != views_.end() && (it->second.Get() == &view || !it->second)) views_.erase(it);
}

GameObject* NetworkClient::MakeCopy(const std::string& templateName, int viewId, int owner, int creator,
                                    const glm::vec3& position, const glm::quat& rotation) {
    // Pushed before the world builds the object, so that BindPending can answer from within the
    // creation steps.
    pendingBinds_.push_back(PendingBind{templateName, viewId, owner, creator});
    // Saved and restored rather than reset to 0: a remote call may instantiate something, and the
    // rest of that call must still see its own sender.
    const int previousSender = currentSender_;
    currentSender_ = creator;
    GameObject* go = world_.Instantiate(templateName, position, rotation);
    currentSender_ = previousSender;
    pendingBinds_.pop_back();
    if (!go) return nullptr;
    NetworkView* view = go->GetComponent<NetworkView>();
    // A template without a view gets one here, after its creation steps have run. The identity is
    // then written for both cases, whether or not BindPending supplied it earlier.
    if (!view) view = go->AddComponent<NetworkView>();
    view->viewId_ = viewId;
    view->owner_ = owner;
    view->creator_ = creator;
    view->bound_ = true;
    views_[viewId] = Ref<NetworkView>(view);
    return go;
}

GameObject* NetworkClient::InstantiateAs(const std::string& templateName, const glm::vec3& position,
                                         const glm::quat& rotation, bool roomObject) {
    if (!room_) {
        world_.GetLog().Error("Network instantiation of '" + templateName + "' needs a room.");
        return nullptr;
    }
    if (!world_.Templates().Contains(templateName)) {
        world_.GetLog().Error("Network instantiation of '" + templateName + "' failed: no such template.");
        return nullptr;
    }
    if (roomObject && !IsMasterClient()) {
        world_.GetLog().Error("Only the master client instantiates room objects ('" + templateName + "').");
        return nullptr;
    }
    // Serials run from 1 to kViewsPerActor - 1. One more would produce an id in the next actor's
    // range.
    if (nextViewSerial_ >= kViewsPerActor) {
        world_.GetLog().Error("No view ids left for actor " + std::to_string(localActor_) + " in this room.");
        return nullptr;
    }
    // With K for kViewsPerActor, the third object of actor 2 gets 2K + 3; dividing by K gives back
    // the actor, and the remainder the serial. A serial is spent even when the copy then fails.
    // Room objects draw from their creator's range too, although their owner is 0.
    const int viewId = localActor_ * kViewsPerActor + nextViewSerial_++;
    const int owner = roomObject ? 0 : localActor_;
    // Sent first, so that calls made by the copy's own creation steps reach the room after it.
    Send(msg::Instantiate{viewId, templateName, position, rotation, roomObject});
    GameObject* go = MakeCopy(templateName, viewId, owner, localActor_, position, rotation);
    // The room has already been told about the view, so a failed local copy has to be withdrawn
    // there as well.
    if (!go) Send(msg::DestroyView{viewId});
    return go;
}

GameObject* NetworkClient::Instantiate(const std::string& templateName, const glm::vec3& position,
                                       const glm::quat& rotation) {
    return InstantiateAs(templateName, position, rotation, false);
}

GameObject* NetworkClient::InstantiateRoomObject(const std::string& templateName, const glm::vec3& position,
                                                 const glm::quat& rotation) {
    return InstantiateAs(templateName, position, rotation, true);
}

bool NetworkClient::Destroy(GameObject* object) {
    if (!object || !object->IsAlive()) return false;
    NetworkView* view = object->GetComponent<NetworkView>();
    // Ids below kViewsPerActor belong to scene views, or are 0 for a view without an id; neither
    // came from Instantiate.
    if (!view || view->ViewId() < kViewsPerActor) {
        world_.GetLog().Error("'" + object->GetName() +
                              "' is not a network-instantiated object; not destroyed.");
        return false;
    }
    if (!room_ || !view->IsMine()) {
        world_.GetLog().Error("Only the owner (or the master, for room objects) destroys '" +
                              object->GetName() + "' over the network.");
        return false;
    }
    Send(msg::DestroyView{view->ViewId()});
    // The id leaves the table at once, so messages that still arrive for it find no view, and a
    // later ViewDestroyed for it does nothing.
    views_.erase(view->ViewId());
    world_.Destroy(object);
    return true;
}

// Only sends. The method itself is run by On(msg::Called&) when the call arrives from the server.
void NetworkClient::SendCall(NetworkView& view, const std::string& method, CallTarget target,
                             ValueList args) {
    if (!room_) {
        world_.GetLog().Error("The remote call '" + method + "' needs a room; not sent.");
        return;
    }
    if (!view.bound_ || view.viewId_ == 0) {
        world_.GetLog().Error("The remote call '" + method + "' was made on '" + view.name() +
                              "', which has no view id; not sent.");
        return;
    }
    Send(msg::Call{view.viewId_, method, target, std::move(args)});
}

// ---------------------------------------------------------------------------------------------
// Server messages: objects

void NetworkClient::On(msg::Instantiated& m) {
    if (!room_) return;
    // Our own instantiation comes back once the room has kept it; the copy here was made when asked.
    if (m.sender == localActor_) {
        Notify([&m](NetworkedComponent& c) { c.OnInstantiationAccepted(m.viewId); });
        return;
    }
    // This check has to follow the one for our own sender, since our copies are already in views_
    // and would be reported as duplicates.
    if (views_.count(m.viewId)) {
        world_.GetLog().Error("Dropped a network instantiation of '" + m.templateName + "': view " +
                              std::to_string(m.viewId) + " exists.");
        return;
    }
    if (!world_.Templates().Contains(m.templateName)) {
        world_.GetLog().Error("Dropped a network instantiation of the unknown template '" + m.templateName +
                              "'.");
        return;
    }
    MakeCopy(m.templateName, m.viewId, m.owner, m.sender, m.position, m.rotation);
}

bool NetworkClient::TakeBackRefused(int viewId) {
    // Reverses the id arithmetic of InstantiateAs: for actor 3, 3K + 5 passes, 2K + 5 belongs to
    // another actor, and 3K has serial 0, which is never handed out.
    if (!room_ || viewId / kViewsPerActor != localActor_ || viewId % kViewsPerActor == 0) {
        world_.GetLog().Error("Ignored a refusal that names view " + std::to_string(viewId) +
                              ", which is not one this client allocated in its room.");
        return false;
    }
    DestroyLocalCopy(viewId);  // the game may have destroyed it already
    return true;
}

void NetworkClient::DestroyLocalCopy(int viewId) {
    NetworkView* view = FindView(viewId);
    if (!view) return;
    views_.erase(viewId);
    world_.Destroy(&view->gameObject());
}

void NetworkClient::On(msg::ViewDestroyed& m) {
    DestroyLocalCopy(m.viewId);  // nothing when it went already (its owner left, or a scene load took it)
}

void NetworkClient::On(msg::Called& m) {
    if (!room_) return;
    NetworkView* view = FindView(m.viewId);
    if (!view) {
        world_.GetLog().Error("Dropped the remote call '" + m.method + "' for the unknown view " +
                              std::to_string(m.viewId) + ".");
        return;
    }
    // Receivers are collected as Refs before any of them runs, because a called method may add or
    // destroy components. One destroyed by an earlier receiver is then skipped.
    std::vector<Ref<Component>> receivers;
    for (const auto& c : view->gameObject().Components()) {
        if (c->IsAlive() && c->HasMethod(m.method)) receivers.emplace_back(c.get());
    }
    if (receivers.empty()) {
        world_.GetLog().Error("Dropped the remote call '" + m.method + "' on '" + view->name() +
                              "': no component has that method.");
        return;
    }
    currentSender_ = m.sender;
    for (auto& ref : receivers) {
        if (Component* c = ref.Get()) c->CallMethod(m.method, m.args);  // a type mismatch is logged there
    }
    currentSender_ = 0;
}

void NetworkClient::On(msg::Synced& m) {
    if (!room_) return;
    NetworkView* view = FindView(m.viewId);
    if (!view) {
        // Streams repeat many times a second, so each view id is logged once. The set is shared by
        // all the refusals below: after one kind of problem, other kinds for that id stay silent.
        if (streamWarned_.insert(m.viewId).second) {
            world_.GetLog().Warning("Dropped stream updates for the unknown view " +
                                    std::to_string(m.viewId) + ".");
        }
        return;
    }
    // The layout must match SendStreams: send time, one byte for the number of sync components,
    // then one block for each in component order.
    Reader in(m.payload.data(), m.payload.size());
    double sentAt = 0;
    uint8_t count = 0;
    in(sentAt), in(count);
    if (!in.Ok()) {
        if (streamWarned_.insert(m.viewId).second) {
            world_.GetLog().Error("Dropped a stream update for '" + view->name() + "': " + in.Error() + ".");
        }
        return;
    }
    std::vector<NetworkSync*> syncs = view->gameObject().GetComponents<NetworkSync>();
    if (count != syncs.size()) {
        if (streamWarned_.insert(m.viewId).second) {
            world_.GetLog().Error("Dropped a stream update for '" + view->name() +
                                  "' that does not match its sync components.");
        }
        return;
    }
    // Negative values are reserved, as lastStreamReceived_ uses -1 to mean that nothing has
    // arrived yet.
    if (sentAt < 0) {
        if (streamWarned_.insert(m.viewId).second) {
            world_.GetLog().Error("Dropped a stream update for '" + view->name() + "' sent at a negative time.");
        }
        return;
    }
    // An update older than the last one is late and out of order, unless it is far older: then the
    // last one was bogus (or the sender's clock started over) and the stream starts again from here,
    // so that one bad time cannot stop a copy for good.
    const double last = view->lastStreamReceived_;
    const bool restart = last >= 0 && sentAt <= last;
    // With the last update at 10.0, one sent at 10.05 is taken with interval 0.05, one at 9.5 or
    // again at 10.0 is dropped, and one at 7.0 restarts the stream with interval 0.
    if (restart && last - sentAt < kStreamRestartSeconds) return;
    const double interval = last < 0 || restart ? 0.0 : sentAt - last;
    view->lastStreamReceived_ = sentAt;
    currentSender_ = m.sender;
    for (NetworkSync* sync : syncs) {
        Bytes block;
        in(block);
        if (!in.Ok()) break;
        // Each component reads from its own block, so one that reads too little does not shift the
        // data of the next.
        Reader part(block.data(), block.size());
        world_.RunAs(sync, [&] { sync->ReadSync(part, sentAt, interval); });
    }
    currentSender_ = 0;
}

void NetworkClient::SendStreams() {
    const double now = world_.GetTime().unscaledTime;
    // A rate of 20 gives 0.05 seconds; zero or a negative rate falls back to that same period.
    const double period = settings_.streamRate > 0 ? 1.0 / settings_.streamRate : 0.05;
    for (auto& [id, ref] : views_) {
        NetworkView* view = ref.Get();
        if (!view || !view->IsMine() || !view->gameObject().activeInHierarchy()) continue;
        // The small tolerance keeps rounding from delaying a due update by another frame. A
        // negative lastStreamSent_ means never sent, so the view is due at once.
        if (view->lastStreamSent_ >= 0 && now - view->lastStreamSent_ < period - 1e-6) continue;
        std::vector<NetworkSync*> syncs = view->gameObject().GetComponents<NetworkSync>();
        // The count travels in a single byte, so more than 255 components cannot be described.
        if (syncs.empty() || syncs.size() > 255) continue;
        Bytes payload;
        Writer out(payload);
        out(now), out(static_cast<uint8_t>(syncs.size()));
        bool changed = false;
        for (NetworkSync* sync : syncs) {
            Bytes block;
            Writer part(block);
            bool wrote = false;
            world_.RunAs(sync, [&] { wrote = sync->WriteSync(part); });
            changed = changed || wrote;
            // Written even when the component reports no change, because the receiver expects a
            // block for every component.
            out(block);
        }
        // A skipped update leaves lastStreamSent_ alone, so a resting object is asked again on the
        // next pass and its first change goes out without waiting. For a view never sent, the
        // difference is now + 1, which reaches the limit from time 0 on, so its first state is
        // sent even if unchanged.
        if (!changed && now - view->lastStreamSent_ < kRestingResendSeconds) continue;
        view->lastStreamSent_ = now;
        Send(msg::Sync{id, std::move(payload)}, Delivery::Unreliable);
    }
}

}  // namespace platform::net
