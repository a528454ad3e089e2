// What only POSIX file systems show: the directory flush after a replace, and
// pipes that must never be opened for reading.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "common/test_folder.h"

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

ino_t inode(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(AtomicFilePosixTest, TheReplaceIsFlushedWithItsDirectory) {
  TestFolder folder{"atomic_posix"};
  const std::string path = folder.path("data.json");
  std::vector<ino_t> flushed;
  g_flushed = &flushed;
  std::string failure = write_file_atomically(path, "durable");
  g_flushed = nullptr;
  ASSERT_EQ(failure, "");
  // The new file's data first, then the directory entry that names it.
  ASSERT_EQ(flushed.size(), 2u);
  EXPECT_EQ(flushed[0], inode(path));
  EXPECT_EQ(flushed[1], inode(folder.path("")));
}

TEST(AtomicFilePosixTest, OnlyRegularFilesAreRead) {
  TestFolder folder{"atomic_posix"};
  ASSERT_EQ(::mkfifo(folder.path("pipe").c_str(), 0644), 0);  // opening it would wait for a writer
  folder.make_folder("folder");
  ASSERT_EQ(write_file_atomically(folder.path("data.json"), "content"), "");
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
    std::string failure = read_whole_file(folder.path(c.name), got, &error);
    EXPECT_EQ(failure.empty(), c.error == 0) << c.name << ": " << failure;
    EXPECT_EQ(error.number, c.error) << c.name;
    EXPECT_EQ(got, c.content) << c.name;
  }
}

}  // namespace
}  // namespace qv
