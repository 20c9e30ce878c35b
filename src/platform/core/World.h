#pragma once

#include <coroutine>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/async/Routine.h"
#include "platform/async/Task.h"
#include "platform/core/Events.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Random.h"
#include "platform/core/Scenes.h"
#include "platform/core/Templates.h"
#include "platform/core/Time.h"
#include "platform/log/Log.h"

namespace platform {

class Preferences;
class Resources;

struct WorldConfig {
    std::string name = "device";
    // Folders of this device; empty means a fresh temporary folder removed with the World.
    std::filesystem::path persistentDataPath;
    std::filesystem::path temporaryCachePath;
    // Where data assets are read by path; empty means the game's resources folder.
    std::filesystem::path resourcesRoot;
    uint32_t randomSeed = 12345;
    bool logOutput = true;
};

// Where platform systems hook into World::Step (see the frame order in the design notes).
enum class FramePhase {
    NetworkDispatch,  // 1
    Input,            // 2
    Physics,          // 3, after each fixed step's FixedUpdate: the simulation step and contacts
    Poll,             // 5, before continuations: outside work that finishes tasks (HTTP, cloud)
    Animation,        // 6
    EndOfFrame,       // 8, before deferred destruction
    Count
};

// Everything one phone has: objects, scenes, time, scheduler, log, random source, device folders,
// preferences, resources, templates and the platform systems attached to it.
class World {
public:
    explicit World(WorldConfig config = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The World whose step (or scope) is running on this thread, or nullptr.
    static World* Current();
    // Makes a World current for a block of code (tests, set-up outside a step).
    class Scope {
    public:
        explicit Scope(World& world);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        World* previous_;
    };

    // Runs one frame of `dt` seconds of real time.
    void Step(float dt);
    void StepFrames(int frames, float dt);

    const std::string& Name() const { return config_.name; }
    const WorldConfig& Config() const { return config_; }

    // ---- objects ----
    GameObject* CreateGameObject(const std::string& name = "GameObject");
    GameObject* CreateGameObject(const std::string& name, Transform* parent);
    // Destroys an object (with its children) or a component at the end of this frame, or after a delay.
    void Destroy(GameObject* object, float delaySeconds = 0.0f);
    void Destroy(Component* component, float delaySeconds = 0.0f);
    // Destroys now: steps of the object end at once and every Ref to it reads empty.
    void DestroyImmediate(GameObject* object);
    void DestroyImmediate(Component* component);
    // Keeps a root object (and its children) across scene loads.
    void DontDestroyOnLoad(GameObject* object);

    // ---- look-ups: objects walked in creation order; prototypes never match ----
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& go : objects_) {
            if (!Findable(*go, includeInactive)) continue;
            if (T* found = go->GetComponent<T>()) return found;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> found;
        for (const auto& go : objects_) {
            if (!Findable(*go, includeInactive)) continue;
            for (T* c : go->GetComponents<T>()) found.push_back(c);
        }
        return found;
    }
    GameObject* FindWithTag(const std::string& tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;
    // An active object by name, or by a path of names from a root ("Canvas/Panel").
    GameObject* Find(const std::string& nameOrPath) const;
    size_t ObjectCount() const;

    // ---- templates ----
    TemplateRegistry& Templates() { return templates_; }
    GameObject* Instantiate(const std::string& templateName, const glm::vec3& position = glm::vec3(0.0f),
                            const glm::quat& rotation = glm::quat(1, 0, 0, 0), Transform* parent = nullptr);
    // A new copy of the template an object was made from.
    GameObject* Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                            Transform* parent = nullptr);
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
    // The template's inactive prototype, for reading its authored data; nullptr for an unknown name.
    const GameObject* Prototype(const std::string& templateName);

    // ---- scenes ----
    SceneRegistry& Scenes() { return scenes_; }
    // Loads a scene at the end of this frame. Unknown names give an error entry and change nothing.
    void LoadScene(const std::string& sceneName);
    const std::string& ActiveSceneName() const { return activeScene_; }
    bool SceneLoadPending() const { return !pendingScene_.empty(); }
    // Raised once per completed load with the old and the new scene name.
    EventList<const std::string&, const std::string&>& ActiveSceneChanged() { return activeSceneChanged_; }

    // ---- time ----
    Time& GetTime() { return time_; }
    const Time& GetTime() const { return time_; }
    float DeltaTime() const { return time_.deltaTime; }
    float TimeNow() const { return static_cast<float>(time_.time); }

    // ---- device ----
    Log& GetLog() { return log_; }
    Random& GetRandom() { return random_; }
    Layers& GetLayers() { return layers_; }
    Preferences& Prefs();
    Resources& GetResources();
    const std::filesystem::path& PersistentDataPath() const { return persistentDataPath_; }
    const std::filesystem::path& TemporaryCachePath() const { return temporaryCachePath_; }

    // ---- scheduling ----
    // Work that must run on the main thread in this frame's continuation step (or the next one's).
    void Post(std::function<void()> work);
    int AddFrameHook(FramePhase phase, std::function<void()> hook);
    void RemoveFrameHook(int id);
    // Finishes a Task after `seconds` of unscaled time.
    Task<void> DelaySeconds(double seconds);

    // The component whose step or callback is running (owner of the work it starts), or nullptr.
    Component* CurrentComponent() const { return currentComponent_; }

    // One platform system of type T per World, created on first use with T(World&).
    template <class T>
    T& GetService() {
        auto key = std::type_index(typeid(T));
        auto it = services_.find(key);
        if (it == services_.end()) {
            auto service = std::make_shared<T>(*this);
            T* raw = service.get();
            services_[key] = service;
            serviceOrder_.push_back(service);
            return *raw;
        }
        return *static_cast<T*>(it->second.get());
    }
    template <class T>
    T* FindService() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // Storage behind PerWorld<T>.
    void* Static(const void* key, void* (*create)(), void (*destroy)(void*));

    // ---- used by the platform's own parts ----
    void RegisterComponent(Component* component);
    void RefreshComponent(Component* component);
    void RefreshHierarchy(GameObject* object);
    void StopRoutinesOf(Component* component);
    RoutineHandle StartRoutine(Component* owner, Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void ScheduleInvoke(Component* owner, const std::string& method, double delay, double repeatRate);
    void CancelInvokes(Component* owner, const std::string* method);
    bool HasInvoke(const Component* owner, const std::string& method) const;
    void PostContinuation(std::coroutine_handle<> handle, const ResumeContext& context,
                          std::shared_ptr<detail::TaskStateBase> awaiterState);
    void RegisterSuspended(const std::shared_ptr<detail::TaskStateBase>& state);

    // Runs `call` as a step of `component`: it becomes the current component, and an exception
    // escaping the call is logged instead of ending the frame.
    template <class F>
    void RunAs(Component* component, F&& call) {
        Component* previous = currentComponent_;
        currentComponent_ = component;
        try {
            call();
        } catch (const std::exception& e) {
            log_.Exception(e);
        } catch (...) {
            log_.Exception("unknown exception");
        }
        currentComponent_ = previous;
    }

private:
    struct Construction {
        bool prototype = false;
        std::vector<GameObject*> objects;
    };
    struct Invocation {
        Component* owner;
        Ref<Component> ownerRef;
        std::string method;
        double due;
        double repeatRate;  // < 0: once
        bool cancelled = false;
    };
    struct PendingDestroy {
        Ref<GameObject> object;
        Ref<Component> component;
        double due;
    };
    struct Continuation {
        std::coroutine_handle<> handle;
        ResumeContext context;
        std::shared_ptr<detail::TaskStateBase> awaiterState;
        std::function<void()> work;  // set for plain posted work instead of a coroutine
    };
    struct Timer {
        double due;
        TaskCompletionSource<void> source;
    };

    bool Findable(const GameObject& go, bool includeInactive) const {
        return go.IsAlive() && !go.prototype_ && !go.underConstruction_ && (includeInactive || go.activeInHierarchy_);
    }
    void BeginConstruction(bool prototype);
    void EndConstruction();
    GameObject* BuildFromTemplate(const std::string& templateName, TemplateRegistry::Entry& entry, bool prototype);
    void ActivateTree(GameObject* object, bool parentActive);
    void DestroyNow(GameObject* object);
    void DestroyComponentNow(Component* component);
    void RunFixedSteps();
    void RunStarts();
    void RunUpdates();
    void RunLateUpdates();
    void RunRoutines(bool endOfFrame);
    void RunInvokes();
    void RunTimers();
    void DrainContinuations();
    void RunHooks(FramePhase phase);
    void ProcessDeferredDestruction();
    void PerformSceneLoad();
    void CollectGarbage();
    void ResumeRoutine(const std::shared_ptr<detail::RoutineEntry>& entry);
    void FinishRoutine(const std::shared_ptr<detail::RoutineEntry>& entry);

    WorldConfig config_;
    Time time_;
    Log log_;
    Random random_;
    Layers layers_;
    std::filesystem::path persistentDataPath_;
    std::filesystem::path temporaryCachePath_;
    std::vector<std::filesystem::path> ownedFolders_;
    std::unique_ptr<Preferences> prefs_;
    std::unique_ptr<Resources> resources_;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;  // creation order; nullptr once destroyed
    std::vector<Component*> startQueue_;
    std::vector<std::unique_ptr<GameObject>> graveyard_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    std::vector<Construction> constructions_;
    std::vector<PendingDestroy> pendingDestroys_;
    bool garbage_ = false;
    int nextInstanceId_ = 1;

    TemplateRegistry templates_;
    SceneRegistry scenes_;
    std::string activeScene_;
    std::string pendingScene_;
    EventList<const std::string&, const std::string&> activeSceneChanged_;

    std::vector<std::shared_ptr<detail::RoutineEntry>> routines_;
    std::vector<Invocation> invocations_;
    std::vector<Timer> timers_;
    std::vector<Continuation> continuations_;
    std::vector<std::function<void()>> posted_;
    std::vector<std::weak_ptr<detail::TaskStateBase>> suspended_;
    size_t suspendedCompactAt_ = 256;

    struct Hook {
        int id;
        FramePhase phase;
        std::function<void()> run;
    };
    std::vector<Hook> hooks_;
    int nextHookId_ = 1;

    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
    std::vector<std::shared_ptr<void>> serviceOrder_;
    struct StaticSlot {
        void* value;
        void (*destroy)(void*);
    };
    std::unordered_map<const void*, StaticSlot> statics_;

    Component* currentComponent_ = nullptr;
    bool stepping_ = false;
};

}  // namespace platform
