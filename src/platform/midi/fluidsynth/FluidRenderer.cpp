/*
 * Renders MIDI offline through a FluidSynth that has its whole soundfont loaded. begin sets up the
 * synthesizer, soundfont, durable output and an anonymous scratch file; each send renders floats
 * up to its message's time into the scratch file, tracking the peak; finish renders the tail, and
 * writeWav reads the floats back, scales them to the target peak and writes 16-bit samples before
 * committing. Every failure stores its reason through fail and returns false; renderToWav runs the
 * whole sequence on a sorted copy of the messages.
 */
#include "platform/midi/fluidsynth/FluidRenderer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/midi/fluidsynth/FluidSynthCommon.h"

namespace lyravo::midi {

namespace {

constexpr int kChannels = 2;
// block_ holds this many interleaved stereo frames; rendering and reading back both go block by
// block.
constexpr int kBlockFrames = 512;
constexpr long kHeaderBytes = 44;
// The largest 16-bit sample.
constexpr double kFullScale = 32767.0;

// Writes the low `bytes` bytes of v, least significant first.
void putLe(unsigned char* p, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

// A canonical 44-byte RIFF/WAVE header for 16-bit PCM.
void makeHeader(unsigned char* h, std::uint64_t frames) {
  const std::uint64_t dataBytes64 = frames * kChannels * 2;
  // The clamp keeps 36 + dataBytes, the RIFF size below, from wrapping past 32 bits.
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

// ms × rate / 1000, truncated; zero and negative times map to frame 0.
std::uint64_t frameOf(long ms) {
  return ms <= 0 ? 0 : static_cast<std::uint64_t>(ms) * fluid::kSampleRate / 1000;
}

}  // namespace

FluidRenderer::FluidRenderer() : block_(kBlockFrames * kChannels) {}

FluidRenderer::~FluidRenderer() {
  // Never finished: an incomplete WAV is worse than none; the durable
  // writer drops its temporary file.
  if (scratch_ != nullptr) std::fclose(scratch_);
  scratch_ = nullptr;
  release();
}

void FluidRenderer::release() {
  // The synthesizer goes before the settings it was made from.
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
  // A second begin before finish fails here, leaving the running rendering untouched.
  if (synth_ != nullptr || scratch_ != nullptr) return fail("rendering already started");
  // Offline every note must sound at once, so the whole soundfont is loaded.
  settings_ = fluid::newSettings(false);
  if (settings_ == nullptr) return fail("FluidSynth could not be started");
  fluid_settings_setint(settings_, "synth.cpu-cores", 1);
  synth_ = new_fluid_synth(settings_);
  if (synth_ == nullptr) return fail("FluidSynth could not be started");
  std::string why;
  // An empty result means no soundfont loaded, with the reason in why.
  if (fluid::loadSoundFont(synth_, soundFont, why).empty()) {
    release();
    return fail(why);
  }
  // The output is opened now, so that a path that cannot be written is
  // told before the song is rendered.
  if (!out_.open(wavPath)) {
    release();
    return fail(out_.error());
  }
  scratch_ = std::tmpfile();
  if (scratch_ == nullptr) {
    // errno is taken before drop and release can overwrite it.
    const int err = errno;
    out_.drop();
    release();
    return fail(std::string("no room for the rendering: ") + std::strerror(err));
  }
  path_ = wavPath;
  frames_ = 0;
  peak_ = 0.0F;
  return true;
}

// Nothing happens when frame is at or before frames_. Example: frames_ 1000, frame 1700 renders a
// block of 512 frames, then one of 188.
bool FluidRenderer::renderUntilFrame(std::uint64_t frame) {
  while (frames_ < frame) {
    const int n = static_cast<int>(std::min<std::uint64_t>(kBlockFrames, frame - frames_));
    // Left and right go into the same buffer at offsets 0 and 1, each with a step of 2, giving
    // interleaved frames.
    if (fluid_synth_write_float(synth_, n, block_.data(), 0, kChannels, block_.data(), 1, kChannels) != FLUID_OK)
      return fail("FluidSynth failed while rendering");
    for (std::size_t i = 0; i < static_cast<std::size_t>(n) * kChannels; ++i) peak_ = std::max(peak_, std::fabs(block_[i]));
    if (std::fwrite(block_.data(), sizeof(float) * kChannels, static_cast<std::size_t>(n), scratch_) !=
        static_cast<std::size_t>(n))
      return fail("no room for the rendering (disk full?)");
    frames_ += static_cast<std::uint64_t>(n);
  }
  return true;
}

bool FluidRenderer::send(long ms, int status, int data1, int data2) {
  if (scratch_ == nullptr) return fail("rendering not started");
  // Rendering never goes back, so a message timed before frames_ is applied at the current
  // position.
  if (!renderUntilFrame(frameOf(ms))) return false;
  fluid::applyShortMessage(synth_, status, data1, data2);
  return true;
}

// The scratch file read back, brought to the peak level, as 16-bit samples.
bool FluidRenderer::writeWav() {
  unsigned char header[kHeaderBytes];
  // The frame count is final here, since finish has rendered the tail before this runs.
  makeHeader(header, frames_);
  if (!out_.write(std::string_view(reinterpret_cast<const char*>(header), sizeof header))) return fail(out_.error());
  const double target = std::pow(10.0, kPeakDbfs / 20.0);
  // With kPeakDbfs -1 the target is about 0.891; a peak of 0.03 gives a gain of about 29.7. A
  // silent rendering keeps a gain of 1.
  const double gain = peak_ > 0.0F ? target / static_cast<double>(peak_) : 1.0;
  // The flush makes every buffered float readable before reading from the start.
  if (std::fflush(scratch_) != 0 || std::fseek(scratch_, 0, SEEK_SET) != 0) return fail("cannot read the rendering back");
  std::vector<std::int16_t> samples(block_.size());
  std::uint64_t left = frames_;
  while (left > 0) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockFrames, left));
    if (std::fread(block_.data(), sizeof(float) * kChannels, n, scratch_) != n) return fail("cannot read the rendering back");
    for (std::size_t i = 0; i < n * kChannels; ++i) {
      // The clamp catches samples that rounding pushes past ±1.
      const double v = std::clamp(static_cast<double>(block_[i]) * gain, -1.0, 1.0);
      samples[i] = static_cast<std::int16_t>(std::lround(v * kFullScale));
    }
    // WAV is little-endian, as is every machine this runs on.
    if (!out_.write(std::string_view(reinterpret_cast<const char*>(samples.data()), n * kChannels * sizeof(std::int16_t))))
      return fail(out_.error());
    left -= n;
  }
  if (!out_.commit()) return fail(out_.error());
  return true;
}

bool FluidRenderer::finish(long tailMs) {
  if (scratch_ == nullptr) return fail("rendering not started");
  // The tail counts from the last rendered frame, not the last message; a negative tail counts as
  // 0, and the file is written only when the tail rendered.
  const bool ok = renderUntilFrame(frames_ + frameOf(std::max(0L, tailMs))) && writeWav();
  std::fclose(scratch_);
  scratch_ = nullptr;
  // Dropping the output on failure leaves any old file as it was.
  if (!ok) out_.drop();
  release();
  return ok;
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
    // After the first failed send no further message is tried, and finish is skipped.
    if (!ok) break;
    ok = r.send(m.ms, m.status, m.data1, m.data2);
  }
  ok = ok && r.finish(tailMs);
  // error is touched only on failure.
  if (!ok) error = r.error();
  return ok;
}

}  // namespace lyravo::midi
