// The menu bar. Captions come from the message table (Traduire); the ones
// written here are what a menu shows before that, and the few items that
// keep the same caption in every language.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "app/Session.h"
#include "ui/frmMain.h"

namespace lyravo::ui {

QMenu* frmMain::addMenu(const char* name, const QString& text) {
  QMenu* menu = menuBar()->addMenu(text);
  menu->setObjectName(name);
  menu->menuAction()->setObjectName(name);
  menus_[name] = menu->menuAction();
  // A menu title "clicks" when its menu opens.
  connect(menu, &QMenu::aboutToShow, this, [this, n = std::string(name)] {
    app::EventArgs args;
    raise(n, app::ControlEvent::Click, args);
  });
  return menu;
}

QAction* frmMain::addItem(QMenu* menu, const char* name, const QString& text) {
  QAction* a = menu ? menu->addAction(text) : menuBar()->addAction(text);
  a->setObjectName(name);
  menus_[name] = a;
  connect(a, &QAction::triggered, this, [this, a, n = std::string(name)](bool checked) {
    // A check mark is the program's to set, as its handler decides (a
    // question may be answered No): the tick Qt has just toggled by itself
    // is put back before the handler reads it.
    if (a->isCheckable()) {
      ++programmatic_;
      a->setChecked(!checked);
      --programmatic_;
    }
    app::EventArgs args;
    raise(n, app::ControlEvent::Click, args);
  });
  return a;
}

void frmMain::createMenus() {
  QMenu* file = addMenu("mnuFichier", "&Fichier");
  addItem(file, "mnuOuvrir", "Ouvrir *.q@n   *.mid");
  addItem(file, "mnuOuvertureMid", "Ouvrir *.mid");
  addItem(file, "mnuSuiteSongs", "SuiteDeChansons *.q@n");
  addItem(file, "mnuDeleteSuiteChansons", "SupprimerSuiteDeChansons");
  addItem(file, "mnuExporter", "Exporter…");
  addItem(file, "mnuPedaleMidi", "Pédale MIDI…");
  addItem(file, "mnuSoliste", "Entrée MIDI du soliste…");
  addItem(file, "mnuMicroSoliste", "Microphone du soliste…");
  addItem(file, "mnuOctavesSoliste", "Suivre le soliste à l'octave près")->setCheckable(true);
  addItem(file, "mnuTempoSoliste", "Garder le tempo du soliste");
  QAction* bar = file->addSeparator();
  bar->setObjectName("mnuBarre");
  menus_["mnuBarre"] = bar;
  addItem(file, "mnuExit", "&Quitter");

  addItem(nullptr, "mnuCarte", "&Synthe");

  QMenu* piano = addMenu("mnuMecanic", "Vrai_piano");
  addItem(piano, "mnuPianoElectro", "Piano à marteaux/électronique");
  addItem(piano, "mnuPianoBuffet", "Piano_droit")->setCheckable(true);
  piano->addSeparator();
  // The sustain pedal's own submenu.
  QMenu* sustain = piano->addMenu("Pédale_forte");
  sustain->setObjectName("mnuPedSustain");
  sustain->menuAction()->setObjectName("mnuPedSustain");
  menus_["mnuPedSustain"] = sustain->menuAction();
  addItem(sustain, "mnuPedAuto", "Pédale automatique ");
  addItem(sustain, "mnuPedMainAide", "Aide_Pédale");
  addItem(sustain, "mnuRetablirPed", "Rétablir_Pédales");
  addItem(sustain, "mnuPedDelete", "Supprimer_Pédales");
  addItem(sustain, "mnuLatencePed", "Temps de descente");
  addItem(piano, "mnuPedSoft", "Pédale_Soft")->setCheckable(true);
  piano->addSeparator();
  addItem(piano, "mnuNotesRepet", "Notes_répétées");
  addItem(piano, "mnuAccentTrilles", "Trilles")->setCheckable(true);
  addItem(piano, "mnuAideAccentTrilles", "Aide Trilles");
  addItem(piano, "mnuAllongerNotesPiano", "Allonger_Notes");
  addItem(piano, "mnuSeparerNotesPiano", "Séparer_Notes");
  addItem(piano, "mnuAfficherClaviersPiano", "Afficher_Claviers")->setCheckable(true);

  QMenu* organ = addMenu("mnuOrgan", "Orgue_Decap");
  addItem(organ, "mnuAideOrgue", "Aide");
  addItem(organ, "mnuDecapPrgChg", "Raccorder l'orgue Decap")->setCheckable(true);
  addItem(organ, "mnuOctave", "Octave");
  addItem(organ, "mnuDebordantes", "Notes_débordantes")->setCheckable(true);
  addItem(organ, "mnuAppliquerPseudoPedale", "Pseudo_pédale")->setCheckable(true);
  organ->addSeparator();
  addItem(organ, "mnuAllongerNotes", "Allonger_notes");
  addItem(organ, "mnuSeparerNotes", "Séparer_notes");
  addItem(organ, "mnuAfficherClaviers", "Afficher_Claviers")->setCheckable(true);

  addItem(nullptr, "mnuViolon", "Vrai_violon");
  addItem(nullptr, "mnuApprendre", "&Apprendre");
  addItem(nullptr, "mnuOuvrirSco", "Ouvrir_sco")->setVisible(false);

  QMenu* language = addMenu("mnuLangue", "F/&N/E");
  addItem(language, "mnuFrancais", "Fr&ançais");
  addItem(language, "mnuFlamand", "Ne&derlands");
  addItem(language, "mnuAnglais", "Englis&h");

  addItem(nullptr, "mnuAide", "&?");
}

}  // namespace lyravo::ui
