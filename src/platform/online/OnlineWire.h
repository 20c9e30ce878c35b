#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/online/OnlineBackend.h"
#include "platform/online/OnlineErrors.h"

// The online server's small JSON API, shared by the server and the game's client of it.
//
// Every operation is a POST of a JSON object (GET for the health check). Requests of a signed-in
// player carry "Authorization: Bearer <session token>". A refusal answers an HTTP status of 400 or
// above with {"error": <OnlineErrorName>, "message": <text>}.
//
//   /v1/sign-in/anonymous  {"environment", "credential", "knownDevice"}   -> kSignedIn
//   /v1/sign-in/google     {"environment", "idToken"}                     -> kSignedIn
//   /v1/sign-in/play-games {"environment", "authCode"}                    -> kSignedIn
//   /v1/link/google        {"idToken"}                                    -> {}
//   /v1/link/play-games    {"authCode"}                                   -> {}
//   /v1/cloud/load         {"keys": [key, ...]}                -> {"values": {key: value}, "revision"}
//   /v1/cloud/save         {"entries": {key: value or true/false},
//                           "base"?: {key: revision}, "best"?: [key, ...]}
//                                                              -> {"revision", "superseded"?: [key]}
//   /v1/cloud/keys         {}                                  -> {"keys": [key, ...], "revision"}
//   /v1/sign-out           {}                                             -> {}
//   /v1/health (GET)                                                      -> {"status": "ok"}
//
// kSignedIn is {"playerId", "sessionToken", "expiresAt" (Unix seconds), "revision"}. A value is a
// JSON string when it is UTF-8 text, else {"base64url": <its bytes>}, so any text the game saves
// comes back as it went.
//
// "revision" counts the player's saves that wrote. A save that a device kept while the service was
// away names, in "base", the revision each entry was made against: an entry whose key was written
// after it gives way to that newer value and is named in "superseded", unless the key is listed in
// "best" and its number is the larger.
namespace platform::online_wire {

inline constexpr const char* kSignInAnonymous = "/v1/sign-in/anonymous";
inline constexpr const char* kSignInGoogle = "/v1/sign-in/google";
inline constexpr const char* kSignInPlayGames = "/v1/sign-in/play-games";
inline constexpr const char* kLinkGoogle = "/v1/link/google";
inline constexpr const char* kLinkPlayGames = "/v1/link/play-games";
inline constexpr const char* kLoad = "/v1/cloud/load";
inline constexpr const char* kSave = "/v1/cloud/save";
inline constexpr const char* kListKeys = "/v1/cloud/keys";
inline constexpr const char* kSignOut = "/v1/sign-out";
inline constexpr const char* kHealth = "/v1/health";

bool IsValidUtf8(const std::string& text);
nlohmann::json EncodeValue(const std::string& text);
// Nothing for JSON that is neither form.
std::optional<std::string> DecodeValue(const nlohmann::json& value);

// The HTTP status a refusal answers with.
int StatusFor(OnlineError error);
nlohmann::json ErrorBody(OnlineError error, const std::string& message);

// The path and the JSON body of a request (its session token aside).
std::string PathOf(BackendRequest::Kind kind);
nlohmann::json BodyOf(const BackendRequest& request);

// The session token of a sign-in answer, or empty.
std::string SessionTokenOf(const std::string& body);

// The reply of an answered request: the refusal the body names, or the answer's fields.
BackendReply ReplyOf(BackendRequest::Kind kind, long status, const std::string& body);

}  // namespace platform::online_wire
