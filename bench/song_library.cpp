// Opening a large song folder: building the catalogue from the song files
// (first opening), refreshing it from "quenlog.txt" (every later opening),
// and sorting it by title, author and file name; then the whole listing of
// the folder as the song list does it (refresh, then sort by title). Prints
// milliseconds; 20,000 songs unless a count is given.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "song/library/Catalogue.h"
#include "song/library/Ranger.h"
#include "BenchClock.h"

namespace fs = std::filesystem;
using namespace lyravo::song::library;

namespace {

using lyravo::bench::msSince;


void writeSong(const fs::path& file, int n) {
  std::ofstream out(file, std::ios::binary);
  out << "\"Valse " << (n * 7919) % 5000 << " en r\xE9 mineur+=1 chant - 2 piano\"\r\n"
      << "\"Compositeur " << n % 97 << "\"\r\n\"2\"\r\n\"2\"\r\n\"\"\r\n\"\"\r\n\"1\"\r\n\"FinDePRM\"\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::stoi(argv[1]) : 20000;
  std::string pattern = (fs::temp_directory_path() / "lyravo-bench-library-XXXXXX").string();
  const fs::path folder = ::mkdtemp(pattern.data());
  for (int i = 0; i < count; ++i) writeSong(folder / ("song" + std::to_string(i) + ".q@n"), i);

  std::vector<CatalogueEntry> entries;
  auto start = std::chrono::steady_clock::now();
  buildCatalogue(folder, entries);
  std::printf("songs %d\nfirst opening (read every song, write quenlog.txt): %.1f ms\n", count, msSince(start));

  start = std::chrono::steady_clock::now();
  buildCatalogue(folder, entries);
  std::printf("later opening (refresh against the folder):          %.1f ms\n", msSince(start));

  for (int mode : {kSortByTitle, kSortByAuthor, kSortByFile}) {
    start = std::chrono::steady_clock::now();
    Ranger(entries, mode);
    std::printf("sort mode %2d:                                         %.1f ms\n", mode, msSince(start));
  }
  start = std::chrono::steady_clock::now();
  buildCatalogue(folder, entries);
  Ranger(entries, kSortByTitle);
  std::printf("listing the folder (refresh, sort by title):         %.1f ms\n", msSince(start));
  fs::remove_all(folder);
  return 0;
}
