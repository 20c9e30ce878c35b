/*
 * Keeps the link to the event service and sends its event. A link comes from Awake, which restores
 * a stored one, or from InitializeOvio, and SendOvioGetEvent refuses to run without it. The
 * request itself is a coroutine that builds the URL, waits for the HTTP answer and passes its text
 * to the callback.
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
    // A missing Host becomes an empty string, which Awake treats as not configured.
    settings.Host = json.value("Host", std::string());
    return settings;
}

void OvioHandler::Awake() {
    // An endpoint that is already set takes precedence over the resource.
    if (OVIO_ENDPOINT.empty()) {
        if (auto settings = world().GetResources().Load<OvioSettings>(OvioSettings::kResourcePath);
            settings && !settings->Host.empty()) {
            OVIO_ENDPOINT = settings->Host + OvioSettings::kEndpointPath;
        }
    }
    Preferences& prefs = world().Prefs();
    // Both keys must be present; one alone leaves the handler unlinked.
    if (prefs.HasKey(kUserIdKey) && prefs.HasKey(kWalletKey)) {
        currentUserID = prefs.GetString(kUserIdKey);
        currentOvioAddress = prefs.GetString(kWalletKey);
        isOvioLinked = true;
    }
}

// The new values replace the fields and preferences whether or not a link exists; an existing link
// only adds a warning.
void OvioHandler::InitializeOvio(const std::string& userId, const std::string& walletAddress) {
    currentUserID = userId;
    currentOvioAddress = walletAddress;
    Preferences& prefs = world().Prefs();
    prefs.SetString(kUserIdKey, userId);
    prefs.SetString(kWalletKey, walletAddress);
    if (isOvioLinked) {
        world().GetLog().Warning("Re-Initializing OviO settings!");
    } else {
        isOvioLinked = true;
    }
}

void OvioHandler::DeleteOvioLink() {
    Preferences& prefs = world().Prefs();
    prefs.DeleteKey(kUserIdKey);
    prefs.DeleteKey(kWalletKey);
    // The id and address fields keep their text; this flag is what stops further sends.
    isOvioLinked = false;
}

// When either check fails the event is only logged as an error, and the callback is not called.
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

Routine OvioHandler::SendEvent(std::function<void(const std::string&)> responseCallback) {
    std::string query = "?userId=";
    // Encoding keeps a character such as '&' inside a value from starting another query parameter.
    query.append(Http::UrlEncode(currentUserID))
        .append("&walletAddress=")
        .append(Http::UrlEncode(currentOvioAddress));
    world().GetLog().Info("Sending Ovio Request to: '" + OVIO_ENDPOINT + query + "'");
    HttpRequest request;
    request.url = OVIO_ENDPOINT + "/" + OvioAPIKey + query;
    // Shared with the response handler, so an answer that arrives after this coroutine is gone
    // still has somewhere to be written.
    auto response = std::make_shared<std::optional<HttpResponse>>();
    world().GetService<Http>().Send(std::move(request),
                                    [response](const HttpResponse& answer) { *response = answer; });
    // Kept out of the await expression: GCC 12 mishandles a braced temporary there.
    WaitUntil answered{[response] { return response->has_value(); }};
    co_await answered;
    // The first `*` goes through the shared pointer, the second through the optional, which has a
    // value once the wait is over.
    const HttpResponse& answer = **response;
    switch (answer.result) {
        case HttpResult::Success:
            if (responseCallback) responseCallback(answer.body);
            break;
        case HttpResult::ConnectionError:
            world().GetLog().Error("Connection Error: " + answer.error);
            break;
        case HttpResult::ProtocolError:
            world().GetLog().Error("Protocol Error: " + answer.error);
            break;
        // Unlike the two error cases, an unrecognised result still hands its body to the callback.
        default:
            world().GetLog().Warning("Unknown response: " + answer.body);
            if (responseCallback) responseCallback(answer.body);
            break;
    }
}
