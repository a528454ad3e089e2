#include "common/atomic_file.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

// Every file flushed to disk while a test watches, by inode, in call order.
// This definition stands in for the C library's in this test binary.
static std::vector<ino_t>* g_flushed = nullptr;

extern "C" int fsync(int fd) {
  static auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
  struct stat st;
  if (g_flushed && ::fstat(fd, &st) == 0) g_flushed->push_back(st.st_ino);
  return real(fd);
}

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
  ino_t inode(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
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

TEST_F(AtomicFileTest, TheReplaceIsFlushedWithItsDirectory) {
  std::vector<ino_t> flushed;
  g_flushed = &flushed;
  std::string failure = write_file_atomically(path_, "durable");
  g_flushed = nullptr;
  ASSERT_EQ(failure, "");
  // The new file's data first, then the directory entry that names it.
  ASSERT_EQ(flushed.size(), 2u);
  EXPECT_EQ(flushed[0], inode(path_));
  EXPECT_EQ(flushed[1], inode(dir_));
}

TEST_F(AtomicFileTest, OnlyRegularFilesAreRead) {
  ASSERT_EQ(::mkfifo((dir_ + "/pipe").c_str(), 0644), 0);  // opening it would wait for a writer
  ASSERT_EQ(::mkdir((dir_ + "/folder").c_str(), 0755), 0);
  ASSERT_EQ(write_file_atomically(path_, "content"), "");
  struct Case {
    std::string name;
    int error;
    std::string content;
  } cases[] = {
      {"data.json", 0, "content"}, {"missing", ENOENT, ""}, {"folder", EISDIR, ""}, {"pipe", EINVAL, ""},
  };
  for (const Case& c : cases) {
    std::string got = "stale";
    FileError error;
    std::string failure = read_whole_file(dir_ + "/" + c.name, got, &error);
    EXPECT_EQ(failure.empty(), c.error == 0) << c.name << ": " << failure;
    EXPECT_EQ(error.number, c.error) << c.name;
    EXPECT_EQ(got, c.content) << c.name;
  }
}

}  // namespace
}  // namespace qv
