#pragma once
// The folder list of the folder choice: the chain of folders from the drive
// root down to the open folder, then the subfolders of the open folder, each
// line indented by its depth. A click selects a line; opening makes the
// selected folder the open one.
#include <filesystem>
#include <string>
#include <vector>

namespace lyravo::song::library {

class FolderList {
 public:
  // Opens `folder` on the drive whose root is `driveRoot`.
  void open(const std::filesystem::path& driveRoot, const std::filesystem::path& folder);

  const std::filesystem::path& path() const { return path_; }
  const std::filesystem::path& driveRoot() const { return root_; }
  int count() const { return static_cast<int>(lines_.size()); }
  // Line of the open folder.
  int openIndex() const { return openIndex_; }
  const std::string& text(int line) const { return lines_[static_cast<std::size_t>(line)].text; }
  const std::filesystem::path& folderAt(int line) const { return lines_[static_cast<std::size_t>(line)].folder; }
  bool valid(int line) const { return line >= 0 && line < count(); }

  // Subfolders of a folder that the list shows (hidden folders left out),
  // in name order.
  static std::vector<std::filesystem::path> subfolders(const std::filesystem::path& folder);
  static bool hasSubfolders(const std::filesystem::path& folder);

 private:
  struct Line {
    std::string text;
    std::filesystem::path folder;
  };
  std::filesystem::path root_;
  std::filesystem::path path_;
  std::vector<Line> lines_;
  int openIndex_ = 0;
};

}  // namespace lyravo::song::library
