#include "platform/midi/SoundSystem.h"

#include <alsa/asoundlib.h>
#include <fluidsynth.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lyravo::sound {

namespace {

bool exists(const char* path) {
  struct stat st{};
  return ::stat(path, &st) == 0;
}

void silentAlsa(const char*, int, const char*, int, const char*, ...) {}
void silentFluid(int, const char*, void*) {}

bool fluidMessageSaid = false;

// FluidSynth repeats a warning for every voice it cannot place; the
// musician gets its first warning or error once, in one line of ours.
void onceFluid(int level, const char* message, void*) {
  if (level > FLUID_WARN || fluidMessageSaid) return;
  fluidMessageSaid = true;
  std::fprintf(stderr, "lyravo: the built-in synthesizer says: %s (its further messages are not shown)\n",
               message != nullptr ? message : "");
}

void setFluidLog(fluid_log_function_t function) {
  for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) fluid_set_log_function(level, function, nullptr);
}

}  // namespace

bool alsaSequencerPresent() { return exists("/dev/snd/seq"); }

bool alsaCardPresent() {
  int card = -1;
  QuietLibraries quiet;
  return snd_card_next(&card) == 0 && card >= 0;
}

bool jackServerRunning() {
  // jackd listens on <tmp>/jack_<server>_<uid>_0; a stale socket left by a
  // crashed server refuses the connection, so we connect instead of stat-ing.
  const char* name = std::getenv("JACK_DEFAULT_SERVER");
  const char* tmp = std::getenv("JACK_TMP_DIR");
  std::string path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/dev/shm") + "/jack_" +
                     (name != nullptr && *name != '\0' ? name : "default") + "_" +
                     std::to_string(::getuid()) + "_0";
  sockaddr_un addr{};
  if (path.size() >= sizeof addr.sun_path) return false;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

void forbidJackAutostart() { ::setenv("JACK_NO_START_SERVER", "1", 1); }

QuietLibraries::QuietLibraries() {
  snd_lib_error_set_handler(silentAlsa);
  setFluidLog(silentFluid);
}

QuietLibraries::~QuietLibraries() {
  snd_lib_error_set_handler(nullptr);
  // What comes after a quiet spell is summarized, never printed raw.
  setFluidLog(onceFluid);
}

void summarizeFluidSynthMessages() { setFluidLog(onceFluid); }

}  // namespace lyravo::sound
