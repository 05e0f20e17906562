// The real-piano and organ menus as the musician uses them: the
// repeated-notes test on the play timer, the trill accent and the soft
// pedal, the lengthening and separation dialogs, connecting the organ and
// its overflow notes, and a demo song played on the organ.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/Session.h"
#include "adapt/trills/TrillAccent.h"
#include "control/adapt/Adaptations.h"
#include "control/adapt/SongAdaptations.h"
#include "control/render/Performance.h"
#include "control/song/LoadPipeline.h"
#include "app/AppSettings.h"
#include "i18n/Language.h"
#include "playback/Scheduler.h"
#include "song/SongSettings.h"
#include "song/SongTable.h"
#include "support/RecordingView.h"
#include "support/SessionRig.h"
#include "support/SongInvariants.h"

namespace lyravo::test {
namespace {

using app::Answer;
namespace screen = app::screen;

// Path of a demo song in the songs folder under LYRAVO_DATA_DIR.
std::string demo(const std::string& name) { return std::string(LYRAVO_DATA_DIR) + "/songs/" + name; }

class AdaptationsRig : public ::testing::Test, public SessionRig<RecordingView> {
 protected:
  // Two output devices, Piano and Synth; boxes without a scripted answer get Ok, and every test
  // starts on the performance screen.
  AdaptationsRig() : SessionRig({"Piano", "Synth"}) {
    playOnVirtualClock();
    view.unscriptedAnswer = Answer::Ok;
    session.screen.screenState = screen::kPerformance;
  }
  void click(const char* control) { session.events.raise(control, app::ControlEvent::Click); }
  // ASSERT_TRUE inside a void helper only returns from load, so a failed load leaves the state at
  // kSongLists and the test goes on.
  void load(const std::string& name) {
    session.screen.screenState = screen::kSongLists;
    ASSERT_TRUE(song::loadSongFile(session, demo(name)).ok());
    session.screen.screenState = screen::kPerformance;
  }
  // Note-ons and note-offs of A4 that reached the piano, as (time, on).
  std::vector<std::pair<long, bool>> strikes() const {
    std::vector<std::pair<long, bool>> out;
    for (const auto& m : devices.sent()) {
      // Only channel 1 note-on (0x90) and note-off (0x80) messages for MIDI note 69 count; times
      // are device timestamps.
      if (m.data1 == 69 && (m.status == 0x90 || m.status == 0x80)) out.push_back({m.timeMs, m.status == 0x90});
    }
    return out;
  }
  // Declared last, so it is built after the rig base has set up the session it uses.
  control::adapt::Adaptations adaptations{session};
};

struct RepeatCase {
  int slider;
  std::vector<std::pair<long, bool>> expected;  // the first strikes
};

TEST_F(AdaptationsRig, TheRepeatedNotesTestStrikesA4WithTheSilenceOfTheSlider) {
  const std::vector<RepeatCase> cases = {
      // No silence: 220 ms of sound, 1 ms of silence (the first strike 180 ms).
      {0, {{0, true}, {180, false}, {181, true}, {401, false}, {402, true}}},
      // 160 ms of silence: 60 ms of sound (the first strike 20 ms).
      {160, {{0, true}, {20, false}, {180, true}, {240, false}, {400, true}}},
  };
  load("Greensleeves.q@n");
  for (const RepeatCase& c : cases) {
    // Cleared per case so strikes() sees only this run's messages.
    devices.clearSent();
    click("mnuNotesRepet");
    ASSERT_EQ(session.screen.screenState, screen::kRepeatTest);
    view.setValue("Slider2", c.slider);
    // The value is set first and then the Change event is raised, as a moved slider would; the
    // label must echo the value.
    session.events.raise("Slider2", app::ControlEvent::Change);
    EXPECT_EQ(view.text("lblTessiture"), std::to_string(c.slider));
    // The device clock is aligned with the virtual clock so message times can be taken relative to
    // start.
    devices.setNowMs(clock.nowMs());
    const long start = clock.nowMs();
    // The handler registered for the repeat test is called directly; once started, cmdOK shows
    // message 969.
    session.screens.find(screen::kRepeatTest)->cmdOK();
    EXPECT_EQ(view.text("cmdOK"), session.messages(969));
    advance(410);
    std::vector<std::pair<long, bool>> seen;
    for (const auto& [t, on] : strikes()) {
      // Only the first expected.size() strikes are compared; the later ones in the 410 ms are
      // ignored.
      if (seen.size() < c.expected.size()) seen.push_back({t - start, on});
    }
    EXPECT_EQ(seen, c.expected) << "slider " << c.slider;
    // Closing while the test runs ends the note and the timer.
    session.screens.find(screen::kRepeatTest)->cmdTriTitre();
    EXPECT_FALSE(clock.enabled());
    EXPECT_EQ(clock.periodMs(), playback::Scheduler::kPeriodMs);
    EXPECT_FALSE(strikes().back().second) << "the last A4 message ends the note";
    EXPECT_EQ(session.screen.screenState, screen::kPerformance);
    EXPECT_FALSE(adaptations.repeatTestRunning());
  }
}

TEST_F(AdaptationsRig, WithoutASongTheRepeatedNotesTestClosesToTheWindowWaitingForASong) {
  session.screen.screenState = screen::kNothing;
  click("mnuNotesRepet");
  session.screens.find(screen::kRepeatTest)->cmdOK();
  advance(300);
  EXPECT_FALSE(strikes().empty()) << "the test sounds without a song";
  // Without a song, cmdOK1 closes the test back to kNothing instead of performance.
  session.screens.find(screen::kRepeatTest)->cmdOK1();
  EXPECT_EQ(session.screen.screenState, screen::kNothing);
  EXPECT_FALSE(clock.enabled());
  EXPECT_FALSE(strikes().back().second);
}

TEST_F(AdaptationsRig, TheTrillAccentAndTheConstantSoftPedalExcludeEachOther) {
  // The accent kept from the previous run shows on the menu with the song.
  session.app.accentTrillsOn = true;
  load("Greensleeves.q@n");
  EXPECT_TRUE(view.isChecked("mnuAccentTrilles"));
  // Yes answers the question asked when unchecking; turning the accent back on asks nothing that
  // needs scripting.
  view.answers = {Answer::Yes};
  click("mnuAccentTrilles");
  ASSERT_FALSE(session.app.accentTrillsOn);
  click("mnuAccentTrilles");
  EXPECT_TRUE(session.app.accentTrillsOn);
  EXPECT_TRUE(view.isChecked("mnuAccentTrilles"));
  EXPECT_TRUE(session.settings.songSettingsDirty);
  EXPECT_EQ(session.screen.screenState, screen::kPerformance);

  view.answers = {Answer::Yes};
  // Switching the soft pedal on turns the accent off, and switching the accent on later turns the
  // pedal off, so at most one is on.
  click("mnuPedSoft");
  EXPECT_TRUE(session.app.softPedalOn);
  EXPECT_TRUE(view.isChecked("mnuPedSoft"));
  EXPECT_FALSE(view.isChecked("mnuAccentTrilles"));
  EXPECT_FALSE(session.app.accentTrillsOn);

  click("mnuAccentTrilles");
  EXPECT_FALSE(session.app.softPedalOn);
  EXPECT_FALSE(view.isChecked("mnuPedSoft"));
  // Unchecking asks first; No keeps the accent (and computes it again).
  view.answers = {Answer::No};
  click("mnuAccentTrilles");
  EXPECT_TRUE(session.app.accentTrillsOn);
  // The question asked before unchecking is built from messages 1106 and 1068.
  EXPECT_EQ(view.boxes.back().line(), session.messages(1106) + "|" + session.messages(1068));
  view.answers = {Answer::Yes};
  click("mnuAccentTrilles");
  EXPECT_FALSE(session.app.accentTrillsOn);
  EXPECT_FALSE(view.isChecked("mnuAccentTrilles"));
}

TEST_F(AdaptationsRig, TrillsAreLookedForOnlyWhileTheAccentIsInUse) {
  // A second's rest, a trill C5-D5 at 120 ms on the accompaniment, a rest.
  song::Song& s = session.song;
  // A hand-built song: entry 0 is a blank placeholder, then two FR lines, a melody note, eight
  // alternating accompaniment notes 120 ms apart and a closing melody note.
  s = song::Song();
  s.songSource = song::SongSource::Own;
  const auto add = [&s](const char* kind, long note, long delay) {
    song::Event e;
    e.kind = kind;
    e.note = note;
    e.delay = e.delayMs = delay;
    // Staff is 1 for kinds that begin with FM and 2 for every other kind; redirect is the entry's
    // own index.
    e.staff = kind[0] == 'F' && kind[1] == 'M' ? 1 : 2;
    e.redirect = static_cast<long>(s.events.size());
    s.events.push_back(e);
  };
  add("", 0, 0);
  add("FR", 0, 0);
  add("FR", 0, 0);
  add("FM", 40, 1000);
  add("nFM", 40, 0);
  for (int i = 0; i < 8; ++i) {
    add("FA", 72 + i % 2, 120);
    add("nFA", 72 + i % 2, 0);
  }
  add("FM", 40, 1000);
  add("nFM", 40, 0);
  // eventCount leaves out the placeholder at index 0, so lines run from 1 to eventCount.
  s.eventCount = static_cast<long>(s.events.size()) - 1;
  song::CalculerTableauFR(s);
  // The accompaniment layout and two-synth routing are set before CalculerAccentTrille runs on the
  // table.
  session.settings.channelLayout = song::ChannelLayout::Accpt1;
  session.app.twoSynthRouting = true;
  const auto marked = [this](const char* mark) {
    int count = 0;
    for (long i = 1; i <= session.song.eventCount; ++i) count += session.song.at(i).extras().trillMark == mark ? 1 : 0;
    return count;
  };
  session.song.at(5).editExtras().trillMark = "D";  // left by an earlier computation
  session.app.accentTrillsOn = false;
  control::adapt::CalculerAccentTrille(session);
  EXPECT_EQ(marked("D") + marked("A") + marked("F"), 0) << "no search, and no mark left, while the accent is off";
  session.app.accentTrillsOn = true;
  control::adapt::CalculerAccentTrille(session);
  // With the accent on, one D and one F mark are set.
  EXPECT_EQ(marked("D"), 1);
  EXPECT_EQ(marked("F"), 1);
}

TEST_F(AdaptationsRig, TheSeparationDialogTakesAGapFrom20To100AndElse60) {
  session.app.electronicPiano = false;
  load("Greensleeves.q@n");
  ASSERT_FALSE(adaptations.separationPending());
  // Traced: 150 and 5 are outside 20..100 and give 60, 40 is kept, and -90 loses its sign and
  // gives 90; after each run every note-on must still have its note-off.
  for (const auto& [typed, gap] : std::vector<std::pair<std::string, long>>{{"150", 60}, {"40", 40}, {"-90", 90}, {"5", 60}}) {
    view.inputs = {typed};
    click("mnuSeparerNotesPiano");
    EXPECT_EQ(session.app.separateNotesValue, gap) << typed;
    EXPECT_EQ(notePairFault(session.song), "") << typed;
  }
  // An empty answer changes nothing.
  view.inputs = {""};
  // An empty answer leaves the 60 set by the last case.
  click("mnuSeparerNotes");
  EXPECT_EQ(session.app.separateNotesValue, 60);
}

TEST_F(AdaptationsRig, OnAnElectronicPianoNothingIsSeparatedUntilTheMusicianSaysItIsAHammerPiano) {
  ASSERT_TRUE(session.app.electronicPiano);
  load("Greensleeves.q@n");
  EXPECT_TRUE(adaptations.separationPending());
  // Asking for the separation on an electronic piano asks which piano plays:
  // still the electronic one, no gap to ask and nothing separated.
  const song::Song before = session.song;
  // No to message 1275 keeps the electronic piano: no gap prompt, the pending separation is
  // dropped and the line count is unchanged.
  view.answers = {Answer::No};
  click("mnuSeparerNotes");
  ASSERT_FALSE(view.boxes.empty());
  EXPECT_EQ(view.boxes.back().title, session.messages(1275)) << "the hammer or electronic piano question";
  EXPECT_TRUE(view.prompts.empty());
  EXPECT_TRUE(session.app.electronicPiano);
  EXPECT_FALSE(adaptations.separationPending());
  EXPECT_EQ(session.song.eventCount, before.eventCount);

  view.answers = {Answer::Yes};
  // Yes switches to a hammer piano and reloads with the separation done; No switches back and the
  // separation is pending again.
  click("mnuPianoElectro");
  EXPECT_FALSE(session.app.electronicPiano);
  EXPECT_FALSE(adaptations.separationPending()) << "the song was reloaded and separated";
  view.answers = {Answer::No};
  click("mnuPianoElectro");
  EXPECT_TRUE(session.app.electronicPiano);
  EXPECT_TRUE(adaptations.separationPending());
}

TEST_F(AdaptationsRig, TheFirstSeparationClickOnAnElectronicPianoLeadsToTheGapOnceItIsAHammerPiano) {
  load("Greensleeves.q@n");
  ASSERT_TRUE(adaptations.separationPending());
  view.answers = {Answer::Yes};  // a piano with hammers
  view.inputs = {"80"};
  // One click converts to a hammer piano and asks the gap at once, so 80 is applied and both note
  // pairs and pending state settle.
  click("mnuSeparerNotesPiano");
  EXPECT_FALSE(session.app.electronicPiano);
  EXPECT_EQ(view.prompts.size(), 1u) << "the gap is asked at the first click";
  EXPECT_EQ(session.app.separateNotesValue, 80);
  EXPECT_FALSE(adaptations.separationPending());
  EXPECT_EQ(notePairFault(session.song), "");
}

TEST_F(AdaptationsRig, ALengtheningAppliedByAnInterpretationLengthensTheSongsOpenedAfter) {
  load("Greensleeves.q@n");
  const song::Song plain = session.song;
  // What an interpretation leaves once it has lengthened its song's notes.
  session.app.lengthenNotesValue = -400;
  load("Greensleeves.q@n");
  EXPECT_EQ(session.app.lengthenNotesValue, 400);
  bool lengthened = false;
  for (long i = 1; i <= session.song.eventCount && i <= plain.eventCount; ++i) {
    // Only lines present in both songs are compared; any change of kind or delay counts as
    // lengthened.
    lengthened = lengthened || session.song.at(i).kind != plain.at(i).kind || session.song.at(i).delay != plain.at(i).delay;
  }
  EXPECT_TRUE(lengthened) << "the song opened next is lengthened";
}

TEST_F(AdaptationsRig, TheLengtheningDialogLengthensShortNotesAndZeroGivesTheFileBack) {
  load("Greensleeves.q@n");
  const long total = totalTime(session.song, false);
  const auto pairs = notePairFault(session.song);
  ASSERT_EQ(pairs, "");
  view.inputs = {"400"};
  // Lengthening by 400 must keep every note pair and the total time.
  click("mnuAllongerNotesPiano");
  EXPECT_EQ(session.app.lengthenNotesValue, 400);
  EXPECT_EQ(adaptations.lengthenNotesTyped(), 400);
  EXPECT_EQ(notePairFault(session.song), "");
  EXPECT_EQ(totalTime(session.song, false), total);
  song::Song lengthened = session.song;
  view.inputs = {"0"};
  // 0 reloads the file's own lengths, so at least one delay must differ from the lengthened copy.
  click("mnuAllongerNotes");
  EXPECT_EQ(session.app.lengthenNotesValue, 0);
  bool differs = false;
  for (long i = 1; i <= session.song.eventCount; ++i) differs = differs || session.song.at(i).delay != lengthened.at(i).delay;
  EXPECT_TRUE(differs) << "0 reloads the song's own lengths";
}

TEST_F(AdaptationsRig, ConnectingTheOrganSetsItsLayoutAndProgramsAndDisconnectingOpensTheProgramPanel) {
  load("Greensleeves.q@n");
  bool programPanel = false;
  // Records whether disconnecting raises the program panel's click.
  session.events.on("cmdPrgChg", app::ControlEvent::Click, [&](app::EventArgs&) { programPanel = true; });
  // Ok, Ok, then Yes connects: organ mode, the Accpt1 layout and programs 75 and 74, without the
  // program panel.
  view.answers = {Answer::Ok, Answer::Ok, Answer::Yes};
  click("mnuDecapPrgChg");
  EXPECT_TRUE(session.settings.organMode);
  EXPECT_TRUE(view.isChecked("mnuDecapPrgChg"));
  EXPECT_EQ(session.settings.channelLayout, song::ChannelLayout::Accpt1);
  EXPECT_EQ(session.settings.programAccpt1, 75);
  EXPECT_EQ(session.settings.programMelody2, 74);
  EXPECT_FALSE(programPanel);

  // Cancel at the third box keeps the organ connected.
  view.answers = {Answer::Ok, Answer::Ok, Answer::Cancel};
  click("mnuDecapPrgChg");
  EXPECT_TRUE(session.settings.organMode);

  // No at the third box disconnects, unchecks the menu and raises cmdPrgChg.
  view.answers = {Answer::Ok, Answer::Ok, Answer::No};
  click("mnuDecapPrgChg");
  EXPECT_FALSE(session.settings.organMode);
  EXPECT_FALSE(view.isChecked("mnuDecapPrgChg"));
  EXPECT_TRUE(programPanel);
}

TEST_F(AdaptationsRig, ADemoSongPlaysOnTheOrganWithItsOverflowNotesOnChannels8And9) {
  load("Greensleeves.q@n");
  view.answers = {Answer::Ok, Answer::Ok, Answer::Yes};
  click("mnuDecapPrgChg");
  // Overflow notes: No (32-foot bass), Yes (4-foot treble).
  view.answers = {Answer::No, Answer::Yes};
  click("mnuDebordantes");
  EXPECT_EQ(session.app.organBassFeet, 32);
  EXPECT_EQ(session.app.organTrebleFeet, 4);
  EXPECT_TRUE(session.app.overflowNotesOn);

  control::render::RecordingDevices recording({"Organ", "Synth"});
  app::View quiet;
  audio::NullWavePlayer wave;
  timer::VirtualTimer clock2;
  // A second session over recording devices named Organ and Synth replays the connected organ
  // session with copies of its settings and song.
  app::Session played(app::Platform{recording, clock2, wave, quiet});
  i18n::ChargerTaal(played.messages);
  played.app = session.app;
  played.settings = session.settings;
  played.song = session.song;
  // The accompaniment two octaves down: its bass falls below the pipes; the
  // melody two octaves up: its top rises above them.
  for (long i = 1; i <= played.song.eventCount; ++i) {
    song::Event& e = played.song.at(i);
    const std::string_view kind(e.kind);
    // Every kind containing FA drops 24 semitones and the four melody kinds rise 24, pushing notes
    // past both ends of the pipes' range.
    if (kind.find("FA") != std::string_view::npos) e.note -= 24;
    if (kind == "FM" || kind == "FM+" || kind == "nFM" || kind == "nFM+") e.note += 24;
  }
  played.app.deviceFA = 0;
  played.app.staffDevice[0] = 1;
  // The clock lambda turns virtual milliseconds into microseconds, the unit of m.us tested below.
  control::render::Performance performance(played, recording, [&clock2] { return clock2.nowMs() * 1000LL; });
  performance.prepare();
  control::render::RenderOptions options;
  options.pressAfterMs = 100;
  performance.runVirtual(clock2, options);

  int programsAtStart = 0;
  std::set<std::pair<int, int>> noteChannels;  // (channel, device)
  for (const auto& m : performance.performed()) {
    // Program changes on channels 3 and 4 (0xC2, 0xC3) must both be sent at time 0.
    if (m.us == 0 && (m.status == 0xC2 || m.status == 0xC3)) ++programsAtStart;
    // The low nibble of a note-on status plus 1 gives the 1-based channel, paired with the device
    // index.
    if ((m.status & 0xF0) == 0x90) noteChannels.insert({(m.status & 0x0F) + 1, m.device});
  }
  EXPECT_EQ(programsAtStart, 2);
  // The pipe organ on device 0 plays its two keyboards; the electronic
  // organ on device 1 plays what the pipes cannot, low and high.
  const struct {
    int channel, device;
    const char* what;
  } expected[] = {{3, 0, "the pipes' accompaniment keyboard"},
                  {4, 0, "the pipes' melody keyboard"},
                  {8, 1, "the low overflow"},
                  {9, 1, "the high overflow"}};
  for (const auto& e : expected) EXPECT_EQ(noteChannels.count({e.channel, e.device}), 1u) << e.what;
  // The set holds exactly the four expected pairs, so no note went to any other channel or device.
  EXPECT_EQ(noteChannels.size(), std::size(expected)) << "no note on any other channel or device";
}

TEST_F(AdaptationsRig, TheOverflowNotesGoOffAgainAndTheHelpStopsAtCancel) {
  // Yes at the first box gives 16 and No at the second gives 2; the second click turns the
  // overflow notes off.
  view.answers = {Answer::Yes, Answer::No};
  click("mnuDebordantes");
  EXPECT_EQ(session.app.organBassFeet, 16);
  EXPECT_EQ(session.app.organTrebleFeet, 2);
  click("mnuDebordantes");
  EXPECT_FALSE(session.app.overflowNotesOn);
  EXPECT_FALSE(view.isChecked("mnuDebordantes"));

  const auto before = view.boxes.size();
  view.answers = {Answer::Cancel};
  // Cancel at the first help box stops after one box; with Ok twice three boxes show, the last
  // answered by the unscripted Ok.
  click("mnuAideOrgue");
  EXPECT_EQ(view.boxes.size(), before + 1);
  view.answers = {Answer::Ok, Answer::Ok};
  click("mnuAideOrgue");
  EXPECT_EQ(view.boxes.size(), before + 3);
}

// Every transformation, run as the program runs it on each demo song,
// leaves the table consistent (see support/SongInvariants.h).
TEST_F(AdaptationsRig, EveryAdaptationOfEveryDemoSongKeepsTheTableConsistent) {
  struct Transformation {
    const char* name;
    std::function<void(app::Session&)> run;
  };
  // Each transformation sets the flags it needs and then runs the same entry point the program
  // calls.
  const std::vector<Transformation> transformations = {
      {"lengthen 50", [](app::Session& x) { x.app.lengthenNotesValue = 50; control::adapt::AllongerNotesCourtes(x); }},
      {"lengthen 400", [](app::Session& x) { x.app.lengthenNotesValue = 400; control::adapt::AllongerNotesCourtes(x); }},
      {"separate on a real piano", [](app::Session& x) { x.app.electronicPiano = false; control::adapt::SeparerNotesProches(x); }},
      {"separate on the organ", [](app::Session& x) { x.settings.organMode = true; control::adapt::SeparerNotesProches(x); }},
      {"trill accent", [](app::Session& x) {
         x.app.accentTrillsOn = true;
         x.settings.channelLayout = song::ChannelLayout::AllOn1;
         control::adapt::CalculerAccentTrille(x);
       }},
      {"organ directives", [](app::Session& x) { control::adapt::AppliquerDecap(x); }},
  };
  std::vector<std::string> songs;
  // Every .q@n file in the songs folder is tested; an empty folder fails the test.
  for (const auto& e : std::filesystem::directory_iterator(std::string(LYRAVO_DATA_DIR) + "/songs")) {
    if (e.path().extension() == ".q@n") songs.push_back(e.path().filename().string());
  }
  ASSERT_FALSE(songs.empty());
  for (const std::string& name : songs) {
    for (const Transformation& t : transformations) {
      // Settings are reset and the song reloaded for each pair, so transformations never build on
      // one another.
      session.app = app::AppSettings{};
      session.settings = song::SongSettings{};
      load(name);
      song::Song& s = session.song;
      // Sub-event lists naming a few lines further on.
      for (long i = s.sectionStartOr0(2) + 1; i + 3 <= s.eventCount; i += 17) {
        s.at(i).editExtras().subEventLines = std::to_string(i + 1) + ";" + std::to_string(i + 3) + ";";
      }
      // Lines are tagged before the snapshots of note-on times, total time and named lines are
      // taken.
      tagLines(s);
      const std::string where = name + ", " + t.name;
      ASSERT_EQ(notePairFault(s), "") << where;
      const auto ons = noteOnTimes(s, false);
      const long total = totalTime(s, false);
      const auto named = namedLines(s);
      const long count = s.eventCount;

      t.run(session);

      // A transformation that adds lines shifts the total time and every note-on by kLeadInMs;
      // otherwise nothing may move.
      const long added = s.eventCount > count ? lyravo::adapt::trills::kLeadInMs : 0;
      EXPECT_EQ(notePairFault(s), "") << where;
      EXPECT_EQ(totalTime(s, false), total + added) << where;
      auto shifted = ons;
      for (auto& [tag, time] : shifted) time += added;
      EXPECT_EQ(noteOnTimes(s, false), shifted) << where;
      // The sub-event lists must still name the same lines after the transformation.
      EXPECT_EQ(namedLines(s), named) << where;
    }
  }
}

}  // namespace
}  // namespace lyravo::test
