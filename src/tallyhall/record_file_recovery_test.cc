#include "tallyhall/record_file_recovery.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/test_folder.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace qv::tallyhall {
namespace {

// The folders the record file is tried in: the user folder may be named in
// any script.
const std::string kFolderNames[] = {"plain", "Spieler Øyvind 記録 🃏"};

// A folder holding the record file "history.json" and whatever stands in the
// way of its side names.
class RecordFileRecoveryTest : public ::testing::Test {
 protected:
  void SetUp() override { use_folder("plain"); }

  // Starts over in a fresh, empty folder named `name`.
  void use_folder(const std::string& name) {
    scratch_.reset();
    scratch_.emplace("recovery");
    scratch_->make_folder(name);
    dir_ = name;
    path_ = at("history.json");
  }

  std::string at(const std::string& name) const { return scratch_->path(dir_ + "/" + name); }
  void write(const std::string& name, const std::string& content) {
    ASSERT_EQ(write_file_atomically(at(name), content), "");
  }
  // A folder that holds something, which no move may replace.
  void block(const std::string& name) {
    scratch_->make_folder(dir_ + "/" + name);
    write(name + "/inside", "x");
  }
  void block_numbered_names() {
    block("history.json.bak");
    for (int n = 1; n <= kSetAsideNames; ++n) write("history.json.bak." + std::to_string(n), "older");
  }
  std::string read(const std::string& name) {
    std::string content;
    std::string failure = read_whole_file(at(name), content);
    return failure.empty() ? content : "<" + failure + ">";
  }
  bool exists(const std::string& name) {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(fs_path_of(at(name)), ignored));
  }
  void remove(const std::string& name) { ASSERT_TRUE(std::filesystem::remove(fs_path_of(at(name)))); }

  std::optional<TestFolder> scratch_;
  std::string dir_, path_;
};

TEST_F(RecordFileRecoveryTest, SetAsideTakesTheBakNameElseTheFirstFreeNumberedOne) {
  struct Case {
    std::vector<std::string> taken;  // blocked directories, or "=name" for an older file
    std::string moved_to;
  } cases[] = {
      {{}, "history.json.bak"},
      {{"=history.json.bak"}, "history.json.bak"},  // an older file of that name is replaced
      {{"history.json.bak"}, "history.json.bak.1"},
      {{"history.json.bak", "=history.json.bak.1"}, "history.json.bak.2"},
      {{"history.json.bak", "history.json.bak.1", "=history.json.bak.2"}, "history.json.bak.3"},
  };
  for (const std::string& folder : kFolderNames) {
    for (const Case& c : cases) {
      SCOPED_TRACE(folder);
      use_folder(folder);
      for (const std::string& name : c.taken) {
        if (name[0] == '=')
          write(name.substr(1), "older");
        else
          block(name);
      }
      write("history.json", "{broken");
      FileError error;
      EXPECT_EQ(set_aside(path_, &error), "") << c.moved_to;
      EXPECT_FALSE(exists("history.json")) << c.moved_to;
      EXPECT_EQ(read(c.moved_to), "{broken") << c.moved_to;
      for (const std::string& name : c.taken) {
        if (name[0] == '=' && name.substr(1) != c.moved_to) {
          EXPECT_EQ(read(name.substr(1)), "older") << name;
        }
      }
    }
  }
}

TEST_F(RecordFileRecoveryTest, SetAsideWithEveryNameTakenLeavesTheFileInPlace) {
  for (const std::string& folder : kFolderNames) {
    SCOPED_TRACE(folder);
    use_folder(folder);
    block("history.json.bak");
    write("history.json.bak.1", "older");
    write("history.json.bak.2", "older");
    write("history.json", "{broken");
    FileError error;
    EXPECT_NE(set_aside(path_, &error, 2), "");
    EXPECT_EQ(error.number, EEXIST);
    EXPECT_EQ(error.file, path_ + ".bak.2");
    EXPECT_EQ(read("history.json"), "{broken");
    EXPECT_EQ(read("history.json.bak.1"), "older");
    EXPECT_EQ(read("history.json.bak.2"), "older");
  }
}

TEST_F(RecordFileRecoveryTest, SetAsideOfAFileThatIsGoneSucceeds) { EXPECT_EQ(set_aside(path_, nullptr), ""); }

TEST_F(RecordFileRecoveryTest, LoadReadsOnlyRegularFilesAndSetsTheRestAside) {
  RecordFileRecovery recovery;
  std::string bytes = "stale";
  EXPECT_EQ(recovery.load(path_, bytes), RecordFileRead::kMissing);
  EXPECT_EQ(bytes, "");

  write("history.json", "[]");
  EXPECT_EQ(recovery.load(path_, bytes), RecordFileRead::kRead);
  EXPECT_EQ(bytes, "[]");

  // A folder in the file's place is no log either.
  remove("history.json");
  block("history.json");
  EXPECT_EQ(recovery.load(path_, bytes), RecordFileRead::kUnreadable);
  EXPECT_EQ(bytes, "");
  EXPECT_FALSE(exists("history.json"));
  EXPECT_EQ(read("history.json.bak/inside"), "x");
}

#ifndef _WIN32
TEST_F(RecordFileRecoveryTest, LoadNeverOpensAPipeAndSetsItAside) {
  ASSERT_EQ(::mkfifo(path_.c_str(), 0644),
            0);  // opening it would wait for a writer
  RecordFileRecovery recovery;
  std::string bytes;
  EXPECT_EQ(recovery.load(path_, bytes), RecordFileRead::kUnreadable);
  struct stat st;
  ASSERT_EQ(::lstat((path_ + ".bak").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_FALSE(exists("history.json"));
}
#endif

TEST_F(RecordFileRecoveryTest, AFileThatCannotBeSetAsideIsNeverWrittenOver) {
  block_numbered_names();
  write("history.json", "{broken");
  RecordFileRecovery recovery;
  recovery.unreadable(path_);
  EXPECT_EQ(read("history.json"), "{broken");

  FileError error;
  EXPECT_NE(recovery.save(path_, "[new]", &error), "");
  EXPECT_EQ(error.number, EEXIST);
  EXPECT_EQ(read("history.json"), "{broken");
  EXPECT_FALSE(exists("history.json.tmp"));

  // Once a name is free, the next save moves the file there and writes.
  remove("history.json.bak.7");
  EXPECT_EQ(recovery.save(path_, "[new]", &error), "");
  EXPECT_EQ(read("history.json.bak.7"), "{broken");
  EXPECT_EQ(read("history.json"), "[new]");
  EXPECT_EQ(recovery.save(path_, "[newer]", &error), "");
  EXPECT_EQ(read("history.json"), "[newer]");
  EXPECT_EQ(read("history.json.bak.7"), "{broken");
}

TEST_F(RecordFileRecoveryTest, SavesReplaceAFileThatWasRead) {
  write("history.json", "[old]");
  RecordFileRecovery recovery;
  std::string bytes;
  ASSERT_EQ(recovery.load(path_, bytes), RecordFileRead::kRead);
  EXPECT_EQ(recovery.save(path_, "[new]", nullptr), "");
  EXPECT_EQ(read("history.json"), "[new]");
  EXPECT_FALSE(exists("history.json.bak"));
}

}  // namespace
}  // namespace qv::tallyhall
