#pragma once
// Numbers of the messages that several screens show, named once here so
// that every screen asks the table for the same entry.
namespace lyravo::i18n {

constexpr int kMsgCancel = 6;            // "&Annuler"
constexpr int kMsgSoloKeyIs = 154;       // "Ton instrument solo = "
constexpr int kMsgProductName = 310;     // "Lyravo"
constexpr int kMsgMidiPedalTitle = 967;  // "Pédale MIDI"
constexpr int kMsgSoloIsAudio = 1084;    // "L'instrument soliste est un fichier audio"

}  // namespace lyravo::i18n
