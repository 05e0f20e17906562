// The built-in French table: texts that are easy to get subtly wrong
// (blanks at the ends, line breaks, accents, the composed message 147).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "i18n/FrenchTexts.h"
#include "i18n/Language.h"
#include "i18n/MessageTable.h"

namespace lyravo::i18n {
namespace {

// number is a message number in the table; text is the exact French string, with its blanks and CR
// LF pairs.
struct FrenchCase {
  int number;
  const char* text;
};

class FrenchTable : public ::testing::TestWithParam<FrenchCase> {
 protected:
  // Built once on first use and shared by every case, since the cases only read from it; the
  // language starts as English and ChargerTaal fills in the French texts.
  static MessageTable& table() {
    static MessageTable t = [] {
      MessageTable m;
      m.language = kEnglish;
      ChargerTaal(m);
      return m;
    }();
    return t;
  }
};

// The table's call operator returns the text stored for a message number.
TEST_P(FrenchTable, HoldsTheExactText) { EXPECT_EQ(table()(GetParam().number), GetParam().text); }

// Test names come from the message number, for example Message147; the empty rows include
// kMessageCount, the last valid number.
INSTANTIATE_TEST_SUITE_P(
    TrickyEntries, FrenchTable,
    ::testing::Values(
        FrenchCase{1, "Long "},
        FrenchCase{2, "Vélocité en Duo    "},
        FrenchCase{32, "Mélodie = Mélodie seule\r\n\r\nF = réglages faits dans bouton Program Change avec Ctrl + F"},
        FrenchCase{62, "                         Tapez la valeur du tempo local :"},
        FrenchCase{147,
                   "Choisir une chanson avec le menu Fichier/Ouvrir - Play = barre d'espace - Si pas de "
                   "son, cliquez sur les boutons et menus : &Synthe/Raccorder l'orgue Decap/&Mode et "
                   "vérifiez que l'interface Midi-USB clignote quand vous jouez si elle existe."},
        FrenchCase{223,
                   "Passage long ou point d'orgue.\r\nPoussez barre d'espace ou bouton droit de la "
                   "souris\r\npour continuer à la fin de la pause"},
        FrenchCase{192, "Touche F11(+Maj)=temps de réaction=  "},
        FrenchCase{331, "  Tempo\r\n   général"},
        FrenchCase{448, "Cacher partition ('$')"},
        FrenchCase{457,
                   "Il existe plusieurs partitions de la chanson, probablement dans des tons différents. "
                   "\r\nVeuillez taper le numéro de la version que vous désirez + Enter\r\n\r\n"},
        FrenchCase{991, "Plusieurs méthodes pour enfoncer la  pédale forte (sustain)"},
        FrenchCase{1016, "Vous ne pouvez ouvrir qu'un dossier   contenu dans   C:\\users "},
        FrenchCase{1193, "\r\n\r\nTemps de pédale actuel = 0 . Convient pour les pianos électroniques."},
        FrenchCase{1214, "  ---- Pas d'intrument choisi ----"},
        FrenchCase{1275, "Piano à marteaux/électronique"},
        FrenchCase{1280, "Un ou plusieurs devices se sont vu attribuer des canaux différents : interdit"},
        // Numbers with no French text stay empty; some screens read them.
        FrenchCase{179, ""}, FrenchCase{795, ""}, FrenchCase{798, ""}, FrenchCase{kMessageCount, ""}),
    [](const auto& info) { return "Message" + std::to_string(info.param.number); });

// The table starts as Dutch, but ChargerTaal still sets French; each listed number must get a
// text, and 444 must also contain "$z".
TEST(FrenchTableBuild, SetsFrenchAndFillsTheAddedHelpTexts) {
  MessageTable table;
  table.language = kDutch;
  ChargerTaal(table);
  EXPECT_EQ(table.language, kFrench);
  for (int n : {287, 433, 443, 444, 1192, 1260, 1261}) EXPECT_FALSE(table(n).empty()) << "message " << n;
  EXPECT_NE(table(444).find("$z"), std::string::npos);
}

// A number given twice would silently lose one of its texts; a number
// outside the table would be dropped.
TEST(FrenchTableBuild, EveryNumberHasOneTextInsideTheTable) {
  // seen collects numbers across both lists, so a number in frenchTexts that appears again in
  // frenchTextsAdded counts as given twice.
  std::set<int> seen;
  for (auto texts : {frenchTexts(), frenchTextsAdded()}) {
    for (const auto& row : texts) {
      // Valid numbers run from 1 to kMessageCount inclusive.
      EXPECT_TRUE(row.number >= 1 && row.number <= kMessageCount) << row.number;
      EXPECT_TRUE(seen.insert(row.number).second) << "message " << row.number << " given twice";
      EXPECT_NE(row.number, 147) << "147 is built from the menu captions it names";
    }
  }
}

// Line breaks are CR LF everywhere; a bare LF would show as a box or be
// lost when the text goes to a language file.
TEST(FrenchTableBuild, LineBreaksAreAlwaysCrLf) {
  MessageTable table;
  ChargerTaal(table);
  // Walks every message; each LF must follow a CR and each CR must be followed by an LF, so a CR
  // at the very end of a text also fails.
  for (int n = 1; n <= kMessageCount; ++n) {
    const std::string& text = table(n);
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') {
        // The check i > 0 keeps an LF at position 0 from reading before the string.
        ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "message " << n;
      }
      if (text[i] == '\r') {
        ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "message " << n;
      }
    }
  }
}

// lines joins the texts of the given numbers with CR LF between them: text 149 ends in ", " and is
// followed by "\r\n" and then text 150.
TEST(MessageTableLines, JoinsWithCrLfAndIgnoresBadNumbers) {
  MessageTable table;
  ChargerTaal(table);
  EXPECT_EQ(table.lines({149, 150}),
            "Pour jouer une chanson se trouvant sur le disque dur, \r\n"
            "cliquez sur le menu Fichier (en haut, à gauche");
  // Number 0 is below the range and reads as empty.
  EXPECT_EQ(table(0), "");
  // at() hands back a writable slot for kMessageCount + 1, yet reading that number through the
  // call operator still gives an empty string.
  table.at(kMessageCount + 1) = "lost";
  EXPECT_EQ(table(kMessageCount + 1), "");
  EXPECT_EQ(table(kMessageCount), "");
}

}  // namespace
}  // namespace lyravo::i18n
