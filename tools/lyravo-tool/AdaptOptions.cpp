#include "AdaptOptions.h"

#include "app/Session.h"
#include "control/adapt/SongAdaptations.h"
#include "song/SongSettings.h"

namespace lyravo::tool {

namespace {

// The shortest note the lengthening accepts, and the separation's gaps, as
// the menus take them.
constexpr long kLongestLengthenMs = 10000;
constexpr long kSmallestGapMs = 20, kLargestGapMs = 100;
// The Decap organ's fixed registers, counted from 0: Pan Flute, Recorder.
constexpr int kOrganAccompProgram = 75, kOrganMelodyProgram = 74;

bool wholeNumber(const std::string& text, long min, long max, long& value) {
  if (text.empty() || text.size() > 6) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  value = std::stol(text);
  return value >= min && value <= max;
}

}  // namespace

bool parseAdaptOption(const std::vector<std::string>& args, std::size_t& i, AdaptOptions& o, std::string& error) {
  const std::string& a = args[i];
  const bool hasValue = i + 1 < args.size();
  if (a == "--lengthen" && hasValue) {
    if (!wholeNumber(args[++i], 1, kLongestLengthenMs, o.lengthenMs)) {
      error = "--lengthen takes the shortest note length, 1 to " + std::to_string(kLongestLengthenMs) + " ms";
    }
    return true;
  }
  if (a == "--separate" && hasValue) {
    if (!wholeNumber(args[++i], kSmallestGapMs, kLargestGapMs, o.separateMs)) {
      error = "--separate takes the gap before a repeated note, " + std::to_string(kSmallestGapMs) + " to " +
              std::to_string(kLargestGapMs) + " ms";
    }
    return true;
  }
  if (a == "--trills") {
    o.trills = true;
    return true;
  }
  if (a == "--organ") {
    o.organ = true;
    return true;
  }
  return false;
}

void applyAdaptOptions(app::Session& s, const AdaptOptions& o) {
  control::adapt::connectSongAdaptations(s);
  auto& a = s.app;
  a.lengthenNotesValue = o.lengthenMs;
  // The separation is for a real piano (or the organ); without the option
  // the piano is an electronic one, which needs none.
  a.electronicPiano = o.separateMs == 0;
  if (o.separateMs != 0) a.separateNotesValue = o.separateMs;
  a.accentTrillsOn = o.trills;
  if (o.organ) {
    s.settings.organMode = true;
    a.twoSynthRouting = true;
    s.settings.channelLayout = song::ChannelLayout::Accpt1;
    s.settings.programAccpt1 = kOrganAccompProgram;
    s.settings.programMelody2 = kOrganMelodyProgram;
    a.uprightPiano = false;
  }
}

}  // namespace lyravo::tool
