// lyravo-tool parts FILE.mid|FILE.musicxml: lists the parts of a MIDI file
// or a MusicXML score as the musician chooses among them, one a line,
// tab-separated:
//   NUMBER  NAME  CHANNEL  PROGRAM  LOWEST-HIGHEST  NOTES  [preselected]
// PROGRAM is the program in force at the part's first note, from 0 (-1:
// the file gives none); the part the program proposes is marked.
// `lyravo-tool play FILE.mid --part N` plays with part N as the musician's.
#include <iostream>
#include <string>
#include <vector>

#include "Command.h"
#include "platform/xml/qt/QtXmlParser.h"
#include "song/MidiImport.h"
#include "song/MusicXml.h"

namespace lyravo::tool {
namespace {

constexpr const char* kUsage = "parts FILE.mid|FILE.musicxml|FILE.mxl";

int run(const std::vector<std::string>& args) {
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
    std::cerr << "usage: lyravo-tool " << kUsage << '\n';
    return 2;
  }
  song::Song song;
  if (song::isMusicXmlFileName(args[0])) {
    const song::ScoreImportResult r = song::openMusicXml(song, args[0], xml::qt::parseXml);
    if (!r.imported()) {
      std::cerr << "lyravo-tool parts: " << args[0] << ": " << (r.reason.empty() ? "not imported" : r.reason) << '\n';
      return 1;
    }
  } else {
    const song::MidiImportResult r = song::OuvrirFichierMidi(song, args[0]);
    if (!r.imported()) {
      std::cerr << "lyravo-tool parts: " << args[0] << ": " << (r.reason.empty() ? "not imported" : r.reason) << '\n';
      return 1;
    }
    if (r.status == song::MidiImportStatus::Damaged) std::cerr << "lyravo-tool parts: " << args[0] << ": " << r.reason << '\n';
  }
  for (std::size_t i = 0; i < song.midiParts.size(); ++i) {
    const song::MidiPart& p = song.midiParts[i];
    std::string name = p.name;
    for (char& c : name) {
      if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    }
    std::cout << i + 1 << '\t' << name << '\t' << p.channel << '\t' << p.program << '\t' << p.lowest << '-'
              << p.highest << '\t' << p.notes;
    if (static_cast<int>(i) + 1 == song.preselectedPart) std::cout << "\tpreselected";
    std::cout << '\n';
  }
  std::cout.flush();
  return std::cout ? 0 : 1;
}

const RegisterCommand kRegister("parts", kUsage, run);

}  // namespace
}  // namespace lyravo::tool
