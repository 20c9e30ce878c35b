/*
 * Collects chunks in a buffer and handles a line only once its line break has arrived: "data: hel"
 * gives nothing, and a following "lo\n" gives "hello".
 */
#include "platform/ai/ServerSentEvents.h"

namespace platform {

std::vector<std::string> ServerSentEvents::Feed(std::string_view chunk) {
    std::vector<std::string> data;
    pending_.append(chunk);
    size_t start = 0;
    for (size_t end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n', start)) {
        TakeLine(std::string_view(pending_).substr(start, end - start), data);
        start = end + 1;
    }
    // Erased only after the loop, because the lines passed to TakeLine are views into this buffer.
    pending_.erase(0, start);
    return data;
}

std::vector<std::string> ServerSentEvents::Finish() {
    std::vector<std::string> data;
    if (!pending_.empty()) TakeLine(pending_, data);
    pending_.clear();
    return data;
}

void ServerSentEvents::TakeLine(std::string_view line, std::vector<std::string>& data) const {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    constexpr std::string_view kData = "data:";
    if (line.substr(0, kData.size()) != kData) return;
    line.remove_prefix(kData.size());
    // Only one space is removed; further ones belong to the data.
    if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    data.emplace_back(line);
}

}  // namespace platform
