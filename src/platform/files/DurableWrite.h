#pragma once
// Files that must survive a power cut as well as a killed program: written
// under a temporary name, flushed to the disk, renamed over the old file,
// and the rename itself flushed with its folder.
#include <filesystem>
#include <functional>
#include <string_view>

namespace lyravo::files {

// Writes `bytes` to `target` through "<target>.tmp<pid>". Before writing it
// removes the temporary files an earlier, interrupted write of one of our
// files left in the same folder (`ours` says which final names are ours;
// by default only the target's). False when any step fails; the old file
// is then untouched and no temporary file is left behind.
bool writeFileDurably(const std::filesystem::path& target, std::string_view bytes,
                      const std::function<bool(std::string_view finalName)>& ours = {});

// Removes "<name>.tmp" and "<name>.tmp<pid>" files of `folder` whose name is
// ours and whose writer is no longer running. Returns how many it removed.
int removeStaleTemporaryFiles(const std::filesystem::path& folder,
                              const std::function<bool(std::string_view finalName)>& ours);

// Flushes a file's or a folder's contents to the disk (a folder's entries:
// what was created, removed or renamed in it). False when it cannot.
bool flushToDisk(const std::filesystem::path& path);

}  // namespace lyravo::files
