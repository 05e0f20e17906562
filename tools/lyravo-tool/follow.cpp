// lyravo-tool follow: the accompaniment follows a recorded soloist.
//
//   lyravo-tool follow [--performance FILE.mid|FILE.wav] [--journal OUT] [--octaves] [--part N] SONG
//
// The notes of the performance (every note-on of every track and channel)
// are handed to the follower at their times in the file, on the virtual
// clock in 4 ms ticks; the accompaniment lines of the song leave when the
// follower's estimate of the soloist's place reaches them. A wave file is
// heard as through a microphone: the note detector finds its notes, each
// reaches the follower when the detector knows it, with its onset time, and
// the journal's times are when the accompaniment left. The journal has
// the format of `play --journal`: one line per message the accompaniment
// sent, MS<TAB>STATUS<TAB>DATA1<TAB>DATA2<TAB>FA. The counts of matched and
// extra notes and of places found again go to the standard error.
// --octaves lets a note an octave off still match. --part N makes part N of
// an imported MIDI file (as `parts` lists them) the part the soloist plays.
#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Command.h"
#include "LoadFailure.h"
#include "app/Session.h"
#include "control/render/Performance.h"
#include "control/song/LoadPipeline.h"
#include "control/song/MidiOpening.h"
#include "i18n/Language.h"
#include "platform/audio/NullWavePlayer.h"
#include "platform/audio/WaveCommands.h"
#include "platform/audio/WaveSamples.h"
#include "platform/files/DurableWrite.h"
#include "platform/midi/smf/SmfFile.h"
#include "platform/timer/virtual/VirtualTimer.h"
#include "playback/Scheduler.h"
#include "playback/follow/Follower.h"
#include "playback/listen/HeardRecording.h"
#include "song/MidiParts.h"

namespace lyravo::tool {
namespace {

constexpr const char* kUsage = "follow --performance FILE.mid|FILE.wav [--journal OUT] [--octaves] [--part N] SONG";

// After the soloist's last note the accompaniment plays out its lines; it
// is given this long at most.
constexpr double kLongestPlayOutMs = 120000.0;

int usageError(const std::string& why) {
  std::cerr << "lyravo-tool follow: " << why << "\nusage: lyravo-tool " << kUsage << '\n';
  return 2;
}

struct Options {
  std::string song;
  std::string performance;
  std::string journal;  // empty: standard output
  bool octaves = false;
  int part = song::kNoPart;  // kNoPart: the part the file opened with
};

int parseOptions(const std::vector<std::string>& args, Options& o) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--performance" && hasValue) {
      o.performance = args[++i];
    } else if (a == "--journal" && hasValue) {
      o.journal = args[++i];
    } else if (a == "--octaves") {
      o.octaves = true;
    } else if (a == "--part" && hasValue) {
      const std::string& n = args[++i];
      if (n.empty() || n.size() > 3 || n.find_first_not_of("0123456789") != std::string::npos || std::stoi(n) < 1) {
        return usageError("--part needs a part number from 1");
      }
      o.part = std::stoi(n);
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      return usageError("unknown option or missing value '" + a + "'");
    } else if (o.song.empty()) {
      o.song = a;
    } else {
      return usageError("one song only");
    }
  }
  if (o.song.empty()) return usageError("no song file given");
  if (o.performance.empty()) return usageError("no performance given (--performance FILE.mid|FILE.wav)");
  return 0;
}

// The note-ons of a MIDI file, in time order.
std::vector<playback::follow::PlayedNote> playedNotesOf(const smf::SmfFile& file) {
  std::vector<playback::follow::PlayedNote> notes;
  for (const auto& track : file.tracks) {
    for (const auto& e : track.events) {
      if ((e.status & 0xF0) == 0x90 && e.data2() > 0) notes.push_back(playback::follow::PlayedNote{e.data1(), e.ms});
    }
  }
  std::stable_sort(notes.begin(), notes.end(),
                   [](const playback::follow::PlayedNote& a, const playback::follow::PlayedNote& b) { return a.ms < b.ms; });
  return notes;
}

// The performance: the note-ons of a MIDI file, or the sound of a wave file.
struct Performance {
  std::vector<playback::follow::PlayedNote> played;
  bool heard = false;
  audio::MonoSamples sound;
};

bool readPerformance(const std::string& path, Performance& p) {
  if (audio::isWaveFile(path)) {
    std::string why;
    p.heard = true;
    if (audio::readWaveMono(path, p.sound, why)) return true;
    std::cerr << "lyravo-tool follow: " << path << ": " << why << '\n';
    return false;
  }
  const smf::SmfReadResult performance = smf::readSmf(path);
  if (!performance.ok()) {
    std::cerr << "lyravo-tool follow: " << path << ": " << performance.message << '\n';
    return false;
  }
  p.played = playedNotesOf(performance.file);
  return true;
}

int run(const std::vector<std::string>& args) {
  Options o;
  if (const int rc = parseOptions(args, o); rc != 0) return rc;
  Performance performance;
  if (!readPerformance(o.performance, performance)) return 1;

  control::render::RecordingDevices devices{{"Lyravo accompaniment (FA)"}};
  timer::VirtualTimer clock;
  app::View view;
  audio::NullWavePlayer wave;
  app::Session session(app::Platform{devices, clock, wave, view});
  i18n::ChargerTaal(session.messages);
  session.screen.screenState = app::screen::kSongLists;
  song::installMidiImport(session.loadHooks);
  const song::LoadResult r = song::loadSongFile(session, o.song, song::LoadStage::Loaded);
  if (!r.ok()) {
    std::cerr << "lyravo-tool follow: " << o.song << ": " << loadFailureText(session, r) << '\n';
    return 1;
  }

  if (o.part != song::kNoPart) {
    if (o.part > static_cast<int>(session.song.midiParts.size())) {
      std::cerr << "lyravo-tool follow: " << o.song << ": no part " << o.part << " (the song has "
                << session.song.midiParts.size() << ")\n";
      return 1;
    }
    song::chooseMusicianPart(session.song, o.part);
  }
  const playback::follow::FollowScore score = playback::follow::followScoreOf(session.song);
  // A heard performance's messages are stamped with the virtual time they
  // left at: the follower stamps them with the onset time it is given.
  double clockMs = 0.0;
  std::vector<playback::follow::SentMessage> heardSent;
  playback::follow::Follower follower(score, playback::follow::MatchOptions{o.octaves},
                                      [&](const playback::follow::SentMessage& m) {
                                        if (!performance.heard) return;
                                        heardSent.push_back(m);
                                        heardSent.back().ms = clockMs;
                                      });
  if (performance.heard) {
    const auto notes = playback::listen::detectNotes(performance.sound, playback::listen::partRangeOf(score));
    std::cerr << "lyravo-tool follow: " << notes.size() << " notes heard\n";
    playback::listen::followHeard(follower, notes, playback::Scheduler::kPeriodMs, kLongestPlayOutMs, clockMs);
  } else {
    playback::follow::followRecording(follower, performance.played, playback::Scheduler::kPeriodMs, kLongestPlayOutMs);
  }

  std::ostringstream text;
  for (const auto& m : performance.heard ? heardSent : follower.sent()) {
    text << static_cast<long long>(m.ms) << '\t' << int{m.status} << '\t' << int{m.note} << '\t' << int{m.velocity}
         << "\tFA\n";
  }
  const auto& c = follower.counts();
  std::cerr << "lyravo-tool follow: " << c.matched << " notes matched, " << c.misplayed << " played wrong in their time, "
            << c.extra << " extra, " << c.relocations
            << " places found again\n";
  if (o.journal.empty()) {
    std::cout << text.str();
    std::cout.flush();
    return std::cout ? 0 : 1;
  }
  std::string why;
  if (!files::writeFileDurably(o.journal, text.str(), {}, &why)) {
    std::cerr << "lyravo-tool follow: " << why << '\n';
    return 1;
  }
  return 0;
}

const RegisterCommand kRegister("follow", kUsage, run);

}  // namespace
}  // namespace lyravo::tool
