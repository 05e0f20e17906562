#pragma once
// A process runner that runs nothing: it says which programs are
// "installed", keeps every start asked for, and ends a run when the test
// says so, with the outcome the test gives (after the test has written the
// files the program would have written).
#include <set>
#include <string>
#include <vector>

#include "platform/process/ProcessRunner.h"

namespace lyravo::test {

class FakeProcessRunner : public process::ProcessRunner {
 public:
  struct Run {
    std::string program;
    std::vector<std::string> arguments;
    std::string folder;
    Done done;
    bool ended = false;
  };

  std::set<std::string> installed;
  std::vector<Run> runs;

  bool available(const std::string& program) const override { return installed.contains(program); }
  void start(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder, int,
             Done done) override {
    runs.push_back({program, arguments, folder, std::move(done)});
  }

  // Ends run `index` (the runner's thread: the call itself).
  void end(std::size_t index, int exitCode, const std::string& output = "") {
    Run& r = runs.at(index);
    if (r.ended) return;
    r.ended = true;
    process::ProcessOutcome o;
    o.started = true;
    o.exitCode = exitCode;
    o.output = output;
    Done done = std::move(r.done);
    done(o);
  }
  std::size_t running() const {
    std::size_t n = 0;
    for (const Run& r : runs) n += r.ended ? 0 : 1;
    return n;
  }
};

}  // namespace lyravo::test
