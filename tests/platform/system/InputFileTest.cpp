/*
 * Checks that an InputFile opens a file by its name without regard to case, hands out its bytes
 * one at a time and turns the system's errors into fixed messages. The fixture makes its own
 * directory the working directory, so the tests use bare relative names on real files, links and
 * pipes. The failing opens go through one helper that builds an InputFile and compares the
 * message. The last test calls the two message functions directly with errno values and touches no
 * file.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/Fails.hpp"
#include "system/InputFile.hpp"

namespace quorvane {
namespace {

// Each test works in a directory of its own.
class InputFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart, and the test's name
        // keeps the tests of one process apart.
        directory_ = std::filesystem::temp_directory_path() /
                     ("quorvane-input-" + std::to_string(getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(directory_);
    }
    void TearDown() override {
        // The working directory is left before it is removed, so that the process is not standing
        // in a deleted directory when the next test asks for its current path.
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(directory_);
    }
    static ::testing::AssertionResult openFailsWith(const char* name, std::string_view message) {
        return testing::failsWith([name] { InputFile file(name); }, message);
    }

    std::filesystem::path directory_;
    std::filesystem::path previous_;
};

TEST_F(InputFileTest, ReadsEveryByteAndMatchesTheNameWithoutCase) {
    // The length 4 is given because the string would otherwise end at its embedded zero byte. Byte
    // 0xff has to come back as 255, since -1 is what marks the end of the file. The stream is a
    // temporary, closed at the end of the statement, so the bytes are in the file before it is
    // opened for reading.
    std::ofstream("QuEsT1", std::ios::binary) << std::string("A\0\x1a\xff", 4);
    InputFile file("quest1");
    EXPECT_EQ(file.next(), 'A');
    EXPECT_EQ(file.next(), 0);
    EXPECT_EQ(file.next(), 26);
    EXPECT_EQ(file.next(), 255);
    EXPECT_EQ(file.next(), -1);
}

// Only the whole name counts: with quest1 missing, neither a longer name that
// begins with it nor one that ends with it is opened in its place.
TEST_F(InputFileTest, TheNameMatchesOnlyWhole) {
    std::ofstream("QUEST10") << "x";
    std::ofstream("xquest1") << "x";
    std::ofstream("quest") << "x";
    EXPECT_TRUE(openFailsWith("quest1", "File not found"));
}

TEST_F(InputFileTest, OpenFailuresCarryTheirMessages) {
    std::filesystem::create_directory("quest2");
    mkfifo("quest3", 0600);  // opened without blocking, then refused
    // A link to itself can never be resolved, so opening it fails although the name exists in the
    // directory.
    std::filesystem::create_symlink("loop", "loop");
    EXPECT_TRUE(openFailsWith("quest1", "File not found"));
    EXPECT_TRUE(openFailsWith("quest2", "Path/File access error"));
    EXPECT_TRUE(openFailsWith("quest3", "Path/File access error"));
    EXPECT_TRUE(openFailsWith("loop", "Path not found"));
    EXPECT_TRUE(openFailsWith("missing/quest1", "Path not found"));
    std::ofstream("plain") << "x";
    // Here a regular file stands where a directory is needed, which gives the same message as a
    // directory that does not exist.
    EXPECT_TRUE(openFailsWith("plain/quest1", "Path not found"));
}

// The place a failure names is its path from the source root, whichever
// directory the program was built in.
TEST_F(InputFileTest, AFailureNamesItsPlaceFromTheSourceRoot) {
    try {
        InputFile file("quest1");
        FAIL() << "opened a missing file";
    } catch (const Failure& failure) {
        EXPECT_STREQ(failure.file(), "platform/system/InputFile.cpp");
    }
}

TEST_F(InputFileTest, UnreadableFileIsAnAccessError) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    std::ofstream("quest1") << "x";
    chmod("quest1", 0);
    EXPECT_TRUE(openFailsWith("quest1", "Path/File access error"));
}

TEST(FailureMessages, FromTheSystemsErrors) {
    EXPECT_STREQ(openFailureMessage(ENOENT), "File not found");
    EXPECT_STREQ(openFailureMessage(EACCES), "Path/File access error");
    EXPECT_STREQ(openFailureMessage(ETXTBSY), "Permission denied");
    EXPECT_STREQ(openFailureMessage(ENOMEM), "Out of string space");
    EXPECT_STREQ(readFailureMessage(EIO), "Device I/O error");
    EXPECT_STREQ(readFailureMessage(EOVERFLOW), "Unprintable error");
}

}  // namespace
}  // namespace quorvane
