#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/online/OnlineBackend.h"

// Fills a request of `request.kind` from the JSON object a client sent, checking every field's type
// and size; the reason it is refused, or nothing. Fields the request does not use are ignored, and
// none of them can name the player: that comes from the session.
std::optional<std::string> ReadRequestBody(const nlohmann::json& body, platform::BackendRequest& request);
