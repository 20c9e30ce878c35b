#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// The user that programs and checks which must not run as root use when the tests do (CI runs as
// root, which PostgreSQL refuses and for which no file mode is read-only).
struct UnprivilegedUser {
    uid_t uid = 0;
    gid_t gid = 0;
};

// "nobody" when running as root, nothing otherwise (the current user is unprivileged already).
// `problem` says why it is needed but missing.
std::optional<UnprivilegedUser> UserToDropTo(std::string& problem);

// Gives the folder and everything in it to the user (nothing when not running as root).
void HandOver(const std::filesystem::path& folder, const std::optional<UnprivilegedUser>& user);

// Runs the program with the arguments as the user (or as ourselves), its output appended to `log`;
// its exit status, or -1 when it could not run.
int RunAs(const std::optional<UnprivilegedUser>& user, const std::string& program,
          const std::vector<std::string>& args, const std::filesystem::path& log);

// Runs `check` as the user in a child process, or here when there is none to drop to. Its gtest
// expectations count either way: a failure in the child fails the test that called this.
void RunCheckAs(const std::optional<UnprivilegedUser>& user, const std::function<void()>& check);

}  // namespace test_support
