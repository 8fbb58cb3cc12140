<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
<context>
    <name>CommandLine</name>
    <message>
        <source>%1 cannot be combined with another option</source>
        <translation>%1 não pode ser combinado com outra opção</translation>
    </message>
    <message>
        <source>unknown format in %1</source>
        <translation>formato desconhecido em %1</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>opção desconhecida %1</translation>
    </message>
    <message>
        <source>--replace cannot be combined with another option</source>
        <translation>--replace não pode ser combinado com outra opção</translation>
    </message>
    <message>
        <source>Quillmark %1 (build %2)
</source>
        <translation>Quillmark %1 (build %2)
</translation>
    </message>
    <message>
        <source>%1 needs a name</source>
        <translation>%1 precisa de um nome</translation>
    </message>
    <message>
        <source>%1 can be given only once</source>
        <translation>%1 só pode ser informado uma vez</translation>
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
        <translation>Mostra na bandeja da área de trabalho quantos dias se passaram desde uma data que você escolhe.

Opções:
  --print        imprimir o título atual uma vez e sair
  --print=json   imprimi-lo como um objeto JSON para o módulo custom do waybar e sair
  --follow       com --print: continuar imprimindo, uma linha a cada mudança do título
  --replace      substituir uma instância em execução em vez de abrir seu painel
  --counter NAME manter o contador separado chamado NAME, com data e ícone próprios
  -h, --help     mostrar esta ajuda e sair
  -v, --version  mostrar a versão e o número do build e sair
</translation>
    </message>
    <message>
        <source>--follow goes with --print or --print=json</source>
        <translation>--follow só pode ser usado com --print ou --print=json</translation>
    </message>
    <message>
        <source>the output was closed</source>
        <translation>a saída foi fechada</translation>
    </message>
    <message>
        <source>cannot write the title: %1</source>
        <translation>não é possível escrever o título: %1</translation>
    </message>
    <message>
        <source>Quillmark needs a desktop session (X11 or Wayland): DISPLAY and WAYLAND_DISPLAY are unset</source>
        <translation>O Quillmark precisa de uma sessão de desktop (X11 ou Wayland): DISPLAY e WAYLAND_DISPLAY não estão definidas</translation>
    </message>
    <message>
        <source>Quillmark cannot reach the desktop session (X11 or Wayland) at %1</source>
        <translation>O Quillmark não consegue acessar a sessão de desktop (X11 ou Wayland) indicada em %1</translation>
    </message>
</context>
<context>
    <name>Counter</name>
    <message>
        <source>a counter&apos;s name cannot be empty</source>
        <translation>o nome de um contador não pode ficar vazio</translation>
    </message>
    <message>
        <source>a counter&apos;s name cannot be &quot;.&quot; or &quot;..&quot; or hold a &quot;/&quot;</source>
        <translation>o nome de um contador não pode ser “.” nem “..” nem conter “/”</translation>
    </message>
    <message>
        <source>a counter&apos;s name cannot hold a control character</source>
        <translation>o nome de um contador não pode conter caracteres de controle</translation>
    </message>
    <message>
        <source>a counter&apos;s name can have at most %1 characters</source>
        <translation>o nome de um contador pode ter no máximo %1 caracteres</translation>
    </message>
    <message>
        <source>a counter&apos;s name must be valid UTF-8 text</source>
        <translation>o nome de um contador deve ser um texto UTF-8 válido</translation>
    </message>
    <message>
        <source>a counter&apos;s name cannot hold invisible formatting characters</source>
        <translation>o nome de um contador não pode conter caracteres de formatação invisíveis</translation>
    </message>
    <message>
        <source>a counter&apos;s name can take at most %1 bytes</source>
        <translation>o nome de um contador pode ocupar no máximo %1 bytes</translation>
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
        <translation>O Quillmark não conseguiu se instalar</translation>
    </message>
    <message>
        <source>Please drag Quillmark onto the Applications folder in the install window, then open it from Applications.</source>
        <translation>Arraste o Quillmark para a pasta Aplicativos na janela de instalação e depois abra-o a partir de Aplicativos.</translation>
    </message>
</context>
<context>
    <name>NoTray</name>
    <message>
        <source>To see the count in the top bar, install and turn on the AppIndicator extension (package %1).</source>
        <translation>Para ver a contagem na barra superior, instale e ative a extensão AppIndicator (pacote %1).</translation>
    </message>
    <message>
        <source>To see the count in your panel, add a system tray to it.</source>
        <translation>Para ver a contagem no seu painel, adicione a ele uma bandeja do sistema.</translation>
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
        <translation>Definir data de início</translation>
    </message>
    <message numerus="yes">
        <source>%1 day(s)</source>
        <extracomment>The count in the bar; %1 is the number as the locale writes it, maybe negative.</extracomment>
        <translation>
            <numerusform>%1 dia</numerusform>
            <numerusform>%1 dias</numerusform>
        </translation>
    </message>
    <message>
        <source>since %1</source>
        <extracomment>%1 is the start date in the locale&apos;s long form, such as &quot;December 4, 2026&quot;.</extracomment>
        <translation>desde %1</translation>
    </message>
    <message numerus="yes">
        <source>%n year(s)</source>
        <translation>
            <numerusform>%n ano</numerusform>
            <numerusform>%n anos</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n month(s)</source>
        <translation>
            <numerusform>%n mês</numerusform>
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
            <numerusform>%n dia</numerusform>
            <numerusform>%n dias</numerusform>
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
        <translation>Hoje: %1</translation>
    </message>
    <message>
        <source>Next: %1, in %2</source>
        <extracomment>%1 is the next milestone (&quot;100 days&quot;, &quot;1 year&quot;), %2 how far off it is (&quot;12 days&quot;).</extracomment>
        <translation>Próximo marco: %1, daqui a %2</translation>
    </message>
    <message>
        <source>Your preferences file cannot be read: it is larger than %1 MiB or nested too deeply. It is left as it is; changes last until Quillmark quits.</source>
        <translation>Seu arquivo de preferências não pode ser lido: passa de %1 MiB ou está aninhado demais. Ele fica como está; as mudanças valem até o Quillmark ser fechado.</translation>
    </message>
</context>
<context>
    <name>StatusMenu</name>
    <message>
        <source>Change start date…</source>
        <translation>Alterar data de início…</translation>
    </message>
    <message>
        <source>Set start date…</source>
        <translation>Definir data de início…</translation>
    </message>
    <message>
        <source>Open at login</source>
        <translation>Abrir ao iniciar sessão</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Verificar atualizações</translation>
    </message>
    <message>
        <source>Download version %1</source>
        <translation>Baixar a versão %1</translation>
    </message>
    <message>
        <source>Quit Quillmark</source>
        <translation>Sair do Quillmark</translation>
    </message>
    <message>
        <source>Show in bar</source>
        <translation>Mostrar na barra</translation>
    </message>
    <message>
        <source>Tell me at milestones</source>
        <translation>Avisar nos marcos</translation>
    </message>
    <message>
        <source>New counter…</source>
        <translation>Novo contador…</translation>
    </message>
</context>
<context>
    <name>qm::CheckButton</name>
    <message>
        <source>Checking…</source>
        <translation>Verificando…</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Verificar atualizações</translation>
    </message>
</context>
<context>
    <name>qm::CounterNameDialog</name>
    <message>
        <source>New counter</source>
        <translation>Novo contador</translation>
    </message>
    <message>
        <source>Name of the new counter:</source>
        <translation>Nome do novo contador:</translation>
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
        <translation>Data de início</translation>
    </message>
</context>
<context>
    <name>qm::MainView</name>
    <message>
        <source>Open at login</source>
        <translation>Abrir ao iniciar sessão</translation>
    </message>
    <message>
        <source>Quit Quillmark</source>
        <translation>Sair</translation>
    </message>
    <message>
        <source>Start date</source>
        <translation>Data de início</translation>
    </message>
    <message>
        <source>Tell me at milestones</source>
        <translation>Avisar nos marcos</translation>
    </message>
</context>
<context>
    <name>qm::MonthGrid</name>
    <message>
        <source>Previous month</source>
        <translation>Mês anterior</translation>
    </message>
    <message>
        <source>Next month</source>
        <translation>Próximo mês</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Ano</translation>
    </message>
    <message>
        <source>Calendar</source>
        <translation>Calendário</translation>
    </message>
</context>
<context>
    <name>qm::UpdateStatusView</name>
    <message>
        <source>You&apos;re up to date (version %1)</source>
        <translation>Você está atualizado (versão %1)</translation>
    </message>
    <message>
        <source>Couldn&apos;t check for updates. Check your connection and try again.</source>
        <translation>Não foi possível verificar se há atualizações. Verifique sua conexão e tente novamente.</translation>
    </message>
    <message>
        <source>Version %1 is available</source>
        <translation>A versão %1 está disponível</translation>
    </message>
    <message>
        <source>Download update</source>
        <translation>Baixar atualização</translation>
    </message>
    <message>
        <source>Open the download, then double-click Quillmark to replace this version.</source>
        <translation>Abra o download e clique duas vezes no Quillmark para substituir esta versão.</translation>
    </message>
</context>
<context>
    <name>qm::WelcomeView</name>
    <message>
        <source>Quit</source>
        <translation>Sair</translation>
    </message>
    <message>
        <source>Start counting</source>
        <translation>Começar a contar</translation>
    </message>
    <message>
        <source>Welcome to Quillmark</source>
        <translation>Boas-vindas ao Quillmark</translation>
    </message>
    <message>
        <source>Pick the date you want to count from. You can change it any time by clicking the count in your menu bar.</source>
        <translation>Escolha a data a partir da qual você quer contar. Você pode alterá-la a qualquer momento clicando no número na barra.</translation>
    </message>
</context>
</TS>
