#pragma once
// Files that must survive a power cut as well as a killed program: written
// under a temporary name, flushed to the disk, renamed over the old file,
// and the rename itself flushed with its folder.
//
// An output that exists and is not a regular file (a device such as
// /dev/null, a named pipe) is written directly: it is never replaced by a
// regular file nor deleted. A folder is refused.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace lyravo::files {

// Which final names of a folder are ours (whose stale temporary files may
// be removed).
using OurNames = std::function<bool(std::string_view finalName)>;

// A file written piece by piece the durable way.
//
//   DurableFile f;
//   if (!f.open(path) || !f.write(a) || !f.write(b) || !f.commit()) report(f.error());
//
// Until commit() the old file is untouched; a file that is dropped or
// destroyed uncommitted leaves no temporary file behind.
class DurableFile {
 public:
  DurableFile() = default;
  ~DurableFile();
  DurableFile(const DurableFile&) = delete;
  DurableFile& operator=(const DurableFile&) = delete;

  // Creates "<target>.tmp<pid>" after removing the temporary files an
  // earlier, interrupted write of one of our files left in the same folder
  // (`ours`; by default only the target's). A target that is a device or a
  // pipe is opened for writing as it is.
  bool open(const std::filesystem::path& target, const OurNames& ours = {});
  bool write(std::string_view bytes);
  // Flushes, renames over the target and flushes the folder.
  bool commit();
  // Removes the temporary file (a device or pipe is only closed).
  void drop();

  // Why the last step failed, for the person who asked for the file.
  const std::string& error() const { return error_; }
  // The target is written as it is (not a regular file).
  bool direct() const { return direct_; }

 private:
  bool fail(const std::string& what, int err);

  int fd_ = -1;
  bool direct_ = false;
  std::filesystem::path target_;
  std::filesystem::path temp_;
  std::string error_;
};

// Writes `bytes` to `target` through a DurableFile. False when any step
// fails, with the reason in `why` when given; the old file is then
// untouched and no temporary file is left behind.
bool writeFileDurably(const std::filesystem::path& target, std::string_view bytes, const OurNames& ours = {},
                      std::string* why = nullptr);

// Removes "<name>.tmp" and "<name>.tmp<pid>" files of `folder` whose name is
// ours and whose writer is no longer running. Returns how many it removed.
int removeStaleTemporaryFiles(const std::filesystem::path& folder, const OurNames& ours);

// Flushes a file's or a folder's contents to the disk (a folder's entries:
// what was created, removed or renamed in it). False when it cannot.
bool flushToDisk(const std::filesystem::path& path);

// Reading a file that must be a regular file (a song, a MIDI file): a
// named pipe or a device is refused before anything is read from it, since
// a pipe with no writer would wait for ever and a device may never end.
enum class ReadOutcome { kOk, kMissing, kNotRegular, kTooLarge, kUnreadable };
// The whole file into `bytes` when it holds at most `limit` bytes; the
// reason of any other outcome in `why`.
ReadOutcome readRegularFile(const std::filesystem::path& path, std::size_t limit, std::string& bytes,
                            std::string& why);

}  // namespace lyravo::files
