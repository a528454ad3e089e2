// A fresh folder for one test under the system's temporary folder, removed
// with all it holds when the test ends. Paths go in and out as UTF-8, the
// file-system bytes the cores take, on every platform.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

namespace qv {

inline std::filesystem::path fs_path_of(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string utf8_of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

class TestFolder {
 public:
  explicit TestFolder(std::string_view tag) {
    root_ = std::filesystem::temp_directory_path() /
            ("qv_" + std::string(tag) + "_" + std::to_string(std::random_device{}()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(root_);
  }
  ~TestFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  // The UTF-8 path of `name` (UTF-8) inside the folder, or of the folder itself.
  std::string path(std::string_view name = {}) const { return utf8_of(name.empty() ? root_ : root_ / fs_path_of(name)); }

  // Writes `content` to `name` as it is (no line-end translation); returns its path.
  std::string write(std::string_view name, std::string_view content) const {
    std::ofstream(root_ / fs_path_of(name), std::ios::binary) << content;
    return path(name);
  }

  // The bytes of `name`, read without our own readers.
  std::string read(std::string_view name) const {
    std::ifstream in(root_ / fs_path_of(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  bool exists(std::string_view name) const { return std::filesystem::exists(root_ / fs_path_of(name)); }
  void make_folder(std::string_view name) const { std::filesystem::create_directories(root_ / fs_path_of(name)); }

 private:
  std::filesystem::path root_;
};

}  // namespace qv
