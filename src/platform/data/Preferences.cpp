/*
 * Keeps a JSON object in memory and mirrors it to one file. Construction loads the file; getters
 * then read memory only, while setters and deletions change the object, mark it dirty and save at
 * once. A save rewrites the whole file and clears the dirty mark only on success, so later changes
 * or the destructor retry a failed one. If an unusable file can't be moved aside, saving stays off
 * for the object's lifetime and changes live in memory only.
 */
#include "platform/data/Preferences.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <system_error>
#include <utility>

#include "platform/data/Files.h"

namespace platform {

namespace {

constexpr unsigned kFileMode = 0600;

// dump() throws a type_error on bytes that aren't UTF-8, so a trial dump serves as the check.
// Testing before storing matters because one bad string would make the dump of the whole set fail
// on later saves.
bool IsValidUtf8(const std::string& text) {
    try {
        (void)nlohmann::json(text).dump();
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
}

}  // namespace

// The members' default values are in place before Load runs, so what it sets in values_ and
// writable_ stays.
Preferences::Preferences(std::filesystem::path file, Log& log) : file_(std::move(file)), log_(log) { Load(); }

Preferences::~Preferences() {
    // The writable_ test avoids a save that would only log another refusal.
    if (dirty_ && writable_) Save();
}

void Preferences::Load() {
    std::error_code ec;
    const auto status = std::filesystem::status(file_, ec);
    // Tested before ec, because a missing file may set ec too and must not be treated as damaged.
    if (status.type() == std::filesystem::file_type::not_found) return;

    std::string problem;
    if (ec) {
        problem = "could not be inspected (" + ec.message() + ")";
    } else if (auto text = Files::ReadAllText(file_, &ec); !text) {
        problem = "could not be read (" + ec.message() + ")";
    } else {
        try {
            nlohmann::json parsed = nlohmann::json::parse(*text);
            // Text such as [1] or 42 parses without error but has no keys, so it counts as
            // unusable too.
            if (parsed.is_object()) {
                values_ = std::move(parsed);
                return;
            }
            problem = "does not hold a JSON object";
        } catch (const nlohmann::json::parse_error& e) {
            // Only the position: the parser's message quotes the file's text, which may hold a token.
            problem = "is not valid JSON (at byte " + std::to_string(e.byte) + ")";
        }
    }

    const std::filesystem::path aside = KeepAside();
    if (aside.empty()) {
        log_.Error("Preferences: " + file_.string() + " " + problem +
                   "; it could not be moved aside either, so changes will not be saved over it");
        writable_ = false;
    } else {
        log_.Error("Preferences: " + file_.string() + " " + problem + "; kept as " + aside.string() +
                   " and starting empty");
    }
}

std::filesystem::path Preferences::KeepAside() {
    for (int n = 0; n < 1000; ++n) {
        std::filesystem::path candidate = file_;
        candidate += n == 0 ? std::string(".corrupt") : ".corrupt." + std::to_string(n);
        std::error_code ec;
        // symlink_status also sees a link whose target is gone. A taken name must be skipped
        // because rename would replace what is there.
        if (std::filesystem::exists(std::filesystem::symlink_status(candidate, ec))) continue;
        std::filesystem::rename(file_, candidate, ec);
        if (ec) return {};
        // The old file may hold sign-in tokens: owner only, like the live one.
        std::filesystem::permissions(candidate, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     ec);
        return candidate;
    }
    return {};
}

bool Preferences::HasKey(const std::string& key) const { return values_.contains(key); }

std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end() || !it->is_string()) return defaultValue;
    return it->get<std::string>();
}

int Preferences::GetInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    // The parser stores non-negative integers as unsigned, while SetInt stores signed ones, so
    // both forms occur. Unsigned must come first, since is_number_integer() accepts it too:
    // 18446744073709551615 read as int64_t would become -1 and pass the range check. Here it
    // exceeds INT_MAX and gives the default.
    if (it->is_number_unsigned()) {
        const auto value = it->get<uint64_t>();
        return value <= static_cast<uint64_t>(INT_MAX) ? static_cast<int>(value) : defaultValue;
    }
    if (it->is_number_integer()) {
        const auto value = it->get<int64_t>();
        return value >= INT_MIN && value <= INT_MAX ? static_cast<int>(value) : defaultValue;
    }
    return defaultValue;
}

float Preferences::GetFloat(const std::string& key, float defaultValue) const {
    auto it = values_.find(key);
    // A whole number written by hand as 3 is an integer in JSON and gives the default; SetFloat's
    // 3 is saved as 3.0 and reads back.
    if (it == values_.end() || !it->is_number_float()) return defaultValue;
    const double value = it->get<double>();
    // A hand-edited file may hold a number no float can take.
    if (!std::isfinite(value) || std::fabs(value) > static_cast<double>(FLT_MAX)) return defaultValue;
    return static_cast<float>(value);
}

void Preferences::SetString(const std::string& key, const std::string& value) {
    if (!IsValidUtf8(value)) {
        log_.Error("Preferences: the value for '" + key + "' is not valid UTF-8 text and was not stored");
        return;
    }
    Store(key, value);
}

void Preferences::SetInt(const std::string& key, int value) { Store(key, value); }

void Preferences::SetFloat(const std::string& key, float value) {
    // JSON has no form for NaN or infinity; the library would write null, and the value would be
    // lost on the next load.
    if (!std::isfinite(value)) {
        log_.Error("Preferences: a non-finite float can't be stored under '" + key + "'");
        return;
    }
    // A double holds a float exactly: 0.1f is saved as 0.10000000149011612 and narrows back to the
    // same float.
    Store(key, static_cast<double>(value));
}

void Preferences::Store(const std::string& key, nlohmann::json value) {
    if (!IsValidUtf8(key)) {
        log_.Error("Preferences: a key that is not valid UTF-8 text was refused");
        return;
    }
    // A new key gets a null slot here, which differs from the strings and numbers the setters
    // pass, so it goes on to be stored.
    nlohmann::json& slot = values_[key];
    // An equal value costs no disk write unless an earlier save failed; then even a repeated value
    // triggers another attempt.
    if (slot == value && !dirty_) return;
    slot = std::move(value);
    dirty_ = true;
    Save();
}

void Preferences::DeleteKey(const std::string& key) {
    // Deleting a missing key likewise writes only when changes are pending.
    if (values_.erase(key) == 0 && !dirty_) return;
    dirty_ = true;
    Save();
}

void Preferences::DeleteAll() {
    values_ = nlohmann::json::object();
    dirty_ = true;
    Save();
}

bool Preferences::Save() {
    if (!writable_) {
        log_.Error("Preferences: not saved, " + file_.string() + " is an unreadable file that could not be moved aside");
        return false;
    }
    std::error_code ec;
    // The atomic write needs an existing folder for its temporary file. A bare file name has no
    // parent to create and is written in the current folder.
    if (file_.has_parent_path() && !Files::CreateDirectories(file_.parent_path(), &ec)) {
        log_.Error("Preferences: could not create the folder of " + file_.string() + " (" + ec.message() +
                   "); changes are kept until the next save");
        return false;
    }
    std::string text;
    try {
        // The text is complete before the file is touched, so an exception here costs nothing on
        // disk.
        text = values_.dump(2) + "\n";
    } catch (const nlohmann::json::exception&) {
        log_.Error("Preferences: the values could not be written as JSON; " + file_.string() + " was left as it was");
        return false;
    }
    if (!Files::WriteFileAtomic(file_, text, kFileMode, &ec)) {
        log_.Error("Preferences: could not save " + file_.string() + " (" + ec.message() +
                   "); changes are kept until the next save");
        return false;
    }
    // The failure returns above skip this line, which leaves the changes pending.
    dirty_ = false;
    return true;
}

}  // namespace platform
