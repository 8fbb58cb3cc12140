<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl_PL">
<context>
    <name>CommandLine</name>
    <message>
        <source>%1 cannot be combined with another option</source>
        <translation>%1 nie można łączyć z inną opcją</translation>
    </message>
    <message>
        <source>unknown format in %1</source>
        <translation>nieznany format w %1</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>nieznana opcja %1</translation>
    </message>
    <message>
        <source>--replace cannot be combined with another option</source>
        <translation>--replace nie można łączyć z inną opcją</translation>
    </message>
    <message>
        <source>Quillmark %1 (build %2)
</source>
        <translation>Quillmark %1 (kompilacja %2)
</translation>
    </message>
    <message>
        <source>%1 needs a name</source>
        <translation>%1 wymaga nazwy</translation>
    </message>
    <message>
        <source>%1 can be given only once</source>
        <translation>%1 można podać tylko raz</translation>
    </message>
    <message>
        <source>Usage: quillmark [--print[=json] [--follow]] [--replace] [--counter NAME] [--help] [--version]
</source>
        <translation>Użycie: quillmark [--print[=json] [--follow]] [--replace] [--counter NAME] [--help] [--version]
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
        <translation>Pokazuje w zasobniku pulpitu, ile dni minęło od wybranej daty.

Opcje:
  --print        wypisz bieżący tytuł raz i zakończ
  --print=json   wypisz go jako jeden obiekt JSON dla modułu custom w waybar i zakończ
  --follow       z --print: wypisuj dalej, jeden wiersz przy każdej zmianie tytułu
  --replace      zastąp działającą instancję zamiast otwierać jej panel
  --counter NAME prowadzić osobny licznik o nazwie NAME, z własną datą i ikoną
  -h, --help     pokaż tę pomoc i zakończ
  -v, --version  pokaż wersję i numer kompilacji i zakończ
</translation>
    </message>
    <message>
        <source>--follow goes with --print or --print=json</source>
        <translation>--follow można łączyć tylko z --print lub --print=json</translation>
    </message>
    <message>
        <source>the output was closed</source>
        <translation>wyjście zostało zamknięte</translation>
    </message>
    <message>
        <source>cannot write the title: %1</source>
        <translation>nie można wypisać tytułu: %1</translation>
    </message>
    <message>
        <source>Quillmark needs a desktop session (X11 or Wayland): DISPLAY and WAYLAND_DISPLAY are unset</source>
        <translation>Quillmark potrzebuje sesji pulpitu (X11 lub Wayland): zmienne DISPLAY i WAYLAND_DISPLAY nie są ustawione</translation>
    </message>
    <message>
        <source>Quillmark cannot reach the desktop session (X11 or Wayland) at %1</source>
        <translation>Quillmark nie może połączyć się z sesją pulpitu (X11 lub Wayland) wskazaną w %1</translation>
    </message>
</context>
<context>
    <name>Counter</name>
    <message>
        <source>a counter&apos;s name cannot be empty</source>
        <translation>nazwa licznika nie może być pusta</translation>
    </message>
    <message>
        <source>a counter&apos;s name cannot be &quot;.&quot; or &quot;..&quot; or hold a &quot;/&quot;</source>
        <translation>nazwa licznika nie może być „.” ani „..” ani zawierać „/”</translation>
    </message>
    <message>
        <source>a counter&apos;s name cannot hold a control character</source>
        <translation>nazwa licznika nie może zawierać znaków sterujących</translation>
    </message>
    <message>
        <source>a counter&apos;s name can have at most %1 characters</source>
        <translation>nazwa licznika może mieć najwyżej %1 znaki</translation>
    </message>
    <message>
        <source>a counter&apos;s name must be valid UTF-8 text</source>
        <translation>nazwa licznika musi być poprawnym tekstem UTF-8</translation>
    </message>
    <message>
        <source>a counter&apos;s name cannot hold invisible formatting characters</source>
        <translation>nazwa licznika nie może zawierać niewidocznych znaków formatujących</translation>
    </message>
    <message>
        <source>a counter&apos;s name can take at most %1 bytes</source>
        <translation>nazwa licznika może zajmować najwyżej %1 bajtów</translation>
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
        <translation>Nie udało się zainstalować Quillmark</translation>
    </message>
    <message>
        <source>Please drag Quillmark onto the Applications folder in the install window, then open it from Applications.</source>
        <translation>Przeciągnij Quillmark do folderu Aplikacje w oknie instalacji, a następnie otwórz go z folderu Aplikacje.</translation>
    </message>
</context>
<context>
    <name>NoTray</name>
    <message>
        <source>To see the count in the top bar, install and turn on the AppIndicator extension (package %1).</source>
        <translation>Aby widzieć licznik na górnym pasku, zainstaluj i włącz rozszerzenie AppIndicator (pakiet %1).</translation>
    </message>
    <message>
        <source>To see the count in your panel, add a system tray to it.</source>
        <translation>Aby widzieć licznik na swoim panelu, dodaj do niego zasobnik systemowy.</translation>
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
        <translation>Ustaw datę początkową</translation>
    </message>
    <message numerus="yes">
        <source>%1 day(s)</source>
        <extracomment>The count in the bar; %1 is the number as the locale writes it, maybe negative.</extracomment>
        <translation>
            <numerusform>%1 dzień</numerusform>
            <numerusform>%1 dni</numerusform>
            <numerusform>%1 dni</numerusform>
        </translation>
    </message>
    <message>
        <source>since %1</source>
        <extracomment>%1 is the start date in the locale&apos;s long form, such as &quot;December 4, 2026&quot;.</extracomment>
        <translation>od %1</translation>
    </message>
    <message numerus="yes">
        <source>%n year(s)</source>
        <translation>
            <numerusform>%n rok</numerusform>
            <numerusform>%n lata</numerusform>
            <numerusform>%n lat</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n month(s)</source>
        <translation>
            <numerusform>%n miesiąc</numerusform>
            <numerusform>%n miesiące</numerusform>
            <numerusform>%n miesięcy</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n week(s)</source>
        <translation>
            <numerusform>%n tydzień</numerusform>
            <numerusform>%n tygodnie</numerusform>
            <numerusform>%n tygodni</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n day(s)</source>
        <translation>
            <numerusform>%n dzień</numerusform>
            <numerusform>%n dni</numerusform>
            <numerusform>%n dni</numerusform>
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
        <translation>Dziś: %1</translation>
    </message>
    <message>
        <source>Next: %1, in %2</source>
        <extracomment>%1 is the next milestone (&quot;100 days&quot;, &quot;1 year&quot;), %2 how far off it is (&quot;12 days&quot;).</extracomment>
        <translation>Następny kamień milowy: %1, za %2</translation>
    </message>
    <message>
        <source>Your preferences file cannot be read: it is larger than %1 MiB or nested too deeply. It is left as it is; changes last until Quillmark quits.</source>
        <translation>Nie można odczytać pliku preferencji: jest większy niż %1 MiB lub zbyt głęboko zagnieżdżony. Pozostaje bez zmian; zmiany obowiązują do zamknięcia Quillmark.</translation>
    </message>
</context>
<context>
    <name>StatusMenu</name>
    <message>
        <source>Change start date…</source>
        <translation>Zmień datę początkową…</translation>
    </message>
    <message>
        <source>Set start date…</source>
        <translation>Ustaw datę początkową…</translation>
    </message>
    <message>
        <source>Open at login</source>
        <translation>Otwieraj po zalogowaniu</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Sprawdź aktualizacje</translation>
    </message>
    <message>
        <source>Download version %1</source>
        <translation>Pobierz wersję %1</translation>
    </message>
    <message>
        <source>Quit Quillmark</source>
        <translation>Zakończ Quillmark</translation>
    </message>
    <message>
        <source>Show in bar</source>
        <translation>Pokaż na pasku</translation>
    </message>
    <message>
        <source>Tell me at milestones</source>
        <translation>Powiadamiaj o kamieniach milowych</translation>
    </message>
    <message>
        <source>New counter…</source>
        <translation>Nowy licznik…</translation>
    </message>
</context>
<context>
    <name>qm::CheckButton</name>
    <message>
        <source>Checking…</source>
        <translation>Sprawdzanie…</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Sprawdź aktualizacje</translation>
    </message>
</context>
<context>
    <name>qm::CounterNameDialog</name>
    <message>
        <source>New counter</source>
        <translation>Nowy licznik</translation>
    </message>
    <message>
        <source>Name of the new counter:</source>
        <translation>Nazwa nowego licznika:</translation>
    </message>
    <message>
        <source>Start counter</source>
        <translation>Uruchom licznik</translation>
    </message>
</context>
<context>
    <name>qm::DateChooser</name>
    <message>
        <source>Start date</source>
        <translation>Data początkowa</translation>
    </message>
</context>
<context>
    <name>qm::MainView</name>
    <message>
        <source>Open at login</source>
        <translation>Otwieraj po zalogowaniu</translation>
    </message>
    <message>
        <source>Quit Quillmark</source>
        <translation>Zakończ</translation>
    </message>
    <message>
        <source>Start date</source>
        <translation>Data początkowa</translation>
    </message>
    <message>
        <source>Tell me at milestones</source>
        <translation>Powiadamiaj o kamieniach milowych</translation>
    </message>
</context>
<context>
    <name>qm::MonthGrid</name>
    <message>
        <source>Previous month</source>
        <translation>Poprzedni miesiąc</translation>
    </message>
    <message>
        <source>Next month</source>
        <translation>Następny miesiąc</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Rok</translation>
    </message>
    <message>
        <source>Calendar</source>
        <translation>Kalendarz</translation>
    </message>
</context>
<context>
    <name>qm::UpdateStatusView</name>
    <message>
        <source>You&apos;re up to date (version %1)</source>
        <translation>Masz aktualną wersję (%1)</translation>
    </message>
    <message>
        <source>Couldn&apos;t check for updates. Check your connection and try again.</source>
        <translation>Nie udało się sprawdzić aktualizacji. Sprawdź połączenie i spróbuj ponownie.</translation>
    </message>
    <message>
        <source>Version %1 is available</source>
        <translation>Dostępna jest wersja %1</translation>
    </message>
    <message>
        <source>Download update</source>
        <translation>Pobierz aktualizację</translation>
    </message>
    <message>
        <source>Open the download, then double-click Quillmark to replace this version.</source>
        <translation>Otwórz pobrany plik, a następnie kliknij dwukrotnie Quillmark, aby zastąpić tę wersję.</translation>
    </message>
</context>
<context>
    <name>qm::WelcomeView</name>
    <message>
        <source>Quit</source>
        <translation>Zakończ</translation>
    </message>
    <message>
        <source>Start counting</source>
        <translation>Zacznij liczyć</translation>
    </message>
    <message>
        <source>Welcome to Quillmark</source>
        <translation>Witaj w Quillmark</translation>
    </message>
    <message>
        <source>Pick the date you want to count from. You can change it any time by clicking the count in your menu bar.</source>
        <translation>Wybierz datę, od której chcesz liczyć. Możesz ją zmienić w dowolnej chwili, klikając liczbę na pasku.</translation>
    </message>
</context>
</TS>
