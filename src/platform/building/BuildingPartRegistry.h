#pragma once

#include <map>
#include <string>
#include <vector>

namespace platform {
class GameObject;
class World;
}  // namespace platform

namespace platform::building {

// The building parts a player can place, by name: each name stands for an object template. Lookups
// hand out the template's prototype, so a part's authored data (its cost) can be read before placing.
class BuildingPartRegistry {
public:
    explicit BuildingPartRegistry(World& world) : world_(world) {}

    void Register(const std::string& partName, const std::string& templateName);
    // The part's prototype; nullptr for a name the registry does not hold or a missing template.
    const GameObject* GetByName(const std::string& partName) const;
    // The template a part is made from, or "" for an unknown name.
    std::string TemplateOf(const std::string& partName) const;
    std::vector<std::string> Names() const;

private:
    World& world_;
    std::map<std::string, std::string> parts_;
};

}  // namespace platform::building
