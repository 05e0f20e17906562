#pragma once
// What the program plays and on which channels: the play mode ("Accpt",
// "Duo", "Mélodie", "Audio", "Suivre"), the channel layout of melody and
// accompaniment, and the General MIDI program of each part.
//
// Two panels of the work area choose them: the mode panel (cmdMode, screen
// state 8) and the program-change panel (cmdPrgChg, screen state 12). The
// programs are sent when the devices are opened at each start of play
// (MidiOutput::Ouverture sends SendLayoutPrograms), and at once when the
// musician picks a part in the program-change panel.
//
// A channel layout is the number of the message that names it, so that it
// follows the language:
//    22  melody and accompaniment on channel 1      (programAllOn1)
//  1166  melody and accompaniment on channel 2      (programAllOn2)
//    23  accompaniment channel 1, melody channel 2  (programAccpt1, programMelody2)
//  1143  accompaniment channel 2, melody channel 1  (programAccpt2, programMelody1)
#include <functional>
#include <string>
#include <vector>

#include "app/Screens.h"

namespace lyravo::app {
class Session;
}
#include "song/SongSettings.h"

namespace lyravo::control::modes {

using song::ChannelLayout;

// The layouts in the order lstCanal lists them: Accpt1, Accpt2, AllOn1, AllOn2.
ChannelLayout layoutOfIndex(int index);  // None for an index outside 0..3
int indexOfLayout(ChannelLayout layout);  // -1 for a value that is no layout
bool isLayout(ChannelLayout layout);

// The messages that name the parts of a layout in lstInstrumentSynthe1.
std::vector<int> partMessages(ChannelLayout layout);
// The program slot a part of a layout shows and stores (part as listed:
// 0 the first item, 1 the second). nullptr for no such part.
int* programOfPart(song::SongSettings& settings, ChannelLayout layout, int part);

// The play modes the mode panel lists, in its order: "Accpt", "Duo",
// "Mélodie", "Audio" when a recording is attached (`audio`), and "Suivre"
// (follow the soloist).
std::vector<std::string> offeredPlayModes(bool audio);

// The favourite combination: Ctrl+F / Shift+F store, F restores (and
// shows it in the program-change panel).
void storeFavourite(app::Session& s);
void restoreFavourite(app::Session& s);

// The layout and play mode remembered at the start of play of a song of our
// own format, and given back to the next such song when it has opened.
void rememberLastLayout(app::Session& s);
void restoreLastLayout(app::Session& s);

// Both panels. Constructing it registers the clicks of cmdMode and
// cmdPrgChg, the lists and the program text box, the two screen states,
// and the key slots of the favourite combination and of the last layout;
// destroying it takes them back.
class ModesPanels : public app::ScreenHandler {
 public:
  explicit ModesPanels(app::Session& session);
  ~ModesPanels() override;
  ModesPanels(const ModesPanels&) = delete;
  ModesPanels& operator=(const ModesPanels&) = delete;

  // cmdMode: the mode panel, or in per-staff routing the program-change
  // panel in its staff-table form (openStaffTable).
  void openModePanel();
  // cmdPrgChg in the channel-layout form.
  void openProgramPanel();

  void cmdOK() override;
  void cmdOK1() override;
  void cmdTriTitre() override;

  // Click of lstCanal: the layout chosen, its parts listed.
  void chooseLayout();
  // Click of lstInstrumentSynthe1: the part's program shown and the
  // programs of the layout sent.
  void choosePart();
  // Click of lstListe in state 12: the program number written in txtPrgChg.
  void chooseInstrument();
  // txtPrgChg: a typed character (false when refused), the key release, and
  // a change of its text.
  bool programKeyPress(int character);
  void programKeyUp();
  void programTextChanged();
  // "+" or "-" typed in lstListe or lstCanal of the mode panel.
  void modeListKey(int character);

  // The staff-table form of the program-change panel, owned by the
  // synthesizer set-up; nothing happens while it is empty.
  std::function<void()> openStaffTable;
  // Told when the program-change panel has closed with its close button
  // (the synthesizer set-up then offers its latency list).
  std::function<void()> programPanelClosed;

 private:
  void confirmModePanel();
  void confirmProgramPanel();
  void closePanels();
  void showInstrumentFor();
  void fillParts(ChannelLayout layout, int selected);
  void selectInstrument(int program);
  void refuseInOrganMode();
  app::Session& s_;
};

}  // namespace lyravo::control::modes
