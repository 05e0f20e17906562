#pragma once
// The latency compensation applied to the session's song: after every
// change of tempo, routing, channel layout or latency the sub-event lists
// and the measure display shifts are rebuilt, and each start of play moves
// back over a negative latency so that the notes sent early are heard.
namespace lyravo::app {
class Session;
}

namespace lyravo::control::synth {

// AppliquerDifferencelatence: French "apply the latency difference".
void AppliquerDifferencelatence(app::Session& s);

// The start of play moved back over a negative latency between two
// synthesizers; true when the scheduler must run a pre-roll up to the
// position play was asked to start from.
bool latencyStartShift(app::Session& s);

// Plugs both into the session's hook slots (the loader, the tempo and mode
// panels, the start of play), and takes them back.
void installLatencyCompensation(app::Session& s);
void uninstallLatencyCompensation(app::Session& s);

}  // namespace lyravo::control::synth
