/*
 * Hands a share request to the installed handler or, with none set, starts the mail composer as a
 * separate process and returns without waiting for it.
 */
#include "platform/system/ShareSheet.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <thread>
#include <vector>

#include "platform/core/World.h"

extern char** environ;

namespace platform {

ShareSheet::ShareSheet(World& world) : world_(world) {}

bool ShareSheet::Share(const ShareRequest& request) {
    if (handler_) return handler_(request);
    std::vector<std::string> args = {"xdg-email", "--subject", request.subject, "--body", request.text};
    if (!request.file.empty()) {
        args.push_back("--attach");
        args.push_back(request.file.string());
    }
    // The pointers lead into the strings of args, so args must not change until the spawn call has
    // returned. The closing null marks the end of the argument list.
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int result = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (result != 0) {
        world_.GetLog().Error(std::string("The share sheet could not be opened: ") + std::strerror(result));
        return false;
    }
    // The composer may stay open for long: reaped aside so the frame never waits for it.
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    // True means only that the process was started; its later exit status is not looked at.
    return true;
}

}  // namespace platform
