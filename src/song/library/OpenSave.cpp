#include "song/library/OpenSave.h"

#include <algorithm>
#include <system_error>

#include "base/Text.h"

namespace lyravo::song::library {

namespace fs = std::filesystem;

namespace {

// Up to (not including) the first ".".
std::string beforeFirstDot(const std::string& name) { return name.substr(0, name.find('.')); }

// Wildcard matching that goes back only to the last star: time in
// proportion to the name times the pattern, whatever the pattern.
bool matchWildcards(const std::string& name, const std::string& pattern) {
  std::size_t n = 0, p = 0, star = std::string::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool matchesPattern(const std::string& name, const std::string& pattern) {
  if (pattern.empty()) return true;  // no pattern: every file
  return matchWildcards(base::lowerAscii(name), base::lowerAscii(pattern));
}

OpenSaveChoice::OpenSaveChoice(DriveEnvironment env, OpenSaveRequest request)
    : env_(std::move(env)), request_(std::move(request)) {
  // The name box shows the proposed name without a folder in front.
  proposed_ = request_.proposedName;
  if (const std::size_t slash = proposed_.find_first_of("/\\"); slash != std::string::npos) {
    proposed_ = proposed_.substr(slash + 1);
  }
  drives_ = listDrives(env_);
  if (drives_.empty()) drives_.push_back({"/", env_.systemRoot, true});
  fs::path start = request_.startFolder.empty() ? drives_.front().root : fs::path(request_.startFolder);
  if (!showFolder(start) && !showFolder(drives_.front().root)) {
    // Nothing may be opened: the list still names the drive.
    folders_.open(drives_.front().root, drives_.front().root);
  }
  listFiles(true);
}

bool OpenSaveChoice::showFolder(const fs::path& folder) {
  const auto allowed = allowedFolder(env_, drives_, folder);
  if (!allowed) return false;
  std::error_code ec;
  if (!fs::is_directory(*allowed, ec)) return false;
  drive_ = driveOf(drives_, *allowed);
  folders_.open(drives_[static_cast<std::size_t>(drive_)].root, *allowed);
  return true;
}

// The files of the open folder that match the pattern, in name order; the
// proposed file selected when it is there (compared up to the first "."
// when the window opens, whole afterwards).
void OpenSaveChoice::listFiles(bool byFirstDot) {
  files_.clear();
  file_ = -1;
  std::error_code ec;
  for (fs::directory_iterator it(folders_.path(), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    const std::string name = it->path().filename().string();
    if (name.empty() || name.front() == '.') continue;
    if (matchesPattern(name, request_.pattern)) files_.push_back(name);
  }
  std::sort(files_.begin(), files_.end(),
            [](const std::string& a, const std::string& b) { return base::lowerAscii(a) < base::lowerAscii(b); });
  if (proposed_.empty()) return;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const bool same = byFirstDot ? beforeFirstDot(files_[i]) == beforeFirstDot(proposed_) : files_[i] == proposed_;
    if (same) {
      file_ = static_cast<int>(i);
      return;
    }
  }
}

bool OpenSaveChoice::selectDrive(int index) {
  if (index < 0 || index >= static_cast<int>(drives_.size())) return false;
  if (index == drive_) return true;
  if (!showFolder(drives_[static_cast<std::size_t>(index)].root)) return false;
  listFiles(false);
  return true;
}

bool OpenSaveChoice::openFolder(int line) {
  if (!folders_.valid(line)) return false;
  if (!showFolder(folders_.folderAt(line))) return false;
  listFiles(false);
  return true;
}

bool OpenSaveChoice::rightArrow(int line) {
  if (!folders_.valid(line)) return false;
  if (line == folders_.openIndex() && line != folders_.count() - 1) return false;
  return openFolder(line);
}

void OpenSaveChoice::selectFile(int index) {
  file_ = index >= 0 && index < static_cast<int>(files_.size()) ? index : -1;
}

void OpenSaveChoice::confirm() {
  chosenFolder_ = folderText(folders_.path());
  chosenPath_ = chosenFolder_ + (file_ >= 0 ? files_[static_cast<std::size_t>(file_)] : std::string());
  confirmed_ = true;
  closed_ = true;
}

void OpenSaveChoice::cancel() {
  chosenPath_.clear();
  confirmed_ = false;
  closed_ = true;
}

OpenSaveResult ResultatOpenSave(const std::string& chosenPath) {
  OpenSaveResult r;
  if (chosenPath.empty()) return r;
  r.chosen = true;
  const std::size_t cut = chosenPath.find_last_of('/');
  if (cut != std::string::npos) r.folder = chosenPath.substr(0, cut + 1);
  r.fileName = beforeFirstDot(chosenPath.substr(r.folder.size()));
  return r;
}

}  // namespace lyravo::song::library
