/*
 * Writes files through a temporary sibling named with the process number, syncs it, renames it
 * over the target and syncs the folder, so a reader sees either the old file or the whole new one.
 * DurableFile holds the descriptor and temporary path from open through write to commit, and each
 * failure goes through fail, which records the reason and drops the temporary. Each open of a
 * regular target first removes stale temporaries left by writers no longer running. Non-regular
 * targets are written in place, and readRegularFile refuses them before reading anything.
 */
#include "platform/files/DurableWrite.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace lyravo::files {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemporaryMark = ".tmp";
constexpr std::size_t kReadChunk = 1 << 16;

// Loops over short writes and retries on EINTR; a write of zero bytes is turned into EIO so the
// caller's errno still names a reason.
bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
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
  // Nine digits always fit a pid_t and cannot overflow stol; a longer or non-numeric suffix is not
  // taken as a process number, so the file is kept.
  if (digits.size() > 9) return false;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  const pid_t pid = static_cast<pid_t>(std::stol(std::string(digits)));
  // Without this, kill would find this very process alive and such files would never be removed.
  if (pid == ::getpid()) return true;
  // Signal 0 only probes; ESRCH means no such process, while EPERM (alive but another user's)
  // keeps the file.
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

std::string systemReason(int err) { return std::strerror(err); }

}  // namespace

bool flushToDisk(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

int removeStaleTemporaryFiles(const fs::path& folder, const OurNames& ours) {
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    const std::string name = it->path().filename().string();
    // The last ".tmp" splits the name: "song.lyr.tmp1234" gives final name "song.lyr" and digits
    // "1234"; a name that starts with the mark has no final name and is skipped.
    const auto mark = name.rfind(kTemporaryMark);
    if (mark == std::string::npos || mark == 0) continue;
    const std::string_view digits = std::string_view(name).substr(mark + kTemporaryMark.size());
    if (!ours(std::string_view(name).substr(0, mark)) || !writerIsGone(digits)) continue;
    std::error_code removeError;
    if (fs::remove(it->path(), removeError)) ++removed;
  }
  return removed;
}

DurableFile::~DurableFile() { drop(); }

bool DurableFile::fail(const std::string& what, int err) {
  error_ = what + ": " + systemReason(err);
  drop();
  return false;
}

bool DurableFile::open(const fs::path& target, const OurNames& ours) {
  drop();
  error_.clear();
  target_ = target;
  direct_ = false;
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) return fail("cannot write " + target.string(), EISDIR);
    // A device or a pipe: written as it is. Not waiting for a pipe's
    // reader: with none, the write fails now and says so.
    fd_ = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
      const int err = errno;
      return fail("cannot write " + target.string() +
                      (err == ENXIO ? std::string(" (a pipe that no program reads)") : std::string()),
                  err);
    }
    const int flags = ::fcntl(fd_, F_GETFL);
    // O_NONBLOCK was needed only for the open; with it cleared, later writes wait for the pipe
    // instead of failing with EAGAIN.
    if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    direct_ = true;
    return true;
  }
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string name = target.filename().string();
  // By default only leftovers of this same final name count as ours; the lambda's reference to
  // name lasts through the call.
  removeStaleTemporaryFiles(folder, ours ? ours : [&name](std::string_view n) { return n == name; });
  temp_ = target;
  temp_ += std::string(kTemporaryMark) + std::to_string(::getpid());
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    const int err = errno;
    temp_.clear();
    return fail("cannot write " + target.string(), err);
  }
  return true;
}

bool DurableFile::write(std::string_view bytes) {
  if (fd_ < 0) {
    if (error_.empty()) error_ = "cannot write " + target_.string() + ": not open";
    return false;
  }
  if (!writeAll(fd_, bytes)) return fail("cannot write " + target_.string(), errno);
  return true;
}

bool DurableFile::commit() {
  if (fd_ < 0) {
    if (error_.empty()) error_ = "cannot write " + target_.string() + ": not open";
    return false;
  }
  if (direct_) {
    const int fd = fd_;
    // The descriptor is forgotten before close, so a failing close followed by fail and drop does
    // not close it a second time.
    fd_ = -1;
    if (::close(fd) != 0) return fail("cannot write " + target_.string(), errno);
    return true;
  }
  if (::fsync(fd_) != 0) return fail("cannot write " + target_.string(), errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return fail("cannot write " + target_.string(), errno);
  // temp_ is still set here, so a failed rename makes drop unlink the temporary while the old
  // target stays as it was.
  if (::rename(temp_.c_str(), target_.c_str()) != 0) return fail("cannot write " + target_.string(), errno);
  temp_.clear();
  // The new name is on the disk only once its folder is.
  flushToDisk(target_.has_parent_path() ? target_.parent_path() : fs::path("."));
  return true;
}

void DurableFile::drop() {
  // close and unlink may change errno; restoring it lets the errno of the step that failed still
  // reach the caller.
  const int err = errno;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  errno = err;
}

bool writeFileDurably(const fs::path& target, std::string_view bytes, const OurNames& ours, std::string* why) {
  DurableFile file;
  const bool ok = file.open(target, ours) && file.write(bytes) && file.commit();
  if (!ok && why != nullptr) *why = file.error();
  return ok;
}

ReadOutcome readRegularFile(const fs::path& path, std::size_t limit, std::string& bytes, std::string& why) {
  bytes.clear();
  // Opened without waiting, so that a pipe with no writer cannot hold us,
  // and looked at before anything is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    why = path.string() + ": " + systemReason(err);
    // ENOENT or ENOTDIR, a missing file or a missing folder on the way, count as missing; any
    // other error as unreadable.
    return err == ENOENT || err == ENOTDIR ? ReadOutcome::kMissing : ReadOutcome::kUnreadable;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    why = path.string() + (S_ISDIR(st.st_mode) ? ": is a folder, not a file" : ": is not a regular file");
    return ReadOutcome::kNotRegular;
  }
  if (static_cast<std::uintmax_t>(st.st_size) > limit) {
    ::close(fd);
    why = path.string() + ": larger than " + std::to_string(limit) + " bytes";
    return ReadOutcome::kTooLarge;
  }
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[kReadChunk];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = path.string() + ": " + systemReason(errno);
      ::close(fd);
      bytes.clear();
      return ReadOutcome::kUnreadable;
    }
    if (n == 0) break;
    // The file may grow after fstat: with limit 100 and 90 bytes at fstat, a read that returns 120
    // gives 0 + 120 > 100 and is refused.
    if (bytes.size() + static_cast<std::size_t>(n) > limit) {  // grew while read
      ::close(fd);
      bytes.clear();
      why = path.string() + ": larger than " + std::to_string(limit) + " bytes";
      return ReadOutcome::kTooLarge;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ReadOutcome::kOk;
}

}  // namespace lyravo::files
