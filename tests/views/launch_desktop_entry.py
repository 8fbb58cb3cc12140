#!/usr/bin/python3
"""Starts a desktop entry the way the desktop does, through GLib's launcher."""
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio  # noqa: E402

info = Gio.DesktopAppInfo.new_from_filename(sys.argv[1])
if info is None:
    sys.exit("not a desktop entry: " + sys.argv[1])
sys.exit(0 if info.launch([], None) else 1)
