#pragma once
// A PulseAudio sound server of our own for end-to-end tests of the
// microphone, on a machine without a sound card: its one capture device
// ("lyravo_microphone") takes its sound from a pipe that the test fills at
// the pace of real time, so a test knows on the steady clock when each
// frame of what it plays entered the server, and what the program's
// microphone hears has come through a real server, its blocks and its
// buffers. The server listens on a socket in a temporary folder, this
// process is pointed at it (it must be before Qt first asks for devices:
// see tests/soundserver/SoundServer.h), and it is stopped with the object.
//
//   PulseSoundServer server;
//   ASSERT_TRUE(server.waitReady());
//   const double startMs = server.play(sound);   // returns at once
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/WaveSamples.h"
#include "support/TempFolder.h"

namespace lyravo::testing {

class PulseSoundServer {
 public:
  static constexpr int kRate = 44100;

  PulseSoundServer() : socket_(folder_.file("native")), pipe_(folder_.file("microphone")) {
    ::setenv("PULSE_SERVER", ("unix:" + socket_).c_str(), 1);
    server_ = spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                     "--log-target=stderr", "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket_,
                     "--load=module-pipe-source source_name=lyravo_microphone format=s16le channels=1 rate=" +
                         std::to_string(kRate) + " file=" + pipe_});
  }
  ~PulseSoundServer() {
    stopPlaying_ = true;
    if (player_.joinable()) player_.join();
    if (fifo_ >= 0) ::close(fifo_);
    stop(server_);
    ::unsetenv("PULSE_SERVER");
  }
  PulseSoundServer(const PulseSoundServer&) = delete;
  PulseSoundServer& operator=(const PulseSoundServer&) = delete;

  // True once waitReady() has seen the server answer.
  bool ready() const { return fifo_ >= 0; }
  // Waits until the server answers and its pipe is there (10 s at most).
  bool waitReady() {
    for (int i = 0; i < kPolls; ++i) {
      if (run({"pactl", "info"}) == 0) {
        fifo_ = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK);
        if (fifo_ >= 0) return true;
      }
      int status = 0;
      if (::waitpid(server_, &status, WNOHANG) == server_) return false;  // it died
      std::this_thread::sleep_for(kPoll);
    }
    return false;
  }

  // Starts feeding `sound` (at kRate) to the capture device, a slice at a
  // time at the pace of real time, and returns at once with the steady-clock
  // time (ms) at which its first frame goes in.
  // Nothing goes in between two plays: the device sends nothing then, as
  // one that pauses in silence, or a stream whose frames were lost.
  double play(const audio::MonoSamples& sound) {
    if (player_.joinable()) player_.join();
    played_ = false;
    const auto start = std::chrono::steady_clock::now() + kLeadIn;
    player_ = std::thread([this, sound, start] { feed(sound, start); });
    return std::chrono::duration<double, std::milli>(start.time_since_epoch()).count();
  }
  // True once every frame has gone in.
  bool played() const { return played_; }

 private:
  static constexpr auto kPoll = std::chrono::milliseconds(100);
  static constexpr int kPolls = 100;
  static constexpr auto kSlice = std::chrono::milliseconds(5);
  static constexpr auto kLeadIn = std::chrono::milliseconds(200);

  void feed(const audio::MonoSamples& sound, std::chrono::steady_clock::time_point start) {
    const std::size_t perSlice = kRate * kSlice.count() / 1000;
    std::vector<std::int16_t> slice;
    for (std::size_t at = 0; at < sound.frames.size() && !stopPlaying_; at += perSlice) {
      std::this_thread::sleep_until(start + kSlice * static_cast<long>(at / perSlice));
      const std::size_t end = std::min(sound.frames.size(), at + perSlice);
      slice.clear();
      for (std::size_t i = at; i < end; ++i) {
        slice.push_back(static_cast<std::int16_t>(std::lround(std::clamp(sound.frames[i], -1.0F, 1.0F) * 32767.0F)));
      }
      const auto* bytes = reinterpret_cast<const char*>(slice.data());
      std::size_t left = slice.size() * sizeof(std::int16_t);
      while (left > 0 && !stopPlaying_) {
        const ssize_t n = ::write(fifo_, bytes, left);
        if (n > 0) {
          bytes += n;
          left -= static_cast<std::size_t>(n);
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the pipe is full: the server reads it soon
        }
      }
    }
    played_ = true;
  }

  // The tools talk; only the test's own output is kept. The server keeps its
  // runtime files and cookie in the test's folder, never in the user's.
  pid_t spawn(std::vector<std::string> args) const {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // dies with the test, even one killed by a time-out
      ::setenv("HOME", folder_.path().c_str(), 1);
      ::setenv("XDG_RUNTIME_DIR", folder_.path().c_str(), 1);
      if (std::FILE* null = std::freopen("/dev/null", "w", stdout)) (void)null;
      if (std::FILE* null = std::freopen("/dev/null", "w", stderr)) (void)null;
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    return pid;
  }
  int run(const std::vector<std::string>& args) const {
    const pid_t pid = spawn(args);
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static void stop(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 50 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(kPoll);
    if (::waitpid(pid, &status, WNOHANG) == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
  }

  test::TempFolder folder_;
  std::string socket_;
  std::string pipe_;
  pid_t server_ = -1;
  int fifo_ = -1;
  std::thread player_;
  std::atomic<bool> stopPlaying_ = false;
  std::atomic<bool> played_ = false;
};

}  // namespace lyravo::testing
