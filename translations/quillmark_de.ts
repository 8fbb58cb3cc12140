<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CommandLine</name>
    <message>
        <source>%1 cannot be combined with another option</source>
        <translation>%1 lässt sich mit keiner anderen Option verbinden</translation>
    </message>
    <message>
        <source>unknown format in %1</source>
        <translation>unbekanntes Format in %1</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>unbekannte Option %1</translation>
    </message>
    <message>
        <source>--replace cannot be combined with another option</source>
        <translation>--replace lässt sich mit keiner anderen Option verbinden</translation>
    </message>
    <message>
        <source>Quillmark %1 (build %2)
</source>
        <translation>Quillmark %1 (Build %2)
</translation>
    </message>
    <message>
        <source>%1 needs a name</source>
        <translation>%1 braucht einen Namen</translation>
    </message>
    <message>
        <source>%1 can be given only once</source>
        <translation>%1 darf nur einmal angegeben werden</translation>
    </message>
    <message>
        <source>Usage: quillmark [--print[=json] [--follow]] [--replace] [--counter NAME] [--help] [--version]
</source>
        <translation>Aufruf: quillmark [--print[=json] [--follow]] [--replace] [--counter NAME] [--help] [--version]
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
        <translation>Zeigt in der Statusleiste Ihres Desktops, wie viele Tage seit einem gewählten Datum vergangen sind.

Optionen:
  --print        den aktuellen Titel einmal ausgeben und beenden
  --print=json   ihn als ein JSON-Objekt für das custom-Modul von waybar ausgeben und beenden
  --follow       mit --print: weiter ausgeben, eine Zeile bei jeder Änderung des Titels
  --replace      eine laufende Instanz ablösen, statt ihr Fenster zu öffnen
  --counter NAME einen eigenen Zähler namens NAME führen, mit eigenem Datum und Symbol
  -h, --help     diese Hilfe anzeigen und beenden
  -v, --version  Version und Build-Nummer anzeigen und beenden
</translation>
    </message>
    <message>
        <source>--follow goes with --print or --print=json</source>
        <translation>--follow ist nur mit --print oder --print=json möglich</translation>
    </message>
    <message>
        <source>the output was closed</source>
        <translation>die Ausgabe wurde geschlossen</translation>
    </message>
    <message>
        <source>cannot write the title: %1</source>
        <translation>der Titel kann nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>Quillmark needs a desktop session (X11 or Wayland): DISPLAY and WAYLAND_DISPLAY are unset</source>
        <translation>Quillmark braucht eine Desktop-Sitzung (X11 oder Wayland): DISPLAY und WAYLAND_DISPLAY sind nicht gesetzt</translation>
    </message>
    <message>
        <source>Quillmark cannot reach the desktop session (X11 or Wayland) at %1</source>
        <translation>Quillmark erreicht die Desktop-Sitzung (X11 oder Wayland) unter %1 nicht</translation>
    </message>
</context>
<context>
    <name>Counter</name>
    <message>
        <source>a counter&apos;s name cannot be empty</source>
        <translation>der Name eines Zählers darf nicht leer sein</translation>
    </message>
    <message>
        <source>a counter&apos;s name cannot be &quot;.&quot; or &quot;..&quot; or hold a &quot;/&quot;</source>
        <translation>der Name eines Zählers darf nicht „.“ oder „..“ sein oder ein „/“ enthalten</translation>
    </message>
    <message>
        <source>a counter&apos;s name cannot hold a control character</source>
        <translation>der Name eines Zählers darf keine Steuerzeichen enthalten</translation>
    </message>
    <message>
        <source>a counter&apos;s name can have at most %1 characters</source>
        <translation>der Name eines Zählers darf höchstens %1 Zeichen lang sein</translation>
    </message>
    <message>
        <source>a counter&apos;s name must be valid UTF-8 text</source>
        <translation>der Name eines Zählers muss gültiger UTF-8-Text sein</translation>
    </message>
    <message>
        <source>a counter&apos;s name cannot hold invisible formatting characters</source>
        <translation>der Name eines Zählers darf keine unsichtbaren Formatierungszeichen enthalten</translation>
    </message>
    <message>
        <source>a counter&apos;s name can take at most %1 bytes</source>
        <translation>der Name eines Zählers darf höchstens %1 Bytes belegen</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>A counter&apos;s name, then what it shows: &quot;Work: 12 days&quot;</extracomment>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>Installer</name>
    <message>
        <source>Quillmark couldn&apos;t install itself</source>
        <translation>Quillmark konnte sich nicht installieren</translation>
    </message>
    <message>
        <source>Please drag Quillmark onto the Applications folder in the install window, then open it from Applications.</source>
        <translation>Bitte ziehen Sie Quillmark im Installationsfenster auf den Ordner „Programme“ und öffnen Sie es dann aus „Programme“.</translation>
    </message>
</context>
<context>
    <name>NoTray</name>
    <message>
        <source>To see the count in the top bar, install and turn on the AppIndicator extension (package %1).</source>
        <translation>Um die Zahl in der oberen Leiste zu sehen, installieren und aktivieren Sie die Erweiterung AppIndicator (Paket %1).</translation>
    </message>
    <message>
        <source>To see the count in your panel, add a system tray to it.</source>
        <translation>Um die Zahl in Ihrer Leiste zu sehen, fügen Sie ihr einen Infobereich hinzu.</translation>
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
        <translation>Startdatum festlegen</translation>
    </message>
    <message numerus="yes">
        <source>%1 day(s)</source>
        <extracomment>The count in the bar; %1 is the number as the locale writes it, maybe negative.</extracomment>
        <translation>
            <numerusform>%1 Tag</numerusform>
            <numerusform>%1 Tage</numerusform>
        </translation>
    </message>
    <message>
        <source>since %1</source>
        <extracomment>%1 is the start date in the locale&apos;s long form, such as &quot;December 4, 2026&quot;.</extracomment>
        <translation>seit %1</translation>
    </message>
    <message numerus="yes">
        <source>%n year(s)</source>
        <translation>
            <numerusform>%n Jahr</numerusform>
            <numerusform>%n Jahre</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n month(s)</source>
        <translation>
            <numerusform>%n Monat</numerusform>
            <numerusform>%n Monate</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n week(s)</source>
        <translation>
            <numerusform>%n Woche</numerusform>
            <numerusform>%n Wochen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n day(s)</source>
        <translation>
            <numerusform>%n Tag</numerusform>
            <numerusform>%n Tage</numerusform>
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
        <translation>Heute: %1</translation>
    </message>
    <message>
        <source>Next: %1, in %2</source>
        <extracomment>%1 is the next milestone (&quot;100 days&quot;, &quot;1 year&quot;), %2 how far off it is (&quot;12 days&quot;).</extracomment>
        <translation>Nächster Meilenstein: %1, noch %2</translation>
    </message>
    <message>
        <source>Your preferences file cannot be read: it is larger than %1 MiB or nested too deeply. It is left as it is; changes last until Quillmark quits.</source>
        <translation>Ihre Einstellungsdatei kann nicht gelesen werden: Sie ist größer als %1 MiB oder zu tief verschachtelt. Sie bleibt, wie sie ist; Änderungen gelten, bis Quillmark beendet wird.</translation>
    </message>
</context>
<context>
    <name>StatusMenu</name>
    <message>
        <source>Change start date…</source>
        <translation>Startdatum ändern…</translation>
    </message>
    <message>
        <source>Set start date…</source>
        <translation>Startdatum festlegen…</translation>
    </message>
    <message>
        <source>Open at login</source>
        <translation>Bei Anmeldung öffnen</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Nach Updates suchen</translation>
    </message>
    <message>
        <source>Download version %1</source>
        <translation>Version %1 herunterladen</translation>
    </message>
    <message>
        <source>Quit Quillmark</source>
        <translation>Quillmark beenden</translation>
    </message>
    <message>
        <source>Show in bar</source>
        <translation>In der Leiste zeigen</translation>
    </message>
    <message>
        <source>Tell me at milestones</source>
        <translation>Bei Meilensteinen benachrichtigen</translation>
    </message>
    <message>
        <source>New counter…</source>
        <translation>Neuer Zähler…</translation>
    </message>
</context>
<context>
    <name>qm::CheckButton</name>
    <message>
        <source>Checking…</source>
        <translation>Suche läuft…</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Nach Updates suchen</translation>
    </message>
</context>
<context>
    <name>qm::CounterNameDialog</name>
    <message>
        <source>New counter</source>
        <translation>Neuer Zähler</translation>
    </message>
    <message>
        <source>Name of the new counter:</source>
        <translation>Name des neuen Zählers:</translation>
    </message>
    <message>
        <source>Start counter</source>
        <translation>Zähler starten</translation>
    </message>
</context>
<context>
    <name>qm::DateChooser</name>
    <message>
        <source>Start date</source>
        <translation>Startdatum</translation>
    </message>
</context>
<context>
    <name>qm::MainView</name>
    <message>
        <source>Open at login</source>
        <translation>Bei Anmeldung öffnen</translation>
    </message>
    <message>
        <source>Quit Quillmark</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Start date</source>
        <translation>Startdatum</translation>
    </message>
    <message>
        <source>Tell me at milestones</source>
        <translation>Bei Meilensteinen benachrichtigen</translation>
    </message>
</context>
<context>
    <name>qm::MonthGrid</name>
    <message>
        <source>Previous month</source>
        <translation>Vorheriger Monat</translation>
    </message>
    <message>
        <source>Next month</source>
        <translation>Nächster Monat</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Jahr</translation>
    </message>
    <message>
        <source>Calendar</source>
        <translation>Kalender</translation>
    </message>
</context>
<context>
    <name>qm::UpdateStatusView</name>
    <message>
        <source>You&apos;re up to date (version %1)</source>
        <translation>Auf dem neuesten Stand (Version %1)</translation>
    </message>
    <message>
        <source>Couldn&apos;t check for updates. Check your connection and try again.</source>
        <translation>Die Suche nach Updates ist fehlgeschlagen. Prüfen Sie Ihre Verbindung und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Version %1 is available</source>
        <translation>Version %1 ist verfügbar</translation>
    </message>
    <message>
        <source>Download update</source>
        <translation>Update herunterladen</translation>
    </message>
    <message>
        <source>Open the download, then double-click Quillmark to replace this version.</source>
        <translation>Öffnen Sie den Download und doppelklicken Sie dann auf Quillmark, um diese Version zu ersetzen.</translation>
    </message>
</context>
<context>
    <name>qm::WelcomeView</name>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Start counting</source>
        <translation>Zählung starten</translation>
    </message>
    <message>
        <source>Welcome to Quillmark</source>
        <translation>Willkommen bei Quillmark</translation>
    </message>
    <message>
        <source>Pick the date you want to count from. You can change it any time by clicking the count in your menu bar.</source>
        <translation>Wählen Sie das Datum, ab dem gezählt werden soll. Sie können es jederzeit ändern, indem Sie auf die Zahl in der Leiste klicken.</translation>
    </message>
</context>
</TS>
