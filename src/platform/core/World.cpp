/*
 * Runs one simulated device: it owns the game objects, drives their components through each frame,
 * and builds and tears down scenes and template copies. Step makes its World current, advances the
 * clock and runs the phases in a fixed order, leaving requested destruction, scene loading and the
 * freeing of memory for the end. RefreshComponent, ActivateTree and EndConstruction decide when
 * Awake, OnEnable and OnDisable are delivered, using flags kept on each component. Destruction
 * first marks things dead, so handles read empty, while the memory stays valid until
 * CollectGarbage. Loops that call game code therefore use indexes, moved-out lists or Refs, since
 * a step may add, remove or destroy anything.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <sstream>
#include <unordered_set>

#include <unistd.h>

#include "platform/data/Preferences.h"
#include "platform/data/Resources.h"

namespace platform {

namespace {
// One pointer per thread, so Worlds stepped on different threads do not see each other as current.
// It changes only through World::Scope.
thread_local World* g_current = nullptr;
// Objects carrying this scene name survive PerformSceneLoad; DontDestroyOnLoad assigns it.
const std::string kKeptSceneName = "DontDestroyOnLoad";

// Process id, a process-wide counter and a random number keep the names apart between processes,
// between Worlds of one process and between runs. The folder itself is created by the caller.
std::filesystem::path MakeTemporaryFolder(const std::string& worldName, const char* kind) {
    static std::atomic<int> counter{0};
    std::random_device entropy;
    std::ostringstream name;
    name << "game-" << worldName << "-" << kind << "-" << ::getpid() << "-" << counter++ << "-" << entropy();
    return std::filesystem::temp_directory_path() / name.str();
}
}  // namespace

World* CurrentWorldOrNull() { return g_current; }

// Lets the PerWorld template reach a World while knowing only its forward declaration.
void* WorldStatic(World* world, const void* key, void* (*create)(), void (*destroy)(void*)) {
    return world->Static(key, create, destroy);
}

World* World::Current() { return g_current; }

// Remembers the previous World, so scopes can nest: entering B inside A and leaving it makes A
// current again. Scopes must end in the reverse order of their creation.
World::Scope::Scope(World& world) : previous_(g_current) { g_current = &world; }
World::Scope::~Scope() { g_current = previous_; }

// random_ is seeded from config_, not from the moved-from parameter, so config_ has to be declared
// before random_ in the class.
World::World(WorldConfig config) : config_(std::move(config)), random_(config_.randomSeed) {
    log_.SetOutputEnabled(config_.logOutput);
    log_.SetPrefix("[" + config_.name + "] ");
    // The log gets the address of the frame counter, not its value, so it can follow the count as
    // frames pass.
    log_.SetFrameSource(&time_.frameCount);

    // An empty configured path means a throwaway folder, which is recorded in ownedFolders_ and
    // deleted with the World. A folder named by the configuration is left on disk.
    auto prepare = [this](std::filesystem::path configured, const char* kind) {
        if (configured.empty()) {
            configured = MakeTemporaryFolder(config_.name, kind);
            ownedFolders_.push_back(configured);
        }
        std::error_code error;
        std::filesystem::create_directories(configured, error);
        // A failure is logged and the path is still returned, so construction carries on without
        // the folder.
        if (error) log_.Error(std::string("Could not create the ") + kind + " folder: " + error.message());
        return configured;
    };
    persistentDataPath_ = prepare(config_.persistentDataPath, "data");
    temporaryCachePath_ = prepare(config_.temporaryCachePath, "cache");
}

// The order matters: handles are emptied first, then suspended work is dropped, then systems and
// statics go, and the objects are freed last. The Scope keeps PerWorld values resolving to this
// World while destructors run.
World::~World() {
    Scope scope(*this);
    stepping_ = true;  // nothing may step a World that is going away
    // Like a phone killing the app: no component hears of it, every handle reads empty.
    for (const auto& go : objects_) {
        for (const auto& c : go->components_) {
            c->destroyed_ = true;
            c->MarkDead();
        }
        go->destroyed_ = true;
        go->MarkDead();
    }
    // Destroying a suspended coroutine runs the destructors of its locals. Every object and
    // component is already marked dead, so Refs held there read empty.
    for (auto& entry : routines_) {
        if (!entry->finished && entry->handle) entry->handle.destroy();
        entry->finished = true;
    }
    routines_.clear();
    // Awaited work that can no longer finish: drop its waiting coroutines.
    for (auto& weak : suspended_) {
        if (auto state = weak.lock()) state->DropWaiters(this);
    }
    suspended_.clear();
    // Moved out first, so a destructor that touches continuations_ does not disturb the list being
    // walked.
    auto queue = std::move(continuations_);
    for (auto& item : queue) {
        if (item.handle) item.handle.destroy();
    }
    timers_.clear();
    hooks_.clear();
    // Systems go in the reverse order of their creation, so a system can rely on those made before it.
    services_.clear();
    while (!serviceOrder_.empty()) {
        auto service = std::move(serviceOrder_.back());
        serviceOrder_.pop_back();
        service.reset();
    }
    // Each slot carries its own destroy function because the stored pointer has lost its type.
    for (auto& [key, slot] : statics_) slot.destroy(slot.value);
    statics_.clear();
    prefs_.reset();
    resources_.reset();
    // components_ and startQueue_ hold plain pointers into the objects, so they are emptied before
    // the owners are freed.
    components_.clear();
    startQueue_.clear();
    objects_.clear();
    graveyard_.clear();
    componentGraveyard_.clear();
    for (const auto& folder : ownedFolders_) {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
}

// ---------------------------------------------------------------------------------------------
// Frame

void World::Step(float dt) {
    if (stepping_) {
        log_.Error("World::Step was called from inside a step; ignored.");
        return;
    }
    Scope scope(*this);
    stepping_ = true;
    // NaN, infinity and negative steps become 0, because a single NaN added to the running clocks
    // would stay in them for good.
    if (!std::isfinite(dt) || dt < 0.0f) {
        log_.Warning("A frame with an invalid time step was run as a frame of 0 s.");
        dt = 0.0f;
    }
    time_.frameCount++;
    time_.unscaledDeltaTime = dt;
    time_.unscaledTime += dt;
    // A negative time scale counts as 0, so scaled time never runs backwards. With the default
    // maximum, a 0.5 s hitch at scale 1 advances scaled time by 0.3333 s, while unscaled time
    // still gets the full 0.5 s.
    float scale = std::max(0.0f, time_.timeScale);
    time_.deltaTime = std::min(dt, time_.maximumDeltaTime) * scale;
    time_.time += time_.deltaTime;

    // Fixed steps come before starts, so a component gets its first FixedUpdate in the frame after
    // its Start at the earliest, but its first Update in the same frame as its Start.
    RunHooks(FramePhase::NetworkDispatch);
    RunHooks(FramePhase::Input);
    RunFixedSteps();
    RunStarts();
    RunUpdates();
    RunRoutines(false);
    RunInvokes();
    RunTimers();
    RunHooks(FramePhase::Poll);
    DrainContinuations();
    RunHooks(FramePhase::Animation);
    RunLateUpdates();
    RunHooks(FramePhase::EndOfFrame);
    RunRoutines(true);
    // Requested destruction waits until here, so objects stay usable for the rest of the frame.
    // The scene change follows, and memory is freed last, when no phase is still walking component
    // pointers.
    ProcessDeferredDestruction();
    if (!pendingScene_.empty()) PerformSceneLoad();
    CollectGarbage();
    stepping_ = false;
}

void World::StepFrames(int frames, float dt) {
    for (int i = 0; i < frames; ++i) Step(dt);
}

// Runs as many whole fixed steps as scaled time allows and leaves the remainder for later frames.
// With a step of 0.02 and time at 0.05, fixedTime goes to 0.02 and 0.04, and the last 0.01 waits.
// deltaTime reads as the fixed step meanwhile and is restored afterwards.
void World::RunFixedSteps() {
    const float frameDelta = time_.deltaTime;
    const float fixed = time_.fixedDeltaTime > 0.0f ? time_.fixedDeltaTime : 0.02f;
    time_.inFixedTimeStep = true;
    time_.deltaTime = fixed;
    // The small tolerance keeps float rounding from delaying a step that is due exactly now.
    while (time_.fixedTime + fixed <= time_.time + 1e-7) {
        time_.fixedTime += fixed;
        // The count is taken before the loop, so components added by a FixedUpdate wait for the
        // next pass. Indexing survives the vector growing, and destroyed entries stay in place,
        // flagged, until CollectGarbage.
        const size_t count = components_.size();
        for (size_t i = 0; i < count; ++i) {
            Component* c = components_[i];
            if (!c->destroyed_ && c->started_ && c->enableDelivered_) RunAs(c, [c] { c->FixedUpdate(); });
        }
        RunHooks(FramePhase::Physics);
    }
    time_.inFixedTimeStep = false;
    time_.deltaTime = frameDelta;
}

void World::RunStarts() {
    // The queue is moved out, so a component enabled during someone's Start is started in the next
    // frame.
    auto queue = std::move(startQueue_);
    startQueue_.clear();
    for (Component* c : queue) {
        c->startQueued_ = false;
        // A component disabled before its turn is dropped here. As startQueued_ is already
        // cleared, RefreshComponent queues it again when it is next enabled.
        if (c->destroyed_ || c->started_ || !c->enableDelivered_) continue;
        c->started_ = true;
        RunAs(c, [c] { c->Start(); });
    }
}

void World::RunUpdates() {
    const size_t count = components_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        // Requiring started_ guarantees that Start comes before the first Update, even for a
        // component enabled a moment ago.
        if (!c->destroyed_ && c->started_ && c->enableDelivered_) RunAs(c, [c] { c->Update(); });
    }
}

void World::RunLateUpdates() {
    const size_t count = components_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (!c->destroyed_ && c->started_ && c->enableDelivered_) RunAs(c, [c] { c->LateUpdate(); });
    }
}

// Hooks of one phase run in the order they were added.
void World::RunHooks(FramePhase phase) {
    const size_t count = hooks_.size();
    for (size_t i = 0; i < count; ++i) {
        if (hooks_[i].phase != phase || !hooks_[i].run) continue;
        auto run = hooks_[i].run;  // a hook may add or remove hooks
        RunAs(nullptr, run);
    }
}

int World::AddFrameHook(FramePhase phase, std::function<void()> hook) {
    hooks_.push_back(Hook{nextHookId_, phase, std::move(hook)});
    return nextHookId_++;
}

void World::RemoveFrameHook(int id) {
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [id](const Hook& h) { return h.id == id; }),
                 hooks_.end());
}

// ---------------------------------------------------------------------------------------------
// Objects and their lifecycle

GameObject* World::CreateGameObject(const std::string& name) {
    auto go = std::unique_ptr<GameObject>(new GameObject(*this, name));
    go->instanceId_ = nextInstanceId_++;
    go->sceneName_ = activeScene_;
    auto transform = std::make_unique<Transform>();
    transform->owner_ = go.get();
    transform->instanceId_ = nextInstanceId_++;
    // The transform is not entered in components_ and counts as awoken from the start, so it gets
    // no creation or per-frame steps. It goes only when its object goes.
    transform->awoken_ = true;
    go->transform_ = transform.get();
    go->components_.push_back(std::move(transform));
    GameObject* raw = go.get();
    objects_.push_back(std::move(go));
    // During a construction the object is merely recorded, and EndConstruction activates it later.
    // Otherwise it becomes active at once, before the caller can add components, each of which is
    // then refreshed as it is registered.
    if (!constructions_.empty()) {
        raw->underConstruction_ = true;
        constructions_.back().objects.push_back(raw);
    } else {
        ActivateTree(raw, true);
    }
    return raw;
}

GameObject* World::CreateGameObject(const std::string& name, Transform* parent) {
    GameObject* go = CreateGameObject(name);
    if (parent) go->transform().SetParent(parent, false);
    return go;
}

void World::RegisterComponent(Component* component) {
    component->instanceId_ = nextInstanceId_++;
    // Registration order is also the order of the per-frame steps.
    components_.push_back(component);
    RefreshComponent(component);
}

// Brings one component in line with its enabled flag and its object's activity, delivering
// whichever of Awake, OnEnable or OnDisable is owed. Calling it again with nothing changed does
// nothing.
void World::RefreshComponent(Component* c) {
    if (c->destroyed_) return;
    GameObject& go = *c->owner_;
    if (go.underConstruction_ || go.prototype_ || go.destroyed_) return;
    if (go.activeInHierarchy_ && !c->awoken_) {
        c->awoken_ = true;
        RunAs(c, [c] { c->Awake(); });
        if (c->destroyed_) return;
    }
    // Worked out after Awake, because Awake may have disabled the component or deactivated its
    // object.
    const bool wanted = c->enabled_ && go.activeInHierarchy_ && c->awoken_;
    if (wanted && !c->enableDelivered_) {
        // The flag is set before the call, so a refresh triggered from inside OnEnable does not
        // deliver it twice.
        c->enableDelivered_ = true;
        // started_ is never cleared, so Start runs once in a component's life, however often it is
        // switched off and on.
        if (!c->started_ && !c->startQueued_) {
            c->startQueued_ = true;
            startQueue_.push_back(c);
        }
        RunAs(c, [c] { c->OnEnable(); });
    } else if (!wanted && c->enableDelivered_) {
        c->enableDelivered_ = false;
        RunAs(c, [c] { c->OnDisable(); });
    }
}

void World::RefreshHierarchy(GameObject* object) {
    if (object->underConstruction_ || object->prototype_ || object->destroyed_) return;
    GameObject* parent = object->ParentObject();
    // A root object behaves as if it had an active parent.
    ActivateTree(object, parent ? parent->activeInHierarchy_ : true);
}

void World::ActivateTree(GameObject* go, bool parentActive) {
    if (go->destroyed_ || go->underConstruction_ || go->prototype_) return;
    const bool active = parentActive && go->activeSelf_;
    // An unchanged state ends the walk here: the children depend on this value, so they have
    // nothing to update either.
    if (active == go->activeInHierarchy_) return;
    go->activeInHierarchy_ = active;
    if (!active) {
        // Routines end with their object's activity, not with their component's enabled flag.
        for (const auto& c : go->components_) StopRoutinesOf(c.get());
    }
    // Indexed because a step may add components to this object while the loop runs.
    for (size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        if (c != go->transform_) RefreshComponent(c);
        if (go->activeInHierarchy_ != active) return;  // a step changed it again; that call finished the job
    }
    // Held as Refs because the steps of one child may destroy or reparent its siblings. The check
    // below skips those that are gone or have moved elsewhere.
    std::vector<Ref<GameObject>> children;
    for (Transform* child : go->transform_->Children()) children.emplace_back(&child->gameObject());
    for (auto& ref : children) {
        GameObject* child = ref.Get();
        if (child && child->ParentObject() == go) ActivateTree(child, go->activeInHierarchy_);
    }
}

// Constructions form a stack, since a factory or scene builder may instantiate templates of its
// own.
void World::BeginConstruction(bool prototype) { constructions_.push_back(Construction{prototype, {}}); }

void World::EndConstruction() {
    Construction done = std::move(constructions_.back());
    constructions_.pop_back();
    // Prototype objects are flagged and never activated, so their components get no Awake.
    if (done.prototype) {
        for (GameObject* go : done.objects) {
            go->underConstruction_ = false;
            go->prototype_ = true;
        }
        return;
    }
    // An inner construction hands its objects to the outer one, so nothing wakes before the
    // outermost is complete. Copies made inside a prototype's factory become part of that
    // prototype in the same way.
    if (!constructions_.empty()) {
        auto& outer = constructions_.back().objects;
        outer.insert(outer.end(), done.objects.begin(), done.objects.end());
        return;
    }
    std::unordered_set<GameObject*> built(done.objects.begin(), done.objects.end());
    for (GameObject* go : done.objects) go->underConstruction_ = false;
    std::vector<GameObject*> roots;
    for (GameObject* go : done.objects) {
        GameObject* parent = go->ParentObject();
        // A root here is an object whose parent was not built in this construction. A copy placed
        // under an existing object is therefore a root and takes its activity from that parent.
        if (go->IsAlive() && !(parent && built.count(parent))) roots.push_back(go);
    }
    // First every new object becomes active, so that creation steps find the whole copy or scene;
    // then the components are created and enabled, parents before children.
    std::vector<GameObject*> order;
    for (GameObject* root : roots) {
        GameObject* parent = root->ParentObject();
        std::vector<std::pair<GameObject*, bool>> stack{{root, parent ? parent->activeInHierarchy_ : true}};
        while (!stack.empty()) {
            auto [go, parentActive] = stack.back();
            stack.pop_back();
            go->activeInHierarchy_ = parentActive && go->activeSelf_;
            order.push_back(go);
            // Children are pushed in reverse, so the first child is popped first and siblings wake
            // in their sibling order.
            const auto& children = go->transform().Children();
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                stack.emplace_back(&(*it)->gameObject(), go->activeInHierarchy_);
            }
        }
    }
    // An Awake may destroy or deactivate objects later in the order, so each is checked again just
    // before its turn.
    std::vector<Ref<GameObject>> refs(order.begin(), order.end());
    for (auto& ref : refs) {
        GameObject* go = ref.Get();
        if (!go || !go->activeInHierarchy_) continue;
        for (size_t i = 0; i < go->components_.size(); ++i) {
            Component* c = go->components_[i].get();
            if (c != go->transform_) RefreshComponent(c);
        }
    }
}

void World::Destroy(GameObject* object, float delaySeconds) {
    if (!object || !object->IsAlive()) return;
    if (object->prototype_) {
        log_.Error("Destroying the prototype of template '" + object->templateName_ + "' is not allowed.");
        return;
    }
    // Negative and non-finite delays count as 0. Even then the object lives until the end of the
    // step; only the request flag is set at once.
    double delay = std::isfinite(delaySeconds) ? std::max(0.0f, delaySeconds) : 0.0;
    if (delay == 0.0) object->destroyRequested_ = true;
    // Due times use scaled time: a delay of 2 asked for at time 10 falls due at the end of the
    // first frame whose time reaches 12, and waits while the time scale is 0.
    pendingDestroys_.push_back(PendingDestroy{Ref<GameObject>(object), {}, time_.time + delay});
}

void World::Destroy(Component* component, float delaySeconds) {
    if (!component || !component->IsAlive()) return;
    double delay = std::isfinite(delaySeconds) ? std::max(0.0f, delaySeconds) : 0.0;
    if (delay == 0.0) component->destroyRequested_ = true;
    pendingDestroys_.push_back(PendingDestroy{{}, Ref<Component>(component), time_.time + delay});
}

void World::DestroyImmediate(GameObject* object) {
    if (object && object->prototype_) {
        log_.Error("Destroying the prototype of template '" + object->templateName_ + "' is not allowed.");
        return;
    }
    // The steps are delivered and handles emptied before this returns, but the memory stays until
    // CollectGarbage.
    DestroyNow(object);
}

void World::DestroyImmediate(Component* component) { DestroyComponentNow(component); }

void World::DontDestroyOnLoad(GameObject* object) {
    if (!object || !object->IsAlive()) return;
    if (object->ParentObject()) {
        log_.Warning("DontDestroyOnLoad only works for root objects; '" + object->GetName() + "' has a parent.");
        return;
    }
    // The whole subtree takes the kept name, although PerformSceneLoad looks only at roots.
    std::vector<GameObject*> stack{object};
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        go->sceneName_ = kKeptSceneName;
        for (Transform* child : go->transform().Children()) stack.push_back(&child->gameObject());
    }
}

// Works in passes over the subtree: flag everything, deliver every OnDisable, then every
// OnDestroy, then empty the object handles. An OnDestroy can thus still reach the other objects of
// the subtree through a Ref.
void World::DestroyNow(GameObject* root) {
    if (!root || !root->IsAlive() || root->destroyed_) return;
    // The subtree as it stands now, parents before children.
    std::vector<Ref<GameObject>> subtree;
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        if (go->destroyed_) continue;
        // Flagged before any step runs, so a nested destroy or activation of the same object
        // returns early.
        go->destroyed_ = true;
        subtree.emplace_back(go);
        const auto& children = go->transform().Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
    for (auto& ref : subtree) {
        GameObject* go = ref.Get();
        if (!go) continue;
        for (size_t i = 0; i < go->components_.size(); ++i) {
            Component* c = go->components_[i].get();
            StopRoutinesOf(c);
            if (c->enableDelivered_) {
                c->enableDelivered_ = false;
                RunAs(c, [c] { c->OnDisable(); });
            }
        }
        go->activeInHierarchy_ = false;
    }
    for (auto& ref : subtree) {
        GameObject* go = ref.Get();
        if (!go) continue;
        for (size_t i = 0; i < go->components_.size(); ++i) {
            Component* c = go->components_[i].get();
            if (c->destroyed_) continue;
            StopRoutinesOf(c);
            CancelInvokes(c, nullptr);
            // A component that never got its Awake gets no OnDestroy either.
            if (c->awoken_ && c != go->transform_) RunAs(c, [c] { c->OnDestroy(); });
            c->destroyed_ = true;
            c->MarkDead();
        }
    }
    // Only the root leaves its parent; the links inside the subtree stay, as those objects die
    // together.
    if (root->IsAlive()) root->transform().DetachFromParent();
    for (auto& ref : subtree) {
        if (GameObject* go = ref.Get()) go->MarkDead();
    }
    garbage_ = true;
}

void World::DestroyComponentNow(Component* c) {
    if (!c || !c->IsAlive() || c->destroyed_) return;
    if (c == c->owner_->transform_) {
        log_.Error("A Transform cannot be removed from '" + c->owner_->GetName() + "'; destroy the object instead.");
        return;
    }
    StopRoutinesOf(c);
    if (c->enableDelivered_) {
        c->enableDelivered_ = false;
        RunAs(c, [c] { c->OnDisable(); });
    }
    // OnDisable may itself have destroyed this component, in which case the work is already done.
    if (c->destroyed_) return;
    CancelInvokes(c, nullptr);
    if (c->awoken_) RunAs(c, [c] { c->OnDestroy(); });
    c->destroyed_ = true;
    c->MarkDead();
    garbage_ = true;
}

void World::ProcessDeferredDestruction() {
    if (pendingDestroys_.empty()) return;
    // Requests made by the steps below land in the emptied list and wait for the next step, as do
    // entries not yet due.
    auto pending = std::move(pendingDestroys_);
    pendingDestroys_.clear();
    for (auto& entry : pending) {
        if (entry.due > time_.time) {
            pendingDestroys_.push_back(std::move(entry));
            continue;
        }
        if (GameObject* go = entry.object.Get()) DestroyNow(go);
        if (Component* c = entry.component.Get()) DestroyComponentNow(c);
    }
}

void World::CollectGarbage() {
    if (!garbage_) return;
    garbage_ = false;
    auto dead = [](Component* c) { return c->destroyed_; };
    // The plain pointer lists are purged first, while the flags they test can still be read.
    components_.erase(std::remove_if(components_.begin(), components_.end(), dead), components_.end());
    startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(), dead), startQueue_.end());
    // Dead objects are set aside and freed after objects_ is whole again, so their destructors run
    // against a consistent list.
    std::vector<std::unique_ptr<GameObject>> freed;
    std::vector<std::unique_ptr<GameObject>> kept;
    kept.reserve(objects_.size());
    for (auto& go : objects_) {
        if (!go->IsAlive()) {
            freed.push_back(std::move(go));
            continue;
        }
        auto& list = go->components_;
        list.erase(std::remove_if(list.begin(), list.end(), [](const auto& c) { return c->destroyed_; }), list.end());
        kept.push_back(std::move(go));
    }
    objects_ = std::move(kept);
    freed.clear();
}

// ---------------------------------------------------------------------------------------------
// Look-ups

GameObject* World::FindWithTag(const std::string& tag) const {
    // objects_ keeps creation order, so the oldest match wins.
    for (const auto& go : objects_) {
        if (Findable(*go, false) && go->tag_ == tag) return go.get();
    }
    return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(const std::string& tag) const {
    std::vector<GameObject*> found;
    for (const auto& go : objects_) {
        if (Findable(*go, false) && go->tag_ == tag) found.push_back(go.get());
    }
    return found;
}

GameObject* World::Find(const std::string& nameOrPath) const {
    auto slash = nameOrPath.find('/');
    if (slash == std::string::npos) {
        for (const auto& go : objects_) {
            if (Findable(*go, false) && go->name_ == nameOrPath) return go.get();
        }
        return nullptr;
    }
    // For "Hud/Menu/Close" the root is "Hud" and "Menu/Close" is looked up below it. If that fails
    // or leads to an inactive object, the next root of the same name is tried.
    const std::string rootName = nameOrPath.substr(0, slash);
    for (const auto& go : objects_) {
        if (!Findable(*go, false) || go->ParentObject() || go->name_ != rootName) continue;
        if (Transform* found = go->transform().Find(nameOrPath.substr(slash + 1))) {
            if (found->gameObject().activeInHierarchy()) return &found->gameObject();
        }
    }
    return nullptr;
}

size_t World::ObjectCount() const {
    // Leaves out prototypes and objects already destroyed but not yet freed.
    return static_cast<size_t>(std::count_if(objects_.begin(), objects_.end(),
                                             [](const auto& go) { return go->IsAlive() && !go->prototype_; }));
}

// ---------------------------------------------------------------------------------------------
// Templates

GameObject* World::BuildFromTemplate(const std::string& templateName, TemplateRegistry::Entry& entry,
                                     bool prototype) {
    // Leaves the construction open, so the caller can set name, parent and pose; each caller must
    // then call EndConstruction.
    BeginConstruction(prototype);
    GameObject* root = CreateGameObject(templateName);
    root->templateName_ = templateName;
    auto factory = entry.factory;  // the registry may change while the factory runs
    RunAs(nullptr, [&] { factory(*root); });
    return root;
}

GameObject* World::Instantiate(const std::string& templateName, const glm::vec3& position,
                               const glm::quat& rotation, Transform* parent) {
    TemplateRegistry::Entry* entry = templates_.Find(templateName);
    if (!entry) {
        log_.Error("Template '" + templateName + "' is not registered.");
        return nullptr;
    }
    GameObject* root = BuildFromTemplate(templateName, *entry, false);
    root->SetName(templateName + "(Clone)");
    // The parent is set first and the world pose after it, so position and rotation are in world
    // space whatever the parent. Both precede EndConstruction, so Awake sees the final place.
    if (parent) root->transform().SetParent(parent, false);
    root->transform().SetPositionAndRotation(position, rotation);
    EndConstruction();
    // An Awake or OnEnable of the copy may have destroyed it, and the caller then gets nullptr.
    return root->IsAlive() ? root : nullptr;
}

GameObject* World::Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                               Transform* parent) {
    if (original.templateName_.empty()) {
        log_.Error("'" + original.GetName() + "' was not made from a template and cannot be copied.");
        return nullptr;
    }
    // A copy is built afresh from the template, so changes made to the original since its creation
    // are not carried over.
    return Instantiate(original.templateName_, position, rotation, parent);
}

GameObject* World::Instantiate(const GameObject& original, Transform* parent) {
    TemplateRegistry::Entry* entry = templates_.Find(original.templateName_);
    if (!entry) {
        log_.Error("'" + original.GetName() + "' was not made from a registered template and cannot be copied.");
        return nullptr;
    }
    GameObject* root = BuildFromTemplate(original.templateName_, *entry, false);
    root->SetName(original.templateName_ + "(Clone)");
    // No pose is given in this overload, so the local pose set by the factory is kept, relative to
    // the new parent.
    if (parent) root->transform().SetParent(parent, false);
    EndConstruction();
    return root->IsAlive() ? root : nullptr;
}

const GameObject* World::Prototype(const std::string& templateName) {
    TemplateRegistry::Entry* entry = templates_.Find(templateName);
    if (!entry) {
        log_.Error("Template '" + templateName + "' is not registered.");
        return nullptr;
    }
    // Built once and then reused; registering the template again empties the handle, so the next
    // request builds a new prototype.
    if (!entry->prototype) {
        GameObject* root = BuildFromTemplate(templateName, *entry, true);
        EndConstruction();
        // Looked up again because the factory may have changed the registry.
        entry = templates_.Find(templateName);
        if (entry) entry->prototype.Reset(root);
    }
    return entry ? entry->prototype.Get() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Scenes

void World::LoadScene(const std::string& sceneName) {
    if (!scenes_.Find(sceneName)) {
        log_.Error("Scene '" + sceneName + "' couldn't be loaded: no scene of that name is registered.");
        return;
    }
    // Only noted here and carried out at the end of a step; if several are requested before that,
    // the last one wins.
    pendingScene_ = sceneName;
}

void World::PerformSceneLoad() {
    // Cleared before any game code runs, so a LoadScene call from the steps or the builder below
    // is kept for the next frame.
    const std::string sceneName = std::exchange(pendingScene_, std::string());
    const SceneRegistry::Builder* builder = scenes_.Find(sceneName);
    if (!builder) return;
    const std::string previous = activeScene_;
    // Gathered before destroying, because OnDisable or OnDestroy may create objects and change
    // objects_. A root already destroyed by an earlier one is skipped by DestroyNow.
    std::vector<GameObject*> roots;
    for (const auto& go : objects_) {
        if (go->IsAlive() && !go->prototype_ && !go->ParentObject() && go->sceneName_ != kKeptSceneName) {
            roots.push_back(go.get());
        }
    }
    for (GameObject* root : roots) DestroyNow(root);
    // Set before building, so the new objects are labelled with the new scene.
    activeScene_ = sceneName;
    auto build = *builder;
    BeginConstruction(false);
    RunAs(nullptr, [&] { build(*this); });
    EndConstruction();
    // Subscribers hear of the change after the new objects have had Awake and OnEnable; their
    // Start follows in the next frame.
    activeSceneChanged_.Raise(previous, sceneName);
}

// ---------------------------------------------------------------------------------------------
// Device

Preferences& World::Prefs() {
    // Created on first use, so a World that never reads preferences does not open them.
    if (!prefs_) prefs_ = std::make_unique<Preferences>(persistentDataPath_ / Preferences::kFileName, log_);
    return *prefs_;
}

Resources& World::GetResources() {
    if (!resources_) {
        auto root = config_.resourcesRoot.empty() ? DefaultResourcesRoot() : config_.resourcesRoot;
        resources_ = std::make_unique<Resources>(root, log_);
    }
    return *resources_;
}

// The key is the address of the PerWorld object, so each declared static gets its own slot. The
// value is made on first request and the same pointer is returned until the World is destroyed.
void* World::Static(const void* key, void* (*create)(), void (*destroy)(void*)) {
    auto it = statics_.find(key);
    if (it != statics_.end()) return it->second.value;
    void* value = create();
    statics_.emplace(key, StaticSlot{value, destroy});
    return value;
}

}  // namespace platform
