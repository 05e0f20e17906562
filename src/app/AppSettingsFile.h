#pragma once
// The application settings file "Lyravo.lrv" in the public folder: the
// preferences of the last run, written in full at every shutdown and read
// back at the first song opening. One record per line, each a double-quoted
// text followed by CR LF, in Windows-1252.
#include <string>
#include <vector>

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

// Writes the settings file of the session into its public folder; false
// when there is no public folder or the write failed.
bool writeAppSettingsFile(const Session& session);

}  // namespace lyravo::app
