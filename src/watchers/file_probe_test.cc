#include "watchers/file_probe.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/test_folder.h"
#include "common/wide_path.h"
#include "watchers/line_breaks.h"
#include "watchers/log_listing.h"

namespace qv::watchers {
namespace {

// How the interpreter's messages quote a path: its repr, which doubles the
// backslashes of Windows paths.
std::string quoted(std::string path) {
  for (std::size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 2)) path.insert(at, 1, '\\');
  return "'" + path + "'";
}

// A log the way the game client keeps it: open for writing the whole match,
// other readers allowed but no other writer, every line appended at once.
class GameClientLog {
 public:
  explicit GameClientLog(const std::string& path) {
#ifdef _WIN32
    handle_ = CreateFileW(wide_chars(*utf16_path(path)), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(handle_, INVALID_HANDLE_VALUE);
#else
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_GE(fd_, 0);
#endif
  }
  ~GameClientLog() {
#ifdef _WIN32
    CloseHandle(handle_);
#else
    ::close(fd_);
#endif
  }
  GameClientLog(const GameClientLog&) = delete;
  GameClientLog& operator=(const GameClientLog&) = delete;

  void append(std::string_view text) {
#ifdef _WIN32
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(handle_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
    ASSERT_EQ(written, text.size());
#else
    ASSERT_EQ(::write(fd_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
#endif
  }

 private:
#ifdef _WIN32
  HANDLE handle_;
#else
  int fd_;
#endif
};

class LogFolder : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& content) { return folder_.write(name, content); }

  TestFolder folder_{"watchers"};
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
            "[Errno 2] No such file or directory: " + quoted(path + ".missing"));
  // A directory fails at the open, as the interpreter's open() does.
#ifdef _WIN32
  const std::string directory_refused = "[Errno 13] Permission denied: ";
#else
  const std::string directory_refused = "[Errno 21] Is a directory: ";
#endif
  EXPECT_EQ(read_file_range(folder_.path(), 0, std::nullopt, out), directory_refused + quoted(folder_.path()));
  EXPECT_EQ(out, "");
  EXPECT_EQ(*file_size(path), 10);
  EXPECT_FALSE(file_size(path + ".missing").has_value());
  EXPECT_FALSE(file_mtime(path + ".missing").has_value());
}

// The client writes CR LF: offsets count every byte, and no read turns CR LF
// into LF (which would move every later offset).
TEST_F(LogFolder, CrLfLinesKeepTheirBytesAndOffsets) {
  const std::string path = write("mtgo.log", "Turn 1: Ajani\r\nTurn 2: Jorn\r\nTurn 3");
  std::string out;
  EXPECT_EQ(*file_size(path), 35);
  ASSERT_EQ(read_file_range(path, 0, std::nullopt, out), "");
  EXPECT_EQ(out, "Turn 1: Ajani\r\nTurn 2: Jorn\r\nTurn 3");
  EXPECT_EQ(complete_lines_length(out), 29u);
  ASSERT_EQ(read_file_range(path, 15, 29, out), "");
  EXPECT_EQ(out, "Turn 2: Jorn\r\n");
}

// A log grown or rewritten stays the same file; another file moved to its
// path is a different one, whatever its size.
TEST_F(LogFolder, TellsAReplacedLogFromTheSameLogGrown) {
  const std::string path = write("mtgo.log", "first\n");
  const std::optional<FileState> before = file_state(path);
  ASSERT_TRUE(before.has_value());
  EXPECT_EQ(before->size, 6);
  std::string out;
  FileIdentity read_identity;
  ASSERT_EQ(read_file_range(path, 0, std::nullopt, out, &read_identity), "");
  EXPECT_EQ(read_identity, before->identity);

  write("mtgo.log", "first\nsecond\n");
  EXPECT_EQ(file_state(path)->identity, before->identity);

  const std::string other = write("mtgo.log.new", "a longer replacement log\n");
  std::filesystem::rename(other, path);
  const std::optional<FileState> after = file_state(path);
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->size, 25);
  EXPECT_NE(after->identity, before->identity);
  EXPECT_FALSE(file_state(path + ".missing").has_value());
}

// User and log folders hold names in any script.
TEST_F(LogFolder, ReadsAndListsUnderNonAsciiNames) {
  const std::string dir = "J\xC3\xB6rg \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x82\xA1";
  const std::string log = "Match_GameLog_\xC3\xBC\xE2\x9C\x93.dat";
  folder_.make_folder(dir);
  const std::string path = write(dir + "/" + log, "line\r\n");
  std::string out;
  ASSERT_EQ(read_file_range(path, 0, std::nullopt, out), "");
  EXPECT_EQ(out, "line\r\n");
  EXPECT_EQ(file_size(path), 6);
  ASSERT_TRUE(file_mtime(path).has_value());
  auto logs = list_matching_logs(folder_.path(dir), *FileNameWildcard::parse("Match_GameLog_*.dat"));
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].name, log);
  EXPECT_EQ(logs[0].mtime, file_mtime(path));
}

// The client holds its log open for writing and appends while the watcher
// reads: every read must open, and the pieces read must add up to exactly
// what was written.
TEST_F(LogFolder, FollowsALogTheClientHoldsOpenAndGrows) {
  const std::string path = folder_.path("Match_GameLog_live.dat");
  std::string written;
  for (int i = 0; i < 3000; ++i) written += "Turn " + std::to_string(i) + ": Jorn plays Forest\r\n";
  GameClientLog client(path);
  std::atomic<bool> done = false;
  std::thread writer([&] {
    for (std::size_t at = 0; at < written.size(); at += 37) client.append(std::string_view(written).substr(at, 37));
    done = true;
  });
  std::string seen, chunk;
  std::int64_t offset = 0;
  int reads = 0;
  for (bool finished = false; !finished;) {
    finished = done;  // one more pass after the last append
    const std::optional<std::int64_t> size = file_size(path);
    ASSERT_TRUE(size.has_value());
    if (*size <= offset) continue;
    ASSERT_EQ(read_file_range(path, offset, std::nullopt, chunk), "");
    ++reads;
    seen += chunk;
    offset += static_cast<std::int64_t>(chunk.size());
  }
  writer.join();
  EXPECT_EQ(seen, written);
  EXPECT_GE(reads, 1);
  auto logs = list_matching_logs(folder_.path(), *FileNameWildcard::parse("Match_GameLog_*.dat"));
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_TRUE(logs[0].mtime.has_value());
}

TEST_F(LogFolder, ListsMatchingVisibleLogsWithTheirTimes) {
  write("Match_GameLog_aa.dat", "");
  write("Match_GameLog_bb.dat", "");
  write(".Match_GameLog_cc.dat", "");
  write("notes.txt", "");
  folder_.make_folder("Match_GameLog_dir.dat");
  auto logs = list_matching_logs(folder_.path(), *FileNameWildcard::parse("Match_GameLog_*.dat"));
  std::vector<std::string> names;
  for (auto& log : logs) {
    names.push_back(log.name);
    EXPECT_TRUE(log.mtime.has_value()) << log.name;
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Match_GameLog_aa.dat", "Match_GameLog_bb.dat",
                                             "Match_GameLog_dir.dat"}));
  EXPECT_TRUE(list_matching_logs(folder_.path("missing"), *FileNameWildcard::parse("*")).empty());
}

TEST_F(LogFolder, ReadsEveryTimeOfALargeListing) {
  for (int i = 0; i < 1500; ++i) write("Match_GameLog_" + std::to_string(i) + ".dat", "");
  write("other.txt", "");
  auto logs = list_matching_logs(folder_.path(), *FileNameWildcard::parse("Match_GameLog_*.dat"));
  ASSERT_EQ(logs.size(), 1500u);
  for (auto& log : logs) {
    ASSERT_TRUE(log.mtime.has_value()) << log.name;
    EXPECT_EQ(*log.mtime, *file_mtime(folder_.path(log.name))) << log.name;
  }
}

// Windows times count 100 ns ticks from 1601; the interpreter's st_mtime is
// whole seconds since 1970 plus the nanoseconds past them times 1e-9. The
// expected values are the interpreter's own.
TEST(FileTimes, WindowsTicksBecomeTheInterpretersMtime) {
  struct Case {
    std::uint64_t ticks;
    double mtime;
  };
  const Case cases[] = {
      {116444736000000000ull, 0.0},
      {116444736000000001ull, 1.0000000000000001e-07},
      {133500000001234567ull, 1705526400.1234567},
      {116444735990000000ull, -1.0},  // before 1970
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mtime_of_filetime(static_cast<std::uint32_t>(c.ticks >> 32), static_cast<std::uint32_t>(c.ticks)),
              c.mtime)
        << c.ticks;
  }
}

}  // namespace
}  // namespace qv::watchers
