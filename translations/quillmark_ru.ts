<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>CommandLine</name>
    <message>
        <source>%1 cannot be combined with another option</source>
        <translation>%1 нельзя сочетать с другими параметрами</translation>
    </message>
    <message>
        <source>unknown format in %1</source>
        <translation>неизвестный формат в %1</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>неизвестный параметр %1</translation>
    </message>
    <message>
        <source>--replace cannot be combined with another option</source>
        <translation>--replace нельзя сочетать с другими параметрами</translation>
    </message>
    <message>
        <source>Quillmark %1 (build %2)
</source>
        <translation>Quillmark %1 (сборка %2)
</translation>
    </message>
    <message>
        <source>%1 needs a name</source>
        <translation>для %1 нужно имя</translation>
    </message>
    <message>
        <source>%1 can be given only once</source>
        <translation>%1 можно указать только один раз</translation>
    </message>
    <message>
        <source>Usage: quillmark [--print[=json] [--follow]] [--replace] [--counter NAME] [--help] [--version]
</source>
        <translation>Использование: quillmark [--print[=json] [--follow]] [--replace] [--counter NAME] [--help] [--version]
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
        <translation>Показывает в системном лотке, сколько дней прошло с выбранной вами даты.

Параметры:
  --print        вывести текущий заголовок один раз и выйти
  --print=json   вывести его одним объектом JSON для модуля custom в waybar и выйти
  --follow       с --print: продолжать вывод, по строке при каждом изменении заголовка
  --replace      заменить запущенный экземпляр вместо открытия его панели
  --counter NAME вести отдельный счётчик с именем NAME, со своей датой и значком
  -h, --help     показать эту справку и выйти
  -v, --version  показать версию и номер сборки и выйти
</translation>
    </message>
    <message>
        <source>--follow goes with --print or --print=json</source>
        <translation>--follow можно сочетать только с --print или --print=json</translation>
    </message>
    <message>
        <source>the output was closed</source>
        <translation>поток вывода закрыт</translation>
    </message>
    <message>
        <source>cannot write the title: %1</source>
        <translation>не удаётся вывести заголовок: %1</translation>
    </message>
    <message>
        <source>Quillmark needs a desktop session (X11 or Wayland): DISPLAY and WAYLAND_DISPLAY are unset</source>
        <translation>Quillmark нужен сеанс рабочего стола (X11 или Wayland): переменные DISPLAY и WAYLAND_DISPLAY не заданы</translation>
    </message>
    <message>
        <source>Quillmark cannot reach the desktop session (X11 or Wayland) at %1</source>
        <translation>Quillmark не может подключиться к сеансу рабочего стола (X11 или Wayland), указанному в %1</translation>
    </message>
</context>
<context>
    <name>Counter</name>
    <message>
        <source>a counter&apos;s name cannot be empty</source>
        <translation>имя счётчика не может быть пустым</translation>
    </message>
    <message>
        <source>a counter&apos;s name cannot be &quot;.&quot; or &quot;..&quot; or hold a &quot;/&quot;</source>
        <translation>имя счётчика не может быть «.» или «..» и содержать «/»</translation>
    </message>
    <message>
        <source>a counter&apos;s name cannot hold a control character</source>
        <translation>имя счётчика не может содержать управляющие символы</translation>
    </message>
    <message>
        <source>a counter&apos;s name can have at most %1 characters</source>
        <translation>имя счётчика может содержать не более %1 символов</translation>
    </message>
    <message>
        <source>a counter&apos;s name must be valid UTF-8 text</source>
        <translation>имя счётчика должно быть корректным текстом UTF-8</translation>
    </message>
    <message>
        <source>a counter&apos;s name cannot hold invisible formatting characters</source>
        <translation>имя счётчика не может содержать невидимые символы форматирования</translation>
    </message>
    <message>
        <source>a counter&apos;s name can take at most %1 bytes</source>
        <translation>имя счётчика может занимать не более %1 байт</translation>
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
        <translation>Не удалось установить Quillmark</translation>
    </message>
    <message>
        <source>Please drag Quillmark onto the Applications folder in the install window, then open it from Applications.</source>
        <translation>Перетащите Quillmark в папку «Программы» в окне установки, затем откройте его из папки «Программы».</translation>
    </message>
</context>
<context>
    <name>NoTray</name>
    <message>
        <source>To see the count in the top bar, install and turn on the AppIndicator extension (package %1).</source>
        <translation>Чтобы видеть счёт на верхней панели, установите и включите расширение AppIndicator (пакет %1).</translation>
    </message>
    <message>
        <source>To see the count in your panel, add a system tray to it.</source>
        <translation>Чтобы видеть счёт на своей панели, добавьте на неё системный лоток.</translation>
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
        <translation>Задать дату начала</translation>
    </message>
    <message numerus="yes">
        <source>%1 day(s)</source>
        <extracomment>The count in the bar; %1 is the number as the locale writes it, maybe negative.</extracomment>
        <translation>
            <numerusform>%1 день</numerusform>
            <numerusform>%1 дня</numerusform>
            <numerusform>%1 дней</numerusform>
        </translation>
    </message>
    <message>
        <source>since %1</source>
        <extracomment>%1 is the start date in the locale&apos;s long form, such as &quot;December 4, 2026&quot;.</extracomment>
        <translation>с %1</translation>
    </message>
    <message numerus="yes">
        <source>%n year(s)</source>
        <translation>
            <numerusform>%n год</numerusform>
            <numerusform>%n года</numerusform>
            <numerusform>%n лет</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n month(s)</source>
        <translation>
            <numerusform>%n месяц</numerusform>
            <numerusform>%n месяца</numerusform>
            <numerusform>%n месяцев</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n week(s)</source>
        <translation>
            <numerusform>%n неделя</numerusform>
            <numerusform>%n недели</numerusform>
            <numerusform>%n недель</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n day(s)</source>
        <translation>
            <numerusform>%n день</numerusform>
            <numerusform>%n дня</numerusform>
            <numerusform>%n дней</numerusform>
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
        <translation>Сегодня %1</translation>
    </message>
    <message>
        <source>Next: %1, in %2</source>
        <extracomment>%1 is the next milestone (&quot;100 days&quot;, &quot;1 year&quot;), %2 how far off it is (&quot;12 days&quot;).</extracomment>
        <translation>Следующая дата: %1, через %2</translation>
    </message>
    <message>
        <source>Your preferences file cannot be read: it is larger than %1 MiB or nested too deeply. It is left as it is; changes last until Quillmark quits.</source>
        <translation>Не удаётся прочитать файл настроек: он больше %1 МиБ или слишком глубоко вложен. Он остаётся как есть; изменения действуют до закрытия Quillmark.</translation>
    </message>
</context>
<context>
    <name>StatusMenu</name>
    <message>
        <source>Change start date…</source>
        <translation>Изменить дату начала…</translation>
    </message>
    <message>
        <source>Set start date…</source>
        <translation>Задать дату начала…</translation>
    </message>
    <message>
        <source>Open at login</source>
        <translation>Открывать при входе</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Искать обновления</translation>
    </message>
    <message>
        <source>Download version %1</source>
        <translation>Скачать версию %1</translation>
    </message>
    <message>
        <source>Quit Quillmark</source>
        <translation>Выйти из Quillmark</translation>
    </message>
    <message>
        <source>Show in bar</source>
        <translation>Показывать на панели</translation>
    </message>
    <message>
        <source>Tell me at milestones</source>
        <translation>Сообщать о памятных датах</translation>
    </message>
    <message>
        <source>New counter…</source>
        <translation>Новый счётчик…</translation>
    </message>
</context>
<context>
    <name>qm::CheckButton</name>
    <message>
        <source>Checking…</source>
        <translation>Проверка…</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Искать обновления</translation>
    </message>
</context>
<context>
    <name>qm::CounterNameDialog</name>
    <message>
        <source>New counter</source>
        <translation>Новый счётчик</translation>
    </message>
    <message>
        <source>Name of the new counter:</source>
        <translation>Имя нового счётчика:</translation>
    </message>
    <message>
        <source>Start counter</source>
        <translation>Запустить счётчик</translation>
    </message>
</context>
<context>
    <name>qm::DateChooser</name>
    <message>
        <source>Start date</source>
        <translation>Дата начала</translation>
    </message>
</context>
<context>
    <name>qm::MainView</name>
    <message>
        <source>Open at login</source>
        <translation>Открывать при входе</translation>
    </message>
    <message>
        <source>Quit Quillmark</source>
        <translation>Выйти</translation>
    </message>
    <message>
        <source>Start date</source>
        <translation>Дата начала</translation>
    </message>
    <message>
        <source>Tell me at milestones</source>
        <translation>Сообщать о памятных датах</translation>
    </message>
</context>
<context>
    <name>qm::MonthGrid</name>
    <message>
        <source>Previous month</source>
        <translation>Предыдущий месяц</translation>
    </message>
    <message>
        <source>Next month</source>
        <translation>Следующий месяц</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Год</translation>
    </message>
    <message>
        <source>Calendar</source>
        <translation>Календарь</translation>
    </message>
</context>
<context>
    <name>qm::UpdateStatusView</name>
    <message>
        <source>You&apos;re up to date (version %1)</source>
        <translation>Установлена последняя версия (%1)</translation>
    </message>
    <message>
        <source>Couldn&apos;t check for updates. Check your connection and try again.</source>
        <translation>Не удалось проверить обновления. Проверьте подключение и повторите попытку.</translation>
    </message>
    <message>
        <source>Version %1 is available</source>
        <translation>Доступна версия %1</translation>
    </message>
    <message>
        <source>Download update</source>
        <translation>Скачать обновление</translation>
    </message>
    <message>
        <source>Open the download, then double-click Quillmark to replace this version.</source>
        <translation>Откройте загруженный файл и дважды щёлкните Quillmark, чтобы заменить эту версию.</translation>
    </message>
</context>
<context>
    <name>qm::WelcomeView</name>
    <message>
        <source>Quit</source>
        <translation>Выйти</translation>
    </message>
    <message>
        <source>Start counting</source>
        <translation>Начать отсчёт</translation>
    </message>
    <message>
        <source>Welcome to Quillmark</source>
        <translation>Добро пожаловать в Quillmark</translation>
    </message>
    <message>
        <source>Pick the date you want to count from. You can change it any time by clicking the count in your menu bar.</source>
        <translation>Выберите дату, от которой вести отсчёт. Её можно изменить в любой момент, щёлкнув число на панели.</translation>
    </message>
</context>
</TS>
