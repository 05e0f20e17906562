#pragma once
// Every MIDI message the program produces leaves through this object:
// device opening and closing, the send pipeline, the note of the current
// song line, silencing, and note names.
#include <string>

namespace lyravo::app {
class Session;
}

namespace lyravo::playback {

class MidiOutput {
 public:
  explicit MidiOutput(app::Session& session);

  // Close whatever is open, open the devices of the current routing, send
  // the initial programs.
  void Ouverture();
  // Send one short message. data1 may be changed (octave shift, organ
  // transposition) and the caller sees the change.
  void EnvoyerMidi(long& message, long& data1, long& data2);
  // Send the note of the line at currentLine with the status in noteStatus.
  void EmettreMidi();
  // Silence every sounding note and release the pedals that are down.
  void AllNoteOff();
  void FermerSynthe();
  static std::string NoteString(long note);

  long noteStatus = 144;

 private:
  app::Session& session_;
};

}  // namespace lyravo::playback
