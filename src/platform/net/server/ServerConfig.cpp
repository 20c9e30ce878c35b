/*
 * Reads the server's registry of names and its numeric limits from JSON files, and writes limits
 * back as JSON. Both loaders build a separate result and assign it only after the whole file has
 * passed, so a failed load logs the reason, returns false and leaves the caller's object
 * untouched. A single table ties each setting's name to its ServerLimits member, and both
 * LoadLimits and LimitsJson work from it.
 */
#include "platform/net/server/ServerConfig.h"

#include <fstream>
#include <map>
#include <variant>
#include <nlohmann/json.hpp>

#include "platform/log/Log.h"

namespace platform::net {

// Success replaces the whole registry instead of merging into it. A list absent from the file
// therefore ends up empty, and keys other than the two lists are ignored.
bool LoadRegistry(const std::filesystem::path& file, ServerRegistry& registry, Log& log) {
    std::ifstream in(file);
    if (!in) {
        log.Error("The network registry " + file.string() + " could not be opened.");
        return false;
    }
    // With exceptions turned off, a syntax error yields a discarded value, which the next test
    // catches together with valid JSON that is not an object.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        log.Error("The network registry " + file.string() + " is not a JSON object.");
        return false;
    }
    ServerRegistry loaded;
    for (const char* key : {"templates", "methods"}) {
        auto it = doc.find(key);
        if (it == doc.end()) continue;
        if (!it->is_array()) {
            log.Error(std::string("The network registry's \"") + key + "\" is not a list.");
            return false;
        }
        // Chosen by text, so a third key in the loop would need its own branch here or it would
        // land among the methods.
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

namespace platform::net {

namespace {
using LimitField = std::variant<size_t ServerLimits::*, int ServerLimits::*, double ServerLimits::*>;

// Pointers to members, so one table serves any ServerLimits object, and the variant keeps each
// field's type for the checks and conversion. A limit missing here can neither be loaded nor
// written. Built on first use and then shared.
const std::map<std::string, LimitField>& LimitFields() {
    static const std::map<std::string, LimitField> fields = {
        {"maxMessageBytes", &ServerLimits::maxMessageBytes},
        {"maxSyncBytes", &ServerLimits::maxSyncBytes},
        {"maxNameLength", &ServerLimits::maxNameLength},
        {"maxUserIdLength", &ServerLimits::maxUserIdLength},
        {"maxPropertyKeyLength", &ServerLimits::maxPropertyKeyLength},
        {"maxPropertyTextLength", &ServerLimits::maxPropertyTextLength},
        {"maxPropertiesPerPlayer", &ServerLimits::maxPropertiesPerPlayer},
        {"maxCallArguments", &ServerLimits::maxCallArguments},
        {"maxCallTextLength", &ServerLimits::maxCallTextLength},
        {"maxActorsPerRoom", &ServerLimits::maxActorsPerRoom},
        {"maxCachedEventsPerRoom", &ServerLimits::maxCachedEventsPerRoom},
        {"maxCachedBytesPerRoom", &ServerLimits::maxCachedBytesPerRoom},
        {"maxCachedBytesPerPlayer", &ServerLimits::maxCachedBytesPerPlayer},
        {"maxCachedBytesTotal", &ServerLimits::maxCachedBytesTotal},
        {"badMessageIntervalSeconds", &ServerLimits::badMessageIntervalSeconds},
        {"maxBadMessages", &ServerLimits::maxBadMessages},
        {"peerTimeoutMs", &ServerLimits::peerTimeoutMs},
        {"peerTimeoutMinimumMs", &ServerLimits::peerTimeoutMinimumMs},
        {"pingIntervalMs", &ServerLimits::pingIntervalMs},
        {"halfOpenTimeoutMs", &ServerLimits::halfOpenTimeoutMs},
        {"maxHalfOpenPerAddress", &ServerLimits::maxHalfOpenPerAddress},
        {"maxConnections", &ServerLimits::maxConnections},
    };
    return fields;
}
}  // namespace

// Settings the file leaves out keep the value the caller passed in: {"maxBadMessages": 5} changes
// that one limit, and {} changes nothing. An unknown name fails the whole load, so a misspelt
// setting is reported instead of having no effect.
bool LoadLimits(const std::filesystem::path& file, ServerLimits& limits, Log& log) {
    std::ifstream in(file);
    if (!in) {
        log.Error("The server settings " + file.string() + " could not be opened.");
        return false;
    }
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        log.Error("The server settings " + file.string() + " are not a JSON object.");
        return false;
    }
    ServerLimits loaded = limits;
    for (const auto& item : doc.items()) {
        const std::string key = item.key();
        const nlohmann::json& value = item.value();
        auto field = LimitFields().find(key);
        if (field == LimitFields().end()) {
            log.Error("The server settings name the unknown setting \"" + key + "\".");
            return false;
        }
        // Fields of type double take any number, the others only whole ones. A count written as
        // 5.0 is refused, because the parser keeps it as a floating-point value.
        const bool whole = std::holds_alternative<double ServerLimits::*>(field->second)
                               ? value.is_number()
                               : value.is_number_integer();
        // The type test must come first: asking for a double from a value that is not a number,
        // such as text, would throw.
        if (!whole || value.get<double>() < 0) {
            log.Error("The server setting \"" + key + "\" is not a number of zero or more.");
            return false;
        }
        std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(loaded.*member)>;
                // Converts to the field's own type, taken from the member pointer the variant
                // holds.
                loaded.*member = value.get<T>();
            },
            field->second);
    }
    limits = loaded;
    return true;
}

// Writes every limit in the table, in alphabetical order and on one line. The names are the ones
// LoadLimits accepts, so the output can serve as a settings file.
std::string LimitsJson(const ServerLimits& limits) {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& entry : LimitFields()) {
        const std::string& key = entry.first;
        std::visit([&](auto member) { doc[key] = limits.*member; }, entry.second);
    }
    return doc.dump();
}

}  // namespace platform::net
