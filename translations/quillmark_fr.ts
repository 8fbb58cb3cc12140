<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>CommandLine</name>
    <message>
        <source>%1 cannot be combined with another option</source>
        <translation>%1 ne peut pas être combiné avec une autre option</translation>
    </message>
    <message>
        <source>unknown format in %1</source>
        <translation>format inconnu dans %1</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>option inconnue %1</translation>
    </message>
    <message>
        <source>--replace cannot be combined with another option</source>
        <translation>--replace ne peut pas être combiné avec une autre option</translation>
    </message>
    <message>
        <source>Quillmark %1 (build %2)
</source>
        <translation>Quillmark %1 (build %2)
</translation>
    </message>
    <message>
        <source>%1 needs a name</source>
        <translation>%1 demande un nom</translation>
    </message>
    <message>
        <source>%1 can be given only once</source>
        <translation>%1 ne peut être donné qu’une fois</translation>
    </message>
    <message>
        <source>Usage: quillmark [--print[=json] [--follow]] [--replace] [--counter NAME] [--help] [--version]
</source>
        <translation>Utilisation : quillmark [--print[=json] [--follow]] [--replace] [--counter NAME] [--help] [--version]
</translation>
    </message>
    <message>
        <source>Shows how many days have passed since a date you pick, in your desktop&apos;s tray.

Options:
  --print        print the current title once and exit
  --print=json   print it as one JSON object for waybar&apos;s custom module and exit
  --follow       with --print: keep printing, one line each time the title changes
  --replace      take over from a running instance instead of opening its panel
  --counter NAME keep the separate count called NAME, with its own date and item
  -h, --help     show this help and exit
  -v, --version  show the version and build number and exit
</source>
        <translation>Affiche, dans la zone de notification du bureau, le nombre de jours écoulés depuis une date choisie.

Options:
  --print        afficher le titre actuel une fois et quitter
  --print=json   l’afficher en un objet JSON pour le module custom de waybar et quitter
  --follow       avec --print : continuer d’afficher, une ligne à chaque changement du titre
  --replace      remplacer une instance en cours au lieu d’ouvrir son panneau
  --counter NAME tenir le compteur distinct nommé NAME, avec sa propre date et son icône
  -h, --help     afficher cette aide et quitter
  -v, --version  afficher la version et le numéro de build et quitter
</translation>
    </message>
    <message>
        <source>--follow goes with --print or --print=json</source>
        <translation>--follow ne s’utilise qu’avec --print ou --print=json</translation>
    </message>
    <message>
        <source>the output was closed</source>
        <translation>la sortie a été fermée</translation>
    </message>
    <message>
        <source>cannot write the title: %1</source>
        <translation>impossible d’écrire le titre : %1</translation>
    </message>
    <message>
        <source>Quillmark needs a desktop session (X11 or Wayland): DISPLAY and WAYLAND_DISPLAY are unset</source>
        <translation>Quillmark a besoin d’une session de bureau (X11 ou Wayland) : DISPLAY et WAYLAND_DISPLAY ne sont pas définies</translation>
    </message>
    <message>
        <source>Quillmark cannot reach the desktop session (X11 or Wayland) at %1</source>
        <translation>Quillmark ne parvient pas à joindre la session de bureau (X11 ou Wayland) indiquée par %1</translation>
    </message>
</context>
<context>
    <name>Counter</name>
    <message>
        <source>a counter&apos;s name cannot be empty</source>
        <translation>le nom d’un compteur ne peut pas être vide</translation>
    </message>
    <message>
        <source>a counter&apos;s name cannot be &quot;.&quot; or &quot;..&quot; or hold a &quot;/&quot;</source>
        <translation>le nom d’un compteur ne peut pas être « . » ni « .. » ni contenir « / »</translation>
    </message>
    <message>
        <source>a counter&apos;s name cannot hold a control character</source>
        <translation>le nom d’un compteur ne peut pas contenir de caractère de contrôle</translation>
    </message>
    <message>
        <source>a counter&apos;s name can have at most %1 characters</source>
        <translation>le nom d’un compteur peut avoir au plus %1 caractères</translation>
    </message>
    <message>
        <source>a counter&apos;s name must be valid UTF-8 text</source>
        <translation>le nom d’un compteur doit être un texte UTF-8 valide</translation>
    </message>
    <message>
        <source>a counter&apos;s name cannot hold invisible formatting characters</source>
        <translation>le nom d’un compteur ne peut pas contenir de caractères de mise en forme invisibles</translation>
    </message>
    <message>
        <source>a counter&apos;s name can take at most %1 bytes</source>
        <translation>le nom d’un compteur peut occuper au plus %1 octets</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>A counter&apos;s name, then what it shows: &quot;Work: 12 days&quot;</extracomment>
        <translation>%1 : %2</translation>
    </message>
</context>
<context>
    <name>Installer</name>
    <message>
        <source>Quillmark couldn&apos;t install itself</source>
        <translation>Quillmark n’a pas pu s’installer</translation>
    </message>
    <message>
        <source>Please drag Quillmark onto the Applications folder in the install window, then open it from Applications.</source>
        <translation>Faites glisser Quillmark sur le dossier Applications dans la fenêtre d’installation, puis ouvrez-le depuis Applications.</translation>
    </message>
</context>
<context>
    <name>NoTray</name>
    <message>
        <source>To see the count in the top bar, install and turn on the AppIndicator extension (package %1).</source>
        <translation>Pour voir le compte dans la barre supérieure, installez et activez l’extension AppIndicator (paquet %1).</translation>
    </message>
    <message>
        <source>To see the count in your panel, add a system tray to it.</source>
        <translation>Pour voir le compte dans votre tableau de bord, ajoutez-y une zone de notification.</translation>
    </message>
</context>
<context>
    <name>QGuiApplication</name>
    <message>
        <source>QT_LAYOUT_DIRECTION</source>
        <comment>Translate this string to the string &apos;LTR&apos; in left-to-right languages or to &apos;RTL&apos; in right-to-left languages (such as Hebrew and Arabic) to get proper widget layout.</comment>
        <translation>LTR</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Set start date</source>
        <translation>Définir la date de début</translation>
    </message>
    <message numerus="yes">
        <source>%1 day(s)</source>
        <extracomment>The count in the bar; %1 is the number as the locale writes it, maybe negative.</extracomment>
        <translation>
            <numerusform>%1 jour</numerusform>
            <numerusform>%1 jours</numerusform>
        </translation>
    </message>
    <message>
        <source>since %1</source>
        <extracomment>%1 is the start date in the locale&apos;s long form, such as &quot;December 4, 2026&quot;.</extracomment>
        <translation>depuis le %1</translation>
    </message>
    <message numerus="yes">
        <source>%n year(s)</source>
        <translation>
            <numerusform>%n an</numerusform>
            <numerusform>%n ans</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n month(s)</source>
        <translation>
            <numerusform>%n mois</numerusform>
            <numerusform>%n mois</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n week(s)</source>
        <translation>
            <numerusform>%n semaine</numerusform>
            <numerusform>%n semaines</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n day(s)</source>
        <translation>
            <numerusform>%n jour</numerusform>
            <numerusform>%n jours</numerusform>
        </translation>
    </message>
    <message>
        <source>, </source>
        <comment>breakdown separator</comment>
        <extracomment>Between the pieces of &quot;1 year, 2 months, 1 week, 3 days&quot;.</extracomment>
        <translation>, </translation>
    </message>
    <message>
        <source>%1 today</source>
        <extracomment>A milestone&apos;s notification; %1 is &quot;100 days&quot; or &quot;1 year&quot;.</extracomment>
        <translation>Aujourd’hui : %1</translation>
    </message>
    <message>
        <source>Next: %1, in %2</source>
        <extracomment>%1 is the next milestone (&quot;100 days&quot;, &quot;1 year&quot;), %2 how far off it is (&quot;12 days&quot;).</extracomment>
        <translation>Prochaine étape : %1, dans %2</translation>
    </message>
    <message>
        <source>Your preferences file cannot be read: it is larger than %1 MiB or nested too deeply. It is left as it is; changes last until Quillmark quits.</source>
        <translation>Votre fichier de préférences ne peut pas être lu : il dépasse %1 Mio ou est imbriqué trop profondément. Il est laissé tel quel ; les changements valent jusqu’à la fermeture de Quillmark.</translation>
    </message>
</context>
<context>
    <name>StatusMenu</name>
    <message>
        <source>Change start date…</source>
        <translation>Modifier la date de début…</translation>
    </message>
    <message>
        <source>Set start date…</source>
        <translation>Définir la date de début…</translation>
    </message>
    <message>
        <source>Open at login</source>
        <translation>Ouvrir à la connexion</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Vérifier les mises à jour</translation>
    </message>
    <message>
        <source>Download version %1</source>
        <translation>Télécharger la version %1</translation>
    </message>
    <message>
        <source>Quit Quillmark</source>
        <translation>Quitter Quillmark</translation>
    </message>
    <message>
        <source>Show in bar</source>
        <translation>Afficher dans la barre</translation>
    </message>
    <message>
        <source>Tell me at milestones</source>
        <translation>Me prévenir aux étapes marquantes</translation>
    </message>
    <message>
        <source>New counter…</source>
        <translation>Nouveau compteur…</translation>
    </message>
</context>
<context>
    <name>qm::CheckButton</name>
    <message>
        <source>Checking…</source>
        <translation>Recherche…</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Vérifier les mises à jour</translation>
    </message>
</context>
<context>
    <name>qm::CounterNameDialog</name>
    <message>
        <source>New counter</source>
        <translation>Nouveau compteur</translation>
    </message>
    <message>
        <source>Name of the new counter:</source>
        <translation>Nom du nouveau compteur :</translation>
    </message>
    <message>
        <source>Start counter</source>
        <translation>Lancer le compteur</translation>
    </message>
</context>
<context>
    <name>qm::DateChooser</name>
    <message>
        <source>Start date</source>
        <translation>Date de début</translation>
    </message>
</context>
<context>
    <name>qm::MainView</name>
    <message>
        <source>Open at login</source>
        <translation>Ouvrir à la connexion</translation>
    </message>
    <message>
        <source>Quit Quillmark</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Start date</source>
        <translation>Date de début</translation>
    </message>
    <message>
        <source>Tell me at milestones</source>
        <translation>Me prévenir aux étapes marquantes</translation>
    </message>
</context>
<context>
    <name>qm::MonthGrid</name>
    <message>
        <source>Previous month</source>
        <translation>Mois précédent</translation>
    </message>
    <message>
        <source>Next month</source>
        <translation>Mois suivant</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Année</translation>
    </message>
    <message>
        <source>Calendar</source>
        <translation>Calendrier</translation>
    </message>
</context>
<context>
    <name>qm::UpdateStatusView</name>
    <message>
        <source>You&apos;re up to date (version %1)</source>
        <translation>Quillmark est à jour (version %1)</translation>
    </message>
    <message>
        <source>Couldn&apos;t check for updates. Check your connection and try again.</source>
        <translation>Impossible de rechercher des mises à jour. Vérifiez votre connexion et réessayez.</translation>
    </message>
    <message>
        <source>Version %1 is available</source>
        <translation>La version %1 est disponible</translation>
    </message>
    <message>
        <source>Download update</source>
        <translation>Télécharger la mise à jour</translation>
    </message>
    <message>
        <source>Open the download, then double-click Quillmark to replace this version.</source>
        <translation>Ouvrez le téléchargement, puis double-cliquez sur Quillmark pour remplacer cette version.</translation>
    </message>
</context>
<context>
    <name>qm::WelcomeView</name>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Start counting</source>
        <translation>Lancer le décompte</translation>
    </message>
    <message>
        <source>Welcome to Quillmark</source>
        <translation>Bienvenue dans Quillmark</translation>
    </message>
    <message>
        <source>Pick the date you want to count from. You can change it any time by clicking the count in your menu bar.</source>
        <translation>Choisissez la date à partir de laquelle compter. Vous pourrez la changer à tout moment en cliquant sur le nombre dans la barre.</translation>
    </message>
</context>
</TS>
