#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace platform {

class World;

// What one share hands over: a file to attach, a subject and a text.
struct ShareRequest {
    std::filesystem::path file;
    std::string subject;
    std::string text;
};

// The system's share sheet. On the desktop it is the mail composer of the desktop (xdg-email) with
// the file attached; every part goes to it as its own argument, never through a shell.
class ShareSheet {
public:
    using Handler = std::function<bool(const ShareRequest&)>;

    explicit ShareSheet(World& world);

    // False (with an error entry) when the sheet could not be opened.
    bool Share(const ShareRequest& request);
    // Replaces how shares are shown (a device with its own sheet; tests).
    void SetHandler(Handler handler) { handler_ = std::move(handler); }

private:
    World& world_;
    Handler handler_;
};

}  // namespace platform
