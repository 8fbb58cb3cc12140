"""The real program's command line: options, and --print for status bars, in a fixed
zone, locale and clock (libfaketime), with no display and no session bus."""

import json
import os
import resource
import shutil
import socket
import subprocess
import tempfile
import unittest
from pathlib import Path

APP = os.environ.get("QUILLMARK_BIN", "quillmark")
VERSION = os.environ.get("QUILLMARK_VERSION", "?")
BUILD = os.environ.get("QUILLMARK_BUILD", "?")
NOW = "2026-12-16 12:00:00"  # local time in the zone of each run
START = 1690932600.0  # 2023-08-01 23:30 UTC: already 2 August in Berlin
NO_SESSION = "Quillmark needs a desktop session (X11 or Wayland): DISPLAY and WAYLAND_DISPLAY are unset\n"
UNREACHABLE = "Quillmark cannot reach the desktop session (X11 or Wayland) at "
USAGE = "Usage: quillmark [--print[=json] [--follow]] [--replace] [--counter NAME] [--help] [--version]\n"


def libfaketime():
    found = sorted(Path("/usr/lib").glob("*/faketime/libfaketime.so.1"))
    if not found:
        raise unittest.SkipTest("libfaketime is not installed")
    return str(found[0])


class CommandLineTest(unittest.TestCase):
    def setUp(self):
        self.home = Path(tempfile.mkdtemp(prefix="quillmark-cli-"))
        self.addCleanup(subprocess.run, ["rm", "-rf", str(self.home)])
        self.config = self.home / "config"
        self.prefs = self.config / "quillmark/preferences.json"

    def run_app(self, *args, tz="UTC", lang="en_US.UTF-8", session=None):
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": str(self.home),
            "XDG_CONFIG_HOME": str(self.config),
            "TZ": tz,
            "LANG": lang,
            "LC_ALL": lang,
            # Nothing to show on and no bus to join: neither may be needed.
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + str(self.home / "no-bus"),
            "LD_PRELOAD": libfaketime(),
            "FAKETIME": "@" + NOW,
            # A sanitizer build would refuse libfaketime ahead of its runtime.
            "ASAN_OPTIONS": ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "verify_asan_link_order=0"])),
            **(session or {}),
        }
        # A run that aborts leaves no core file behind.
        return subprocess.run([APP, *args], env=env, capture_output=True, text=True, timeout=30,
                              preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_CORE, (0, 0)))

    def write_prefs(self, text):
        self.prefs.parent.mkdir(parents=True)
        self.prefs.write_text(text)

    def config_state(self):
        """Every file under the config folder: its name, content, inode and change times."""
        if not self.config.exists():
            return None
        return {str(p.relative_to(self.config)): (p.read_bytes() if p.is_file() else None,
                                                 p.stat().st_ino, p.stat().st_mtime_ns, p.stat().st_ctime_ns)
                for p in self.config.rglob("*")}


class Options(CommandLineTest):
    def test_help_version_and_misuse(self):
        usage = USAGE
        cases = [
            # arguments, status, standard output, start of standard error
            (["--help"], 0, usage, ""),
            (["-h"], 0, usage, ""),
            (["--version"], 0, f"Quillmark {VERSION} (build {BUILD})\n", ""),
            (["-v"], 0, f"Quillmark {VERSION} (build {BUILD})\n", ""),
            (["--frobnicate"], 2, "", "quillmark: unknown option --frobnicate\n" + usage),
            (["extra"], 2, "", "quillmark: unknown option extra\n" + usage),
            (["--print=xml"], 2, "", "quillmark: unknown format in --print=xml\n" + usage),
            (["--print", "--version"], 2, "", "quillmark: --version cannot be combined"),
            (["--print", "--replace"], 2, "", "quillmark: --replace cannot be combined"),
            (["--autostart", "--print=json"], 2, "", "quillmark: --autostart cannot be combined"),
        ]
        for args, status, out, err in cases:
            with self.subTest(args=args):
                result = self.run_app(*args)
                self.assertEqual(result.returncode, status, result.stderr)
                if args[0] in ("--help", "-h"):
                    self.assertTrue(result.stdout.startswith(out), result.stdout)
                    for option in ("--print=json", "--replace", "--counter NAME", "--version"):
                        self.assertIn(option, result.stdout)
                else:
                    self.assertEqual(result.stdout, out)
                self.assertTrue(result.stderr.startswith(err), result.stderr)
                if status == 2:
                    self.assertTrue(result.stderr.endswith(usage), result.stderr)
        self.assertIsNone(self.config_state(), "the options touched the config folder")


class Print(CommandLineTest):
    CASES = [
        # zone, locale, text, tooltip
        ("UTC", "en_US.UTF-8", "1,233 days", "since August 1, 2023\n3 years, 4 months, 2 weeks, 1 day"),
        ("Europe/Berlin", "en_US.UTF-8", "1,232 days", "since August 2, 2023\n3 years, 4 months, 2 weeks"),
        ("Europe/Berlin", "de_DE.UTF-8", "1.232 Tage", "seit 2. August 2023\n3 Jahre, 4 Monate, 2 Wochen"),
        ("Europe/Berlin", "ru_RU.UTF-8", "1\u00a0232 дня", "с 2 августа 2023\u202fг.\n3 года, 4 месяца, 2 недели"),
    ]

    def test_the_title_as_text_and_as_json_for_waybar(self):
        self.write_prefs('{"startDate": {"date": %r}, "lastUpdateCheck": {"date": 1}}' % START)
        before = self.config_state()
        for tz, lang, text, tooltip in self.CASES:
            with self.subTest(tz=tz, lang=lang):
                plain = self.run_app("--print", tz=tz, lang=lang)
                self.assertEqual((plain.returncode, plain.stdout, plain.stderr), (0, text + "\n", ""))

                result = self.run_app("--print=json", tz=tz, lang=lang)
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                self.assertEqual(result.stdout.count("\n"), 1, "waybar reads one line")
                self.assertEqual(json.loads(result.stdout),
                                 {"text": text, "tooltip": tooltip, "class": "counting"})
        self.assertEqual(self.config_state(), before, "printing changed the preferences")

    def test_the_title_takes_the_form_chosen_for_the_bar(self):
        cases = [
            # form, zone, locale, text
            ('"weeksAndDays"', "UTC", "en_US.UTF-8", "176 wks, 1 day"),
            ('"yearsMonthsDays"', "UTC", "en_US.UTF-8", "3y 4m 15d"),
            ('"weeksAndDays"', "Europe/Berlin", "de_DE.UTF-8", "176 Wo."),
            # Unknown or of another type: the day count, and the file stays as it is.
            ('"fortnights"', "UTC", "en_US.UTF-8", "1,233 days"),
            ("7", "UTC", "en_US.UTF-8", "1,233 days"),
        ]
        for form, tz, lang, text in cases:
            with self.subTest(form=form, lang=lang):
                subprocess.run(["rm", "-rf", str(self.config)])
                self.write_prefs('{"startDate": {"date": %r}, "showInBar": %s}' % (START, form))
                before = self.config_state()
                plain = self.run_app("--print", tz=tz, lang=lang)
                self.assertEqual((plain.returncode, plain.stdout, plain.stderr), (0, text + "\n", ""))
                result = self.run_app("--print=json", tz=tz, lang=lang)
                self.assertEqual(json.loads(result.stdout)["text"], text)
                self.assertEqual(self.config_state(), before, "printing changed the preferences")

    def test_without_a_start_date_it_asks_for_one_and_writes_nothing(self):
        cases = [
            ("no file", None),
            ("no key", '{"lastUpdateCheck": {"date": 1}}'),
            ("not a date", '{"startDate": "last spring"}'),
            ("damaged", '{"startDate": {"date": '),
        ]
        for name, content in cases:
            with self.subTest(name):
                subprocess.run(["rm", "-rf", str(self.config)])
                if content is not None:
                    self.write_prefs(content)
                before = self.config_state()
                plain = self.run_app("--print")
                self.assertEqual((plain.returncode, plain.stdout), (0, "Set start date\n"))
                result = self.run_app("--print=json")
                self.assertEqual(result.returncode, 0)
                self.assertEqual(json.loads(result.stdout),
                                 {"text": "Set start date", "tooltip": "", "class": "unset"})
                self.assertEqual(self.config_state(), before, "the preferences were written or moved")


class Counters(CommandLineTest):
    def test_a_named_counter_prints_from_its_own_file(self):
        self.write_prefs('{"startDate": {"date": %r}}' % START)
        for name in ("Work", "Nichtraucher \U0001f6ad", "禁煙", "a.b -x %1 $HOME"):
            with self.subTest(name=name):
                own = self.config / "quillmark/counters" / name / "preferences.json"
                self.assertEqual(self.run_app("--print", "--counter", name).stdout, "Set start date\n")
                own.parent.mkdir(parents=True)
                own.write_text('{"startDate": {"date": %r}}' % (START + 86400 * 233))
                for args in (["--counter", name, "--print"], ["--print", "--counter=" + name]):
                    result = self.run_app(*args)
                    self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "1,000 days\n", ""))
        self.assertEqual(self.run_app("--print").stdout, "1,233 days\n", "the default counter moved")
        # Spaces around a name are not part of it.
        self.assertEqual(self.run_app("--print", "--counter", "  Work ").stdout, "1,000 days\n")

    def test_a_name_that_could_escape_its_folder_or_is_empty_or_too_long_is_refused(self):
        cases = [
            # arguments, start of standard error, language
            (["--counter", "../../autostart"], "quillmark: a counter's name cannot be \".\" or \"..\" or hold a \"/\"\n", "en_US.UTF-8"),
            (["--counter", ".."], "quillmark: a counter's name cannot be \".\"", "en_US.UTF-8"),
            (["--counter=."], "quillmark: a counter's name cannot be \".\"", "en_US.UTF-8"),
            (["--counter", "/etc"], "quillmark: a counter's name cannot be \".\"", "en_US.UTF-8"),
            (["--counter", "   "], "quillmark: a counter's name cannot be empty\n", "en_US.UTF-8"),
            (["--counter="], "quillmark: a counter's name cannot be empty\n", "en_US.UTF-8"),
            (["--counter", "two\nlines"], "quillmark: a counter's name cannot hold a control character\n", "en_US.UTF-8"),
            (["--counter", "x" * 65], "quillmark: a counter's name can have at most 64 characters\n", "en_US.UTF-8"),
            (["--counter", "\u00e4" * 64], None, "en_US.UTF-8"),  # 64 characters, 128 bytes: taken
            (["--print", "--counter"], "quillmark: --counter needs a name\n", "en_US.UTF-8"),
            (["--counter", "a", "--counter", "b"], "quillmark: --counter can be given only once\n", "en_US.UTF-8"),
            (["--counter", "a/b"], "quillmark: der Name eines Zählers darf nicht „.“", "de_DE.UTF-8"),
        ]
        for args, err, lang in cases:
            with self.subTest(args=args[:3]):
                result = self.run_app(*args, "--print", lang=lang) if "--print" not in args else self.run_app(*args, lang=lang)
                if err is None:
                    self.assertEqual((result.returncode, result.stdout), (0, "Set start date\n"), result.stderr)
                    continue
                self.assertEqual((result.returncode, result.stdout), (2, ""))
                self.assertTrue(result.stderr.startswith(err), result.stderr)
        self.assertIsNone(self.config_state(), "a refused name touched the config folder")


def unused_display():
    """An X display number with no server on this machine: no socket file, no abstract socket."""
    listening = {line.split()[-1] for line in Path("/proc/net/unix").read_text().splitlines()[1:]
                 if len(line.split()) > 7}
    for number in range(4100, 4200):
        socket_path = f"/tmp/.X11-unix/X{number}"
        if not Path(socket_path).exists() and not {socket_path, "@" + socket_path} & listening:
            return f":{number}"
    raise unittest.SkipTest("no unused X display number")


class NoDesktopSession(CommandLineTest):
    def setUp(self):
        super().setUp()
        # A compositor's socket left behind when it died: there, but nobody listens.
        self.runtime = self.home / "run"
        self.runtime.mkdir(mode=0o700)
        dead = socket.socket(socket.AF_UNIX)
        dead.bind(str(self.runtime / "wayland-dead"))
        dead.close()

    def test_without_a_display_to_reach_it_says_so_in_one_line_and_writes_nothing(self):
        stale = unused_display()
        runtime = str(self.runtime)
        cases = [
            # arguments, session, language, standard error
            ([], {}, "en_US.UTF-8", NO_SESSION),
            ([], {"DISPLAY": "", "WAYLAND_DISPLAY": ""}, "en_US.UTF-8", NO_SESSION),
            (["--replace", "--counter", "Work"], {}, "en_US.UTF-8", NO_SESSION),
            (["--autostart"], {}, "en_US.UTF-8", NO_SESSION),
            ([], {"XDG_SESSION_TYPE": "wayland", "XDG_CURRENT_DESKTOP": "GNOME"}, "en_US.UTF-8", NO_SESSION),
            ([], {}, "de_DE.UTF-8",
             "Quillmark braucht eine Desktop-Sitzung (X11 oder Wayland): DISPLAY und WAYLAND_DISPLAY sind nicht gesetzt\n"),
            # Named, but nothing answers there.
            ([], {"DISPLAY": stale}, "en_US.UTF-8", f"{UNREACHABLE}DISPLAY={stale}\n"),
            ([], {"WAYLAND_DISPLAY": "wayland-dead", "XDG_RUNTIME_DIR": runtime}, "en_US.UTF-8",
             f"{UNREACHABLE}WAYLAND_DISPLAY=wayland-dead\n"),
            ([], {"WAYLAND_DISPLAY": runtime + "/wayland-gone", "XDG_RUNTIME_DIR": runtime}, "en_US.UTF-8",
             f"{UNREACHABLE}WAYLAND_DISPLAY={runtime}/wayland-gone\n"),
            ([], {"WAYLAND_DISPLAY": "wayland-dead"}, "en_US.UTF-8", f"{UNREACHABLE}WAYLAND_DISPLAY=wayland-dead\n"),
            # Where Xwayland would be chosen for the panel, and where Wayland would.
            ([], {"DISPLAY": stale, "WAYLAND_DISPLAY": "wayland-dead", "XDG_RUNTIME_DIR": runtime,
                  "XDG_SESSION_TYPE": "wayland", "XDG_CURRENT_DESKTOP": "GNOME"}, "en_US.UTF-8",
             f"{UNREACHABLE}DISPLAY={stale} WAYLAND_DISPLAY=wayland-dead\n"),
            ([], {"DISPLAY": stale, "WAYLAND_DISPLAY": "wayland-dead", "XDG_RUNTIME_DIR": runtime,
                  "XDG_SESSION_TYPE": "wayland", "XDG_CURRENT_DESKTOP": "sway"}, "en_US.UTF-8",
             f"{UNREACHABLE}DISPLAY={stale} WAYLAND_DISPLAY=wayland-dead\n"),
            # A name that would break the line is shown on it.
            ([], {"DISPLAY": stale + "\nx"}, "en_US.UTF-8", f"{UNREACHABLE}DISPLAY={stale}?x\n"),
        ]
        for args, session, lang, err in cases:
            with self.subTest(args=args, session=session, lang=lang):
                result = self.run_app(*args, session=session, lang=lang)
                self.assertEqual((result.returncode, result.stdout, result.stderr), (1, "", err))
        self.assertIsNone(self.config_state(), "a run with no display touched the config folder")

    def test_the_printing_options_need_no_display(self):
        # The other tests run them with no display named at all; a stale one is no hindrance either.
        self.write_prefs('{"startDate": {"date": %r}}' % START)
        before = self.config_state()
        session = {"DISPLAY": unused_display(), "WAYLAND_DISPLAY": "wayland-dead", "XDG_RUNTIME_DIR": str(self.runtime)}
        cases = [
            # arguments, what is read of standard output, what it must be
            (["--print"], str, "1,233 days\n"),
            (["--print=json"], json.loads, {"text": "1,233 days", "class": "counting",
                                            "tooltip": "since August 1, 2023\n3 years, 4 months, 2 weeks, 1 day"}),
            (["--version"], str, f"Quillmark {VERSION} (build {BUILD})\n"),
            (["--help"], lambda out: out.startswith(USAGE), True),
        ]
        for args, read, expected in cases:
            with self.subTest(args=args):
                result = self.run_app(*args, session=session)
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                self.assertEqual(read(result.stdout), expected, result.stdout)
        self.assertEqual(self.config_state(), before)

    def test_a_platform_set_by_hand_is_left_to_qt(self):
        # No display check stands in the way: Qt opens the platform, or says why not.
        result = self.run_app(session={"QT_QPA_PLATFORM": "no-such-platform"})
        self.assertEqual(result.returncode, -6, result.stderr)
        self.assertNotIn("Quillmark", result.stderr)
        self.assertIn("platform plugin", result.stderr, "Qt's last word before the abort was swallowed")

    def test_the_run_script_says_so_before_installing_or_building(self):
        # The real script, beside an installer that only says it was reached.
        tree = self.home / "tree"
        (tree / "scripts").mkdir(parents=True)
        shutil.copy(Path(__file__).resolve().parents[2] / "scripts/run.sh", tree / "scripts")
        installer = tree / "scripts/install-deps.sh"
        installer.write_text("#!/bin/sh\necho installing >&2\nexit 3\n")
        installer.chmod(0o755)
        cases = [
            # arguments, session, status, standard error
            ([], {}, 1, NO_SESSION),
            (["--counter", "Work"], {"DISPLAY": "", "WAYLAND_DISPLAY": ""}, 1, NO_SESSION),
            # The rest go on to build and start the program, which answers for itself.
            (["--print"], {}, 3, "installing\n"),
            (["--counter", "Work", "--print=json"], {}, 3, "installing\n"),
            (["--help"], {}, 3, "installing\n"),
            (["-v"], {}, 3, "installing\n"),
            ([], {"DISPLAY": ":0"}, 3, "installing\n"),
            ([], {"WAYLAND_DISPLAY": "wayland-0"}, 3, "installing\n"),
            ([], {"QT_QPA_PLATFORM": "offscreen"}, 3, "installing\n"),
        ]
        for args, session, status, err in cases:
            with self.subTest(args=args, session=session):
                env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(self.home), **session}
                result = subprocess.run(["bash", str(tree / "scripts/run.sh"), *args], env=env,
                                        capture_output=True, text=True, timeout=30)
                self.assertEqual((result.returncode, result.stdout, result.stderr), (status, "", err))


if __name__ == "__main__":
    unittest.main()
