/*
 * Keeps a user id and wallet address in the device preferences and sends them to the event service
 * as one HTTP request. Awake restores an earlier link and fills in the endpoint, InitializeOvio
 * sets or replaces the link, and sending is refused until both link and endpoint exist. The
 * request runs as a coroutine that waits for the answer and then calls the callback or logs the
 * error. The API key is part of the address, so error texts and logged bodies pass through
 * WithoutKey first.
 */
#include "identity/sharing/OvioHandler.h"

#include <memory>

#include "platform/core/World.h"
#include "platform/data/Preferences.h"
#include "platform/data/Resources.h"
#include "platform/http/Http.h"

using namespace platform;

std::optional<OvioSettings> OvioSettings::FromJson(const nlohmann::json& json, Log&) {
    OvioSettings settings;
    // A missing "Host" gives an empty one, which Awake treats as not configured. A "Host" that is
    // not text, or JSON that is not an object, throws.
    settings.Host = json.value("Host", std::string());
    return settings;
}

void OvioHandler::Awake() {
    // An endpoint set before Awake wins over the settings. The path already starts with "/", so
    // Host must not end with one.
    if (OVIO_ENDPOINT.empty()) {
        if (auto settings = world().GetResources().Load<OvioSettings>(OvioSettings::kResourcePath);
            settings && !settings->Host.empty()) {
            OVIO_ENDPOINT = settings->Host + OvioSettings::kEndpointPath;
        }
    }
    Preferences& prefs = world().Prefs();
    // Both keys must be present; half a link counts as none.
    if (prefs.HasKey(kUserIdKey) && prefs.HasKey(kWalletKey)) {
        currentUserID = prefs.GetString(kUserIdKey);
        currentOvioAddress = prefs.GetString(kWalletKey);
        isOvioLinked = true;
    }
}

void OvioHandler::InitializeOvio(const std::string& userId, const std::string& walletAddress) {
    currentUserID = userId;
    currentOvioAddress = walletAddress;
    Preferences& prefs = world().Prefs();
    prefs.SetString(kUserIdKey, userId);
    prefs.SetString(kWalletKey, walletAddress);
    // By now the new values have replaced the old ones in memory and in the preferences; the
    // warning only reports it.
    if (isOvioLinked) {
        world().GetLog().Warning("Re-Initializing OviO settings!");
    } else {
        isOvioLinked = true;
    }
}

// Clears the stored keys and the flag only. The id and address stay in their fields, so
// isOvioLinked is what tells whether they count.
void OvioHandler::DeleteOvioLink() {
    Preferences& prefs = world().Prefs();
    prefs.DeleteKey(kUserIdKey);
    prefs.DeleteKey(kWalletKey);
    isOvioLinked = false;
}

// A refusal here is only logged and the callback is not called, so a caller must not wait for it
// unconditionally.
void OvioHandler::SendOvioGetEvent(std::function<void(const std::string&)> responseCallback) {
    if (!isOvioLinked) {
        world().GetLog().Error("Can't send Ovio event before calling `InitializeOvio()`!");
        return;
    }
    if (OVIO_ENDPOINT.empty()) {
        world().GetLog().Error("The Ovio endpoint is not configured; no event is sent.");
        return;
    }
    StartCoroutine(SendEvent(std::move(responseCallback)));
}

std::string OvioHandler::WithoutKey(std::string text) const {
    // Both forms are masked because the address carries the escaped one: a key "a/b" appears there
    // as "a%2Fb".
    for (const std::string& key : {OvioAPIKey, Http::UrlEncode(OvioAPIKey)}) {
        // An empty key would match at every position, and the replacement loop would never end.
        if (key.empty()) continue;
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) text.replace(at, key.size(), "***");
    }
    return text;
}

// The callback is taken by value so that the coroutine frame owns it while the request is under
// way.
Routine OvioHandler::SendEvent(std::function<void(const std::string&)> responseCallback) {
    std::string query = "?userId=";
    // Escaping keeps an id such as "a&b" one value, "a%26b", and stops it from starting another
    // parameter.
    query.append(Http::UrlEncode(currentUserID))
        .append("&walletAddress=")
        .append(Http::UrlEncode(currentOvioAddress));
    HttpRequest request;
    // The key is one path segment: escaped, so that no character of it can change the address.
    request.url = OVIO_ENDPOINT + "/" + Http::UrlEncode(OvioAPIKey) + query;
    if (const std::string refused = Http::CheckAddress(request.url); !refused.empty()) {
        world().GetLog().Error("The Ovio request was refused, nothing was sent: " + WithoutKey(refused));
        co_return;
    }
    // Leaves out the key segment that request.url has between endpoint and query.
    world().GetLog().Info("Sending Ovio Request to: '" + OVIO_ENDPOINT + query + "'");
    // Shared with the response handler, so an answer that arrives after this coroutine has been
    // destroyed still writes to live memory.
    auto response = std::make_shared<std::optional<HttpResponse>>();
    world().GetService<Http>().Send(std::move(request),
                                    [response](const HttpResponse& answer) { *response = answer; });
    // Kept out of the await expression: GCC 12 mishandles a braced temporary there.
    WaitUntil answered{[response] { return response->has_value(); }};
    co_await answered;
    const HttpResponse& answer = **response;
    switch (answer.result) {
        case HttpResult::Success:
            if (responseCallback) responseCallback(answer.body);
            break;
        case HttpResult::ConnectionError:
            world().GetLog().Error("Connection Error: " + WithoutKey(answer.error));
            break;
        case HttpResult::ProtocolError:
            world().GetLog().Error("Protocol Error: " + WithoutKey(answer.error));
            break;
        default:
            if (answer.status == 0) {
                // No answer at all: the request could not be made, which is no response to hand on.
                world().GetLog().Error("The Ovio request was refused: " + WithoutKey(answer.error));
                break;
            }
            // An answer with a status but no known result still reaches the callback, with its
            // body unmasked; the masking applies to the log line only.
            world().GetLog().Warning("Unknown response: " + WithoutKey(answer.body));
            if (responseCallback) responseCallback(answer.body);
            break;
    }
}
