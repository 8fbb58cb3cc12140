<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CommandLine</name>
    <message>
        <source>%1 cannot be combined with another option</source>
        <translation>%1 不能与其他选项同时使用</translation>
    </message>
    <message>
        <source>unknown format in %1</source>
        <translation>%1 中的格式未知</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>未知选项 %1</translation>
    </message>
    <message>
        <source>--replace cannot be combined with another option</source>
        <translation>--replace 不能与其他选项同时使用</translation>
    </message>
    <message>
        <source>Quillmark %1 (build %2)
</source>
        <translation>Quillmark %1（构建 %2）
</translation>
    </message>
    <message>
        <source>%1 needs a name</source>
        <translation>%1 需要一个名称</translation>
    </message>
    <message>
        <source>%1 can be given only once</source>
        <translation>%1 只能指定一次</translation>
    </message>
    <message>
        <source>Usage: quillmark [--print[=json] [--follow]] [--replace] [--counter NAME] [--help] [--version]
</source>
        <translation>用法：quillmark [--print[=json] [--follow]] [--replace] [--counter NAME] [--help] [--version]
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
        <translation>在桌面托盘中显示自你选定的日期以来已经过去了多少天。

选项:
  --print        输出当前标题一次后退出
  --print=json   以 waybar 自定义模块所用的单个 JSON 对象输出后退出
  --follow       与 --print 同时使用：持续输出，标题每变化一次输出一行
  --replace      接替正在运行的实例，而不是打开它的面板
  --counter NAME 使用名为 NAME 的独立计数器，有自己的日期和图标
  -h, --help     显示此帮助后退出
  -v, --version  显示版本和构建号后退出
</translation>
    </message>
    <message>
        <source>--follow goes with --print or --print=json</source>
        <translation>--follow 只能与 --print 或 --print=json 同时使用</translation>
    </message>
    <message>
        <source>the output was closed</source>
        <translation>输出已关闭</translation>
    </message>
    <message>
        <source>cannot write the title: %1</source>
        <translation>无法输出标题：%1</translation>
    </message>
    <message>
        <source>Quillmark needs a desktop session (X11 or Wayland): DISPLAY and WAYLAND_DISPLAY are unset</source>
        <translation>Quillmark 需要桌面会话（X11 或 Wayland）：DISPLAY 和 WAYLAND_DISPLAY 均未设置</translation>
    </message>
    <message>
        <source>Quillmark cannot reach the desktop session (X11 or Wayland) at %1</source>
        <translation>Quillmark 无法连接 %1 所指的桌面会话（X11 或 Wayland）</translation>
    </message>
</context>
<context>
    <name>Counter</name>
    <message>
        <source>a counter&apos;s name cannot be empty</source>
        <translation>计数器名称不能为空</translation>
    </message>
    <message>
        <source>a counter&apos;s name cannot be &quot;.&quot; or &quot;..&quot; or hold a &quot;/&quot;</source>
        <translation>计数器名称不能是“.”或“..”，也不能包含“/”</translation>
    </message>
    <message>
        <source>a counter&apos;s name cannot hold a control character</source>
        <translation>计数器名称不能包含控制字符</translation>
    </message>
    <message>
        <source>a counter&apos;s name can have at most %1 characters</source>
        <translation>计数器名称最多 %1 个字符</translation>
    </message>
    <message>
        <source>a counter&apos;s name must be valid UTF-8 text</source>
        <translation>计数器的名称必须是有效的 UTF-8 文本</translation>
    </message>
    <message>
        <source>a counter&apos;s name cannot hold invisible formatting characters</source>
        <translation>计数器的名称不能包含不可见的格式字符</translation>
    </message>
    <message>
        <source>a counter&apos;s name can take at most %1 bytes</source>
        <translation>计数器的名称最多占 %1 个字节</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>A counter&apos;s name, then what it shows: &quot;Work: 12 days&quot;</extracomment>
        <translation>%1：%2</translation>
    </message>
</context>
<context>
    <name>Installer</name>
    <message>
        <source>Quillmark couldn&apos;t install itself</source>
        <translation>Quillmark 无法自行安装</translation>
    </message>
    <message>
        <source>Please drag Quillmark onto the Applications folder in the install window, then open it from Applications.</source>
        <translation>请在安装窗口中将 Quillmark 拖到“应用程序”文件夹，然后从“应用程序”中打开它。</translation>
    </message>
</context>
<context>
    <name>NoTray</name>
    <message>
        <source>To see the count in the top bar, install and turn on the AppIndicator extension (package %1).</source>
        <translation>要在顶栏中显示天数，请安装并启用 AppIndicator 扩展（软件包 %1）。</translation>
    </message>
    <message>
        <source>To see the count in your panel, add a system tray to it.</source>
        <translation>要在面板中显示天数，请在面板中添加系统托盘。</translation>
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
        <translation>设置开始日期</translation>
    </message>
    <message numerus="yes">
        <source>%1 day(s)</source>
        <extracomment>The count in the bar; %1 is the number as the locale writes it, maybe negative.</extracomment>
        <translation>
            <numerusform>%1 天</numerusform>
        </translation>
    </message>
    <message>
        <source>since %1</source>
        <extracomment>%1 is the start date in the locale&apos;s long form, such as &quot;December 4, 2026&quot;.</extracomment>
        <translation>自%1起</translation>
    </message>
    <message numerus="yes">
        <source>%n year(s)</source>
        <translation>
            <numerusform>%n 年</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n month(s)</source>
        <translation>
            <numerusform>%n 个月</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n week(s)</source>
        <translation>
            <numerusform>%n 周</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n day(s)</source>
        <translation>
            <numerusform>%n 天</numerusform>
        </translation>
    </message>
    <message>
        <source>, </source>
        <comment>breakdown separator</comment>
        <extracomment>Between the pieces of &quot;1 year, 2 months, 1 week, 3 days&quot;.</extracomment>
        <translation> </translation>
    </message>
    <message>
        <source>%1 today</source>
        <extracomment>A milestone&apos;s notification; %1 is &quot;100 days&quot; or &quot;1 year&quot;.</extracomment>
        <translation>今天满%1</translation>
    </message>
    <message>
        <source>Next: %1, in %2</source>
        <extracomment>%1 is the next milestone (&quot;100 days&quot;, &quot;1 year&quot;), %2 how far off it is (&quot;12 days&quot;).</extracomment>
        <translation>下一个里程碑：%1，还有%2</translation>
    </message>
    <message>
        <source>Your preferences file cannot be read: it is larger than %1 MiB or nested too deeply. It is left as it is; changes last until Quillmark quits.</source>
        <translation>无法读取偏好设置文件：它超过 %1 MiB 或嵌套过深。文件保持原样；更改在退出 Quillmark 之前有效。</translation>
    </message>
</context>
<context>
    <name>StatusMenu</name>
    <message>
        <source>Change start date…</source>
        <translation>更改开始日期…</translation>
    </message>
    <message>
        <source>Set start date…</source>
        <translation>设置开始日期…</translation>
    </message>
    <message>
        <source>Open at login</source>
        <translation>登录时打开</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>检查更新</translation>
    </message>
    <message>
        <source>Download version %1</source>
        <translation>下载版本 %1</translation>
    </message>
    <message>
        <source>Quit Quillmark</source>
        <translation>退出 Quillmark</translation>
    </message>
    <message>
        <source>Show in bar</source>
        <translation>在栏中显示</translation>
    </message>
    <message>
        <source>Tell me at milestones</source>
        <translation>到达里程碑时通知我</translation>
    </message>
    <message>
        <source>New counter…</source>
        <translation>新建计数器…</translation>
    </message>
</context>
<context>
    <name>qm::CheckButton</name>
    <message>
        <source>Checking…</source>
        <translation>正在检查…</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>检查更新</translation>
    </message>
</context>
<context>
    <name>qm::CounterNameDialog</name>
    <message>
        <source>New counter</source>
        <translation>新建计数器</translation>
    </message>
    <message>
        <source>Name of the new counter:</source>
        <translation>新计数器的名称：</translation>
    </message>
    <message>
        <source>Start counter</source>
        <translation>开始计数</translation>
    </message>
</context>
<context>
    <name>qm::DateChooser</name>
    <message>
        <source>Start date</source>
        <translation>开始日期</translation>
    </message>
</context>
<context>
    <name>qm::MainView</name>
    <message>
        <source>Open at login</source>
        <translation>登录时打开</translation>
    </message>
    <message>
        <source>Quit Quillmark</source>
        <translation>退出 Quillmark</translation>
    </message>
    <message>
        <source>Start date</source>
        <translation>开始日期</translation>
    </message>
    <message>
        <source>Tell me at milestones</source>
        <translation>到达里程碑时通知我</translation>
    </message>
</context>
<context>
    <name>qm::MonthGrid</name>
    <message>
        <source>Previous month</source>
        <translation>上个月</translation>
    </message>
    <message>
        <source>Next month</source>
        <translation>下个月</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>年</translation>
    </message>
    <message>
        <source>Calendar</source>
        <translation>日历</translation>
    </message>
</context>
<context>
    <name>qm::UpdateStatusView</name>
    <message>
        <source>You&apos;re up to date (version %1)</source>
        <translation>已是最新版本（版本 %1）</translation>
    </message>
    <message>
        <source>Couldn&apos;t check for updates. Check your connection and try again.</source>
        <translation>无法检查更新。请检查网络连接后重试。</translation>
    </message>
    <message>
        <source>Version %1 is available</source>
        <translation>版本 %1 现已可用</translation>
    </message>
    <message>
        <source>Download update</source>
        <translation>下载更新</translation>
    </message>
    <message>
        <source>Open the download, then double-click Quillmark to replace this version.</source>
        <translation>打开下载的文件，然后双击 Quillmark 以替换此版本。</translation>
    </message>
</context>
<context>
    <name>qm::WelcomeView</name>
    <message>
        <source>Quit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Start counting</source>
        <translation>开始计数</translation>
    </message>
    <message>
        <source>Welcome to Quillmark</source>
        <translation>欢迎使用 Quillmark</translation>
    </message>
    <message>
        <source>Pick the date you want to count from. You can change it any time by clicking the count in your menu bar.</source>
        <translation>选择开始计数的日期。随时点击栏中的数字即可更改。</translation>
    </message>
</context>
</TS>
