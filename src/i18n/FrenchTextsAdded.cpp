// French texts written for message numbers that had no text yet but that a
// screen needs. Add new rows here, in number order, under a comment naming
// the screen or module that shows them, rather than in FrenchTexts.cpp: a
// test checks that no number is given a text twice. Keep Dutch and English
// in step in data/lang/source/ (nl.txt, en.txt) and regenerate the language
// files with tools/make-language-files.
#include "i18n/FrenchTexts.h"

namespace lyravo::i18n {
namespace {

constexpr NumberedText kAdded[] = {
    // Opening a song that has no saved interpretation (shown titled 310).
    {287,
     "Aucune interprétation antérieure n'existe pour cette chanson.\r\n"
     "\r\n"
     "La chanson sera jouée avec ses propres réglages. Vous pouvez changer le "
     "tempo, le mode, la transposition, les vélocités et les instruments avec "
     "les boutons de droite, puis enregistrer votre interprétation avec le "
     "bouton Enregistrer.\r\n"
     "\r\n"
     "Pour jouer : barre d'espace ou pédale."},
    // Interpretations: a file that could not be read whole (shown titled
    // 310), and the "?" help of the choice dialogue: its title and the five
    // parts that explain the summary lines.
    {288,
     "Cette interprétation est endommagée ou incomplète. Les réglages lus "
     "jusqu'à l'endroit abîmé sont appliqués ; enregistrez à nouveau votre "
     "interprétation pour la réparer."},
    {289, "Explication des réglages affichés en bas d'écran"},
    {290,
     "SynthAccpt = le synthétiseur qui joue l'accompagnement.\r\n"
     "SynthMld = le synthétiseur qui joue la mélodie.\r\n"
     "Latence = le retard en millisecondes entre les deux synthétiseurs, que "
     "Lyravo compense. Il dépend de l'ordinateur et des synthétiseurs : "
     "réglez-le avec le menu Synthe."},
    {291,
     "Ritardando=oui : l'interprétation contient des tempos locaux "
     "(ritardandos, accelerandos) faits avec l'éditeur de tempo.\r\n"
     "Les passages Long (points d'orgue) placés avec F7, les signaux du chef "
     "et le temps d'avance de ces signaux (TempsReaction=) sont gardés aussi."},
    {292,
     "VeloDuoMinMax= : la vélocité la plus douce et la plus forte de la "
     "mélodie en mode Duo.\r\n"
     "VeloAccptMinMax= : la même chose pour l'accompagnement ; le nombre "
     "après k vaut pour les fichiers MIDI.\r\n"
     "L'écart de vélocité entre la mélodie et l'accompagnement est gardé aussi."},
    {293,
     "Tempo= : le tempo général ; le tempo d'origine est 120. Il peut aller de "
     "30 à 240.\r\n"
     "Transpo= : la transposition en demi-tons, de -7 à 7. Le ton de "
     "l'instrument solo est gardé aussi."},
    {294,
     "Pédale forte active : l'interprétation contient des durées de pédale "
     "forte.\r\n"
     "Les instruments (Program Change), le Main Volume de chaque canal et le "
     "pitch sont gardés avec l'interprétation.\r\n"
     "Partition = : le nom des pages de la partition ; / quand il n'y en a pas."},
    // Help menu: what to check when the space bar brings no sound.
    {433,
     "Si rien ne se fait entendre quand vous poussez sur la barre d'espace, "
     "vérifiez d'abord les haut-parleurs : ouvrez l'explorateur de fichiers et "
     "faites jouer un fichier son (par exemple un fichier *.wav ou *.mp3). Si "
     "vous ne l'entendez pas, le problème vient des haut-parleurs ou de la carte "
     "son, et non de Lyravo.\r\n"
     "\r\n"
     "Les chansons que Lyravo joue sont des fichiers *.q@n. Elles se trouvent "
     "dans un dossier du disque dur que vous choisissez vous-même : retenez bien "
     "ce dossier, car c'est là que vous irez les chercher avec le menu "
     "Fichier/Ouvrir."},
    // Help menu: the score display.
    {443,
     "Pendant que la musique joue, Lyravo affiche les pages de la partition "
     "deux systèmes de portées à la fois. Une barre rouge marque le système "
     "en train d'être joué ; quand la musique passe au système suivant, "
     "l'affichage suit tout seul, de sorte que vous avez toujours sous les yeux "
     "ce qui est joué et ce qui vient ensuite.\r\n"
     "\r\n"
     "Les pages de la partition sont des images (*.bmp ou *.jpg) obtenues en "
     "scannant la partition en papier. Un fichier *.sco, fabriqué avec "
     "Gromelin, indique pour chaque page où se trouvent les systèmes et à "
     "quelles mesures ils correspondent. Placez les images et le fichier *.sco "
     "dans le même répertoire que le fichier *.q@n de la chanson."},
    // Help menu: naming the page pictures of a score.
    {444,
     "Les images des pages de la partition portent le nom du fichier de la "
     "chanson, suivi de $z, du numéro de la page et de l'extension de "
     "l'image.\r\n"
     "Par exemple, pour la chanson Ave Maria.q@n : Ave Maria$z1.jpg, "
     "Ave Maria$z2.jpg, ...\r\n"
     "\r\n"
     "Si vous voulez ajouter autre chose au nom (par exemple la tonalité), "
     "placez-le entre ces caractères et le point de l'extension : "
     "Ave Maria$z1 Fa majeur.jpg"},
    // Score display: a description that cannot be read whole, and a page
    // that is no picture; the path follows each text.
    {459,
     "Ce fichier de partition est endommagé ou incomplet ; la chanson sera "
     "jouée sans partition :\r\n"},
    {460,
     "Cette page de la partition n'est pas une image lisible ; la chanson sera "
     "jouée sans partition :\r\n"},
    // Opening a song whose play order repeats it far past any real song
    // (titled 69); the export refusing to write over the song that is open,
    // and a performance that never ends (both after 957).
    {870,
     "Cette chanson ne peut pas être ouverte : jouée avec ses reprises, elle "
     "serait bien plus longue que toute chanson réelle. Le fichier est sans "
     "doute endommagé."},
    {871, "Ce fichier est la chanson ouverte : choisissez un autre nom pour l'exportation."},
    {872,
     "L'interprétation ne se termine pas : la chanson durerait plus de 24 "
     "heures. Aucun fichier n'a été écrit."},
    // File, Export: a performance in which no staff sounds (shown titled 951).
    {949,
     "Aucune note n'est jouée : rien n'est exporté. Choisissez un instrument "
     "pour les portées à entendre (menu Synthe) ou rendez-les sonores (bouton "
     "Program Change)."},
    // File menu: the export of the performance and the MIDI pedal dialog.
    {950, "Exporter…"},
    {951, "Exporter l'interprétation"},
    {952, "Fichier MIDI (*.mid)"},
    {953, "Son WAV (*.wav)"},
    {954, "Exportation en cours…"},
    {955, "Annuler"},
    {956, "Ouvrez d'abord une chanson."},
    {957, "L'exportation a échoué :"},
    {958, "Choisissez un nom de fichier qui se termine par .mid ou .wav."},
    {959, "Pédale MIDI…"},
    {960, "Entrée MIDI :"},
    {961, "Aucune"},
    {962, "Contrôleur (enfoncé à partir de 64) :"},
    {963, "N'importe quelle note"},
    {964, "L'entrée MIDI de la pédale a disparu :"},
    {965, "Le clavier et la souris continuent à fonctionner."},
    {966, "Impossible d'ouvrir l'entrée MIDI :"},
    {967, "Pédale MIDI"},
    // Start of play: a MIDI device chosen in the synthesizer set-up is gone
    // (a keyboard unplugged); followed by the device's entry, titled 310.
    {981, "Ce périphérique MIDI n'est plus disponible :"},
    {982, "Les notes sont jouées par le synthétiseur intégré. Rebranchez l'appareil ou choisissez-en un autre dans le menu Synthé."},
    // Automatic sustain pedal: prompt for the strokes per measure.
    // Opening a MIDI file that cannot be played (titled 310, followed by
    // the file's name).
    {641,
     "Ce fichier MIDI est de format 2 (des morceaux indépendants l'un de "
     "l'autre) : Lyravo ne lit que les fichiers MIDI de format 0 et 1."},
    {642, "Ce fichier n'est pas un fichier MIDI."},
    {643, "Ce fichier MIDI ne peut pas être lu."},
    {644,
     "Ce fichier MIDI est endommagé : Lyravo jouera ce qu'il a pu en lire, "
     "mais il se peut que des notes manquent."},
    // Opening a MusicXML score that cannot be played (titled 310, followed
    // by the file's name and what was wrong).
    {645, "Cette partition MusicXML ne peut pas être lue."},
    {646,
     "Cette partition MusicXML est écrite mesure par mesure (timewise) : "
     "Lyravo ne lit que les partitions écrites partie par partie (partwise)."},
    // F3/F4 on the pedal marks: the duration number of the mark shown,
    // followed by that number.
    {1120, "Numéro de durée = "},
    // Play in the "Audio" mode: the song's recording cannot be played (shown
    // titled 1084, followed by the file's path).
    // The organ menu's pseudo-pedal item: how the pseudo-pedal is set, and
    // whether it is in force for the song in hand (shown after 1132).
    {1133,
     "La pseudo-pédale fait partie des interprétations : elle est en service "
     "quand vous appliquez une interprétation qui la contient (la lettre "
     "choisie à l'ouverture de la chanson ou avec le bouton Par défaut), et elle "
     "est enregistrée avec l'interprétation (bouton Enregistrer). Ce menu ne "
     "fait que l'expliquer ; la coche montre si elle est en service."},
    {1134, "Pour cette chanson, la pseudo-pédale est en service."},
    {1135, "Pour cette chanson, la pseudo-pédale n'est pas en service."},
    {1146,
     "L'enregistrement audio de cette chanson est introuvable ou n'est pas un "
     "fichier *.wav. La chanson est jouée sans lui, la mélodie sur le "
     "synthétiseur :"},
    // Play in the "Audio" mode on a machine with no sound output (titled
    // 1084, said once in a run).
    {1147,
     "Cet ordinateur n'a aucune sortie son (aucun serveur de son ne "
     "fonctionne) : l'enregistrement audio ne peut pas être entendu. La "
     "chanson est jouée sans lui, la mélodie sur le synthétiseur."},
    {1192,
     "Combien de coups de pédale forte par mesure ?\r\n"
     "(La pédale reste toujours enfoncée au moins une seconde environ.)"},
    // Opening a MIDI file: the question of the musician's part, what the
    // choice changes, the line that keeps every part as accompaniment, and
    // the word after a part's number of notes.
    {1207, "Quelle partie jouez-vous ou chantez-vous ?"},
    {1208,
     "Les notes de la partie choisie deviennent la mélodie : les modes de jeu "
     "(accompagnement seul, mélodie seule, les deux), la latence, le note à "
     "note et les claviers la traitent comme la mélodie d'une chanson.\r\n"
     "« aucune » garde toutes les parties en accompagnement. Annuler garde la "
     "partie proposée."},
    {1209, "aucune (tout en accompagnement)"},
    {1210, "notes"},
    // Upright piano: prompt and title of the manual correction value, which
    // must stay below the value of the Séparer_notes menu.
    {1260,
     "Tapez la valeur de correction pour le piano droit (de 1 à 70).\r\n"
     "Elle doit être inférieure à la valeur du menu Séparer_notes."},
    {1261, "Piano droit : correction manuelle"},
    // Menu captions that had none of their own in the table, so that they
    // follow the interface language: the piano menu's pedal help and pedal
    // restoring, the organ menu's pseudo-pedal.
    {1285, "Aide_Pédale"},
    {1286, "Rétablir_Pédales"},
    {1287, "Pseudo_pédale"},
    // The play mode that follows the soloist, and the soloist's MIDI input.
    {1136, "Suivre le soliste"},
    {1137, "Entrée MIDI du soliste…"},
    {1138, "Entrée MIDI du soliste"},
    {1139,
     "Rien n'écoute le soliste : choisissez son entrée MIDI ou son microphone dans le menu Fichier, « Entrée MIDI "
     "du soliste » ou « Microphone du soliste »."},
    {1140, "L'entrée MIDI du soliste a disparu :"},
    {1141, "Aucune entrée MIDI n'est branchée."},
    {1142, "Suivre = l'accompagnement suit le soliste (entrée MIDI ou micro : menu Fichier)"},
    // The soloist heard through a microphone.
    {1276, "Microphone du soliste…"},
    {1277, "Microphone du soliste"},
    {1278, "Aucun microphone n'est branché."},
    {1279, "Impossible d'ouvrir le microphone :"},
    {1282, "Le microphone du soliste a disparu :"},
    {1283, "aucun (le soliste joue sur l'entrée MIDI)"},
    // The tempo the soloist took, kept as local tempos, and the octave slips
    // the follower may allow.
    {1036, "Garder le tempo du soliste"},
    {1037, "Suivre le soliste à l'octave près"},
    {1038,
     "Le tempo du soliste est gardé comme tempos locaux de l'interprétation. Enregistrez l'interprétation pour le "
     "conserver."},
    {1039, "Aucun tempo à garder : jouez d'abord le morceau en mode « Suivre »."},
    // The score of a MusicXML file, engraved by LilyPond when it is installed.
    {1030, "Pas de partition à l'écran : installez LilyPond (par ex. sudo apt install lilypond) et rouvrez le fichier."},
    {1031, "La partition n'a pas pu être gravée : "},
    // The verse sung, when the words of the musician's part have several.
    {1032, "Quel couplet chantez-vous ? Son numéro, ou 0 : chaque reprise son couplet."},
    {1033, "Couplet"},
};

}  // namespace

std::span<const NumberedText> frenchTextsAdded() { return kAdded; }

}  // namespace lyravo::i18n
