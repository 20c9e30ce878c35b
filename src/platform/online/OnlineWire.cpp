/*
 * Turns backend requests into the paths and JSON bodies of the online API, and HTTP answers back
 * into replies. On the way out PathOf and BodyOf work from the request's kind, and EncodeValue
 * gives text values a form that JSON can carry. On the way back ReplyOf checks the shape of the
 * answer and reads loaded values through DecodeValue. StatusFor and ErrorBody serve the refusing
 * side, and the error name that ErrorBody writes is what ReplyOf maps back. The functions keep no
 * state between calls.
 */
#include "platform/online/OnlineWire.h"

#include "platform/online/IdToken.h"

namespace platform::online_wire {

using Kind = BackendRequest::Kind;

// Decodes each sequence and checks the resulting code point. For C3 A9 the lead leaves 3 and the
// next byte 0x29, so the code is 3 * 64 + 41 = 0xE9, which passes. Empty text is valid.
bool IsValidUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        // The cast matters where char is signed: a byte such as 0xC3 would be negative there and
        // pass for ASCII below.
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xe0) == 0xc0) {
            length = 2;
            code = lead & 0x1f;
        } else if ((lead & 0xf0) == 0xe0) {
            length = 3;
            code = lead & 0x0f;
        } else if ((lead & 0xf8) == 0xf0) {
            length = 4;
            code = lead & 0x07;
        } else {
            // Continuation bytes (0x80 to 0xBF) and 0xF8 to 0xFF cannot begin a sequence.
            return false;
        }
        // A sequence cut off by the end of the text is refused before the loop would read past it.
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80) return false;
            code = (code << 6) | (next & 0x3f);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
        static const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // The table is indexed by length. C0 80 decodes to 0, below the 0x80 that two bytes must
        // reach, and ED A0 80 decodes to 0xD800, a surrogate.
        if (code < kSmallest[length] || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff) return false;
        i += length;
    }
    return true;
}

// Bytes that are not UTF-8 must not enter a JSON string as they are, since nlohmann's dump throws
// on them by default.
nlohmann::json EncodeValue(const std::string& text) {
    if (IsValidUtf8(text)) return text;
    return nlohmann::json{{"base64url", IdToken::Base64UrlEncode(text)}};
}

std::optional<std::string> DecodeValue(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    // The object form must hold this one field and no other. Booleans, numbers and arrays fall
    // through to nothing.
    if (value.is_object() && value.size() == 1 && value.contains("base64url") &&
        value["base64url"].is_string()) {
        return IdToken::Base64UrlDecode(value["base64url"].get<std::string>());
    }
    return std::nullopt;
}

// Several errors share a status, so the number alone cannot tell ReadOnly from Unreachable; the
// name in ErrorBody carries that difference. 500 is left for a value outside the listed ones.
int StatusFor(OnlineError error) {
    switch (error) {
        case OnlineError::None:
            return 200;
        case OnlineError::InvalidRequest:
            return 400;
        case OnlineError::InvalidCredential:
        case OnlineError::SessionExpired:
        case OnlineError::NotSignedIn:
            return 401;
        case OnlineError::PlayerMissing:
            return 404;
        case OnlineError::AccountAlreadyLinked:
        case OnlineError::AlreadySignedIn:
            return 409;
        case OnlineError::NotInitialized:
        case OnlineError::Unavailable:
        case OnlineError::Unreachable:
        case OnlineError::StorageDamaged:
        case OnlineError::ReadOnly:
            return 503;
    }
    return 500;
}

nlohmann::json ErrorBody(OnlineError error, const std::string& message) {
    return {{"error", OnlineErrorName(error)}, {"message", message}};
}

std::string PathOf(Kind kind) {
    switch (kind) {
        case Kind::Initialize:
            return kHealth;
        case Kind::SignInAnonymously:
            return kSignInAnonymous;
        case Kind::SignInWithGoogle:
            return kSignInGoogle;
        case Kind::SignInWithPlayGames:
            return kSignInPlayGames;
        case Kind::LinkWithGoogle:
            return kLinkGoogle;
        case Kind::LinkWithPlayGames:
            return kLinkPlayGames;
        case Kind::Load:
            return kLoad;
        case Kind::Save:
            return kSave;
        case Kind::ListKeys:
            return kListKeys;
    }
    return kHealth;
}

// No body names the player: the session token tells the server who is asking.
nlohmann::json BodyOf(const BackendRequest& request) {
    // Starts as an object so that kinds without fields send {} and not null.
    nlohmann::json body = nlohmann::json::object();
    switch (request.kind) {
        case Kind::Initialize:
        case Kind::ListKeys:
            break;
        case Kind::SignInAnonymously:
            body["environment"] = request.environment;
            body["credential"] = request.deviceCredential;
            body["knownDevice"] = request.knownDevice;
            break;
        case Kind::SignInWithGoogle:
            body["environment"] = request.environment;
            body["idToken"] = request.idToken;
            break;
        case Kind::SignInWithPlayGames:
            body["environment"] = request.environment;
            body["authCode"] = request.authCode;
            break;
        case Kind::LinkWithGoogle:
            body["idToken"] = request.idToken;
            break;
        case Kind::LinkWithPlayGames:
            body["authCode"] = request.authCode;
            break;
        case Kind::Load:
            body["keys"] = request.keys;
            break;
        case Kind::Save: {
            nlohmann::json entries = nlohmann::json::object();
            for (const auto& [key, value] : request.entries) {
                // A boolean goes out as JSON true or false, told by its text; every other value
                // goes out as text through EncodeValue.
                entries[key] =
                    value.IsBool() ? nlohmann::json(value.ToText() == "true") : EncodeValue(value.ToText());
            }
            body["entries"] = std::move(entries);
            if (!request.bases.empty()) {
                body["base"] = request.bases;
                nlohmann::json best = nlohmann::json::array();
                for (const auto& key : request.bestKeys) {
                    // A best key counts only beside a base. With bases {coins: 4} and the best
                    // keys coins and score, the body gets "base" {coins: 4} and "best" [coins];
                    // without bases neither field is sent.
                    if (request.bases.count(key)) best.push_back(key);
                }
                if (!best.empty()) body["best"] = std::move(best);
            }
            break;
        }
    }
    return body;
}

// ReplyOf does not pass the token on, so it is read separately from the same sign-in body.
std::string SessionTokenOf(const std::string& body) {
    return IdToken::TextField(nlohmann::json::parse(body, nullptr, false), "sessionToken");
}

BackendReply ReplyOf(Kind kind, long status, const std::string& body) {
    // With exceptions turned off, a body that is not JSON gives a discarded value, which fails the
    // is_object checks below.
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (status >= 400) {
        // operator[] on a const json must not be asked for a missing key, hence the contains test
        // before each lookup.
        if (json.is_object() && json.contains("error") && json["error"].is_string()) {
            const std::string message = json.contains("message") && json["message"].is_string()
                                            ? json["message"].get<std::string>()
                                            : "";
            return BackendReply::Failure(OnlineErrorFromName(json["error"].get<std::string>()), message);
        }
        // A body without an error name, such as an HTML page sent with a 502, is reported by its
        // status number.
        return BackendReply::Failure(OnlineError::Unavailable,
                                     "The online service answered HTTP " + std::to_string(status) + ".");
    }
    auto malformed = [] {
        return BackendReply::Failure(OnlineError::Unavailable,
                                     "The online service's answer could not be read.");
    };
    // Below 400 the body must be an object even for kinds that read no field of it.
    if (!json.is_object()) return malformed();
    BackendReply reply;
    // A server from before revisions sends none: 0 then, and kept saves go out as they are.
    if (json.contains("revision")) {
        if (!json["revision"].is_number_integer()) return malformed();
        reply.revision = json["revision"].get<int64_t>();
    }
    switch (kind) {
        case Kind::SignInAnonymously:
        case Kind::SignInWithGoogle:
        case Kind::SignInWithPlayGames:
            reply.playerId = IdToken::TextField(json, "playerId");
            if (reply.playerId.empty()) return malformed();
            break;
        case Kind::Load: {
            if (!json.contains("values") || !json["values"].is_object()) return malformed();
            for (const auto& [key, value] : json["values"].items()) {
                auto text = DecodeValue(value);
                // One unreadable value refuses the whole answer, so the caller does not mistake
                // that key for one that has no value.
                if (!text) return malformed();
                reply.values[key] = std::move(*text);
            }
            break;
        }
        case Kind::ListKeys:
            if (!json.contains("keys") || !json["keys"].is_array()) return malformed();
            for (const auto& key : json["keys"]) {
                if (!key.is_string()) return malformed();
                reply.keys.push_back(key.get<std::string>());
            }
            break;
        case Kind::Save:
            // The list is optional, but when present it must be an array of strings.
            if (json.contains("superseded")) {
                if (!json["superseded"].is_array()) return malformed();
                for (const auto& key : json["superseded"]) {
                    if (!key.is_string()) return malformed();
                    reply.superseded.push_back(key.get<std::string>());
                }
            }
            break;
        default:
            break;
    }
    return reply;
}

}  // namespace platform::online_wire
