<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar_EG">
<context>
    <name>CommandLine</name>
    <message>
        <source>%1 cannot be combined with another option</source>
        <translation>لا يمكن الجمع بين %1 وأي خيار آخر</translation>
    </message>
    <message>
        <source>unknown format in %1</source>
        <translation>تنسيق غير معروف في %1</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>خيار غير معروف %1</translation>
    </message>
    <message>
        <source>--replace cannot be combined with another option</source>
        <translation>لا يمكن الجمع بين --replace وأي خيار آخر</translation>
    </message>
    <message>
        <source>Quillmark %1 (build %2)
</source>
        <translation>Quillmark %1 (البناء %2)
</translation>
    </message>
    <message>
        <source>%1 needs a name</source>
        <translation>يحتاج %1 إلى اسم</translation>
    </message>
    <message>
        <source>%1 can be given only once</source>
        <translation>لا يمكن إعطاء %1 إلا مرة واحدة</translation>
    </message>
    <message>
        <source>Usage: quillmark [--print[=json] [--follow]] [--replace] [--counter NAME] [--help] [--version]
</source>
        <translation>الاستخدام: quillmark [--print[=json] [--follow]] [--replace] [--counter NAME] [--help] [--version]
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
        <translation>يعرض في علبة النظام بسطح المكتب عدد الأيام التي مضت منذ تاريخ تختاره.

الخيارات:
  --print        اطبع العنوان الحالي مرة واحدة ثم اخرج
  --print=json   اطبعه ككائن JSON واحد لوحدة custom في waybar ثم اخرج
  --follow       مع --print: واصل الطباعة، سطرًا واحدًا كلما تغيّر العنوان
  --replace      حلّ محل النسخة العاملة بدلًا من فتح لوحتها
  --counter NAME عدّ منفصل باسم NAME، بتاريخه وأيقونته الخاصين
  -h, --help     اعرض هذه المساعدة ثم اخرج
  -v, --version  اعرض الإصدار ورقم البناء ثم اخرج
</translation>
    </message>
    <message>
        <source>--follow goes with --print or --print=json</source>
        <translation>لا يُستخدم --follow إلا مع --print أو --print=json</translation>
    </message>
    <message>
        <source>the output was closed</source>
        <translation>أُغلق الإخراج</translation>
    </message>
    <message>
        <source>cannot write the title: %1</source>
        <translation>تعذّرت كتابة العنوان: %1</translation>
    </message>
    <message>
        <source>Quillmark needs a desktop session (X11 or Wayland): DISPLAY and WAYLAND_DISPLAY are unset</source>
        <translation>يحتاج Quillmark إلى جلسة سطح مكتب (X11 أو Wayland): المتغيران DISPLAY و WAYLAND_DISPLAY غير معيّنين</translation>
    </message>
    <message>
        <source>Quillmark cannot reach the desktop session (X11 or Wayland) at %1</source>
        <translation>لا يستطيع Quillmark الوصول إلى جلسة سطح المكتب (X11 أو Wayland) المحددة في %1</translation>
    </message>
</context>
<context>
    <name>Counter</name>
    <message>
        <source>a counter&apos;s name cannot be empty</source>
        <translation>لا يمكن أن يكون اسم العدّاد فارغًا</translation>
    </message>
    <message>
        <source>a counter&apos;s name cannot be &quot;.&quot; or &quot;..&quot; or hold a &quot;/&quot;</source>
        <translation>لا يمكن أن يكون اسم العدّاد «.» أو «..» أو أن يحتوي «/»</translation>
    </message>
    <message>
        <source>a counter&apos;s name cannot hold a control character</source>
        <translation>لا يمكن أن يحتوي اسم العدّاد على محرف تحكم</translation>
    </message>
    <message>
        <source>a counter&apos;s name can have at most %1 characters</source>
        <translation>يمكن أن يتكوّن اسم العدّاد من %1 محرفًا على الأكثر</translation>
    </message>
    <message>
        <source>a counter&apos;s name must be valid UTF-8 text</source>
        <translation>يجب أن يكون اسم العدّاد نصًا صالحًا بترميز UTF-8</translation>
    </message>
    <message>
        <source>a counter&apos;s name cannot hold invisible formatting characters</source>
        <translation>لا يمكن أن يحتوي اسم العدّاد على محارف تنسيق غير مرئية</translation>
    </message>
    <message>
        <source>a counter&apos;s name can take at most %1 bytes</source>
        <translation>يمكن أن يشغل اسم العدّاد %1 بايت على الأكثر</translation>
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
        <translation>تعذّر على Quillmark تثبيت نفسه</translation>
    </message>
    <message>
        <source>Please drag Quillmark onto the Applications folder in the install window, then open it from Applications.</source>
        <translation>يُرجى سحب Quillmark إلى مجلد التطبيقات في نافذة التثبيت، ثم فتحه من التطبيقات.</translation>
    </message>
</context>
<context>
    <name>NoTray</name>
    <message>
        <source>To see the count in the top bar, install and turn on the AppIndicator extension (package %1).</source>
        <translation>لرؤية العدد في الشريط العلوي، ثبّت امتداد AppIndicator وفعّله (الحزمة %1).</translation>
    </message>
    <message>
        <source>To see the count in your panel, add a system tray to it.</source>
        <translation>لرؤية العدد في لوحتك، أضف إليها علبة النظام.</translation>
    </message>
</context>
<context>
    <name>QGuiApplication</name>
    <message>
        <source>QT_LAYOUT_DIRECTION</source>
        <comment>Translate this string to the string &apos;LTR&apos; in left-to-right languages or to &apos;RTL&apos; in right-to-left languages (such as Hebrew and Arabic) to get proper widget layout.</comment>
        <translation>RTL</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Set start date</source>
        <translation>تعيين تاريخ البدء</translation>
    </message>
    <message numerus="yes">
        <source>%1 day(s)</source>
        <extracomment>The count in the bar; %1 is the number as the locale writes it, maybe negative.</extracomment>
        <translatorcomment>Each form starts with RIGHT-TO-LEFT MARK and holds %1 between LEFT-TO-RIGHT ISOLATE and POP DIRECTIONAL ISOLATE: the count then stands right of the word, minus sign and all, also in a bar that lays text out left to right.</translatorcomment>
        <translation>
            <numerusform>‏⁦%1⁩ يوم</numerusform>
            <numerusform>‏⁦%1⁩ يوم</numerusform>
            <numerusform>‏⁦%1⁩ يومان</numerusform>
            <numerusform>‏⁦%1⁩ أيام</numerusform>
            <numerusform>‏⁦%1⁩ يومًا</numerusform>
            <numerusform>‏⁦%1⁩ يوم</numerusform>
        </translation>
    </message>
    <message>
        <source>since %1</source>
        <extracomment>%1 is the start date in the locale&apos;s long form, such as &quot;December 4, 2026&quot;.</extracomment>
        <translation>منذ %1</translation>
    </message>
    <message numerus="yes">
        <source>%n year(s)</source>
        <translation>
            <numerusform>%n سنة</numerusform>
            <numerusform>%n سنة</numerusform>
            <numerusform>%n سنتان</numerusform>
            <numerusform>%n سنوات</numerusform>
            <numerusform>%n سنة</numerusform>
            <numerusform>%n سنة</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n month(s)</source>
        <translation>
            <numerusform>%n شهر</numerusform>
            <numerusform>%n شهر</numerusform>
            <numerusform>%n شهران</numerusform>
            <numerusform>%n أشهر</numerusform>
            <numerusform>%n شهرًا</numerusform>
            <numerusform>%n شهر</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n week(s)</source>
        <translation>
            <numerusform>%n أسبوع</numerusform>
            <numerusform>%n أسبوع</numerusform>
            <numerusform>%n أسبوعان</numerusform>
            <numerusform>%n أسابيع</numerusform>
            <numerusform>%n أسبوعًا</numerusform>
            <numerusform>%n أسبوع</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n day(s)</source>
        <translation>
            <numerusform>%n يوم</numerusform>
            <numerusform>%n يوم</numerusform>
            <numerusform>%n يومان</numerusform>
            <numerusform>%n أيام</numerusform>
            <numerusform>%n يومًا</numerusform>
            <numerusform>%n يوم</numerusform>
        </translation>
    </message>
    <message>
        <source>, </source>
        <comment>breakdown separator</comment>
        <extracomment>Between the pieces of &quot;1 year, 2 months, 1 week, 3 days&quot;.</extracomment>
        <translation>، </translation>
    </message>
    <message>
        <source>%1 today</source>
        <extracomment>A milestone&apos;s notification; %1 is &quot;100 days&quot; or &quot;1 year&quot;.</extracomment>
        <translation>اليوم %1</translation>
    </message>
    <message>
        <source>Next: %1, in %2</source>
        <extracomment>%1 is the next milestone (&quot;100 days&quot;, &quot;1 year&quot;), %2 how far off it is (&quot;12 days&quot;).</extracomment>
        <translation>المحطة التالية: %1، بعد %2</translation>
    </message>
    <message>
        <source>Your preferences file cannot be read: it is larger than %1 MiB or nested too deeply. It is left as it is; changes last until Quillmark quits.</source>
        <translation>تعذّرت قراءة ملف التفضيلات: فهو أكبر من %1 ميبيبايت أو متداخل بعمق كبير. يُترك كما هو، وتبقى التغييرات حتى إغلاق Quillmark.</translation>
    </message>
</context>
<context>
    <name>StatusMenu</name>
    <message>
        <source>Change start date…</source>
        <translation>تغيير تاريخ البدء…</translation>
    </message>
    <message>
        <source>Set start date…</source>
        <translation>تعيين تاريخ البدء…</translation>
    </message>
    <message>
        <source>Open at login</source>
        <translation>الفتح عند تسجيل الدخول</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>التحقق من التحديثات</translation>
    </message>
    <message>
        <source>Download version %1</source>
        <translation>تنزيل الإصدار %1</translation>
    </message>
    <message>
        <source>Quit Quillmark</source>
        <translation>إنهاء Quillmark</translation>
    </message>
    <message>
        <source>Show in bar</source>
        <translation>العرض في الشريط</translation>
    </message>
    <message>
        <source>Tell me at milestones</source>
        <translation>أعلمني عند المحطات المهمة</translation>
    </message>
    <message>
        <source>New counter…</source>
        <translation>عدّاد جديد…</translation>
    </message>
</context>
<context>
    <name>qm::CheckButton</name>
    <message>
        <source>Checking…</source>
        <translation>جارٍ التحقق…</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>التحقق من التحديثات</translation>
    </message>
</context>
<context>
    <name>qm::CounterNameDialog</name>
    <message>
        <source>New counter</source>
        <translation>عدّاد جديد</translation>
    </message>
    <message>
        <source>Name of the new counter:</source>
        <translation>اسم العدّاد الجديد:</translation>
    </message>
    <message>
        <source>Start counter</source>
        <translation>ابدأ العدّاد</translation>
    </message>
</context>
<context>
    <name>qm::DateChooser</name>
    <message>
        <source>Start date</source>
        <translation>تاريخ البدء</translation>
    </message>
</context>
<context>
    <name>qm::MainView</name>
    <message>
        <source>Open at login</source>
        <translation>الفتح عند تسجيل الدخول</translation>
    </message>
    <message>
        <source>Quit Quillmark</source>
        <translation>إنهاء Quillmark</translation>
    </message>
    <message>
        <source>Start date</source>
        <translation>تاريخ البدء</translation>
    </message>
    <message>
        <source>Tell me at milestones</source>
        <translation>أعلمني عند المحطات المهمة</translation>
    </message>
</context>
<context>
    <name>qm::MonthGrid</name>
    <message>
        <source>Previous month</source>
        <translation>الشهر السابق</translation>
    </message>
    <message>
        <source>Next month</source>
        <translation>الشهر التالي</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>السنة</translation>
    </message>
    <message>
        <source>Calendar</source>
        <translation>التقويم</translation>
    </message>
</context>
<context>
    <name>qm::UpdateStatusView</name>
    <message>
        <source>You&apos;re up to date (version %1)</source>
        <translation>لديك أحدث إصدار (الإصدار %1)</translation>
    </message>
    <message>
        <source>Couldn&apos;t check for updates. Check your connection and try again.</source>
        <translation>تعذّر التحقق من وجود تحديثات. تحقق من اتصالك وحاول مرة أخرى.</translation>
    </message>
    <message>
        <source>Version %1 is available</source>
        <translation>الإصدار %1 متاح</translation>
    </message>
    <message>
        <source>Download update</source>
        <translation>تنزيل التحديث</translation>
    </message>
    <message>
        <source>Open the download, then double-click Quillmark to replace this version.</source>
        <translation>افتح الملف الذي تم تنزيله، ثم انقر نقرًا مزدوجًا على Quillmark لاستبدال هذا الإصدار.</translation>
    </message>
</context>
<context>
    <name>qm::WelcomeView</name>
    <message>
        <source>Quit</source>
        <translation>إنهاء</translation>
    </message>
    <message>
        <source>Start counting</source>
        <translation>بدء العد</translation>
    </message>
    <message>
        <source>Welcome to Quillmark</source>
        <translation>مرحبًا بك في Quillmark</translation>
    </message>
    <message>
        <source>Pick the date you want to count from. You can change it any time by clicking the count in your menu bar.</source>
        <translation>اختر التاريخ الذي تريد العد منه. يمكنك تغييره في أي وقت بالنقر على العدد في الشريط.</translation>
    </message>
</context>
</TS>
