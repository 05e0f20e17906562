// lyravo-tool play: plays a song through the real scheduler, MIDI output and
// device layer, and writes what reached the devices.
//
//   lyravo-tool play [--mode Accpt|Duo|Mélodie] [--layout 22|23|1143|1166]
//                    [--tempo N] [--press-after MS] [--journal OUT]
//                    [--mid OUT.mid] [--wav OUT.wav] [--realtime] [--stats]
//                    [--interpretation LETTER] [--latency MS] [--lengthen MS]
//                    [--separate MS] [--trills] [--organ] [--pedal bars:N|held|song]
//                    [--pedal-latency MS] [--part N|none] [--verse N] FILE
//
// The clock is virtual unless --realtime is given: 4 ms ticks with no
// waiting, so a ten-minute song plays in well under a second. The
// accompaniment and the melody go to two distinct devices, "FA" and "FM", so
// the journal shows the routing: one line per message that reached a device,
// MS<TAB>STATUS<TAB>DATA1<TAB>DATA2<TAB>DEV, MS counted from the first step.
//
// --interpretation applies that interpretation of the song as OK in the
// choice dialogue would; its mode, layout and tempo then hold unless
// --mode, --layout or --tempo are given.
//
// --latency sets the latency between the two synthesizers (positive: the
// melody is sent that much later, negative: earlier), after the
// interpretation when both are given.
//
// --lengthen, --separate, --trills and --organ adapt the song as the
// real-piano and organ menus would (the organ plays in layout 23).
//
// --pedal places the automatic sustain pedal as the real-piano menu would
// (bars:N strokes per measure, held, or the song's own), each press and
// release sent --pedal-latency milliseconds ahead of its mark.
//
// --part chooses the musician's part of a MIDI file (N as `lyravo-tool
// parts` lists them; none: every part is accompaniment); without it the
// part the program proposes, as the window does. --verse chooses which
// verse of a MusicXML score's words is sung (the first without it).
//
// --stats prints the lateness of every note-on against the written schedule
// (p50, p99, max, the drift of the last note and the share of notes late by
// more than 1 ms); with --realtime it also runs a bare sleep_until loop on
// the same schedule for comparison.
#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AdaptOptions.h"
#include "Command.h"
#include "LoadFailure.h"
#include "app/Session.h"
#include "control/pedal/SustainPedal.h"
#include "control/tempo/Tempo.h"
#include "i18n/Language.h"
#include "platform/audio/NullWavePlayer.h"
#include "platform/files/DurableWrite.h"
#include "platform/midi/recorder/MidiRecorderBackend.h"
#include "platform/timer/qt/QtHiTimer.h"
#include "platform/timer/virtual/VirtualTimer.h"
#include "control/render/Export.h"
#include "control/render/Performance.h"
#include "control/song/LoadPipeline.h"
#include "playback/MidiOutput.h"
#include "playback/Scheduler.h"
#include "control/song/Interpretations.h"
#include "control/song/MidiOpening.h"
#include "song/MusicXml.h"
#include "platform/xml/qt/QtXmlParser.h"
#include "control/synth/LatencyCompensation.h"

namespace lyravo::tool {
namespace {

constexpr const char* kUsage =
    "play [--mode Accpt|Duo|Mélodie] [--layout 22|23|1143|1166] [--tempo N] [--press-after MS] "
    "[--journal OUT] [--mid OUT.mid] [--wav OUT.wav] [--realtime] [--stats] [--interpretation LETTER] "
    "[--latency MS] [--lengthen MS] [--separate MS] [--trills] [--organ] [--pedal bars:N|held|song] "
    "[--pedal-latency MS] [--part N|none] [--verse N] FILE";

int usageError(const std::string& why) {
  std::cerr << "lyravo-tool play: " << why << "\nusage: lyravo-tool " << kUsage << '\n';
  return 2;
}

constexpr long kMsPerHour = 3600L * 1000;

// The latency list of the synthesizer set-up goes this far either way.
constexpr long kMaxLatencyMs = 1000;

bool parseWhole(const std::string& text, long min, long max, long& value) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  value = std::stol(text);
  return value >= min && value <= max;
}

struct Options {
  std::string mode = "Duo";
  song::ChannelLayout layout = song::ChannelLayout::Accpt1;
  long tempo = 0;  // 0: the song's own
  long pressAfterMs = 1000;
  std::string journal;  // empty: standard output
  std::string mid;
  std::string wav;
  bool realtime = false;
  bool stats = false;
  bool modeGiven = false;
  bool layoutGiven = false;
  char interpretation = 0;
  AdaptOptions adapt;
  bool latencyGiven = false;
  long latencyMs = 0;
  control::pedal::PedalRequest pedal;
  bool pedalGiven = false;
  long pedalLatency = -1;  // -1: the program's own
  long part = -1;          // -1: the proposed part; 0 none
  int verse = song::kFirstVerse;
  std::string file;
};

int parseOptions(const std::vector<std::string>& args, Options& o) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    long n = 0;
    std::string adaptError;
    if (parseAdaptOption(args, i, o.adapt, adaptError)) {
      if (!adaptError.empty()) return usageError(adaptError);
    } else if (a == "--mode" && hasValue) {
      o.mode = args[++i];
      o.modeGiven = true;
      if (o.mode == "Melodie") o.mode = "Mélodie";
      if (o.mode != "Accpt" && o.mode != "Duo" && o.mode != "Mélodie") return usageError("unknown mode '" + o.mode + "'");
    } else if (a == "--layout" && hasValue) {
      if (!parseWhole(args[++i], 1, 9999, n) || (n != 22 && n != 23 && n != 1143 && n != 1166)) {
        return usageError("layout must be 22, 23, 1143 or 1166");
      }
      o.layout = static_cast<song::ChannelLayout>(n);  // the option gives the code files keep
      o.layoutGiven = true;
    } else if (a == "--tempo" && hasValue) {
      if (!parseWhole(args[++i], control::tempo::kSlowestTempo, control::tempo::kFastestTempo, o.tempo)) {
        return usageError("tempo must be a whole number from " + std::to_string(control::tempo::kSlowestTempo) +
                          " to " + std::to_string(control::tempo::kFastestTempo));
      }
    } else if (a == "--press-after" && hasValue) {
      if (!parseWhole(args[++i], 0, 3600000, o.pressAfterMs)) return usageError("--press-after takes milliseconds");
    } else if (a == "--journal" && hasValue) {
      o.journal = args[++i];
    } else if (a == "--mid" && hasValue) {
      o.mid = args[++i];
    } else if (a == "--wav" && hasValue) {
      o.wav = args[++i];
    } else if (a == "--realtime") {
      o.realtime = true;
    } else if (a == "--stats") {
      o.stats = true;
    } else if (a == "--latency" && hasValue) {
      const std::string& t = args[++i];
      const bool negative = !t.empty() && t[0] == '-';
      if (!parseWhole(negative ? t.substr(1) : t, 0, kMaxLatencyMs, n)) {
        return usageError("latency must be a whole number of milliseconds from -" + std::to_string(kMaxLatencyMs) +
                          " to " + std::to_string(kMaxLatencyMs));
      }
      o.latencyMs = negative ? -n : n;
      o.latencyGiven = true;
    } else if (a == "--interpretation" && hasValue) {
      const std::string& l = args[++i];
      if (l.size() != 1 || l[0] < 'a' || l[0] > 'z') return usageError("the interpretation is one letter, a to z");
      o.interpretation = l[0];
    } else if (a == "--pedal" && hasValue) {
      if (!control::pedal::parsePedalRequest(args[++i], o.pedal)) {
        return usageError("--pedal takes bars:N (N from 1 to " + std::to_string(control::pedal::kMostStrokesPerMeasure) +
                          "), held or song");
      }
      o.pedalGiven = true;
    } else if (a == "--pedal-latency" && hasValue) {
      if (!control::pedal::parsePedalTime(args[++i], o.pedalLatency)) {
        return usageError("--pedal-latency takes milliseconds from 0 to " +
                          std::to_string(control::pedal::kLongestPedalTimeMs));
      }
    } else if (a == "--part" && hasValue) {
      const std::string& p = args[++i];
      if (p == "none") o.part = song::kNoPart;
      else if (!parseWhole(p, 1, synth::kMaxStaffNumber, o.part)) return usageError("--part takes a part number or none");
    } else if (a == "--verse" && hasValue) {
      if (!parseVerse(args[++i], o.verse)) return usageError("--verse takes a verse number from 1 to " + std::to_string(song::kMostVerses));
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      return usageError("unknown option or missing value '" + a + "'");
    } else if (o.file.empty()) {
      o.file = a;
    } else {
      return usageError("one file only");
    }
  }
  if (o.file.empty()) return usageError("no song file given");
  if (o.adapt.organ && o.layoutGiven && o.layout != song::ChannelLayout::Accpt1) return usageError("the organ plays in layout 23");
  if (o.adapt.organ) o.layout = song::ChannelLayout::Accpt1;
  return 0;
}

// The accompaniment and the melody go to two devices, "FA" (index 0) and
// "FM" (index 1), that keep every message with its time.
const std::vector<std::string> kToolDevices = {"Lyravo accompaniment (FA)", "Lyravo melody (FM)"};

// Lateness figures of one run, in milliseconds, and the share of notes
// late by more than kAudiblyLateMs (in per cent).
struct Figures {
  std::size_t notes = 0;
  double p50 = 0, p99 = 0, max = 0, last = 0;
  double lateShare = 0;
};

// A note-on later than this is counted as late.
constexpr double kAudiblyLateMs = 1.0;

Figures figuresOf(std::vector<double> latenessMs) {
  Figures f;
  f.notes = latenessMs.size();
  if (latenessMs.empty()) return f;
  f.last = latenessMs.back();
  const auto late = std::count_if(latenessMs.begin(), latenessMs.end(), [](double ms) { return ms > kAudiblyLateMs; });
  f.lateShare = 100.0 * static_cast<double>(late) / static_cast<double>(latenessMs.size());
  std::sort(latenessMs.begin(), latenessMs.end());
  auto at = [&](double q) {
    const auto i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(latenessMs.size()))) - 1;
    return latenessMs[std::min(i, latenessMs.size() - 1)];
  };
  f.p50 = at(0.50);
  f.p99 = at(0.99);
  f.max = latenessMs.back();
  return f;
}

void printFigures(std::ostream& out, const char* name, const Figures& f) {
  char line[256];
  std::snprintf(line, sizeof line,
                "%-12s notes %6zu  p50 %7.3f ms  p99 %7.3f ms  max %7.3f ms  end drift %7.3f ms  late >1 ms %6.2f %%\n",
                name, f.notes, f.p50, f.p99, f.max, f.last, f.lateShare);
  out << line;
}

// The same schedule kept by a bare sleep_until loop, for comparison.
std::vector<double> bareLoopLateness(const std::vector<long long>& idealUs) {
  using clock = std::chrono::steady_clock;
  std::vector<double> late;
  late.reserve(idealUs.size());
  const auto start = clock::now();
  for (long long t : idealUs) {
    const auto due = start + std::chrono::microseconds(t);
    std::this_thread::sleep_until(due);
    late.push_back(std::chrono::duration<double, std::milli>(clock::now() - due).count());
  }
  return late;
}

class Player {
 public:
  explicit Player(const Options& o) : o_(o) {}

  int run() {
    // The real timer lives in a Qt event loop, which must exist before it.
    int argc = 1;
    char name[] = "lyravo-tool";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> qtApp;
    if (o_.realtime && !QCoreApplication::instance()) qtApp = std::make_unique<QCoreApplication>(argc, argv);
    std::unique_ptr<timer::HiTimer> timer;
    timer::VirtualTimer* virtualClock = nullptr;
    if (o_.realtime) {
      timer = std::make_unique<timer::QtHiTimer>();
    } else {
      auto v = std::make_unique<timer::VirtualTimer>();
      virtualClock = v.get();
      timer = std::move(v);
    }
    timer_ = timer.get();
    app::View view;
    audio::NullWavePlayer wave;
    app::Session session(app::Platform{devices_, *timer, wave, view});
    i18n::ChargerTaal(session.messages);
    session.screen.screenState = app::screen::kSongLists;
    song::installMidiImport(session.loadHooks);
    song::installMusicXmlImport(session.loadHooks, xml::qt::parseXml, o_.verse);
    applyAdaptOptions(session, o_.adapt);
    control::synth::installLatencyCompensation(session);
    control::pedal::SustainPedal sustainPedal(session);

    song::ChoiceByLetter choice;
    choice.letter = o_.interpretation;
    if (o_.interpretation != 0) song::answerChoiceWith(session, choice);
    const song::LoadResult r = song::loadSongFile(session, o_.file, song::LoadStage::Loaded);
    if (!r.ok()) {
      std::cerr << "lyravo-tool play: " << o_.file << ": " << loadFailureText(session, r) << '\n';
      return 1;
    }
    if (o_.interpretation != 0 && !choice.applied) {
      std::cerr << "lyravo-tool play: " << o_.file << " has no interpretation " << o_.interpretation << '\n';
      return 1;
    }
    if (!r.message.empty()) std::cerr << "lyravo-tool play: " << o_.file << ": " << r.message << '\n';
    if (o_.part >= 0) {
      if (o_.part > static_cast<long>(session.song.midiParts.size())) {
        std::cerr << "lyravo-tool play: " << o_.file << " has no part " << o_.part << '\n';
        return 1;
      }
      song::chooseMusicianPart(session.song, static_cast<int>(o_.part));
    }
    auto clockUs = [virtualClock] {
      if (virtualClock) return static_cast<long long>(virtualClock->nowMs()) * 1000;
      return static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
    };
    control::render::Performance performance(session, devices_, clockUs);
    performance_ = &performance;
    if (!o_.mid.empty()) {
      recorder_.setOutputPath(o_.mid);
      recorder_.setClock([&performance] { return static_cast<long>(performance.nowUs() / 1000); });
      if (recorder_.open(0, recorderHandle_) != midi::kMidiOk) recorderHandle_ = 0;
    }
    // The journal names the device, or in per-staff routing the routing slot.
    devices_.also = [this, &session](int device, std::uint32_t packed) {
      labels_.push_back(session.app.twoSynthRouting ? (device == 0 ? "FA" : "FM")
                                                    : std::to_string(session.midi().currentStaff()));
      if (recorderHandle_ != 0) recorder_.send(recorderHandle_, packed);
    };
    session.app.deviceFA = 0;
    session.app.staffDevice[0] = 1;
    // An interpretation keeps its own mode and layout unless they were asked for.
    const bool fromInterpretation = o_.interpretation != 0;
    if (!fromInterpretation || o_.modeGiven) session.settings.playMode = o_.mode;
    if (!fromInterpretation || o_.layoutGiven) session.settings.channelLayout = o_.layout;
    if (o_.tempo > 0) control::tempo::AppliquerTempoGeneral(session, o_.tempo);
    if (o_.latencyGiven) {
      session.app.twoSynthRouting = true;
      session.settings.synthLatencyMs = o_.latencyMs;
    }
    control::synth::AppliquerDifferencelatence(session);
    if (o_.pedalLatency >= 0) sustainPedal.changePedalTime(o_.pedalLatency);
    if (o_.pedalGiven || o_.pedalLatency >= 0) sustainPedal.apply(o_.pedal);
    performance.prepare();
    if (o_.realtime) {
      performance.start();
      runRealtime(session);
      if (session.screen.isPlaying) performance.stop();  // stuck: stop as the musician would
    } else {
      control::render::RenderOptions options;
      options.pressAfterMs = o_.pressAfterMs;  // the musician waits, then presses Space
      if (performance.runVirtual(*virtualClock, options) == control::render::RenderEnd::kStuck) {
        // What was sent is no performance: nothing is written.
        std::cerr << "lyravo-tool play: " << o_.file << ": the performance does not end within "
                  << control::render::kLongestPerformanceMs / kMsPerHour << " hours; nothing written\n";
        return 1;
      }
    }

    if (recorderHandle_ != 0) {
      if (recorder_.close(recorderHandle_) != midi::kMidiOk) {
        std::cerr << "lyravo-tool play: " << recorder_.lastError() << '\n';
        return 1;
      }
    }
    if (!writeJournal()) return 1;
    if (!o_.wav.empty() && !renderWav()) return 1;
    if (o_.stats) printStats(session);
    return 0;
  }

 private:
  void runRealtime(app::Session& s) {
    bool pressPending = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (!s.screen.isPlaying) {
        QCoreApplication::quit();
        return;
      }
      if (!timer_->enabled() && s.scheduler().longPause() == playback::LongPause::Waiting && !pressPending) {
        pressPending = true;
        QTimer::singleShot(static_cast<int>(o_.pressAfterMs), [&] {
          pressPending = false;
          performance_->press();
        });
      } else if (!timer_->enabled() && s.scheduler().longPause() != playback::LongPause::Waiting && !pressPending) {
        QCoreApplication::quit();  // stopped without a pause to resume
      }
    });
    watch.start(20);
    QCoreApplication::exec();
  }

  // To standard output, or to the --journal file through the durable
  // writer (a device or a pipe is written as it is).
  bool writeJournal() {
    std::ostringstream text;
    const auto& sent = devices_.performed();
    for (std::size_t i = 0; i < sent.size(); ++i) {
      const auto& m = sent[i];
      const long long ms = m.us < 0 ? 0 : m.us / 1000;
      text << ms << '\t' << m.status << '\t' << m.data1 << '\t' << m.data2 << '\t' << labels_[i] << '\n';
    }
    if (o_.journal.empty()) {
      std::cout << text.str();
      std::cout.flush();
      if (!std::cout) std::cerr << "lyravo-tool play: cannot write the journal to standard output\n";
      return static_cast<bool>(std::cout);
    }
    std::string why;
    if (!files::writeFileDurably(o_.journal, text.str(), {}, &why)) {
      std::cerr << "lyravo-tool play: " << why << '\n';
      return false;
    }
    return true;
  }

  bool renderWav() {
    std::string error;
    if (!control::render::renderWav(devices_.performed(), o_.wav, error)) {
      std::cerr << "lyravo-tool play: " << o_.wav << ": " << error << '\n';
      return false;
    }
    return true;
  }

  // Lateness of every note-on against the written schedule: from the start
  // (and from each resume after a Long pause) each line is due at the sum of
  // the delays of the lines before it.
  void printStats(const app::Session& s) {
    const auto& song = s.song;
    std::vector<double> cumMs(static_cast<std::size_t>(song.eventCount) + 2, 0.0);
    for (long i = 1; i <= song.eventCount; ++i) {
      cumMs[static_cast<std::size_t>(i + 1)] = cumMs[static_cast<std::size_t>(i)] + static_cast<double>(song.at(i).delayMs);
    }
    auto cum = [&](long line) { return cumMs[static_cast<std::size_t>(std::clamp<long>(line, 1, song.eventCount + 1))]; };
    std::vector<double> late;
    std::vector<long long> idealUs;
    std::size_t anchor = 0;
    const auto& anchors = performance_->presses();
    for (const auto& m : devices_.performed()) {
      if ((m.status & 0xF0) != 0x90 || m.data2 == 0 || m.us < 0) continue;
      while (anchor + 1 < anchors.size() && anchors[anchor + 1].us <= m.us) ++anchor;
      const auto& a = anchors[anchor];
      const double ideal = static_cast<double>(a.us) + 1000.0 * (cum(m.line) - cum(a.line));
      late.push_back((static_cast<double>(m.us) - ideal) / 1000.0);
      idealUs.push_back(static_cast<long long>(ideal));
    }
    std::ostream& out = o_.journal.empty() ? std::cerr : std::cout;
    char head[160];
    std::snprintf(head, sizeof head, "song %.1f s, %zu note-ons, timer period %d ms\n",
                  idealUs.empty() ? 0.0 : static_cast<double>(idealUs.back()) / 1e6, idealUs.size(),
                  playback::Scheduler::kPeriodMs);
    out << head;
    const Figures sched = figuresOf(late);
    printFigures(out, "scheduler", sched);
    // On the virtual clock the figures only show the 4 ms grid; the bare
    // loop is worth comparing against real time only.
    if (!o_.realtime) return;
    const Figures bare = figuresOf(bareLoopLateness(idealUs));
    printFigures(out, "sleep_until", bare);
    char ratio[128];
    std::snprintf(ratio, sizeof ratio, "p99 ratio scheduler/sleep_until %.2f (goal <= 1.5); end drift goal within %d ms\n",
                  bare.p99 > 0 ? sched.p99 / bare.p99 : 0.0, playback::Scheduler::kPeriodMs);
    out << ratio;
  }

  const Options& o_;
  control::render::RecordingDevices devices_{kToolDevices};
  std::vector<std::string> labels_;  // the journal's device column, message by message
  midi::MidiRecorderBackend recorder_;
  midi::MidiHandle recorderHandle_ = 0;
  timer::HiTimer* timer_ = nullptr;
  control::render::Performance* performance_ = nullptr;
};

int run(const std::vector<std::string>& args) {
  Options o;
  if (const int rc = parseOptions(args, o); rc != 0) return rc;
  Player player(o);
  return player.run();
}

const RegisterCommand kRegister("play", kUsage, run);

}  // namespace
}  // namespace lyravo::tool
