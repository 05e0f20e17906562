/*
 * Reads the start of a file with raw reads into a growing string, stopping at the lineCount-th
 * newline, at end of file or at limit bytes.
 */
#include "platform/files/LeadingLines.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace lyravo::files {
namespace {

// Small enough to stay cheap for a short header, large enough that a song's
// two first lines almost always arrive in one read.
constexpr std::size_t kChunk = 4096;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::optional<std::string> readLeadingLines(const std::filesystem::path& file, int lineCount, std::size_t limit) {
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::nullopt;
  std::string bytes;
  int linesSeen = 0;
  while (bytes.size() < limit) {
    const std::size_t start = bytes.size();
    // Each read asks for at most a chunk and never past limit, so the string never outgrows limit;
    // once it reaches limit the loop ends and returns those bytes.
    bytes.resize(start + std::min(kChunk, limit - start));
    const ssize_t got = ::read(fd.get(), bytes.data() + start, bytes.size() - start);
    if (got < 0 && errno == EINTR) {
      bytes.resize(start);
      continue;
    }
    if (got < 0) return std::nullopt;
    bytes.resize(start + static_cast<std::size_t>(got));
    if (got == 0) break;
    for (std::size_t i = start; i < bytes.size(); ++i) {
      // Only the newly read bytes are scanned; a lineCount of zero or less never matches, so such
      // a call reads up to limit.
      if (bytes[i] == '\n' && ++linesSeen == lineCount) {
        bytes.resize(i + 1);
        return bytes;
      }
    }
  }
  return bytes;
}

}  // namespace lyravo::files
