/*
 * Maps part names to template names and asks the World for the prototype at each lookup; Register
 * stores a template name without checking that it exists.
 */
#include "platform/building/BuildingPartRegistry.h"

#include "platform/core/World.h"

namespace platform::building {

void BuildingPartRegistry::Register(const std::string& partName, const std::string& templateName) {
    // Registering a name again replaces its template.
    parts_[partName] = templateName;
}

const GameObject* BuildingPartRegistry::GetByName(const std::string& partName) const {
    const auto it = parts_.find(partName);
    if (it == parts_.end()) return nullptr;
    return world_.Prototype(it->second);
}

std::string BuildingPartRegistry::TemplateOf(const std::string& partName) const {
    const auto it = parts_.find(partName);
    return it == parts_.end() ? std::string() : it->second;
}

// The map gives the names in sorted order, not in the order of registration.
std::vector<std::string> BuildingPartRegistry::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, templateName] : parts_) names.push_back(name);
    return names;
}

}  // namespace platform::building
