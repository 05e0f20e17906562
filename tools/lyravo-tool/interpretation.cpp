// lyravo-tool interpretation FILE LETTER [--lang fr|nl|en]: prints the
// seven-line summary the choice dialogue shows for one interpretation of a
// song, one line each, in the language asked for.
#include <iostream>
#include <string>
#include <vector>

#include "Command.h"
#include "app/Folders.h"
#include "app/Session.h"
#include "i18n/Language.h"
#include "platform/audio/NullWavePlayer.h"
#include "platform/midi/SystemMidiDevices.h"
#include "platform/timer/virtual/VirtualTimer.h"
#include "control/song/Interpretations.h"

namespace lyravo::tool {
namespace {

constexpr const char* kUsage = "interpretation FILE LETTER [--lang fr|nl|en]";

// Status 2 marks a bad command line; `run` uses 1 for a song or output failure.
int usageError(const std::string& why) {
  std::cerr << "lyravo-tool interpretation: " << why << "\nusage: lyravo-tool " << kUsage << '\n';
  return 2;
}

// Any other name gives -1, which `run` reports as an unknown language.
int languageFromName(const std::string& name) {
  if (name == "fr") return i18n::kFrench;
  if (name == "nl") return i18n::kDutch;
  if (name == "en") return i18n::kEnglish;
  return -1;
}

// The song's path without its extension, as the loader names it.
std::string songNameOf(const std::string& file) {
  // An extension is cut only after the last slash: "songs/tune.mid" gives "songs/tune", while
  // "songs/v1.2/tune" stays whole.
  const auto slash = file.find_last_of('/');
  const auto dot = file.find_last_of('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? file.substr(0, dot) : file;
}

int run(const std::vector<std::string>& args) {
  int language = i18n::kFrench;
  std::vector<std::string> positional;
  // Options may sit anywhere among the two positional arguments; a later `--lang` overrides an
  // earlier one.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--lang") {
      if (i + 1 >= args.size()) return usageError("--lang needs fr, nl or en");
      language = languageFromName(args[++i]);
      if (language < 0) return usageError("unknown language '" + args[i] + "'");
    } else if (!args[i].empty() && args[i][0] == '-') {
      return usageError("unknown option '" + args[i] + "'");
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2) return usageError("a song file and one letter");
  const std::string& letterText = positional[1];
  // Only one lowercase letter from a to z is accepted.
  if (letterText.size() != 1 || letterText[0] < 'a' || letterText[0] > 'z') {
    return usageError("the letter is one of a to z");
  }
  const std::string path = song::interpretationPath(songNameOf(positional[0]), letterText[0]);
  const auto read = song::readInterpretationFile(path);
  // Only these two errors stop before printing; any other read error still prints a summary and
  // fails at the end.
  if (read.error == song::InterpretationReadError::Missing ||
      read.error == song::InterpretationReadError::Unreadable) {
    std::cerr << "lyravo-tool interpretation: no interpretation " << letterText << " (" << path << ")\n";
    return 1;
  }

  // The device names are those of this machine, as the dialogue shows them.
  midi::SystemMidiDevices devices;
  timer::VirtualTimer timer;
  audio::NullWavePlayer wave;
  app::View view;
  app::Session session(app::Platform{devices, timer, wave, view});
  // The French table is loaded first, so a failed language load leaves it in place and the run
  // continues with a warning.
  i18n::ChargerTaal(session.messages);
  if (language != i18n::kFrench) {
    const auto loaded = i18n::loadLanguage(session.messages, language, app::languageFolder(app::shippedDataFolder()));
    if (loaded.status != i18n::LanguageLoadStatus::Ok) {
      std::cerr << "lyravo-tool interpretation: the language file is missing or short\n";
    }
  }
  std::string text = song::summaryOf(session, read);
  // Each CR before an LF is erased and the search resumes at the same index, which now holds the
  // LF.
  for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
  std::cout << text << '\n';
  if (!read.ok()) {
    std::cerr << "lyravo-tool interpretation: " << path << ": " << read.reason << '\n';
    return 1;
  }
  // The exit status is 1 if any write to standard output failed.
  return std::cout ? 0 : 1;
}

// This is built during static initialization before `main` runs, with the name and usage that
// `main` looks up and lists.
const RegisterCommand kRegister("interpretation", kUsage, run);

}  // namespace
}  // namespace lyravo::tool
