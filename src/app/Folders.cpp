#include "app/Folders.h"

#include <filesystem>

namespace lyravo::app {

std::string withTrailingSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string languageFolder(const std::string& programFolder) { return withTrailingSlash(programFolder) + "lang/"; }

std::string pictureFolder(const std::string& programFolder) { return withTrailingSlash(programFolder) + "pictures/"; }

std::vector<std::string> publicFolderCandidates() { return {"/var/lib/lyravo/", "/srv/lyravo/"}; }

std::string findPublicFolder(const std::vector<std::string>& candidates) {
  for (const std::string& c : candidates) {
    std::error_code ec;
    if (!c.empty() && std::filesystem::is_directory(c, ec)) return withTrailingSlash(c);
  }
  return {};
}

}  // namespace lyravo::app
