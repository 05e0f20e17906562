#include "playback/Position.h"

#include <string>

#include "app/Session.h"
#include "base/Colours.h"
#include "base/Text.h"
#include "playback/MidiOutput.h"
#include "playback/Scheduler.h"

namespace lyravo::playback {

namespace {

using namespace base::colours;
constexpr double kPointFont = 25;

const song::Event& lineOf(const song::Song& song, long line) {
  static const song::Event empty;
  if (line < 1 || line >= static_cast<long>(song.events.size())) return empty;
  return song.at(line);
}


bool hasMeasureLabel(const song::Event& e) { return !e.extras().measureLabel.empty() && e.extras().measureLabel != "0"; }

// A delay step: a line with a positive actual delay that is not "FMes".
bool isDelayStep(const song::Event& e) { return e.delayMs > 0 && e.kind.code() != song::EventKind::MeasureMarker; }

using base::leadingNumber;

std::string trim(std::string_view text) {
  const auto b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const auto e = text.find_last_not_of(' ');
  return std::string(text.substr(b, e - b + 1));
}

// A number written one digit per line under two empty lines, for the narrow
// score-half labels. No band (0, after the last one) leaves the label empty:
// a "0" beside an empty half names a measure no score has.
std::string vertical(long n) {
  if (n <= 0) return {};
  std::string out = "\r\n\r\n";
  const std::string digits = std::to_string(n);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0) out += "\r\n";
    out += digits[i];
  }
  return out;
}

void showLabel(app::Session& s, const std::string& text) {
  s.view().setFontSize("lblPoint", kPointFont);
  s.view().setText("lblPoint", text);
}

void showStart(app::Session& s) {
  showLabel(s, startPositionText(s));
  s.midi().Journal("1/1");
}


// Note-by-note screens: the phrase of the list entry selected.
void noteByNotePosition(app::Session& s) {
  auto& view = s.view();
  int i = view.listIndex("lstListe");
  while (i > 0 && view.listItem("lstListe", i).rfind("////", 0) != 0) --i;
  if (i > 0) {
    const std::string entry = view.listItem("lstListe", i);
    showLabel(s, s.messages(231) + (entry.size() > 7 ? trim(std::string_view(entry).substr(7)) : std::string()));
    return;
  }
  showLabel(s, s.messages(228));
  s.song.currentSection = firstPhraseSection(s.song);
  s.song.shownSection = s.song.currentSection;
}

void performancePosition(app::Session& s, long line) {
  auto& song = s.song;
  auto& view = s.view();
  auto& hooks = s.scheduler().hooks;
  const long start = song.sectionStartOr0(2);
  if (line == start) {
    showStart(s);
    return;
  }
  const bool latency = s.settings.synthLatencyMs != 0 && !s.song.imported() &&
                       s.routing.deviceFAName != s.routing.staffDeviceName(0);
  long r = line;
  if (latency && lineOf(song, line).extras().latencyLink >= 1) r = lineOf(song, line).extras().latencyLink;

  // The chord that sounds: it ends at the first delay step from r on (e) and
  // starts after the delay step before it (c).
  long e = r;
  while (e < song.eventCount && !isDelayStep(lineOf(song, e))) ++e;
  long c = e - 1;
  while (c > start && !isDelayStep(lineOf(song, c))) --c;
  if (c < start) c = start;
  // The measure that holds it; when it starts in an earlier chord, the
  // measure began before the chord.
  long a = 0;
  bool begunEarlier = false;
  for (long i = c; i <= e; ++i) {
    if (hasMeasureLabel(lineOf(song, i))) {
      a = i;
      break;
    }
  }
  if (a == 0) {
    begunEarlier = true;
    a = c - 1;
    while (a > start && !hasMeasureLabel(lineOf(song, a))) --a;
    if (a < start) a = start;
  }

  if (latency) {
    const long l = lineOf(song, line).extras().latencyLink;
    const song::Event& shown = lineOf(song, l);
    showLabel(s, positionText(s, shown.extras().phraseOfLine, shown.extras().measureLabel));
    if (l == s.scheduler().latencyStopLine()) {
      s.scheduler().latencyStopLineShown();
    } else if (hooks.bandSwitch) {
      hooks.bandSwitch(l, scoreMeasureKey(shown.extras().measureLabel));
    }
    if (hooks.afficherChronometre) hooks.afficherChronometre();
  } else if (e <= start) {
    showStart(s);
  } else {
    const song::Event& m = lineOf(song, a);
    showLabel(s, positionText(s, m.extras().phraseOfLine, m.extras().measureLabel));
    s.midi().Journal(m.extras().measureLabel);
  }

  if (!(hooks.scoreShown && hooks.scoreShown())) return;
  const std::string& label = lineOf(song, a).extras().measureLabel;
  long m = hooks.scoreUsesRunningCount && hooks.scoreUsesRunningCount() ? leadingNumber(label)
                                                                         : leadingNumber(scoreMeasureKey(label));
  if (begunEarlier && m > 1) --m;
  if (a <= start) m = 1;
  const int screen = s.screen.screenState;
  if (screen == app::screen::kLearning && hooks.learningBandMeasure) m = hooks.learningBandMeasure(m);
  if (!s.platform.timer.enabled()) {
    long f = m, g = m;
    if (hooks.porteeEtPorteeSuivante) hooks.porteeEtPorteeSuivante(m, f, g);
    if (hooks.afficher2Bandes) hooks.afficher2Bandes(f, g, "ToutesBarres");
    view.setText("lblMontreHaut", vertical(f));
    view.setText("lblMontreBas", vertical(g));
  }
  if (screen == app::screen::kLearning) {
    view.setForeColor("lblMontreHaut", kWhite);
    view.setBackColor("lblMontreHaut", kRed);
    view.setForeColor("lblMontreBas", kRed);
    view.setBackColor("lblMontreBas", kWhite);
    s.scheduler().paintFromTop();
    if (hooks.learningBandAdvance) hooks.learningBandAdvance();
    view.setText("frmMain", s.messages(454));
  }
}

}  // namespace

int firstPhraseSection(const song::Song& song) {
  for (int k = 1; k <= song.sectionCount && k < static_cast<int>(song.sectionOrdinal.size()); ++k) {
    if (song.sectionOrdinal[static_cast<std::size_t>(k)] > 0) return k;
  }
  return song.currentSection;
}

std::string positionText(const app::Session& session, long phrase, std::string_view measureLabel) {
  std::string text = session.messages(231);
  text += std::to_string(phrase);
  text += "\r\n";
  text += session.messages(session.song.imported() ? 1268 : 213);
  text += measureLabel;
  return text;
}

std::string startPositionText(const app::Session& session) {
  std::string text = session.messages(231);
  text += "1\r\n";
  text += session.messages(session.song.imported() ? 1268 : 213);
  text += "1/1";
  return text;
}

long shownMeasureLine(const song::Song& song, long line) {
  if (hasMeasureLabel(lineOf(song, line))) return line;
  const long start = song.sectionStartOr0(2);
  for (long l = line - 1; l >= start && l >= 1; --l) {
    if (hasMeasureLabel(lineOf(song, l))) return l;
  }
  for (long l = line + 1; l <= song.eventCount; ++l) {
    if (hasMeasureLabel(lineOf(song, l))) return l;
  }
  return line;
}

std::string scoreMeasureKey(std::string_view measureLabel) {
  const auto slash = measureLabel.find('/');
  return std::string(slash == std::string_view::npos ? measureLabel : measureLabel.substr(slash + 1));
}

void PointAJour(app::Session& session) { PointAJourLine(session, session.song.currentLine); }

void PointAJourLine(app::Session& session, long line) {
  const int screen = session.screen.screenState;
  if (screen == app::screen::kNoteList || screen == app::screen::kListening) {
    noteByNotePosition(session);
    return;
  }
  if (screen != app::screen::kPerformance && screen != app::screen::kPhraseList &&
      screen != app::screen::kTempoEditor && screen != app::screen::kLearning) {
    return;
  }
  if (session.song.eventCount <= 1) return;
  // Latency shifts only count while the song plays.
  const long savedLatency = session.settings.synthLatencyMs;
  const bool idle = !session.screen.isPlaying;
  if (idle) session.settings.synthLatencyMs = 0;
  performancePosition(session, line);
  if (idle) session.settings.synthLatencyMs = savedLatency;
  if (auto& lyrics = session.scheduler().hooks.lyricsShown) lyrics();
}

}  // namespace lyravo::playback
