/*
 * Turns an asset path into a cleaned key, the key into a file under the root, and the file into
 * parsed JSON. Key checks a path as text, and Inside checks it again on disk, where a link could
 * still lead away. Whichever of Key, Read and List answers nullopt has already logged the reason,
 * so callers just pass the failure on. The loading templates in the header chain these steps with
 * HasType and use the key as part of the cache's index, so one file must have one spelling.
 */
#include "platform/data/Resources.h"

#include <algorithm>
#include <system_error>

#include "platform/data/Files.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr const char* kExtension = ".json";

// Whether `target`, with every symbolic link resolved, still lies under `root`.
bool Inside(const fs::path& root, const fs::path& target) {
    // weakly_canonical also accepts a path whose last parts don't exist. A path that can't be
    // resolved counts as outside.
    std::error_code ec;
    fs::path base = fs::weakly_canonical(root, ec);
    if (ec) return false;
    const fs::path full = fs::weakly_canonical(target, ec);
    if (ec) return false;
    // A root written with a trailing separator can keep an empty last component, which would match
    // nothing in the target.
    if (base.filename().empty()) base = base.parent_path();
    // Whole components are compared, not characters, so a root "data/res" doesn't admit
    // "data/res2/x". The root itself counts as inside, which List needs for an empty folder key.
    const auto [b, f] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
    return b == base.end();
}

}  // namespace

fs::path DefaultResourcesRoot() {
#ifdef GAME_RESOURCES_DIR
    return fs::path(GAME_RESOURCES_DIR);
#else
    return fs::path("resources");
#endif
}

Resources::Resources(fs::path root, Log& log) : root_(std::move(root)), log_(log) {}

// Drops empty and "." parts and joins the rest, so "A//./B/" gives "A/B". A ".." is refused
// wherever it stands, even in "A/../B", which would stay inside.
std::optional<std::string> Resources::Key(const std::string& path, bool allowRoot) {
    auto refuse = [&](const char* why) -> std::optional<std::string> {
        log_.Error("Resources: refused path '" + path + "': " + why);
        return std::nullopt;
    };
    // System calls end a name at the NUL, so the file opened would not be the one the key names.
    if (path.find('\0') != std::string::npos) return refuse("it contains a NUL character");
    if (path.find('\\') != std::string::npos) return refuse("use '/' between folder names");
    if (!path.empty() && path.front() == '/') return refuse("it is absolute; paths are relative to the resources folder");

    std::string key;
    size_t start = 0;
    // The "<=" gives an empty path one pass with an empty part. For "A/" the parts are "A" and "",
    // then start becomes 3 and the loop ends.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string_view part(path.data() + start, end - start);
        if (part == "..") return refuse("it leads out of the resources folder");
        if (!part.empty() && part != ".") {
            if (!key.empty()) key.push_back('/');
            key.append(part);
        }
        start = end + 1;
    }
    if (key.empty() && !allowRoot) return refuse("it names no file");
    return key;
}

std::optional<nlohmann::json> Resources::Read(const std::string& key) {
    // The extension is appended as text; replace_extension would turn a key "v1.2" into "v1.json".
    const fs::path file = root_ / (key + kExtension);
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    // Tested before ec, because a missing file may set ec too and deserves the clearer message.
    if (status.type() == fs::file_type::not_found) {
        log_.Error("Resources: '" + key + "' not found (no " + key + kExtension + " under " + root_.string() + ")");
        return std::nullopt;
    }
    if (ec || !fs::is_regular_file(status)) {
        log_.Error("Resources: '" + key + "' is not a readable file" + (ec ? " (" + ec.message() + ")" : ""));
        return std::nullopt;
    }
    if (!Inside(root_, file)) {
        log_.Error("Resources: refused path '" + key + "': it links out of the resources folder");
        return std::nullopt;
    }
    const std::optional<std::string> text = Files::ReadAllText(file, &ec);
    if (!text) {
        log_.Error("Resources: '" + key + "' could not be read (" + ec.message() + ")");
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(*text);
    } catch (const nlohmann::json::parse_error& e) {
        log_.Error("Resources: '" + key + "' is not valid JSON: " + e.what());
        return std::nullopt;
    }
}

std::optional<nlohmann::json> Resources::LoadJson(const std::string& path) {
    const std::optional<std::string> key = Key(path, false);
    if (!key) return std::nullopt;
    return Read(*key);
}

// Answers keys relative to the root, not to the folder, so they can go straight to Read. A folder
// without matching files gives an empty list, not nullopt.
std::optional<std::vector<std::string>> Resources::List(const std::string& folderKey) {
    const fs::path folder = folderKey.empty() ? root_ : root_ / folderKey;
    const std::string shown = folderKey.empty() ? std::string("the resources root") : "'" + folderKey + "'";
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        log_.Error("Resources: folder " + shown + " not found under " + root_.string());
        return std::nullopt;
    }
    if (!Inside(root_, folder)) {
        log_.Error("Resources: refused folder " + shown + ": it links out of the resources folder");
        return std::nullopt;
    }
    std::vector<std::string> keys;
    // By default this walk doesn't enter linked folders. A linked file can still be listed, and
    // Read then checks where it leads.
    fs::recursive_directory_iterator it(folder, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // A separate error code, so an entry whose type can't be read is skipped without ending
        // the walk.
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || it->path().extension() != kExtension) continue;
        fs::path relative = it->path().lexically_relative(root_);
        relative.replace_extension();
        keys.push_back(relative.generic_string());
    }
    // A failed step also ends the loop, so ec tells a broken walk from a finished one. A partial
    // list is dropped.
    if (ec) {
        log_.Error("Resources: folder " + shown + " could not be listed (" + ec.message() + ")");
        return std::nullopt;
    }
    // Directory order is unspecified; sorting gives LoadAll the same order on each run.
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool Resources::HasType(const std::string& key, const nlohmann::json& json, std::string_view expected,
                        bool logMismatch) {
    // This and the missing "type" are logged whatever logMismatch says. Only a differing type can
    // be silent, as LoadAll expects folders of mixed types.
    if (!json.is_object()) {
        LogRecordFailure(key, expected, "it does not hold a JSON object");
        return false;
    }
    auto type = json.find("type");
    if (type == json.end() || !type->is_string()) {
        LogRecordFailure(key, expected, "it has no \"type\" text");
        return false;
    }
    if (type->get_ref<const std::string&>() != expected) {
        if (logMismatch) LogRecordFailure(key, expected, "its type is " + type->get<std::string>());
        return false;
    }
    return true;
}

void Resources::LogRecordFailure(const std::string& key, std::string_view type, const std::string& reason) {
    log_.Error("Resources: '" + key + "' could not be loaded as " + std::string(type) + ": " + reason);
}

}  // namespace platform
