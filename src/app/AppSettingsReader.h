#pragma once
// Reading back the application settings file "Lyravo.lrv" that the shutdown
// writes (AppSettingsFile.h): devices, velocity ranges, channel layout and
// programs, piano and pedal settings, the last song folder and the
// per-staff routing of the previous run.
//
// The file is read once per run, at the first opening of a song list, and
// the MIDI list's opening calls the reader every time (it then only rebuilds
// the instrument list and the layout list). A damaged, truncated or
// hand-written file gives what it can: every line is read on its own, a line
// that is missing leaves its settings as they were, and nothing stops the
// program.
#include <string>
#include <vector>

namespace lyravo::app {

class Session;

// OuvrirLRV: French "open the .lrv file". Reads the musician's
// "Lyravo.lrv", or the machine-wide one when the musician has none
// (settingsFileToRead).
void OuvrirLRV(Session& session);

// The language (0 French, 1 Dutch, 2 English) the settings file at `path`
// was written in; -1 when the file or its language line cannot be read.
int savedLanguage(const std::string& path);

// The same from records already read (the texts between the quotes, in
// UTF-8), for a file that exists.
void readAppSettingsRecords(Session& session, const std::vector<std::string>& records);

// The records of a settings file on disk; false when it cannot be read.
bool readAppSettingsFile(const std::string& path, std::vector<std::string>& records);

}  // namespace lyravo::app
