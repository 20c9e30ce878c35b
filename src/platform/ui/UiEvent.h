#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/Object.h"
#include "platform/core/Value.h"

namespace platform {

// A widget's event (a button's click, a slider's value change). Code adds listeners; authored
// bindings call a component's method by name, either with the event's own arguments or with fixed
// ones. A binding whose component is gone is skipped.
template <class... Args>
class UiEvent {
public:
    int AddListener(std::function<void(Args...)> listener, const void* owner = nullptr) {
        return listeners_.Add(std::move(listener), owner);
    }
    void RemoveListener(int id) { listeners_.Remove(id); }
    void RemoveListeners(const void* owner) { listeners_.RemoveOwner(owner); }
    void RemoveAllListeners() {
        listeners_.Clear();
        calls_.clear();
    }
    // Calls `method` on `target` with the event's arguments.
    void AddCall(Component* target, std::string method) { calls_.push_back(Call{Ref<Component>(target), std::move(method), {}, false}); }
    // Calls `method` on `target` with fixed arguments.
    void AddCall(Component* target, std::string method, ValueList arguments) {
        calls_.push_back(Call{Ref<Component>(target), std::move(method), std::move(arguments), true});
    }
    size_t ListenerCount() const { return listeners_.Count() + calls_.size(); }

    void Invoke(Args... args) {
        auto calls = calls_;
        for (const Call& call : calls) {
            Component* target = call.target.Get();
            if (!target) continue;
            target->CallMethod(call.method, call.fixed ? call.arguments : AsValues(args...));
        }
        listeners_.Raise(args...);
    }

private:
    // Arguments a method called by name can take (int, bool, float, string); others are not passed.
    static ValueList AsValues(const Args&... args) {
        if constexpr ((std::is_constructible_v<Value, const Args&> && ...)) {
            return ValueList{Value(args)...};
        } else {
            return ValueList{};
        }
    }
    struct Call {
        Ref<Component> target;
        std::string method;
        ValueList arguments;
        bool fixed;
    };
    EventList<Args...> listeners_;
    std::vector<Call> calls_;
};

}  // namespace platform
