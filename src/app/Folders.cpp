/*
 * Builds the folder paths the program reads from: the language and picture subfolders of the
 * program folder, the shipped data folder found from the executable's location, and the first
 * existing machine-wide folder. Paths passed through withTrailingSlash end in '/' unless empty.
 */
#include "app/Folders.h"

#include <filesystem>

namespace lyravo::app {

std::string withTrailingSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string languageFolder(const std::string& programFolder) { return withTrailingSlash(programFolder) + "lang/"; }

std::string pictureFolder(const std::string& programFolder) { return withTrailingSlash(programFolder) + "pictures/"; }

std::string shippedDataFolder(const std::string& executable) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // With no path given, the running program's path comes from the /proc/self/exe link; a failure
  // sets ec and leads to the build-time data folder.
  const fs::path exe = executable.empty() ? fs::read_symlink("/proc/self/exe", ec) : fs::path(executable);
  if (!ec && !exe.empty()) {
    // bin/lyravo and share/lyravo/ are siblings under one prefix.
    const fs::path installed = exe.parent_path().parent_path() / "share" / "lyravo";
    // The installed tree counts only when its lang folder exists; /usr/bin/lyravo gives
    // /usr/share/lyravo.
    if (fs::is_directory(installed / "lang", ec)) {
      const fs::path canonical = fs::canonical(installed, ec);
      // If canonicalization fails, the path as built is returned.
      return ec ? installed.string() : canonical.string();
    }
  }
  return LYRAVO_DATA_DIR;
}

std::vector<std::string> machineFolderCandidates() { return {"/var/lib/lyravo/", "/srv/lyravo/"}; }

std::string findMachineFolder(const std::vector<std::string>& candidates) {
  for (const std::string& c : candidates) {
    std::error_code ec;
    // Empty entries and is_directory errors count as absent; the first existing folder in list
    // order wins.
    if (!c.empty() && std::filesystem::is_directory(c, ec)) return withTrailingSlash(c);
  }
  return {};
}

}  // namespace lyravo::app
