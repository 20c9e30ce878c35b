/*
 * Lets tests that run as root do part of their work as an ordinary user. UserToDropTo picks the
 * user, HandOver gives it the files, and RunAs and RunCheckAs fork a child that gives up root for
 * good, while the test process keeps its rights. An empty user means that no switch is made.
 */
#include "support/Unprivileged.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

namespace {

// The uid goes last: once it is given up, the process may no longer change its groups.
bool DropTo(const std::optional<UnprivilegedUser>& user) {
    if (!user) return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(user->gid) == 0 && ::setuid(user->uid) == 0;
}

}  // namespace

std::optional<UnprivilegedUser> UserToDropTo(std::string& problem) {
    // `problem` stays untouched here, which tells this empty result from the one below.
    if (::geteuid() != 0) return std::nullopt;
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) {
        problem = "the tests run as root and there is no user 'nobody' to drop to";
        return std::nullopt;
    }
    return UnprivilegedUser{nobody->pw_uid, nobody->pw_gid};
}

void HandOver(const std::filesystem::path& folder, const std::optional<UnprivilegedUser>& user) {
    if (!user) return;
    // A file left to root shows up as a failed check of the user's, not here.
    if (::chown(folder.c_str(), user->uid, user->gid) != 0) return;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // lchown changes a symbolic link itself, not the target it may have outside the folder.
        if (::lchown(entry.path().c_str(), user->uid, user->gid) != 0) return;
    }
}

int RunAs(const std::optional<UnprivilegedUser>& user, const std::string& program,
          const std::vector<std::string>& args, const std::filesystem::path& log) {
    // Opened before the switch, so the user need not be able to create it. The descriptor closes
    // on exec, while its dup2 copies stay open.
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (out < 0) return -1;
    if (user && ::fchown(out, user->uid, user->gid) != 0) {
        ::close(out);
        return -1;
    }
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These point into the strings of `all`, which must not change until execv.
    for (auto& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(out);
        return -1;
    }
    if (pid == 0) {
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        const int devnull = ::open("/dev/null", O_RDONLY);
        if (devnull >= 0) ::dup2(devnull, STDIN_FILENO);
        // RunAs returns 126 when the switch failed and 127 when the program could not be executed.
        if (!DropTo(user)) ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void RunCheckAs(const std::optional<UnprivilegedUser>& user, const std::function<void()>& check) {
    if (!user) {
        check();
        return;
    }
    // Otherwise text still buffered would be printed by both processes.
    std::fflush(stdout);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0) << "fork failed";
    if (pid == 0) {
        if (!DropTo(user)) ::_exit(126);
        // Runs on a copy of the test's memory: what it changes is lost, and only the exit status
        // carries a failure back.
        check();
        std::fflush(stdout);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the check as an unprivileged user did not end by itself";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the check as an unprivileged user failed (see above)";
}

}  // namespace test_support
