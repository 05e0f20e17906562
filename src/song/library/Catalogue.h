#pragma once
// The song catalogue of one folder: the titles, authors and file names shown
// by the two song lists, cached in the folder's "quenlog.txt" so that a folder
// of many songs opens without reading every song file each time.
#include <filesystem>
#include <string>
#include <vector>

namespace lyravo::song::library {

inline constexpr const char* kCatalogueFileName = "quenlog.txt";

struct CatalogueEntry {
  std::string title;   // UTF-8
  std::string author;  // UTF-8; "-" for a MIDI file
  std::string file;    // file name without folder
  bool operator==(const CatalogueEntry&) const = default;
};

// Sort keys of the song lists.
enum SortMode { kSortByTitle = 1, kSortByAuthor = 2, kSortByFile = 24 };

// The catalogue in memory while a song list is shown; it stays until another
// folder is opened. Entry i of the lists is entries[i] (the catalogue's
// position i + 1).
struct Catalogue {
  std::vector<CatalogueEntry> entries;
  std::string folder;       // the folder the entries belong to, ending with "/"
  int listSortMode = kSortByTitle;
  int listScrollStart = 1;  // first character shown of long texts, from 1
  int lastSongIndex = -1;   // list position of the song last opened
  bool midiList = false;    // true while the entries are the plain MIDI file list

  int catalogCount() const { return static_cast<int>(entries.size()); }
};

// Kinds of file the song lists know.
bool isSongFileName(const std::string& name);  // ".q@n", any case
bool isMidiFileName(const std::string& name);  // ".mid" or ".midi", any case
// The files opened through an import and listed with the MIDI files:
// MIDI files and MusicXML scores (".musicxml", ".xml", ".mxl").
bool isImportedFileName(const std::string& name);
// A bare file name of a song or MIDI file: not empty, no folder part, no
// "." or "..". Anything else in a catalogue is refused, so that the lists can
// never point outside their folder.
bool isPlainListedName(const std::string& name);

// Reads the records of a catalogue file as (title, author, file) triples.
// A last triple cut short is dropped. Nothing when the file is missing.
std::vector<CatalogueEntry> readCatalogueFile(const std::filesystem::path& file);

// Writes the catalogue through a temporary file renamed over the old one, so
// a failure leaves the previous file whole. An empty catalogue removes the
// file. Returns false when the file could not be written.
// False, with the reason in `why` when given, when it cannot be written.
bool writeCatalogueFile(const std::filesystem::path& file, const std::vector<CatalogueEntry>& entries,
                        std::string* why = nullptr);

// What building the catalogue of a folder did.
struct BuildResult {
  bool rewritten = false;    // the catalogue file was (re)written
  bool writeFailed = false;  // it should have been, but could not be
  std::string writeError;    // why, when it could not be
};

// Builds the catalogue of `folder` from its "quenlog.txt" refreshed against
// the files actually there, or from the files alone when there is no usable
// catalogue file; rewrites the file when its content changed.
BuildResult buildCatalogue(const std::filesystem::path& folder, std::vector<CatalogueEntry>& entries);

// The song files (".q@n") and MIDI files (".mid") of a folder, each group in
// name order.
struct FolderFiles {
  std::vector<std::string> songs;
  std::vector<std::string> midis;
};
FolderFiles listFolderFiles(const std::filesystem::path& folder);

// Removes exactly one listed file of the folder. Refuses names that are not
// plain song or MIDI file names and anything that is not a regular file.
bool deleteListedFile(const std::filesystem::path& folder, const std::string& name);

}  // namespace lyravo::song::library
