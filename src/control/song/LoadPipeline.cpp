#include "control/song/LoadPipeline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "app/Panels.h"
#include "base/Text.h"
#include "app/Pictures.h"
#include "app/Captions.h"
#include "i18n/SharedMessages.h"
#include "playback/MidiOutput.h"
#include "app/PositionDisplay.h"
#include "app/Session.h"
#include "control/tempo/Tempo.h"
#include "song/Expand.h"
#include "song/InterpretationFile.h"
#include "control/song/Interpretations.h"
#include "song/MidiImport.h"
#include "song/MusicXml.h"
#include "song/SongTable.h"
#include "synth/StaffRouting.h"

namespace lyravo::song {

namespace screen = app::screen;

namespace {

namespace fs = std::filesystem;
using control::tempo::DureeReelle;
using control::tempo::DureeTotaleSong;

constexpr int kMsgChooseSong = 69;    // "Choix d'une Chanson"
constexpr int kMsgNoSelection = 73;
constexpr int kMsgSongInvalid = 74;   // "Chanson introuvable ou invalide"
constexpr int kMsgSongTooLong = 870;  // its repeats make it longer than any real song
constexpr int kMsgPhrase1 = 228;
using i18n::kMsgProductName;
constexpr int kMsgPushSpace = 971;
constexpr int kMsgLoading = 1230;
constexpr int kMsgStaffCountChanged = 1231;

using base::lowerAscii;

// A recording that accompanies the song: songName followed by anything and ".wav".
bool hasAudioCompanion(const std::string& songName) {
  const fs::path base(songName);
  const std::string stem = base.filename().string();
  std::error_code ec;
  fs::path dir = base.parent_path();
  if (dir.empty()) dir = ".";
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() >= stem.size() + 4 && name.compare(0, stem.size(), stem) == 0 &&
        lowerAscii(name.substr(name.size() - 4)) == ".wav") {
      return true;
    }
  }
  return false;
}

// The previous song is gone: leave empty tables rather than half a song.
void clearSong(app::Session& s) {
  Song& song = s.song;
  resetEvents(song, 0, 0);
  song.sectionStart.assign(1, 0);
  song.sectionOrdinal.assign(1, 0);
  song.sectionOrdinalA.assign(1, 0);
  song.sectionCount = 0;
  song.currentLine = 1;
  song.lastMelodyLine = 0;
  song.loadingSong = false;
}

LoadResult fail(app::Session& s, const SongReadResult& read, int message = kMsgSongInvalid) {
  clearSong(s);
  s.screen.screenState = screen::kSongLists;  // back to the song lists
  LoadResult r;
  r.status = LoadStatus::Failed;
  r.readError = read.error;
  r.reason = read.reason;
  r.message = s.messages(message);
  s.view().messageBox(r.message, s.messages(kMsgChooseSong), app::Buttons::Ok);
  call(s.loadHooks.songRefused, s);
  return r;
}

// What every opening resets before it reads anything.
void prepare(app::Session& s, const std::string& path) {
  Song& song = s.song;
  auto& v = s.view();
  // The interpretation of the previous song gives back the velocity ranges
  // it replaced, and a new song starts with none chosen.
  if (song.currentInterpretation >= 0 && song.boundsKept) {
    const auto& b = song.boundsBeforeInterpretation;
    auto& st = s.settings;
    st.fmVelocityMin = b.fmMin;
    st.fmVelocityMax = b.fmMax;
    st.faVelocityMin = b.faMin;
    st.faVelocityMax = b.faMax;
    st.midVelocityMin = b.midMin;
    st.midVelocityMax = b.midMax;
  }
  if (!song.reloading) song.currentInterpretation = -1;
  // A lengthening marked as applied (negative) was applied to the song
  // opened before: this opening, a reload included, lengthens its notes again.
  s.app.lengthenNotesValue = std::labs(s.app.lengthenNotesValue);
  call(s.loadHooks.beforeOpening, s);
  app::Photo(s);
  song.staffComposition.clear();
  // Only an imported file has a tempo map of its own; its import gives it again.
  song.writtenTempos.clear();
  song.writtenSignatures.clear();
  v.setText("frmMain", "");
  song.pedalPrepared = false;
  song.loadingSong = true;
  for (const char* b : {"cmdVolume", "cmdLong", "cmdPrgChg"}) v.setBackColor(b, app::kColorButtonFace);
  song.fileName = path;
  // The name without its extension names the interpretation files; a
  // ".midi" file is taken as a ".mid" one.
  const std::size_t cut = std::min<std::size_t>(
      path.size(), isMusicXmlFileName(path) ? fs::path(path).extension().string().size() : base::endsWithNoCase(path, ".midi") ? 5 : 4);
  song.songName = path.substr(0, path.size() - cut);
  song.songExtension = isMidiFileName(path) ? ".mid" : lowerAscii(path.substr(path.size() - cut));
}

// The files the previous song named as its own (its score pages, its
// audio recording) belong to no other song.
void forgetSongFiles(app::Session& s) {
  s.settings.scoreName.clear();
  s.settings.audioFileName.clear();
  s.settings.audioFilePath.clear();
  s.settings.audioStartMs = 0;
}

// A new song starts from the written tempo, key and octaves.
void resetSongSettings(app::Session& s) {
  if (s.song.keepSettings) return;
  s.settings.songTempo = 120;
  s.settings.transposition = 0;
  s.settings.keyTone = 0;
  const SongSettings fresh;
  s.settings.volumeSingleText = fresh.volumeSingleText;
  s.settings.volumeChannel1Text = fresh.volumeChannel1Text;
  s.settings.volumeChannel2Text = fresh.volumeChannel2Text;
  s.settings.volumesSet = false;
  forgetSongFiles(s);
  call(s.loadHooks.resetSongSettings, s);
}

// The performance screen for the new song.
void showSong(app::Session& s) {
  Song& song = s.song;
  auto& v = s.view();
  const bool reloading = song.reloading;
  v.setText("cmdDefault", app::defaultsCaption(s));
  v.setVisible("lblChronometre", true);
  if (!reloading) {
    s.settings.melodyOctave = 0;
    s.settings.accompOctave = 0;
  }
  v.setVisible("mnuOuvrirSco", true);
  if (!reloading) {
    // The previous song's score and its buttons go; this song's score, when
    // it has one, shows its own once it opens.
    call(s.loadHooks.forgetScore, s);
    v.setVisible("cmdJpeg", false);
    v.setVisible("cmdJpegCachee", false);
    app::EnableFrame2(s);
    app::EnableFrame4(s);
  }
  for (const char* c : {"lblMvt", "mnuCarte", "lblPoint", "mnuMecanic", "mnuApprendre"}) v.setEnabled(c, true);
  v.setText("lblPoint", s.messages(kMsgPhrase1));
  v.setText("lblTempo", std::to_string(s.settings.songTempo));
  v.setText("lblMode", s.settings.playMode);
  v.setText("lblTranspo", std::to_string(s.settings.transposition));
  v.setDefaultButton("");
  // From one song of a suite to the next no dialogue hid the keyboards the
  // musician asked for: the Cacher below is told they are hidden, so that it
  // leaves them on screen. Keyboards nobody asked for have nothing to keep.
  auto& keyboards = s.shell.keyboards;
  if (s.app.suiteMode && !s.app.suiteStarting && !reloading && keyboards.keyboardsBuilt) {
    keyboards.keyboardsShown = !keyboards.keyboardsShown;
  }
  if (!reloading) {
    app::Cacher(s);
    app::Photo(s);
  }
  const std::string where = song.author.empty() ? song.fileName : song.author + " --- " + song.fileName;
  v.setText("lblExecution", song.title + "\r\n" + where);
}

// The staves of the new song, and a warning when their number differs
// from the previous song's (its routing no longer fits).
void takeStaves(app::Session& s, bool checkCount) {
  Song& song = s.song;
  auto& v = s.view();
  const long oldCount = song.staffCount;
  const long count = computeStaffList(song);
  v.setFontSize("lblLong", 24);
  v.setText("lblLong", s.messages(kMsgLoading));
  // A reload keeps the screen it was asked from: nothing after it enables
  // the frames and menus again.
  if (!song.reloading) {
    app::DisableFrame2(s);
    app::DisableFrame4(s);
    app::DisableMenu(s);
  }
  if (checkCount && !s.app.suiteMode && oldCount != 0 && count != oldCount) {
    v.messageBox(s.messages(kMsgStaffCountChanged), "", app::Buttons::Ok);
    call(s.loadHooks.resetStaffRouting, s);
    if (s.settings.playMode == "Portée") s.settings.playMode = "Duo";
    s.app.twoSynthRouting = true;
  }
  song.staffCount = count;
}

// The end of every opening, shared by song files and MIDI files: the
// interpretation (its dialogue, or the defaults and the chain that readies
// the song at once), no latency for the one-channel layouts, the return to
// the performance screen, the next song of a suite, the song's duration.
void finishOpening(app::Session& s) {
  Song& song = s.song;
  auto& hooks = s.loadHooks;
  if (s.app.suiteMode || song.reloading || !hooks.cmdDefault) {
    // A suite plays its songs' first interpretation; without the choice
    // dialogue the song keeps its own settings. The chain runs at once, so
    // that the song is ready to play.
    if (s.app.suiteMode || song.reloading) AppliquerDefaults(s);
    // A suite's song shows its score as the interpretation choice would
    // have opened it (the score declines while the keyboards take its place).
    if (s.app.suiteMode && !song.reloading) call(hooks.OuvrirSco, s);
    SuiteCmdOK1OuvrirSongQen(s);
  } else {
    song.postLoadPending = true;
    hooks.cmdDefault(s);
  }
  if (song::oneChannel(s.settings.channelLayout)) s.settings.synthLatencyMs = 0;
  song.loadingSong = false;
  // The interpretation dialogue may have taken the screen; it returns to the
  // performance screen itself.
  int& state = s.screen.screenState;
  if (state == screen::kSongLists || state == screen::kMidiFileList) state = screen::kPerformance;
  if (s.app.suiteMode && !song.reloading) {
    if (s.app.suiteStarting) s.app.suiteStarting = false;
    else call(hooks.suiteStart, s);
  }
  DureeTotaleSong(s);
  s.view().setText("lblLong", "");
}

void afterExpansion(app::Session& s) {
  Song& song = s.song;
  auto& hooks = s.loadHooks;
  auto& v = s.view();
  const bool reloading = song.reloading;

  s.settings.pseudoPedalOn = false;
  v.setChecked("mnuAppliquerPseudoPedale", false);
  // The section index is the one Developper has just built: nothing since
  // has moved a line.
  DureeReelle(s);
  // A repair moves the later lines; the index and the durations follow.
  if (repairEmptyMeasures(song) > 0) {
    CalculerTableauFR(song);
    DureeReelle(s);
  }
  if (!reloading) {
    takeStaves(s, true);
    call(hooks.fillRouting, s);
  }
  song.currentLine = std::max(song.sectionStartOr0(2), 1L);
  if (song.currentLine <= song.eventCount) song.at(song.currentLine).localTempo = 120;
  renameMelodyDoubling(song);
  call(hooks.CalculerAccentTrille, s);
  findLastMelodyLine(song);
  song.interpretationLetters = listInterpretationLetters(song.songName);
  keepAutomaticMeasureNumbers(song);
  v.setEnabled("mnuPedAuto", true);
  if (song.loadedBefore) s.settings.songSettingsDirty = false;
  song.loadedBefore = true;
  app::Traduire(s);
  setStartPosition(song);
  app::PointAJour(s);
  if (hasAudioCompanion(song.songName)) s.platform.wave.setFileName(song.songName + ".wav");
  call(hooks.pedalAfterLoad, s);
  finishOpening(s);
}

LoadResult openSongFile(app::Session& s, LoadStage stage) {
  Song& song = s.song;
  auto& v = s.view();
  for (const char* m : {"mnuPedMainAide", "mnuPedAuto", "mnuLatencePed"}) v.setEnabled(m, true);
  song.songSource = song::SongSource::Own;
  song.skipExpansion = false;

  std::vector<long> keptTempos;
  if (song.reloading) {
    keptTempos.reserve(static_cast<std::size_t>(song.eventCount) + 1);
    for (long i = 0; i <= song.eventCount; ++i) keptTempos.push_back(song.at(i).localTempo);
  }
  SongReadResult read = readSongFile(song.fileName, song);
  if (!read.ok()) return fail(s, read);
  resetSongSettings(s);
  if (stage == LoadStage::Raw) {
    song.loadingSong = false;
    return {};
  }

  if (!song.reloading) computeVelocityMaps(song, s.settings);
  showSong(s);
  if (!Developper(song)) {
    SongReadResult tooLong;
    tooLong.error = SongReadError::Damaged;
    tooLong.reason = "the play order expands to more lines than a song can have";
    return fail(s, tooLong, kMsgSongTooLong);
  }
  // Local tempos belong to the song's interpretation, not to its file: a
  // reload keeps them line for line.
  for (long i = 1; i < static_cast<long>(keptTempos.size()) && i <= song.eventCount; ++i) {
    song.at(i).localTempo = keptTempos[static_cast<std::size_t>(i)];
  }
  if (stage == LoadStage::Expanded) {
    song.loadingSong = false;
    CalculerTableauFR(song);
    control::tempo::computeActualDelays(song, s.settings.songTempo, s.settings.reactionTimeMs);
    return {};
  }
  afterExpansion(s);
  return {};
}

// A few over-loud accompaniment notes of an imported file take the
// loudness of the notes before them.
void tameLoudAccompaniment(Song& song) {
  long loud = 0;
  for (long i = 1; i <= song.eventCount; ++i) {
    if (song.at(i).kind == "FA" && song.at(i).velocity > 124) ++loud;
  }
  if (loud * 20 >= song.eventCount) return;
  for (long i = 1; i <= song.eventCount; ++i) {
    Event& e = song.at(i);
    if (e.kind != "FA" || e.velocity < 125) continue;
    int velocity = 50;
    for (long j = i - 1; j > 5; --j) {
      if (song.at(j).kind == "FA" && song.at(j).velocity < 125) {
        velocity = song.at(j).velocity;
        break;
      }
    }
    e.velocity = velocity;
  }
}

LoadResult openMidiFile(app::Session& s, LoadStage stage) {
  Song& song = s.song;
  auto& hooks = s.loadHooks;
  auto& v = s.view();
  const int chosenIn = s.screen.screenState;
  for (const char* m : {"mnuPedMainAide", "mnuPedAuto", "mnuLatencePed"}) v.setEnabled(m, false);
  song.songSource = song::SongSource::Imported;
  s.screen.screenState = screen::kMidiFileList;
  song.skipExpansion = true;
  song.delayMsFromImport = false;
  // A MIDI file is known by its name, as the MIDI file list shows it.
  song.title = fs::path(song.fileName).stem().string();
  song.author.clear();
  v.setText("lblExecution", song.title + "\r\n" + fs::path(song.fileName).parent_path().string());
  if (!hooks.OuvrirFichierMidi) {
    SongReadResult r;
    r.error = SongReadError::Damaged;
    r.reason = "MIDI import not available";
    s.screen.screenState = screen::kSongLists;
    return fail(s, r);
  }
  // A reload keeps the part the musician chose.
  const int chosenPart = song.musicianPart;
  if (!song.reloading) forgetSongFiles(s);
  const MidiOpening opened = hooks.OuvrirFichierMidi(s, song.fileName);
  if (!opened.message.empty()) v.messageBox(opened.message, s.messages(kMsgProductName), app::Buttons::Ok);
  if (!opened.imported) {
    SongReadResult r;
    r.error = SongReadError::Damaged;
    r.reason = opened.reason.empty() ? "MIDI file not imported" : opened.reason;
    if (opened.message.empty()) {
      s.screen.screenState = screen::kSongLists;
      return fail(s, r);
    }
    // The import has said why; the musician is back where the file was chosen.
    clearSong(s);
    s.screen.screenState = chosenIn;
    LoadResult result;
    result.status = LoadStatus::Failed;
    result.readError = r.error;
    result.reason = r.reason;
    result.message = opened.message;
    return result;
  }
  LoadResult result;
  result.message = opened.message;
  result.reason = opened.reason;
  if (stage != LoadStage::Loaded) {
    // A MIDI file has no raw table: both earlier stages show the table as
    // the import leaves it.
    song.loadingSong = false;
    return result;
  }
  app::Traduire(s);
  long n = 0;
  for (long i = 1; i <= song.eventCount; ++i) {
    if (isMeasureStart(song.at(i).kind)) {
      ++n;
      // An import that knows the score's own measure numbers has laid them.
      if (song.at(i).extras().measureLabel.empty()) song.at(i).editExtras().measureLabel = std::to_string(n) + "/" + std::to_string(n);
    }
  }
  CalculerTableauFR(song);
  setStartPosition(song);
  // The performance screen of any song: the MIDI file list gives way to it.
  showSong(s);
  app::EnableMenu(s);
  takeStaves(s, false);
  tameLoudAccompaniment(song);
  v.setRange("Slider1", 0, 127);
  v.setRange("Slider2", 0, 127);
  auto& st = s.settings;
  song.velocityMapFA[0] = 0;
  for (int e = 1; e <= 127; ++e) {
    if (st.midVelocityMin < st.midVelocityMax) {
      const float f = static_cast<float>(e - song.songMidVelocityMin) /
                      static_cast<float>(std::max(1, song.songMidVelocityMax - song.songMidVelocityMin));
      song.velocityMapFA[static_cast<std::size_t>(e)] =
          st.midVelocityMin + static_cast<int>(std::floor(f * static_cast<float>(st.midVelocityMax - st.midVelocityMin)));
    } else {
      song.velocityMapFA[static_cast<std::size_t>(e)] = st.midVelocityMin;
    }
  }
  convertMidiDelays(s);
  chooseMusicianPart(song, song.reloading ? chosenPart : song.preselectedPart);
  if (!song.reloading) routeMidiParts(s);
  if (!song.reloading) call(hooks.fillRouting, s);
  call(hooks.CalculerAccentTrille, s);
  song.interpretationLetters = listInterpretationLetters(song.songName);
  app::PointAJour(s);
  if (st.playMode != "Portée") st.channelLayout = song::ChannelLayout::AllOn1;
  v.setEnabled("mnuPedAuto", false);
  call(hooks.PedSustainMid, s);
  finishOpening(s);
  // The musician says which part is theirs; an interpretation, a reload and
  // a suite keep the part they had.
  if (!song.reloading && !s.app.suiteMode && song.interpretationLetters.empty() && !song.midiParts.empty() &&
      s.screen.screenState == screen::kPerformance) {
    call(hooks.askMusicianPart, s);
  }
  return result;
}

}  // namespace

void routeMidiParts(app::Session& s) {
  const std::vector<std::string> records = synth::midiPartRecords(s.song);
  auto& a = s.app;
  for (int k = 1; k <= app::StaffArray<std::string>::kLast; ++k) {
    const bool used = k <= static_cast<int>(records.size());
    a.staffRoutingText[k] = used ? records[static_cast<std::size_t>(k - 1)] : std::string();
    // Every part starts on the synthesizer that plays the accompaniment.
    if (used) a.staffDevice[k] = a.deviceFA;
  }
  synth::loadRoutingRecords(records, s.routing);
}

void convertMidiDelays(app::Session& s) {
  Song& song = s.song;
  const double tempo = s.settings.songTempo > 0 ? static_cast<double>(s.settings.songTempo) : 120.0;
  // Milliseconds of a position in units: units x 120 / songTempo are ticks
  // at 480 a quarter, and a quarter at tempo 120 lasts 500 ms.
  const double msPerUnit = 120.0 / tempo * 500.0 / 240.0;
  // Positions are converted, not delays one by one, so that the rounding
  // of one line is never carried into the next.
  long long units = 0;
  long long ms = 0;
  for (long i = 1; i <= song.eventCount; ++i) {
    Event& e = song.at(i);
    e.redirect = i;
    if (e.kind == "FMes") {
      e.delayMs = 0;  // a time signature takes no time; its delay is the denominator
      continue;
    }
    if (song.delayMsFromImport) {
      e.delay = e.delayMs;
      continue;
    }
    units += e.delay;
    const auto end = static_cast<long long>(std::nearbyint(static_cast<double>(units) * msPerUnit));
    e.delay = static_cast<long>(end - ms);
    e.delayMs = e.delay;
    ms = end;
  }
  s.settings.songTempo = 120;
  s.view().setText("lblTempo", "120");
}

LoadResult loadSongFile(app::Session& s, const std::string& path, LoadStage stage) {
  prepare(s, path);
  const std::string& ext = s.song.songExtension;
  if (ext == ".q@n") return openSongFile(s, stage);
  // MusicXML scores are imported through the MIDI import, and are played as
  // imported MIDI files are.
  if (ext == ".mid" || isMusicXmlFileName(path)) return openMidiFile(s, stage);
  s.song.loadingSong = false;
  LoadResult r;
  r.status = LoadStatus::NotASong;
  return r;
}

std::string songOfGivenFile(const std::string& path) {
  const fs::path given(path);
  const std::string name = given.filename().string();
  constexpr std::string_view kInterpretation = ".qun";
  // One letter between the song's name and the extension.
  if (name.size() > kInterpretation.size() + 1 && lowerAscii(given.extension().string()) == kInterpretation) {
    const std::string song = name.substr(0, name.size() - kInterpretation.size() - 1) + ".q@n";
    return (given.parent_path() / song).string();
  }
  return path;
}

LoadResult OuvrirSongChoisi(app::Session& s) {
  auto& app = s.app;
  if (app.suiteMode && !s.song.reloading) {
    // The suite goes on with the next title, and round again after the last.
    if (app.suiteStarting) {
      app.suiteIndex = s.view().listIndex("lstTitre") + 1;
    } else {
      ++app.suiteIndex;
      const int count =
          app.suiteSongs.empty() ? s.view().listCount("lstTitre") : static_cast<int>(app.suiteSongs.size());
      if (count > 0 && app.suiteIndex > count) app.suiteIndex = 1;
    }
  }
  std::string path = s.loadHooks.selectedSongPath ? s.loadHooks.selectedSongPath(s) : s.song.fileName;
  if (path.empty()) {
    s.view().messageBox(s.messages(kMsgNoSelection), s.messages(kMsgChooseSong), app::Buttons::Ok);
    call(s.loadHooks.noSelection, s);
    LoadResult r;
    r.status = LoadStatus::NoSelection;
    r.message = s.messages(kMsgNoSelection);
    return r;
  }
  return loadSongFile(s, path);
}

LoadResult RechargerSong(app::Session& s) {
  s.song.reloading = true;
  s.song.keepSettings = true;
  s.screen.screenState = screen::kSongLists;
  LoadResult r = loadSongFile(s, s.song.fileName);
  s.song.reloading = false;
  s.song.keepSettings = false;
  return r;
}

void SuiteCmdOK1OuvrirSongQen(app::Session& s) {
  Song& song = s.song;
  auto& hooks = s.loadHooks;
  auto& v = s.view();
  const bool songFile = !song.imported();
  song.postLoadPending = false;
  if (songFile) call(hooks.SeparerNotesProches, s);
  if (s.app.lengthenNotesValue != 0) call(hooks.AllongerNotesCourtes, s);
  if (s.app.pedalLatencyMs == 0) s.app.pedalLatencyMs = 200;
  call(hooks.AppliquerDifferencelatence, s);
  if (songFile && !song.pedalPrepared) {
    call(hooks.DureePedPourCentDepuisPPP, s);
    call(hooks.RemettreDansDureePedFix, s);
    call(hooks.AjusterDureePed, s);
    song.pedalPrepared = true;
    call(hooks.autoPedalAllSongs, s);
  }
  // The keyboards the musician asked for take the score's place again: a
  // score on screen goes, and the keyboards put the frames around them.
  auto& kb = s.shell.keyboards;
  if (kb.keyboardsBuilt && kb.keyboardsShown) {
    if (v.isVisible("cmdJpeg")) call(hooks.cmdJpeg, s);
    call(hooks.AfficherClaviers, s);
  }
  if (!song.reloading) {
    app::EnableFrame2(s);
    app::EnableFrame4(s);
    app::EnableMenu(s);
  }
  v.setFontSize("lblPoint", 15);
  v.setText("lblPoint", s.messages(kMsgPushSpace));
  if (songFile) call(hooks.restoreChannelLayout, s);
  song.loadingSong = false;
  if (s.settings.organMode) call(hooks.AppliquerDecap, s);
  // The song is ready: its instruments are read now, in the background,
  // rather than by the program changes of the first start of play.
  s.midi().PreloadInstruments();
  v.setFocus("cmdPlay");
}

}  // namespace lyravo::song
