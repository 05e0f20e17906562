#include "platform/midi/fluidsynth/FluidRenderer.h"

#include <algorithm>
#include <cstring>

#include "platform/midi/fluidsynth/FluidSynthCommon.h"

namespace lyravo::midi {

namespace {

constexpr int kChannels = 2;
constexpr int kBlockFrames = 512;
constexpr long kHeaderBytes = 44;

void putLe(unsigned char* p, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

// A canonical 44-byte RIFF/WAVE header for 16-bit PCM.
void makeHeader(unsigned char* h, std::uint64_t frames) {
  const std::uint64_t dataBytes64 = frames * kChannels * 2;
  const std::uint32_t dataBytes = dataBytes64 > 0xFFFFFFD0u ? 0xFFFFFFD0u : static_cast<std::uint32_t>(dataBytes64);
  std::memcpy(h, "RIFF", 4);
  putLe(h + 4, 36 + dataBytes, 4);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  putLe(h + 16, 16, 4);
  putLe(h + 20, 1, 2);  // PCM
  putLe(h + 22, kChannels, 2);
  putLe(h + 24, fluid::kSampleRate, 4);
  putLe(h + 28, fluid::kSampleRate * kChannels * 2, 4);
  putLe(h + 32, kChannels * 2, 2);
  putLe(h + 34, 16, 2);
  std::memcpy(h + 36, "data", 4);
  putLe(h + 40, dataBytes, 4);
}

std::uint64_t frameOf(long ms) {
  return ms <= 0 ? 0 : static_cast<std::uint64_t>(ms) * fluid::kSampleRate / 1000;
}

}  // namespace

FluidRenderer::FluidRenderer() : block_(kBlockFrames * kChannels) {}

FluidRenderer::~FluidRenderer() {
  if (out_ != nullptr) {
    // Never finished: an incomplete WAV is worse than none.
    std::fclose(out_);
    out_ = nullptr;
    std::remove(path_.c_str());
  }
  release();
}

void FluidRenderer::release() {
  if (synth_ != nullptr) delete_fluid_synth(synth_);
  if (settings_ != nullptr) delete_fluid_settings(settings_);
  synth_ = nullptr;
  settings_ = nullptr;
}

bool FluidRenderer::fail(std::string why) {
  error_ = std::move(why);
  return false;
}

bool FluidRenderer::begin(const std::string& wavPath, const std::string& soundFont) {
  if (synth_ != nullptr || out_ != nullptr) return fail("rendering already started");
  // Offline every note must sound at once, so the whole soundfont is loaded.
  settings_ = fluid::newSettings(false);
  if (settings_ == nullptr) return fail("FluidSynth could not be started");
  fluid_settings_setint(settings_, "synth.cpu-cores", 1);
  synth_ = new_fluid_synth(settings_);
  if (synth_ == nullptr) return fail("FluidSynth could not be started");
  std::string why;
  if (fluid::loadSoundFont(synth_, soundFont, why).empty()) {
    release();
    return fail(why);
  }
  out_ = std::fopen(wavPath.c_str(), "wb");
  if (out_ == nullptr) {
    release();
    return fail("cannot write " + wavPath + ": " + std::strerror(errno));
  }
  path_ = wavPath;
  unsigned char header[kHeaderBytes];
  makeHeader(header, 0);
  if (std::fwrite(header, 1, sizeof header, out_) != sizeof header) return fail("cannot write " + wavPath);
  frames_ = 0;
  return true;
}

bool FluidRenderer::renderUntilFrame(std::uint64_t frame) {
  while (frames_ < frame) {
    const int n = static_cast<int>(std::min<std::uint64_t>(kBlockFrames, frame - frames_));
    if (fluid_synth_write_s16(synth_, n, block_.data(), 0, kChannels, block_.data(), 1, kChannels) != FLUID_OK)
      return fail("FluidSynth failed while rendering");
    // WAV is little-endian, as is every machine this runs on.
    if (std::fwrite(block_.data(), sizeof(std::int16_t) * kChannels, static_cast<std::size_t>(n), out_) !=
        static_cast<std::size_t>(n))
      return fail("cannot write " + path_ + " (disk full?)");
    frames_ += static_cast<std::uint64_t>(n);
  }
  return true;
}

bool FluidRenderer::send(long ms, int status, int data1, int data2) {
  if (out_ == nullptr) return fail("rendering not started");
  if (!renderUntilFrame(frameOf(ms))) return false;
  fluid::applyShortMessage(synth_, status, data1, data2);
  return true;
}

bool FluidRenderer::finish(long tailMs) {
  if (out_ == nullptr) return fail("rendering not started");
  bool ok = renderUntilFrame(frames_ + frameOf(std::max(0L, tailMs)));
  unsigned char header[kHeaderBytes];
  makeHeader(header, frames_);
  ok = ok && std::fseek(out_, 0, SEEK_SET) == 0 && std::fwrite(header, 1, sizeof header, out_) == sizeof header;
  if (!ok && error_.empty()) error_ = "cannot write " + path_;
  const bool closed = std::fclose(out_) == 0;
  out_ = nullptr;
  if (!ok || !closed) {
    std::remove(path_.c_str());
    if (error_.empty()) error_ = "cannot write " + path_;
    release();
    return false;
  }
  release();
  return true;
}

long FluidRenderer::renderedMs() const {
  return static_cast<long>(frames_ * 1000 / fluid::kSampleRate);
}

bool FluidRenderer::renderToWav(const std::vector<Message>& messages, const std::string& wavPath, std::string& error,
                                long tailMs, const std::string& soundFont) {
  // The caller's list may come unsorted; equal times keep their order.
  std::vector<Message> sorted(messages);
  std::stable_sort(sorted.begin(), sorted.end(), [](const Message& a, const Message& b) { return a.ms < b.ms; });
  FluidRenderer r;
  bool ok = r.begin(wavPath, soundFont);
  for (const auto& m : sorted) {
    if (!ok) break;
    ok = r.send(m.ms, m.status, m.data1, m.data2);
  }
  ok = ok && r.finish(tailMs);
  if (!ok) error = r.error();
  return ok;
}

}  // namespace lyravo::midi
