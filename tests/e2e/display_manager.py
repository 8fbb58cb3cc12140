"""The part of GDM's system-bus interface that GNOME Shell asks for before it
offers a lock screen: the Manager's Version, and RegisterSession. Run on a rig's
private system bus; prints "ready" once the name is owned."""

import sys

from gi.repository import Gio, GLib

NAME = "org.gnome.DisplayManager"
PATH = "/org/gnome/DisplayManager/Manager"
XML = """<node><interface name="org.gnome.DisplayManager.Manager">
  <method name="RegisterSession"><arg type="a{sv}" direction="in"/></method>
  <property name="Version" type="s" access="read"/>
</interface></node>"""


def main():
    version = sys.argv[1] if len(sys.argv) > 1 else "48.0"
    bus = Gio.bus_get_sync(Gio.BusType.SYSTEM)
    interface = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]

    def method(connection, sender, path, iface, name, args, invocation):
        invocation.return_value(None)

    def get_property(connection, sender, path, iface, name):
        return GLib.Variant("s", version)

    bus.register_object(PATH, interface, method, get_property, None)
    loop = GLib.MainLoop()

    def acquired(*_):
        print("ready", flush=True)

    Gio.bus_own_name_on_connection(bus, NAME, Gio.BusNameOwnerFlags.NONE, acquired, lambda *_: loop.quit())
    loop.run()


if __name__ == "__main__":
    main()
