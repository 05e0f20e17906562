#pragma once
// Every MIDI message the program produces leaves through this object:
// device opening and closing, the send pipeline, the note of the current
// song line, silencing, and note names.
//
// Sending is called from the 4 ms play tick for every note of a chord, so
// EnvoyerMidi allocates nothing: the note counts are sized when the devices
// are opened and the journal lines are pre-reserved.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/midi/MidiOutDevices.h"
#include "platform/midi/MidiStatus.h"
#include "playback/PlaybackDisplay.h"
#include "synth/Routing.h"

namespace lyravo::state {
struct AppSettings;
struct ScreenState;
}  // namespace lyravo::state
namespace lyravo::song {
struct Event;
struct MidiPart;
struct Song;
struct SongSettings;
enum class EventKind : std::uint8_t;
}  // namespace lyravo::song

namespace lyravo::base {
class TimeOfDay;
}

namespace lyravo::playback {

// What the MIDI output works on; each part is owned elsewhere.
struct MidiOutputParts {
  song::Song& song;                // the line being sent, the staves, the velocity maps
  song::SongSettings& settings;    // layout, octaves, organ, latency (cleared for one synthesizer)
  state::AppSettings& app;           // routing form and the devices chosen
  synth::Routing& routing;         // per-staff routing; the device names found at opening
  const state::ScreenState& screen;  // note-by-note listening plays at a plain velocity
  midi::MidiOutDevices& devices;
  MidiDisplay& display;
  base::TimeOfDay& clock;  // journal stamps and key strikes
};

class MidiOutput {
 public:
  explicit MidiOutput(MidiOutputParts parts);

  // --- Devices ---------------------------------------------------------------

  // Ouverture ("opening"): close whatever is open, open the devices of the
  // current routing, send the initial programs.
  void Ouverture();
  // FermerSynthe ("close the synthesizer"): close every open device. While
  // slow note-offs wait, the devices close after them.
  void FermerSynthe();
  // True while Ouverture has a device open that FermerSynthe has not closed.
  bool DevicesOpen() const;
  // Asks each device the current routing plays on to preload the
  // instruments the song may ask of it: every program of the channel layouts
  // (the musician may switch layouts before playing), or the program of each
  // played staff. Called when a song is ready, so that the first start of
  // play does not wait for sounds to be read.
  void PreloadInstruments();
  // The programs of the current channel layout (192 on channel 1, 193 on
  // channel 2) from the song's program slots; none for an imported MIDI
  // file, whose channels keep the file's programs.
  void SendLayoutPrograms();
  // The main volumes (controller 7) of the current channel layout from the
  // song's volume texts; sent at opening once the musician has set them.
  // An imported MIDI file keeps its own volumes, scaled by the song's main
  // volume (ScaledFileVolume).
  void SendLayoutVolumes();
  static constexpr long kMainVolume = 7;
  // The electronic organ's channels (counted from 0: channels 8 and 9) that
  // play the notes the organ's pipes cannot, low and high.
  static constexpr long kOverflowLowChannel = 7;
  static constexpr long kOverflowHighChannel = 8;
  // An imported MIDI file's channel state at the current line, sent after
  // the opening's programs: on each part's channel the program and bank in
  // force there and the main volume the file set (scaled by the song's main
  // volume), so that play started anywhere sounds as the file does there.
  void SendFileState();
  // A main volume (controller 7) value a MIDI file gives, scaled by the
  // song's main volume as the volume panel sets it (127: as written).
  long ScaledFileVolume(long value) const;

  // What the devices hold, as Ouverture left it: outFA the accompaniment
  // ("FA") device, staffOut the device of each routing slot (slot 0 the
  // melody device in two-synthesizer routing; slots may share a device), and
  // which of them opened their device (only that one closes it).
  midi::MidiHandle outFA() const { return outFA_; }
  int outFAOpen() const { return outFAOpen_; }
  midi::MidiHandle staffOut(long slot) const { return staffOut_(slot); }
  int staffOutOpen(long slot) const { return staffOutOpen_(slot); }
  // The result of the last device call (midi::kMidiOk when it went through).
  long lastResult() const { return lastResult_; }

  // --- Sending -----------------------------------------------------------------
  //
  // In per-staff routing a message goes to the device of a routing slot (a
  // staff's place in the song's staff list). The operations that name a slot
  // make it the current one; those that name none go to the current slot,
  // which is the one last named. Two-synthesizer routing chooses the device
  // by channel and has no use for the slot.

  // EnvoyerMidi ("send MIDI"): send one short message to the current slot.
  // data1 may be changed (octave shift, organ transposition) and the caller
  // sees the change.
  void EnvoyerMidi(long& message, long& data1, long& data2);
  // One short message for a staff: to the device of routing slot `slot`.
  void sendToStaff(long slot, long status, long data1, long data2);
  // A note struck or released on channel 0..15 (MIDI channel 1..16).
  void playNote(long channel, long note, long velocity);
  void releaseNote(long channel, long note, long velocity);
  // A program (0..127) on a channel of a staff's device.
  void programToStaff(long slot, long channel, long program);
  // Ends every note on a channel of a staff's device (the all-notes-off
  // controller). The current slot stays as it was: what plays on goes
  // where it went.
  void allNotesOffToStaff(long slot, long channel);
  // EmettreMidi ("emit MIDI"): send the note of the line at currentLine
  // with `status`: note on or off, with the staff's channel in per-staff
  // routing. A section marker line moves the section counter on instead.
  void EmettreMidi(long status);
  // The section marker at currentLine is passed (what sending its line
  // does): the section counter moves on, a phrase refreshes the position.
  void passSectionMarker();
  // While the transposition panel sounds its reference tone, the note sent
  // for the current line is the one chosen in the panel's list.
  void setReferenceTone(bool on) { referenceTone_ = on; }
  // The clock of the journal stamps and key strikes (a test sets its own).
  void setClock(base::TimeOfDay& clock) { clock_ = &clock; }
  // The routing slot the last message went to (per-staff routing).
  long currentStaff() const { return currentStaff_; }

  // --- Pedals ------------------------------------------------------------------

  // EnvoyerPedale ("send pedal"): a pedal controller (64 sustain, 66
  // sostenuto, 67 soft) to the pedal target: the piano staff in per-staff
  // routing, else the channel of the accompaniment.
  void EnvoyerPedale(long controller, long value);
  // The same, only when the pedal is not down (press) or is down (release)
  // as last sent.
  void pressPedal(long controller);
  void releasePedal(long controller);
  // The trill accent holds the soft pedal down from the start of play: it
  // is pressed unless it is down already, and is the trill's until a line
  // lifts it.
  void holdTrillSoftPedal();
  // A pedal line of an imported MIDI file: its controller (0 sends nothing)
  // with the file's value on channel 1, to the current slot or, for a
  // release in per-staff routing, to the slot of the line's staff. The soft
  // pedal stays as the trill accent holds it.
  void filePedal(long controller, long value);
  void filePedalToStaff(long slot, long controller, long value);
  // Pedal state as last sent: down for a controller value from 64 on.
  bool pedalDown(long controller) const;
  // The soft pedal was pressed by the trill accent of a line.
  bool trillSoftDown() const { return trillSoftDown_; }

  // --- Silencing -----------------------------------------------------------------

  // Silence every sounding note and release the pedals that are down. The
  // counted note-offs leave at once; every note ever played gets one more
  // note-off kSlowNoteOffPause later, and the pedals are released after
  // those. The wait goes through `later` when it is set (the window's
  // thread stays free meanwhile), else through `pause`.
  void AllNoteOff();
  // Runs `action` once the slow note-offs still waiting have left (at once
  // when none wait), so that what follows a silencing keeps its order.
  void AfterSlowNoteOffs(std::function<void()> action);
  // Sends the waiting slow note-offs now, and what waits after them. A note
  // struck again since the silencing keeps sounding: its slow note-off is
  // dropped.
  void FinishSlowNoteOffs();
  bool SlowNoteOffsWaiting() const { return slowWaiting_; }
  // True while a silencing sends its note-offs (they are not counted).
  bool countingOff() const { return countingOff_; }
  // Forgets every counted note-on (a new start of play).
  void ClearNoteCounts();
  // Outstanding note-ons of a slot (0 in two-synthesizer routing), channel
  // 0..15 and note 0..127; 0 outside the current shape.
  int noteOnCount(int slot, int channel, int note) const;
  bool noteOnFlag(int slot, int channel, int note) const;
  // Note-ons outstanding on channel 1, channel 2, and those of channel 1
  // that came from accompaniment lines; indexed by note 1..127.
  const std::array<long, 128>& soundingChannel1() const { return soundingChannel1_; }
  const std::array<long, 128>& soundingChannel2() const { return soundingChannel2_; }
  const std::array<long, 128>& soundingAccomp() const { return soundingAccomp_; }
  // Forgets the three lists (a start of play, a resume, a listening).
  void clearSounding();

  // --- Note names ----------------------------------------------------------------

  // Name of a note: "C/Do5" for 60, "C/Do#5" for 61; empty from 128 on.
  static std::string NoteString(long note);
  // The same into klank ("sound", the note name), which is left as it was
  // for a note from 128 on.
  static void NoteString(long note, std::string& klank);

  // --- Journal -------------------------------------------------------------------

  // Journal of the last messages sent, entries 1..kJournalSize. Other parts
  // add their own lines (measure labels) with Journal().
  static constexpr int kJournalSize = 300;
  void Journal(std::string_view text);
  void ClearJournal();
  const std::string& sentLog(int index) const;
  int sentLogIndex() const { return sentLogIndex_; }
  bool sentLogWrapped() const { return sentLogWrapped_; }

  // --- Displays ------------------------------------------------------------------

  // The displayed keys forget their last strikes (the keyboards were reset):
  // the next strike of any key shows as a first one.
  void clearKeyStrikes() { keyStrikeTime_ = {}; }
  // While a step of play sends its notes, what they would show (the
  // position, the pedal indicators, the lit keys, the Long label) waits:
  // the scheduler holds the displays and shows them, in the order asked,
  // once the notes have left, so that no repaint stands between a due time
  // and its notes.
  void holdDisplays() { holdDisplays_ = true; }
  // Shows now, or after the notes while the displays are held.
  void showAfterNotes(std::function<void()> show);
  // Ends the hold and shows what waited, in its order.
  void showHeldDisplays();

  // --- Hooks, replaceable by tests and by the parts that own what they reach ---

  // Blocks the thread for a short while (device retries, and the slow
  // note-offs when `later` is not set).
  void setPause(std::function<void(std::chrono::microseconds)> pause) { pause_ = std::move(pause); }
  // Runs `then` once `delay` has passed, without blocking (a one-shot timer
  // of the window). The program sets it; tests and the tool may leave it.
  using Later = std::function<void(std::chrono::microseconds delay, std::function<void()> then)>;
  void setLater(Later later) { later_ = std::move(later); }
  // PointAJour ("bring up to date"): the position display refresh, called
  // when a phrase marker is passed.
  void setPointAJour(std::function<void()> refresh) { PointAJour_ = std::move(refresh); }

  // Waits standing for the busy loops of the original timing: a device that
  // is not ready, any other device error, and the slow extra note-offs.
  static constexpr std::chrono::microseconds kNotReadyPause{1000};
  static constexpr std::chrono::microseconds kErrorPause{10000};
  static constexpr std::chrono::microseconds kSlowNoteOffPause{50000};
  // A message to a device that is not ready is tried this many times.
  static constexpr int kNotReadySends = 12;

 private:
  // Device state: outFA_ the accompaniment ("FA") device, the device of
  // each routing slot, the one of the message being sent, and the routing
  // slot whose device per-staff routing uses for the next message.
  midi::MidiHandle outFA_ = 0;
  int outFAOpen_ = 0;
  synth::SlotArray<midi::MidiHandle> staffOut_;
  synth::SlotArray<int> staffOutOpen_;
  midi::MidiHandle currentOut_ = 0;
  long currentStaff_ = 0;
  long lastResult_ = 0;

  // Pedal state as last sent.
  bool sustainDown_ = false;
  bool sostenutoDown_ = false;
  bool softDown_ = false;
  bool trillSoftDown_ = false;
  // Set while a silencing sends its note-offs: they are neither shifted
  // again nor counted.
  bool countingOff_ = false;

  std::array<long, 128> soundingChannel1_{};
  std::array<long, 128> soundingChannel2_{};
  std::array<long, 128> soundingAccomp_{};

  // Time of the last event on each displayed key, in seconds of the day; the
  // sign holds the colour state. [keyboard 0..1][white 0, black 1][key 0..52].
  std::array<std::array<std::array<double, 53>, 2>, 2> keyStrikeTime_{};

  std::function<void(std::chrono::microseconds)> pause_;
  Later later_;
  std::function<void()> PointAJour_;
  bool holdDisplays_ = false;
  std::vector<std::function<void()>> heldDisplays_;
  bool positionDisplayPending_ = false;

  void CloseAll();
  std::string DeviceEntry(int index) const;
  int AvailableDevice(int index, const std::string& chosen, std::vector<std::string>& gone) const;
  void JournalDeviceLines();
  void ResetNoteCounts();
  int SendWithRetry(midi::MidiHandle handle, std::uint32_t packed);
  void CountSent(long status, long note);
  void UpdateSounding(long status, long note);
  void LightKey(long status, long note, long velocity);
  int OctaveOf(long status) const;
  void WriteJournal(long status, long data1, long data2, midi::MidiHandle handle);
  void AppendJournal(const char* text, std::size_t length);
  void UpdatePedalIndicators(long controller, long value);
  std::size_t CountIndex(long slot, long channel, long note) const;
  // The channels whose notes are counted, so that a silencing releases them.
  bool Counted(long channel) const;

  song::Song& song_;
  song::SongSettings& settings_;
  state::AppSettings& app_;
  synth::Routing& routing_;
  const state::ScreenState& screen_;
  midi::MidiOutDevices& devices_;
  MidiDisplay& display_;
  base::TimeOfDay* clock_;
  bool referenceTone_ = false;

  // Note-on counts and flags, slots x 16 channels x 128 notes.
  int countSlots_ = 1;
  std::vector<std::uint16_t> noteOnCount_;
  std::vector<std::uint8_t> noteOnFlag_;

  // Journal ring, entries 1..kJournalSize (0 unused). The first
  // journalHeader_ entries hold the device lines written at opening and are
  // kept when the ring wraps.
  std::array<std::string, kJournalSize + 1> sentLog_;
  int sentLogIndex_ = 0;
  bool sentLogWrapped_ = false;
  int journalHeader_ = 0;

  // The slow note-offs of the last silencing, by slot, channel and note,
  // while they wait; then what waits after them, in order.
  struct SlowNoteOff {
    int slot, channel, note;
  };
  std::vector<SlowNoteOff> slowNoteOffs_;
  std::vector<std::function<void()>> afterSlow_;
  bool slowWaiting_ = false;
  // Counts silencings, so that the timer of an earlier one that was
  // finished by hand does nothing when it expires.
  unsigned slowGeneration_ = 0;
  void ReleasePedals();

  // The line at currentLine, or none outside the table.
  const song::Event* CurrentLine() const;
  // A section marker of this kind is passed: the section counter moves on.
  void PassSection(song::EventKind kind);

  // The lines of an imported MIDI file: notes on their own channel, and
  // the file's other channel messages, to the device of their part (the
  // melody device for the musician's part in two-synthesizer routing).
  void EmitFileNote(const song::Event& e, song::EventKind kind, long noteStatus);
  void EmitChannelMessage(const song::Event& e);
  midi::MidiHandle FileHandle(long staff) const;
  int MelodyStaff() const;
  // Sends one message of a file line as it is: no octave shift, no device
  // choice by channel; keeps the counts that a silencing releases.
  void SendFileMessage(midi::MidiHandle handle, long status, long data1, long data2);
  // A program and bank to a channel of a device, unless it has them already.
  void SendFileProgram(midi::MidiHandle handle, int channel, int program, int bank);
  // The main volume of each part's channel as the file set it before the
  // current line (the General MIDI volume when it set none), scaled; with
  // `always` false only where that differs from the synthesizer's own.
  void SendFileVolumes(bool always);
  // The channel (1..16) a part plays on, and in per-staff routing its slot
  // made the current one; false for a staff that is not played.
  bool FilePartRoute(const song::MidiPart& part, long& channel);
  // Note-ons outstanding per device side (0 accompaniment, 1 melody),
  // channel and note, for the file notes of two-synthesizer routing.
  std::vector<std::uint16_t> fileNoteCounts_ = std::vector<std::uint16_t>(2 * 16 * 128, 0);
  struct HeldPedal {
    midi::MidiHandle handle;
    long status, controller;
  };
  std::vector<HeldPedal> filePedalsDown_;
  struct ChannelProgram {
    midi::MidiHandle handle;
    int channel, program, bank;
  };
  std::vector<ChannelProgram> filePrograms_;
  // Set while a drum note is sent: no octave shift moves it.
  bool keepPitch_ = false;

  // A device whose last message was lost after every retry: the next
  // message to it is tried once without waiting, so that a dead device
  // cannot freeze play with a wait per message.
  midi::MidiHandle lostHandle_ = 0;
};

}  // namespace lyravo::playback
