#pragma once
// The messages and the panel layout of the sustain pedal's menus, panels
// and keys, named once.
#include "i18n/SharedMessages.h"

namespace lyravo::control::pedal {

// Menu captions.
inline constexpr int kMsgRealPiano = 975;        // "Vrai_piano"
inline constexpr int kMsgSustainMenu = 1013;     // "Pédale_forte"
inline constexpr int kMsgAutoPedal = 1052;       // "Pédale automatique "
// The automatic pedal's questions.
inline constexpr int kMsgTwoMethods = 995;
inline constexpr int kMsgAutoPedalTitle = 996;
inline constexpr int kMsgInsertNow = 997;
inline constexpr int kMsgPedalTimeZero = 1193;
inline constexpr int kMsgPedalTimeIs = 1194;
inline constexpr int kMsgForRealPianos = 1195;
inline constexpr int kMsgMoveWithF3F4 = 1115;
inline constexpr int kMsgMoveTitle = 1116;
inline constexpr int kMsgThisSongOnly = 1249;
inline constexpr int kMsgCancelKeeps = 1250;
inline constexpr int kMsgBarsOrHeld = 1251;
inline constexpr int kMsgStrokesPerMeasure = 1192;
// Help on the manual methods.
inline constexpr int kMsgMethodsHelp = 990;
inline constexpr int kMsgMethodsTitle = 991;
inline constexpr int kMsgHandMethodHelp = 993;
inline constexpr int kMsgHandMethodTitle = 994;
// Restoring and deleting.
inline constexpr int kMsgDeleteWhich = 1010;
inline constexpr int kMsgDeleteTitle = 1011;
inline constexpr int kMsgDeleteScope = 1248;
inline constexpr int kMsgRestoreQuestion = 1252;
inline constexpr int kMsgPedalsPlayNormally = 1253;
// The two panels.
using i18n::kMsgClose;
inline constexpr int kMsgTry = 970;   // "Essayer"
inline constexpr int kMsgApply = 973; // "Appliquer"
inline constexpr int kMsgStopTrial = 992;
inline constexpr int kMsgDelayPanelTitle = 1005;
inline constexpr int kMsgDelayPanelHelp = 1006;
inline constexpr int kMsgDeleteEveryPedal = 1007;
inline constexpr int kMsgPedalsDeleted = 1008;
inline constexpr int kMsgDelayExplained = 1009;
inline constexpr int kMsgDelayLongHelp = 1051;
inline constexpr int kMsgElectronicPiano = 1054;
inline constexpr int kMsgPedalDelayTitle = 1055;
inline constexpr int kMsgDescentLongHelp = 1059;
inline constexpr int kMsgDescentExplained = 1060;
inline constexpr int kMsgDescentPanelTitle = 1061;
inline constexpr int kMsgDescentPanelHelp = 1062;
// The mark keys.
inline constexpr int kMsgNoMarkAfter = 1117;
inline constexpr int kMsgPressMark = 1118;
inline constexpr int kMsgDurationNumber = 1120;  // "Numéro de durée = ", followed by the number
inline constexpr int kMsgReleaseMark = 1119;

// The pedal time's slider, and the values it starts from.
inline constexpr long kLongestPedalTimeMs = 1600;
inline constexpr long kDefaultPedalTimeMs = 200;
inline constexpr long kSmallestDelayPanelMs = 5;
// More strokes than this in a measure would never leave the pedal down.
inline constexpr long kMostStrokesPerMeasure = 64;
// Panel layout on the window's logical grid.
inline constexpr int kButtonWidth = 1500;
inline constexpr int kButtonHeight = 500;
inline constexpr int kDescentRowShift = 200;  // the descent panel's lower row of buttons
inline constexpr double kLabelFont = 8;
// A moved sustain mark keeps at least this far from its neighbours.
inline constexpr long kMarkClearanceMs = 300;

}  // namespace lyravo::control::pedal
