/*
 * Builds the lines of a folder tree view: the chain from a drive root down to the open folder,
 * then that folder's subfolders. Each line is indented three blanks per level below the root and
 * carries its path. open fills the lines and records which one is the open folder, and subfolders
 * supplies the sorted children.
 */
#include "song/library/FolderList.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "song/library/Drives.h"

namespace lyravo::song::library {
namespace fs = std::filesystem;

namespace {

std::string indent(std::size_t depth) { return std::string(depth * 3, ' '); }

std::string lowered(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::vector<fs::path> FolderList::subfolders(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    std::string name = it->path().filename().string();
    // Names starting with a dot are hidden folders and are not listed.
    if (name.empty() || name.front() == '.') continue;
    if (it->is_directory(typeError)) found.push_back(it->path());
  }
  std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
    std::string la = lowered(a.filename().string());
    std::string lb = lowered(b.filename().string());
    // Folders sort without regard to case, and names equal but for case fall back to path order so
    // the order stays fixed.
    return la != lb ? la < lb : a < b;
  });
  return found;
}

bool FolderList::hasSubfolders(const fs::path& folder) { return !subfolders(folder).empty(); }

void FolderList::open(const fs::path& driveRoot, const fs::path& folder) {
  root_ = driveRoot.lexically_normal();
  path_ = folder.lexically_normal();
  if (path_.has_relative_path() && !path_.has_filename()) path_ = path_.parent_path();
  if (root_.has_relative_path() && !root_.has_filename()) root_ = root_.parent_path();
  // A folder outside the drive root is replaced by the root itself.
  if (!isWithin(path_, root_)) path_ = root_;
  lines_.clear();
  // The chain from the drive root down to the open folder.
  lines_.push_back({folderText(root_), root_});
  fs::path walk = root_;
  std::size_t depth = 0;
  for (const auto& part : path_.lexically_relative(root_)) {
    // When the folder is the root itself, the relative path is "." and adds no line.
    if (part == ".") continue;
    walk /= part;
    ++depth;
    lines_.push_back({indent(depth) + part.string(), walk});
  }
  // This is taken before the subfolders are appended, so it marks the open folder's line. For
  // example, root "/media/usb" and folder "/media/usb/a/b" give the lines "/media/usb/", "   a"
  // and "      b", and index 2.
  openIndex_ = count() - 1;
  for (const auto& sub : subfolders(path_)) {
    lines_.push_back({indent(depth + 1) + sub.filename().string(), sub});
  }
}

}  // namespace lyravo::song::library
