// lyravo-tool dump [--stage raw|expanded|loaded] [--tempo N]
// [--interpretation LETTER] [--pedal bars:N|held|song] [--pedal-latency MS]
// [--verse N] FILE: prints a song as the loader leaves it, as
// tab-separated text, so that a song file (or a change to the loader) can be
// checked line by line. With an interpretation the load answers the choice
// dialogue with that letter (the whole load, as --stage loaded).
// A MIDI file (".mid", ".midi") shows at --stage expanded the table as the
// import leaves it, and has no raw stage. --pedal places the automatic
// sustain pedal as the real-piano menu would (N strokes per measure, or one
// pedal held throughout; "song" keeps the song's own), --pedal-latency sets
// the pedal time first; both apply to the whole load (--stage loaded), and
// the last column shows the pedal actions. The lines of a MIDI file add
// their channel, the program and the bank in force (-1: none given); the
// words of a karaoke or lyric file follow the lines ("lyrics",
// the line's number, its syllables parted by "|"); --verse chooses which
// verse of a MusicXML score's words they are (the first without it).
#include <iostream>
#include <string>
#include <vector>

#include "AdaptOptions.h"
#include "Command.h"
#include "LoadFailure.h"
#include "app/Session.h"
#include "control/pedal/SustainPedal.h"
#include "control/tempo/Tempo.h"
#include "i18n/Language.h"
#include "platform/audio/NullWavePlayer.h"
#include "platform/midi/memory/MemoryMidiDevices.h"
#include "platform/timer/virtual/VirtualTimer.h"
#include "control/song/Interpretations.h"
#include "control/song/LoadPipeline.h"
#include "control/song/MidiOpening.h"
#include "song/MidiImport.h"
#include "song/MusicXml.h"
#include "platform/xml/qt/QtXmlParser.h"

namespace lyravo::tool {
namespace {

constexpr const char* kUsage =
    "dump [--stage raw|expanded|loaded] [--tempo N] [--interpretation LETTER] [--lengthen MS] [--separate MS] "
    "[--trills] [--organ] [--pedal bars:N|held|song] [--pedal-latency MS] [--verse N] FILE";

int usageError(const std::string& why) {
  std::cerr << "lyravo-tool dump: " << why << "\nusage: lyravo-tool " << kUsage << '\n';
  return 2;
}

// A field never holds a tab or a line break, whatever the file had.
std::string field(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

bool parseTempo(const std::string& text, long& tempo) {
  if (text.empty() || text.size() > 6) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  tempo = std::stol(text);
  return tempo >= control::tempo::kSlowestTempo && tempo <= control::tempo::kFastestTempo;
}

void printRaw(const song::Song& s, std::ostream& out) {
  out << "rawLineCount\t" << s.rawLineCount << '\n';
  for (int i = 1; i <= s.playOrderCount; ++i) {
    out << "playOrder\t" << i << '\t' << s.playOrder[i] << '\t' << field(s.playOrderLabel[i]) << '\n';
  }
  for (long i = 1; i <= s.rawLineCount; ++i) {
    const auto& r = s.raw[static_cast<std::size_t>(i)];
    out << "raw\t" << i << '\t' << r.staff << '\t' << field(r.kind) << '\t' << r.note << '\t' << r.velocity
        << '\t' << r.delay << '\t' << field(r.measureNumber) << '\n';
  }
}

// The words of a karaoke or lyric file, line by line, with the syllables
// parted by "|".
void printLyrics(const song::Song& s, std::ostream& out) {
  for (std::size_t i = 0; i < s.lyrics.size(); ++i) {
    out << "lyrics\t" << i + 1 << '\t';
    const auto& syllables = s.lyrics[i].syllables;
    for (std::size_t k = 0; k < syllables.size(); ++k) out << (k > 0 ? "|" : "") << field(syllables[k]);
    out << '\n';
  }
}

void printEvents(const app::Session& session, bool loaded, std::ostream& out) {
  const song::Song& s = session.song;
  out << "eventCount\t" << s.eventCount << '\n';
  out << "measuresAbsent\t" << (s.measuresAbsent ? 1 : 0) << '\n';
  out << "songTempo\t" << session.settings.songTempo << '\n';
  out << "totalSeconds\t" << control::tempo::secondsUpTo(s, s.eventCount) << '\n';
  if (loaded) {
    out << "staffList\t";
    for (std::size_t k = 1; k < s.staffList.size(); ++k) out << (k > 1 ? " " : "") << s.staffList[k];
    out << '\n';
    out << "currentLine\t" << s.currentLine << '\n';
    out << "lastMelodyLine\t" << s.lastMelodyLine << '\n';
  }
  for (int k = 1; k <= s.sectionCount; ++k) {
    out << "section\t" << k << '\t' << s.sectionStart[k] << '\t' << s.sectionOrdinal[k] << '\n';
  }
  for (long i = 1; i <= s.eventCount; ++i) {
    const song::Event& e = s.at(i);
    out << "event\t" << i << '\t' << e.staff << '\t' << field(e.kind) << '\t' << e.note << '\t' << e.velocity
        << '\t' << e.delay << '\t' << e.delayMs << '\t' << field(e.extras().measureLabel) << '\t' << e.extras().phraseOfLine
        << '\t' << e.localTempo << '\t' << e.longStartMark << '\t' << e.longEndMark << '\t'
        << field(e.extras().pedalAction);
    // The lines of an imported MIDI file also show their channel and the
    // program (and bank) in force; our own songs' lines have none.
    if (e.channel > 0) {
      out << '\t' << static_cast<int>(e.channel) << '\t' << e.program << '\t' << e.bank;
    }
    out << '\n';
  }
  printLyrics(s, out);
}

int run(const std::vector<std::string>& args) {
  std::string stage = "expanded";
  long tempo = 120;
  bool tempoGiven = false;
  bool stageGiven = false;
  char letter = 0;
  std::string file;
  AdaptOptions adapt;
  control::pedal::PedalRequest pedal;
  bool pedalGiven = false;
  long pedalLatency = -1;
  int verse = song::kFirstVerse;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string adaptError;
    if (parseAdaptOption(args, i, adapt, adaptError)) {
      if (!adaptError.empty()) return usageError(adaptError);
    } else if (a == "--stage" && i + 1 < args.size()) {
      stage = args[++i];
      stageGiven = true;
      if (stage != "raw" && stage != "expanded" && stage != "loaded") return usageError("unknown stage '" + stage + "'");
    } else if (a == "--tempo" && i + 1 < args.size()) {
      if (!parseTempo(args[++i], tempo)) return usageError("tempo must be a whole number from " + std::to_string(control::tempo::kSlowestTempo) +
                                                     " to " + std::to_string(control::tempo::kFastestTempo));
      tempoGiven = true;
    } else if (a == "--interpretation" && i + 1 < args.size()) {
      const std::string& l = args[++i];
      if (l.size() != 1 || l[0] < 'a' || l[0] > 'z') return usageError("the interpretation is one letter, a to z");
      letter = l[0];
    } else if (a == "--pedal" && i + 1 < args.size()) {
      if (!control::pedal::parsePedalRequest(args[++i], pedal)) {
        return usageError("--pedal takes bars:N (N from 1 to " + std::to_string(control::pedal::kMostStrokesPerMeasure) +
                          "), held or song");
      }
      pedalGiven = true;
    } else if (a == "--pedal-latency" && i + 1 < args.size()) {
      if (!control::pedal::parsePedalTime(args[++i], pedalLatency)) {
        return usageError("--pedal-latency takes milliseconds from 0 to " +
                          std::to_string(control::pedal::kLongestPedalTimeMs));
      }
    } else if (a == "--verse" && i + 1 < args.size()) {
      if (!parseVerse(args[++i], verse)) return usageError("--verse takes a verse number from 1 to " + std::to_string(song::kMostVerses));
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      return usageError("unknown option '" + a + "'");
    } else if (file.empty()) {
      file = a;
    } else {
      return usageError("one file only");
    }
  }
  if (file.empty()) return usageError("no song file given");
  if (letter != 0 || pedalGiven || pedalLatency >= 0) {
    if (stageGiven && stage != "loaded") return usageError("an interpretation or a pedal applies to the whole load");
    stage = "loaded";
  }
  if (adapt.any()) {
    // The adaptations are steps of the whole opening.
    if (stageGiven && stage != "loaded") return usageError("the adaptations apply to the whole load");
    stage = "loaded";
  }
  // A MusicXML score is imported as a MIDI file is.
  const bool midiFile = song::isMidiFileName(file) || song::isMusicXmlFileName(file);
  // An imported MIDI file has no raw table, and its table before loading
  // is in import units, which a tempo does not apply to.
  if (midiFile && stage == "raw") return usageError("a MIDI file has no raw stage");
  if (midiFile && tempoGiven && stage != "loaded") return usageError("--tempo applies to a MIDI file at --stage loaded");

  // No window: a view that shows nothing, devices in memory, a virtual clock.
  midi::MemoryMidiDevices devices;
  timer::VirtualTimer timer;
  audio::NullWavePlayer wave;
  app::View view;
  app::Session session(app::Platform{devices, timer, wave, view});
  i18n::ChargerTaal(session.messages);
  session.screen.screenState = app::screen::kSongLists;
  song::installMidiImport(session.loadHooks);
  song::installMusicXmlImport(session.loadHooks, xml::qt::parseXml, verse);
  applyAdaptOptions(session, adapt);
  control::pedal::SustainPedal sustainPedal(session);

  const song::LoadStage loadStage = stage == "raw"        ? song::LoadStage::Raw
                                    : stage == "expanded" ? song::LoadStage::Expanded
                                                          : song::LoadStage::Loaded;
  song::ChoiceByLetter choice;
  choice.letter = letter;
  if (letter != 0) song::answerChoiceWith(session, choice);
  const song::LoadResult r = song::loadSongFile(session, file, loadStage);
  if (!r.ok()) {
    std::cerr << loadFailureText(session, r) << '\n';
    return 1;
  }
  if (letter != 0 && !choice.applied) {
    std::cerr << "lyravo-tool dump: " << file << " has no interpretation " << letter << '\n';
    return 1;
  }
  // A damaged MIDI file loads what could be read, and says so.
  if (!r.message.empty()) std::cerr << r.message << '\n';
  if (loadStage == song::LoadStage::Expanded && !midiFile) {
    session.settings.songTempo = tempo;
    control::tempo::computeActualDelays(session.song, tempo, session.settings.reactionTimeMs);
  } else if (loadStage == song::LoadStage::Loaded && tempoGiven) {
    control::tempo::AppliquerTempoGeneral(session, tempo);
  }
  if (pedalLatency >= 0) sustainPedal.changePedalTime(pedalLatency);
  if (pedalGiven || pedalLatency >= 0) sustainPedal.apply(pedal);

  std::ostream& out = std::cout;
  out << "lyravo-dump\t1\t" << stage << '\n';
  if (loadStage == song::LoadStage::Raw) printRaw(session.song, out);
  else printEvents(session, loadStage == song::LoadStage::Loaded, out);
  out.flush();
  return out ? 0 : 1;
}

const RegisterCommand kRegister("dump", kUsage, run);

}  // namespace
}  // namespace lyravo::tool
