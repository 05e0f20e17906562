#pragma once
// Status bytes of the MIDI channel messages the program sends, written as
// the decimal numbers the song tables and journals use: a status is the
// message type plus the channel 0..15.
namespace lyravo::midi {

constexpr long kNoteOff = 128;        // 0x80: note off, channel 1
constexpr long kNoteOn = 144;         // 0x90: note on, channel 1
constexpr long kControlChange = 176;  // 0xB0: controller, channel 1
constexpr long kProgramChange = 192;  // 0xC0: program, channel 1
constexpr long kPitchBend = 224;      // 0xE0: pitch bend, channel 1
constexpr long kChannels = 16;

// The status of a message type on channel 0..15 (channel 0 is MIDI channel 1).
constexpr long noteOn(long channel) { return kNoteOn + channel; }
constexpr long noteOff(long channel) { return kNoteOff + channel; }
constexpr long controlChange(long channel) { return kControlChange + channel; }
constexpr long programChange(long channel) { return kProgramChange + channel; }
constexpr long pitchBend(long channel) { return kPitchBend + channel; }

constexpr bool isNoteOn(long status) { return status >= kNoteOn && status < kNoteOn + kChannels; }
constexpr bool isNoteOff(long status) { return status >= kNoteOff && status < kNoteOff + kChannels; }
constexpr bool isNote(long status) { return status >= kNoteOff && status < kNoteOn + kChannels; }
constexpr bool isControlChange(long status) {
  return status >= kControlChange && status < kControlChange + kChannels;
}

// The pedal controllers.
constexpr long kSustainPedal = 64;
constexpr long kSostenutoPedal = 66;
constexpr long kSoftPedal = 67;
// The controller that ends every note sounding on its channel.
constexpr long kAllNotesOff = 123;
// A pedal value from this on holds the pedal down.
constexpr long kPedalDownFrom = 64;
constexpr long kPedalDown = 127;
constexpr long kPedalUp = 0;

}  // namespace lyravo::midi
