/*
 * Reads from a JSON file the template and method names that the room server accepts for
 * instantiations and remote calls; a failed load is logged and leaves the caller's registry
 * unchanged.
 */
#include "platform/net/server/ServerConfig.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/log/Log.h"

namespace platform::net {

bool LoadRegistry(const std::filesystem::path& file, ServerRegistry& registry, Log& log) {
    std::ifstream in(file);
    if (!in) {
        log.Error("The network registry " + file.string() + " could not be opened.");
        return false;
    }
    // With exceptions turned off, a syntax error gives a discarded value, so the next check covers
    // both broken JSON and a root of another type.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        log.Error("The network registry " + file.string() + " is not a JSON object.");
        return false;
    }
    ServerRegistry loaded;
    for (const char* key : {"templates", "methods"}) {
        auto it = doc.find(key);
        // A missing list is no error; it stays empty, so no name of that kind is registered.
        if (it == doc.end()) continue;
        if (!it->is_array()) {
            log.Error(std::string("The network registry's \"") + key + "\" is not a list.");
            return false;
        }
        auto& target = std::string(key) == "templates" ? loaded.templates : loaded.methods;
        for (const auto& name : *it) {
            if (!name.is_string()) {
                log.Error(std::string("The network registry's \"") + key +
                          "\" holds a value that is not a name.");
                return false;
            }
            target.insert(name.get<std::string>());
        }
    }
    registry = std::move(loaded);
    return true;
}

}  // namespace platform::net
