#include "watchers/file_probe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "watchers/log_listing.h"

namespace qv::watchers {
namespace {

class LogFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("qv_watchers_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& content) {
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  std::filesystem::path dir_;
};

TEST_F(LogFolder, ReadsRangesAndToTheEnd) {
  std::string path = write("mtgo.log", "0123456789");
  std::string out;
  EXPECT_EQ(read_file_range(path, 2, 5, out), "");
  EXPECT_EQ(out, "234");
  EXPECT_EQ(read_file_range(path, 7, std::nullopt, out), "");
  EXPECT_EQ(out, "789");
  EXPECT_EQ(read_file_range(path, 8, 20, out), "");  // shorter than asked
  EXPECT_EQ(out, "89");
  EXPECT_EQ(read_file_range(path + ".missing", 0, std::nullopt, out),
            "[Errno 2] No such file or directory: '" + path + ".missing'");
  // A directory fails at the open, as the interpreter's open() does.
  EXPECT_EQ(read_file_range(dir_.string(), 0, std::nullopt, out), "[Errno 21] Is a directory: '" + dir_.string() + "'");
  EXPECT_EQ(out, "");
  EXPECT_EQ(*file_size(path), 10);
  EXPECT_FALSE(file_size(path + ".missing").has_value());
  EXPECT_FALSE(file_mtime(path + ".missing").has_value());
}

TEST_F(LogFolder, ListsMatchingVisibleLogsWithTheirTimes) {
  write("Match_GameLog_aa.dat", "");
  write("Match_GameLog_bb.dat", "");
  write(".Match_GameLog_cc.dat", "");
  write("notes.txt", "");
  std::filesystem::create_directory(dir_ / "Match_GameLog_dir.dat");
  auto logs = list_matching_logs(dir_.string(), *FileNameWildcard::parse("Match_GameLog_*.dat"));
  std::vector<std::string> names;
  for (auto& log : logs) {
    names.push_back(log.name);
    EXPECT_TRUE(log.mtime.has_value()) << log.name;
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Match_GameLog_aa.dat", "Match_GameLog_bb.dat",
                                             "Match_GameLog_dir.dat"}));
  EXPECT_TRUE(list_matching_logs((dir_ / "missing").string(), *FileNameWildcard::parse("*")).empty());
}

TEST_F(LogFolder, ReadsEveryTimeOfALargeListing) {
  for (int i = 0; i < 1500; ++i) write("Match_GameLog_" + std::to_string(i) + ".dat", "");
  write("other.txt", "");
  auto logs = list_matching_logs(dir_.string(), *FileNameWildcard::parse("Match_GameLog_*.dat"));
  ASSERT_EQ(logs.size(), 1500u);
  for (auto& log : logs) {
    ASSERT_TRUE(log.mtime.has_value()) << log.name;
    EXPECT_EQ(*log.mtime, *file_mtime((dir_ / log.name).string())) << log.name;
  }
}

}  // namespace
}  // namespace qv::watchers
