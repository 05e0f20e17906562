/*
 * Turns the session's preferences into the ordered records of the settings file and writes them as
 * quoted Windows-1252 lines. It also builds and parses the tagged records kept after "FinPortee"
 * and finds them in a file already written. appSettingsRecords fixes the record order that the
 * reader walks line by line. writeAppSettingsFile creates the folder, then hands the records to
 * writeRecordFile. Each read function passes findRecord a parser, and findRecord stops at the
 * first line that parser accepts.
 */
#include "app/AppSettingsFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/Session.h"
#include "platform/files/DurableWrite.h"
#include "platform/text/Cp1252.h"

namespace lyravo::app {

namespace {

// Plain digits with no leading blank, unlike strNumber: trim(5) gives "5", strNumber(5) gives "
// 5".
std::string trim(long value) { return std::to_string(value); }

// For example, (3, -1) gives " 3#-1", because strNumber puts the blank only before the
// non-negative number.
std::string programPair(int a, int b) { return strNumber(a) + "#" + strNumber(b); }

// Line 2: devices, latency and the three velocity ranges.
std::string devicesRecord(const Session& s) {
  const auto& set = s.settings;
  // A song imported from a MIDI file plays its melody on deviceFM; the
  // record keeps it where the reader expects the melody device.
  long melodyDevice = s.song.imported() ? s.app.deviceFM : s.app.staffDevice[0];
  return trim(s.app.deviceFA) + "//" + trim(melodyDevice) + "##" + trim(set.synthLatencyMs) + "==" +
         trim(set.fmVelocityMin) + "+" + trim(set.fmVelocityMax) + "-" + trim(set.faVelocityMin) + "$" +
         trim(set.faVelocityMax) + "(" + trim(set.midVelocityMin) + ")" + trim(set.midVelocityMax);
}

std::string separationRecord(const AppSettings& a) {
  std::string r = trim(a.separateNotesValue);
  // For example, value 20 with automatic upright value 5 gives "20BuffetAuto5". The reader tries
  // "BuffetAuto" before "Buffet", since the second is a prefix of the first.
  if (a.uprightPiano) r += (a.uprightAuto ? "BuffetAuto" : "Buffet") + trim(a.uprightValue);
  return r;
}

}  // namespace

std::string strNumber(long value) {
  // A negative number's minus sign takes the place of the blank, so -4 gives "-4".
  return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

std::vector<std::string> appSettingsRecords(const Session& s) {
  const AppSettings& a = s.app;
  const song::SongSettings& set = s.settings;
  // Two rows more than the staves, for the two synthesizers. The reader subtracts two from the
  // lines it counts, so 4 staves write 6 lines and read back as 4.
  const long staffRows = s.song.staffCount + 2;
  std::vector<std::string> r;

  r.push_back(trim(s.messages.language));
  r.push_back(devicesRecord(s));
  // The reader reads lines while they contain "Multipiste" and takes the first line without it as
  // the song folder, so the folder must come right after these lines.
  if (!a.twoSynthRouting) {
    for (long staff = 1; staff <= staffRows; ++staff) {
      r.push_back(trim(a.staffDevice[static_cast<int>(staff)]) + "Multipiste");
    }
  }
  r.push_back(a.songFolder);
  // 2 after "frt" for organ mode, 1 otherwise; the reader sets organMode for any number other than
  // 1.
  r.push_back(trim(a.pictureNumber) + "frt" + (set.organMode ? "2" : "1"));
  // The layout is saved as its caption in the current language, so the reader only recognises it
  // under that same language.
  r.push_back(s.messages(song::captionOf(set.channelLayout)) + "%" + set.playMode.text());
  r.push_back(programPair(set.programAllOn1, set.programAllOn2));
  r.push_back(programPair(set.programAccpt1, set.programAccpt2));
  // Melody 2 comes before melody 1; the reader takes the pair in the same order.
  r.push_back(programPair(set.programMelody2, set.programMelody1));
  r.push_back(trim(a.samplePreload) + "kf" + trim(a.trillWindowMs) + "yt" + trim(a.trillAccentValue) + "em" +
              trim(a.trillAccentShort) + (a.accentTrillsOn ? "ch" : "un"));
  r.push_back(a.electronicPiano ? "pianoElectro" : "vraiPiano");
  r.push_back("");  // reserved; the reader skips it
  r.push_back(trim(a.pedalLatencyMs) + "ddt" + trim(a.handPedalExtraMs));
  r.push_back(separationRecord(a));
  r.push_back(trim(a.lengthenNotesValue));
  r.push_back("DebutPortee");
  r.push_back(std::string(a.twoSynthRouting ? "2" : "1") + "-" + (a.overflowNotesOn ? "2" : "1") + "/" +
              trim(a.pedalStaff));
  // Written only when staff 1 has a routing text; the reader calls the staff routing hook only in
  // that case too.
  if (!a.staffRoutingText[1].empty()) {
    for (long staff = 1; staff <= staffRows; ++staff) {
      r.push_back(a.staffRoutingText[static_cast<int>(staff)]);
    }
  }
  r.push_back("FinPortee");
  // Records added since: after every record the reader has always known.
  if (std::string pedal = midiPedalRecord(a.midiPedal); !pedal.empty()) r.push_back(std::move(pedal));
  if (std::string soloist = soloistPortRecord(a.soloistPort); !soloist.empty()) r.push_back(std::move(soloist));
  if (std::string octaves = octaveSlipsRecord(a.soloistOctaveSlips); !octaves.empty()) r.push_back(std::move(octaves));
  if (std::string mic = soloistMicrophoneRecord(a.soloistMicrophone); !mic.empty()) r.push_back(std::move(mic));
  return r;
}

namespace {
constexpr std::string_view kPedalTag = "PedaleMidi";
constexpr std::string_view kPedalAnyNote = "note";
constexpr char kPedalPortSeparator = '|';
}  // namespace

std::string midiPedalRecord(const MidiPedalChoice& c) {
  // An empty port means no pedal was chosen, so no record is written.
  if (c.port.empty()) return {};
  return std::string(kPedalTag) + (c.anyNote ? std::string(kPedalAnyNote) : trim(c.controller)) +
         kPedalPortSeparator + c.port;
}

bool parseMidiPedalRecord(const std::string& record, MidiPedalChoice& choice) {
  if (record.compare(0, kPedalTag.size(), kPedalTag) != 0) return false;
  const std::size_t bar = record.find(kPedalPortSeparator, kPedalTag.size());
  // A separator with nothing after it, as in "PedaleMidi7|", has no port and is rejected.
  if (bar == std::string::npos || bar + 1 >= record.size()) return false;
  const std::string what = record.substr(kPedalTag.size(), bar - kPedalTag.size());
  MidiPedalChoice c;
  c.port = record.substr(bar + 1);
  if (what == kPedalAnyNote) {
    c.anyNote = true;
  } else {
    // At most three digits keep stoi from overflowing before the 127 check. For example,
    // "PedaleMidi64|X" gives controller 64 on port "X".
    if (what.empty() || what.size() > 3 || what.find_first_not_of("0123456789") != std::string::npos) return false;
    c.controller = std::stoi(what);
    if (c.controller > 127) return false;
  }
  // Assigned only after every check passes, so a rejected record leaves `choice` as it was.
  choice = c;
  return true;
}

namespace {

// The first record of the file at `path` that `parse` takes.
bool findRecord(const std::string& path, const std::function<bool(const std::string&)>& parse) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // Lines end with CR LF, and getline leaves the CR behind.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A record is the text between its quotes.
    const std::size_t open = line.find('"');
    const std::size_t close = line.rfind('"');
    // A line with a single quote has close equal to open and is skipped. Quotes between the outer
    // two stay in the text.
    if (open == std::string::npos || close <= open) continue;
    if (parse(text::cp1252ToUtf8(line.substr(open + 1, close - open - 1)))) return true;
  }
  return false;
}

constexpr std::string_view kSoloistTag = "EntreeSoliste|";
constexpr std::string_view kOctaveSlipsRecord = "OctavesSoliste";
constexpr std::string_view kMicrophoneTag = "MicroSoliste|";

// A record "TAG" + name; false when the record is another one.
bool parseTagged(std::string_view tag, const std::string& record, std::string& name) {
  // A record that is only the tag, with no name after it, is rejected.
  if (record.size() <= tag.size() || record.compare(0, tag.size(), tag) != 0) return false;
  name = record.substr(tag.size());
  return true;
}

}  // namespace

bool readMidiPedalChoice(const std::string& path, MidiPedalChoice& choice) {
  return findRecord(path, [&choice](const std::string& record) { return parseMidiPedalRecord(record, choice); });
}

std::string soloistPortRecord(const std::string& port) {
  if (port.empty()) return {};
  return std::string(kSoloistTag) + port;
}

bool parseSoloistPortRecord(const std::string& record, std::string& port) {
  return parseTagged(kSoloistTag, record, port);
}

bool readSoloistPort(const std::string& path, std::string& port) {
  return findRecord(path, [&port](const std::string& record) { return parseSoloistPortRecord(record, port); });
}

std::string octaveSlipsRecord(bool allowed) { return allowed ? std::string(kOctaveSlipsRecord) : std::string(); }

bool parseOctaveSlipsRecord(const std::string& record, bool& allowed) {
  if (record != kOctaveSlipsRecord) return false;
  allowed = true;
  return true;
}

bool readOctaveSlips(const std::string& path) {
  bool allowed = false;
  // The result of the search is not needed: `allowed` stays false unless the record is found.
  findRecord(path, [&allowed](const std::string& record) { return parseOctaveSlipsRecord(record, allowed); });
  return allowed;
}

std::string soloistMicrophoneRecord(const std::string& device) {
  if (device.empty()) return {};
  return std::string(kMicrophoneTag) + device;
}

bool parseSoloistMicrophoneRecord(const std::string& record, std::string& device) {
  return parseTagged(kMicrophoneTag, record, device);
}

bool readSoloistMicrophone(const std::string& path, std::string& device) {
  return findRecord(path,
                    [&device](const std::string& record) { return parseSoloistMicrophoneRecord(record, device); });
}

bool writeRecordFile(const std::string& path, const std::vector<std::string>& records) {
  std::string data;
  for (const std::string& record : records) data += '"' + text::utf8ToCp1252(record) + "\"\r\n";
  return files::writeFileDurably(path, data);
}

std::string settingsFileToRead(const AppSettings& app) {
  // The musician's folder is tried before the machine-wide one. The file name is appended directly
  // to the folder text.
  for (const std::string* folder : {&app.publicFolder, &app.machineFolder}) {
    if (folder->empty()) continue;
    const std::string path = *folder + kAppSettingsFileName;
    std::error_code ec;
    // The error_code overload does not throw; a failed check counts as no file there.
    if (std::filesystem::is_regular_file(path, ec)) return path;
  }
  return {};
}

bool writeAppSettingsFile(const Session& session) {
  const std::string& folder = session.app.publicFolder;
  if (folder.empty()) return false;
  // The configuration folder of a musician who never ran the program may
  // not exist yet.
  std::error_code ec;
  // An error here is not checked; a folder that could not be made makes the write below return
  // false.
  std::filesystem::create_directories(folder, ec);
  return writeRecordFile(folder + kAppSettingsFileName, appSettingsRecords(session));
}

}  // namespace lyravo::app
