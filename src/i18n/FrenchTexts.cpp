// The French texts of the interface, at their message numbers. A line break
// inside a text is CR LF; blanks at either end of a text are part of it (the
// screens join texts and rely on them).
#include "i18n/FrenchTexts.h"

namespace lyravo::i18n {
namespace {

// Each entry pairs a message number with its text, and the entries are listed in ascending order
// of number with gaps (numbers such as 4, 5 or 7 have no entry here). Several texts appear under
// more than one number (for example 9 and 19, 64 and 212, 141 and 256). Each of these is a
// separate entry, so changing one leaves the others as they are. A doubled backslash in a literal
// stands for one backslash, as in entry 1016. The accented letters are stored in the compiler's
// encoding for narrow string literals. The array's length comes from the number of initializers,
// so adding or removing an entry needs no other change here.
constexpr NumberedText kTexts[] = {
    {1, "Long "},
    {2, "Vélocité en Duo    "},
    {3, "Vélocité en Accpt    "},
    {6, "&Annuler"},
    {9, "Accpt"},
    {11, "sélectionné (*)"},
    {17, "A&ide"},
    {19, "Accpt"},
    {20, "Duo"},
    {21, "Mélodie"},
    {22, "Mélodie + Accpt sur Canal 1"},
    {23, "Accpt sur Canal 1 - Mélodie sur Canal 2"},
    {24, "Choix du mode d'exécution du morceau"},
    {25, "Choisissez en cliquant, en tapant Haut/Bas ou en tapant +/-"},
    {26, "Choix du mode d'exécution : Aide"},
    {27, "Pour faire jouer un canal sur un instrument,"},
    {28, "choisissez le bouton Program Change"},
    {29, "après avoir quitté le présent réglage."},
    {30, "Accpt      = Accompagnement seul"},
    {31, "Duo         = Mélodie et Accompagnement"},
    {32,
     "Mélodie = Mélodie seule\r\n"
     "\r\n"
     "F = réglages faits dans bouton Program Change avec Ctrl + F"},
    {33, "Note par Note"},
    {34, "Fe&rmer"},
    {35, "&Imprimer"},
    {36, "Utilisez le cadre ci-dessous pour naviguer dans Note/Note."},
    {37, "Play = écouter Note/Note.           Transposition = "},
    {38, "Touche F12 = permet de poser $ devant la note sélectionnée"},
    {39, "Cette note se distinguera par le Chef d'Orchestre."},
    {40, "Classer par &Titre"},
    {41, "Classer par &Compositeur"},
    {42, "Titre"},
    {43, "Auteur"},
    {44, "Choix d'une chanson : Aide"},
    {45, "Pour vous déplacer dans les colonnes, tapez les touches Haut/Bas et +/- "},
    {46, "ou cliquez dans une des deux listes. Vous pouvez "},
    {47, "aussi taper à plusieurs reprises la première lettre de l'item recherché."},
    {48, "Les boutons au-dessus des listes permettent de changer de colonne."},
    {49, "Terminez par OK. Cliquez sur Fermer pour choisir un autre répertoire."},
    {50, "Ton enregistré : "},
    {51,
     "Pour modifier la valeur, cliquez sur les flèches\r\n"
     "ou tapez +/-"},
    {52, "Choix du tempo général"},
    {53, "Choix du tempo : Aide"},
    {54, "Le tempo permet de jouer la musique plus vite "},
    {55, "    ou plus lentement."},
    {56, "Sa valeur par défaut est 120."},
    {57, "Son échelle s'étend de 30 (lent) à 240 (rapide)."},
    {58, "Accelerando et Ritardando"},
    {59, "Déplacer curseur=gauche/droite/PgUp/PgDn - 'a' à 'z'=si Play, repérage en"},
    {60, "écoutant - F2(+Maj)=Tempo suivant(précédent) - F3(+Maj)=Mesure suivante"},
    {61,
     "(précédente) - F4=basculer tempo constant/variable -F4+Maj=Delete tempo\r\n"
     "F7=poser/effacer LONG - F8(+Maj)=Avancer(reculer) TEMPO\r\n"
     "F11(+Maj)=LONG suivant(précédent) - F12=(+Maj)=Avancer(reculer) LONG"},
    {62, "                         Tapez la valeur du tempo local :"},
    {63, "                         + Enter     (corrigez=RetourArrière)"},
    {64, "Phrase = "},
    {65, "Mesure = "},
    {66, "Les chansons sont introuvables dans le dossier    "},
    {67, "Cliquez à nouveau sur le menu Fichier"},
    {69, "Choix d'une Chanson"},
    {73,
     "Veuillez SELECTIONNER dans la liste.\r\n"
     "Si vous avez tapé une recherche, \r\n"
     "tapez sur la touche BAS"},
    {74, "Chanson introuvable ou invalide"},
    {75,
     "Cliquez ou tapez Haut/Bas ou tapez +/-\r\n"
     "Choisissez un instrument pour "},
    {77, "Numéro de l'instrument"},
    {79, "Cliquez sur un instrument ou tapez son numéro en (*)"},
    {80, "Choisissez un canal (seuls ceux disponibles sont affichés)"},
    {81, "Tapez OK pour faire jouer cet Instrument sur ce Canal"},
    {82,
     "Eventuellement recommencez pour une autre combinaison\r\n"
     "\r\n"
     "Mémoriser votre combinaison favorite : tapez Ctrl + F \r\n"
     "Pour rappeler votre combinaison favorite : tapez F"},
    {83, "Pour quitter, cliquez Fermer"},
    {84, "Choix du Program Change"},
    {85, "Choix du Program Change : Aide"},
    {88, "Tessit&ure"},
    {89, "&Mode"},
    {90, "Choix du tempo général ou du tempo de zone"},
    {91, "Choix du tempo : Aide"},
    {92, "Tempo Général"},
    {93, "Tempo = jouer plus vite ou plus lentement."},
    {94, "Tempo général = valable pour tout le Song"},
    {95, "Tempo de zone = ralentis, accelerando et ritardando "},
    {96, "Note haute, note basse , armatures rencontrées"},
    {97, "Transposer tout 1/2 ton Haut"},
    {98, "Transposer tout 1/2 ton Bas"},
    {99, "Affichage du bloc Tessiture : Aide"},
    {100,
     "2/7 notes hors du clavier = 2 notes sont hors clavier mais sont jouées 7 fois "
     "au total."},
    {101, "Piano_droit"},
    {102, "La5 correspond à 440 Hz (Hertz)"},
    {103,
     "Les lignes suivantes sont les armatures (nombre de dièses ou de bémols à la "
     "clef) rencontrées."},
    {104, "2b = deux bémols à la clef      -       3#   = trois dièses à la clef"},
    {105, "Transposition"},
    {106, "Ton instrument solo"},
    {107, "Valeur de la transposition"},
    {108, "Transposition : Aide"},
    {109, "L'option Transposition permet de jouer le morceau plus haut "},
    {110, "ou plus bas par demi-tons."},
    {111, "Pour indiquer à l'ordinateur le Ton de l'instrument solo, "},
    {112, "jouez un Do sur votre instrument et choisissez une valeur "},
    {113, "de transposition jusqu'au moment vous entendez la même note "},
    {114, "sur l'instrument solo et au piano. (voir ReadQenF.txt)"},
    {115, "Vélocité et dynamique"},
    {116, "Vélocité et dynamique : aide"},
    {117, "Sélectionnez le Slider concerné avec Tab et Tab + MAj"},
    {118, "ou avec la souris."},
    {119, "Réglez les valeurs avec les boutons flèches Gauche/Droite,"},
    {120, "ou avec PgUp et PgDn, ou en glissant le curseur avec la souris"},
    {121, "Faites le réglage pour le mode Duo + OK, puis pour le mode "},
    {122, "Accompagnement seul + OK. Terminez par Fermer. "},
    {123, "Ecart Vélocité Mld-Accpt"},
    {124, "Aller vers ... numéro de phrase musicale"},
    {125, "Choisissez en cliquant ou en tapant +/-"},
    {126, "Indiquez le numéro de phrase de destination"},
    {127, "Accl/Rit : touche F9"},
    {128,
     "Canal                                                            Volume de "
     "sortie"},
    {129, "Permet de régler le volume de sortie de l'instrument que"},
    {130, "vous entendrez. Choisissez le canal où se trouve cet"},
    {131, "instrument et son volume, et tapez OK. "},
    {132, "Répétez ce réglage pour chaque canal, et quitter"},
    {133, "en cliquant sur Fermer. Les valeurs vont de 127 à 1."},
    {134, "Le nombre de canaux indiqués dépend du mode d'exécution."},
    {135, "Choix du Main Volume"},
    {136, "Choix du Main Volume : Aide"},
    {137, "Arrêt = Barre d'espace UNIQUEMENT"},
    {138, "Arrêt = barre d'espace uniquement"},
    {139, "Pédale = stationaire  "},
    {140, "Play = Barre d'espace ou Pédale"},
    {141, "&Play"},
    {142, "Arrêt = Barre d'espace ou Pédale"},
    {143, "(ou F1) Début de chanson"},
    {144, "Phrase précédente"},
    {145, "(ou F5) Phrase suivante"},
    {146, "(ou F9) Phrase #"},
    {148, "Réglage accompli"},
    {149, "Pour jouer une chanson se trouvant sur le disque dur, "},
    {150, "cliquez sur le menu Fichier (en haut, à gauche"},
    {151, "sur l'écran). Ensuite, cliquez sur le menu Ouvrir."},
    {154, "Ton instrument solo = "},
    {155, "Indiquez le numéro de mesure de destination"},
    {156, "Note par Note : touche F7+Maj"},
    {157,
     "Flash voisin trop rapproché.\r\n"
     "Renoncez à votre tentative ou \r\n"
     "diminuez le Temps de Réaction \r\n"
     "(Bouton Note/Note, puis touche F11)"},
    {158, "La chanson se trouve dans : "},
    {159, "Choisissez le lecteur (par exemple C:)   (partie gauche ci-dessous) "},
    {160,
     "et choisissez le répertoire où se trouve la chanson  (partie droite ci-dessous) "
     "(normalement un sous-dossier de Mes documents ou de Ma musique)"},
    {162, "Pour ouvrir un répertoire, double cliquez dessus."},
    {165,
     "Vous pouvez aussi choisir un répertoire, avec flèche haut/bas \r\n"
     "et l'ouvrir avec flèche droite."},
    {166, "Cliquez et on vous répondra"},
    {167, "Cliquez et on ne vous répondra pas"},
    {168, "Vélocité Max Accpt = "},
    {169, "Vélocité Min Accpt= "},
    {170, "Ton de l'instrument solo : "},
    {171, "Vélocité Max Mld = "},
    {172, "Vélocité Min Mld = "},
    {173, "Ecart Vélocité Mld-Accpt = "},
    {178, "|  5  = début de la 5ième mesure"},
    {180, "////  12 = début de la 12ième phrase"},
    {181, "                  musicale"},
    {182, "Touche Fx = item suivant"},
    {183, "Touche Fx + Maj = item précédent"},
    {184, "Touche F2 = | "},
    {185, "Touche F3 = Long"},
    {186, "Touche F4 = Mesure"},
    {187,
     "Touche F6 = Armature\r\n"
     "Touche i = information"},
    {188, "Touche F7 = Nombre de notes répétées"},
    {189, "Actuellement : "},
    {190, "Touche F7 + Maj = n ième |"},
    {191, "Touche F8 = basculer autoskip/bipedal"},
    {192, "Touche F11(+Maj)=temps de réaction=  "},
    {193, "   ms    (entre 50 et 600 ms)"},
    {194, "Touche F12 = écrire $"},
    {195,
     "              F12 à nouveau = effacer $\r\n"
     "Touche F9 (+Maj) = $ suivant (précédent)"},
    {196, "Note mélodie la plus basse : "},
    {197, "Note mélodie la plus haute : "},
    {198, "Armature : "},
    {199, "Transposition = "},
    {200, "Enregistrement des modifications"},
    {201, "Vous avez modifié des paramètres de la chanson."},
    {202, "Voulez-vous enregistrer ces modifications ?"},
    {203, "# ...  =  numéro ..."},
    {204, "Au curseur : "},
    {205, "Tempo constant"},
    {206, "Tempo variable"},
    {207, "Durée"},
    {208, "Note mélodie"},
    {209, "Début phrase musicale"},
    {210, "Barre de mesure"},
    {211, "Tempo local = "},
    {212, "Phrase = "},
    {213, "Mesure = "},
    {214, "F6=repérage suivant"},
    {215, "en écoutant"},
    {216, "F6+Maj=repérage "},
    {217, "précédent en écoutant"},
    {218, "ESC=effacer tout repérage"},
    {219, "'a' à 'z'=effacer"},
    {220, "un seul repérage"},
    {221, "Chef d'Orchestre"},
    {222, "Long"},
    {223,
     "Passage long ou point d'orgue.\r\n"
     "Poussez barre d'espace ou bouton droit de la souris\r\n"
     "pour continuer à la fin de la pause"},
    {224, "Long Autoskip Début"},
    {225, "Long Bipedal Début"},
    {226, "Long Autoskip Fin"},
    {227, "Long Bipedal Fin"},
    {228, "Phrase 1"},
    {229, "Main &Volume"},
    {230, "&Stop"},
    {231, "Phrase "},
    {232, "Do = C"},
    {233, "Do# = C#"},
    {234, "Re = D"},
    {235, "Re# = D#"},
    {236, "Mi = E"},
    {237, "Fa = F"},
    {238, "Fa# = F#"},
    {239, "Sol = G"},
    {240, "Si = B"},
    {241, "La# = A#"},
    {242, "La = A"},
    {243, "Sol# = G#"},
    {244, "End"},
    {245, "Ouvrir *.q@n   *.mid"},
    {246, "Enregistre&r"},
    {248, "&Quitter"},
    {249, "&Synthe"},
    {250, "&Fichier"},
    {251, "Par &défaut"},
    {252, " notes répétées"},
    {253, "&Mode"},
    {254, "N&ote/Note"},
    {255, "&OK"},
    {256, "&Play"},
    {257, "Program C&hange"},
    {258, "&Tempo"},
    {259, "Pit&ch"},
    {260, "Tr&ansposer"},
    {263, "Vélocité D&ynamique"},
    {264, "&Goto"},
    {265, "Main &Volume"},
    {266, "Action"},
    {267, "Situation"},
    {268,
     "Interrompre\r\n"
     "l'i&mpression"},
    {269,
     "Si vous vous posez des questions, commencez par lire\r\n"
     "les inscriptions sur l'écran.\r\n"
     "\r\n"
     "Si vous voulez une explication détaillée de l'ensemble\r\n"
     "du programme, consultez dans un Traitement de texte \r\n"
     "le fichier ReadQenF.doc. \r\n"
     "Vous pouvez ouvrir simultanément Lyravo et le Traitement de texte\r\n"
     "et étudiez ce mode d'emploi en ayant les boutons devant vous.\r\n"
     "\r\n"
     "La façon la plus intuitive pour apprendre Lyravo est de\r\n"
     "pousser sur tous les boutons pour en voir le fonctionnement \r\n"
     "et l'effet qu'ils produisent dans votre musique. N'enregistrez\r\n"
     "pas ces modifications apportées un peu au hasard."},
    {270, "Choix du Synthé / interface Midi"},
    {271, "Interface Midi-USB ACCOMPAGNEMENT = Canal 1"},
    {272, "Poule Barbu d'Uccle mille-fleurs"},
    {273, "Coq Barbu d'Uccle mille-fleurs"},
    {274, "Poule Barbu d'Uccle porcelaine"},
    {276, "Barbu d'Uccle : les chanteurs apprécient aussi Lyravo"},
    {277, "Mise en mémoire de votre interprétation"},
    {278,
     "Aucune interprétation n'est encore\r\n"
     "enregistrée. Si vous enregistrez\r\n"
     "maintenant, votre interprétation\r\n"
     "portera l'indice  'a'"},
    {279,
     "Votre interprétation sera\r\n"
     "ajoutée à la liste et\r\n"
     "portera l'indice "},
    {280, "Nouvel indice"},
    {281,
     "Ecraser un indice\r\n"
     "(une interprétation) existant"},
    {282,
     "Sélectionnez un indice dans la\r\n"
     "liste et cliquez sur OK"},
    {283,
     "Le nombre MAXIMUM d'interprétations\r\n"
     "est atteint. Pour enregistrer, choisissez\r\n"
     "un indice dans la liste et\r\n"
     "cliquez OK. L'interprétation choisie\r\n"
     "sera remplacée par votre \r\n"
     "interprétation  actuelle"},
    {284, "Enregistrement de votre dernière interprétation"},
    {285, "Choix d'une interprétation antérieure"},
    {286,
     "Pour reprendre les valeurs sans interprétation,\r\n"
     "(= par défaut), cliquez 'Par Défaut'\r\n"
     "Autrement, sélectionnez un indice\r\n"
     "dans la liste. Il s'agit d'une interprétation\r\n"
     "antérieure que vous avez donnée de la\r\n"
     "chanson (titre en bas d'écran).\r\n"
     "Ensuite, cliquez sur OK pour que la chanson\r\n"
     "soit jouée de la même façon."},
    {299, "&Effacer une chanson"},
    {307,
     "Périphérique NON disponible\r\n"
     "Placez une disquette en A:"},
    {309,
     "Chef d'Orchestre dans passage Long : interdit !!\r\n"
     "Jouez ce passage long avec la pédale."},
    {310, "Lyravo"},
    {312, "Durée dans"},
    {313, "passage long"},
    {314, "&Afficher les Fichiers"},
    {315, "Par &Défaut"},
    {319, "Actuellement: Notes répétées = "},
    {321, "Flasch au début de la chanson : interdit !"},
    {327, "Long User Autoskip 1"},
    {328, "Long User Bipedal 1"},
    {329, "Long User Autoskip 2"},
    {330, "Long User Bipedal 2"},
    {331,
     "  Tempo\r\n"
     "   général"},
    {332, "Mode = "},
    {334, "Chef d'Orchestre trop proche."},
    {341, "  : Aide"},
    {356, "Veuillez installer une imprimante"},
    {370,
     "Tessiture = Pour voir l'étendue de la mélodie, monter ou descendre d'un "
     "demi-ton à la fois, et voir les armatures correspondantes."},
    {371, "&Diapason"},
    {372, "Pitch : Aide"},
    {380, "Pas de note de mélodie"},
    {381, "Nous n'avons trouvé aucune sortie Midi Out"},
    {382, "Carte son ??"},
    {383, "Supprimer"},
    {384, "Etes-vous certain de supprimer l'interprétation "},
    {385, "Poule Barbu d'Uccle caillouté noir"},
    {387, "Barbu d'Uccle "},
    {391, "Charger_RAM"},
    {395,
     "% RAM chargés\r\n"
     "Interrompre avec barre d'espace"},
    {396,
     "Chargement préable de la RAM\r\n"
     "après ouverture de la chanson \r\n"
     "(pour annuler : cliquez menu "},
    {400, "TempsReaction="},
    {415,
     "Cliquer sur le bouton 'Tempo', puis 'Accelerando et Ritardando permet de donner "
     "une interprétation personnelle à un morceau de musique.Les traits en bas "
     "d'écran représentent chacun une durée existant dans votre fichier *.q@n. Si un "
     "trait est rouge, c'est que cette durée contient une note de mélodie, mais elle "
     "peut aussi contenir des notes d'accompagnement. Si le trait est bleu, il n'y a "
     "pas de note de mélodie dans la durée."},
    {416,
     "Déplacez le curseur comme indiqué dans l'Aide, par exemple avec le bouton "
     "'flèche vers la droite'. Tapez 90 sur le clavier numérique, puis Enter\r\n"
     "Ecoutez ce que cela donne en poussant sur la barre d'espace. Vous constaterez "
     "que la musique est jouée plus lentement à partir du point où vous avez tapé 90. "
     "Arrêtez la musique avec la barre d'espace. La ligne horizontale bleue au milieu "
     "de l'écran représente le tempo. Le tempo normal (par défaut) est 120. S'il est "
     "plus élevé, la musique va plus vite.Placez-vous au début de la chanson en "
     "tapant F1. Tapez F2. Placez le curseur un dizaine de durées plus loin. Tapez "
     "120 + Enter.Placez le curseur dans la partie où le tempo est 90 et tapez F4. "
     "Ecoutez l'effet que cela donne. Après avoir rencontré un brusque changement de "
     "tempo (plus lent), on revient graduellement au tempo normal par un accelerando."},
    {417,
     "Pour faire un ralenti à partir d'un tempo de 120, tapez 120 + Enter au début du "
     "ralenti. En fin de ralenti, tapez une valeur comme par exemple 70 + Enter. Sur "
     "la durée qui suit cet endroit, tapez 120. Placez le curseur dans le ralenti et "
     "tapez F4. Et vous obtenez le ralenti. Lorsque vous écoutez la musique, il se "
     "peut que vous trouviez que le ralenti commence un peu trop tôt ou un peu trop "
     "tard. Le bouton F8 permet de déplacer d'une durée à la fois ce point en avant "
     "ou en arrière."},
    {418,
     "F8 ne fonctionne que si vous êtes à un endroit où vous avez tapé une valeur de "
     "tempo. Pour être certain que vous êtes sur cet endroit, utilisez F2 et F2 + "
     "Majuscule.Pour trouver facilement, de façon vivante, les endroits où placer un "
     "ralenti, vous pouvez jouer le morceau et lorsque vous arrivez en début ou en "
     "fin de cette zone, vous tapez une lettre comprise entre 'a' et 'z' sur le "
     "clavier de l'ordinateur. Un trait mauve marque ces endroits. Ensuite, lorsque "
     "la musique s'est arrêtée, vous retrouvez facilement ces endroits en tapant F6 "
     "ou F6 + Maj. Vous pouvez alors taper en ces endroits une valeur de tempo comme "
     "fait précédemment.Pour obtenir un bon résultat, il faudra procéder par essais "
     "successifs. "},
    {419,
     "Une autre possibilité offerte par l'écran des tempos locaux est de poser un "
     "passage long. Si par exemple, vous avez une note qu'il faut tenir ad libitum "
     "(donc un point d'orgue), jouez le morceau, et lorsque vous entendez cette note, "
     "poussez sur un caractère compris entre 'a' et 'z' . Vous avez marqué l'écran "
     "d'un trait mauve. Arrêtez la musique et replacez-vous sur ce trait avec F6 ou "
     "F6 + Maj. Tapez F7. Un ou plusieurs traits de durée (en bas d'écran) sera "
     "marqué à cet endroit. Le passage long a été posé. Jouez la musique depuis cet "
     "endroit en poussant sur la barre d'espace. Lorsque le curseur arrive dans le "
     "passage long, la musique reste en suspend, et pour qu'elle continue, il faut "
     "pousser sur la barre d'espace ou sur la pédale."},
    {420,
     "Des informations complémentaires sur ces passages longs seront fournies quand "
     "nous expliquerons le bouton Note/Note dans le fichier ReadQenF.txt fourni lors "
     "de l'installation de Lyravo. Le marquage du passage long sur les traits de "
     "durée est en rouge ou en bleu. F7 peut être utilisé alternativement pour poser "
     "ou effacer un passage long. Le tempo général peut être réglé dans cet écran des "
     "tempos locaux, ainsi que le mode (mélodie seule, accompagnement seul, les deux "
     "ensemble). Il suffit de cliquer : la valeur affichée est directement prise en "
     "compte. Pour quitter l'écran des tempos locaux, cliquez sur 'Fermer'."},
    {421, "Interface Midi-USB MELODIE = Canal 2"},
    {422,
     "En général, Lyravo est utilisé par un chanteur, un flûtiste ou un violoniste "
     "pour être accompagné par un piano. Mais si on veut découvrir un morceau, il "
     "vaut mieux jouer l'accompagnement sur un piano et la mélodie sur un autre "
     "instrument comme l'accordéon ou le hautbois. \r\n"
     "Le plus souvent, ces deux instruments se trouvent dans un même synthétiseur. \r\n"
     "\r\n"
     "Il existe aussi des synthétiseurs ne contenant qu'un instrument, comme un beau "
     "piano par exemple. Lyravo a été conçue pour pouvoir jouer la mélodie et "
     "l'accompagnement sur cet unique instrument dans un seul synthétiseur sans trop "
     "de collisions. Avec certains morceaux, cela marche très bien, avec d'autres "
     "moins.\r\n"
     "\r\n"
     "Les deux instruments peuvent aussi se trouver dans deux synthétiseurs séparés. "
     "Ces deux synthétiseurs peuvent se trouver dans un même ordinateur ou dans des "
     "ordinateurs différents."},
    {423, "Choix du ou des synthétiseurs"},
    {424,
     "Si plusieurs synthétiseurs existent dans un même ordinateur ou si les "
     "synthétiseurs se trouvent dans deux ordinateurs différents reliés par deux "
     "interfaces externes USB-MIDI, vous pourriez constater qu'ils ne jouent pas "
     "ensemble, les notes de la mélodie étant décalées par rapport aux notes de "
     "l'accompagnement. Cela provient du temps de latence qui est propre à chaque "
     "synthétiseur qui a besoin de plus ou moins de temps pour fabriquer les sons. \r\n"
     "\r\n"
     "Rappelons toutefois que Lyravo n'est pas tellement fait pour être écouté comme "
     "un Compact Disc ou un fichier mp3 mais pour accompagner un musicien avec un "
     "piano."},
    {425,
     "Après avoir choisi le ou les synthétiseurs parmi ceux qui sont disponibles dans "
     "votre ordinateur (qui peuvent également être des interfaces MIDI), cliquez sur "
     "OK. \r\n"
     "\r\n"
     "Dans l'écran 'Choix du Program Change' qui apparaît, choisissez les instruments "
     "pour les deux canaux, le canal 1 étant l'accompagnement et le canal 2 étant la "
     "mélodie en n'oubliant pas de cliquer pour chaque réglage sur OK. Terminer avec "
     "le bouton Fermer\r\n"
     "\r\n"
     "Ensuite, vous pourrez régler la latence. Une aide spécifique apparaît alors.\r\n"
     "\r\n"
     "Pour continuer, choisissez dans les listes Midi Out Device ACCOMPANIMENT et "
     "MELODY, puis cliquez sur OK dans le présent écran."},
    {431,
     "Jouer sur deux synthétiseurs a été prévu du fait que le très beau piano The "
     "Grand 3 de Steinberg ne permet à aucun autre synthétiseur de fonctionner avec "
     "lui. Donc, si on veut jouer la mélodie sur un autre instrument, il faut "
     "utiliser 2 ordinateurs reliés entre eux pas un câble MIDI joignant deux "
     "interfaces USB-MIDI : l'un, très performant, contient The Grand 3 qui joue en "
     "mode autonome, l'autre qui peut être beaucoup plus lent,contient Lyravo dans "
     "lequel on a choisi son interface USB-MIDI comme synthétiseur pour "
     "l'accompagnement et par exemple le synthétiseur générique de l'ordinateur avec "
     "Lyravo pour la mélodie."},
    {432, "Jouer en MIDI"},
    {434,
     "Pour jouer la musique, Lyravo envoie des commandes MIDI à un synthétiseur se "
     "trouvant dans l'ordinateur ou à l'extérieur de celui-ci.  \r\n"
     "\r\n"
     "Un synthétiseur ne joue pas la musique en continu comme un compact-disc ou un "
     "lecteur mp3 mais contient des échantillons de notes qui seront lus quand Lyravo "
     "le demande. \r\n"
     "\r\n"
     "Un synthétiseur peut contenir de nombreux instruments (128 en General Midi). Il "
     "existe des synthétiseurs ne contenant qu'un instrument, comme le très beau "
     "piano The Grand 3 de Steinberg, par exemple. \r\n"
     "\r\n"
     "La première chose à faire est donc de choisir un synthétiseur. Pour cela, "
     "cliquez dans Lyravo sur le menu Synthe après avoir ouvert une chanson avec le "
     "menu Fichier/Ouvrir. Deux synthétiseurs sont alors proposés : celui de "
     "l'accompagnement et celui de la mélodie. Habituellement, ils pourront être le "
     "même. "},
    {435,
     "Si on joue l'accompagnement seul, on choisira uniquement le piano. C'est ce que "
     "vous ferez quand vous voulez chanter ou jouer du violon tenu entre vos mains et "
     "être accompagné par le piano du synthétiseur. Si on veut simplement écouter la "
     "musique sans la jouer soi-même, il vaut mieux l'écouter sur 2 instruments : le "
     "piano pour l'accompagnement et un hautbois par exemple pour la mélodie.  Dans "
     "Lyravo, il suffit pour cela de cliquer sur le bouton Mode et choisir Duo, "
     "ensuite de cliquer sur le bouton Program Change pour choisir dans la liste qui "
     "apparaît le piano sur le Canal 1 (accompagnement) et le hautbois pour le Canal "
     "2 (mélodie). \r\n"
     "\r\n"
     "Lyravo utilise toujours Canal 1 pour l'accompagnement et Canal 2 pour la "
     "mélodie. Quand on choisit un instrument avec le bouton Program Change, on "
     "envoie une commande au synthétiseur lui indiquant le canal par lequel il "
     "recevra les ordres (Note On et Note Off) pour faire entendre les notes de cet "
     "instrument.  "},
    {436,
     "Le piano de Steinberg n'admet pas un autre synthétiseur dans le même "
     "ordinateur. Ce très beau piano est donc l'idéal pour jouer l'accompagnement "
     "seul, ce qui est suffisamment dans la plupart des cas. Il peut toutefois être "
     "joué par Lyravo installée sur le même ordinateur si Lyravo envoie ses ordres "
     "sur la sortie d'une interface USB-Midi externe qui est reliée à l'entrée de la "
     "même interface externe. Lyravo joue alors comme s'il se trouvait sur un autre "
     "ordinateur. Par ailleurs, Lyravo a été également conçue pour jouer la mélodie "
     "et l'accompagnement sur le même piano, en évitant autant que possible les "
     "collisions. Avec la plupart des morceaux, cela fonctionne bien, mais quand la "
     "note de mélodie est noyée dans de gros accords de l'accompagnement, elle est "
     "étouffée. "},
    {437,
     "Si on veut simplement écouter le morceau sans le jouer soi-même, il vaut mieux "
     "jouer sur deux instruments. On distinguera mieux les deux parties. \r\n"
     "Avec un seul synthétiseur, comme celui fourni avec Windows, il suffit de "
     "choisir ce sythétiseur avec le menu Synthe et de choisir les instruments avec "
     "le bouton Program Change, à droite sur l'écran. "},
    {438,
     "Quand vous avez choisit les deux synthétiseurs différents, Lyravo vous invitera "
     "à y faire correspondre un instrument. \r\n"
     "\r\n"
     "Un inconvénient de cette méthode est que des synthétiseurs différents ont des "
     "temps de latence différents. Le temps de latence est le temps nécessaire à un "
     "synthétiseur pour générer le son d'une note. Tous les instruments d'un "
     "synthétiseur ont le même temps de latence. Comme Lyravo joue des morceaux de "
     "musique enregistrés à l'avance, il suffit qu'il décale la mélodie par rapport à "
     "l'accompagnement de cette différence de latences pour que les deux jouent bien "
     "ensemble. Si les synthétiseurs sont différents, Lyravo vous invitera à trouver "
     "par essais successifs cette différence de latences quand vous aurez choisi les "
     "synthétiseurs. "},
    {439,
     "Lyravo a mis l'aide que vous venez de lire dans le Presse-Papier Windows "
     "(Clipboard), \r\n"
     "afin que vous puissiez la lire et l'imprimer dans un programme de Traitement de "
     "texte. "},
    {441,
     "Pour pouvoir jouer sur 2 instruments avec The Grand3 de Steinberg, il faut "
     "avoir deux ordinateurs, chacun avec son interface USB-Midi externe. La sortie "
     "de l'ordinateur avec Lyravo appelée Midi Out est reliée à l'entrée Midi In de "
     "l'interface connectée sur l'ordinateur avec le beau piano. La plupart d'entre "
     "nous avons actuellement un vieil ordinateur. Cela convient très bien pour y "
     "installer Lyravo. The Grand 3 de Steinberg nécessite un ordinateur performant. \r\n"
     "\r\n"
     "En cliquant sur le menu Synthe de Lyravo, on choisira pour l'accompagnement la "
     "sortie de son interface USB-Midi. Pour la mélodie, on choisira le ou un des "
     "synthétiseurs se trouvant dans l'ordinateur de Lyravo. Un synthétiseur est "
     "inclus dans le système d'exploitation Windows de l'ordinateur. Son hautbois est "
     "excellent. "},
    {442, "Afficher la partition"},
    {445, "Le fichier "},
    {446, " est introuvable"},
    {447, "Partition introuvable"},
    {448, "Cacher partition ('$')"},
    {449, "Montrer partition ('$')"},
    {450, "Apprendre un passage d'un song"},
    {451,
     "Si vous voulez vous exercer afin de jouer correctement un passage difficile "
     "d'une chanson ou sonate, vous pouvez utiliser le présent menu : Il n'y a plus "
     "aucun son, donc pas d'accompagnement. Vous n'utilisez que la partition affichée "
     "à l'écran. Quand vous poussez brièvement sur le bouton droit de la souris "
     "fonctionnant à terre comme pédale, vous avancez d'une portée.\r\n"
     "\r\n"
     " Pour reculer, appuyez sur ce bouton pendant 2 secondes. Lorsque vous lâchez ce "
     "bouton, les deux portées précédentes sont affichées. \r\n"
     "\r\n"
     " Pour un saut plus important, utilisez les boutons <<   ou     <    ou  > \r\n"
     "\r\n"
     "Pour quitter ce mode d'apprentissage et jouer normalement la chanson, tapez ESC.\r\n"
     "\r\n"
     "Voulez-vous entrer dans le mode Apprentissage ? "},
    {452,
     "Aucune chanson avec partition n'a été ouverte.\r\n"
     "\r\n"
     "Nous n'entrons pas en mode Apprentissage de la partition"},
    {453, "Pas de partition ! "},
    {454, "Quittez l'Apprentissage avec ESC"},
    {455, "&Apprendre"},
    {456, "Partition =  "},
    {457,
     "Il existe plusieurs partitions de la chanson, probablement dans des tons "
     "différents. \r\n"
     "Veuillez taper le numéro de la version que vous désirez + Enter\r\n"
     "\r\n"},
    {458,
     "Le menu OuvrirSco recherche les fichiers *.sco \r\n"
     "dont le nom est le même que le nom du fichier *.q@n\r\n"
     "suivi des 2 lettre $z \r\n"
     "dans le même répertoire que le fichier *.q@n\r\n"
     "\r\n"
     "Aucun fichier ne répond à cette condition. \r\n"
     "Peut-être avez-vous oublié d'ajouter $z au nom du fichier *.sco.\r\n"
     "\r\n"
     "Un fichier *.sco est fabriqué avec Gromelin \r\n"
     "et contient les données nécessaires pour afficher une partition sur l'écran."},
    {969, "Arrêter le son"},
    {970, "Essayer"},
    {971,
     "Poussez la barre d'espace. Pas de son ? \r\n"
     "Cliquez sur le menu Synthe et les boutons Mode et Vélocité Dynamique."},
    {973, "Appliquer"},
    {974,
     "Glissez le curseur avec la souris ou avec les flèches Gauche/Droite \r\n"
     "et cliquez sur le bouton 'Appliquer'. \r\n"
     "Cliquez ensuite sur 'Fermer' et écoutez la musique.\r\n"
     "Si la pédale forte ne s'abaisse pas au bon moment, modifiez la valeur "
     "ci-dessous."},
    {975, "Vrai_piano"},
    {976, "Explication de    Phrase 1  -  Mesure 1/1"},
    {977,
     "Explication de 1/1 et suivantes \r\n"
     "\r\n"
     "Les fichiers que vous entendez avec Lyravo sont fabriqués avec Gromelin d'après "
     "une partition en papier sur laquelle on peut éventuellement voir des sauts dans "
     "la partition (reprises).\r\n"
     "\r\n"
     "Dans la liste ci-contre, le nombre avant / est le numéro de la mesure tel que "
     "vous l'écouter. Dans ce cas, une mesure est la précédente +1 depuis le début du "
     "morceau jusqu'à la fin. \r\n"
     "\r\n"
     "Le nombre après le / est le numéro de mesure sur la partition en papier, où on "
     "peut revenir en arrière pour jouer la même mesure plusieurs fois.\r\n"
     "\r\n"
     "Si la mesure du dernier début de phrase est 45/45, c'est qu'il n'y a pas de "
     "sauts dans la partition en papier. Par contre, si on a 45/32, c'est qu'il y a "
     "des reprises.\r\n"
     "\r\n"
     "Ceci méritait une explication, mais la plupart du temps, vous n'utiliserez que "
     "les numéros de phrases lorsque vous jouez la musique."},
    {984, "Aide"},
    {985, "Notes répétées vrai piano"},
    {986, "Notes répétées vrai piano : Aide"},
    {987, "Ne plus reculer les fins des notes répétées"},
    {988,
     "ATTENTION !! \r\n"
     "\r\n"
     "Si le menu Pédale_Soft est coché, la pédale soft s'enfoncera  lorsque la "
     "musique commence à jouer et ne sera relevée que quand la musique s'arrête.\r\n"
     "\r\n"
     "Si vous utilisez un piano dont la pédale soft fait jouer le piano sur 2 cordes "
     "au lieu de 3 (généralement des pianos à queue), vous pourriez user "
     "prématurément votre piano.\r\n"
     "\r\n"
     "Par contre si la pédale soft rapproche tous les marteaux des cordes (pianos "
     "droits), le piano n'en souffrira pas. \r\n"
     "\r\n"
     "Voulez-vous enfoncer la pédale soft depuis le début du morceau jusqu'à la fin ?"},
    {989, "Usure du piano"},
    {990,
     "Lyravo peut envoyer des commandes au piano pour enfoncer les pédales de "
     "celui-ci. \r\n"
     "\r\n"
     "Première méthode : \r\n"
     "Vous pouvez insérer ces coups de pédale dans l'écran des Vélocités du programme "
     "Gromelin fourni avec Lyravo en suivant les indications du compositeur sur sa "
     "partition en papier. Pour cela, créez une ligne vide dans la grille que vous "
     "voyez dans Gromelin avec F4 à l'endroit où la pédale doit s'enfoncer. Placez le "
     "curseur dans la colonne Fct et cliquez sur Ped dans la liste déroulante. Pour "
     "relever la pédale, choisissez Ped* dans la liste déroulante. Ces coups de "
     "pédale se retrouveront finalement dans le fichier *.q@n que Lyravo va jouer. \r\n"
     "\r\n"
     "Ces coups de pédale donnés par Lyravo s'entendront aussi bien avec un vrai "
     "piano avec cordes et marteaux qu'avec un piano électronique.\r\n"
     "\r\n"
     "Avec cette méthode, les pédales ne peuvent être modifiées dans Lyravo. \r\n"
     "\r\n"
     "Ci-après quelques autres façons de faire. "},
    {991, "Plusieurs méthodes pour enfoncer la  pédale forte (sustain)"},
    {992, "Arrêter l'essai"},
    {993,
     "Méthode avec indications locales (à la main) : \r\n"
     "\r\n"
     "Pendant que le piano joue, vous pouvez pousser à tout moment une lettre du "
     "clavier de l'ordinateur. \r\n"
     "Quand une lettre dans la partie droite du clavier est enfoncée, la pédale forte "
     "du piano s'abaisse.\r\n"
     "Quand cette touche est relâchée, la pédale forte remonte.\r\n"
     "Quand la musique s'arrête, ces mouvements de la pédale forte sont mémorisés.\r\n"
     "\r\n"
     "Pendant que la musique joue, si vous tenez une lettre dans la partie gauche du "
     "clavier enfoncée, la pédale forte enfoncée à ce moment, suite à une indication "
     "antérieure , sera relevée tant que vous tenez cette touche enfoncée. \r\n"
     "\r\n"
     "Cette deuxième méthode garde les indications LOCALES de pédale déjà existantes "
     "mais peut les modifier avec les touches 'a' jusque 'z' \r\n"
     "\r\n"
     "En résumé : partie droite du clavier = enfoncer la pédale sustain \r\n"
     "                    partie gauche = relever la pédale sustain existante (déjà "
     "enfoncée)"},
    {994, "Pedale forte : Deuxième méthode"},
    {995,
     "Deux méthodes systématiques : \r\n"
     "\r\n"
     "-   La pédale forte (sustain) sera enfoncée à chaque barre de mesure après "
     "avoir été relevée brièvement.\r\n"
     "\r\n"
     "-   La pédale forte (sustain) sera continuellement enfoncée depuis le début "
     "jusqu'à la fin de la musique.\r\n"
     "\r\n"
     "Pendant que la musique joue, vous pourrez ensuite indiquer les passages où "
     "cette pédale doit être relevée avec une lettre de la partie gauche du clavier "
     "de l'ordinateur ou au contraire rester enfoncée avec une lettre de la partie "
     "droite du clavier.\r\n"
     "\r\n"
     "Quand vous faites cela, la pédale du vrai piano va s'enfoncer avec retard dû à "
     "la latence. Pour connaître celle-ci, il faut faire jouer l'accompagnement sur "
     "le vrai piano et la mélodie sur un synthétiseur se trouvant dans l'ordinateur "
     "comme celui du Windows par exemple, même si vous ne désirez pas utiliser ce "
     "synthétiseur par la suite.\r\n"
     "\r\n"
     "Pour mémoriser cette latence destinée à la pédale forte, tapez Ctrl + F12"},
    {996, "Une indication de pédale forte (sustain) pour toutes les mesures. "},
    {997,
     "OUI = insérer directement les coups de pédale forte dans chaque mesure \r\n"
     "Pendant que le piano joue, vous pourrez ensuite supprimer certaines de ces "
     "pédales en appuyant sur une touche à gauche du clavier de l'ordinateur. \r\n"
     "En appuyant sur une touche à droite du clavier de l'ordinateur, vous pourrez "
     "tenir la pédale enfoncée. \r\n"
     "\r\n"
     "NON = d'abord mesurer le temps minimum entre la pédale qui se relève et la "
     "pédale qui s'abaisse, afin que le piano ait le temps de faire ces deux "
     "mouvements. Ensuite les coups de pédale forte seront posés dans chaque mesure. \r\n"
     "Vous pouvez également supprimer toute pédale forte. "},
    {1005, "Indiquer la Pédale forte à la main"},
    {1006, "Indiquer la Pédale forte à la main : Aide"},
    {1007, "Supprimer toute pédale forte "},
    {1008, "Pédales supprimées"},
    {1009,
     "Si la pédale forte de votre vrai piano ne s'enfonce pas au bon moment lorsque "
     "vous écoutez la musique qui joue toute seule , modifiez la valeur ci-dessous.\r\n"
     "Glissez le curseur avec la souris ou avec les flèches Gauche/Droite \r\n"
     "et cliquez sur le bouton 'Appliquer'. \r\n"
     "Cliquez ensuite sur 'Fermer' et écoutez la musique.\r\n"
     "Si la pédale forte de votre vrai piano ne s'abaisse pas au bon moment, modifiez "
     "à nouveau la valeur ci-dessous."},
    {1010,
     "Voulez-vous supprimer la pédale Sustain ou la pédale Soft ?\r\n"
     "\r\n"
     "Pour supprimer toutes les pédales Sustain, \r\n"
     "cliquez sur OUI. \r\n"
     "\r\n"
     "Pour supprimer la pédale Soft, \r\n"
     "cliquez sur NON. "},
    {1011, "Suppresssion des pédales soft ou sustain"},
    {1012, "Notes_répétées"},
    {1013, "Pédale_forte"},
    {1014, "Pédale_Soft"},
    {1015, "Supprimer_Pédales"},
    {1016, "Vous ne pouvez ouvrir qu'un dossier   contenu dans   C:\\users "},
    {1022,
     "Ouvrez les dossiers avec un double click \r\n"
     "ou avec la touche --> \r\n"
     "La liste déroulante au-dessus des dossiers indique les lecteurs (disque dur, "
     "stick mémoire USB)"},
    {1027, "Ouvrir"},
    {1041, "Vous ne pouvez ouvrir un dossier que dans Mes document ou Ma musique"},
    {1051,
     "Comme la pédale d'un vrai piano s'abaisse avec retard, il faut reculer sa "
     "commande dans le fichier de la chanson afin qu'elle soit envoyée plus tôt "
     "quand, par après, vous rejouez la chanson. Vous pouvez choisir ci-dessous une "
     "valeur pour ce retard. Il faut procéder par essais successifs. Pendant que la "
     "musique joue, enfoncez une touche de la partie droite du clavier du PC. "
     "N'écoutez pas la pédale car elle ne s'enfoncera pas au bon moment. Guidez-vous "
     "sur les notes que vous entendez. Après avoir indiqué les coups de pédale, "
     "faites rejouer la musique. La pédale forte se décalera automatiquement pour "
     "s'enfoncer au bon moment. "},
    {1052, "Pédale automatique "},
    {1053, "Temps de descente"},
    {1054,
     "Si vous utilisez un piano électronique, glissez le curseur sur la valeur 0.\r\n"
     "et cliquez sur Appliquer"},
    {1055, "Retard de la pédale sustain"},
    {1057,
     "Attention ! \r\n"
     "\r\n"
     "Si l'interprétation que vous venez de charger a été créée sur un autre "
     "ordinateur et un autre piano, il est probable que dans l'ordinateur actuel les "
     "synthétiseurs ne sont pas les mêmes, notamment leur latence.  \r\n"
     "\r\n"
     "Il faudra donc cliquer sur le menu Synthe. \r\n"
     "\r\n"
     "N'oubliez pas d'enregistrer la nouvelle interprétation, sinon vous devrez "
     "refaire ce réglage à chaque fois. "},
    {1058, "Fichier *.qun d'un autre ordinateur"},
    {1059,
     "Glissez le curseur avec la souris ou avec les flèches Gauche/Droite \r\n"
     "et cliquez sur le bouton 'Appliquer'. La pédale forte sera alors abaissée à "
     "chaque barre de mesure et relevée brièvement avant la barre de mesure suivante. "
     "C'est le temps nécessaire entre ces deux évènements qui sera mesuré ici.\r\n"
     "Cliquez ensuite sur 'Fermer' et écoutez la musique.\r\n"
     "Si vous trouvez que la pédale forte ne s'abaisse pas assez rapidement, prenez "
     "une valeur moindre ci-dessous."},
    {1060,
     "La pédale forte d'un vrai piano a besoin d'un peu de temps pour descendre et "
     "remonter. Nous allons choisir le temps minimum pendant lequel cela peut se "
     "faire. Il faut tirer le curseur vers la gauche et cliquer sur le bouton "
     "'Essayer' jusqu'au moment où la pédale ne s'abaisse plus correctement. Puis, "
     "poussez le curseur un peu vers la droite pour avoir à nouveau un jeu correct.  "
     "Vous pouvez bouger le cursor sans cliquer d'abord sur Arrêter l'essai.Ce n'est "
     "pas nécessaire pour les pianos électroniques qui jouent très bien sans ce "
     "réglage. "},
    {1061, "Mesurer le temps de descente de la pédale forte"},
    {1062, "Mesurer le temps de descente de la pédale forte : Aide"},
    {1063, "Le fichier midi *.mid se trouve dans "},
    {1064, "Ouvrir *.mid"},
    {1068, "Trilles"},
    {1073, "Accentuer les trilles ou les notes répétées rapidement"},
    {1074,
     "Lorsqu'un vrai piano joue pianissimo une trille très rapide ou des accords "
     "répétés très rapidement, on voit les touches bouger, mais on n'entend rien. On "
     "peut corriger cela avec le menu Trilles. Quand ce menu est coché et que le "
     "programme rencontre une trille, il enfonce la pédale douce. De ce fait, la "
     "trille est beaucoup mieux jouée car les marteaux ont moins de distance à "
     "parcourir. "},
    {1083,
     "Nous allons faire en sorte que le violon et le piano jouent bien ensemble.\r\n"
     "L'enregistrement *wav (audio) du violon est fixe. On ne peut changer son tempo "
     "sinon on a  des distortions. Mais on peut faire jouer le violon plus ou moins "
     "tôt par rapport au piano. \r\n"
     "\r\n"
     "Cliquez sur Play violin : le fichier *.wav est entendu seul depuis l'endroit "
     "indiqué par les chiffres dans la zone de texte."},
    {1084, "L'instrument soliste est un fichier audio"},
    {1085,
     "Il est possible d'écouter un enregistrement audio du violon ou de la clarinette "
     "pendant que Lyravo joue l'accompagnement (un fichier *.q@n) sur votre piano "
     "habituel, qu'il soit un vrai piano ou un piano virtuel. "},
    {1086,
     "3 fichiers doivent obligatoirement se trouver dans le même répertoire : ce sont "
     "les fichiers NomDeLaChanson.q@n,  NomDeLaChansonb.qun (remarquez la lettre "
     "ajoutée par Lyravo) et un fichier*.wav qui peut avoir un nom différent, mais ce "
     "nom ne peut comporter plus de 15 caractères.\r\n"
     "\r\n"
     "Vous pouvez écouter des morceaux faits par d'autres musiciens, mais vous pouvez "
     "aussi enregistrer vous-même la partie violon en jouant celui-ci devant un micro "
     "relié par USB par exemple au magnétophone Windows. Le fichier *.wav ainsi "
     "enregistré sera entendu pendant que le piano joue l'accompagnement. "},
    {1087,
     "Evidemment, si on entend le piano dans la pièce, il sera également enregistré. "
     "Mais ce qu'on veut faire, c'est enregistrer uniquement le violon en jouant en "
     "mesure avec le piano sans qu'on entende celui-ci dans la pièce. Il faudra donc "
     "écouter le piano dans un casque écouteur. Si on joue habituellement sur un vrai "
     "piano, il faudra remplacer momentanément celui-ci par un piano électronique, "
     "celui du Windows par exemple.\r\n"
     "\r\n"
     "Le tempo utilisé pour enregistrer la partie audio devra être le même que celui "
     "de l'exécution finale. Comme vous aurez enregistré l'interprétation, le tempo "
     "sera automatiquement le bon lors de l'exécution finale."},
    {1088,
     "Quand la partie violon est terminée, il faut l'enregistrer sous forme d'un "
     "fichier *.wav portant un nom quelconque de 15 caractères maximum. \r\n"
     "\r\n"
     "Lorsque vous possédez ce fichier *.wav, il faut l'adjoindre au fichier *.q@n en "
     "ouvrant le menu Vrai_violon. "},
    {1089,
     "Il vous sera demandé d'indiquer l'endroit où le violon commence à jouer dans le "
     "fichier *.wav. Cela permettra d'être bien en mesure avec l'accompagnement de "
     "piano. Cela se fait pas essais successifs jusqu'au moment où le violon et le "
     "piano jouent bien ensemble. L'aide à l'écran vous dit comment utiliser les "
     "boutons pour cela. "},
    {1090,
     "Si vous avez enregistré vous-même le violon, n'oubliez surtout pas "
     "d'enregistrer cette interprétation en cliquant sur le bouton Enregistrer, en "
     "haut, à droite de l'écran Lyravo lorsque la partie *.wav a été bien positionnée "
     "par rapport à la partie *.q@n.\r\n"
     "\r\n"
     "Pour écouter par après la musique, ouvrez simplement le fichier *.q@n Comme il "
     "est accompagné d'une interprétation, celle-ci ouvrira automatiquement le "
     "fichier *.wav si celui-ci existe et les tempos du soliste audio et du piano "
     "seront les mêmes.\r\n"
     "\r\n"
     "Pour entendre la partie audio en même temps que la partie piano, il faut "
     "choisir 'Audio' comme mode. Celui-ci n'apparaît dans la liste que si un fichier "
     "*.wav existe dans le même répertoire et a été noté dans le fichier *.qun."},
    {1091, "Arrêter la musique"},
    {1094,
     "Commencez avec la valeur de 1 pour être avant l'endroit où le violon commence à "
     "jouer. Au moment où le violon commence à jouer, tapez une lettre du clavier de "
     "l'ordinateur. Modifiez légèrement le nombre qui apparaît pour avoir le tout "
     "début de la note.\r\n"
     "\r\n"
     "Pour terminer, cliquez sur OK"},
    {1095,
     "Veuillez ouvrir le fichier *.wav avec le violon que vous voulez faire jouer en "
     "même temps que le fichier *.q@n avec le piano\r\n"
     "\r\n"
     "Attention ! le nom du fichier *.wav ne peut avoir plus de 15 caractères "},
    {1096,
     "Attention ! le nom du fichier *.wav ne peut avoir plus de 15 caractères \r\n"
     "\r\n"
     "Nous abandonnons"},
    {1100, "Début violon"},
    {1101, "Fin violon"},
    {1104, "Aide Trilles"},
    {1105,
     "Attention : ceci ne peut donc s'utiliser que sur les pianos dont les marteaux "
     "se rapprochent des cordes quand on enfonce la pédale douce. Il ne faut donc pas "
     "utiliser ce menu avec les pianos qui déplacent la clavier latéralement pour ne "
     "jouer que sur deux cordes au lieu de trois, lorsqu'on enfonce la pédale douce. \r\n"
     "\r\n"
     "La colonne gauche indique la durée séparant deux notes à partir de laquelle ces "
     "deux notes sont considérées comme faisant partie d'une trille. Une valeur de "
     "180 convient la plupart du temps. \r\n"
     "Si la pédale douce fait jouer la trille trop faiblement, on peut renforcer la "
     "vélocité avec une valeur de la colonne droite. 0 convient souvent."},
    {1106, "Voulez-vous supprimer l'amélioration des trilles sur piano droit ?"},
    {1113, "Vrai_violon"},
    {1114,
     "Un fichier *.wav est déjà ouvert. \r\n"
     "\r\n"
     "OUI = je veux conserver le fichier ouvert\r\n"
     "\r\n"
     "NON = je veux ouvrir un nouveau fichier *.wav"},
    {1115,
     "Vous pouvez déplacer l'enfoncement ou le relèvement de la pédale forte "
     "(sustain) d'UNE durée à la fois avec les deux boutons suivants \r\n"
     "\r\n"
     "F3 (+Shift) = Chercher Enfoncement/relèvement de la pédale forte suivant "
     "(précédent) \r\n"
     "F4(+Shift) = Avancer(Reculer) la pédale forte \r\n"
     "\r\n"
     "Pour se placer un peu avant l'endroit recherché, faites jouer la musique, et "
     "tapez F3 ou F4. La musique s'arrêtera et vous resterez à l'endroit où vous avez "
     "tapé la touche.\r\n"
     "\r\n"
     "Si vous entendez un Beep, c'est que vous butez sur un autre évènement de pédale "
     "ou qu'il n'y a pas de pédale forte dans ce song.\r\n"
     "\r\n"
     "Les pédales vont maintenant être placées automatiquement. \r\n"
     "Si vous désirez ne pas le faire, tapez Annuler"},
    {1116, "Deplacer la pédale forte (sustain)"},
    {1117, "Pas de pédale forte après l'endroit où vous avez tapé F3"},
    {1118, "Ped = enfoncement de la pédale forte (sustain)"},
    {1119, "Ped* = relèvement de la pédale forte (sustain)"},
    {1121, "Comment fonctionne le MIDI"},
    {1122,
     "Le système MIDI permet de faire communiquer plusieurs instruments de musique "
     "électroniques. Pour savoir si un signal MIDI reçu par un instrument le "
     "concerne, on utilise un canal. Si un clavier émet sur le canal 3 et que le "
     "musicien a réglé un générateur de son également sur canal 3, ce générateur va "
     "répondre. Par contre, s'il avait été réglé sur le canal 2, il restera muet."},
    {1123,
     "Si vous utilisez le synthétiseur Windows se trouvant dans votre ordinateur, il "
     "ne faut pas régler des canaux : il répond naturellement aux commandes envoyées "
     "par Lyravo. Lyravo utilise le canal 1 pour l'accompagnement de piano et canal 2 "
     "pour la mélodie. Souvent, les synthétiseurs sont réglés de la même façon. Il "
     "n'y a donc rien d'autre à faire que choisir ici les synthétiseurs pour le piano "
     "et pour le solo."},
    {1124,
     "Vous pouvez choisir ici les synthétiseurs parmi ceux qui existent dans le "
     "matériel que vous avez. On ne peut choisir que 2 synthétiseurs. Ils peuvent "
     "être différents mais peuvent être un seul et même synthétiseur. Un synthétiseur "
     "est souvent multitimbral, c'est-à-dire qu'il contient plusieurs instruments. Le "
     "piano sera toujours le canal 1 et la mélodie sera jouée par exemple sur le "
     "hautbois via le canal 2. Il existe des synthétiseurs ne contenant qu'un "
     "instrument. C'est le cas des très beaux pianos chargés sur le disque dur des "
     "ordinateurs."},
    {1125,
     "La plupart du temps, il ne faut pas s'occupé des canaux, cela fonctionne tout "
     "seul, simplement en choisissant ici le ou les synthétiseurs.En effet, la grande "
     "majorité des morceaux proposés sont un solo accompagné d'un piano. \r\n"
     "\r\n"
     "Dans de très rares cas, on peut avoir le piano, le chant et un instrument "
     "supplémentaire comme un cor par exemple. Dans ce cas, Lyravo joue le piano sur "
     "le synthétiseur Accpt. Le chant et le cor sur l'instrument du synthétiseur Mld. "
     "Il n'y a donc qu'un instrument pour le chant et le cor. Toutefois, Lyravo "
     "permet de choisir si on entendra le chant ou le cor séparément, ou les deux "
     "ensemble."},
    {1126, "Accpt sur Canal 1"},
    {1127, "Mld sur Canal 2"},
    {1129, "1 portée = 1 canal"},
    {1132,
     "Avec un vrai piano, la pédale Sustain (pédale forte) donne vraiment un très bel "
     "effet. Toutes les cordes et la table se mettent à vibrer ensemble et cela donne "
     "un son merveilleux. \r\n"
     "\r\n"
     "Les fichiers Midi pour le piano que l'on trouve sur internet emploient "
     "abondamment cette pédale. Mais quand on joue ces Midifiles sur un piano "
     "électronique, l'effet peut être beaucoup moins réussi. C'est même parfois très "
     "gênant. \r\n"
     "\r\n"
     "Avec le menu PseudoPedale, on peut améliorer l'effet de la pédale sustain.  Il "
     "arrive aussi que la PseudoPedale n'apporte aucune amélioration. Tout dépend du "
     "synthétiseur. \r\n"
     "\r\n"
     "Les morceaux *.q@n n'ont pas besoin de ceci. Ce sont les  fichiers *.mid qui "
     "sont concernés.\r\n"
     "\r\n"
     "Ceci est destiné uniquement aux pianos électroniques."},
    {1143, "Accpt sur Canal 2 - Mélodie sur Canal 1"},
    {1144, "Accpt sur Canal 2"},
    {1145, "Mld sur Canal 1"},
    {1148, "Allonger les notes très courtes"},
    {1149,
     "Il existe des midi files pour le piano dont certaines notes sont extrêment "
     "courtes, trop courtes pour être jouée convenablement  par un orgue. Vous pouvez "
     "allonger leur durée en tapant ici un nombre positif (par exemple 20). Il "
     "représente la durée minimale d'une note. \r\n"
     "\r\n"
     "Pour entendre à nouveau le morceau d'origine, et donc annuler, tapez 0"},
    {1150,
     "Lorsqu'on joue sur l'orgue Decap une sonate pour violoncelle et piano, \r\n"
     "le violoncelle est trop grave pour le clavier de 4 octaves dédié à la mélodie. \r\n"
     "\r\n"
     "Vous pouvez remonter ici la partie violoncelle d'une ou deux octaves.\r\n"
     "\r\n"
     "L'écran que vous allez voir permet aussi de transposer toutes les notes d'un "
     "demi-ton à la fois. Il indique aussi les armatures."},
    {1151, "Placer la musique dans le clavier"},
    {1152, "Note Accpt la plus basse : "},
    {1153, "Note Accpt la plus haute : "},
    {1154, "Pas de note d'accompagnement"},
    {1155,
     "Si vous utilisez un orgue de 5 octaves pour l'accompagnement (s'étendant des "
     "notes 36 à 96) et de 4 octaves pour la mélodie (s'étendant des notes 48 à 96), "},
    {1156, "il y a "},
    {1157, " notes d'accompagnement hors du clavier (en-dessous) et "},
    {1158, " notes au-dessus."},
    {1159, " notes de mélodie hors du clavier (en-dessous) et "},
    {1160, "Octave : Accpt = "},
    {1161, "  Mld = "},
    {1162, "Transposer 1 octave Haut Mld/Accpt"},
    {1163, "Transposer 1 octave Bas Mld/Accpt"},
    {1166, "Mélodie + Accpt sur Canal 2"},
    {1167, "Séparer les notes identiques adjacentes"},
    {1168,
     "Si les musiques ont été encodées, les notes répétées collent les unes aux "
     "autres. Pour séparer ces notes identiques, tapez un nombre entre 20 et 100 (60 "
     "convient très bien). Ce nombre représente la durée entre la fin de la note et "
     "le début de la même note suivante. Si ce nombre est trop grand, les notes "
     "répétées à durée courte ne seront pas séparées .Si vous entendez que des notes "
     "ne sont pas séparées, choisissez un nombre plus petit ."},
    {1169,
     "Avec un piano à rouleaux, il est amusant de suivre la musique en regardant les "
     "touches bouger. Avec un orgue à tuyaux sans clavier comme celui de la marque "
     "Decap, on ne voit rien bouger.\r\n"
     "\r\n"
     "Vous pouvez alors regarder le clavier virtuel qui apparaît sur l'écran de "
     "l'ordinateur quand on clique sur le menu Afficher_Claviers. \r\n"
     "\r\n"
     "Les touches en vert délimitent les notes jouées par l'orgue Decap (4 octaves "
     "sur Canal2 et 5 octaves sur Canal1). \r\n"
     "Lorsqu'une note est jouée, elle apparaît en couleur magenta ou bleue. Ces deux "
     "couleurs alternent quand la même note se succède rapidement. Nous pourrons "
     "alors facilement distinguer les deux notes. \r\n"
     "\r\n"
     "Pour ne plus voir les claviers virtuels, cliquez à nouveau sur le menu "
     "Afficher_Claviers."},
    {1170, "Aide orgue - menu Afficher_Claviers"},
    {1171, "Aide orgue - Notes_débordantes"},
    {1172,
     "Les morceaux pour le piano jouent souvent des notes plus graves ou plus aigues "
     "que les 5 octaves de l'orgue à tuyaux Decap. \r\n"
     "\r\n"
     "Si vous possédez un orgue électronique, vous pouvez lui faire jouer les notes "
     "manquantes. Comme l'orgue Decap est un Bourdon 8', choisissez dans votre orgue "
     "électronique un Bourdon 16' ou 32' et réglez-le sur Canal 3. Choisissez aussi "
     "un Bourdon 4' ou 2' et réglez-le sur Canal 4. \r\n"
     "\r\n"
     "Cliquez sur le menu Notes_débordantes après avoir raccordé l'orgue à tuyaux et "
     "l'orgue électronique à l'ordinateur à l'aide de deux interfaces Midi-USB. \r\n"
     "\r\n"
     "Dans le menu Synthe, choisissez les interfaces d'après les connexions que vous "
     "avez faites.  Faites jouer la musique.\r\n"
     "\r\n"
     "Pour ne plus jouer le notes débordantes, cliquez à nouveau sur le menu "
     "Notes_débordantes."},
    {1173, "Afficher_Claviers"},
    {1174, "Notes_débordantes"},
    {1175, "Orgue_Decap"},
    {1176, "Ouvrir_sco"},
    {1177, "Allonger_notes"},
    {1178, "Séparer_notes"},
    {1179, "Octave"},
    {1180,
     "L'orgue électronique doit avoir \r\n"
     "un jeu de 16' ou 32'sur Canal8 \r\n"
     "\r\n"
     "OUI = c'est un jeu de 16'\r\n"
     "NON = c'est un jeu de 32'"},
    {1181, "Choix du registre des basses"},
    {1182,
     "L'orgue électronique doit aussi avoir \r\n"
     "un jeu de 4' ou 2' sur Canal9 \r\n"
     "\r\n"
     "OUI = c'est un jeu de 4'\r\n"
     "NON = c'est un jeu de 2'"},
    {1183, "Choix du registre des aiguës"},
    {1184, "Orgue à tuyaux - Canal 1 et Canal 2"},
    {1185, "Orgue électronique  - Canal 8 et Canal 9"},
    {1186, "SuiteDeChansons *.q@n"},
    {1187,
     "En cliquant sur ce menu, vous allez ouvrir un dossier Windows dont les chansons "
     "seront jouées les unes après les autres sans intervention de votre part. Vous "
     "pouvez momentanément arrêter la musique en poussant sur la barre d'espace. En "
     "poussant à nouveau sur la barre d'espace, la musique reprend de façon "
     "perpétuelle. \r\n"
     "\r\n"
     "Pour ne plus jouer de façon continue, et donc pour jouer une chanson à la fois, "
     "cliquez sur le menu Ouvrir *.q@n   *.mid\r\n"
     "\r\n"
     "Les interprétations utilisées ici seront uniquement celles portant l'indice a . "
     "Les interprétations sont mises en mémoire avec le bouton Enregistrer à droite "
     "de l'écran."},
    {1188, "SupprimerSuiteDeChansons"},
    {1189, "Les chansons ne sont plus jouées en continu."},
    {1190, "Raccorder l'orgue Decap"},
    {1191,
     "Le réglage qui suit est propre à l'orgue de salon Decap et convient pour faire "
     "jouer l'orgue seul en Mélodie-Accompagnement, donc avec le bouton Mode "
     "affichant Accpt, Duo ou Mld. \r\n"
     "\r\n"
     "Si vous aviez fait ce réglage manuellement, vous auriez dû choisir avec le menu "
     "Synth le synthétiseur \r\n"
     "(ou plutôt l'interface Midi-USB) qui conduit à l'orgue Decap, \r\n"
     "(le même pour la mélodie et pour l'accompagnement). \r\n"
     "Il faut encore choisir l'instrument Recorder (dont le numéro est 75) et "
     "l'envoyer sur canal 4 \r\n"
     "tandis que l'instrument Pan Flute (76) est envoyé sur canal 3.\r\n"
     "\r\n"
     "Normalement, en Mélodie-Accompagnement, on joue sur Canal 1 et 2. Mais pour "
     "choisir Canal 3 et 4, nous aurions normalement dû employer le mode "
     "portée-canaux (cliquez sur le menu Synth puis sur le bouton en bas à droite de "
     "l'écran).En cliquant OUI ci-dessous, on peut jouer sur canal 3 et 4 en "
     "Mélodie-Accompagnement sans rien faire d'autre."},
    {1193,
     "\r\n"
     "\r\n"
     "Temps de pédale actuel = 0 . Convient pour les pianos électroniques."},
    {1194,
     "\r\n"
     "\r\n"
     "Temps de pédale actuel = "},
    {1195,
     "\r\n"
     "Convient pour les vrais pianos avec cordes et marteaux."},
    {1196,
     "Mld et Accpt \r\n"
     "sur canal 1 ou 2"},
    {1200, "Portée      -      canal      /      instrument"},
    {1201,
     "Tapez la lettre m pour rendre le canal sonore ou muet.\r\n"
     "après avoir cliqué sur la ligne\r\n"
     "\r\n"
     "instrument = 0 signifie qu'il n'a pas encore été choisi. Ce canal est "
     "automatiquement muet."},
    {1205, "sonore"},
    {1206, "muet"},
    {1212,
     "Pour mesurer la latence, cliquez sur Latence =      Choisir un instrument : "
     "cliquez sur Instrument =\r\n"
     "Pour faire jouer dans l'autre interface, cliquez droit sur Portée"},
    {1213,
     "La portée avec le piano sert de référence à toutes les autres portées. Sa "
     "latence ne peut être modifiée. Elle sera toujours égale à 0."},
    {1214, "  ---- Pas d'intrument choisi ----"},
    {1215, "Portée"},
    {1216, "Interface Midi-USB MELODIE = Canal 1"},
    {1217, "Interface Midi-USB ACCOMPAGNEMENT = Canal 2"},
    {1218,
     "Avec le menu Synth, on peut choisir de travailler avec Mélodie-Accompagnement, "
     "ou avec 1 portée pour 1 canal. \r\n"
     "Ici nous sommes avec Mélodie-Accompagnement. C'est le moyen le plus simple pour "
     "jouer avec les cartes son comme elles se trouvent d'origine dans les "
     "ordinateurs  ou avec un piano unique. \r\n"
     "\r\n"
     "Si vous utilisez des appareils ou instruments avec des interfaces MIDI "
     "In-Out-Thru bien concrètes, il vaut mieux utiliser 1 portée pour 1 canal. Les "
     "instruments sont alors reliés en cascade, chaque Midi Thru de l'un étant "
     "connecté au moyen d'un câble Midi avec le Midi In de l'instrument suivant.\r\n"
     "\r\n"
     "Chaque instrument répond à un canal bien particulier. S'il est réglé pour "
     "recevoir les messages notés Canal 3, et qu'un signal avec Canal 1 arrive, "
     "l'instrument ne jouera rien. Par contre , s'il reçoit une note avec "
     "l'indication Canal 3, on entendra la note. \r\n"
     "Il faut donc savoir sur quel canal Lyravo joue et régler l'instrument concerné "
     "sur le même canal (voyez son mode d'emploi). "},
    {1219,
     "Ces numéros d'instrument et de canal ont été choisis du fait qu'un piano MIDI "
     "est toujours 1 comme instrument, et on lui réserve aussi généralement le canal "
     "1.\r\n"
     "\r\n"
     "Avec un orgue virtuel comme GrandOrgue.exe, ceci n'est pas nécessaire, et vous "
     "pouvez jouer sur canal 1 et 2 comme avec un piano.\r\n"
     "\r\n"
     "Si vous cliquez sur Oui, vous jouez avec Mélodie-Accompagnement sur Canal 3 et "
     "4 et les instructions pour choisir Pan Flute et Recorder sont envoyées "
     "automatiquement à l'orgue Decap. Cela convient pour jouer avec l'orgue seul.\r\n"
     "\r\n"
     "Si vous cliquez NON ci-dessous, l'orgue de salon Decap n'est plus sélectionné. "
     "Si vous préférer travailler avec portée-canal, cliquez NON puis cliquez sur le "
     "menu Synth pour choisir les canaux librement. Vous pouvez alors jouer sur des "
     "configurations plus compliquées, comme avec l'orgue jouant avec un piano."},
    {1220, "Instruments utilisés"},
    {1221, "Actuellement : "},
    {1222, "Accompagnement-Mélodie"},
    {1223,
     "Un piano avec des marteaux réagit beaucoup plus lentement à un ordre reçu via "
     "l'interface Midi qu'un orgue électronique. Pour compenser cette  différence de "
     "latence, nous allons la mesurer ici. \r\n"
     "\r\n"
     "Cliquez sur un des nombres de la liste ci-contre. Vous entendez alors deux "
     "notes : l'une sur le premier instrument, l'autre sur le deuxième instrument. "
     "Ces nombres vont de - 1000 à + 1000. \r\n"
     "\r\n"
     "L'instrument qui sert de référence à tous les autres est celui avec le canal en "
     "haut dans la liste des Portées. \r\n"
     "\r\n"
     "Si les deux instruments se trouvent dans le même générateur de sons, cliquez  "
     "sur 0 : il n'y a généralement aucune différence de latence entre les deux "
     "instruments d'un  même boîtier. Cliquez sur une autre valeur de la liste si les "
     "deux notes ne sont pas jouées au même moment. Quand elle sont jouées au même "
     "instant, cliquez OK. Recommencez en cliquant sur chaque portée (le texte "
     "'portée'). Si deux portées sont jouées sur le même canal dans la même interface "
     "Midi-USB, elles prennent toutes deux automatiquement la même latence. "},
    {1224, "Notes débordantes"},
    {1225, "Le canal d'une note débordante doit être 8 ou 9 "},
    {1226, "Voulez-vous malgré tout continuer ? "},
    {1230, "Chargement en cours"},
    {1231,
     "Le nombre de portées de la partition papier du présent song est différent du "
     "nombre de portées du song précédent. Après avoir cliqué sur le menu Synth, vous "
     "pouvez choisir avec le bouton '1 portée = 1 canal', en bas, à droite de "
     "l'écran, un canal pour chaque portée de la partition papier ou jouer la mélodie "
     "sur Canal 2 et l'accompagnement sur Canal 1 avec le bouton 'Mld et Accpt sur "
     "canal 1 ou 2'."},
    {1232, "Note débordante"},
    {1233, "Portée sonore ou muette"},
    {1234, "Portée sonore ou muette. Aide"},
    {1236, "Accpt + Mld Canal 1"},
    {1237, "Accpt + Mld Canal 2"},
    {1238, "    Canal = "},
    {1239, "Latence = 0"},
    {1240, "Latence = "},
    {1241,
     "Avec l'orgue de salon Decap, il faut choisir \r\n"
     "0076 Pan Flute comme instrument sur le canal qui va au registre de 5 octaves \r\n"
     "et 0075 Recorder comme instrument sur le canal qui va au registre de 4 octaves. \r\n"
     "Ces deux canaux ne peuvent pas être le canal 1 (donc, ils peuvent être 2 à 16). "},
    {1242,
     "Actuellement, Lyravo joue sur l'orgue Decap. Si vous voulez choisir les canaux "
     "séparément, le choix automatique de l'orgue Decap sera supprimé. \r\n"
     "Vous pouvez alors encore jouer sur l'orgue Decap mais il faudra choisir "
     "manuellement le canal 3 avec l'intrument 76 et le canal 4 avec l'instrument 75 "
     "en plus des autres instruments que vous voulez utiliser, comme un piano, par "
     "exemple.\r\n"
     "\r\n"
     "Voulez-vous supprimer le choix automatique de l'orgue Decap ? "},
    {1243,
     "Pour choisir un autre instrument que l'orgue Decap (instruments 75 et 76), il "
     "faut d'abord cliquer sur le menu Raccorder l'orgue Decappuis sur Non "},
    {1244, "Voici la répartition des instruments selon les portées de la partition."},
    {1245,
     "Le bouton Program Change ne peut pas être utilisé si on joue sur l'orgue Decap. "
     "Veuillez décocher le menu  Raccorder l'orgue Decap"},
    {1246, "On joue sur l'orgue Decap"},
    {1247,
     "Vous pouvez faire jouer une touche du clavier qui va apparaître en cliquant sur "
     "le dessin de la touche après avoir enfoncé Shift ou Ctrl. Avec Ctrl tenue "
     "enfoncée, la note s'entend jusqu'au moment où on relâche Ctrl. \r\n"
     "\r\n"
     "Shift permet d'entendre la note sans devoir la tenir. On enfonce Shift une "
     "première fois et on la relâche. Ensuite, on clique sur les notes  qu'on veut "
     "entendre. Pour ne plus entendre les notes, poussez et relâcher Shift une "
     "deuxième fois. \r\n"
     "\r\n"
     "Il faut avoir choisi Accpt sur Canal 1 - Mélodie sur Canal 2"},
    {1248,
     "OUI = Dans la chanson actuelle et celles qui suivront, je veux SUPPRIMER toutes "
     "les pédales sustain, quelle proviennent d'un fichier *.q@n ou *.mid.\r\n"
     "\r\n"
     "NON = je veux uniquement les supprimer dans la chanson actuelle. "},
    {1249,
     "OUI = Je veux POSER les pédales sustain automatiques UNIQUEMENT pour cette "
     "chanson\r\n"
     "\r\n"
     "NON = Je veux INSERER la pédale forte dans chaque mesure \r\n"
     "dans toutes les chansons qui suivent celle-ci.  \r\n"
     "\r\n"
     "Le nombre de coups de pédale par mesure d'une chanson à l'autre reste inchangé. \r\n"
     "\r\n"
     "Pour changer le nombre de coups de pédale, il faut cliquer à nouveau sur les "
     "menus "},
    {1250,
     "Si vous tapez Annuler, la pédale sustain reste appliquée dans les chansons "
     "successives comme elle l'est actuellement.\r\n"
     "\r\n"
     "Si vous choisissez une interprétation, celle-ci a priorité sur la pédale "
     "sustain automatique."},
    {1251,
     "OUI = La pédale forte (sustain) sera enfoncée à chaque barre de mesure après "
     "avoir été relevée brièvement.\r\n"
     "\r\n"
     "NON = La pédale forte (sustain) sera continuellement enfoncée depuis le début "
     "jusqu'à la fin de la musique.\r\n"
     "\r\n"
     "Si vous voulez abandonner ou indiquer des coups de pédales pendant que la "
     "musique joue avec une lettre du clavier de l'ordinateur SANS pose automatique "
     "de la pédale forte, tapez Annuler.\r\n"
     "\r\n"
     "S'il existe déjà des coups de pédale dans le song, ils seront supprimés et "
     "remplacés lors de la pause de la nouvelle pédale automatique, sauf s'ils "
     "proviennent de l'écran des Vélocités de Gromelin. "},
    {1252,
     "Actuellement, les pédales sustain dans la chanson actuelle sont supprimées.\r\n"
     "\r\n"
     "OUI = je veux entendre les pédales sustains dans la chanson actuelle, mais "
     "continuer à supprimer les pédales sustains dans les prochaines chansons. \r\n"
     "\r\n"
     "NON = je veux que les pédales sustain fonctionnent normalement dans la chanson "
     "actuelle et dans les prochaines chansons.\r\n"
     "\r\n"
     "Annuler = je veux continuer à supprimer les pédales sustains dans la chanson "
     "actuelle et dans les prochaines chansons. \r\n"
     "\r\n"
     "Pour entendre les pédales d'une interprétation que vous avez enregistrée, il "
     "faut cliquer sur le bouton Par_Defaut."},
    {1253, "Actuellement, toutes les pedales sustain fonctionnent normalement."},
    {1254,
     "Le fichier audio avec le violon doit se trouver dans le même répertoire que le "
     "fichier *.q@n avec le piano"},
    {1255,
     "Le nombre de périphériques dans l'interprétation  est différent du nombre de "
     "périphériques existant dans cet ordinateur. Après avoir cliqué sur le menu "
     "Synth, vous pouvez choisir avec le bouton '1 portée = 1 canal', en bas, à "
     "droite de l'écran, un canal pour chaque portée de la partition papier ou jouer "
     "la mélodie sur Canal 2 et l'accompagnement sur Canal 1 avec le bouton 'Mld et "
     "Accpt sur canal 1 ou 2'."},
    {1256, "Veuillez cocher le device connecté au piano"},
    {1257,
     "L'écran des claviers ne peut être utilisé avec Portées et Canaux. \r\n"
     "Veuillez cliquer sur le menu Synth pour être en Mélodie et Accompagnement"},
    {1258,
     "OUI = j'utilise un piano droit\r\n"
     "\r\n"
     "NON = j'utilise un piano à queue ou électronique\r\n"
     "\r\n"
     "Pour supprimer ce réglage, cliquez NON"},
    {1259, "Quel genre de piano ?"},
    {1262, "Dans le menu "},
    {1263, " vous avez choisi comme valeur "},
    {1264, ". La valeur que vous venez d'encoder doit être inférieure."},
    {1265, ". La valeur que vous venez d'encoder doit être supérieure."},
    {1266, "Non disponible"},
    {1267,
     "Ceci améliore les notes répétées quand vous jouez sur un piano droit,mais "
     "uniquement avec les fichiers *.q@n."},
    {1268, "Point "},
    {1269, "OUI = Correction automatique"},
    {1270, "NON = Donner une valeur."},
    {1271,
     "Donnez une valeur si la correction automatique ne permet pas de jouer les "
     "accords ensemble (s'ils ne sont pas bien plaqués). \r\n"
     "Il faut procéder par essais successifs. "},
    {1272, "Vélocités originales Min Max Mld Accpt   = "},
    {1273, "OUI = j'utilise un vrai piano avec marteaux et cordes "},
    {1274, "NON = j'utilise un piano électronique"},
    {1275, "Piano à marteaux/électronique"},
    {1280, "Un ou plusieurs devices se sont vu attribuer des canaux différents : interdit"},
    {1281, "Périphérique et Canal"},
};

}  // namespace

// The span covers every entry of kTexts, in the table's order, and its size is deduced from the
// array. kTexts is a namespace-scope constexpr array with static storage duration, so the returned
// view stays valid for the whole run of the program and can be kept without copying. The elements
// are const, so callers can only read the texts. Any search by number must be done by the caller
// over this sequence.
std::span<const NumberedText> frenchTexts() { return kTexts; }

}  // namespace lyravo::i18n
