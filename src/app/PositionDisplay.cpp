/*
 * Writes the current phrase and measure to lblPoint and, when a score is shown, sets the two score
 * bands and their measure numbers. PointAJourLine picks the method by screen state. Note-by-note
 * screens read the phrase from the selected lstListe entry, while the performance, phrase-list,
 * tempo-editor and learning screens walk the song's events from the given line. While the song is
 * not playing, the synth latency is zeroed for the walk and restored afterwards, so latency links
 * are followed only during playback.
 */
#include "app/PositionDisplay.h"

#include <string>
#include <string_view>

#include "app/Session.h"
#include "base/Colours.h"
#include "base/Text.h"
#include "playback/MidiOutput.h"
#include "playback/Position.h"
#include "playback/Scheduler.h"

namespace lyravo::app {

namespace {

using namespace base::colours;
constexpr double kPointFont = 25;

// A delay step: a line with a positive actual delay that is not "FMes".
bool isDelayStep(const song::Event& e) { return e.delayMs > 0 && e.kind.code() != song::EventKind::MeasureMarker; }

using base::leadingNumber;

// A number written one digit per line under two empty lines, for the narrow
// score-half labels. No band (0, after the last one) leaves the label empty:
// a "0" beside an empty half names a measure no score has.
std::string vertical(long n) {
  // vertical(42) gives two line breaks, then 4, a line break and 2. Negative numbers also give an
  // empty text.
  if (n <= 0) return {};
  std::string out = "\r\n\r\n";
  const std::string digits = std::to_string(n);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0) out += "\r\n";
    out += digits[i];
  }
  return out;
}

void showLabel(Session& s, const std::string& text) {
  s.view().setFontSize("lblPoint", kPointFont);
  s.view().setText("lblPoint", text);
}

void showStart(Session& s) {
  showLabel(s, startPositionText(s));
  s.midi().Journal("1/1");
}

// Note-by-note screens: the phrase of the list entry selected.
void noteByNotePosition(Session& s) {
  auto& view = s.view();
  int i = view.listIndex("lstListe");
  while (i > 0 && view.listItem("lstListe", i).rfind("////", 0) != 0) --i;
  // The search climbs to the nearest entry starting with ////, but entry 0 is never tested. A
  // match shows that entry's text from its eighth character on, trimmed; an entry of seven
  // characters or fewer gives an empty phrase.
  if (i > 0) {
    const std::string entry = view.listItem("lstListe", i);
    const std::string_view phrase = entry.size() > 7 ? base::trimBlanks(std::string_view(entry).substr(7)) : "";
    showLabel(s, s.messages(231) + std::string(phrase));
    return;
  }
  // With no phrase header above the selection, message 228 is shown and both the current and shown
  // sections reset to the song's first phrase section.
  showLabel(s, s.messages(228));
  s.song.currentSection = playback::firstPhraseSection(s.song);
  s.song.shownSection = s.song.currentSection;
}

void performancePosition(Session& s, long line) {
  auto& song = s.song;
  auto& view = s.view();
  auto& hooks = s.scheduler().hooks;
  // This line bounds every backward walk below, and a line equal to it shows the start label.
  const long start = song.sectionStartOr0(2);
  if (line == start) {
    showStart(s);
    return;
  }
  // Latency applies only when the synth latency is nonzero, the song is not imported and
  // deviceFAName differs from staff 0's device. In that case a line with a link of 1 or more is
  // walked from the linked line.
  const bool latency = s.settings.synthLatencyMs != 0 && !s.song.imported() &&
                       s.routing.deviceFAName != s.routing.staffDeviceName(0);
  long r = line;
  if (latency && playback::lineOf(song, line).extras().latencyLink >= 1) r = playback::lineOf(song, line).extras().latencyLink;

  // The chord that sounds: it ends at the first delay step from r on (e) and
  // starts after the delay step before it (c).
  long e = r;
  while (e < song.eventCount && !isDelayStep(playback::lineOf(song, e))) ++e;
  long c = e - 1;
  while (c > start && !isDelayStep(playback::lineOf(song, c))) --c;
  if (c < start) c = start;
  // The measure that holds it; when it starts in an earlier chord, the
  // measure began before the chord.
  long a = 0;
  bool begunEarlier = false;
  for (long i = c; i <= e; ++i) {
    if (playback::hasMeasureLabel(playback::lineOf(song, i))) {
      a = i;
      break;
    }
  }
  if (a == 0) {
    begunEarlier = true;
    a = c - 1;
    while (a > start && !playback::hasMeasureLabel(playback::lineOf(song, a))) --a;
    if (a < start) a = start;
  }

  if (latency) {
    const long l = playback::lineOf(song, line).extras().latencyLink;
    const song::Event& shown = playback::lineOf(song, l);
    showLabel(s, positionText(s, shown.extras().phraseOfLine, shown.extras().measureLabel));
    // At the scheduler's latency stop line, the scheduler is told instead of bands being switched.
    if (l == s.scheduler().latencyStopLine()) {
      s.scheduler().latencyStopLineShown();
    } else if (hooks.bandSwitch) {
      hooks.bandSwitch(l, playback::scoreMeasureKey(shown.extras().measureLabel));
    }
    if (hooks.afficherChronometre) hooks.afficherChronometre();
  } else if (e <= start) {
    // A chord that ends at or before the start line counts as the start.
    showStart(s);
  } else {
    const song::Event& m = playback::lineOf(song, a);
    showLabel(s, positionText(s, m.extras().phraseOfLine, m.extras().measureLabel));
    s.midi().Journal(m.extras().measureLabel);
  }

  if (!(hooks.scoreShown && hooks.scoreShown())) return;
  const std::string& label = playback::lineOf(song, a).extras().measureLabel;
  // With the running-count hook, the label's leading number is used; otherwise the leading number
  // of its score key is used. A measure begun earlier steps back one, for example from 12 to 11,
  // but never below 1.
  long m = hooks.scoreUsesRunningCount && hooks.scoreUsesRunningCount() ? leadingNumber(label)
                                                                         : leadingNumber(playback::scoreMeasureKey(label));
  if (begunEarlier && m > 1) --m;
  if (a <= start) m = 1;
  const int screen = s.screen.screenState;
  if (screen == screen::kLearning && hooks.learningBandMeasure) m = hooks.learningBandMeasure(m);
  // Bands are drawn here only while the platform timer is off. Both bands default to m when
  // porteeEtPorteeSuivante is absent.
  if (!s.platform.timer.enabled()) {
    long f = m, g = m;
    if (hooks.porteeEtPorteeSuivante) hooks.porteeEtPorteeSuivante(m, f, g);
    if (hooks.afficher2Bandes) hooks.afficher2Bandes(f, g, "ToutesBarres");
    view.setText("lblMontreHaut", vertical(f));
    view.setText("lblMontreBas", vertical(g));
  }
  // The learning screen paints the two labels in opposite red and white and repaints from the top
  // on every refresh.
  if (screen == screen::kLearning) {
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

std::string positionText(const Session& session, long phrase, std::string_view measureLabel) {
  std::string text = session.messages(231);
  text += std::to_string(phrase);
  text += "\r\n";
  text += session.messages(session.song.imported() ? 1268 : 213);
  text += measureLabel;
  return text;
}

std::string startPositionText(const Session& session) {
  std::string text = session.messages(231);
  text += "1\r\n";
  text += session.messages(session.song.imported() ? 1268 : 213);
  text += "1/1";
  return text;
}

void showFirstScoreBands(Session& session) {
  auto& hooks = session.scheduler().hooks;
  // All three hooks are required. f and g stay 0 if the hook does not set them.
  if (!(hooks.scoreShown && hooks.scoreShown()) || !hooks.porteeEtPorteeSuivante || !hooks.afficher2Bandes) return;
  long f = 0, g = 0;
  hooks.porteeEtPorteeSuivante(1, f, g);
  hooks.afficher2Bandes(f, g, "ToutesBarres");
}

void PointAJour(Session& session) { PointAJourLine(session, session.song.currentLine); }

void PointAJourLine(Session& session, long line) {
  const int screen = session.screen.screenState;
  if (screen == screen::kNoteList || screen == screen::kListening) {
    noteByNotePosition(session);
    return;
  }
  if (screen != screen::kPerformance && screen != screen::kPhraseList &&
      screen != screen::kTempoEditor && screen != screen::kLearning) {
    return;
  }
  // A song with one event or none shows nothing.
  if (session.song.eventCount <= 1) return;
  // Latency shifts only count while the song plays.
  const long savedLatency = session.settings.synthLatencyMs;
  const bool idle = !session.screen.isPlaying;
  if (idle) session.settings.synthLatencyMs = 0;
  performancePosition(session, line);
  if (idle) session.settings.synthLatencyMs = savedLatency;
  // The lyrics hook runs after each position refresh on these four screens, but never on the
  // note-by-note screens.
  if (auto& lyrics = session.scheduler().hooks.lyricsShown) lyrics();
}

}  // namespace lyravo::app
