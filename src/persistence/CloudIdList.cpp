/*
 * Turns a JSON array of ids into a vector, extends it and turns it back into text. The order is
 * oldest first throughout, which is what lets Append trim from the front.
 */
#include "persistence/CloudIdList.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/log/Log.h"

namespace CloudIdList {

std::vector<std::string> Read(const std::map<std::string, std::string>& loaded, const std::string& key,
                              const std::string& damagedMessage) {
    std::vector<std::string> ids;
    auto it = loaded.find(key);
    if (it == loaded.end()) return ids;
    // With exceptions switched off, broken JSON gives a discarded value, which is not an array and
    // so takes the logged path below.
    const nlohmann::json list = nlohmann::json::parse(it->second, nullptr, false);
    if (!list.is_array()) {
        platform::Debug::LogError(damagedMessage);
        return ids;
    }
    for (const auto& entry : list) {
        if (entry.is_string()) ids.push_back(entry.get<std::string>());
    }
    return ids;
}

std::vector<std::string> Append(std::vector<std::string> stored, const std::vector<std::string>& added,
                                size_t kept) {
    stored.insert(stored.end(), added.begin(), added.end());
    // Stored a, b, c plus added d, e with `kept` 3 leaves c, d, e; a `kept` of 1 is raised to 2
    // and leaves d, e.
    kept = std::max(kept, added.size());
    if (stored.size() > kept) stored.erase(stored.begin(), stored.end() - static_cast<std::ptrdiff_t>(kept));
    return stored;
}

std::string Text(const std::vector<std::string>& ids) { return nlohmann::json(ids).dump(); }

}  // namespace CloudIdList
