#pragma once
// A JACK server of our own for end-to-end tests, under a name no one else
// uses, on the dummy driver (no sound card needed). Killed when the test ends.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/midi/SoundSystem.h"

namespace lyravo::testing {

class DummyJackServer {
 public:
  // `framesPerPeriod` at 44100 Hz: 256 is 5.8 ms, 32 is 0.7 ms (MIDI through
  // JACK moves once per period, so latency figures want a short one).
  explicit DummyJackServer(int framesPerPeriod = 256) {
    name_ = "lyravo-test-" + std::to_string(::getpid());
    ::setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    ::setenv("JACK_NO_START_SERVER", "1", 1);
    std::vector<std::string> args = {"jackd", "-r", "-n", name_, "-d", "dummy", "-r", "44100", "-p",
                                     std::to_string(framesPerPeriod)};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      // Dies with the test process, even one killed by a time-out.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      // jackd talks a lot; keep the test output readable.
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execvp("jackd", argv.data());
      ::_exit(127);
    }
  }
  ~DummyJackServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      for (int i = 0; i < 50 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (::waitpid(pid_, &status, WNOHANG) == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
      }
    }
    ::unsetenv("JACK_DEFAULT_SERVER");
  }
  // Waits until the server answers, or it has died, or 10 s have passed.
  bool waitReady() {
    if (pid_ <= 0) return false;
    for (int i = 0; i < 100; ++i) {
      if (lyravo::sound::jackServerRunning()) return true;
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

 private:
  std::string name_;
  pid_t pid_ = -1;
};

}  // namespace lyravo::testing
