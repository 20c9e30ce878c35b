/*
 * Checks the file helpers against a real temporary folder. Reads and writes report failure through
 * their result and an optional error code instead of an exception, so the tests look at both. The
 * atomic write gets extra checks on permissions and on what else is left in the folder. Every test
 * makes its own TempFolder, so entry counts aren't affected by other tests.
 */
#include "platform/data/Files.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TempFolder.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

// Returns only the nine permission bits. A failed stat gives 0, which equals none of the modes
// tested, so a missing file fails the comparison.
unsigned ModeOf(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 0777;
}

// Counts direct entries without descending into subfolders, so a forgotten temporary file shows up
// as one too many.
size_t EntriesIn(const fs::path& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

}  // namespace

TEST(Files, BytesAndTextRoundTripExactly) {
    TempFolder folder;
    // Zero bytes, high bytes, and more than one read chunk.
    std::vector<uint8_t> bytes(100000);
    // The cast wraps, for example i = 37 gives 259 and is stored as 3. Since 7 is odd, every byte
    // value occurs, zero included.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    const fs::path file = folder / "data.bin";

    ASSERT_TRUE(Files::WriteAllBytes(file, bytes));
    EXPECT_TRUE(Files::Exists(file));
    EXPECT_EQ(Files::ReadAllBytes(file), bytes);

    // A shorter write replaces the whole file.
    ASSERT_TRUE(Files::WriteAllText(file, "short\n"));
    EXPECT_EQ(Files::ReadAllText(file), "short\n");

    ASSERT_TRUE(Files::WriteAllText(file, ""));
    // An empty file is a successful read of no text, different from the failed reads tested
    // further down.
    EXPECT_EQ(Files::ReadAllText(file), "");
}

TEST(Files, AppendLineCreatesThenAppends) {
    TempFolder folder;
    const fs::path file = folder / "lines.txt";
    ASSERT_TRUE(Files::AppendLine(file, "first"));
    ASSERT_TRUE(Files::AppendLine(file, ""));
    // Adds no line end, so the "!" that follows lands on the same line.
    ASSERT_TRUE(Files::AppendAllText(file, "third"));
    ASSERT_TRUE(Files::AppendLine(file, "!"));
    EXPECT_EQ(Files::ReadAllText(file), "first\n\nthird!\n");
}

TEST(Files, FailuresAnswerWithAReasonInsteadOfThrowing) {
    TempFolder folder;
    fs::create_directories(folder / "sub");
    ASSERT_TRUE(Files::WriteAllText(folder / "sub" / "keep.txt", "kept"));
    const fs::path missing = folder / "missing.txt";
    const fs::path noFolder = folder / "nofolder" / "x.txt";

    std::error_code ec;
    EXPECT_FALSE(Files::Exists(missing));
    EXPECT_FALSE(Files::ReadAllBytes(missing, &ec));
    EXPECT_EQ(ec, std::errc::no_such_file_or_directory);

    // Cleared before each call, so that the reason must come from that call and not from an
    // earlier one.
    ec.clear();
    EXPECT_FALSE(Files::ReadAllText(folder / "sub", &ec)) << "a folder is not a file";
    EXPECT_TRUE(ec);

    ec.clear();
    EXPECT_FALSE(Files::WriteAllText(noFolder, "x", &ec));
    EXPECT_TRUE(ec);
    ec.clear();
    // Appending creates a missing file, but not a missing folder.
    EXPECT_FALSE(Files::AppendLine(noFolder, "x", &ec));
    EXPECT_TRUE(ec);
    ec.clear();
    EXPECT_FALSE(Files::WriteFileAtomic(noFolder, "x", 0600, &ec));
    EXPECT_TRUE(ec);

    // Replacing a folder fails and leaves it, and its folder, as they were.
    ec.clear();
    EXPECT_FALSE(Files::WriteFileAtomic(folder / "sub", "x", 0600, &ec));
    EXPECT_TRUE(ec);
    EXPECT_EQ(Files::ReadAllText(folder / "sub" / "keep.txt"), "kept");
    EXPECT_EQ(EntriesIn(folder.Path()), 1u) << "no temporary file is left behind";

    // A file where a folder should be.
    ec.clear();
    EXPECT_FALSE(Files::CreateDirectories(folder / "sub" / "keep.txt" / "deeper", &ec));
    EXPECT_TRUE(ec);
    EXPECT_TRUE(Files::CreateDirectories(folder / "a" / "b"));
    EXPECT_TRUE(Files::CreateDirectories(folder / "a" / "b")) << "an existing folder is fine";
}

TEST(Files, AtomicWriteReplacesContentWithTheExactModeAndNoLeftovers) {
    // With a common umask of 022, a file created with 0666 would end up as 0644, so the mode has
    // to be set explicitly to pass.
    for (unsigned mode : {0600u, 0640u, 0666u}) {
        SCOPED_TRACE(mode);
        TempFolder folder;
        const fs::path file = folder / "state.json";
        ASSERT_TRUE(Files::WriteAllText(file, "old content that is longer"));
        ::chmod(file.c_str(), 0644);

        // The old file has mode 0644, which is none of the modes tested, so keeping the old file's
        // mode would be noticed.
        ASSERT_TRUE(Files::WriteFileAtomic(file, "new", mode));
        EXPECT_EQ(Files::ReadAllText(file), "new");
        EXPECT_EQ(ModeOf(file), mode) << "the umask must not narrow the mode asked for";
        EXPECT_EQ(EntriesIn(folder.Path()), 1u);

        // The leading zero byte would cut the content short if it were handled as a C string.
        const std::vector<uint8_t> bytes{0, 1, 255};
        ASSERT_TRUE(Files::WriteFileAtomic(file, bytes, mode));
        EXPECT_EQ(Files::ReadAllBytes(file), bytes);
    }
}
