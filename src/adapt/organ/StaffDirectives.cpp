#include "adapt/organ/StaffDirectives.h"

#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/Text.h"

namespace lyravo::adapt::organ {

namespace {

using song::Event;
using song::Song;

bool isKeyboardDirective(std::string_view kind) {
  return kind.starts_with("#") && kind.find("=") != std::string_view::npos && kind.find("->") == std::string_view::npos;
}
bool isStaffDirective(std::string_view kind) {
  return kind.starts_with("#") && kind.find("->") != std::string_view::npos;
}
long directiveStaff(std::string_view kind) { return base::leadingNumber(kind.substr(1)); }

// The kind a note line takes on the keyboard named by `target`; empty when
// the line stays as it is.
std::string movedKind(std::string_view kind, std::string_view target) {
  const std::string_view k = base::trimBlanks(kind);
  if (target == "FM") {
    if (k == "FA" || k == "FA+") return "FM";
    if (k == "nFA" || k == "nFA+") return "nFM";
  } else if (target == "FA") {
    if (k == "FM" || k == "FM+") return "FA";
    if (k == "nFM" || k == "nFM+") return "nFA";
  }
  return {};
}

bool isNoteOff(std::string_view kind) { return base::trimBlanks(kind).starts_with("n"); }

// Each note-off takes the keyboard of its own note-on: a directive that
// falls while a note sounds must not send its end to the other keyboard,
// where it would end nothing and leave the note hanging.
void followNoteOns(Song& song, const std::vector<std::string>& before) {
  std::map<std::tuple<int, long, std::string>, std::deque<std::string>> sounding;
  for (long i = 1; i <= song.eventCount; ++i) {
    Event& e = song.at(i);
    const std::string& was = before[static_cast<std::size_t>(i)];
    const std::string_view k = base::trimBlanks(was);
    if (k == "FA" || k == "FA+" || k == "FM" || k == "FM+") {
      sounding[{e.staff, e.note, std::string(k)}].push_back(e.kind);
    } else if (k == "nFA" || k == "nFA+" || k == "nFM" || k == "nFM+") {
      auto& queue = sounding[{e.staff, e.note, std::string(k.substr(1))}];
      if (queue.empty()) continue;
      e.kind = "n" + queue.front();
      queue.pop_front();
    }
  }
}

}  // namespace

int AppliquerDecap(Song& song, bool twoSynthRouting) {
  // The directives act on the working table, in play order: a repeated
  // section plays on the keyboard its directive chose each time.
  const long n = song.eventCount;
  int changed = 0;
  if (twoSynthRouting) {
    std::vector<std::string> before(static_cast<std::size_t>(n) + 1);
    for (long i = 1; i <= n; ++i) before[static_cast<std::size_t>(i)] = song.at(i).kind;
    for (long i = 1; i <= n; ++i) {
      const std::string kind = song.at(i).kind;
      if (!kind.starts_with("#") || kind.find('=') == std::string::npos) continue;
      const long staff = directiveStaff(kind);
      const std::string target(base::trimBlanks(std::string_view(kind).substr(kind.find('=') + 1)));
      for (long j = i + 1; j <= n; ++j) {
        Event& e = song.at(j);
        if (isKeyboardDirective(e.kind) && directiveStaff(e.kind) == staff) break;
        if (e.staff != staff || isNoteOff(e.kind)) continue;
        const std::string moved = movedKind(e.kind, target);
        if (moved.empty()) continue;
        e.kind = moved;
        ++changed;
      }
    }
    if (changed > 0) followNoteOns(song, before);
    return changed;
  }
  for (long i = 1; i <= n; ++i) {
    const std::string kind = song.at(i).kind;
    if (!isStaffDirective(kind)) continue;
    const long staff = directiveStaff(kind);
    // The character right after the arrow is a separator.
    const std::size_t from = kind.find("->") + 3;
    const long to = from <= kind.size() ? base::leadingNumber(std::string_view(kind).substr(from)) : 0;
    if (to == staff) continue;
    for (long j = i + 1; j <= n; ++j) {
      Event& e = song.at(j);
      if (isStaffDirective(e.kind)) break;
      if (e.staff != staff) continue;
      e.staff = static_cast<int>(to);
      ++changed;
    }
  }
  return changed;
}

}  // namespace lyravo::adapt::organ
