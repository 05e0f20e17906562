/*
 * Reads, applies, summarizes and captures a song's per-letter interpretation files. These hold
 * fermatas, velocity ranges, octaves, programs, devices, volumes, tempo, transposition, key, cues,
 * pedal durations and local tempos. AppliquerDefaults clears marks, picks the file from suite mode
 * or currentInterpretation, reads it and passes it to applyInterpretationFile. That function
 * applies each block only when the file reached its record number, and followUp then settles
 * pedal, latency, position and audio start. captureInterpretation turns the session back into an
 * InterpretationFile, applyDefaultSettings restores the no-interpretation state, and LireQun with
 * summaryOf builds a multi-line text for one letter.
 */
#include "control/song/Interpretations.h"

#include <algorithm>
#include <array>

#include "app/Captions.h"
#include "app/Panels.h"
#include "app/Pictures.h"
#include "app/Session.h"
#include "base/Text.h"
#include "i18n/SharedMessages.h"
#include "song/Pitch.h"
#include "control/tempo/Tempo.h"
#include "app/PositionDisplay.h"
#include "playback/Scheduler.h"
#include "song/Expand.h"
#include "song/MidiParts.h"
#include "song/MusicXml.h"
#include "control/song/LoadPipeline.h"

namespace lyravo::song {

namespace {

constexpr int kMsgPhrase1 = 228;
constexpr int kMsgLatency = 1240;         // "Latence = "
constexpr int kMsgScore = 456;            // "Partition =  "
constexpr int kMsgStaffCountDiffers = 1255;
constexpr int kMsgDamaged = 288;          // the interpretation could not be read whole
using i18n::kMsgProductName;
// Compared with s.messages.language; summaryOf uses French words for any other value.
constexpr int kLanguageDutch = 1;
constexpr int kLanguageEnglish = 2;
// summaryOf does not count local tempos equal to this as ritardando, and applyDefaultSettings
// resets songTempo to it.
constexpr long kWrittenTempo = 120;
// captureInterpretation saves lines carrying either flashMark; applyInterpretationFile always puts
// them back as kCuePlaced.
constexpr long kCueTarget = -1;
constexpr long kCuePlaced = -5;

// Fermata codes: song passages (bipedal, switched to autoskip) and
// passages the musician placed with F7 (bipedal, autoskip).
constexpr long kSongStart = 111, kSongEnd = 112, kSongSkipStart = 221, kSongSkipEnd = 222;
// captureInterpretation writes these as letters E–H and the song's own codes as A–D; applyFermatas
// reads the letters back.
constexpr long kUserStart = 311, kUserEnd = 312, kUserSkipStart = 321, kUserSkipEnd = 322;

// The only layouts with a file code; captureInterpretation writes an empty code for any other
// layout.
constexpr std::array<song::ChannelLayout, 4> kLayouts = {song::ChannelLayout::AllOn1, song::ChannelLayout::Accpt1,
                                                         song::ChannelLayout::Accpt2, song::ChannelLayout::AllOn2};

// Event lines are 1-based; file lines outside 1..eventCount are skipped and never indexed.
bool inTable(const Song& song, long line) { return line >= 1 && line <= song.eventCount; }

// The value is clamped before narrowing, so an oversized file value cannot wrap; for example,
// 5000000 becomes 1000000.
int toInt(long v) { return static_cast<int>(std::clamp<long>(v, -1000000, 1000000)); }

void defaultsCaption(app::Session& s) { s.view().setText("cmdDefault", app::defaultsCaption(s)); }

// Letters A–D clear the song's own start or end mark, and E–H set the musician's codes. Unknown
// letters are ignored.
void applyFermatas(Song& song, const InterpretationFile& f) {
  for (const auto& fermata : f.fermatas) {
    if (!inTable(song, fermata.line)) continue;
    Event& e = song.at(fermata.line);
    switch (fermata.code) {
      case 'A': case 'C': e.longStartMark = 0; break;
      case 'B': case 'D': e.longEndMark = 0; break;
      case 'E': e.longStartMark = kUserStart; break;
      case 'F': e.longEndMark = kUserEnd; break;
      case 'G': e.longStartMark = kUserSkipStart; break;
      case 'H': e.longEndMark = kUserSkipEnd; break;
      default: break;
    }
  }
}

// A device index the machine does not have falls back to the first device.
int deviceOrFirst(const app::Session& s, long index) {
  const int count = s.platform.devices.count();
  // With 3 devices, indexes 5 and -1 both give 0.
  return index >= 0 && index < count ? static_cast<int>(index) : 0;
}

void applyRouting(app::Session& s, const InterpretationFile& f) {
  auto& a = s.app;
  // An unrecognised code leaves the current layout.
  if (const auto layout = layoutOfCode(s, f.layoutCode); layout != song::ChannelLayout::None) s.settings.channelLayout = layout;
  // Files without device records send accompaniment and melody to device 0 and leave the synth
  // latency unchanged.
  if (!f.hasDevices) {
    a.deviceFA = 0;
    a.staffDevice[0] = 0;
    return;
  }
  a.deviceFA = deviceOrFirst(s, f.deviceFA);
  a.staffDevice[0] = deviceOrFirst(s, f.melodyDevice);
  s.settings.synthLatencyMs = f.synthLatencyMs;
  // Staff slots fill from 1 in file order. Entries past kLast are dropped, and slots the file does
  // not reach keep their earlier device.
  if (f.multiTrack) {
    int slot = 1;
    for (long device : f.staffDevices) {
      if (slot > app::StaffArray<int>::kLast) break;
      a.staffDevice[slot++] = deviceOrFirst(s, device);
    }
    a.pedalStaff = f.pedalStaff;
  }
}

// Runs right after routing, so latency shifts, sub-event lines and pedal percentages from before
// do not remain. The file's pedal store is written back later in applyInterpretationFile.
void clearLatencyAndPedalStore(Song& song) {
  for (long i = 1; i <= song.eventCount; ++i) {
    Event& e = song.at(i);
    e.ifExtras([](auto& extras) { extras.subEventLines.clear(); extras.subEventDelays.clear(); });
    e.ifExtras([](auto& extras) { extras.pedalPercent = 0.0F; extras.pedalPercentKind.clear(); });
    e.ifExtras([](auto& extras) { extras.latencyShiftMs = 0; extras.latencyLink = 0; });
  }
}

void applyStaffRouting(app::Session& s, const InterpretationFile& f) {
  auto& a = s.app;
  Song& song = s.song;
  a.twoSynthRouting = f.twoSynthRouting;
  // Without two-synth routing, the current play mode is kept in songFilePlayMode and staff play
  // mode takes over.
  if (!f.twoSynthRouting) {
    a.songFilePlayMode = s.settings.playMode;
    s.settings.playMode = "Portée";
  }
  int slot = 1;
  for (const auto& text : f.staffRoutingTexts) {
    if (slot > app::StaffArray<std::string>::kLast) break;
    a.staffRoutingText[slot++] = text;
  }
  // A zero count on either side counts as unknown and skips the warning. A real mismatch resets
  // the routing instead of loading it.
  if (f.savedStaffCount != song.staffCount && f.savedStaffCount != 0 && song.staffCount != 0) {
    s.view().messageBox(s.messages(kMsgStaffCountDiffers), "", app::Buttons::Ok);
    call(s.loadHooks.resetStaffRouting, s);
  } else if (!a.staffRoutingText[1].empty()) {
    // settingsLoaded is false only for the call, so loadStaffRouting runs as if no settings were
    // loaded, then the flag is put back.
    const bool loaded = a.settingsLoaded;
    a.settingsLoaded = false;
    call(s.loadHooks.loadStaffRouting, s);
    a.settingsLoaded = loaded;
  } else {
    // With no routing text, every staff plus the two extra slots gets side "g".
    for (long k = 1; k <= song.staffCount + 2; ++k) s.routing.staffSideLetter(k) = "g";
  }
}

void applyAudio(app::Session& s, const InterpretationFile& f) {
  s.settings.audioStartMs = f.audioStartMs;
  const std::string name(base::trimBlanks(f.audioFileName));
  // The start offset is taken even when the name is blank; a blank name leaves the other audio
  // settings alone.
  if (name.empty()) return;
  s.settings.audioFileName = name;
  // The wav comes from the song's folder: for songName "songs/x" and name "take" the path is
  // "songs/take.wav". With no slash, npos+1 wraps to 0, giving "take.wav".
  const std::string folder = s.song.songName.substr(0, s.song.songName.find_last_of('/') + 1);
  s.settings.audioFilePath = folder + name + ".wav";
  s.platform.wave.setFileName(s.settings.audioFilePath);
  s.settings.playMode = "Audio";
  s.settings.audioMode = 2;
}

// The follow-up steps that put the song in the state the applied values ask.
void followUp(app::Session& s) {
  Song& song = s.song;
  auto& hooks = s.loadHooks;
  auto& a = s.app;
  // Runs only while pseudo-pedal is on.
  if (s.settings.pseudoPedalOn) call(hooks.DecalerNoffPseudoPed, s);
  // The organ menu's item ticks while the interpretation's pseudo-pedal is in force.
  s.view().setChecked("mnuAppliquerPseudoPedale", s.settings.pseudoPedalOn);
  if (a.lengthenNotesValue > 0) {
    call(hooks.AllongerNotesCourtes, s);
    // Marked as applied, so the rest of this opening does not lengthen
    // again; the next opening takes it back (the loader's preparation).
    a.lengthenNotesValue = -a.lengthenNotesValue;
  }
  // With sample preload 1, the screen is hidden and the preload hook plays. Otherwise latency,
  // pedal and position steps run, and the frames and menus are enabled.
  if (a.samplePreload == 1) {
    app::Cacher(s);
    app::Photo(s);
    s.view().setText("lblPoint", s.messages(kMsgPhrase1));
    call(hooks.JouerSteinberg, s);
  } else {
    call(hooks.AppliquerDifferencelatence, s);
    // Pedal durations read from the file are folded in once for non-imported songs. Setting
    // pedalPrepared makes the close-dialogue step skip them.
    if (song.pedalFixLoaded && !song.imported()) {
      call(hooks.RemettreDansDureePedFix, s);
      call(hooks.AjusterDureePed, s);
      song.pedalPrepared = true;
    }
    app::Traduire(s);
    // Goes to the first section with a positive ordinal; if none has one, section and line stay as
    // they were.
    for (int k = 1; k <= song.sectionCount; ++k) {
      if (song.sectionOrdinal[static_cast<std::size_t>(k)] > 0) {
        song.currentSection = k;
        song.shownSection = k;
        song.currentLine = std::max(song.sectionStart[static_cast<std::size_t>(k)], 1L);
        break;
      }
    }
    app::PointAJour(s);
    app::Cacher(s);
    app::EnableFrame2(s);
    app::EnableFrame4(s);
    app::EnableMenu(s);
  }
  if (s.settings.playMode == "Audio") {
    // Audio starts at the first FM or FM+ event after section 2's start. For example, a section 2
    // starting at 40 scans from 41, and a start at 0 or below scans from 1. With no match, the
    // last event is used.
    long line = std::max(song.sectionStartOr0(2), 0L) + 1;
    while (line <= song.eventCount && song.at(line).kind != "FM" && song.at(line).kind != "FM+") ++line;
    s.scheduler().setAudioStartLine(std::min(line, song.eventCount));
    s.settings.audioMode = 2;
  }
}

std::string deviceName(const app::Session& s, long index) {
  if (index < 0 || index >= s.platform.devices.count()) return {};
  return s.platform.devices.name(static_cast<int>(index));
}

}  // namespace

// Numeric codes are tried first, then texts in the current language. An empty code matches neither
// and gives None.
song::ChannelLayout layoutOfCode(const app::Session& s, const std::string& code) {
  for (const song::ChannelLayout layout : kLayouts) {
    if (code == std::to_string(song::captionOf(layout))) return layout;
  }
  // Older files wrote the layout's text in the language of the day.
  for (const song::ChannelLayout layout : kLayouts) {
    if (!code.empty() && code == s.messages(song::captionOf(layout))) return layout;
  }
  return song::ChannelLayout::None;
}

// Derives the solo key name from keyTone, so it must run after each keyTone change.
void IndiquerSolo(app::Session& s) { s.settings.soloKeyName = s.messages(keyNameMessage(s.settings.keyTone)); }

// The letter's position in interpretationLetters becomes currentInterpretation. A letter that is
// absent leaves it unchanged and returns false.
bool chooseInterpretation(app::Session& s, char letter) {
  const std::string& letters = s.song.interpretationLetters;
  const auto at = letters.find(letter);
  if (at == std::string::npos) return false;
  s.song.currentInterpretation = static_cast<int>(at);
  return true;
}

// Replaces the cmdDefault hook with a lambda holding a reference to choice, so choice must outlive
// any call of the hook. A missing letter skips the apply but still resumes a pending load.
void answerChoiceWith(app::Session& s, ChoiceByLetter& choice) {
  s.loadHooks.cmdDefault = [&choice](app::Session& session) {
    choice.applied = chooseInterpretation(session, choice.letter);
    if (choice.applied) choice.outcome = AppliquerDefaults(session);
    if (session.song.postLoadPending) SuiteCmdOK1OuvrirSongQen(session);
  };
}

// Keeps letters sorted and unique. Inserting 'c' into "abd" gives "abcd" and returns 2; inserting
// 'b' changes nothing and returns 1.
int insertLetter(std::string& letters, char letter) {
  const auto at = std::lower_bound(letters.begin(), letters.end(), letter);
  const int position = static_cast<int>(at - letters.begin());
  if (at == letters.end() || *at != letter) letters.insert(at, letter);
  return position;
}

// Imported songs rebuild only the FA map, from the MIDI range; other songs rebuild FM and FA from
// their own ranges.
void rebuildVelocityMaps(app::Session& s) {
  Song& song = s.song;
  const auto& st = s.settings;
  if (song.imported()) {
    buildVelocityMap(song.velocityMapFA, song.songMidVelocityMin, song.songMidVelocityMax, st.midVelocityMin,
                     st.midVelocityMax);
    return;
  }
  buildVelocityMap(song.velocityMapFM, song.songFMVelocityMin, song.songFMVelocityMax, st.fmVelocityMin,
                   st.fmVelocityMax);
  buildVelocityMap(song.velocityMapFA, song.songFAVelocityMin, song.songFAVelocityMax, st.faVelocityMin,
                   st.faVelocityMax);
}

InterpretationFile captureInterpretation(const app::Session& s) {
  const Song& song = s.song;
  const auto& st = s.settings;
  const auto& a = s.app;
  InterpretationFile f;
  for (long i = 1; i <= song.eventCount; ++i) {
    const Event& e = song.at(i);
    // The else-if chain gives each event at most one letter, taken in the chain's order.
    char code = 0;
    if (e.longStartMark == kSongStart) code = 'A';
    else if (e.longEndMark == kSongEnd) code = 'B';
    else if (e.longStartMark == kSongSkipStart) code = 'C';
    else if (e.longEndMark == kSongSkipEnd) code = 'D';
    else if (e.longStartMark == kUserStart) code = 'E';
    else if (e.longEndMark == kUserEnd) code = 'F';
    else if (e.longStartMark == kUserSkipStart) code = 'G';
    else if (e.longEndMark == kUserSkipEnd) code = 'H';
    if (code != 0) f.fermatas.push_back({code, i});
  }
  f.fmVelocityMin = st.fmVelocityMin;
  f.pedalMeasures = st.pedalMeasures;
  f.fmVelocityMax = st.fmVelocityMax;
  f.pseudoPedal = st.pseudoPedalOn ? 1 : 0;
  f.faVelocityMin = st.faVelocityMin;
  f.midVelocityMin = st.midVelocityMin;
  f.accompOctave = st.accompOctave;
  f.faVelocityMax = st.faVelocityMax;
  f.midVelocityMax = st.midVelocityMax;
  f.melodyOctave = st.melodyOctave;
  // Both flags are set, so applying this file takes the MIDI values rather than the plain-song
  // ones.
  f.hasMidVelocityMin = f.hasMidVelocityMax = true;
  f.velocityOffset = st.velocityOffset;
  f.separateNotesValue = a.separateNotesValue;
  // A lengthening already applied is kept negated; the file holds its value.
  f.lengthenNotesValue = std::labs(a.lengthenNotesValue);
  const bool known = std::find(kLayouts.begin(), kLayouts.end(), st.channelLayout) != kLayouts.end();
  f.layoutCode = known ? std::to_string(song::captionOf(st.channelLayout)) : std::string();
  f.deviceFA = a.deviceFA;
  f.melodyDevice = a.staffDevice[0];
  f.synthLatencyMs = st.synthLatencyMs;
  f.latencyText = qunNumber(st.synthLatencyMs);
  // multiTrack is the opposite of twoSynthRouting. Devices are saved for staffCount+2 slots,
  // capped at kLast.
  f.multiTrack = !a.twoSynthRouting;
  if (f.multiTrack) {
    f.savedStaffCount = song.staffCount;
    for (long k = 1; k <= song.staffCount + 2 && k <= app::StaffArray<int>::kLast; ++k) {
      f.staffDevices.push_back(a.staffDevice[static_cast<int>(k)]);
    }
    f.pedalStaff = a.pedalStaff;
  }
  f.programAllOn1 = st.programAllOn1;
  f.programAllOn2 = st.programAllOn2;
  f.organMode = st.organMode;
  f.programAccpt1 = st.programAccpt1;
  f.programAccpt2 = st.programAccpt2;
  f.programMelody2 = st.programMelody2;
  f.programMelody1 = st.programMelody1;
  f.volumeSingleText = st.volumeSingleText;
  f.pedalLatencyMs = a.pedalLatencyMs;
  f.volumeChannel1Text = st.volumeChannel1Text;
  f.volumeChannel2Text = st.volumeChannel2Text;
  f.songTempo = st.songTempo;
  f.transposition = st.transposition;
  f.keyTone = st.keyTone;
  f.reactionTimeMs = st.reactionTimeMs;
  for (long i = 1; i <= song.eventCount; ++i) {
    const long mark = song.at(i).flashMark;
    if (mark == kCueTarget || mark == kCuePlaced) f.cueLines.push_back(i);
  }
  // The store has one row per event. Applying it therefore sets pedalFixLoaded whenever any row's
  // line is in the table.
  f.pedalStore.reserve(static_cast<std::size_t>(std::max(song.eventCount, 0L)));
  for (long i = 1; i <= song.eventCount; ++i) {
    f.pedalStore.push_back({i, song.at(i).extras().pedalPercent, song.at(i).extras().pedalPercentKind});
  }
  f.trillWindowMs = a.trillWindowMs;
  f.trillAccentValue = a.trillAccentValue;
  for (long i = 1; i <= song.eventCount; ++i) {
    if (song.at(i).localTempo != 0) f.localTempos.emplace_back(i, song.at(i).localTempo);
  }
  // Score name, staff routing and audio are always marked present in a captured file.
  f.hasScoreName = true;
  f.scoreName = st.scoreName;
  f.hasStaffRouting = true;
  f.twoSynthRouting = a.twoSynthRouting;
  if (!a.staffRoutingText[1].empty()) {
    for (long k = 1; k <= song.staffCount + 2 && k <= app::StaffArray<std::string>::kLast; ++k) {
      f.staffRoutingTexts.push_back(a.staffRoutingText[static_cast<int>(k)]);
    }
  }
  f.hasAudio = true;
  f.audioStartMs = st.audioStartMs;
  f.audioFileName = st.audioFileName;
  f.hasMusicianPart = song.imported();
  f.musicianPart = song.musicianPart;
  // A verse is saved only for imported songs with more than one verse.
  f.hasVerse = f.hasMusicianPart && song.verses > 1;
  f.verse = song.verse;
  return f;
}

void applyInterpretationFile(app::Session& s, const InterpretationReadResult& read) {
  Song& song = s.song;
  auto& st = s.settings;
  auto& a = s.app;
  const InterpretationFile& f = read.file;
  // Each block applies only if the file reached that record. A file ending at record 9 keeps the
  // current routing, programs, volumes, tempo, transposition, key and reaction time.
  const int last = read.lastRecord;
  const bool midi = song.imported();

  applyFermatas(song, f);
  // The musician part is chosen before anything else, and the trill accents are recomputed for it.
  if (midi && f.hasMusicianPart && !song.midiParts.empty()) {
    chooseMusicianPart(song, static_cast<int>(f.musicianPart));
    call(s.loadHooks.CalculerAccentTrille, s);
  }
  // Another verse's words sit on other lines: the score is read again.
  const int verse = f.hasVerse ? f.verse : kFirstVerse;
  // A song that is already reloading skips this. AppliquerDefaults also returns at once while
  // reloading.
  if (midi && song.verses > 1 && verse != song.verse && !song.reloading) {
    song.verse = verse;
    RechargerSong(s);
  }
  if (last >= 3) {
    st.fmVelocityMin = toInt(f.fmVelocityMin);
    st.pedalMeasures = f.pedalMeasures;
  }
  if (last >= 4) {
    st.fmVelocityMax = toInt(f.fmVelocityMax);
    // A negative value means the file has no pseudo-pedal setting, so the current one stays.
    if (f.pseudoPedal >= 0) st.pseudoPedalOn = f.pseudoPedal == 1;
  }
  // The MIDI range is the number after "k": the plain-song value before it
  // belongs to songs of our own format.
  if (last >= 5) {
    if (midi) st.midVelocityMin = toInt(f.hasMidVelocityMin ? f.midVelocityMin : f.faVelocityMin);
    else st.faVelocityMin = toInt(f.faVelocityMin);
    st.accompOctave = toInt(f.accompOctave);
  }
  if (last >= 6) {
    if (midi) st.midVelocityMax = toInt(f.hasMidVelocityMax ? f.midVelocityMax : f.faVelocityMax);
    else st.faVelocityMax = toInt(f.faVelocityMax);
    st.melodyOctave = toInt(f.melodyOctave);
  }
  if (last >= 8) st.velocityOffset = toInt(f.velocityOffset);
  // Stored as read, positive; followUp applies it and then negates it.
  if (last >= 9) a.lengthenNotesValue = f.lengthenNotesValue;
  if (last >= 10) {
    applyRouting(s, f);
    clearLatencyAndPedalStore(song);
  }
  if (last >= 11) {
    st.programAllOn1 = toInt(f.programAllOn1);
    st.programAllOn2 = toInt(f.programAllOn2);
    st.organMode = f.organMode;
    s.view().setChecked("mnuDecapPrgChg", f.organMode);
    if (f.organMode) call(s.loadHooks.AppliquerDecap, s);
  }
  if (last >= 12) {
    st.programAccpt1 = toInt(f.programAccpt1);
    st.programAccpt2 = toInt(f.programAccpt2);
  }
  if (last >= 13) {
    st.programMelody2 = toInt(f.programMelody2);
    st.programMelody1 = toInt(f.programMelody1);
  }
  if (last >= 14) {
    st.volumeSingleText = f.volumeSingleText;
    // Without the latency field, the current pedal latency stays.
    if (f.hasPedalLatency) a.pedalLatencyMs = f.pedalLatencyMs;
  }
  if (last >= 15) {
    st.volumeChannel1Text = f.volumeChannel1Text;
    if (a.accentTrillsOn) call(s.loadHooks.CalculerAccentTrille, s);
  }
  if (last >= 16) st.volumeChannel2Text = f.volumeChannel2Text;
  // volumesSet is true once any volume text differs from a default SongSettings. The check comes
  // after records 14–16, so all three texts are current.
  if (last >= 14) {
    const SongSettings fresh;
    st.volumesSet = st.volumeSingleText != fresh.volumeSingleText ||
                    st.volumeChannel1Text != fresh.volumeChannel1Text ||
                    st.volumeChannel2Text != fresh.volumeChannel2Text;
  }
  if (last >= 17) st.songTempo = f.songTempo;
  if (last >= 18) st.transposition = f.transposition;
  if (last >= 19) {
    // Clamped to -7..7 before use; a file value of 9 becomes 7.
    st.keyTone = toInt(std::clamp<long>(f.keyTone, -7, 7));
    IndiquerSolo(s);
  }
  if (last >= 20) st.reactionTimeMs = f.reactionTimeMs;
  // Cues, pedal store and local tempos apply whatever lastRecord is.
  for (long line : f.cueLines) {
    if (inTable(song, line)) song.at(line).flashMark = kCuePlaced;
  }
  for (const auto& fix : f.pedalStore) {
    if (!inTable(song, fix.line)) continue;
    song.at(fix.line).editExtras().pedalPercent = static_cast<float>(fix.percent);
    song.at(fix.line).editExtras().pedalPercentKind = fix.kind;
    song.pedalFixLoaded = true;
  }
  for (const auto& [line, tempo] : f.localTempos) {
    if (inTable(song, line)) song.at(line).localTempo = tempo;
  }
  if (f.hasScoreName) st.scoreName = f.scoreName;
  if (f.hasStaffRouting) applyStaffRouting(s, f);
  if (f.hasAudio) applyAudio(s, f);
  // Rebuilt after every range has been set, so the maps match the file.
  rebuildVelocityMaps(s);
  s.view().setText("lblTempo", std::to_string(st.songTempo));
  s.view().setText("lblTranspo", std::to_string(st.transposition));
  control::tempo::DureeReelle(s);
}

ApplyOutcome AppliquerDefaults(app::Session& s) {
  ApplyOutcome outcome;
  Song& song = s.song;
  auto& st = s.settings;
  // Returns the default outcome untouched while the song is reloading.
  if (song.reloading) return outcome;
  // Clears cues and local tempos, so only the file's own come back.
  for (long i = 1; i <= song.eventCount; ++i) {
    song.at(i).flashMark = 0;
    song.at(i).localTempo = 0;
  }
  song.songHasPedalMarks = false;
  song.pedalFixLoaded = false;
  // Keeps the ranges from before the interpretation, with boundsKept marking that they are held.
  song.boundsBeforeInterpretation = {st.fmVelocityMin, st.fmVelocityMax, st.faVelocityMin,
                                     st.faVelocityMax, st.midVelocityMin, st.midVelocityMax};
  song.boundsKept = true;

  std::string path;
  if (s.app.suiteMode) {
    path = interpretationPath(song.songName, 'a');
    // If 'a' is not the first letter, this returns before the caption and followUp run.
    if (song.interpretationLetters.empty() || song.interpretationLetters.front() != 'a') return outcome;
    song.currentInterpretation = 0;
  } else if (song.currentInterpretation >= 0 &&
             song.currentInterpretation < static_cast<int>(song.interpretationLetters.size())) {
    path = interpretationPath(song.songName,
                              song.interpretationLetters[static_cast<std::size_t>(song.currentInterpretation)]);
  } else {
    // An out-of-range index reads no file, but the caption and followUp still run.
    song.currentInterpretation = -1;
  }

  if (!path.empty()) {
    const InterpretationReadResult read = readInterpretationFile(path);
    outcome.error = read.error;
    outcome.lastRecord = read.lastRecord;
    // Only missing or unreadable files skip the apply; other errors still apply what was read.
    outcome.applied = read.error != InterpretationReadError::Missing &&
                      read.error != InterpretationReadError::Unreadable;
    if (outcome.applied) applyInterpretationFile(s, read);
    // songSettingsDirty is cleared only on a clean read.
    if (read.ok()) {
      st.songSettingsDirty = false;
    } else {
      // What was read stays; the musician is told, and no interpretation is
      // current, so a save does not pass the damage off as that letter.
      song.currentInterpretation = -1;
      s.view().messageBox(s.messages(kMsgDamaged), s.messages(kMsgProductName), app::Buttons::Ok);
      s.view().setFocus("cmdPlay");
    }
  }
  defaultsCaption(s);
  followUp(s);
  return outcome;
}

std::string summaryOf(const app::Session& s, const InterpretationReadResult& read) {
  const InterpretationFile& f = read.file;
  const int language = s.messages.language;
  const bool dutch = language == kLanguageDutch;
  const bool english = language == kLanguageEnglish;
  std::string text;
  auto line = [&text](const std::string& l) {
    if (!text.empty()) text += "\r\n";
    text += l;
  };
  // Without device records, both lines name device 0.
  const long fa = f.hasDevices ? f.deviceFA : 0;
  const long fm = f.hasDevices ? f.melodyDevice : 0;
  line((dutch ? "SynthBgldg = " : "SynthAccpt = ") + deviceName(s, fa));
  line("SynthMld = " + deviceName(s, fm) + "   " + (dutch ? std::string("Latentie = ") : s.messages(kMsgLatency)) +
       (f.hasDevices ? f.latencyText : std::string("0")));
  // Any local tempo other than the written 120 counts as ritardando.
  const bool ritardando = std::any_of(f.localTempos.begin(), f.localTempos.end(),
                                      [](const auto& p) { return p.second != kWrittenTempo; });
  const char* yes = dutch ? "ja" : english ? "yes" : "oui";
  const char* no = dutch ? "nee" : english ? "no" : "non";
  line(std::string("Ritardando=") + (ritardando ? yes : no));
  line("VeloDuoMinMax=" + read.velocityText3 + "-" + read.velocityText4 + "   VeloAccptMinMax=" +
       read.velocityText5 + "-" + read.velocityText6);
  line("   Tempo=" + std::to_string(f.songTempo) + "   Transpo=" + std::to_string(f.transposition));
  // Sustain is in the store when a line holds an "a" duration (older files
  // wrote the pedal item itself, "a;...").
  const bool sustain = std::any_of(f.pedalStore.begin(), f.pedalStore.end(), [](const auto& fix) {
    return (fix.kind == "a" && fix.percent != 0.0) || fix.kind.rfind("a;", 0) == 0;
  });
  if (dutch) line(std::string("  ") + (sustain ? "Sustain pedaal aanwezig" : "Geen sustain pedaal"));
  else if (english) line(std::string("  ") + (sustain ? "Sustain pedal exists" : "No Sustain pedal"));
  else line(std::string("  ") + (sustain ? "Pédale forte active" : "Pas de pédale forte"));
  // An empty score name shows "/"; a file without the field gives an empty line.
  if (f.hasScoreName) line(s.messages(kMsgScore) + (f.scoreName.empty() ? std::string("/") : f.scoreName));
  else line("");
  return text;
}

std::string LireQun(app::Session& s, int position) {
  Song& song = s.song;
  // An out-of-range position returns an empty text and leaves currentInterpretation unchanged.
  if (position < 0 || position >= static_cast<int>(song.interpretationLetters.size())) return {};
  // Set even when the file then proves to be missing.
  song.currentInterpretation = position;
  const InterpretationReadResult read = readInterpretationFile(
      interpretationPath(song.songName, song.interpretationLetters[static_cast<std::size_t>(position)]));
  // Missing or unreadable files give an empty text; damaged files are still summarized.
  if (read.error == InterpretationReadError::Missing || read.error == InterpretationReadError::Unreadable) {
    return {};
  }
  return summaryOf(s, read);
}

void applyDefaultSettings(app::Session& s) {
  Song& song = s.song;
  auto& st = s.settings;
  auto& a = s.app;
  for (long i = 1; i <= song.eventCount; ++i) {
    Event& e = song.at(i);
    e.flashMark = 0;
    e.localTempo = 0;
    e.ifExtras([](auto& extras) { extras.trillMark.clear(); });
    // Song skip marks go back to plain song marks, and the musician's marks are removed.
    if (e.longStartMark == kSongSkipStart) e.longStartMark = kSongStart;
    if (e.longEndMark == kSongSkipEnd) e.longEndMark = kSongEnd;
    if (e.longStartMark == kUserStart || e.longStartMark == kUserSkipStart) e.longStartMark = 0;
    if (e.longEndMark == kUserEnd || e.longEndMark == kUserSkipEnd) e.longEndMark = 0;
  }
  // The ranges a song opens with when no interpretation gives others.
  const SongSettings fresh;
  if (song.imported()) {
    st.midVelocityMin = fresh.midVelocityMin;
    // max keeps the top above the bottom: a default top not above the bottom becomes bottom+1.
    st.midVelocityMax = std::max(fresh.midVelocityMax, st.midVelocityMin + 1);
  } else {
    st.fmVelocityMin = fresh.fmVelocityMin;
    st.fmVelocityMax = std::max(fresh.fmVelocityMax, st.fmVelocityMin + 1);
    st.faVelocityMin = fresh.faVelocityMin;
    st.faVelocityMax = std::max(fresh.faVelocityMax, st.faVelocityMin + 1);
  }
  rebuildVelocityMaps(s);
  st.songTempo = kWrittenTempo;
  st.transposition = 0;
  st.velocityOffset = fresh.velocityOffset;
  st.keyTone = 0;
  IndiquerSolo(s);
  a.twoSynthRouting = true;
  // The melody shares the accompaniment device, matching twoSynthRouting.
  a.staffDevice[0] = a.deviceFA;
  st.channelLayout = song::ChannelLayout::AllOn1;
  st.synthLatencyMs = 0;
  // The latency hook runs after the latency is zeroed, so it works on the reset value.
  call(s.loadHooks.AppliquerDifferencelatence, s);
  st.programAccpt1 = 0;
  st.programMelody2 = 0;
  st.programAccpt2 = 0;
  st.programMelody1 = 1;
  st.programAllOn1 = 0;
  st.programAllOn2 = 0;
  st.organMode = false;
  s.view().setChecked("mnuDecapPrgChg", false);
  song.currentInterpretation = -1;
  app::Traduire(s);
  defaultsCaption(s);
  // The same preload step as in followUp runs when sample preload is 1.
  if (a.samplePreload == 1) {
    app::Cacher(s);
    app::Photo(s);
    s.view().setText("lblPoint", s.messages(kMsgPhrase1));
    call(s.loadHooks.JouerSteinberg, s);
  }
  st.reactionTimeMs = fresh.reactionTimeMs;
  control::tempo::DureeReelle(s);
  s.view().setText("lblTempo", std::to_string(st.songTempo));
  s.view().setText("lblTranspo", std::to_string(st.transposition));
}

}  // namespace lyravo::song
