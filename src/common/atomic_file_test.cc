#include "common/atomic_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "common/test_folder.h"

namespace qv {
namespace {

class AtomicFileTest : public ::testing::Test {
 protected:
  TestFolder folder_{"atomic"};
  std::string path_ = folder_.path("data.json");
};

TEST_F(AtomicFileTest, ReplacesTheWholeFileAndLeavesNoTemporary) {
  ASSERT_EQ(write_file_atomically(path_, "first, longer content"), "");
  ASSERT_EQ(write_file_atomically(path_, "second"), "");
  std::string got;
  ASSERT_EQ(read_whole_file(path_, got), "");
  EXPECT_EQ(got, "second");
  EXPECT_FALSE(folder_.exists("data.json.tmp"));
}

TEST_F(AtomicFileTest, FailureKeepsTheOldFile) {
  ASSERT_EQ(write_file_atomically(path_, "kept"), "");
  // A directory in the way of the temporary file makes the write fail, with
  // the errno the interpreter's open() gives there.
#ifdef _WIN32
  const int directory_in_the_way = EACCES;
#else
  const int directory_in_the_way = EISDIR;
#endif
  folder_.make_folder("data.json.tmp");
  FileError error;
  EXPECT_NE(write_file_atomically(path_, "lost", &error), "");
  EXPECT_EQ(error.number, directory_in_the_way);
  EXPECT_EQ(error.file, path_ + ".tmp");
  std::string got;
  ASSERT_EQ(read_whole_file(path_, got), "");
  EXPECT_EQ(got, "kept");
}

TEST_F(AtomicFileTest, ReadingAMissingFileTellsTheErrnoAndTheFile) {
  std::string got;
  FileError error;
  const std::string missing = folder_.path("missing");
  EXPECT_NE(read_whole_file(missing, got, &error), "");
  EXPECT_EQ(error.number, ENOENT);
  EXPECT_EQ(error.file, missing);
}

// User folders hold names in any script; the file must land under its own
// name, bytes as given (no line-end translation), replacing the one there.
TEST_F(AtomicFileTest, ReplacesFilesUnderNamesInAnyScript) {
  const std::string names[] = {"J\xC3\xB6rg's games.json", "\xE6\x97\xA5\xE6\x9C\xAC.json",
                               "\xF0\x9F\x82\xA1.json"};
  for (const std::string& name : names) {
    const std::string path = folder_.write(name, "old");
    ASSERT_EQ(write_file_atomically(path, "{\r\n  \"games\": []\n}"), "") << name;
    std::string got;
    ASSERT_EQ(read_whole_file(path, got), "") << name;
    EXPECT_EQ(got, "{\r\n  \"games\": []\n}") << name;
    EXPECT_EQ(folder_.read(name), got) << name;
    EXPECT_FALSE(folder_.exists(name + ".tmp")) << name;
  }
}

}  // namespace
}  // namespace qv
