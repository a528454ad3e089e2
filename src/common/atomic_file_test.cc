#include "common/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace qv {
namespace {

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qv_atomic_XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    path_ = dir_ + "/data.json";
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
  bool exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
  }
  std::string dir_, path_;
};

TEST_F(AtomicFileTest, ReplacesTheWholeFileAndLeavesNoTemporary) {
  ASSERT_EQ(write_file_atomically(path_, "first, longer content"), "");
  ASSERT_EQ(write_file_atomically(path_, "second"), "");
  std::string got;
  ASSERT_EQ(read_whole_file(path_, got), "");
  EXPECT_EQ(got, "second");
  EXPECT_FALSE(exists(path_ + ".tmp"));
}

TEST_F(AtomicFileTest, FailureKeepsTheOldFile) {
  ASSERT_EQ(write_file_atomically(path_, "kept"), "");
  // A directory in the way of the temporary file makes the write fail.
  ASSERT_EQ(::mkdir((path_ + ".tmp").c_str(), 0755), 0);
  FileError error;
  EXPECT_NE(write_file_atomically(path_, "lost", &error), "");
  EXPECT_EQ(error.number, EISDIR);
  EXPECT_EQ(error.file, path_ + ".tmp");
  std::string got;
  ASSERT_EQ(read_whole_file(path_, got), "");
  EXPECT_EQ(got, "kept");
}

TEST_F(AtomicFileTest, ReadingFailuresTellTheErrnoAndTheFile) {
  struct Case {
    std::string path;
    int number;
  };
  const Case cases[] = {{dir_ + "/missing", ENOENT}, {dir_, EISDIR}};
  for (const Case& c : cases) {
    std::string got;
    FileError error;
    EXPECT_NE(read_whole_file(c.path, got, &error), "") << c.path;
    EXPECT_EQ(error.number, c.number) << c.path;
    EXPECT_EQ(error.file, c.path);
  }
}

}  // namespace
}  // namespace qv
