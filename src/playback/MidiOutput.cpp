#include "playback/MidiOutput.h"

#include "app/Session.h"

namespace lyravo::playback {

MidiOutput::MidiOutput(app::Session& session) : session_(session) {}

// Not built yet: the send pipeline comes with the MIDI output work.
void MidiOutput::Ouverture() {}
void MidiOutput::EnvoyerMidi(long& message, long& data1, long& data2) {}
void MidiOutput::EmettreMidi() {}
void MidiOutput::AllNoteOff() {}
void MidiOutput::FermerSynthe() {}
std::string MidiOutput::NoteString(long note) { return {}; }

}  // namespace lyravo::playback
