#include "song/library/DemoSongs.h"

#include <system_error>

#include "platform/files/DurableWrite.h"

namespace lyravo::song::library {
namespace fs = std::filesystem;

fs::path demoSongsFolder(const fs::path& home) { return home / "Lyravo" / "Songs"; }

bool installDemoSongs(const fs::path& shipped, const fs::path& target) {
  std::error_code ec;
  if (fs::exists(target, ec) || !fs::is_directory(shipped, ec)) return false;
  // Copied beside the target and renamed into place, so that an interrupted
  // copy is tried again at the next start instead of leaving half a folder.
  fs::path partial = target;
  partial += ".partial";
  fs::remove_all(partial, ec);
  if (!fs::create_directories(partial, ec)) return false;
  for (fs::directory_iterator it(shipped, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    if (!fs::copy_file(it->path(), partial / it->path().filename(), ec)) break;
    // On the disk before the folder takes its final name.
    files::flushToDisk(partial / it->path().filename());
  }
  if (!ec) {
    files::flushToDisk(partial);
    fs::rename(partial, target, ec);
  }
  if (!ec) files::flushToDisk(target.parent_path());
  if (ec) fs::remove_all(partial, ec);
  return fs::is_directory(target, ec);
}

}  // namespace lyravo::song::library
