// The game's files are replaced only by whole new ones, and no output can block the run.
#include "platform/engine/file_read.h"
#include "platform/engine/file_write.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string freshDir(const std::string& name) {
    const std::string d =
        ::testing::TempDir() + "ludo-write-" + std::to_string(::getpid()) + "-" + name;
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

std::string contents(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

size_t entries(const std::string& dir) {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(OutputFile, AnExistingFileIsReplacedOnlyByAWholeNewOne) {
    const std::string dir = freshDir("replace");
    const std::string path = dir + "/shot.png";
    std::ofstream(path) << "old";
    {
        engine::OutputFile out(path);
        ASSERT_TRUE(out.open(nullptr));
        EXPECT_TRUE(out.replacing());
        std::fputs("half of a new one", out.file());
        out.discard();
    }
    EXPECT_EQ(contents(path), "old");
    {
        engine::OutputFile cut(path); // dropped mid-write, as an exception would
        ASSERT_TRUE(cut.open(nullptr));
        std::fputs("cut", cut.file());
    }
    EXPECT_EQ(contents(path), "old");
    EXPECT_EQ(entries(dir), 1u) << "a temporary file left behind";
    engine::OutputFile out(path);
    ASSERT_TRUE(out.open(nullptr));
    std::fputs("new", out.file());
    std::string why;
    ASSERT_TRUE(out.finish(&why)) << why;
    EXPECT_EQ(contents(path), "new");
    EXPECT_EQ(entries(dir), 1u);
}

// Through a link (a record kept elsewhere, /dev/stdout to a file) the file it names is
// replaced, never the link itself.
TEST(OutputFile, ALinkStaysALink) {
    const std::string dir = freshDir("link");
    std::ofstream(dir + "/target") << "old";
    fs::create_symlink("target", dir + "/link");
    engine::OutputFile out(dir + "/link");
    ASSERT_TRUE(out.open(nullptr));
    std::fputs("new", out.file());
    std::string why;
    ASSERT_TRUE(out.finish(&why)) << why;
    EXPECT_TRUE(fs::is_symlink(dir + "/link"));
    EXPECT_EQ(contents(dir + "/target"), "new");
    EXPECT_EQ(entries(dir), 2u);
}

// A run killed outright leaves its temporary file; the next one, even with the same
// process id (a new PID namespace), must not trip over it.
TEST(OutputFile, TwoWritersOfOneNameInOneProcessNeverMeet) {
    const std::string dir = freshDir("twice");
    const std::string path = dir + "/r.jsonl";
    engine::OutputFile first(path), second(path);
    std::string why;
    ASSERT_TRUE(first.open(&why)) << why;
    ASSERT_TRUE(second.open(&why)) << why;
    std::fputs("first", first.file());
    std::fputs("second", second.file());
    ASSERT_TRUE(first.finish(&why)) << why;
    ASSERT_TRUE(second.finish(&why)) << why;
    EXPECT_EQ(contents(path), "second");
    EXPECT_EQ(entries(dir), 1u);
}

TEST(OutputFile, WhatIsNotARegularFileIsWrittenInPlaceOrRefusedWithoutWaiting) {
    const std::string dir = freshDir("special");
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    struct Case {
        std::string path;
        const char* refused; // nullptr: written in place
    };
    const std::vector<Case> cases = {
        {fifo, "a FIFO that nobody reads"},
        {dir, "not a regular file"},
        {"/dev/null", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        engine::OutputFile out(c.path);
        std::string why;
        const bool opened = out.open(&why);
        if (c.refused) {
            EXPECT_FALSE(opened);
            EXPECT_EQ(why, c.refused);
        } else {
            ASSERT_TRUE(opened) << why;
            EXPECT_FALSE(out.replacing());
            std::fputs("gone", out.file());
            EXPECT_TRUE(out.finish(&why)) << why;
        }
    }
    EXPECT_EQ(entries(dir), 1u) << "nothing beside the FIFO";
    // A FIFO someone reads (a pipe into another program) is written in place.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    engine::OutputFile out(fifo);
    std::string why;
    ASSERT_TRUE(out.open(&why)) << why;
    std::fputs("line", out.file());
    ASSERT_TRUE(out.finish(&why)) << why;
    char buf[8] = {};
    EXPECT_EQ(::read(reader, buf, sizeof buf), 4);
    ::close(reader);
}

// Reading is as careful: a FIFO in place of an asset would block the open itself.
TEST(FileRead, AFifoOrAFolderIsRefusedWithoutWaiting) {
    const std::string dir = freshDir("read");
    const std::string fifo = dir + "/scene.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::string why;
    EXPECT_FALSE(engine::readFile(fifo, 1024, &why));
    EXPECT_EQ(why, "not a regular file");
    EXPECT_EQ(engine::openRegular(dir, 1024, &why), -1);
    EXPECT_EQ(why, "not a regular file");
    EXPECT_FALSE(engine::readFileBytes(fifo, 1024, &why));
    EXPECT_EQ(why, "not a regular file");
}

// Storage not zeroed holds the same bytes as a string, a NUL after them, whatever the size
// (none, a byte, nearly a page, many pages), and the same limits refuse it.
TEST(FileRead, BytesReadAsTheStringIs) {
    const std::string dir = freshDir("bytes");
    for (const size_t size : {size_t{0}, size_t{1}, size_t{4095}, size_t{200000}}) {
        SCOPED_TRACE(size);
        std::string text(size, 'a');
        for (size_t i = 0; i < size; ++i)
            text[i] = static_cast<char>('a' + i % 26);
        const std::string file = dir + "/f" + std::to_string(size);
        std::ofstream(file, std::ios::binary) << text;
        std::string why;
        const std::optional<engine::FileBytes> bytes = engine::readFileBytes(file, 1 << 20, &why);
        ASSERT_TRUE(bytes) << why;
        ASSERT_EQ(bytes->size, size);
        EXPECT_EQ(std::string(bytes->bytes.get(), bytes->size), text);
        EXPECT_EQ(bytes->bytes[size], '\0');
        EXPECT_EQ(engine::readFile(file, 1 << 20, &why), text);
        if (size > 1) {
            EXPECT_FALSE(engine::readFileBytes(file, size - 1, &why));
            EXPECT_NE(why.find("larger than"), std::string::npos) << why;
        }
    }
}

} // namespace
