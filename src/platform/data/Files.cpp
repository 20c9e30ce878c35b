/*
 * Moves whole files between memory and disk through POSIX calls. The byte and text readers share
 * one template, while plain writes and appends share one routine and differ only in the open flags
 * they pass. The atomic write takes its own path: temporary file, flush, rename, then a flush of
 * the folder. Failures travel as errno values and reach the caller through an optional error_code,
 * which a successful read or write clears.
 */
#include "platform/data/Files.h"

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::Files {

namespace {

// errno values belong to the system category, so message() yields the system's own text. With a
// null pointer the caller learns of the failure from the return value alone.
void SetError(std::error_code* error, int code) {
    if (error) *error = std::error_code(code, std::system_category());
}

void ClearError(std::error_code* error) {
    if (error) error->clear();
}

// O_CLOEXEC keeps the descriptor from leaking into programs started with exec. The mode matters
// only when the flags can create a file, which is why readers pass 0.
int Open(const std::filesystem::path& path, int flags, unsigned mode) {
    int fd;
    // Only an open interrupted by a signal is retried; after another failure errno is left for the
    // caller to read.
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Writes everything, resuming after short writes and signals; answers errno or 0.
int WriteFully(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // A short write moves the window on: with 10 bytes to go and 4 written, the next pass
        // starts 4 bytes further with 6 left.
        data += written;
        size -= static_cast<size_t>(written);
    }
    return 0;
}

template <class Buffer>
std::optional<Buffer> ReadFile(const std::filesystem::path& path, std::error_code* error) {
    const int fd = Open(path, O_RDONLY, 0);
    if (fd < 0) {
        SetError(error, errno);
        return std::nullopt;
    }
    Buffer buffer;
    struct stat info {};
    // The reported size only saves reallocations. The loop below reads until end of file, so a
    // file that grows, shrinks or reports size 0 is still read to its end.
    if (::fstat(fd, &info) == 0 && info.st_size > 0) buffer.reserve(static_cast<size_t>(info.st_size));
    char chunk[16384];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            // The code is copied before close, which may overwrite errno.
            const int code = errno;  // a folder fails here with EISDIR
            ::close(fd);
            SetError(error, code);
            return std::nullopt;
        }
        if (got == 0) break;
        buffer.insert(buffer.end(), chunk, chunk + got);
    }
    ::close(fd);
    ClearError(error);
    return buffer;
}

// Writes straight into the target, so a failure midway can leave part of the data there. The umask
// narrows 0666 when the file is created; an existing file keeps its permissions.
bool WriteWithFlags(const std::filesystem::path& path, const uint8_t* data, size_t size, int flags,
                    std::error_code* error) {
    const int fd = Open(path, O_WRONLY | O_CREAT | flags, 0666);
    if (fd < 0) {
        SetError(error, errno);
        return false;
    }
    const int code = WriteFully(fd, data, size);
    // close can report a delayed write failure (full disk on some file systems).
    const int closed = ::close(fd);
    // A write error takes precedence over one from close. errno is read only when the write
    // succeeded and close, the last call made, failed.
    if (code != 0 || closed != 0) {
        SetError(error, code != 0 ? code : errno);
        return false;
    }
    ClearError(error);
    return true;
}

std::span<const uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

bool Exists(const std::filesystem::path& path) {
    // Passing ec selects the overload that doesn't throw; a path that can't be inspected answers
    // false, like a missing one.
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

std::optional<std::vector<uint8_t>> ReadAllBytes(const std::filesystem::path& path, std::error_code* error) {
    return ReadFile<std::vector<uint8_t>>(path, error);
}

std::optional<std::string> ReadAllText(const std::filesystem::path& path, std::error_code* error) {
    return ReadFile<std::string>(path, error);
}

bool WriteAllBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::error_code* error) {
    return WriteWithFlags(path, bytes.data(), bytes.size(), O_TRUNC, error);
}

bool WriteAllText(const std::filesystem::path& path, std::string_view text, std::error_code* error) {
    return WriteAllBytes(path, AsBytes(text), error);
}

bool AppendAllText(const std::filesystem::path& path, std::string_view text, std::error_code* error) {
    const auto bytes = AsBytes(text);
    return WriteWithFlags(path, bytes.data(), bytes.size(), O_APPEND, error);
}

bool AppendLine(const std::filesystem::path& path, std::string_view line, std::error_code* error) {
    // Text and line break are joined first so that they go out in one append, not two.
    std::string text;
    text.reserve(line.size() + 1);
    text.append(line);
    text.push_back('\n');
    return AppendAllText(path, text, error);
}

bool WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes, unsigned mode,
                     std::error_code* error) {
    // An empty path or one ending in a slash, such as "data/", names no file to replace.
    if (path.filename().empty()) {
        SetError(error, EISDIR);
        return false;
    }
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");

    // The temporary file sits in the same folder so that the rename stays on one file system.
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temporary;
    int fd = -1;
    // For "a.json" in process 42 the first name is ".a.json.tmp42-0". The process id separates
    // processes and the atomic counter separates threads. O_EXCL refuses a name already taken, for
    // instance by a leftover file, and the next number is tried, up to 16 times; other errors end
    // the search at once.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        std::string name = ".";
        name.append(path.filename().string());
        name.append(".tmp");
        name.append(std::to_string(::getpid()));
        name.push_back('-');
        name.append(std::to_string(counter.fetch_add(1)));
        temporary = folder / name;
        fd = Open(temporary, O_WRONLY | O_CREAT | O_EXCL, mode);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        SetError(error, errno);
        return false;
    }

    int code = 0;
    // The umask may have narrowed the mode at creation; the caller's mode is the one wanted.
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) code = errno;
    // From here each step runs only if the earlier ones succeeded, so code holds the first
    // failure. The flush must precede the rename, or a crash could leave the final name on
    // incomplete data. close runs regardless, so the descriptor is released.
    if (code == 0) code = WriteFully(fd, bytes.data(), bytes.size());
    if (code == 0 && ::fsync(fd) != 0) code = errno;
    if (::close(fd) != 0 && code == 0) code = errno;
    if (code == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) code = errno;
    if (code != 0) {
        ::unlink(temporary.c_str());
        SetError(error, code);
        return false;
    }

    // Flushing the folder makes the rename itself durable. The new content is already in place, so a
    // failure here is not reported as a failed write.
    const int folderFd = Open(folder, O_RDONLY | O_DIRECTORY, 0);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    ClearError(error);
    return true;
}

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view text, unsigned mode,
                     std::error_code* error) {
    return WriteFileAtomic(path, AsBytes(text), mode, error);
}

bool CreateDirectories(const std::filesystem::path& path, std::error_code* error) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // The result is confirmed by looking at the path: if it isn't a folder after the call, the
    // answer is not_a_directory.
    if (!ec && !std::filesystem::is_directory(path, ec)) ec = std::make_error_code(std::errc::not_a_directory);
    if (error) *error = ec;
    return !ec;
}

}  // namespace platform::Files
