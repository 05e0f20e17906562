#pragma once
// The steps of opening a song that other parts of the program own: window
// panels, adaptations, interpretations, score pages, keyboards, MIDI import.
// The loader and the tempo code call them through these slots; a slot that
// nobody has filled does nothing, so a song loads and plays before those
// parts exist, and a test or the command-line tool fills only what it needs.
#include <functional>
#include <string>
#include <vector>

namespace lyravo::app {
class Session;
}

namespace lyravo::song {

using Hook = std::function<void(app::Session&)>;

inline void call(const Hook& hook, app::Session& session) {
  if (hook) hook(session);
}

// What the MIDI import tells the loader. A plain `true` or `false` says
// whether the working table holds the file, with nothing to tell.
struct MidiOpening {
  bool imported = false;  // the working table holds what was read of the file
  std::string message;    // for the musician, titled with the product name; empty when all went well
  std::string reason;     // the same in a developer's words
  MidiOpening(bool importedFile = false) : imported(importedFile) {}  // NOLINT: implicit on purpose
};

struct LoadHooks {
  // Window panels. The other panel procedures of app/Panels.h are called
  // directly; the playback view enables the menus through this slot.
  Hook EnableMenu;
  // PointAJour: French "bring up to date".
  Hook PointAJour;  // phrase and measure display

  // Before anything is read: the interpretation of the previous song gives
  // its velocity ranges back, and none is selected unless reloading.
  Hook beforeOpening;
  // A new song (not a reload) resets the per-song settings that other parts
  // own (octave copies, program and volume texts, audio play mode).
  Hook resetSongSettings;

  // Song selection: the path of the entry chosen in the song lists (or of the
  // next song of a suite); empty when nothing is selected. The default path
  // is song.fileName, which the command-line tool and tests set directly.
  std::function<std::string(app::Session&)> selectedSongPath;
  Hook noSelection;  // lights the sort button after message 73
  // A chosen song could not be read: after its message the song lists are
  // shown again as they were.
  Hook songRefused;

  // Imported MIDI files fill the working table themselves.
  // OuvrirFichierMidi: French "open a MIDI file".
  std::function<MidiOpening(app::Session&, const std::string& path)> OuvrirFichierMidi;

  // Routing of the staves (synthesizer set-up).
  Hook resetStaffRouting;  // staves 1..102 unassigned after a staff-count change
  Hook fillRouting;        // device lists and per-staff devices after loading

  // Adaptations and the post-load chain.
  // French: "separate notes too close together", "lengthen notes too short".
  Hook SeparerNotesProches, AllongerNotesCourtes;
  // AppliquerDifferencelatence: French "apply the latency difference" between two synthesizers.
  Hook AppliquerDifferencelatence;
  // French: "store the fixed pedal durations", "pedal durations in per cent from the pedal marks", "put them back", "adjust the pedal durations".
  Hook StockerDureePedFix, DureePedPourCentDepuisPPP, RemettreDansDureePedFix, AjusterDureePed;
  // French: "apply the automatic pedal", "sustain pedal of an imported MIDI file".
  Hook AppliquerPedAuto, PedSustainMid;
  // After a song file is indexed: a fresh pedal start or the automatic pedal,
  // as the pedal settings ask.
  Hook pedalAfterLoad;
  // After the pedal preparation: the automatic pedal when it is on for every song.
  Hook autoPedalAllSongs;
  // CalculerAccentTrille: French "compute the trill accents".
  Hook CalculerAccentTrille;
  // AppliquerDecap: French "apply the Decap organ's settings".
  Hook AppliquerDecap;
  // cmdJpeg: the score page picture; AfficherClaviers: French "show the keyboards".
  Hook cmdJpeg, AfficherClaviers;
  // Another song opens: the previous song's score (its picture, pages and
  // buttons) is forgotten, so that it never comes back over the new song.
  Hook forgetScore;
  // The score pages of the song (OuvrirSco: French "open the score"): at
  // once, or once the dialogue that asks for them has closed.
  Hook OuvrirSco, requestScoreOpening;
  Hook restoreChannelLayout;  // layout and play mode left by the settings reader

  // The interpretation choice dialogue, which continues the chain itself;
  // when empty, the song keeps its own settings and the chain goes on.
  Hook cmdDefault;
  // The question of the musician's part, as a MIDI file with parts opens
  // without an interpretation; when empty, the proposed part stays.
  Hook askMusicianPart;
  // Steps of applying an interpretation that later features own: the
  // pseudo-pedal's note-off shift (DecalerNoffPseudoPed: "shift the
  // note-offs of the pseudo-pedal"), the sample preloading (JouerSteinberg:
  // "play the Steinberg samples"), and the per-staff routing the synthesizer
  // set-up loads from the saved routing texts.
  Hook DecalerNoffPseudoPed, JouerSteinberg, loadStaffRouting;

  // cmdOK1 on the small dialogues: the interpretation dialogue's own work
  // once one is chosen (audio song, synthesizer rows, variant, score text),
  // the reference tone of the transposition panel, the trill-accent flags.
  Hook interpretationChosen;
  Hook stopReferenceTone;
  Hook trillAccentConfirmed;

  // The tempo editor opened from the tempo choice panel.
  Hook openTempoEditor;
  // cmdTempo in note-by-note mode (screen state 5) closes that mode.
  Hook closeNoteByNote;
  // A synthetic pedal press that starts the next song of a suite.
  Hook suiteStart;

  // What the settings reader asks of the adaptations and the synthesizer
  // set-up: the piano-type question (hammers or electronic) when there is
  // no settings file, and the instrument names list rebuilt after a reading.
  // ListeInstruments: French "list of instruments".
  Hook pianoTypeQuestion, ListeInstruments;
};

}  // namespace lyravo::song
