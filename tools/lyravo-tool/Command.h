#pragma once
// Sub-commands of lyravo-tool register themselves here, one file each, so
// that adding a command needs no edit elsewhere.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace lyravo::tool {

using CommandFn = std::function<int(const std::vector<std::string>& args)>;

struct CommandInfo {
  std::string usage;
  CommandFn run;
};

std::map<std::string, CommandInfo>& commands();

struct RegisterCommand {
  RegisterCommand(const std::string& name, const std::string& usage, CommandFn fn) {
    commands()[name] = CommandInfo{usage, std::move(fn)};
  }
};

}  // namespace lyravo::tool
