#pragma once
// Names of notes and keys, key signatures, and where a note lies on the
// drawn 88-key keyboards. One implementation each, shared by the note list,
// the transposition panel, the tessitura screen, the MIDI output and the
// keyboard display.
#include <string>

namespace lyravo::song {

// --- Note names ----------------------------------------------------------

// The name of a MIDI note in a fixed layout: (7 - length of the French
// name) blanks, the French name, the English name, 26 blanks and the note
// number. 61 with sharps: "   Do#5C#5" + 26 blanks + "61"; 70 with flats:
// "   Sib5Bb5" + 26 blanks + "70". The octave is note div 12 (69 is "La5").
// Noteke: Dutch "little note".
std::string Noteke(long note, bool flatNames);

// --- Key signatures --------------------------------------------------------

// Sharps (positive) or flats (negative) of the major key on pitch class
// `index` (1..12, C = 1), repeated for 13..48. 0 outside 1..48.
int keySignature(int index);
// The key signature after transposing by `shift` semitones. 0 for a
// signature that is not a major key's. Armat: French "armature", the key
// signature.
int Armat(int signature, long shift);
// "3#", "2b", "0#", and "6# / 6b" for the enharmonic six.
std::string signatureText(int signature);

// The message that names the key `offset` semitones above C (-7..7):
// messages 232..243; message 232 for anything else.
int keyNameMessage(int offset);

// --- The drawn keyboards ---------------------------------------------------

// 52 white keys (1 = A0, note 21; 52 = C8, note 108) and, between white keys
// i and i + 1, black key i one semitone above white key i.
constexpr int kWhiteKeys = 52;
constexpr int kBlackKeys = 51;
constexpr long kLowestKeyNote = 21;
constexpr long kHighestKeyNote = 108;

// CalculerNoteClaviers ("compute the keyboard note"): the signed key of a
// note: > 0 white key index, < 0 minus the black key index, 0 for a note
// outside 21..108.
long CalculerNoteClaviers(long note);
// The note a key sounds: white key i follows the C major scale from A0;
// black key i is that note + 1. 0 for an index outside the keyboard.
long noteOfKey(long signedKey);
// Black keys after B and after E (index mod 7 = 2 or 5) do not exist.
bool blackKeyExists(int index);
// The reference keys that mark the organ's range on each keyboard: notes 36
// and 96 on keyboard 1 (channel 1), 48 and 96 on keyboard 2.
bool isReferenceNote(int keyboard, long note);

}  // namespace lyravo::song
