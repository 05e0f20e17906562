#pragma once
// Numbers of the messages that several screens show, named once here so
// that every screen asks the table for the same entry.
namespace lyravo::i18n {

constexpr int kMsgCancel = 6;                // "&Annuler"
constexpr int kMsgAccpt = 9;                 // "Accpt", the play mode
constexpr int kMsgDuo = 20;                  // "Duo"
constexpr int kMsgMelody = 21;               // "Mélodie"
constexpr int kMsgClose = 34;                // "Fe&rmer"
constexpr int kMsgAccelRit = 58;             // "Accelerando et Ritardando"
constexpr int kMsgProgramChoice = 84;        // "Choix du Program Change"
constexpr int kMsgProgramChoiceHelp = 85;    // "Choix du Program Change : Aide"
constexpr int kMsgSoloKeyIs = 154;           // "Ton instrument solo = "
constexpr int kMsgMeasureIs = 213;           // "Mesure = "
constexpr int kMsgSave = 246;                // "Enregistre&r"
constexpr int kMsgOk = 255;                  // "&OK"
constexpr int kMsgProductName = 310;         // "Lyravo"
constexpr int kMsgRepeatsNow = 319;          // "Actuellement: Notes répétées = "
constexpr int kMsgHelpSuffix = 341;          // "  : Aide", after a panel's title
constexpr int kMsgMidiPedalTitle = 967;      // "Pédale MIDI"
constexpr int kMsgSoloIsAudio = 1084;        // "L'instrument soliste est un fichier audio"
constexpr int kMsgPerStaffMode = 1129;       // "1 portée = 1 canal"
constexpr int kMsgConnectOrgan = 1190;       // "Raccorder l'orgue Decap"
constexpr int kMsgOrganOwnsPrograms = 1243;  // another instrument than the organ's: disconnect it first

}  // namespace lyravo::i18n
