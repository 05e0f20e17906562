#pragma once
// Runs other programs without waiting for them: the program asks for a
// start and hears of the end later, on its own thread, so the window never
// waits. The arguments are handed over one by one, never through a shell:
// a file name with blanks, quotes or a leading "-" is a file name.
//
//   runner.start("lilypond", {"-o", "score", "score.ly"}, folder,
//                [](const process::ProcessOutcome& o) { if (o.succeeded()) ...; });
#include <functional>
#include <string>
#include <vector>

namespace lyravo::process {

struct ProcessOutcome {
  bool started = false;  // the program could be started at all
  bool timedOut = false;
  int exitCode = -1;
  std::string output;  // what it wrote (standard output and error), bounded
  bool succeeded() const { return started && !timedOut && exitCode == 0; }
};

// The most output kept of one run: the end of it, where the result is told.
inline constexpr std::size_t kMaxProcessOutput = 1024 * 1024;

class ProcessRunner {
 public:
  using Done = std::function<void(const ProcessOutcome&)>;
  virtual ~ProcessRunner() = default;
  // Whether `program` is found on the search path.
  virtual bool available(const std::string& program) const = 0;
  // Starts `program` with `arguments` in `folder`; `done` runs once, later,
  // on the thread that owns the runner (also when the start failed). A run
  // longer than `limitMs` is ended and reported as timed out.
  virtual void start(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
                     int limitMs, Done done) = 0;
};

}  // namespace lyravo::process
