#include "platform/files/DurableWrite.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace lyravo::files {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemporaryMark = ".tmp";

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A writer that is gone: no number (an older program wrote without one) or
// a process number that no longer runs.
bool writerIsGone(std::string_view digits) {
  if (digits.empty()) return true;
  if (digits.size() > 9) return false;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  const pid_t pid = static_cast<pid_t>(std::stol(std::string(digits)));
  if (pid == ::getpid()) return true;
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

bool flushToDisk(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

int removeStaleTemporaryFiles(const fs::path& folder, const std::function<bool(std::string_view)>& ours) {
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    const std::string name = it->path().filename().string();
    const auto mark = name.rfind(kTemporaryMark);
    if (mark == std::string::npos || mark == 0) continue;
    const std::string_view digits = std::string_view(name).substr(mark + kTemporaryMark.size());
    if (!ours(std::string_view(name).substr(0, mark)) || !writerIsGone(digits)) continue;
    std::error_code removeError;
    if (fs::remove(it->path(), removeError)) ++removed;
  }
  return removed;
}

bool writeFileDurably(const fs::path& target, std::string_view bytes,
                      const std::function<bool(std::string_view)>& ours) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string name = target.filename().string();
  removeStaleTemporaryFiles(folder, ours ? ours : [&name](std::string_view n) { return n == name; });

  fs::path temp = target;
  temp += std::string(kTemporaryMark) + std::to_string(::getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // The new name is on the disk only once its folder is.
  flushToDisk(folder);
  return true;
}

}  // namespace lyravo::files
