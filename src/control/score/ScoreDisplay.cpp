#include "control/score/ScoreDisplay.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include "app/Session.h"
#include "base/Colours.h"
#include "base/Text.h"
#include "control/navigation/Navigation.h"
#include "playback/Position.h"
#include "playback/Scheduler.h"
#include "playback/WindowTimers.h"
#include "song/MusicXml.h"
#include "song/SongTable.h"

namespace lyravo::control::score {

namespace fs = std::filesystem;
using app::ControlEvent;
using base::colours::kRed;
using base::colours::kWhite;

namespace {

// Messages.
constexpr int kMsgFile = 445;           // "Le fichier "
constexpr int kMsgNotFound = 446;       // " est introuvable"
constexpr int kMsgScoreNotFound = 447;  // "Partition introuvable"
constexpr int kMsgLearnTitle = 450;
constexpr int kMsgLearnQuestion = 451;
constexpr int kMsgNoScoreOpened = 452;
constexpr int kMsgNoScore = 453;       // "Pas de partition ! "
constexpr int kMsgLearnCaption = 454;  // "Quittez l'Apprentissage avec ESC"
constexpr int kMsgSeveral = 457;
constexpr int kMsgNoneFound = 458;
constexpr int kMsgDamaged = 459;    // a description that cannot be read whole
constexpr int kMsgNoPicture = 460;  // a page that is no picture
constexpr int kMsgCaptionBefore = 795;
constexpr int kMsgCaptionAfter = 798;
constexpr int kMsgGetLilyPond = 1030;      // how to get the score of a MusicXML file on screen
constexpr int kMsgEngravingFailed = 1031;  // "Partition non gravée : " + why

// The window's logical grid, and the share of it the score takes: the
// upper 60 %, the frames of the performance screen in the next 30 %, the
// song line in the last 10 %.
constexpr int kGridWidth = 12000;
constexpr int kGridHeight = 8295;
constexpr int kScoreHeight = kGridHeight * 6 / 10;
constexpr int kFramesTop = kScoreHeight;
constexpr int kFramesHeight = kGridHeight * 3 / 10;
constexpr int kSongLineTop = kGridHeight * 9 / 10;
constexpr int kSongLineHeight = kGridHeight / 10;
// The bars at the left edge of the display area.
constexpr int kBarWidth = 300;
// The status frame's Long label, alone or beside the score's show and hide
// button at the frame's right.
constexpr int kLongFullWidth = 5300;
constexpr int kLongBesideButtonWidth = 3300;
constexpr int kScoreButtonLeft = 3700, kScoreButtonWidth = 1800;
constexpr double kBarFontPoints = 18;
// The pause the deferred opening waits, so that the dialogue closes first.
constexpr int kDeferredOpeningMs = 20;

constexpr std::string_view kDescriptionSuffix = ".sco";
constexpr std::string_view kScoreMark = "$z";

bool isMeasureLine(const song::Event& e) { return song::isMeasureStart(e.kind.text()); }

std::string songFolder(const song::Song& song) {
  const fs::path folder = fs::path(song.fileName).parent_path();
  if (folder.empty()) return {};
  return (folder / "").string();
}

// The song's name without folder, extension and a trailing "$z".
std::string scoreBaseName(const song::Song& song) {
  std::string base = song::RienQueLeNom(song.songName);
  if (base.size() >= kScoreMark.size() && base.ends_with(kScoreMark)) base.resize(base.size() - kScoreMark.size());
  return base;
}

// The descriptions of a song: "<base>*$z*.sco", letters in any case, in
// name order.
std::vector<std::string> descriptionsOf(const std::string& folder, const std::string& base) {
  std::vector<std::string> names;
  const std::string lowBase = base::lowerAscii(base);
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = it->path().filename().string();
    const std::string low = base::lowerAscii(name);
    if (!low.starts_with(lowBase) || !low.ends_with(kDescriptionSuffix)) continue;
    const std::string_view middle =
        std::string_view(low).substr(lowBase.size(), low.size() - lowBase.size() - kDescriptionSuffix.size());
    if (middle.find(base::lowerAscii(kScoreMark)) == std::string_view::npos) continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A bar's caption: the band's label written downwards, one character a
// line; the bytes that continue a UTF-8 character stay on its line.
std::string vertical(const std::string& label) {
  std::string text(base::kLineBreak);
  for (char c : label) {
    const bool continuation = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
    if (!continuation) text += base::kLineBreak;
    text += c;
  }
  return text;
}

// The measure a bar names, read back from its caption.
long measureOnBar(std::string caption) {
  std::erase_if(caption, [](char c) { return c == '\r' || c == '\n'; });
  return base::leadingNumber(caption);
}

}  // namespace

ScoreDisplay::ScoreDisplay(app::Session& session, navigation::Navigation& navigation)
    : s_(session), nav_(navigation) {
  auto& ev = s_.events;
  ev.on("cmdJpeg", ControlEvent::Click, [this](app::EventArgs&) { cmdJpeg_Click(); });
  ev.on("cmdJpegCachee", ControlEvent::Click, [this](app::EventArgs&) { cmdJpegCachee_Click(); });
  ev.on("mnuOuvrirSco", ControlEvent::Click, [this](app::EventArgs&) { mnuOuvrirSco(); });
  ev.on("mnuApprendre", ControlEvent::Click, [this](app::EventArgs&) { mnuApprendre_Click(); });
  // A click on the score gives the keys back to Play, where Space and the
  // pedal work.
  ev.on("Picture4", ControlEvent::Click, [this](app::EventArgs&) {
    if (s_.screen.screenState == app::screen::kPerformance) s_.view().setFocus("cmdPlay");
  });

  auto& load = s_.loadHooks;
  load.cmdJpeg = [this](app::Session&) { cmdJpeg_Click(); };
  load.forgetScore = [this](app::Session&) { forget(); };
  load.OuvrirSco = [this](app::Session&) { OuvrirSco(); };
  load.requestScoreOpening = [this](app::Session&) { requestOpening(); };

  s_.keyHooks.scoreBandReference = [this](long line) { startFrom(line); };
  s_.keyHooks.scoreLearningStep = [this](bool forward) { learningStep(forward); };

  auto& h = s_.scheduler().hooks;
  h.bandSwitch = [this](long line, const std::string& key) { bandSwitch(line, key); };
  h.openPendingScore = [this] {
    if (!pendingOpening_) return false;
    pendingOpening_ = false;
    OuvrirSco();
    return true;
  };
  h.runPendingHiddenScore = [this] {
    if (!pendingHide_) return false;
    pendingHide_ = false;
    if (s_.view().isVisible("cmdJpeg")) cmdJpeg_Click();
    return true;
  };
  h.scoreShown = [this] { return scoreShown_; };
  h.scoreUsesRunningCount = [this] { return scoreUsesRunningCount_; };
  h.porteeEtPorteeSuivante = [this](long m, long& f, long& g) {
    bool jump = false;
    f = m;
    PorteeEtPorteeSuivante(f, g, jump);
  };
  h.afficher2Bandes = [this](long f, long g, const std::string& option) {
    Afficher2Bandes(f, g, option == "ToutesBarres");
  };
  h.learningBandMeasure = [this](long m) { return learningBandMeasure(m); };
  h.learningBandAdvance = [this] { ++nav_.learningBand; };

  nav_.hooks.scoreBands = [this] {
    std::vector<std::string> labels{std::string()};
    for (const auto& b : table_.bands) labels.push_back(b.label);
    return labels;
  };
  nav_.hooks.suppressBandSwitch = [this] { bandSwitchSuppressed_ = true; };
  nav_.hooks.drawLearningBand = [this](long band) {
    long f = labelOf(band), g = 0;
    bool jump = false;
    PorteeEtPorteeSuivante(f, g, jump);
    Afficher2Bandes(f, g, true);
  };
}

ScoreDisplay::~ScoreDisplay() {
  auto& ev = s_.events;
  for (const char* c : {"cmdJpeg", "cmdJpegCachee", "mnuOuvrirSco", "mnuApprendre", "Picture4"}) {
    ev.off(c, ControlEvent::Click);
  }
  auto& load = s_.loadHooks;
  load.cmdJpeg = nullptr;
  load.forgetScore = nullptr;
  load.OuvrirSco = nullptr;
  load.requestScoreOpening = nullptr;
  s_.keyHooks.scoreBandReference = nullptr;
  s_.keyHooks.scoreLearningStep = nullptr;
  auto& h = s_.scheduler().hooks;
  h.bandSwitch = nullptr;
  h.openPendingScore = nullptr;
  h.runPendingHiddenScore = nullptr;
  h.scoreShown = nullptr;
  h.scoreUsesRunningCount = nullptr;
  h.porteeEtPorteeSuivante = nullptr;
  h.afficher2Bandes = nullptr;
  h.learningBandMeasure = nullptr;
  h.learningBandAdvance = nullptr;
  nav_.hooks.scoreBands = nullptr;
  nav_.hooks.drawLearningBand = nullptr;
  nav_.hooks.suppressBandSwitch = nullptr;
}

// ---------------------------------------------------------------------------
// Opening

bool ScoreDisplay::keyboardsOccupy() const {
  const auto& k = s_.shell.keyboards;
  return k.keyboardsBuilt && k.keyboardsShown;
}

void ScoreDisplay::OuvrirSco() { open(false); }

void ScoreDisplay::mnuOuvrirSco() {
  if (keyboardsOccupy()) {
    s_.view().beep();
    return;
  }
  s_.settings.scoreName.clear();
  // A song without measure numbers of its own is numbered by the loader:
  // asked for by name, its score shows with that numbering.
  const bool absent = s_.song.measuresAbsent;
  s_.song.measuresAbsent = false;
  open(true);
  s_.song.measuresAbsent = absent;
}

void ScoreDisplay::requestOpening() {
  pendingOpening_ = true;
  auto& h = s_.scheduler().hooks;
  if (h.startOneShot) h.startOneShot(playback::WindowTimer::VB6, kDeferredOpeningMs);
}

void ScoreDisplay::open(bool fromMenu) {
  // Another song's score never stays behind, even when this song opens none.
  if (s_.song.fileName != scoreSong_) forget();
  if (keyboardsOccupy() || s_.song.measuresAbsent || s_.song.eventCount == 0) return;
  // The same score opened again starts afresh.
  forget();
  scoreSong_ = s_.song.fileName;
  std::string name;
  readFolder_ = songFolder(s_.song);
  engravedScore_ = false;
  if (!chooseFile(fromMenu, name)) return;
  // The engraved score is found again at every opening: its name is no
  // file of the song's folder.
  if (!engravedScore_) s_.settings.scoreName = name;
  if (!read(name)) {
    forget();
    return;
  }
  decideMeasureKey();
  // Engraved pages print each measure once, under the score's numbers.
  if (engravedScore_) scoreUsesRunningCount_ = false;
  startDisplay();
}

void ScoreDisplay::useEngraver(ScoreEngraver* engraver, std::function<void(const std::string&)> hint) {
  engraver_ = engraver;
  hint_ = std::move(hint);
}

bool ScoreDisplay::chooseEngraved(std::string& name) {
  if (!engraver_ || !song::isMusicXmlFileName(s_.song.fileName)) return false;
  const EngravingReport r =
      engraver_->request(s_.song.fileName, s_.song.scoreMeasures, scoreBaseName(s_.song));
  switch (r.status) {
    case EngravingStatus::Ready:
      readFolder_ = (fs::path(r.description).parent_path() / "").string();
      name = song::RienQueLeNom(r.description);
      engravedScore_ = true;
      return true;
    case EngravingStatus::Engraving:
      awaitedKey_ = r.key;
      awaitedSong_ = s_.song.fileName;
      return false;
    case EngravingStatus::NoLilyPond:
      if (!lilyPondHintGiven_ && hint_) hint_(s_.messages(kMsgGetLilyPond));
      lilyPondHintGiven_ = true;
      return false;
    case EngravingStatus::Failed:
      if (hint_) hint_(s_.messages(kMsgEngravingFailed) + r.hint);
      return false;
  }
  return false;
}

void ScoreDisplay::engravingFinished(const EngravingReport& report) {
  if (report.key.empty() || report.key != awaitedKey_ || s_.song.fileName != awaitedSong_) return;
  awaitedKey_.clear();
  awaitedSong_.clear();
  if (report.status != EngravingStatus::Ready) {
    if (hint_) hint_(s_.messages(kMsgEngravingFailed) + report.hint);
    return;
  }
  // A question or a panel in the score's place keeps it: the score shows
  // from the cache when the performance screen opens it again.
  if (s_.screen.screenState != app::screen::kPerformance) return;
  open(false);
}

bool ScoreDisplay::chooseFile(bool fromMenu, std::string& name) {
  name = s_.settings.scoreName;
  if (!name.empty()) return true;
  const std::string folder = songFolder(s_.song);
  const std::vector<std::string> found = descriptionsOf(folder, scoreBaseName(s_.song));
  auto& v = s_.view();
  if (found.empty() && chooseEngraved(name)) return true;
  if (found.empty()) {
    // The explanation of how descriptions are named helps the musician who
    // asked for a score; a song opened without one simply has none.
    if (fromMenu && !(s_.song.reloading && s_.song.keepSettings)) {
      v.messageBox(s_.messages(kMsgNoneFound), "", app::Buttons::Ok);
    }
    return false;
  }
  if (found.size() == 1) {
    name = found.front();
    return true;
  }
  std::string prompt = s_.messages(kMsgSeveral);
  for (std::size_t n = 0; n < found.size(); ++n) {
    prompt += " " + std::to_string(n + 1) + "    " + found[n] + std::string(base::kLineBreak) +
              std::string(base::kLineBreak);
  }
  const std::string typed = v.inputBox(prompt, "", "");
  const long n = base::leadingNumber(typed);
  if (n < 1 || n > static_cast<long>(found.size())) return false;
  name = found[static_cast<std::size_t>(n - 1)];
  return true;
}

bool ScoreDisplay::read(const std::string& name) {
  auto& v = s_.view();
  const std::string& folder = readFolder_;
  const std::string path = folder + name;
  const song::ScoreReadResult r = song::readScoreFile(path, folder, table_);
  switch (r.status) {
    case song::ScoreReadStatus::Ok: break;
    case song::ScoreReadStatus::NoPages: return false;
    case song::ScoreReadStatus::MissingPage:
      v.messageBox(s_.messages(kMsgFile) + r.missingPath + s_.messages(kMsgNotFound), s_.messages(kMsgScoreNotFound),
                   app::Buttons::Ok);
      return false;
    case song::ScoreReadStatus::Unreadable:
    case song::ScoreReadStatus::Damaged:
      v.messageBox(s_.messages(kMsgDamaged) + path, s_.messages(kMsgNoScore), app::Buttons::Ok);
      return false;
  }
  // Every page is read and scaled now, once: painting a band later only
  // picks a strip of a page that is ready.
  v.clearScorePages();
  for (std::size_t p = 0; p < table_.pages.size(); ++p) {
    if (!v.loadScorePage(static_cast<int>(p + 1), table_.pages[p].path)) {
      v.messageBox(s_.messages(kMsgNoPicture) + table_.pages[p].path, s_.messages(kMsgNoScore), app::Buttons::Ok);
      v.clearScorePages();
      return false;
    }
  }
  return true;
}

// Whether bands are found by the running measure count or by the number
// printed in the score: a song that plays its measures straight through
// counts alike both ways. A song with a repeat was printed with its
// repeats written out when its bands reach as far as the song's running
// count does; printed with repeat signs, they stop short of it. (Comparing
// with the running count at the repeat instead would take a score whose
// repeat comes early, 1-4 twice then 5-12, for one written out.)
void ScoreDisplay::decideMeasureKey() {
  const song::Song& song = s_.song;
  const long stop = song.sectionStartOr0(2);
  long line = song.eventCount;
  while (line > stop && !isMeasureLine(song.at(line))) --line;
  if (line <= stop && !(line >= 1 && isMeasureLine(song.at(line)))) return;
  const std::string& label = song.at(line).extras().measureLabel;
  const long running = base::leadingNumber(label);
  const long printed = base::leadingNumber(playback::scoreMeasureKey(label));
  if (running == printed) {
    scoreUsesRunningCount_ = true;
    return;
  }
  // Backwards to the place where the printed number goes down: the repeat.
  long after = line;
  for (long l = line - 1; l >= std::max(stop, 1L); --l) {
    if (!isMeasureLine(song.at(l))) continue;
    const long here = base::leadingNumber(playback::scoreMeasureKey(song.at(l).extras().measureLabel));
    const long later = base::leadingNumber(playback::scoreMeasureKey(song.at(after).extras().measureLabel));
    if (later < here) {
      // The highest measure the band table reaches: a closing entry ends
      // the last band's range just before its own number.
      long covered = 0;
      if (!table_.bands.empty()) {
        const auto& last = table_.bands.back();
        covered = song::labelNumber(last.label) - (song::isClosingLabel(last.label) ? 1 : 0);
      }
      scoreUsesRunningCount_ = covered >= running;
      return;
    }
    after = l;
  }
}

void ScoreDisplay::startDisplay() {
  auto& v = s_.view();
  // The display area.
  v.clearScoreArea();
  v.setGeometry("Picture4", kBarWidth, 0, kGridWidth - kBarWidth, kScoreHeight);
  scoreShown_ = true;
  for (const char* f : {"Frame1", "Frame2", "Frame3", "cmdOKLatence", "lstLatence", "lblAideLatence"}) {
    v.setVisible(f, false);
  }
  v.setBackColor("Picture4", kWhite);
  v.setVisible("Picture4", true);
  caption(1);
  placeFrames();
  for (const char* bar : {"lblMontreHaut", "lblMontreBas"}) {
    v.setFontSize(bar, kBarFontPoints);
    v.setFontBold(bar, true);
    v.setAlignment(bar, app::Align::Center);
    v.setText(bar, "");
  }
  v.setGeometry("lblMontreHaut", 0, 0, kBarWidth, kScoreHeight / 2);
  v.setGeometry("lblMontreBas", 0, kScoreHeight / 2, kBarWidth, kScoreHeight / 2);
  v.setVisible("lblMontreHaut", true);
  v.setVisible("lblMontreBas", true);
  v.setVisible("cmdJpeg", true);
  v.setVisible("cmdJpegCachee", false);
  loadedPage_ = 0;
  long f = 1, g = 0;
  bool jump = false;
  PorteeEtPorteeSuivante(f, g, jump);
  Afficher2Bandes(f, g, true);
}

// The frames of the performance screen below the score.
void ScoreDisplay::placeFrames() {
  auto& v = s_.view();
  v.setGeometry("Frame4", 6150, kFramesTop, 5700, kFramesHeight);
  v.setGeometry("Frame5", 100, kFramesTop, 5700, kFramesHeight);
  v.setVisible("Frame4", true);
  v.setVisible("Frame5", true);
  v.setGeometry("lblExecution", 100, kSongLineTop, 11790, kSongLineHeight);
  v.setGeometry("lblPoint", 200, 250, 5300, 1200);
  // The Long and End label on the left, the button that hides the score on
  // the right: neither is ever drawn over the other.
  v.setGeometry("lblLong", 200, 1600, kLongBesideButtonWidth, 800);
  v.setGeometry("cmdJpeg", kScoreButtonLeft, 1950, kScoreButtonWidth, 500);
}

// ... and back where they stand without a score.
void ScoreDisplay::placeFramesHidden() {
  auto& v = s_.view();
  v.setGeometry("Frame4", 100, 2000, 5700, 2000);
  v.setGeometry("Frame5", 100, 4000, 5700, 3400);
  v.setVisible("Frame4", true);
  v.setVisible("Frame5", true);
  v.setVisible("Frame1", true);
  v.setVisible("Frame2", true);
  v.setVisible("Frame3", false);
  v.setGeometry("lblExecution", 100, 7450, 11790, 800);
  v.setGeometry("lblPoint", 200, 300, 5300, 1400);
  v.setGeometry("lblLong", 200, 1900, kLongBesideButtonWidth, 1400);
  v.setGeometry("cmdJpegCachee", kScoreButtonLeft, 2600, kScoreButtonWidth, 500);
  // Keyboards on screen keep the lower part: the picture panel and the
  // position frame go where the keyboards put them, never under them.
  auto& keyboards = s_.shell.keyboards;
  if (keyboardsOccupy() && keyboards.AfficherClaviers) keyboards.AfficherClaviers();
}

void ScoreDisplay::forget() {
  auto& v = s_.view();
  if (scoreShown_ && v.isVisible("Picture4")) placeFramesHidden();
  // Without score buttons the Long label has the frame's width again.
  if (scoreShown_) v.setGeometry("lblLong", 200, 1900, kLongFullWidth, 1400);
  scoreShown_ = false;
  awaitedKey_.clear();
  awaitedSong_.clear();
  table_ = song::ScoreDescription{};
  currentBand_ = 0;
  currentPage_ = 0;
  loadedPage_ = 0;
  redBand_ = 0;
  bandSwitchSuppressed_ = false;
  repaintRequested_ = false;
  pendingHide_ = false;
  for (const char* c : {"Picture4", "lblMontreHaut", "lblMontreBas", "cmdJpeg", "cmdJpegCachee"}) {
    v.setVisible(c, false);
  }
  v.clearScoreArea();
  v.clearScorePages();
}

void ScoreDisplay::caption(int page) {
  if (page < 1 || page > static_cast<int>(table_.pages.size())) return;
  const std::string name = song::RienQueLeNom(table_.pages[static_cast<std::size_t>(page - 1)].path);
  s_.view().setText("frmMain", s_.messages(kMsgCaptionBefore) + name + "   " + s_.messages(kMsgCaptionAfter));
}

// ---------------------------------------------------------------------------
// Bands

long ScoreDisplay::labelOf(long band) const {
  if (band < 1 || band > static_cast<long>(table_.bands.size())) return 0;
  return song::labelNumber(table_.bands[static_cast<std::size_t>(band - 1)].label);
}

long ScoreDisplay::bandOfMeasure(long m) const {
  const long count = static_cast<long>(table_.bands.size());
  for (long b = 1; b <= count; ++b) {
    if (song::isClosingLabel(table_.bands[static_cast<std::size_t>(b - 1)].label)) continue;
    // The entry after the last one counts as 0: the last band has a range
    // only when a closing entry follows it.
    const long end = b < count ? labelOf(b + 1) : 0;
    if (labelOf(b) <= m && m < end) return b;
  }
  return 0;
}

long ScoreDisplay::bandStartingAt(long m) const {
  const long count = static_cast<long>(table_.bands.size());
  for (long b = 1; b <= count; ++b) {
    if (song::isClosingLabel(table_.bands[static_cast<std::size_t>(b - 1)].label)) continue;
    if (labelOf(b) == m) return b;
  }
  return 0;
}

long ScoreDisplay::keyOf(long line) const {
  const std::string& label = s_.song.at(line).extras().measureLabel;
  return scoreUsesRunningCount_ ? base::leadingNumber(label) : base::leadingNumber(playback::scoreMeasureKey(label));
}

long ScoreDisplay::firstMeasureLine() const {
  const song::Song& song = s_.song;
  for (long l = 1; l <= song.eventCount; ++l) {
    if (isMeasureLine(song.at(l)) && song::hasMeasureLabel(song.at(l))) return l;
  }
  return 0;
}

void ScoreDisplay::PorteeEtPorteeSuivante(long& measure, long& next, bool& jump, long fromLine) {
  const song::Song& song = s_.song;
  const long first = std::max(song.sectionStartOr0(2), 1L);
  const long last = song.eventCount;
  jump = false;
  next = 0;
  // The measure line to start from.
  long line = fromLine;
  if (line < first || line > last) {
    line = 0;
    if (measure == -1) {
      for (long l = std::min(song.currentLine, last); l >= first && line == 0; --l) {
        if (isMeasureLine(song.at(l))) line = l;
      }
    } else {
      // The measure as the score numbers it: where the play position stands
      // (a phrase starts just before its measure line), else where it last
      // passed it, else its first place in the song. Locating it by the
      // running count alone would, in a score with repeats, take the first
      // pass for the second.
      for (long l = std::max(song.currentLine, first); l <= last && line == 0; ++l) {
        if (isMeasureLine(song.at(l))) {
          if (keyOf(l) == measure) line = l;
          break;
        }
        if (song.at(l).delayMs > 0) break;
      }
      for (long l = std::min(song.currentLine, last); l >= first && line == 0; --l) {
        if (isMeasureLine(song.at(l)) && keyOf(l) == measure) line = l;
      }
      for (long l = first; l <= last && line == 0; ++l) {
        if (isMeasureLine(song.at(l)) && keyOf(l) == measure) line = l;
      }
    }
  }
  const long k = line > 0 ? keyOf(line) : measure;
  const long band = bandOfMeasure(k);
  const long b = labelOf(band);
  measure = b;
  if (band == 0) return;
  const long c = band < static_cast<long>(table_.bands.size()) ? labelOf(band + 1) : 0;
  long n = c - b;
  if (line == 0) {
    next = c;
    return;
  }
  // Back to where the band begins in this pass.
  long w = line;
  while (w > first && !(isMeasureLine(song.at(w)) && keyOf(w) == b)) --w;
  // Forwards through the band's measures: a measure outside its range, or
  // one that does not follow the one before (a repeat back into the band
  // itself), is where the music jumps.
  long previous = keyOf(w);
  for (long l = w + 1; l <= last; ++l) {
    if (!isMeasureLine(song.at(l))) continue;
    const long d = keyOf(l);
    if (d < b || d > c || d <= previous) {
      next = labelOf(bandOfMeasure(d));
      jump = true;
      return;
    }
    if (--n <= 0) {
      next = c;
      return;
    }
    previous = d;
  }
}

void ScoreDisplay::Afficher2Bandes(long measure, long next, bool allBars) {
  auto& v = s_.view();
  if (!v.isVisible("cmdJpeg")) return;
  if (allBars || bandStartingAt(measure) != 0) {
    const long band = bandOfMeasure(measure);
    redBand_ = band;
    v.clearScoreArea();
    setPaintLower(false);
    repaintRequested_ = true;
    AfficherPartitionEnNMes(labelOf(band));
  }
  if (allBars || bandStartingAt(next) != 0) {
    const long band = bandOfMeasure(next);
    setPaintLower(true);
    repaintRequested_ = true;
    AfficherPartitionEnNMes(labelOf(band));
  }
  setBars(false);
  setPaintLower(true);
}

void ScoreDisplay::AfficherPartitionEnNMes(long measure) {
  auto& v = s_.view();
  if (!(v.isVisible("Picture4") && repaintRequested_)) return;
  repaintRequested_ = false;
  const long band = bandStartingAt(measure);
  if (table_.bands.empty() || band == 0) return;
  currentBand_ = band;
  currentPage_ = table_.bands[static_cast<std::size_t>(band - 1)].page;
  caption(currentPage_);
  AfficherPartitionJpeg();
}

void ScoreDisplay::AfficherPartitionJpeg() {
  const song::Song& song = s_.song;
  auto& v = s_.view();
  // Past the melody's end nothing more is painted; a song without melody
  // lines (an imported score plays its parts on their own staves) paints on.
  if (song.lastMelodyLine > 0 && song.currentLine > song.lastMelodyLine) return;
  if (currentPage_ < 1 || currentPage_ > static_cast<int>(table_.pages.size())) return;
  if (currentBand_ < 1 || currentBand_ > static_cast<long>(table_.bands.size())) return;
  const song::ScorePage& page = table_.pages[static_cast<std::size_t>(currentPage_ - 1)];
  if (currentPage_ != loadedPage_) {
    loadedPage_ = currentPage_;
    std::error_code ec;
    if (!fs::exists(page.path, ec)) {
      v.messageBox(s_.messages(kMsgFile) + page.path + s_.messages(kMsgNotFound), s_.messages(kMsgScoreNotFound),
                   app::Buttons::Ok);
      return;
    }
  }
  v.setVisible("Picture4", true);
  const auto& band = table_.bands[static_cast<std::size_t>(currentBand_ - 1)];
  const double top = band.top;
  // The band reaches down to where the next entry begins; the last entry
  // of the table has no such end and is never painted.
  if (currentBand_ >= static_cast<long>(table_.bands.size())) return;
  const double bottom = table_.bands[static_cast<std::size_t>(currentBand_)].top;
  app::View::ScoreStrip strip;
  strip.page = currentPage_;
  strip.top = std::clamp(top, 0.0, 1.0);
  // A band whose end lies on the next page (or above its top) reaches to
  // the bottom of its page.
  const bool samePage = table_.bands[static_cast<std::size_t>(currentBand_)].page == band.page;
  strip.height = std::clamp((samePage && bottom > top ? bottom : 1.0) - strip.top, 0.0, 1.0);
  strip.orientation = static_cast<int>(page.orientation);
  const bool lower = paintLower();
  v.paintScoreBand(lower, strip);
  if (scoreShown_) setBarText(lower, band.label);
}

void ScoreDisplay::setBarText(bool lower, const std::string& label) {
  s_.view().setText(lower ? "lblMontreBas" : "lblMontreHaut", vertical(label));
}

void ScoreDisplay::setBars(bool lowerRed) {
  lowerRed_ = lowerRed;
  auto& v = s_.view();
  v.setBackColor(lowerRed ? "lblMontreBas" : "lblMontreHaut", kRed);
  v.setForeColor(lowerRed ? "lblMontreBas" : "lblMontreHaut", kWhite);
  v.setBackColor(lowerRed ? "lblMontreHaut" : "lblMontreBas", kWhite);
  v.setForeColor(lowerRed ? "lblMontreHaut" : "lblMontreBas", kRed);
}

bool ScoreDisplay::paintLower() const { return s_.scheduler().paintHalf() == playback::PaintHalf::Lower; }

void ScoreDisplay::setPaintLower(bool lower) {
  if (lower) {
    s_.scheduler().paintFromBottom();
  } else {
    s_.scheduler().paintFromTop();
  }
}

void ScoreDisplay::bandSwitch(long line, const std::string& key) {
  // The permission lasts one measure line, whatever happens there.
  const bool suppressed = std::exchange(bandSwitchSuppressed_, false);
  if (!scoreShown_) return;
  const long k = base::leadingNumber(key);
  const long band = bandStartingAt(k);
  if (band == 0) return;
  // After a move of the position the display already shows this band as
  // the one being played, and the next band in the other half: turning it
  // over would only paint the same again. A start inside a band (or on a
  // pickup before it) reaches another band first: that switch is real and
  // is not skipped.
  if (suppressed && band == redBand_) {
    setPaintLower(!lowerRed_);
    return;
  }
  long measure = k, next = 0;
  bool jump = false;
  PorteeEtPorteeSuivante(measure, next, jump, line);
  if (line == firstMeasureLine()) return;
  const song::Song& song = s_.song;
  // Past the melody's end nothing more is painted; a song without melody
  // lines (an imported score plays its parts on their own staves) paints on.
  if (song.lastMelodyLine > 0 && song.currentLine > song.lastMelodyLine) return;
  // The music enters the half that was painted ahead: its bar turns red,
  // and the half just left is painted with the band after it.
  const bool enteringLower = paintLower();
  setBars(enteringLower);
  redBand_ = band;
  setPaintLower(!enteringLower);
  if (song.currentLine <= song.eventCount) {
    repaintRequested_ = true;
    AfficherPartitionEnNMes(next);
  }
}

void ScoreDisplay::startFrom(long line) {
  const song::Song& song = s_.song;
  if (!scoreShown_) return;
  if (line < 1) {
    // No measure at or before the start: play starts at the top of the
    // song, whose first two bands are shown (the opening, the Start button
    // and a stop in the first phrase paint them), and the music enters the
    // lower one next, as after the opening.
    setPaintLower(true);
    return;
  }
  if (line > song.eventCount) return;
  // The display shows the band of the start in the upper half and the
  // band after it in the lower. When the first measure play reaches before
  // anything sounds begins a band, the band switch there paints the lower
  // half (again); otherwise the next switch is the music entering the lower
  // half. A phrase marker stands just before its measure line, so `line`
  // (the measure at or before the start) is not that first measure.
  long first = 0;
  for (long l = std::max(song.currentLine, 1L); l <= song.eventCount && first == 0; ++l) {
    if (isMeasureLine(song.at(l))) first = l;
    if (song.at(l).delayMs > 0) break;
  }
  const bool atBandStart = first != 0 && bandStartingAt(keyOf(first)) != 0 && first != firstMeasureLine();
  setPaintLower(!atBandStart);
}

// ---------------------------------------------------------------------------
// Hiding and showing

void ScoreDisplay::cmdJpeg_Click() {
  auto& v = s_.view();
  v.setVisible("cmdJpeg", false);
  v.setVisible("cmdJpegCachee", true);
  v.setVisible("Picture4", false);
  placeFramesHidden();
  v.setVisible("lblMontreHaut", false);
  v.setVisible("lblMontreBas", false);
  v.setFocus("cmdPlay");
}

void ScoreDisplay::cmdJpegCachee_Click() {
  auto& v = s_.view();
  // The score comes back over the performance screen only, never over a
  // dialogue that uses the frames it covers.
  if (s_.screen.screenState != app::screen::kPerformance) return;
  if (!scoreShown_) {
    v.setVisible("cmdJpegCachee", false);
    return;
  }
  v.setVisible("cmdJpeg", true);
  v.setVisible("cmdJpegCachee", false);
  v.setVisible("Picture4", true);
  caption(currentPage_);
  for (const char* f : {"Frame1", "Frame2", "Frame3", "cmdOKLatence", "lstLatence", "lblAideLatence"}) {
    v.setVisible(f, false);
  }
  placeFrames();
  v.setVisible("lblMontreHaut", true);
  v.setVisible("lblMontreBas", true);
  // The two bands named on the bars.
  Afficher2Bandes(measureOnBar(v.text("lblMontreHaut")), measureOnBar(v.text("lblMontreBas")), true);
  v.setFocus("cmdPlay");
}

// ---------------------------------------------------------------------------
// Score learning view

void ScoreDisplay::mnuApprendre_Click() {
  auto& v = s_.view();
  // The keyboards take the score's place: they go first, as their menu
  // switches them off, which opens the score again.
  auto& keyboards = s_.shell.keyboards;
  if (keyboards.keyboardsBuilt && keyboards.SupprimerClaviers) keyboards.SupprimerClaviers();
  if (!scoreShown_) {
    v.messageBox(s_.messages(kMsgNoScoreOpened), s_.messages(kMsgNoScore), app::Buttons::Ok);
    return;
  }
  if (v.messageBox(s_.messages(kMsgLearnQuestion), s_.messages(kMsgLearnTitle), app::Buttons::YesNo) !=
      app::Answer::Yes) {
    return;
  }
  s_.screen.screenState = app::screen::kLearning;
  v.setText("lblPoint", "");
  v.setText("frmMain", s_.messages(kMsgLearnCaption));
}

void ScoreDisplay::learningStep(bool forward) {
  const long count = static_cast<long>(table_.bands.size());
  auto closing = [&](long i) {
    return i >= 1 && i <= count && song::isClosingLabel(table_.bands[static_cast<std::size_t>(i - 1)].label);
  };
  long& i = nav_.learningBand;
  std::string& direction = nav_.learningDirection;
  if (forward) {
    ++i;
    if (closing(i)) ++i;
    if (direction == "Arriere") ++i;
    direction = "Avant";
    if (i > count) {
      i = count;
      return;
    }
    // The band below the one being read becomes the one read; the half
    // left behind takes the band after it.
    setBars(!lowerRed_);
    const bool into = paintLower();
    repaintRequested_ = true;
    AfficherPartitionEnNMes(labelOf(i));
    setPaintLower(!into);
    return;
  }
  if (i < 2) return;
  for (int step = 0; step < 2; ++step) {
    --i;
    if (closing(i) && i > 0) --i;
  }
  if (direction == "Avant") {
    --i;
    if (closing(i) && i > 1) --i;
  }
  direction = "Arriere";
  i = std::max(i, 1L);
  if (s_.platform.timer.enabled()) return;
  long f = labelOf(i), g = 0;
  bool jump = false;
  PorteeEtPorteeSuivante(f, g, jump);
  Afficher2Bandes(f, g, true);
}

long ScoreDisplay::learningBandMeasure(long m) {
  const long count = static_cast<long>(table_.bands.size());
  if (count == 0) return m;
  long band = count;
  for (long b = 1; b <= count; ++b) {
    if (labelOf(b) >= m) {
      band = b;
      break;
    }
  }
  if (song::isClosingLabel(table_.bands[static_cast<std::size_t>(band - 1)].label) && band < count) ++band;
  if (m < labelOf(band) && band > 1) --band;
  nav_.learningBand = band;
  return labelOf(band);
}

}  // namespace lyravo::control::score
