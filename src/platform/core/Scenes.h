#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform {

class World;

// Named scene builders: a builder creates the scene's objects in the World it is given.
class SceneRegistry {
public:
    using Builder = std::function<void(World&)>;

    void Register(const std::string& name, Builder builder) { builders_[name] = std::move(builder); }
    const Builder* Find(const std::string& name) const {
        auto it = builders_.find(name);
        return it == builders_.end() ? nullptr : &it->second;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& [name, builder] : builders_) names.push_back(name);
        return names;
    }

private:
    std::map<std::string, Builder> builders_;
};

}  // namespace platform
