#pragma once
// The tessitura screen (screen state 7), opened from the pitch panel: the
// song's range after the transposition and octave shifts in force, its key
// signatures, and how many notes an organ's keyboards could not play; with
// buttons that transpose by semitones and shift the melody or the
// accompaniment by octaves while the summary follows.
#include <functional>
#include <string>

#include "app/Screens.h"

namespace lyravo::app {
class Session;
}
namespace lyravo::i18n {
class MessageTable;
}
namespace lyravo::song {
struct Song;
struct SongSettings;
}  // namespace lyravo::song

namespace lyravo::control::keyboard {

// The organ's keyboards: five octaves for the accompaniment (36..96), four
// for the melody (48..96). Notes outside are counted.
inline constexpr long kOrganAccompLowest = 36;
inline constexpr long kOrganMelodyLowest = 48;
inline constexpr long kOrganHighest = 96;
// Shifted notes outside this range are not counted.
inline constexpr long kLowestCounted = 2;
inline constexpr long kHighestCounted = 126;
// A transposition goes from -7 to +7 semitones (the buttons stop there, and
// the transposition panel lists these values from index 0).
inline constexpr long kHighestTransposition = 7;
inline constexpr long kLowestTransposition = -7;

// AfficherTessiture ("show the tessitura"): the summary for lblTessiture
// and the octave line for lblTranspoOctave, CR LF between lines.
struct Tessitura {
  std::string summary;
  std::string octaves;
};
Tessitura AfficherTessiture(const song::Song& song, const song::SongSettings& settings,
                            const i18n::MessageTable& messages, bool flatNames);

// IndiquerTon ("indicate the key"): the name of the key chosen in lstListe
// (the transposition panel's list of -7..7); message 232 when nothing is
// chosen.
std::string IndiquerTon(app::Session& session);

class TessituraScreen : public app::ScreenHandler {
 public:
  explicit TessituraScreen(app::Session& session);
  ~TessituraScreen() override;
  TessituraScreen(const TessituraScreen&) = delete;
  TessituraScreen& operator=(const TessituraScreen&) = delete;

  // From the pitch panel's "Tessit&ure" button.
  void open();
  // Shows the summary again for the settings in force.
  void refresh();

  void cmdOK() override;        // "Fermer"
  void cmdTriAuteur() override;  // a semitone up
  void cmdTriTitre() override;   // a semitone down
  // One octave up or down for the part ticked (melody or accompaniment).
  void shiftOctave(int step);

  // Whether note names are written with flats (the note list's choice).
  std::function<bool()> flatNames;

 private:
  void transpose(long step);
  app::Session& s_;
  bool scoreHiddenForTessitura_ = false;
};

}  // namespace lyravo::control::keyboard
