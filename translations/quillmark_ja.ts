<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>CommandLine</name>
    <message>
        <source>%1 cannot be combined with another option</source>
        <translation>%1 は他のオプションと併用できません</translation>
    </message>
    <message>
        <source>unknown format in %1</source>
        <translation>%1 の形式が不明です</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>不明なオプション %1</translation>
    </message>
    <message>
        <source>--replace cannot be combined with another option</source>
        <translation>--replace は他のオプションと併用できません</translation>
    </message>
    <message>
        <source>Quillmark %1 (build %2)
</source>
        <translation>Quillmark %1 (ビルド %2)
</translation>
    </message>
    <message>
        <source>%1 needs a name</source>
        <translation>%1 には名前が必要です</translation>
    </message>
    <message>
        <source>%1 can be given only once</source>
        <translation>%1 は一度だけ指定できます</translation>
    </message>
    <message>
        <source>Usage: quillmark [--print[=json] [--follow]] [--replace] [--counter NAME] [--help] [--version]
</source>
        <translation>使い方: quillmark [--print[=json] [--follow]] [--replace] [--counter NAME] [--help] [--version]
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
        <translation>選んだ日から何日経ったかをデスクトップのトレイに表示します。

オプション:
  --print        現在のタイトルを一度出力して終了する
  --print=json   waybar の custom モジュール用に JSON オブジェクト 1 つで出力して終了する
  --follow       --print と併用: タイトルが変わるたびに 1 行ずつ出力し続ける
  --replace      実行中のインスタンスのパネルを開く代わりに、それと置き換わる
  --counter NAME NAME という名前の別のカウンターを、専用の日付とアイコンで使う
  -h, --help     このヘルプを表示して終了する
  -v, --version  バージョンとビルド番号を表示して終了する
</translation>
    </message>
    <message>
        <source>--follow goes with --print or --print=json</source>
        <translation>--follow は --print または --print=json とのみ併用できます</translation>
    </message>
    <message>
        <source>the output was closed</source>
        <translation>出力先が閉じられました</translation>
    </message>
    <message>
        <source>cannot write the title: %1</source>
        <translation>タイトルを書き出せません: %1</translation>
    </message>
    <message>
        <source>Quillmark needs a desktop session (X11 or Wayland): DISPLAY and WAYLAND_DISPLAY are unset</source>
        <translation>Quillmark にはデスクトップセッション (X11 または Wayland) が必要です: DISPLAY と WAYLAND_DISPLAY が設定されていません</translation>
    </message>
    <message>
        <source>Quillmark cannot reach the desktop session (X11 or Wayland) at %1</source>
        <translation>Quillmark は %1 のデスクトップセッション (X11 または Wayland) に接続できません</translation>
    </message>
</context>
<context>
    <name>Counter</name>
    <message>
        <source>a counter&apos;s name cannot be empty</source>
        <translation>カウンターの名前は空にできません</translation>
    </message>
    <message>
        <source>a counter&apos;s name cannot be &quot;.&quot; or &quot;..&quot; or hold a &quot;/&quot;</source>
        <translation>カウンターの名前を「.」や「..」にしたり「/」を含めたりすることはできません</translation>
    </message>
    <message>
        <source>a counter&apos;s name cannot hold a control character</source>
        <translation>カウンターの名前に制御文字は使えません</translation>
    </message>
    <message>
        <source>a counter&apos;s name can have at most %1 characters</source>
        <translation>カウンターの名前は %1 文字までです</translation>
    </message>
    <message>
        <source>a counter&apos;s name must be valid UTF-8 text</source>
        <translation>カウンターの名前は有効な UTF-8 テキストでなければなりません</translation>
    </message>
    <message>
        <source>a counter&apos;s name cannot hold invisible formatting characters</source>
        <translation>カウンターの名前に不可視の書式文字は使えません</translation>
    </message>
    <message>
        <source>a counter&apos;s name can take at most %1 bytes</source>
        <translation>カウンターの名前は %1 バイトまでです</translation>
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
        <translation>Quillmark をインストールできませんでした</translation>
    </message>
    <message>
        <source>Please drag Quillmark onto the Applications folder in the install window, then open it from Applications.</source>
        <translation>インストールウインドウで Quillmark を「アプリケーション」フォルダにドラッグし、「アプリケーション」から開いてください。</translation>
    </message>
</context>
<context>
    <name>NoTray</name>
    <message>
        <source>To see the count in the top bar, install and turn on the AppIndicator extension (package %1).</source>
        <translation>トップバーに日数を表示するには、AppIndicator 拡張機能（パッケージ %1）をインストールして有効にしてください。</translation>
    </message>
    <message>
        <source>To see the count in your panel, add a system tray to it.</source>
        <translation>パネルに日数を表示するには、パネルにシステムトレイを追加してください。</translation>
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
        <translation>開始日を設定</translation>
    </message>
    <message numerus="yes">
        <source>%1 day(s)</source>
        <extracomment>The count in the bar; %1 is the number as the locale writes it, maybe negative.</extracomment>
        <translation>
            <numerusform>%1日</numerusform>
        </translation>
    </message>
    <message>
        <source>since %1</source>
        <extracomment>%1 is the start date in the locale&apos;s long form, such as &quot;December 4, 2026&quot;.</extracomment>
        <translation>%1から</translation>
    </message>
    <message numerus="yes">
        <source>%n year(s)</source>
        <translation>
            <numerusform>%n年</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n month(s)</source>
        <translation>
            <numerusform>%nか月</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n week(s)</source>
        <translation>
            <numerusform>%n週間</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n day(s)</source>
        <translation>
            <numerusform>%n日</numerusform>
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
        <translation>今日で%1</translation>
    </message>
    <message>
        <source>Next: %1, in %2</source>
        <extracomment>%1 is the next milestone (&quot;100 days&quot;, &quot;1 year&quot;), %2 how far off it is (&quot;12 days&quot;).</extracomment>
        <translation>次の節目: %1（あと%2）</translation>
    </message>
    <message>
        <source>Your preferences file cannot be read: it is larger than %1 MiB or nested too deeply. It is left as it is; changes last until Quillmark quits.</source>
        <translation>設定ファイルを読み込めません。%1 MiB を超えているか、入れ子が深すぎます。ファイルはそのままにし、変更は Quillmark を終了するまで有効です。</translation>
    </message>
</context>
<context>
    <name>StatusMenu</name>
    <message>
        <source>Change start date…</source>
        <translation>開始日を変更…</translation>
    </message>
    <message>
        <source>Set start date…</source>
        <translation>開始日を設定…</translation>
    </message>
    <message>
        <source>Open at login</source>
        <translation>ログイン時に開く</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>アップデートを確認</translation>
    </message>
    <message>
        <source>Download version %1</source>
        <translation>バージョン %1 をダウンロード</translation>
    </message>
    <message>
        <source>Quit Quillmark</source>
        <translation>Quillmark を終了</translation>
    </message>
    <message>
        <source>Show in bar</source>
        <translation>バーに表示</translation>
    </message>
    <message>
        <source>Tell me at milestones</source>
        <translation>節目に通知する</translation>
    </message>
    <message>
        <source>New counter…</source>
        <translation>新しいカウンター…</translation>
    </message>
</context>
<context>
    <name>qm::CheckButton</name>
    <message>
        <source>Checking…</source>
        <translation>確認中…</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>アップデートを確認</translation>
    </message>
</context>
<context>
    <name>qm::CounterNameDialog</name>
    <message>
        <source>New counter</source>
        <translation>新しいカウンター</translation>
    </message>
    <message>
        <source>Name of the new counter:</source>
        <translation>新しいカウンターの名前:</translation>
    </message>
    <message>
        <source>Start counter</source>
        <translation>カウンターを開始</translation>
    </message>
</context>
<context>
    <name>qm::DateChooser</name>
    <message>
        <source>Start date</source>
        <translation>開始日</translation>
    </message>
</context>
<context>
    <name>qm::MainView</name>
    <message>
        <source>Open at login</source>
        <translation>ログイン時に開く</translation>
    </message>
    <message>
        <source>Quit Quillmark</source>
        <translation>Quillmark を終了</translation>
    </message>
    <message>
        <source>Start date</source>
        <translation>開始日</translation>
    </message>
    <message>
        <source>Tell me at milestones</source>
        <translation>節目に通知する</translation>
    </message>
</context>
<context>
    <name>qm::MonthGrid</name>
    <message>
        <source>Previous month</source>
        <translation>前の月</translation>
    </message>
    <message>
        <source>Next month</source>
        <translation>次の月</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>年</translation>
    </message>
    <message>
        <source>Calendar</source>
        <translation>カレンダー</translation>
    </message>
</context>
<context>
    <name>qm::UpdateStatusView</name>
    <message>
        <source>You&apos;re up to date (version %1)</source>
        <translation>最新の状態です（バージョン %1）</translation>
    </message>
    <message>
        <source>Couldn&apos;t check for updates. Check your connection and try again.</source>
        <translation>アップデートを確認できませんでした。接続を確認して、もう一度お試しください。</translation>
    </message>
    <message>
        <source>Version %1 is available</source>
        <translation>バージョン %1 が利用可能です</translation>
    </message>
    <message>
        <source>Download update</source>
        <translation>アップデートをダウンロード</translation>
    </message>
    <message>
        <source>Open the download, then double-click Quillmark to replace this version.</source>
        <translation>ダウンロードしたファイルを開き、Quillmark をダブルクリックしてこのバージョンを置き換えてください。</translation>
    </message>
</context>
<context>
    <name>qm::WelcomeView</name>
    <message>
        <source>Quit</source>
        <translation>終了</translation>
    </message>
    <message>
        <source>Start counting</source>
        <translation>カウントを開始</translation>
    </message>
    <message>
        <source>Welcome to Quillmark</source>
        <translation>Quillmark へようこそ</translation>
    </message>
    <message>
        <source>Pick the date you want to count from. You can change it any time by clicking the count in your menu bar.</source>
        <translation>数え始める日付を選んでください。バーの数字をクリックすれば、いつでも変更できます。</translation>
    </message>
</context>
</TS>
