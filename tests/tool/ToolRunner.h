// Runs the lyravo-tool binary the way a script would: one subcommand with
// its arguments through the shell, standard output and standard error read
// back separately, and the exit code as the shell would report it.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace lyravo::test {

struct ToolRun {
  int status = -1;  // exit code; -1 when the tool did not exit normally
  std::string out;
  std::string err;
};

namespace detail {

inline void readAll(FILE* file, std::string& into) {
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) into.append(buffer, got);
}

}  // namespace detail

// `args` goes to the shell as written, so callers quote paths themselves.
// Standard error goes to a private temporary file rather than a pipe, so a
// tool that writes a lot to both streams cannot block on either.
inline ToolRun runLyravoTool(const std::string& subcommand, const std::string& args) {
  ToolRun run;
  char errName[] = "/tmp/lyravo-tool-err-XXXXXX";
  const int fd = mkstemp(errName);
  if (fd < 0) return run;
  close(fd);
  const std::string command =
      std::string("'") + LYRAVO_TOOL + "' " + subcommand + " " + args + " 2>'" + errName + "'";
  if (FILE* pipe = popen(command.c_str(), "r")) {
    detail::readAll(pipe, run.out);
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  if (FILE* err = std::fopen(errName, "r")) {
    detail::readAll(err, run.err);
    std::fclose(err);
  }
  std::remove(errName);
  return run;
}

}  // namespace lyravo::test
