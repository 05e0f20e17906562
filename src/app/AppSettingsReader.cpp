#include "app/AppSettingsReader.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>

#include "app/AppSettingsFile.h"
#include "app/Session.h"
#include "base/Text.h"
#include "i18n/Language.h"
#include "platform/text/Cp1252.h"
#include "playback/MidiOutput.h"
#include "song/library/Records.h"

namespace lyravo::app {

namespace {

using base::leadingNumber;

// Velocity ranges given when there is no settings file, and the range a
// pair with a zero bound becomes.
constexpr int kFirstRunVelocityMin = 40;
constexpr int kFirstRunVelocityMax = 64;
constexpr int kFallbackVelocityMin = 40;
constexpr int kFallbackVelocityMax = 70;
constexpr int kLoudestVelocity = 127;
// The lengthening of short notes when the file does not say.
constexpr long kDefaultLengthenNotes = 60;
// A settings file is a few kilobytes; of a much larger file (not one we
// wrote) only the beginning is read.
constexpr std::size_t kLargestSettingsFile = 1 << 20;

constexpr std::string_view kMultiTrack = "Multipiste";
constexpr std::string_view kOrganTag = "frt";
constexpr std::string_view kRealPiano = "vraiPiano";
constexpr std::string_view kRoutingStart = "DebutPortee";
constexpr std::string_view kRoutingEnd = "FinPortee";
constexpr song::ChannelLayout kLayoutsInList[] = {song::ChannelLayout::Accpt1, song::ChannelLayout::Accpt2,
                                                  song::ChannelLayout::AllOn1, song::ChannelLayout::AllOn2};

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The separators of a record looked for from left to right, each after the
// one found before it; the number that follows each.
class Separators {
 public:
  explicit Separators(std::string_view text) : text_(text) {}
  // True when `separator` is found after the previous one; `value` then
  // takes the number after it.
  template <class T>
  bool take(std::string_view separator, T& value) {
    const std::size_t at = text_.find(separator, from_);
    if (at == std::string_view::npos) return false;
    from_ = at + separator.size();
    value = static_cast<T>(leadingNumber(text_.substr(from_)));
    return true;
  }

 private:
  std::string_view text_;
  std::size_t from_ = 0;
};

// The number after the first `separator`, when there is one.
template <class T>
bool numberAfter(std::string_view text, std::string_view separator, T& value) {
  return Separators(text).take(separator, value);
}

// A pair with a zero bound is not set; a bound written by hand beyond what
// a note can have is the nearest one it can.
void fixVelocityPair(int& low, int& high) {
  if (low == 0 || high == 0) {
    low = kFallbackVelocityMin;
    high = kFallbackVelocityMax;
  }
  low = std::clamp(low, 1, kLoudestVelocity);
  high = std::clamp(high, 1, kLoudestVelocity);
}

// One pass over the records; each read function takes the lines of one
// setting, so that a file that ends early stops between two settings.
class Reader {
 public:
  Reader(Session& s, const std::vector<std::string>& records) : s_(s), records_(records) {}

  void run() {
    readLanguageLine();
    readDevicesLine();
    readMultiTrackLines();  // and the song folder line that ends them
    readPictureLine();
    if (!atEnd()) {
      readLayoutLine();
      readProgramLines();
    }
    readTrillLine();
    readPianoLine();
    readReservedLine();
    readPedalLine();
    readSeparationLines();
    readRoutingGroup();
  }

 private:
  bool atEnd() const { return next_ >= records_.size(); }
  // The next record; false at the end of the file.
  bool take(std::string& record) {
    if (atEnd()) return false;
    record = records_[next_++];
    return true;
  }
  bool peek(std::string_view& record) const {
    if (atEnd()) return false;
    record = records_[next_];
    return true;
  }

  // The language is chosen at every start; the one of the last run is not used.
  void readLanguageLine() {
    std::string r;
    take(r);
  }

  void readDevicesLine() {
    std::string r;
    if (!take(r)) return;
    auto& a = s_.app;
    auto& st = s_.settings;
    a.deviceFA = static_cast<int>(leadingNumber(r));
    Separators sep(r);
    int melody = 0;
    if (sep.take("//", melody)) {
      // The melody device of the last run plays the melody again, whichever
      // of the two names of it the rest of the program reads.
      a.deviceFM = melody;
      a.staffDevice[0] = melody;
    } else {
      a.staffDevice[0] = a.deviceFA;
    }
    long latency = 0;
    sep.take("##", latency);
    st.synthLatencyMs = latency;
    a.savedSynthLatencyMs = latency;
    sep.take("==", st.fmVelocityMin);
    sep.take("+", st.fmVelocityMax);
    sep.take("-", st.faVelocityMin);
    sep.take("$", st.faVelocityMax);
    sep.take("(", st.midVelocityMin);
    sep.take(")", st.midVelocityMax);
    fixVelocityPair(st.fmVelocityMin, st.fmVelocityMax);
    fixVelocityPair(st.faVelocityMin, st.faVelocityMax);
    fixVelocityPair(st.midVelocityMin, st.midVelocityMax);
  }

  void readMultiTrackLines() {
    auto& a = s_.app;
    for (int k = 1; k <= StaffArray<int>::kLast; ++k) a.storedStaffDevice[k] = 0;
    int count = 0;
    std::string r;
    while (take(r)) {
      if (!contains(r, kMultiTrack)) {
        readSongFolder(r);
        break;
      }
      if (count < StaffArray<int>::kLast) {
        // The devices of the last run are in force until a song routes its staves.
        a.storedStaffDevice[++count] = static_cast<int>(leadingNumber(r));
        a.staffDevice[count] = a.storedStaffDevice[count];
      }
    }
    // Two of the lines are the two synthesizers of two-synthesizer play.
    if (count > 0) s_.song.staffCount = std::max(count - 2, 0);
  }

  // The folder the song lists open at next; one that no longer exists is
  // left to the folder choice, which then starts elsewhere.
  void readSongFolder(const std::string& r) { s_.app.songFolder = std::string(base::trimBlanks(r)); }

  void readPictureLine() {
    std::string r;
    if (!take(r)) return;
    s_.app.pictureNumber = static_cast<int>(leadingNumber(r));
    long organ = 0;
    if (numberAfter(r, kOrganTag, organ)) {
      s_.settings.organMode = organ != 1;
      s_.view().setChecked("mnuDecapPrgChg", s_.settings.organMode);
    }
  }

  void readLayoutLine() {
    std::string r;
    if (!take(r)) return;
    const std::size_t percent = r.find('%');
    const std::string text = percent == std::string::npos ? r : r.substr(0, percent);
    const std::string mode = percent == std::string::npos ? std::string("Duo") : r.substr(percent + 1);
    // A layout written in another language than today's is not recognised:
    // the most usual layout takes its place.
    song::ChannelLayout layout = song::ChannelLayout::Accpt1;
    for (const song::ChannelLayout candidate : kLayoutsInList) {
      if (text == s_.messages(song::captionOf(candidate))) layout = candidate;
    }
    auto& a = s_.app;
    s_.settings.channelLayout = layout;
    s_.settings.playMode = mode;
    a.favouriteSnapshot.channelLayout = layout;
    a.songFileLayout = layout;
    a.songFilePlayMode = mode;
  }

  void readProgramPair(int& x, int& y) {
    std::string r;
    if (!take(r)) return;
    x = static_cast<int>(leadingNumber(r));
    numberAfter(r, "#", y);
  }

  void readProgramLines() {
    auto& st = s_.settings;
    readProgramPair(st.programAllOn1, st.programAllOn2);
    readProgramPair(st.programAccpt1, st.programAccpt2);
    readProgramPair(st.programMelody2, st.programMelody1);
    auto& f = s_.app.favouriteSnapshot;
    f.programAllOn1 = st.programAllOn1;
    f.programAllOn2 = st.programAllOn2;
    f.programAccpt1 = st.programAccpt1;
    f.programAccpt2 = st.programAccpt2;
    f.programMelody1 = st.programMelody1;
    f.programMelody2 = st.programMelody2;
  }

  void readTrillLine() {
    std::string r;
    if (!take(r)) return;
    auto& a = s_.app;
    auto& v = s_.view();
    a.samplePreload = static_cast<int>(leadingNumber(r));
    numberAfter(r, "kf", a.trillWindowMs);
    numberAfter(r, "yt", a.trillAccentValue);
    numberAfter(r, "em", a.trillAccentShort);
    a.accentTrillsOn = r.size() >= 2 && r.compare(r.size() - 2, 2, "ch") == 0;
    v.setChecked("mnuAccentTrilles", a.accentTrillsOn);
    // The trill accent lifts the soft pedal itself.
    if (a.accentTrillsOn) {
      a.softPedalOn = false;
      v.setChecked("mnuPedSoft", false);
    }
  }

  // Also when the file ended before it: an electronic piano is the safe
  // guess, it needs none of the real piano's corrections.
  void readPianoLine() {
    std::string r;
    take(r);
    s_.app.electronicPiano = r != kRealPiano;
  }

  void readReservedLine() {
    std::string r;
    take(r);
  }

  void readPedalLine() {
    std::string r;
    if (!take(r)) return;
    s_.app.pedalLatencyMs = leadingNumber(r);
    numberAfter(r, "ddt", s_.app.handPedalExtraMs);
  }

  void readSeparationLines() {
    auto& a = s_.app;
    std::string r;
    if (take(r)) {
      a.separateNotesValue = leadingNumber(r);
      long upright = 0;
      a.uprightAuto = numberAfter(r, "BuffetAuto", upright);
      a.uprightPiano = a.uprightAuto || numberAfter(r, "Buffet", upright);
      if (a.uprightPiano) a.uprightValue = upright;
      s_.view().setChecked("mnuPianoBuffet", a.uprightPiano);
    }
    // The lengthening is read back as the musician left it. A negative value
    // is the mark of a lengthening already applied to the last song: the
    // next song still needs it applied.
    a.lengthenNotesValue = kDefaultLengthenNotes;
    if (take(r)) a.lengthenNotesValue = std::labs(leadingNumber(r));
  }

  void readRoutingGroup() {
    std::string_view head;
    if (!peek(head) || head != kRoutingStart) return;
    ++next_;
    auto& a = s_.app;
    std::string r;
    if (take(r)) readRoutingForm(r);
    for (int k = 1; k <= StaffArray<std::string>::kLast; ++k) a.staffRoutingText[k].clear();
    int count = 0;
    while (take(r) && r != kRoutingEnd) {
      if (count < StaffArray<std::string>::kLast) a.staffRoutingText[++count] = r;
    }
    // A group without routing records keeps the staff count of the
    // "Multipiste" lines rather than forgetting it.
    if (count > 0) s_.song.staffCount = std::max(count - 2, 0);
    if (!a.staffRoutingText[1].empty()) song::call(s_.loadHooks.loadStaffRouting, s_);
  }

  void readRoutingForm(const std::string& r) {
    auto& a = s_.app;
    auto& st = s_.settings;
    switch (leadingNumber(r)) {
      case 1:
        a.twoSynthRouting = false;
        st.playMode = "Portée";
        break;
      case 2:
        a.twoSynthRouting = true;
        // Two synthesizers play every mode but the per-staff one; the mode
        // of the layout line stays.
        if (st.playMode == "Portée") st.playMode = "Duo";
        break;
      default:
        break;
    }
    long overflow = 0;
    if (numberAfter(r, "-", overflow)) {
      a.overflowNotesOn = overflow == 2;
      s_.view().setChecked("mnuDebordantes", a.overflowNotesOn);
    }
    numberAfter(r, "/", a.pedalStaff);
  }

  Session& s_;
  const std::vector<std::string>& records_;
  std::size_t next_ = 0;
};

void fillLayoutList(Session& s) {
  View& v = s.view();
  v.clearList("lstCanal");
  for (const song::ChannelLayout layout : kLayoutsInList) v.addListItem("lstCanal", s.messages(song::captionOf(layout)));
}

// Without a settings file: the first run of the program on this machine.
void firstRun(Session& s) {
  auto& st = s.settings;
  st.fmVelocityMin = kFirstRunVelocityMin;
  st.fmVelocityMax = kFirstRunVelocityMax;
  st.faVelocityMin = kFirstRunVelocityMin;
  st.faVelocityMax = kFirstRunVelocityMax;
  s.app.settingsFileMissing = true;
  song::call(s.loadHooks.pianoTypeQuestion, s);
  if (s.app.settingsLoaded) return;
  s.routing.deviceCount = s.platform.devices.count();
  s.app.settingsLoaded = true;
  s.midi().Ouverture();
}

}  // namespace

bool readAppSettingsFile(const std::string& path, std::vector<std::string>& records) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string data;
  data.resize(kLargestSettingsFile);
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  data.resize(static_cast<std::size_t>(in.gcount()));
  records.clear();
  std::size_t pos = 0;
  while (pos < data.size()) {
    std::size_t end = data.find('\n', pos);
    if (end == std::string::npos) end = data.size();
    records.push_back(text::cp1252ToUtf8(song::library::decodeRecord(std::string_view(data).substr(pos, end - pos))));
    pos = end + 1;
  }
  return true;
}

void readAppSettingsRecords(Session& session, const std::vector<std::string>& records) {
  if (!session.app.settingsLoaded) {
    Reader(session, records).run();
    session.app.settingsFileMissing = false;
    session.routing.deviceCount = session.platform.devices.count();
    session.app.settingsLoaded = true;
  }
  song::call(session.loadHooks.ListeInstruments, session);
  fillLayoutList(session);
}

int savedLanguage(const std::string& path) {
  std::vector<std::string> records;
  if (path.empty() || !readAppSettingsFile(path, records) || records.empty()) return -1;
  const std::string& line = records.front();
  if (line.size() != 1 || line[0] < '0' || line[0] - '0' > i18n::kEnglish) return -1;
  return line[0] - '0';
}

void OuvrirLRV(Session& session) {
  std::vector<std::string> records;
  const std::string path = settingsFileToRead(session.app);
  const bool found = !path.empty() && readAppSettingsFile(path, records);
  if (!found) {
    firstRun(session);
    return;
  }
  readAppSettingsRecords(session, records);
}

}  // namespace lyravo::app
