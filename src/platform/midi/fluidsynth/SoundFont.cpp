/*
 * Lists the soundfonts of a folder in the order they should be tried: default-GM.sf2 first when it
 * is a regular file, then every other file whose extension is .sf2 in any letter case, largest
 * first. findSoundFont takes the head of that list, or an empty string when the list is empty.
 */
#include "platform/midi/fluidsynth/SoundFont.h"

#include <algorithm>
#include <filesystem>

namespace lyravo::midi {

namespace fs = std::filesystem;

std::vector<std::string> soundFontCandidates(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  const fs::path preferred = fs::path(folder) / "default-GM.sf2";
  if (fs::is_regular_file(preferred, ec)) out.push_back(preferred.string());

  std::vector<std::pair<std::uintmax_t, std::string>> others;
  // Any error recorded in ec, whether by the iterator or by the checks inside the loop, ends the
  // walk with what was gathered so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto& p = it->path();
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    // The preferred file is skipped here because it already heads the list.
    if (ext != ".sf2" || p == preferred || !fs::is_regular_file(p, ec)) continue;
    others.emplace_back(fs::file_size(p, ec), p.string());
  }
  // A bigger soundfont is, as a rule, the richer one.
  std::sort(others.begin(), others.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (auto& o : others) out.push_back(std::move(o.second));
  return out;
}

std::string findSoundFont(const std::string& folder) {
  auto all = soundFontCandidates(folder);
  return all.empty() ? std::string() : all.front();
}

}  // namespace lyravo::midi
