#pragma once

#include <functional>
#include <string>

namespace platform {

class World;

// Opens addresses in the system's web browser. Only http and https addresses are opened; the address
// reaches the browser as one argument, never through a shell.
class Browser {
public:
    using Opener = std::function<bool(const std::string& url)>;

    explicit Browser(World& world);

    // False (with an error entry) when the address is refused or no browser could be started.
    bool OpenUrl(const std::string& url);

    // Replaces how addresses are opened (a device without a desktop browser; tests).
    void SetOpener(Opener opener) { opener_ = std::move(opener); }

private:
    World& world_;
    Opener opener_;
};

}  // namespace platform
