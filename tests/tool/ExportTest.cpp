// File, Export against lyravo-tool play: the exported MIDI file of every demo
// song, read back with our SMF reader, holds the notes the play journal
// shows, at the same times, and no note-off without its note-on; the WAV is
// not silent and lasts as long as the song; Cancel leaves no file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include "ToolRunner.h"
#include "app/Session.h"
#include "control/render/Export.h"
#include "control/song/LoadPipeline.h"
#include "control/song/MidiOpening.h"
#include "control/tempo/Tempo.h"
#include "i18n/Language.h"
#include "platform/audio/NullWavePlayer.h"
#include "platform/midi/memory/MemoryMidiDevices.h"
#include "platform/midi/smf/SmfFile.h"
#include "platform/timer/virtual/VirtualTimer.h"
#include "playback/Scheduler.h"
#include "support/MidiFileBuilder.h"

namespace lyravo::test {
namespace {

namespace fs = std::filesystem;

// One note event as both sides are compared: ms is a whole millisecond (the file's times are
// rounded with lround), status keeps its channel nibble, and the defaulted == makes two notes
// equal only when time, status, key and velocity all match.
struct Note {
  long ms;
  int status, note, velocity;
  bool operator==(const Note&) const = default;
};

// A path for the shell, whatever quotes it holds ("Plaisir d'amour").
std::string quoted(const std::string& path) {
  // Each single quote becomes '\'' (close the quote, an escaped quote, reopen), so Plaisir d'amour
  // comes out as 'Plaisir d'\''amour' and reaches the tool as one argument.
  std::string q = "'";
  for (char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Only the high nibble decides the kind, so every channel counts; a note-on with velocity 0 is a
// release by MIDI convention, so isOn leaves it out and isOff takes it in. Control and program
// changes are neither.
bool isOn(int status, int velocity) { return (status & 0xF0) == 0x90 && velocity > 0; }
bool isOff(int status, int velocity) { return (status & 0xF0) == 0x80 || ((status & 0xF0) == 0x90 && velocity == 0); }

// The journal of `lyravo-tool play`, device by device ("FA", "FM"): its
// note-ons, and the note-offs of notes that sound.
std::map<std::string, std::vector<Note>> journalNotes(const std::string& text) {
  std::map<std::string, std::vector<Note>> notes;
  // A count per key rather than a flag, so a key struck twice before its release needs two
  // note-offs before it stops sounding.
  std::map<std::string, std::map<int, int>> sounding;
  std::istringstream in(text);
  std::string row;
  while (std::getline(in, row)) {
    std::istringstream f(row);
    long ms;
    int status, d1, d2;
    std::string dev;
    // Rows that do not read as milliseconds, status, two data bytes and a device name are skipped.
    if (!(f >> ms >> status >> d1 >> d2 >> dev)) continue;
    // Channel and note in one number, unique because a note is below 128: channel 2, note 60 gives
    // 2*128+60 = 316.
    const int key = (status & 0x0F) * 128 + d1;
    if (isOn(status, d2)) {
      ++sounding[dev][key];
    } else if (isOff(status, d2)) {
      // A note-off for a key that is not sounding is dropped here, while the file check below
      // fails on one, so stray offs in the journal do not count against the export.
      if (sounding[dev][key] == 0) continue;
      --sounding[dev][key];
    } else {
      continue;
    }
    // Only note-ons and paired note-offs get here, kept in journal order, which the equality check
    // relies on; a device's entry is created only by this push, so each vector in the result holds
    // at least one note.
    notes[dev].push_back({ms, status, d1, d2});
  }
  return notes;
}

// A session as the window holds it after opening a song, with the routing the
// tool uses: accompaniment on device 0, melody on device 1.
class LiveSession {
 public:
  // The message table and the MIDI import hook are set up before loadSongFile so the load can use
  // them; the routing and play mode are written after it, and loaded records whether the load
  // succeeded, which every test asserts before exporting.
  explicit LiveSession(const std::string& song) {
    i18n::ChargerTaal(session.messages);
    song::installMidiImport(session.loadHooks);
    session.screen.screenState = 4;
    loaded = song::loadSongFile(session, song, song::LoadStage::Loaded).ok();
    session.app.deviceFA = 0;
    session.app.staffDevice[0] = 1;
    session.settings.playMode = "Duo";
    session.settings.channelLayout = song::ChannelLayout::Accpt1;
  }
  // Members are initialised in declaration order, so the two memory devices (index 0 "FA", index 1
  // "FM"), the virtual clock, the wave player and the view exist before session is built from
  // them.
  midi::MemoryMidiDevices devices{{"FA", "FM"}};
  timer::VirtualTimer clock;
  audio::NullWavePlayer wave;
  app::View view;
  app::Session session{app::Platform{devices, clock, wave, view}};
  bool loaded = false;
};

class Export : public ::testing::Test {
 protected:
  void SetUp() override {
    // One directory per process, so test runs in parallel do not share files; TearDown removes it
    // with all it holds.
    dir = fs::temp_directory_path() / ("lyravo-export-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

std::vector<fs::path> demoSongs() {
  std::vector<fs::path> songs;
  for (const auto& e : fs::directory_iterator(fs::path(LYRAVO_DATA_DIR) / "songs")) {
    if (e.path().extension() == ".q@n") songs.push_back(e.path());
  }
  // directory_iterator gives no fixed order; sorting keeps the songs, and so the traces of any
  // failures, in the same order on each run.
  std::sort(songs.begin(), songs.end());
  return songs;
}

TEST_F(Export, TheMidiFileOfEveryDemoSongHoldsTheJournalsNotesAtTheirTimes) {
  const auto songs = demoSongs();
  ASSERT_FALSE(songs.empty());
  for (const fs::path& song : songs) {
    SCOPED_TRACE(song.filename().string());
    // The tool's standard output is its play journal, split per device below.
    const ToolRun run = runLyravoTool("play", quoted(song.string()));
    ASSERT_EQ(run.status, 0) << run.err;
    const auto journal = journalNotes(run.out);

    LiveSession live(song.string());
    ASSERT_TRUE(live.loaded);
    const fs::path mid = dir / (song.stem().string() + ".mid");
    // No progress callback is passed, so nothing can cancel this export.
    const auto result = control::render::exportPerformance(live.session, mid.string());
    ASSERT_TRUE(result.ok) << result.error;
    // The export must render without the live devices: neither is opened and nothing is sent to
    // them.
    EXPECT_EQ(live.devices.openCount(0) + live.devices.openCount(1), 0) << "the live devices are not touched";
    EXPECT_TRUE(live.devices.sent().empty());

    const auto read = smf::readSmf(mid.string());
    ASSERT_TRUE(read.ok()) << read.message;
    EXPECT_EQ(read.file.format, 1);
    ASSERT_GE(read.file.tracks.size(), 2u);
    // The first track holds the tempo and no channel message.
    bool tempo = false;
    // Track 0 must hold only meta or system events, among them at least one set-tempo (meta type
    // 0x51).
    for (const auto& e : read.file.tracks[0].events) {
      EXPECT_FALSE(e.isChannelMessage());
      tempo = tempo || (e.status == 0xFF && e.metaType == 0x51);
    }
    EXPECT_TRUE(tempo);

    std::map<std::string, std::vector<Note>> file;
    for (std::size_t t = 1; t < read.file.tracks.size(); ++t) {
      std::string name;
      std::map<int, int> sounding;
      std::vector<Note> notes;
      for (const auto& e : read.file.tracks[t].events) {
        // The track-name meta (type 0x03) gives the device name, so the file's tracks are matched
        // to the journal's devices by name, such as "FA" and "FM".
        if (e.status == 0xFF && e.metaType == 0x03) name.assign(e.data.begin(), e.data.end());
        if (!e.isChannelMessage()) continue;
        const int key = (e.status & 0x0F) * 128 + e.data1();
        if (isOn(e.status, e.data2())) {
          ++sounding[key];
        } else if (isOff(e.status, e.data2())) {
          // Unlike journalNotes, which drops a stray note-off, here one fails the test, though it
          // is still recorded so the comparison goes on.
          EXPECT_GT(sounding[key], 0) << "a note-off without its note-on at " << e.ms << " ms";
          --sounding[key];
        } else {
          continue;
        }
        // Times in the file are fractional milliseconds; lround makes them whole to match the
        // journal, so 1499.6 becomes 1500.
        notes.push_back({std::lround(e.ms), e.status, e.data1(), e.data2()});
      }
      // Every key struck in the track must be released by its end; key % 128 recovers the note
      // from channel*128+note.
      for (const auto& [key, count] : sounding) EXPECT_EQ(count, 0) << "note " << key % 128 << " never ends";
      file[name] = notes;
    }
    // A track with no name, or a device that played nothing, makes these counts differ.
    EXPECT_EQ(file.size(), journal.size()) << "one track per device that played";
    for (const auto& [dev, notes] : journal) {
      ASSERT_TRUE(file.count(dev)) << "no track for " << dev;
      EXPECT_EQ(file[dev].size(), notes.size()) << dev;
      // The sizes are compared first so a lost or extra note is reported apart from a difference
      // in times or velocities.
      EXPECT_TRUE(file[dev] == notes) << dev << ": the notes or their times differ from the journal";
    }
  }
}

TEST_F(Export, TheWavIsNotSilentAndLastsAsLongAsTheSong) {
  const fs::path song = fs::path(LYRAVO_DATA_DIR) / "songs" / "Frere Jacques.q@n";
  const ToolRun run = runLyravoTool("play", quoted(song.string()));
  ASSERT_EQ(run.status, 0);
  long lastMs = 0;
  // The time of the latest note event of any device in the journal; notes.back() always has an
  // element because journalNotes creates a device's entry only when it adds a note.
  for (const auto& [dev, notes] : journalNotes(run.out)) lastMs = std::max(lastMs, notes.back().ms);

  LiveSession live(song.string());
  ASSERT_TRUE(live.loaded);
  const fs::path wav = dir / "song.wav";
  std::vector<double> seen;
  // The callback receives the fraction done and returns true to go on; the cancel test below shows
  // that returning false stops the export.
  const auto result = control::render::exportPerformance(live.session, wav.string(), [&](double f) {
    seen.push_back(f);
    return true;
  });
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "the progress bar never goes back";
  ASSERT_FALSE(seen.empty());
  // The last report is exactly 1.0, so a finished export fills the progress bar.
  EXPECT_DOUBLE_EQ(seen.back(), 1.0);

  std::ifstream in(wav, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file must be longer than its header and start with the RIFF tag.
  ASSERT_GT(bytes.size(), 44u);
  ASSERT_EQ(std::string(bytes.data(), 4), "RIFF");
  // 16-bit stereo at 44100 Hz after a 44-byte header.
  const double seconds = static_cast<double>(bytes.size() - 44) / 4.0 / 44100.0;
  // The data after the 44-byte header is read as 4 bytes a frame (2 channels of 2 bytes) at 44100
  // frames a second, 176400 bytes a second: 1,764,044 bytes give 10 s. That length must cover the
  // last journal event and may pass it by up to 3 s.
  EXPECT_GE(seconds, lastMs / 1000.0);
  EXPECT_LE(seconds, lastMs / 1000.0 + 3.0);  // the ring-out tail
  int peak = 0;
  // Samples are read as little-endian 16-bit values from byte 44 on; i + 1 < size skips an odd
  // last byte, and the two channels are not told apart.
  for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) {
    // Casting each byte through uint8_t stops sign extension of the low byte; the int16_t cast
    // turns bytes 0x00 0x80 into -32768, whose abs, 32768, fits in int.
    const int v = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                            (static_cast<std::uint8_t>(bytes[i + 1]) << 8));
    peak = std::max(peak, std::abs(v));
  }
  // A peak above 1000 of 32767, about -30 dB full scale, counts as not silent.
  EXPECT_GT(peak, 1000);
}

TEST_F(Export, CancelLeavesNoFileAndABadNameWritesNothing) {
  LiveSession live(std::string(LYRAVO_DATA_DIR) + "/songs/Greensleeves.q@n");
  ASSERT_TRUE(live.loaded);
  // Both formats are cancelled the same way: the callback returns true while the fraction is below
  // 0.3, so the first report at or above 0.3 stops the export.
  for (const char* name : {"cancelled.mid", "cancelled.wav"}) {
    const fs::path out = dir / name;
    // r.cancelled tells a cancel from a failure, and the output must not exist afterwards, partial
    // or whole.
    const auto r = control::render::exportPerformance(live.session, out.string(), [](double f) { return f < 0.3; });
    EXPECT_FALSE(r.ok) << name;
    EXPECT_TRUE(r.cancelled) << name;
    EXPECT_FALSE(fs::exists(out)) << name;
  }
  // A .txt name is refused as an error, not as a cancel.
  const auto bad = control::render::exportPerformance(live.session, (dir / "song.txt").string());
  EXPECT_FALSE(bad.ok);
  EXPECT_FALSE(bad.cancelled);
  // Nothing from any of the three attempts is left in the directory.
  EXPECT_TRUE(fs::is_empty(dir));
}

// An imported MIDI song is a ".mid" file itself: the export suggests a
// name beside the recordings, under the song's title, and refuses to
// write over the song.
TEST_F(Export, TheExportNeverWritesOverTheSongThatIsOpen) {
  // The song is copied into the temporary directory, so the attempts to write over it cannot touch
  // the test data.
  const fs::path source = fs::path(LYRAVO_TEST_DATA) / "midi" / "blupi-music003.mid";
  const fs::path song = dir / "Blupi.mid";
  fs::copy_file(source, song);
  LiveSession live(song.string());
  ASSERT_TRUE(live.loaded);
  const std::string recordings = (dir / "recordings").string();
  // The suggestion must lie in the recordings directory, under a file name other than the song's,
  // with the .mid extension.
  const fs::path suggested = control::render::suggestedExportPath(live.session.song, recordings);
  EXPECT_EQ(suggested.parent_path(), fs::path(recordings));
  EXPECT_NE(suggested.filename(), song.filename());
  EXPECT_EQ(suggested.extension(), ".mid");

  const auto before = fs::file_size(song);
  // The second path names the same file through ".", so a plain string comparison would not match
  // it; both must fail with the session's message 871 and leave the song's size unchanged.
  for (const fs::path& over : {song, dir / "." / "Blupi.mid"}) {
    const auto r = control::render::exportPerformance(live.session, over.string());
    EXPECT_FALSE(r.ok) << over;
    EXPECT_EQ(r.error, live.session.messages(871)) << over;
  }
  EXPECT_EQ(fs::file_size(song), before) << "the song was overwritten";
  // The recordings directory is created only now, after the suggestion was made, and writing to
  // the suggested path must then succeed.
  fs::create_directories(recordings);
  const auto r = control::render::exportPerformance(live.session, suggested.string());
  EXPECT_TRUE(r.ok) << r.error;
}

TEST_F(Export, TheWavPeaksOneDecibelBelowFullScale) {
  LiveSession live(std::string(LYRAVO_DATA_DIR) + "/songs/Greensleeves.q@n");
  ASSERT_TRUE(live.loaded);
  const fs::path wav = dir / "song.wav";
  const auto result = control::render::exportPerformance(live.session, wav.string());
  ASSERT_TRUE(result.ok) << result.error;
  std::ifstream in(wav, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 44u);
  int peak = 0;
  for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) {
    const int v = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                            (static_cast<std::uint8_t>(bytes[i + 1]) << 8));
    peak = std::max(peak, std::abs(v));
  }
  // -1 dB full scale is 32767 × 10^(-1/20) ≈ 29205; the 0.1 dB tolerance accepts a peak from
  // roughly 28870 to 29540.
  EXPECT_NEAR(20 * std::log10(peak / 32767.0), -1.0, 0.1);
}

// Ten notes a little under three hours apart: a performance of more than a
// day, which the export refuses instead of writing it cut off.
TEST_F(Export, APerformanceThatCannotEndWritesNoFile) {
  // The song is built as text in the .q@n form; the loop adds ten pairs of rows, and the result is
  // loaded like any other song before the export is tried.
  std::string text = "\"Endless\"\r\n\"Lyravo\"\r\n22\r\n22\r\n\"\"\r\n\"\"\r\n1\r\nFinDePRM\r\n";
  text += "\" 1FR     0  0      0\"\r\n\" 1FR     0  0      0\"\r\n";
  for (int i = 0; i < 10; ++i) text += "\" 1FM    60 64      0\"\r\n\" 1nFM   60  09999999\"\r\n";
  text += "FinDesNotes\r\n";
  const fs::path song = dir / "endless.q@n";
  // Binary mode writes the \r\n endings as they stand.
  std::ofstream(song, std::ios::binary) << text;
  LiveSession live(song.string());
  ASSERT_TRUE(live.loaded);
  // Both formats must refuse it the same way: a failure, not a cancel, with the session's message
  // 872, and no file written.
  for (const char* name : {"endless.mid", "endless.wav"}) {
    const auto r = control::render::exportPerformance(live.session, (dir / name).string());
    EXPECT_FALSE(r.ok) << name;
    EXPECT_FALSE(r.cancelled) << name;
    EXPECT_EQ(r.error, live.session.messages(872)) << name;
    EXPECT_FALSE(fs::exists(dir / name)) << name;
  }
}

// What a MIDI file says of its music: each note-on with its channel, the
// program in force on that channel, and its time; the tempo changes and
// the time signatures with their times.
struct Heard {
  // One note-on as heard: channel 0-15, key, the program in force on that channel at that moment,
  // or -1 if none came before, and its time in ms.
  struct On {
    int channel, note, program;
    double ms;
  };
  std::vector<On> notes;
  std::vector<std::pair<double, std::uint32_t>> tempos;                  // ms, microseconds a quarter
  std::vector<std::tuple<double, int, int>> signatures;                  // ms, beats, beat unit
};

Heard heardIn(const fs::path& path) {
  const auto r = smf::readSmf(path.string());
  EXPECT_TRUE(r.ok()) << path << ": " << r.message;
  std::vector<const smf::SmfEvent*> events;
  for (const auto& t : r.file.tracks) {
    for (const auto& e : t.events) events.push_back(&e);
  }
  // All tracks are merged in tick order; stable_sort keeps track and event order within a tick, so
  // a program change written before a note at the same tick is still seen first.
  std::stable_sort(events.begin(), events.end(), [](auto* a, auto* b) { return a->tick < b->tick; });
  // Each channel starts at -1 until a program change arrives on it.
  std::array<int, 16> program{};
  program.fill(-1);
  Heard h;
  for (const auto* e : events) {
    if (e->status == 0xFF && e->metaType == 0x51 && e->data.size() == 3) {
      // The set-tempo data is a three-byte big-endian count: 07 A1 20 gives 500000 µs a quarter,
      // 120 beats a minute.
      h.tempos.emplace_back(e->ms, (std::uint32_t{e->data[0]} << 16) | (std::uint32_t{e->data[1]} << 8) | e->data[2]);
    }
    if (e->status == 0xFF && e->metaType == 0x58 && e->data.size() >= 2) {
      // The denominator is stored as a power of two: 2 gives a beat unit of 4.
      h.signatures.emplace_back(e->ms, e->data[0], 1 << e->data[1]);
    }
    if (!e->isChannelMessage()) continue;
    const int c = e->status & 0x0F;
    if ((e->status & 0xF0) == 0xC0) program[static_cast<std::size_t>(c)] = e->data1();
    // Only note-ons with a velocity count; velocity 0 is a release.
    if ((e->status & 0xF0) == 0x90 && e->data2() > 0) {
      h.notes.push_back({c, e->data1(), program[static_cast<std::size_t>(c)], e->ms});
    }
  }
  // Sorted by channel, time and key so the original and the export compare note by note even if
  // their tracks are laid out differently.
  std::stable_sort(h.notes.begin(), h.notes.end(), [](const Heard::On& a, const Heard::On& b) {
    return std::tie(a.channel, a.ms, a.note) < std::tie(b.channel, b.ms, b.note);
  });
  return h;
}

// A General MIDI file as a musician owns one: the tempo slows and quickens,
// two bars of 3/4 then 4/4, strings on channel 1 that turn into a choir in
// the middle of their track, a bass on channel 4, drums on channel 10.
fs::path arrangement(const fs::path& dir) {
  constexpr int kQuarter = 480;
  MidiFileBuilder f(1, kQuarter);
  // At 480 ticks a quarter the tempo is 500000 µs (120 a minute) from tick 0, 400000 (150) from
  // tick 1440 and 750000 (80) from tick 2880, so tick 2880 falls at 1500 + 1200 = 2700 ms.
  f.track()
      .tempo(0, 500000)
      .timeSignature(0, 3, 2)
      .tempo(3 * kQuarter, 400000)
      .timeSignature(3 * kQuarter, 4, 2)
      .tempo(6 * kQuarter, 750000)
      .end();
  auto& strings = f.track();
  // Program 48 on channel index 0 for the first eight notes, each a quarter long; program 52 and
  // controller 7 at 90 then take over for six more in the same track.
  strings.raw(0, {0xC0, 48});
  for (int k = 0; k < 8; ++k) strings.noteOn(0, 0, 60 + k, 80).noteOff(kQuarter, 0, 60 + k);
  strings.raw(0, {0xC0, 52}).control(0, 0, 7, 90);
  for (int k = 0; k < 6; ++k) strings.noteOn(0, 0, 72 - k, 80).noteOff(kQuarter, 0, 72 - k);
  strings.end();
  auto& bass = f.track();
  bass.raw(0, {0xC3, 33});
  // Seven bass notes on channel index 3, each two quarters, 14 quarters in all like the strings' 8
  // + 6.
  for (int k = 0; k < 7; ++k) bass.noteOn(0, 3, 36 + k, 90).noteOff(2 * kQuarter, 3, 36 + k);
  bass.end();
  auto& drums = f.track();
  // 28 eighths on channel index 9 alternating keys 36 and 38, again 14 quarters.
  for (int k = 0; k < 28; ++k) drums.noteOn(0, 9, k % 2 ? 38 : 36, 100).noteOff(kQuarter / 2, 9, k % 2 ? 38 : 36);
  drums.end();
  return f.write((dir / "arrangement.mid").string());
}

// The export of an imported file, read back, holds its notes on their
// channels with their programs at their times, its tempo map and its time
// signatures; at the panel's tempo 60 everything takes twice as long.
TEST_F(Export, AnImportedFileComesBackWithItsTempoMapSignaturesChannelsAndPrograms) {
  const fs::path source = arrangement(dir);
  const Heard original = heardIn(source);
  ASSERT_EQ(original.signatures.size(), 2u);
  ASSERT_EQ(original.tempos.size(), 3u);
  // One scheduler period: the lateness a note in the export may show.
  constexpr double kPeriodMs = playback::Scheduler::kPeriodMs;
  for (const long tempo : {120L, 60L}) {
    SCOPED_TRACE("tempo " + std::to_string(tempo));
    // 1 at tempo 120 and 2 at tempo 60, scaling both times and microseconds-a-quarter values:
    // 500000 becomes 1000000 and 2700 ms becomes 5400 ms.
    const double stretch = 120.0 / static_cast<double>(tempo);
    LiveSession live(source.string());
    ASSERT_TRUE(live.loaded);
    // The tempo is applied to the session before the export, so the file must carry it.
    control::tempo::AppliquerTempoGeneral(live.session, tempo);
    const fs::path mid = dir / ("export-" + std::to_string(tempo) + ".mid");
    const auto result = control::render::exportPerformance(live.session, mid.string());
    ASSERT_TRUE(result.ok) << result.error;
    const Heard back = heardIn(mid);

    ASSERT_EQ(back.tempos.size(), original.tempos.size());
    for (std::size_t i = 0; i < back.tempos.size(); ++i) {
      // Tempo changes come back in their order, each at its stretched time and with its stretched
      // value, within 1.
      EXPECT_NEAR(back.tempos[i].first, original.tempos[i].first * stretch, 1.0) << "tempo " << i;
      EXPECT_NEAR(back.tempos[i].second, original.tempos[i].second * stretch, 1.0) << "tempo " << i;
    }
    ASSERT_EQ(back.signatures.size(), original.signatures.size());
    for (std::size_t i = 0; i < back.signatures.size(); ++i) {
      EXPECT_NEAR(std::get<0>(back.signatures[i]), std::get<0>(original.signatures[i]) * stretch, 1.0) << "signature " << i;
      EXPECT_EQ(std::get<1>(back.signatures[i]), std::get<1>(original.signatures[i])) << "signature " << i;
      EXPECT_EQ(std::get<2>(back.signatures[i]), std::get<2>(original.signatures[i])) << "signature " << i;
    }
    ASSERT_EQ(back.notes.size(), original.notes.size()) << "notes lost or doubled";
    for (std::size_t i = 0; i < back.notes.size(); ++i) {
      const Heard::On& o = original.notes[i];
      const Heard::On& b = back.notes[i];
      ASSERT_EQ(b.channel, o.channel) << "note " << i;
      ASSERT_EQ(b.note, o.note) << "channel " << o.channel + 1 << " at " << o.ms << " ms";
      // Channel index 9 is the drum channel, whose program is not compared.
      if (o.channel != 9) {
        EXPECT_EQ(b.program, o.program) << "channel " << o.channel + 1 << " at " << o.ms << " ms";
      }
      // A note may be at most 1 ms early, and at most one scheduler period plus 1 ms late, against
      // its stretched time.
      EXPECT_GE(b.ms, o.ms * stretch - 1.0) << "channel " << o.channel + 1 << " note " << o.note;
      EXPECT_LE(b.ms, o.ms * stretch + kPeriodMs + 1.0) << "channel " << o.channel + 1 << " note " << o.note;
    }
  }
}

}  // namespace
}  // namespace lyravo::test
