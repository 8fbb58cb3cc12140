<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>CommandLine</name>
    <message>
        <source>%1 cannot be combined with another option</source>
        <translation>%1 no se puede combinar con otra opción</translation>
    </message>
    <message>
        <source>unknown format in %1</source>
        <translation>formato desconocido en %1</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>opción desconocida %1</translation>
    </message>
    <message>
        <source>--replace cannot be combined with another option</source>
        <translation>--replace no se puede combinar con otra opción</translation>
    </message>
    <message>
        <source>Quillmark %1 (build %2)
</source>
        <translation>Quillmark %1 (compilación %2)
</translation>
    </message>
    <message>
        <source>%1 needs a name</source>
        <translation>%1 necesita un nombre</translation>
    </message>
    <message>
        <source>%1 can be given only once</source>
        <translation>%1 solo se puede indicar una vez</translation>
    </message>
    <message>
        <source>Usage: quillmark [--print[=json] [--follow]] [--replace] [--counter NAME] [--help] [--version]
</source>
        <translation>Uso: quillmark [--print[=json] [--follow]] [--replace] [--counter NAME] [--help] [--version]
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
        <translation>Muestra en la bandeja del escritorio cuántos días han pasado desde una fecha que eliges.

Opciones:
  --print        imprimir el título actual una vez y salir
  --print=json   imprimirlo como un objeto JSON para el módulo custom de waybar y salir
  --follow       con --print: seguir imprimiendo, una línea cada vez que cambia el título
  --replace      sustituir a una instancia en marcha en lugar de abrir su panel
  --counter NAME llevar el contador aparte llamado NAME, con su propia fecha e icono
  -h, --help     mostrar esta ayuda y salir
  -v, --version  mostrar la versión y el número de compilación y salir
</translation>
    </message>
    <message>
        <source>--follow goes with --print or --print=json</source>
        <translation>--follow solo se puede usar con --print o --print=json</translation>
    </message>
    <message>
        <source>the output was closed</source>
        <translation>la salida se ha cerrado</translation>
    </message>
    <message>
        <source>cannot write the title: %1</source>
        <translation>no se puede escribir el título: %1</translation>
    </message>
    <message>
        <source>Quillmark needs a desktop session (X11 or Wayland): DISPLAY and WAYLAND_DISPLAY are unset</source>
        <translation>Quillmark necesita una sesión de escritorio (X11 o Wayland): DISPLAY y WAYLAND_DISPLAY no están definidas</translation>
    </message>
    <message>
        <source>Quillmark cannot reach the desktop session (X11 or Wayland) at %1</source>
        <translation>Quillmark no puede conectar con la sesión de escritorio (X11 o Wayland) indicada en %1</translation>
    </message>
</context>
<context>
    <name>Counter</name>
    <message>
        <source>a counter&apos;s name cannot be empty</source>
        <translation>el nombre de un contador no puede estar vacío</translation>
    </message>
    <message>
        <source>a counter&apos;s name cannot be &quot;.&quot; or &quot;..&quot; or hold a &quot;/&quot;</source>
        <translation>el nombre de un contador no puede ser «.» ni «..» ni contener «/»</translation>
    </message>
    <message>
        <source>a counter&apos;s name cannot hold a control character</source>
        <translation>el nombre de un contador no puede contener caracteres de control</translation>
    </message>
    <message>
        <source>a counter&apos;s name can have at most %1 characters</source>
        <translation>el nombre de un contador puede tener como máximo %1 caracteres</translation>
    </message>
    <message>
        <source>a counter&apos;s name must be valid UTF-8 text</source>
        <translation>el nombre de un contador debe ser texto UTF-8 válido</translation>
    </message>
    <message>
        <source>a counter&apos;s name cannot hold invisible formatting characters</source>
        <translation>el nombre de un contador no puede contener caracteres de formato invisibles</translation>
    </message>
    <message>
        <source>a counter&apos;s name can take at most %1 bytes</source>
        <translation>el nombre de un contador puede ocupar como máximo %1 bytes</translation>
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
        <translation>Quillmark no ha podido instalarse</translation>
    </message>
    <message>
        <source>Please drag Quillmark onto the Applications folder in the install window, then open it from Applications.</source>
        <translation>Arrastra Quillmark a la carpeta Aplicaciones en la ventana de instalación y ábrelo desde Aplicaciones.</translation>
    </message>
</context>
<context>
    <name>NoTray</name>
    <message>
        <source>To see the count in the top bar, install and turn on the AppIndicator extension (package %1).</source>
        <translation>Para ver la cuenta en la barra superior, instala y activa la extensión AppIndicator (paquete %1).</translation>
    </message>
    <message>
        <source>To see the count in your panel, add a system tray to it.</source>
        <translation>Para ver la cuenta en tu panel, añádele un área de notificación.</translation>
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
        <translation>Definir fecha de inicio</translation>
    </message>
    <message numerus="yes">
        <source>%1 day(s)</source>
        <extracomment>The count in the bar; %1 is the number as the locale writes it, maybe negative.</extracomment>
        <translation>
            <numerusform>%1 día</numerusform>
            <numerusform>%1 días</numerusform>
        </translation>
    </message>
    <message>
        <source>since %1</source>
        <extracomment>%1 is the start date in the locale&apos;s long form, such as &quot;December 4, 2026&quot;.</extracomment>
        <translation>desde el %1</translation>
    </message>
    <message numerus="yes">
        <source>%n year(s)</source>
        <translation>
            <numerusform>%n año</numerusform>
            <numerusform>%n años</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n month(s)</source>
        <translation>
            <numerusform>%n mes</numerusform>
            <numerusform>%n meses</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n week(s)</source>
        <translation>
            <numerusform>%n semana</numerusform>
            <numerusform>%n semanas</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n day(s)</source>
        <translation>
            <numerusform>%n día</numerusform>
            <numerusform>%n días</numerusform>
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
        <translation>Hoy: %1</translation>
    </message>
    <message>
        <source>Next: %1, in %2</source>
        <extracomment>%1 is the next milestone (&quot;100 days&quot;, &quot;1 year&quot;), %2 how far off it is (&quot;12 days&quot;).</extracomment>
        <translation>Próximo hito: %1, dentro de %2</translation>
    </message>
    <message>
        <source>Your preferences file cannot be read: it is larger than %1 MiB or nested too deeply. It is left as it is; changes last until Quillmark quits.</source>
        <translation>No se puede leer tu archivo de preferencias: supera los %1 MiB o está anidado demasiado. Se deja como está; los cambios duran hasta que cierres Quillmark.</translation>
    </message>
</context>
<context>
    <name>StatusMenu</name>
    <message>
        <source>Change start date…</source>
        <translation>Cambiar fecha de inicio…</translation>
    </message>
    <message>
        <source>Set start date…</source>
        <translation>Definir fecha de inicio…</translation>
    </message>
    <message>
        <source>Open at login</source>
        <translation>Abrir al iniciar sesión</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Buscar actualizaciones</translation>
    </message>
    <message>
        <source>Download version %1</source>
        <translation>Descargar la versión %1</translation>
    </message>
    <message>
        <source>Quit Quillmark</source>
        <translation>Salir de Quillmark</translation>
    </message>
    <message>
        <source>Show in bar</source>
        <translation>Mostrar en la barra</translation>
    </message>
    <message>
        <source>Tell me at milestones</source>
        <translation>Avisarme en los hitos</translation>
    </message>
    <message>
        <source>New counter…</source>
        <translation>Nuevo contador…</translation>
    </message>
</context>
<context>
    <name>qm::CheckButton</name>
    <message>
        <source>Checking…</source>
        <translation>Buscando…</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Buscar actualizaciones</translation>
    </message>
</context>
<context>
    <name>qm::CounterNameDialog</name>
    <message>
        <source>New counter</source>
        <translation>Nuevo contador</translation>
    </message>
    <message>
        <source>Name of the new counter:</source>
        <translation>Nombre del nuevo contador:</translation>
    </message>
    <message>
        <source>Start counter</source>
        <translation>Iniciar contador</translation>
    </message>
</context>
<context>
    <name>qm::DateChooser</name>
    <message>
        <source>Start date</source>
        <translation>Fecha de inicio</translation>
    </message>
</context>
<context>
    <name>qm::MainView</name>
    <message>
        <source>Open at login</source>
        <translation>Abrir al iniciar sesión</translation>
    </message>
    <message>
        <source>Quit Quillmark</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>Start date</source>
        <translation>Fecha de inicio</translation>
    </message>
    <message>
        <source>Tell me at milestones</source>
        <translation>Avisarme en los hitos</translation>
    </message>
</context>
<context>
    <name>qm::MonthGrid</name>
    <message>
        <source>Previous month</source>
        <translation>Mes anterior</translation>
    </message>
    <message>
        <source>Next month</source>
        <translation>Mes siguiente</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Año</translation>
    </message>
    <message>
        <source>Calendar</source>
        <translation>Calendario</translation>
    </message>
</context>
<context>
    <name>qm::UpdateStatusView</name>
    <message>
        <source>You&apos;re up to date (version %1)</source>
        <translation>Está al día (versión %1)</translation>
    </message>
    <message>
        <source>Couldn&apos;t check for updates. Check your connection and try again.</source>
        <translation>No se han podido buscar actualizaciones. Comprueba la conexión e inténtalo de nuevo.</translation>
    </message>
    <message>
        <source>Version %1 is available</source>
        <translation>La versión %1 está disponible</translation>
    </message>
    <message>
        <source>Download update</source>
        <translation>Descargar actualización</translation>
    </message>
    <message>
        <source>Open the download, then double-click Quillmark to replace this version.</source>
        <translation>Abre la descarga y haz doble clic en Quillmark para reemplazar esta versión.</translation>
    </message>
</context>
<context>
    <name>qm::WelcomeView</name>
    <message>
        <source>Quit</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>Start counting</source>
        <translation>Empezar a contar</translation>
    </message>
    <message>
        <source>Welcome to Quillmark</source>
        <translation>Bienvenido a Quillmark</translation>
    </message>
    <message>
        <source>Pick the date you want to count from. You can change it any time by clicking the count in your menu bar.</source>
        <translation>Elige la fecha desde la que quieres contar. Puedes cambiarla cuando quieras haciendo clic en el número de la barra.</translation>
    </message>
</context>
</TS>
