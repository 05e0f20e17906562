#pragma once
// The adaptation options of dump and play: --lengthen MS, --separate MS,
// --trills and --organ set what the real-piano and organ menus set, before
// the song is opened, so that the steps of opening apply them as in the
// program.
#include <string>
#include <vector>

namespace lyravo::app {
class Session;
}

namespace lyravo::tool {

struct AdaptOptions {
  long lengthenMs = 0;  // 0: notes keep their lengths
  long separateMs = 0;  // 0: no separation (an electronic piano)
  bool trills = false;
  bool organ = false;
  bool any() const { return lengthenMs != 0 || separateMs != 0 || trills || organ; }
};

// The usage text of the options.
inline constexpr const char* kAdaptUsage = "[--lengthen MS] [--separate MS] [--trills] [--organ]";

// Reads one adaptation option at args[i] (and its value); false when args[i]
// is none. A bad value sets `error`.
bool parseAdaptOption(const std::vector<std::string>& args, std::size_t& i, AdaptOptions& o, std::string& error);

// The settings and the opening steps the options ask for.
void applyAdaptOptions(app::Session& session, const AdaptOptions& o);

}  // namespace lyravo::tool
