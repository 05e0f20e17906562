#pragma once
// Small Standard MIDI Files written from events, for the tests that open
// MIDI files: each track is a list of events with their delta times, and
// the bytes come out exactly as written (running status only where a test
// writes a message without its status byte).
//
//   test::MidiFileBuilder f(1, 480);
//   f.track().timeSignature(0, 3, 2).end();
//   f.track().noteOn(0, 0, 60, 100).noteOff(480, 0, 60).end();
//   std::vector<std::uint8_t> bytes = f.bytes();
#include <cstdint>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

namespace lyravo::test {

class MidiTrackBuilder {
 public:
  using Bytes = std::vector<std::uint8_t>;

  // Any event: the delta time, then its bytes as they stand in the file.
  MidiTrackBuilder& raw(std::uint32_t delta, Bytes bytes) {
    putVlq(delta);
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  MidiTrackBuilder& noteOn(std::uint32_t delta, int channel, int note, int velocity) {
    return raw(delta, {static_cast<std::uint8_t>(0x90 | channel), byte(note), byte(velocity)});
  }
  MidiTrackBuilder& noteOff(std::uint32_t delta, int channel, int note, int velocity = 64) {
    return raw(delta, {static_cast<std::uint8_t>(0x80 | channel), byte(note), byte(velocity)});
  }
  MidiTrackBuilder& control(std::uint32_t delta, int channel, int controller, int value) {
    return raw(delta, {static_cast<std::uint8_t>(0xB0 | channel), byte(controller), byte(value)});
  }
  // Data bytes only: the message takes the running status.
  MidiTrackBuilder& running(std::uint32_t delta, int data1, int data2) { return raw(delta, {byte(data1), byte(data2)}); }
  MidiTrackBuilder& tempo(std::uint32_t delta, std::uint32_t microsPerQuarter) {
    return raw(delta, {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(microsPerQuarter >> 16),
                       static_cast<std::uint8_t>(microsPerQuarter >> 8), static_cast<std::uint8_t>(microsPerQuarter)});
  }
  MidiTrackBuilder& timeSignature(std::uint32_t delta, int numerator, int denominatorPower) {
    return raw(delta, {0xFF, 0x58, 0x04, byte(numerator), byte(denominatorPower), 24, 8});
  }
  MidiTrackBuilder& keySignature(std::uint32_t delta, int sharps, int minor = 0) {
    return raw(delta, {0xFF, 0x59, 0x02, static_cast<std::uint8_t>(sharps), byte(minor)});
  }
  MidiTrackBuilder& text(std::uint32_t delta, const std::string& t) { return meta(delta, 0x01, t); }
  MidiTrackBuilder& lyric(std::uint32_t delta, const std::string& t) { return meta(delta, 0x05, t); }
  MidiTrackBuilder& meta(std::uint32_t delta, std::uint8_t type, const std::string& t) {
    Bytes b = {0xFF, type};
    putVlqInto(b, static_cast<std::uint32_t>(t.size()));
    b.insert(b.end(), t.begin(), t.end());
    return raw(delta, b);
  }
  MidiTrackBuilder& sysex(std::uint32_t delta, Bytes payload) {
    Bytes b = {0xF0};
    putVlqInto(b, static_cast<std::uint32_t>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return raw(delta, b);
  }
  MidiTrackBuilder& end(std::uint32_t delta = 0) { return raw(delta, {0xFF, 0x2F, 0x00}); }

  const Bytes& data() const { return data_; }

  static void putVlqInto(Bytes& out, std::uint32_t v) {
    std::uint8_t buf[5];
    int n = 0;
    buf[n++] = v & 0x7F;
    while ((v >>= 7) != 0) buf[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
    while (n > 0) out.push_back(buf[--n]);
  }

 private:
  static std::uint8_t byte(int v) { return static_cast<std::uint8_t>(v & 0x7F); }
  void putVlq(std::uint32_t v) { putVlqInto(data_, v); }
  Bytes data_;
};

class MidiFileBuilder {
 public:
  using Bytes = std::vector<std::uint8_t>;
  // The header's track count is the number of tracks built unless set.
  MidiFileBuilder(int format, int division) : format_(format), division_(division) {}

  MidiTrackBuilder& track() { return tracks_.emplace_back(); }
  MidiFileBuilder& announceTracks(int count) {
    announced_ = count;
    return *this;
  }

  Bytes bytes() const {
    Bytes out = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
    const int count = announced_ >= 0 ? announced_ : static_cast<int>(tracks_.size());
    for (int v : {format_, count, division_}) {
      out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
      out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    }
    for (const auto& t : tracks_) {
      const Bytes& d = t.data();
      out.insert(out.end(), {'M', 'T', 'r', 'k'});
      const auto n = static_cast<std::uint32_t>(d.size());
      for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<std::uint8_t>(n >> shift));
      out.insert(out.end(), d.begin(), d.end());
    }
    return out;
  }

  // Writes the file and returns its path.
  std::string write(const std::string& path) const {
    const Bytes b = bytes();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return path;
  }

 private:
  int format_;
  int division_;
  int announced_ = -1;
  // A deque, so that the builder `track()` returned stays valid while later
  // tracks are added: fixtures fill several tracks side by side.
  std::deque<MidiTrackBuilder> tracks_;
};

}  // namespace lyravo::test
