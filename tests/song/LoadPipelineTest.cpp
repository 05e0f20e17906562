// Opening a song as the musician does: the whole sequence on a session, the
// messages it shows, reloading, and the MIDI branch's delay conversion.
#include <gtest/gtest.h>

#include <filesystem>

#include "control/tempo/Tempo.h"
#include "control/song/LoadPipeline.h"
#include "song/SongTable.h"
#include "song/SongTestSupport.h"
#include "support/TempFolder.h"

namespace {

using namespace lyravo;
using test::demoSong;
using test::songFixture;

// Each demo song is opened on its own fresh session and must come out ready to play: no message
// box, loading flags cleared, the staves of the title line, play placed on the first phrase, and
// as many releases as note-ons.
TEST(LoadSong, EveryDemoSongLoadsReadyToPlay) {
  const auto songs = test::demoSongs();
  // At least six songs are required, so the loop cannot pass by finding no files.
  ASSERT_GE(songs.size(), 6U);
  for (const std::string& path : songs) {
    test::SongSession t;
    const auto r = song::loadSongFile(t.session, path);
    ASSERT_TRUE(r.ok()) << path << ": " << r.reason;
    const song::Song& s = t.song();
    // 14 is the screen state each successful load in these tests leaves, the MIDI branch below
    // included.
    EXPECT_EQ(t.session.screen.screenState, 14) << path;
    EXPECT_TRUE(t.view.boxes.empty()) << path;
    EXPECT_FALSE(s.loadingSong) << path;
    EXPECT_FALSE(s.measuresAbsent) << path;
    EXPECT_EQ(s.songSource, song::SongSource::Own);
    // Melody and accompaniment, on the staves the title line announces.
    EXPECT_EQ(s.staffCount, 3) << path;
    // The six staff numbers are compared as one list, so their order and their count both matter.
    EXPECT_EQ(s.staffList, (std::vector<long>{0, 1, 2, 3, 101, 102})) << path;
    // Play starts at the first phrase, after the preamble.
    EXPECT_GE(s.sectionCount, 3) << path;
    // The section count is checked first, so sectionStart[2] names a section the song really has.
    EXPECT_EQ(s.currentLine, s.sectionStart[2]) << path;
    EXPECT_EQ(s.at(s.currentLine).kind, "FR");
    EXPECT_EQ(s.at(s.currentLine).localTempo, 120);
    // Asserted, so the melody line read next lies after the line where play starts.
    ASSERT_GT(s.lastMelodyLine, s.currentLine) << path;
    EXPECT_EQ(s.at(s.lastMelodyLine).kind, "FM");
    long notesOn = 0, notesOff = 0, measures = 0;
    // The last line is numbered eventCount, so the bound is inclusive.
    for (long i = s.currentLine; i <= s.eventCount; ++i) {
      const auto& k = s.at(i).kind;
      // Each comparison adds 1 or 0; only FM and FA open a note, and only nFM and nFA release one.
      notesOn += (k == "FM" || k == "FA");
      notesOff += (k == "nFM" || k == "nFA");
      if (song::isMeasureStart(k)) ++measures;
    }
    EXPECT_EQ(notesOn, notesOff) << path << ": every note is released";
    EXPECT_GT(measures, 7) << path;
    EXPECT_GT(s.chrono.chronoSeconds, 10) << path;
    // The label holds two eight-character times on two lines; substr(8) drops the first, so only
    // the second is compared, and it must read zero right after loading.
    EXPECT_EQ(t.view.text("lblChronometre").substr(8), "\r\n00:00:00");
  }
}

// The probe read gives the event count the file declares; the full load, which expands the song,
// must end with exactly that many lines.
TEST(LoadSong, ExpandedLengthMatchesTheCountTheFileAnnounces) {
  for (const std::string& path : test::demoSongs()) {
    test::SongSession t;
    song::Song probe;
    const auto read = song::readSongFile(path, probe);
    ASSERT_TRUE(read.ok()) << path;
    ASSERT_TRUE(song::loadSongFile(t.session, path).ok());
    EXPECT_EQ(t.song().eventCount, read.declaredEvents) << path;
  }
}

// Each broken fixture is opened over a good song from screen state 4: the load fails with one box,
// M74 titled M69, the screen stays, and the earlier song is gone rather than kept.
TEST(LoadSong, ABadFileShowsMessage74TitledChooseASongAndLeavesNoSong) {
  const char* files[] = {"no-such-song.q@n", "empty.q@n", "garbage.q@n", "damaged_header.q@n",
                         "damaged_huge_count.q@n", "damaged_no_finprm.q@n", "damaged_measure_block.q@n"};
  for (const char* f : files) {
    test::SongSession t;
    // Loading a good song first makes the zero counts below show that a failed load empties the
    // table, not merely that nothing was ever loaded.
    ASSERT_TRUE(song::loadSongFile(t.session, demoSong("Frere Jacques.q@n")).ok());
    // Set here so the check below can tell that a failed load leaves the screen where it was.
    t.session.screen.screenState = 4;
    const auto r = song::loadSongFile(t.session, songFixture(f));
    EXPECT_EQ(r.status, song::LoadStatus::Failed) << f;
    EXPECT_EQ(r.message, "M74") << f;
    ASSERT_EQ(t.view.boxes.size(), 1U) << f;
    EXPECT_EQ(t.view.boxes[0].text, "M74");
    EXPECT_EQ(t.view.boxes[0].title, "M69");
    EXPECT_EQ(t.session.screen.screenState, 4) << f << ": the song lists stay";
    EXPECT_EQ(t.song().eventCount, 0) << f;
    EXPECT_EQ(t.song().sectionCount, 0) << f;
    EXPECT_FALSE(t.song().loadingSong) << f;
  }
}

// A file that reads but whose play order cannot be expanded fails the same way, with M870 in place
// of M74.
TEST(LoadSong, APlayOrderThatRepeatsPastAnySongShowsItsOwnMessageAndLeavesNoSong) {
  test::SongSession t;
  ASSERT_TRUE(song::loadSongFile(t.session, demoSong("Frere Jacques.q@n")).ok());
  t.session.screen.screenState = 4;
  const auto r = song::loadSongFile(t.session, songFixture("damaged_expansion.q@n"));
  EXPECT_EQ(r.status, song::LoadStatus::Failed);
  EXPECT_EQ(r.message, "M870");
  ASSERT_EQ(t.view.boxes.size(), 1U);
  EXPECT_EQ(t.view.boxes[0].text, "M870");
  EXPECT_EQ(t.view.boxes[0].title, "M69");
  EXPECT_EQ(t.song().eventCount, 0);
  EXPECT_EQ(t.song().sectionCount, 0);
}

TEST(LoadSong, ASongWithoutNotesOpensEmpty) {
  test::SongSession t;
  ASSERT_TRUE(song::loadSongFile(t.session, songFixture("no_notes.q@n")).ok());
  EXPECT_EQ(t.song().eventCount, 0);
  EXPECT_EQ(t.song().currentLine, 1);
  EXPECT_EQ(t.view.text("lblChronometre"), "00:00:00\r\n00:00:00") << "a song without notes lasts no time";
}

// With the selection hook returning no path, the chosen-song entry point reports NoSelection,
// shows M73 under M69, and calls the noSelection hook.
TEST(LoadSong, NothingSelectedShowsMessage73) {
  test::SongSession t;
  bool lit = false;
  t.session.loadHooks.selectedSongPath = [](app::Session&) { return std::string(); };
  t.session.loadHooks.noSelection = [&](app::Session&) { lit = true; };
  const auto r = song::OuvrirSongChoisi(t.session);
  EXPECT_EQ(r.status, song::LoadStatus::NoSelection);
  ASSERT_EQ(t.view.boxes.size(), 1U);
  EXPECT_EQ(t.view.boxes[0].text, "M73");
  EXPECT_EQ(t.view.boxes[0].title, "M69");
  EXPECT_TRUE(lit);
}

// A reload keeps the song tempo, the transposition and a local tempo edited on one line; a fresh
// load of the same file resets them to 120, 0 and 0.
TEST(LoadSong, ANewSongStartsFromTheWrittenTempoAndAReloadKeepsTheMusiciansChoices) {
  test::SongSession t;
  ASSERT_TRUE(song::loadSongFile(t.session, demoSong("Greensleeves.q@n")).ok());
  // The duration at the written tempo, measured before anything is changed.
  const long nominal = t.song().chrono.chronoSeconds;
  control::tempo::AppliquerTempoGeneral(t.session, 60);
  t.session.settings.transposition = 2;
  const long line = t.song().sectionStart[3];
  t.song().at(line).localTempo = 90;

  ASSERT_TRUE(song::RechargerSong(t.session).ok());
  EXPECT_EQ(t.session.settings.songTempo, 60);
  EXPECT_EQ(t.session.settings.transposition, 2);
  EXPECT_EQ(t.song().at(line).localTempo, 90);
  EXPECT_FALSE(t.song().reloading);
  EXPECT_GT(t.song().chrono.chronoSeconds, 2 * nominal) << "durations follow the kept tempos";

  // Opening through loadSongFile, not RechargerSong, counts as a new song.
  ASSERT_TRUE(song::loadSongFile(t.session, demoSong("Greensleeves.q@n")).ok());
  EXPECT_EQ(t.session.settings.songTempo, 120);
  EXPECT_EQ(t.session.settings.transposition, 0);
  EXPECT_EQ(t.song().at(line).localTempo, 0);
}

// The cmdDefault hook moves the screen to 10, and the load leaves it there with postLoadPending
// set and the restoreChannelLayout hook not yet called; SuiteCmdOK1OuvrirSongQen then calls that
// hook once, clears the pending flag and sets pedalPrepared.
TEST(LoadSong, TheInterpretationDialogueContinuesTheChainLater) {
  test::SongSession t;
  int chains = 0;
  t.session.loadHooks.restoreChannelLayout = [&](app::Session&) { ++chains; };
  t.session.loadHooks.cmdDefault = [](app::Session& s) { s.screen.screenState = 10; };
  ASSERT_TRUE(song::loadSongFile(t.session, demoSong("Amazing Grace.q@n")).ok());
  EXPECT_EQ(t.session.screen.screenState, 10) << "the dialogue keeps the screen";
  EXPECT_TRUE(t.song().postLoadPending);
  EXPECT_EQ(chains, 0);
  song::SuiteCmdOK1OuvrirSongQen(t.session);
  EXPECT_EQ(chains, 1);
  EXPECT_FALSE(t.song().postLoadPending);
  EXPECT_TRUE(t.song().pedalPrepared);
}

// Of the .qun files beside the song, only Songc and Songa, the song's name plus one letter, give
// letters, and the letters come out sorted, a before c.
TEST(LoadSong, InterpretationLettersComeFromTheFilesBesideTheSong) {
  const test::TempFolder tmp;
  const auto& dir = tmp.path();
  const auto song = dir / "Song.q@n";
  // The demo song is copied into an empty temporary folder, so its only neighbours are the files
  // written below.
  std::filesystem::copy_file(demoSong("Frere Jacques.q@n"), song, std::filesystem::copy_options::overwrite_existing);
  for (const char* f : {"Songc.qun", "Songa.qun", "Songab.qun", "Other.qun"}) {
    std::ofstream(dir / f) << "\"x\"\r\n";
  }
  test::SongSession t;
  ASSERT_TRUE(song::loadSongFile(t.session, song.string()).ok());
  EXPECT_EQ(t.song().interpretationLetters, "ac");
}

// The importer hook writes delays in ticks at 480 a quarter note; after the load each tick is
// worth 1000/480 ms, so 480 becomes 1000, 240 becomes 500, and 1 becomes 2.083, stored as 2.
TEST(LoadSong, ImportedMidiDelaysBecomeMillisecondsAtTempo120) {
  test::SongSession t;
  // The import fills the working table with ticks at 480 per quarter note.
  t.session.loadHooks.OuvrirFichierMidi = [](app::Session& s, const std::string&) {
    song::Song& so = s.song;
    song::resetEvents(so, 0, 0);
    for (auto [kind, delay] : {std::pair{"FR", 0L}, {"FR", 0L}, {"F1E", 0L}, {"FA", 480L}, {"nFA", 0L},
                               {"F1E", 0L}, {"FA", 240L}, {"FA", 1L}, {"nFA", 0L}}) {
      so.events.emplace_back();
      so.events.back().kind = kind;
      so.events.back().delay = delay;
      so.events.back().velocity = 64;
    }
    so.eventCount = static_cast<long>(so.events.size()) - 1;
    return true;
  };
  // The hook ignores the path, so no file is needed there; only the .mid name matters here.
  ASSERT_TRUE(song::loadSongFile(t.session, "/nowhere/song.mid").ok());
  const song::Song& s = t.song();
  EXPECT_EQ(s.songSource, song::SongSource::Imported);
  EXPECT_EQ(s.at(4).delay, 1000);
  EXPECT_EQ(s.at(4).delayMs, 1000);
  EXPECT_EQ(s.at(7).delay, 500);
  EXPECT_EQ(s.at(8).delay, 2) << "2.083 rounds to 2";
  // Each F1E line is labelled in turn, 1/1 for the first and 2/2 for the second.
  EXPECT_EQ(s.at(3).extras().measureLabel, "1/1");
  EXPECT_EQ(s.at(6).extras().measureLabel, "2/2");
  EXPECT_EQ(t.session.settings.songTempo, 120);
  EXPECT_EQ(t.session.screen.screenState, 14);
}

// With no importer hook installed, a .mid path fails, and the screen state is 4, the same state
// the bad-song tests set before loading.
TEST(LoadSong, AMidiFileWithoutImporterIsRefusedLikeABadSong) {
  test::SongSession t;
  const auto r = song::loadSongFile(t.session, "/nowhere/song.mid");
  EXPECT_EQ(r.status, song::LoadStatus::Failed);
  EXPECT_EQ(t.session.screen.screenState, 4);
}

}  // namespace
