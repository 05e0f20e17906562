// The program as main() assembles it: every slot through which one part of
// the program reaches another is filled, except the slots of features not
// built yet, each named below; every slot filled is also read somewhere in
// the program (a slot only filled is dead wiring); and every control the
// parts answer exists in the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "ProgramRig.h"
#include "control/song/LoadPipeline.h"
#include "app/KeyHooks.h"
#include "playback/Scheduler.h"
#include "app/LoadHooks.h"

namespace lyravo::test {
namespace {

using app::KeyHooks;
using playback::SchedulerHooks;
using song::LoadHooks;

struct Slot {
  std::string name;
  std::function<bool(app::Session&)> filled;
};

#define LOAD_SLOT(n) Slot{"LoadHooks::" #n, [](app::Session& s) { return static_cast<bool>(s.loadHooks.n); }}
#define KEY_SLOT(n) Slot{"KeyHooks::" #n, [](app::Session& s) { return static_cast<bool>(s.keyHooks.n); }}
#define SCHEDULER_SLOT(n) \
  Slot{"SchedulerHooks::" #n, [](app::Session& s) { return static_cast<bool>(s.scheduler().hooks.n); }}

const std::vector<Slot> kLoadSlots = {
    LOAD_SLOT(EnableMenu), LOAD_SLOT(PointAJour), LOAD_SLOT(beforeOpening), LOAD_SLOT(resetSongSettings), LOAD_SLOT(selectedSongPath),
    LOAD_SLOT(noSelection), LOAD_SLOT(songRefused), LOAD_SLOT(OuvrirFichierMidi), LOAD_SLOT(resetStaffRouting), LOAD_SLOT(fillRouting),
    LOAD_SLOT(SeparerNotesProches), LOAD_SLOT(AllongerNotesCourtes), LOAD_SLOT(AppliquerDifferencelatence),
    LOAD_SLOT(StockerDureePedFix), LOAD_SLOT(DureePedPourCentDepuisPPP), LOAD_SLOT(RemettreDansDureePedFix),
    LOAD_SLOT(AjusterDureePed), LOAD_SLOT(AppliquerPedAuto), LOAD_SLOT(PedSustainMid), LOAD_SLOT(pedalAfterLoad),
    LOAD_SLOT(autoPedalAllSongs), LOAD_SLOT(CalculerAccentTrille), LOAD_SLOT(AppliquerDecap), LOAD_SLOT(cmdJpeg),
    LOAD_SLOT(OuvrirSco), LOAD_SLOT(requestScoreOpening),
    LOAD_SLOT(AfficherClaviers), LOAD_SLOT(restoreChannelLayout), LOAD_SLOT(cmdDefault), LOAD_SLOT(askMusicianPart),
    LOAD_SLOT(DecalerNoffPseudoPed), LOAD_SLOT(JouerSteinberg), LOAD_SLOT(loadStaffRouting),
    LOAD_SLOT(interpretationChosen),
    LOAD_SLOT(stopReferenceTone), LOAD_SLOT(trillAccentConfirmed), LOAD_SLOT(openTempoEditor),
    LOAD_SLOT(closeNoteByNote), LOAD_SLOT(suiteStart), LOAD_SLOT(pianoTypeQuestion), LOAD_SLOT(ListeInstruments),
    LOAD_SLOT(forgetScore),
};

const std::vector<Slot> kKeySlots = {
    KEY_SLOT(restoreProgramSnapshot), KEY_SLOT(storeProgramSnapshot), KEY_SLOT(preloadRunning),
    KEY_SLOT(stopPreload), KEY_SLOT(cancelRitardandoMarks), KEY_SLOT(placeRitardandoMark),
    KEY_SLOT(tempoEditorKey), KEY_SLOT(tempoTyping), KEY_SLOT(ritardandoOnStart), KEY_SLOT(ritardandoOnStop),
    KEY_SLOT(FixerFrF1e), KEY_SLOT(pedalMarkSearch), KEY_SLOT(pedalMarkMove), KEY_SLOT(liveCaptureKeyDown),
    KEY_SLOT(liveCaptureKeyUp), KEY_SLOT(liveCaptureHappened), KEY_SLOT(noteListKeyUp), KEY_SLOT(startListening),
    KEY_SLOT(noteListHelp), KEY_SLOT(scrollSongList), KEY_SLOT(alignAudioStart), KEY_SLOT(latencyStartShift),
    KEY_SLOT(scoreBandReference), KEY_SLOT(resetKeyboardStates), KEY_SLOT(rememberLastLayout),
    KEY_SLOT(suiteTimerArmed), KEY_SLOT(stopSuiteTimer), KEY_SLOT(scoreLearningStep), KEY_SLOT(closePopups),
    KEY_SLOT(startFollowing), KEY_SLOT(stopFollowing), KEY_SLOT(followResume),
};

const std::vector<Slot> kSchedulerSlots = {
    SCHEDULER_SLOT(bandSwitch), SCHEDULER_SLOT(afficherChronometre), SCHEDULER_SLOT(lyricsShown), SCHEDULER_SLOT(avancerCurseurRit),
    SCHEDULER_SLOT(curseurTempo), SCHEDULER_SLOT(redrawTempoCursor), SCHEDULER_SLOT(playAudio),
    SCHEDULER_SLOT(startOneShot), SCHEDULER_SLOT(suiteNextSong), SCHEDULER_SLOT(openPendingScore),
    SCHEDULER_SLOT(runPendingHiddenScore), SCHEDULER_SLOT(latencyMeasureStep), SCHEDULER_SLOT(fmSuivantNpn),
    SCHEDULER_SLOT(preloadScaleEnded), SCHEDULER_SLOT(preloadRunning), SCHEDULER_SLOT(preloadStep), SCHEDULER_SLOT(handPedalHeld),
    SCHEDULER_SLOT(scoreShown), SCHEDULER_SLOT(softPedalOnResume), SCHEDULER_SLOT(scoreUsesRunningCount),
    SCHEDULER_SLOT(porteeEtPorteeSuivante), SCHEDULER_SLOT(afficher2Bandes), SCHEDULER_SLOT(learningBandMeasure),
    SCHEDULER_SLOT(learningBandAdvance), SCHEDULER_SLOT(resetKeyboards), SCHEDULER_SLOT(clearLiveCapture),
    SCHEDULER_SLOT(clearPendingMoves), SCHEDULER_SLOT(followTick),
};

// The features not built yet, and the slots each will fill. A feature that
// is built fills its slots in the program's assembly and leaves this table.
const std::map<std::string, const char*> kNotYetBuilt = {
};

// Every slot is a std::function, and std::function has one size whatever it
// holds: a slot added to a hook table and missing from the lists above shows
// as a difference in size.
template <class Hooks>
void expectEverySlotListed(const std::vector<Slot>& list, const char* table) {
  EXPECT_EQ(sizeof(Hooks), list.size() * sizeof(std::function<void()>))
      << table << " has slots that this test does not list";
}

// The program's sources with their comments and the texts of their string
// and character literals left out, so that a name in a comment or a message
// is not taken for code.
std::string sourceCode(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream whole;
  whole << in.rdbuf();
  const std::string text = whole.str();
  std::string code;
  code.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (c == '/' && next == '/') {
      i = std::min(text.find('\n', i), text.size()) - 1;
    } else if (c == '/' && next == '*') {
      i = std::min(text.find("*/", i + 2), text.size() - 2) + 1;
      code += ' ';
    } else if (c == '\'' && i > 0 && std::isalnum(static_cast<unsigned char>(text[i - 1]))) {
      code += c;  // a digit separator (999'999)
    } else if (c == '"' || c == '\'') {
      for (++i; i < text.size() && text[i] != c; ++i) {
        if (text[i] == '\\') ++i;
      }
      code += "\"\"";
    } else {
      code += c;
    }
  }
  return code;
}

// Every member the program's sources read ("x.m" or "x->m" not followed by
// a plain "="): members called, tested, handed on, or kept to chain to them.
// Filling a slot ("x.slot = ...") or emptying it is no reading.
std::set<std::string> membersRead() {
  namespace fs = std::filesystem;
  const auto isName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  std::set<std::string> read;
  const fs::path src = fs::path(LYRAVO_DATA_DIR).parent_path() / "src";
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    const std::string code = sourceCode(entry.path());
    for (std::size_t i = 0; i < code.size(); ++i) {
      std::size_t at = i;
      if (code[i] == '.') {
        at = i + 1;
      } else if (code.compare(i, 2, "->") == 0) {
        at = i + 2;
      } else {
        continue;
      }
      while (at < code.size() && std::isspace(static_cast<unsigned char>(code[at]))) ++at;
      if (at >= code.size() || std::isdigit(static_cast<unsigned char>(code[at])) || !isName(code[at])) continue;
      std::size_t end = at;
      while (end < code.size() && isName(code[end])) ++end;
      std::size_t after = end;
      while (after < code.size() && std::isspace(static_cast<unsigned char>(code[after]))) ++after;
      const bool assigned = after + 1 < code.size() && code[after] == '=' && code[after + 1] != '=';
      if (!assigned) read.insert(code.substr(at, end - at));
      i = end - 1;
    }
  }
  return read;
}

class ProgramWiring : public ::testing::Test, protected ProgramRig {
 protected:
  ProgramWiring() { start(); }
};

TEST_F(ProgramWiring, EverySlotIsFilledUnlessAFeatureNotYetBuiltWillFillIt) {
  expectEverySlotListed<LoadHooks>(kLoadSlots, "LoadHooks");
  expectEverySlotListed<KeyHooks>(kKeySlots, "KeyHooks");
  expectEverySlotListed<SchedulerHooks>(kSchedulerSlots, "SchedulerHooks");

  std::set<std::string> listed;
  for (const auto* list : {&kLoadSlots, &kKeySlots, &kSchedulerSlots}) {
    for (const Slot& slot : *list) {
      listed.insert(slot.name);
      const auto pending = kNotYetBuilt.find(slot.name);
      if (slot.filled(session)) {
        EXPECT_EQ(pending, kNotYetBuilt.end())
            << slot.name << " is filled: its feature is built, take it off the table of features not yet built";
      } else {
        EXPECT_NE(pending, kNotYetBuilt.end())
            << slot.name << " is empty in the program, and no feature not yet built is named to fill it";
      }
    }
  }
  for (const auto& [name, feature] : kNotYetBuilt) {
    EXPECT_EQ(listed.count(name), 1u) << name << " (" << feature << ") is no slot of the hook tables";
  }
}

// A slot the assembly fills and no part ever reads does nothing for the
// musician: either its caller is missing or the slot should go.
TEST_F(ProgramWiring, EverySlotFilledIsReadSomewhereInTheProgram) {
  const std::set<std::string> read = membersRead();
  ASSERT_EQ(read.count("PointAJour"), 1u) << "the program's sources were not found";
  for (const auto* list : {&kLoadSlots, &kKeySlots, &kSchedulerSlots}) {
    for (const Slot& slot : *list) {
      if (!slot.filled(session)) continue;
      const std::string member = slot.name.substr(slot.name.find("::") + 2);
      EXPECT_EQ(read.count(member), 1u) << slot.name << " is filled, and nothing in the program calls it";
    }
  }
}

TEST_F(ProgramWiring, EveryControlThePartsAnswerIsAControlOfTheWindow) {
  const std::vector<std::string> answered = session.events.controls();
  ASSERT_NE(std::find(answered.begin(), answered.end(), "cmdPlay"), answered.end());
  for (const std::string& name : answered) {
    const bool exists = name == "frmMain" || program.window.control(name) != nullptr ||
                        program.window.menuItem(name) != nullptr;
    EXPECT_TRUE(exists) << "handlers for \"" << name << "\", which the window does not have";
  }
}

// The engraver of MusicXML scores reports to the score display, which asks
// it for a score without pages of its own.
TEST_F(ProgramWiring, TheEngraverReportsToTheScoreDisplay) {
  EXPECT_TRUE(static_cast<bool>(program.engraver.finished));
  // Nothing installed in the rig: the display asked for a score gives the
  // hint how to get LilyPond, which it can only do holding the engraver.
  TempFolder folder{"lyravo-wiring"};
  const std::string file = folder.file("One.musicxml");
  std::ofstream(file) << "<?xml version=\"1.0\"?><score-partwise version=\"4.0\"><part-list><score-part id=\"P1\">"
                         "<part-name>Flute</part-name></score-part></part-list><part id=\"P1\"><measure number=\"1\">"
                         "<attributes><divisions>1</divisions></attributes><note><pitch><step>C</step><octave>5</octave>"
                         "</pitch><duration>4</duration></note></measure></part></score-partwise>";
  session.screen.screenState = app::screen::kSongLists;
  ASSERT_TRUE(song::loadSongFile(session, file).ok());
  EXPECT_EQ(notices, std::vector<std::string>{session.messages(1030)});
}

TEST_F(ProgramWiring, OpeningTheSongListsDisarmsTheNextSongOfASuite) {
  timerVB6.start(5000);
  session.events.raise("mnuOuvrir", app::ControlEvent::Click);
  EXPECT_FALSE(timerVB6.active());
}

}  // namespace
}  // namespace lyravo::test
