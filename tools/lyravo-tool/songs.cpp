// lyravo-tool songs FOLDER [--by title|author|file]: the song lists of a
// folder as the program shows them, one line per song: title, TAB, author,
// TAB, file name (UTF-8). The folder's catalogue "quenlog.txt" is refreshed
// on the way, exactly as opening the folder in the program does.
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "Command.h"
#include "song/library/Catalogue.h"
#include "song/library/Ranger.h"

namespace lyravo::tool {
namespace {

using namespace song::library;

constexpr const char* kUsage = "songs FOLDER [--by title|author|file]";

int usageError(const std::string& why) {
  std::cerr << "lyravo-tool songs: " << why << "\nusage: lyravo-tool " << kUsage << '\n';
  return 2;
}

int run(const std::vector<std::string>& args) {
  std::string folder;
  int mode = kSortByTitle;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--by") {
      if (i + 1 >= args.size()) return usageError("--by needs title, author or file");
      const std::string& key = args[++i];
      if (key == "title") mode = kSortByTitle;
      else if (key == "author") mode = kSortByAuthor;
      else if (key == "file") mode = kSortByFile;
      else return usageError("unknown sort key '" + key + "'");
    } else if (folder.empty() && args[i].rfind("--", 0) != 0) {
      folder = args[i];
    } else {
      return usageError("unexpected argument '" + args[i] + "'");
    }
  }
  if (folder.empty()) return usageError("no folder given");
  std::error_code ec;
  std::filesystem::directory_iterator probe(folder, ec);
  if (ec) {
    std::cerr << "lyravo-tool songs: cannot read folder " << folder << ": " << ec.message() << '\n';
    return 1;
  }
  std::vector<CatalogueEntry> entries;
  const BuildResult built = buildCatalogue(folder, entries);
  if (built.writeFailed) {
    std::cerr << "lyravo-tool songs: could not rewrite " << kCatalogueFileName;
    if (!built.writeError.empty()) std::cerr << " (" << built.writeError << ')';
    std::cerr << '\n';
  }
  Ranger(entries, mode);
  for (const auto& e : entries) std::cout << e.title << '\t' << e.author << '\t' << e.file << '\n';
  return 0;
}

const RegisterCommand kRegister("songs", kUsage, run);

}  // namespace
}  // namespace lyravo::tool
