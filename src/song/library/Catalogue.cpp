#include "song/library/Catalogue.h"

#include <algorithm>
#include <fstream>
#include <unordered_set>
#include <system_error>

#include "base/Text.h"
#include "platform/files/DurableWrite.h"
#include "platform/text/Cp1252.h"
#include "song/MidiImport.h"
#include "song/MusicXml.h"
#include "song/library/Records.h"
#include "song/library/SongHeader.h"

namespace lyravo::song::library {
namespace fs = std::filesystem;

namespace {

// Sorts file names ignoring case, and names that differ only by case in
// byte order. Each name is lowered once, not at every comparison: a folder
// of many songs is listed at each opening.
void sortNoCase(std::vector<std::string>& names) {
  std::vector<std::pair<std::string, std::string>> keyed;
  keyed.reserve(names.size());
  for (auto& name : names) keyed.emplace_back(base::lowerAscii(name), std::move(name));
  std::sort(keyed.begin(), keyed.end());
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = std::move(keyed[i].second);
}

bool isListedKind(const std::string& name) { return isSongFileName(name) || isImportedFileName(name); }

CatalogueEntry midiEntry(const std::string& file) { return {file, "-", file}; }

// Refreshes title and author of a song entry from its file; an unreadable
// file keeps what the entry had. True when something changed.
bool refreshSongEntry(const fs::path& folder, CatalogueEntry& entry) {
  auto header = readSongHeader(folder / entry.file);
  if (!header) return false;
  bool changed = header->title != entry.title || header->author != entry.author;
  entry.title = std::move(header->title);
  entry.author = std::move(header->author);
  return changed;
}

}  // namespace

bool isSongFileName(const std::string& name) { return base::endsWithNoCase(name, ".q@n"); }
bool isMidiFileName(const std::string& name) { return song::isMidiFileName(name); }
bool isImportedFileName(const std::string& name) { return isMidiFileName(name) || song::isMusicXmlFileName(name); }

bool isPlainListedName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

std::vector<CatalogueEntry> readCatalogueFile(const fs::path& file) {
  std::vector<CatalogueEntry> entries;
  // A pipe of that name would hold the reading for ever.
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return entries;
  std::ifstream in(file, std::ios::binary);
  if (!in) return entries;
  std::string line;
  std::string fields[3];
  int filled = 0;
  while (std::getline(in, line)) {
    fields[filled++] = text::cp1252ToUtf8(decodeRecord(line));
    if (filled == 3) {
      entries.push_back({fields[0], fields[1], fields[2]});
      filled = 0;
    }
  }
  return entries;
}

bool writeCatalogueFile(const fs::path& file, const std::vector<CatalogueEntry>& entries, std::string* why) {
  std::error_code ec;
  if (entries.empty()) {
    if (!fs::is_regular_file(file, ec)) return !fs::exists(file, ec);
    fs::remove(file, ec);
    if (ec && why != nullptr) *why = file.string() + ": " + ec.message();
    return !ec;
  }
  std::string data;
  for (const auto& e : entries) {
    data += encodeRecord(text::utf8ToCp1252(e.title));
    data += encodeRecord(text::utf8ToCp1252(e.author));
    data += encodeRecord(text::utf8ToCp1252(e.file));
  }
  return files::writeFileDurably(file, data, {}, why);
}

FolderFiles listFolderFiles(const fs::path& folder) {
  FolderFiles files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    std::string name = it->path().filename().string();
    if (!isPlainListedName(name)) continue;
    if (isSongFileName(name)) {
      files.songs.push_back(name);
    } else if (isImportedFileName(name)) {
      files.midis.push_back(name);
    }
  }
  sortNoCase(files.songs);
  sortNoCase(files.midis);
  return files;
}

BuildResult buildCatalogue(const fs::path& folder, std::vector<CatalogueEntry>& entries) {
  entries.clear();
  const fs::path catalogueFile = folder / kCatalogueFileName;
  const FolderFiles files = listFolderFiles(folder);
  std::error_code ec;
  const bool haveCatalogue = fs::is_regular_file(catalogueFile, ec) && fs::file_size(catalogueFile, ec) > 0 && !ec;
  bool changed = false;
  // The folder was listed once above; checking each catalogue entry against
  // that list spares a file-system query per song.
  std::unordered_set<std::string> present(files.songs.begin(), files.songs.end());
  present.insert(files.midis.begin(), files.midis.end());
  std::unordered_set<std::string> listed;

  if (haveCatalogue) {
    for (auto& entry : readCatalogueFile(catalogueFile)) {
      entry.title = titleWithoutComposition(std::move(entry.title));
      // Entries for files that are gone, listed twice, or that name
      // something other than a song of this folder are dropped.
      if (!isPlainListedName(entry.file) || !isListedKind(entry.file) || listed.count(entry.file) != 0 ||
          present.count(entry.file) == 0) {
        changed = true;
        continue;
      }
      listed.insert(entry.file);
      entries.push_back(std::move(entry));
    }
    for (auto& entry : entries) {
      if (isSongFileName(entry.file)) {
        changed = refreshSongEntry(folder, entry) || changed;
      } else if (entry.title != entry.file || entry.author != "-") {
        entry = midiEntry(entry.file);
        changed = true;
      }
    }
  } else {
    // An empty catalogue file is no catalogue: it is rebuilt from the files.
    // Anything else of that name (a folder, a device) is not ours to remove.
    if (fs::is_regular_file(catalogueFile, ec)) fs::remove(catalogueFile, ec);
    changed = true;
  }

  for (const auto& name : files.songs) {
    if (listed.count(name) != 0) continue;
    CatalogueEntry entry{"", "", name};
    refreshSongEntry(folder, entry);
    entries.push_back(std::move(entry));
    changed = true;
  }
  for (const auto& name : files.midis) {
    if (listed.count(name) != 0) continue;
    entries.push_back(midiEntry(name));
    changed = true;
  }

  BuildResult result;
  if (changed && !entries.empty()) {
    result.rewritten = writeCatalogueFile(catalogueFile, entries, &result.writeError);
    result.writeFailed = !result.rewritten;
  }
  return result;
}

bool deleteListedFile(const fs::path& folder, const std::string& name) {
  if (!isPlainListedName(name) || !isListedKind(name)) return false;
  const fs::path target = folder / name;
  std::error_code ec;
  auto status = fs::symlink_status(target, ec);
  if (ec || !(fs::is_regular_file(status) || fs::is_symlink(status))) return false;
  return fs::remove(target, ec) && !ec;
}

}  // namespace lyravo::song::library
