#pragma once

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "platform/core/Value.h"

namespace platform {

// Methods a component exposes to be called by name (delayed calls, animation events, buttons,
// remote calls). Each entry checks its argument count and types before it runs.
class MethodTable {
public:
    using Invoker = std::function<void(const ValueList&)>;

    struct Entry {
        std::vector<const char*> parameterTypes;
        Invoker invoke;
    };

    template <class... Args>
    void Register(const std::string& name, std::function<void(Args...)> method) {
        Entry entry;
        entry.parameterTypes = {ValueTypeOf<std::decay_t<Args>>::name...};
        entry.invoke = [method = std::move(method)](const ValueList& args) {
            CallWith<std::decay_t<Args>...>(method, args, std::index_sequence_for<Args...>{});
        };
        entries_[name] = std::move(entry);
    }

    const Entry* Find(const std::string& name) const {
        auto it = entries_.find(name);
        return it == entries_.end() ? nullptr : &it->second;
    }

    // Checks the arguments against the entry; on a mismatch fills `error` and returns false.
    static bool Matches(const Entry& entry, const ValueList& args, std::string& error);

    bool Empty() const { return entries_.empty(); }

private:
    template <class... Args, class F, size_t... I>
    static void CallWith(const F& method, const ValueList& args, std::index_sequence<I...>) {
        method(std::get<Args>(args[I])...);
    }

    std::map<std::string, Entry> entries_;
};

}  // namespace platform
