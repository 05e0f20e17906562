#pragma once
// File, Export: the current song rendered with everything in force (play
// mode, channel layout, programs, tempo and local tempos, transposition,
// velocities, latency, pedal actions) to a Standard MIDI File or, through the
// built-in synthesizer, to a WAV file; the file's extension chooses. Waiting
// Long passages are held for their written length.
#include <functional>
#include <string>
#include <vector>

#include "control/render/Performance.h"
#include "platform/midi/smf/SmfFile.h"

namespace lyravo::app {
class Session;
}
namespace lyravo::song {
struct Song;
}

namespace lyravo::control::render {

enum class ExportKind { kUnknown, kMidi, kWav };
// ".mid" / ".midi" or ".wav", in any case.
ExportKind exportKindOf(const std::string& path);

// The tracks of a clean format 1 file, one per device that received
// something, named after it, in time order: a note-off only for a note that
// sounds (the stop's extra note-offs for synthesizers that missed one are
// left out), and every note still sounding at the end released there.
std::vector<smf::SmfTrackOut> performanceTracks(const std::vector<Performed>& performed,
                                                const std::vector<std::string>& deviceNames);
// The whole file; `msPerBeat` is the beat a sequencer shows (times stay
// exact milliseconds whatever it is).
std::vector<std::uint8_t> performanceSmf(const std::vector<Performed>& performed,
                                         const std::vector<std::string>& deviceNames, int msPerBeat,
                                         const std::string& title);
// The milliseconds per beat of a song tempo (beats per minute).
int msPerBeatOf(long songTempo);
// The tempo map and time signatures of an imported song placed where the
// performance reached them, its tempos scaled as the tempo panel scales
// the song.
smf::SmfMapOut performedTempoMap(const app::Session& session, const std::vector<Performed>& performed);
// The file of `session`'s performance: an imported song with its own tempo
// map and time signatures, a song of our own format at the panel's tempo.
std::vector<std::uint8_t> songSmf(const app::Session& session, const std::vector<Performed>& performed,
                                  const std::vector<std::string>& deviceNames, const std::string& title);

// Renders the messages through the built-in synthesizer into a WAV file.
// `progress` is told the fraction done; false cancels (no file is left).
bool renderWav(const std::vector<Performed>& performed, const std::string& path, std::string& error,
               const std::function<bool(double fraction)>& progress = {});

struct ExportResult {
  bool ok = false;
  bool cancelled = false;
  bool noNote = false;  // nothing sounded (every staff muted): no file written
  std::string error;  // for the musician, when neither ok nor cancelled
};

// The name an export of the song suggests: the song's title (else its
// file name) and kExportSuffix, with ".mid", in `folder`. It is never the
// song's own file nor a song file beside it.
inline constexpr const char* kExportSuffix = " - export";
std::string suggestedExportPath(const song::Song& song, const std::string& folder);
// `path` names the file the loaded song was read from.
bool isLoadedSongFile(const song::Song& song, const std::string& path);

// Plays a copy of `live` (its song and every setting) on a virtual clock and
// writes what it sent to `path`. `live` is not touched: its devices stay as
// they are. `progress` is told the fraction done; false cancels. Refused,
// with the reason for the musician, when `path` is the loaded song's own
// file or when the performance does not end; a performance without a single
// note writes nothing (`noNote`). No file is written in any of these cases.
ExportResult exportPerformance(const app::Session& live, const std::string& path,
                               const std::function<bool(double fraction)>& progress = {});

}  // namespace lyravo::control::render
