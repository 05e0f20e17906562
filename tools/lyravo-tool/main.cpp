/*
 * Looks up the first argument by name in the command table and hands it the remaining arguments;
 * `--version` is answered directly. With no argument, or an unknown command, it prints every
 * registered usage line on stderr and exits with 2.
 */
#include <cstdio>
#include <iostream>
#include <string_view>

#include "Command.h"
#include "base/Version.h"

namespace lyravo::tool {
// A function-local static exists from its first call, so commands registering from other files'
// static initializers find it ready whatever their order.
std::map<std::string, CommandInfo>& commands() {
  static std::map<std::string, CommandInfo> table;
  return table;
}
}  // namespace lyravo::tool

namespace {
void usage() {
  std::cerr << "usage: lyravo-tool COMMAND [OPTIONS]\n";
  // The table is a std::map, so usage lines come out sorted by command name.
  for (const auto& [name, info] : lyravo::tool::commands()) {
    std::cerr << "  " << info.usage << '\n';
  }
  std::cerr << "  --version\n";
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    usage();
    return 2;
  }
  if (std::string_view(argv[1]) == "--version") {
    std::cout << "lyravo-tool " << lyravo::kVersion << '\n';
    return 0;
  }
  auto& table = lyravo::tool::commands();
  auto it = table.find(argv[1]);
  if (it == table.end()) {
    std::cerr << "lyravo-tool: unknown command '" << argv[1] << "'\n";
    usage();
    return 2;
  }
  // The program name and the command name are dropped, so each command sees only its own
  // arguments.
  std::vector<std::string> args(argv + 2, argv + argc);
  return it->second.run(args);
}
