/*
 * Fills the main window's captions from the message table held in the session, and switches that
 * table between languages. Traduire first moves the current section onto one with a phrase number.
 * It then writes the fixed menu and control captions, and screenTexts writes the texts of the
 * screen state now shown before handing that state to the shell's refreshScreenTexts hook. Taal_F
 * fills the built-in French table directly. Taal_N and Taal_UK go through loadLanguageFile, which
 * re-applies captions only after a complete load.
 */
#include "app/Captions.h"

#include <utility>

#include "app/Folders.h"
#include "app/Pictures.h"
#include "app/Session.h"
#include "i18n/Language.h"

namespace lyravo::app {

namespace {

// Control name and message number pairs that Traduire writes on every call, whatever screen is
// shown.
constexpr std::pair<const char*, int> kFixedCaptions[] = {
    {"mnuFichier", 250},       {"mnuOuvrir", 245},           {"mnuSuiteSongs", 1186},
    {"mnuDeleteSuiteChansons", 1188}, {"mnuExit", 248},      {"mnuCarte", 249},
    {"mnuNotesRepet", 1012},   {"mnuPedSustain", 1013},      {"mnuPedSoft", 1014},
    {"mnuPedDelete", 1015},    {"mnuPedAuto", 1052},         {"mnuAccentTrilles", 1068},
    {"mnuAideAccentTrilles", 1104}, {"mnuLatencePed", 1053}, {"mnuOuvertureMid", 1064},
    {"mnuAfficherClaviers", 1173}, {"mnuDebordantes", 1174}, {"mnuOrgan", 1175},
    {"mnuOuvrirSco", 1176},    {"mnuAllongerNotes", 1177},   {"mnuSeparerNotes", 1178},
    {"mnuAideOrgue", 984},     {"mnuOctave", 1179},          {"mnuDecapPrgChg", 1190},
    {"mnuPianoElectro", 1275}, {"Frame4", 266},              {"Frame5", 267},
    {"lblMvt", 140},           {"cmdPlay", 256},             {"cmdVers", 264},
    {"lblDebut", 143},         {"lblArriere", 144},          {"lblAvant", 145},
    {"lblVers", 146},          {"lblVolume", 148},           {"mnuApprendre", 455},
    {"mnuMecanic", 975},       {"mnuViolon", 1113},          {"cmdJpeg", 448},
    {"cmdJpegCachee", 449},    {"mnuPedMainAide", 1285},     {"mnuRetablirPed", 1286},
    {"mnuAppliquerPseudoPedale", 1287}, {"mnuExporter", 950},  {"mnuPedaleMidi", 959},
    {"mnuSoliste", 1137},      {"mnuOctavesSoliste", 1037},  {"mnuTempoSoliste", 1036},
    {"mnuMicroSoliste", 1276},
};

// The performance screen's button captions, written only by screenTexts in screen state 14.
constexpr std::pair<const char*, int> kPerformanceCaptions[] = {
    {"Frame2", 166},    {"cmdTempo", 258}, {"cmdNoteParNote", 254}, {"cmdTessiture", 259},
    {"cmdMode", 253},   {"cmdTranspo", 260}, {"cmdVelo", 263},      {"cmdPrgChg", 257},
    {"cmdVolume", 265}, {"cmdLong", 246},
};

}  // namespace

std::string playModeCaption(const Session& s) {
  const std::string& mode = s.settings.playMode;
  // An audio flow that is on wins over the saved mode name, so any playMode then shows "Audio"; a
  // name matched by none of these tests falls through to message 20.
  if (s.settings.audioFlowOn || mode == "Audio") return "Audio";
  if (mode == "Accpt") return s.messages(19);
  if (mode == "Mélodie") return s.messages(21);
  if (mode == "Portée") return s.messages(1215);
  // Shown by its name, as the mode panel's confirmation shows it: the
  // caption of the list would not fit under the button.
  if (mode == "Suivre") return mode;
  return s.messages(20);
}

namespace {

// The section shown must carry a phrase number; step back to one that does.
void settleOnPhrase(Session& s) {
  song::Song& song = s.song;
  // Indexes outside 1..size-1 count as ordinal 0, so a currentSection past the end of
  // sectionOrdinal is treated as having no phrase number.
  auto ordinal = [&](int k) {
    return k >= 1 && k < static_cast<int>(song.sectionOrdinal.size()) ? song.sectionOrdinal[static_cast<std::size_t>(k)]
                                                                      : 0;
  };
  // Nothing changes for a song without sections, or when the current section already carries a
  // phrase number.
  if (song.sectionCount == 0 || ordinal(song.currentSection) != 0) return;
  // Example: currentSection 7, with ordinals 0 at 6 and 5 and nonzero at 4, ends on 4; with no
  // nonzero ordinal down to 3, the loop stops at 2, which is taken unchecked, and a currentSection
  // of 1 or 2 also becomes 2.
  int k = song.currentSection - 1;
  while (k > 2 && ordinal(k) == 0) --k;
  song.currentSection = k > 2 ? k : 2;
}

void drawTessituraPanelOnce(Session& s) {
  // tessituraPanelDrawn makes later calls skip the drawing; with no hook the flag stays false, so
  // a hook set later still draws once.
  if (s.shell.tessituraPanelDrawn || !s.shell.drawTessituraPanel) return;
  s.shell.tessituraPanelDrawn = true;
  s.shell.drawTessituraPanel();
}

void sampleReminder(Session& s) {
  // Only a samplePreload of exactly 1 writes the reminder into lblLong at font size 18; any other
  // value leaves lblLong as it was.
  if (s.app.samplePreload != 1) return;
  s.view().setFontSize("lblLong", 18);
  s.view().setText("lblLong", s.messages(396) + s.messages(391) + ")");
}

void screenTexts(Session& s) {
  View& v = s.view();
  const i18n::MessageTable& m = s.messages;
  // Screen states without a case here get only the shell hook at the end.
  switch (s.screen.screenState) {
    case 0:
      v.setText("Frame2", m(44));
      v.setText("lblTempo", s.messages.lines({149, 150, 151}));
      v.setAlignment("lblTempo", Align::Left);
      // keepExecutionCaption spares the lblExecution text a single time: it is cleared here, so
      // the next pass through state 0 writes message 147 again.
      if (s.shell.keepExecutionCaption) {
        s.shell.keepExecutionCaption = false;
      } else {
        v.setText("lblExecution", m(147));
      }
      v.setText("lblPoint", m(231) + "0");
      drawTessituraPanelOnce(s);
      break;
    case 3:
      v.setText("Frame1", m(158));
      v.setText("Frame2", m(44));
      v.setText("lblTempo", s.messages.lines({159, 160, 161, 162, 0, 165}));
      sampleReminder(s);
      v.setVisible("Image1", false);
      break;
    case 4:
      // The list screen's own title (it knows the catalogue) comes from its
      // module through refreshScreenTexts.
      v.setText("Frame2", m(44));
      v.setText("lblTempo", s.messages.lines({45, 46, 47, 48, 49}));
      v.setText("cmdLong", m(314));
      v.setText("cmdOK", m(255));
      v.setText("cmdTriAuteur", m(299));
      v.setText("cmdVolume", m(41));
      v.setText("cmdPrgChg", m(40));
      sampleReminder(s);
      break;
    case 14:
      for (const auto& [control, message] : kPerformanceCaptions) v.setText(control, m(message));
      v.setText("lblMode", playModeCaption(s));
      v.setText("cmdDefault", defaultsCaption(s));
      drawTessituraPanelOnce(s);
      break;
    case 7:
      v.setText("cmdHelpDefault", m(1162));
      v.setText("cmdInstruments", m(1163));
      break;
    case 18:
      v.setText("lblMode", m(319));
      break;
    case 213:
      v.setText("Frame1", m(1063));
      break;
    default:
      break;
  }
  // Runs after the state's own texts, so any text the hook writes to the same controls replaces
  // them.
  if (s.shell.refreshScreenTexts) s.shell.refreshScreenTexts(s.screen.screenState);
}

void loadLanguageFile(Session& s, int language) {
  // Reads the language file from the "lang/" folder under the program folder into s.messages.
  const i18n::LanguageLoadResult r = i18n::loadLanguage(s.messages, language, languageFolder(s.app.programFolder));
  switch (r.status) {
    case i18n::LanguageLoadStatus::Ok:
      // The language number changes only after a complete load, and Traduire then rewrites every
      // caption in that language.
      s.messages.language = language;
      Traduire(s);
      break;
    case i18n::LanguageLoadStatus::Missing: {
      const i18n::LanguageFileMessage msg = i18n::missingLanguageFileMessage(language);
      s.view().messageBox(msg.text, msg.title, Buttons::Ok);
      break;
    }
    case i18n::LanguageLoadStatus::Short:
    case i18n::LanguageLoadStatus::Unreadable:
      // What was read stays; the language and the captions do not change.
      break;
  }
}

}  // namespace

std::string defaultsCaption(const Session& s) {
  std::string caption = s.messages(251);
  const auto& song = s.song;
  const int current = song.currentInterpretation;
  // A negative or out-of-range currentInterpretation leaves message 251 alone; index 1 with
  // letters {"A","B"} appends "\r\nB".
  if (current >= 0 && current < static_cast<int>(song.interpretationLetters.size())) {
    caption += "\r\n";
    caption += song.interpretationLetters[static_cast<std::size_t>(current)];
  }
  return caption;
}

void Traduire(Session& s) {
  View& v = s.view();
  const i18n::MessageTable& m = s.messages;
  settleOnPhrase(s);
  for (const auto& [control, message] : kFixedCaptions) v.setText(control, m(message));
  // The "_auto" suffix follows message 101 whenever uprightAuto is set, in every language.
  v.setText("mnuPianoBuffet", m(101) + (s.app.uprightAuto ? "_auto" : ""));
  // The language menu reads the same in every language, so that a musician
  // who cannot read the current one still finds his way back.
  v.setText("mnuLangue", "F/&N/E");
  v.setText("mnuFrancais", "Fr&ançais");
  v.setText("mnuFlamand", "Ne&derlands");
  v.setText("mnuAnglais", "Englis&h");
  v.setText("mnuAllongerNotesPiano", "Allonger_Notes");
  v.setText("mnuSeparerNotesPiano", "Séparer_Notes");
  v.setText("mnuAfficherClaviersPiano", "Afficher_Claviers");
  // Only a pouleState of 0 calls AfficherPoule; it is set to 2 first, so further Traduire calls
  // skip it until the state is 0 again.
  if (s.shell.pictures.pouleState == 0) {
    s.shell.pictures.pouleState = 2;
    AfficherPoule(s);
  }
  screenTexts(s);
}

void Taal_F(Session& s) {
  // French needs no file: the built-in table is loaded, so language 0 is set without any status
  // check.
  i18n::ChargerTaal(s.messages);
  s.messages.language = 0;
  Traduire(s);
}

void Taal_N(Session& s) { loadLanguageFile(s, i18n::kDutch); }
void Taal_UK(Session& s) { loadLanguageFile(s, i18n::kEnglish); }

}  // namespace lyravo::app
