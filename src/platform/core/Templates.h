#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace platform {

class GameObject;

// Object templates by name. A factory fills in a fresh, not yet activated root object; Instantiate
// activates the finished copy, so every component's creation step sees the whole copy.
class TemplateRegistry {
public:
    using Factory = std::function<void(GameObject& root)>;

    void Register(const std::string& name, Factory factory) {
        templates_[name].factory = std::move(factory);
        templates_[name].prototype = {};
    }
    bool Contains(const std::string& name) const { return templates_.count(name) != 0; }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& [name, entry] : templates_) names.push_back(name);
        return names;
    }

private:
    friend class World;
    struct Entry {
        Factory factory;
        Ref<GameObject> prototype;  // built on first request, kept inactive outside every scene
    };
    Entry* Find(const std::string& name) {
        auto it = templates_.find(name);
        return it == templates_.end() ? nullptr : &it->second;
    }
    std::map<std::string, Entry> templates_;
};

}  // namespace platform
