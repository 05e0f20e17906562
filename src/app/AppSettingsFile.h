#pragma once
// The application settings file "Lyravo.lrv" in the musician's
// configuration folder: the preferences of the last run, written in full at
// every shutdown and read back at the first song opening. One record per line, each a double-quoted
// text followed by CR LF, in Windows-1252.
#include <string>
#include <vector>

#include "app/AppSettings.h"

namespace lyravo::app {

class Session;

inline constexpr const char* kAppSettingsFileName = "Lyravo.lrv";

// A number as Str() writes it: a leading blank when it is not negative.
std::string strNumber(long value);

// The records of the file, in order, as UTF-8 texts without their quotes.
std::vector<std::string> appSettingsRecords(const Session& session);

// Writes `records` to `path`, each as "text" CR LF in Windows-1252. The file
// is first written next to its final place and then renamed over it, so a
// write that fails part-way leaves the previous file as it was. Returns
// false when nothing was replaced.
bool writeRecordFile(const std::string& path, const std::vector<std::string>& records);

// The record of the MIDI pedal choice, written after every record an older
// reader knows (it stops at "FinPortee"); empty when no pedal is chosen.
std::string midiPedalRecord(const MidiPedalChoice& choice);
// Reads that record back; false (and `choice` untouched) when it is not one.
bool parseMidiPedalRecord(const std::string& record, MidiPedalChoice& choice);
// The MIDI pedal choice kept in the settings file at `path`; false when the
// file or the record is missing.
bool readMidiPedalChoice(const std::string& path, MidiPedalChoice& choice);

// The record of the soloist's MIDI input, written after the pedal's; empty
// when none is chosen. Its reading gives back the port name.
std::string soloistPortRecord(const std::string& port);
bool parseSoloistPortRecord(const std::string& record, std::string& port);
// The soloist's MIDI input kept in the settings file at `path`; false when
// the file or the record is missing.
bool readSoloistPort(const std::string& path, std::string& port);

// The record that lets the soloist's octave slips be followed, written
// after the soloist's port; empty when they are not.
std::string octaveSlipsRecord(bool allowed);
bool parseOctaveSlipsRecord(const std::string& record, bool& allowed);
// Whether the settings file at `path` lets octave slips be followed (false
// when the file or the record is missing).
bool readOctaveSlips(const std::string& path);
// The record of the soloist's microphone, written after the MIDI input's;
// empty when none is chosen. Its reading gives back the device name.
std::string soloistMicrophoneRecord(const std::string& device);
bool parseSoloistMicrophoneRecord(const std::string& record, std::string& device);
// The soloist's microphone kept in the settings file at `path`; false when
// the file or the record is missing.
bool readSoloistMicrophone(const std::string& path, std::string& device);

// The settings file a run starts from: the musician's own in publicFolder,
// else the machine-wide one in machineFolder; empty when neither exists.
std::string settingsFileToRead(const AppSettings& app);

// Writes the settings file of the session into the musician's folder,
// creating the folder if needed; false when there is no such folder or the
// write failed (the previous file, if any, is then as it was).
bool writeAppSettingsFile(const Session& session);

}  // namespace lyravo::app
