#pragma once
// A JACK server of our own for end-to-end tests, under a name no one else
// uses, on the dummy driver (no sound card needed). Killed when the test ends.
//
// A test that starts one has "Jack" in its name: ctest runs those tests one
// at a time (cmake/LyravoTargets.cmake), because servers that start at the
// same moment on a machine whose /dev/shm holds no JACK registry yet (a fresh
// boot) race to create it. A server that dies while starting all the same is
// started again.
#include <fcntl.h>
#include <gtest/gtest.h>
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
  explicit DummyJackServer(int framesPerPeriod = 256) : framesPerPeriod_(framesPerPeriod) {
    if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
      const std::string name = std::string(test->test_suite_name()) + "." + test->name();
      EXPECT_NE(name.find("Jack"), std::string::npos)
          << name << " starts a JACK server: put \"Jack\" in its name so that ctest runs it alone";
    }
    name_ = "lyravo-test-" + std::to_string(::getpid());
    ::setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    ::setenv("JACK_NO_START_SERVER", "1", 1);
    start();
  }
  ~DummyJackServer() {
    stop();
    ::unsetenv("JACK_DEFAULT_SERVER");
  }
  // Waits until the server answers; a server that died while starting is
  // started again, a few times. False when none answered.
  bool waitReady() {
    for (int attempt = 1; attempt <= kStartAttempts; ++attempt) {
      if (attempt > 1) {
        stop();
        std::this_thread::sleep_for(kPauseBeforeRestart);
        start();
      }
      if (waitOnce()) return true;
    }
    return false;
  }

 private:
  static constexpr int kStartAttempts = 3;
  static constexpr auto kPauseBeforeRestart = std::chrono::milliseconds(300);
  static constexpr auto kPoll = std::chrono::milliseconds(100);
  static constexpr int kPollsPerStart = 100;  // 10 s

  void start() {
    std::vector<std::string> args = {"jackd", "-r", "-n", name_, "-d", "dummy", "-r", "44100", "-p",
                                     std::to_string(framesPerPeriod_)};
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

  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 50 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(kPoll);
    if (::waitpid(pid_, &status, WNOHANG) == 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }

  // Waits until the server answers, or it has died, or 10 s have passed.
  bool waitOnce() {
    if (pid_ <= 0) return false;
    for (int i = 0; i < kPollsPerStart; ++i) {
      if (lyravo::sound::jackServerRunning()) return true;
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(kPoll);
    }
    return false;
  }

  int framesPerPeriod_;
  std::string name_;
  pid_t pid_ = -1;
};

}  // namespace lyravo::testing
