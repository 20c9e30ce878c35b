#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Splits a streamed "text/event-stream" body into the data of its events, whatever the chunk
// boundaries: each complete "data:" line gives its text ("[DONE]" included); comments, other fields
// and blank lines give nothing.
class ServerSentEvents {
public:
    std::vector<std::string> Feed(std::string_view chunk);
    // Whatever the stream ended with after its last line break, as one more line.
    std::vector<std::string> Finish();

private:
    void TakeLine(std::string_view line, std::vector<std::string>& data) const;
    std::string pending_;
};

}  // namespace platform
