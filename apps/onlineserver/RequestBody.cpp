/*
 * Turns the JSON body of a client's request into the fields that its kind needs, stopping at the
 * first problem and returning it as a sentence. Sign-ins get their environment first, then a
 * switch on the kind picks the reader. Each reader returns nothing on success, so its result can
 * be passed straight on. A refused request may already be partly filled and should not be used.
 */
#include "RequestBody.h"

#include "platform/online/OnlineWire.h"

namespace {

using Kind = platform::BackendRequest::Kind;

constexpr size_t kMaxEnvironmentLength = 64;
constexpr size_t kMaxProofLength = 16 * 1024;  // an ID token or an auth code

// A field that is absent and not required leaves out as it was, so the caller sets the default
// beforehand. A field that is present is checked even if optional, so null is refused as not being
// text. The length counts bytes, not characters, and exactly maxLength is still accepted.
std::optional<std::string> ReadText(const nlohmann::json& body, const char* name, size_t maxLength,
                                    std::string& out, bool required = true) {
    auto it = body.find(name);
    if (it == body.end()) {
        if (!required) return std::nullopt;
        return std::string("\"") + name + "\" is missing.";
    }
    if (!it->is_string()) return std::string("\"") + name + "\" must be text.";
    out = it->get<std::string>();
    if (out.size() > maxLength) return std::string("\"") + name + "\" is too long.";
    return std::nullopt;
}

// An empty list is accepted, and keys keep their order and any repeats.
std::optional<std::string> ReadKeys(const nlohmann::json& body, platform::BackendRequest& request) {
    auto it = body.find("keys");
    if (it == body.end() || !it->is_array()) return "\"keys\" must be a list of keys.";
    for (const auto& key : *it) {
        if (!key.is_string()) return "Every key must be text.";
        request.keys.push_back(key.get<std::string>());
    }
    return std::nullopt;
}

// The revisions a kept save was made against, and its keys that hold a best.
std::optional<std::string> ReadReplayConditions(const nlohmann::json& body,
                                                platform::BackendRequest& request) {
    // Looks through the entries already read, which is why ReadEntries has to fill them before the
    // conditions are checked.
    auto saved = [&](const std::string& key) {
        for (const auto& entry : request.entries) {
            if (entry.first == key) return true;
        }
        return false;
    };
    if (auto base = body.find("base"); base != body.end()) {
        if (!base->is_object()) return "\"base\" must be an object of keys and revisions.";
        for (const auto& [key, revision] : base->items()) {
            // A number written as 1.0 is a float and is refused. One too large for int64_t turns
            // negative in the conversion, so the same test refuses it.
            if (!revision.is_number_integer() || revision.get<int64_t>() < 0)
                return "A revision in \"base\" must be a whole number, 0 or more.";
            if (!saved(key)) return "\"base\" names a key that is not saved.";
            request.bases[key] = revision.get<int64_t>();
        }
    }
    if (auto best = body.find("best"); best != body.end()) {
        if (!best->is_array()) return "\"best\" must be a list of keys.";
        for (const auto& key : *best) {
            if (!key.is_string() || !saved(key.get<std::string>()))
                return "\"best\" must list keys that are saved.";
            request.bestKeys.insert(key.get<std::string>());
        }
    }
    return std::nullopt;
}

std::optional<std::string> ReadEntries(const nlohmann::json& body, platform::BackendRequest& request) {
    auto it = body.find("entries");
    if (it == body.end() || !it->is_object()) return "\"entries\" must be an object of keys and values.";
    for (const auto& [key, value] : it->items()) {
        // Booleans are taken here and keep their type; any other value goes to DecodeValue, and
        // whatever that cannot decode is refused.
        if (value.is_boolean()) {
            request.entries.emplace_back(key, platform::CloudValue(value.get<bool>()));
            continue;
        }
        auto text = platform::online_wire::DecodeValue(value);
        if (!text) return "The value of a key must be text, true or false.";
        request.entries.emplace_back(key, platform::CloudValue(std::move(*text)));
    }
    return ReadReplayConditions(body, request);
}

}  // namespace

std::optional<std::string> ReadRequestBody(const nlohmann::json& body, platform::BackendRequest& request) {
    if (request.kind == Kind::SignInAnonymously || request.kind == Kind::SignInWithGoogle ||
        request.kind == Kind::SignInWithPlayGames) {
        // Set before reading, so it holds when the field is absent. An empty string that was sent
        // replaces it and is then refused below.
        request.environment = "production";
        if (auto problem = ReadText(body, "environment", kMaxEnvironmentLength, request.environment, false)) {
            return problem;
        }
        if (request.environment.empty()) return "\"environment\" is empty.";
    }
    switch (request.kind) {
        case Kind::SignInAnonymously: {
            if (auto problem = ReadText(body, "credential", kMaxProofLength, request.deviceCredential))
                return problem;
            // Optional: without the field, request.knownDevice keeps the value it came with.
            auto known = body.find("knownDevice");
            if (known != body.end()) {
                if (!known->is_boolean()) return "\"knownDevice\" must be true or false.";
                request.knownDevice = known->get<bool>();
            }
            return std::nullopt;
        }
        case Kind::SignInWithGoogle:
        case Kind::LinkWithGoogle:
            return ReadText(body, "idToken", kMaxProofLength, request.idToken);
        case Kind::SignInWithPlayGames:
        case Kind::LinkWithPlayGames:
            return ReadText(body, "authCode", kMaxProofLength, request.authCode);
        case Kind::Load:
            return ReadKeys(body, request);
        case Kind::Save:
            return ReadEntries(body, request);
        // These kinds need nothing from the body, so even an empty one is accepted.
        case Kind::Initialize:
        case Kind::ListKeys:
            return std::nullopt;
    }
    // Reached only when kind holds a value that no case names. The switch has no default, so a
    // compiler can warn when a new kind is not handled.
    return "Unknown request.";
}
