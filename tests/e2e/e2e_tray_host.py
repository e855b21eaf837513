#!/usr/bin/python3
"""A notification area for the end-to-end tests: a StatusNotifierWatcher on
the test's own D-Bus session, so that the program under test finds a tray as
on a desktop, and the tests can read and press its icon over D-Bus.

Prints "ready" once the watcher's name is on the bus; runs until killed.
"""
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

WATCHER = "org.kde.StatusNotifierWatcher"
PATH = "/StatusNotifierWatcher"
INTERFACE = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""

items = []  # "bus-name/object-path" of every icon shown
watches = {}


def forget(connection, name):
    for item in [i for i in items if i.split("/", 1)[0] == name]:
        items.remove(item)
        connection.emit_signal(None, PATH, WATCHER, "StatusNotifierItemUnregistered",
                               GLib.Variant("(s)", (item,)))
    if name in watches:
        Gio.bus_unwatch_name(watches.pop(name))


def on_call(connection, sender, path, interface, method, parameters, invocation):
    if method == "RegisterStatusNotifierItem":
        service = parameters.unpack()[0]
        if service.startswith("/"):
            bus_name, object_path = sender, service
        else:
            bus_name, object_path = service, "/StatusNotifierItem"
        item = bus_name + object_path
        if item not in items:
            items.append(item)
            connection.emit_signal(None, PATH, WATCHER, "StatusNotifierItemRegistered",
                                   GLib.Variant("(s)", (item,)))
        if bus_name not in watches:
            watches[bus_name] = Gio.bus_watch_name_on_connection(
                connection, bus_name, Gio.BusNameWatcherFlags.NONE, None,
                lambda c, n: forget(c, n))
    invocation.return_value(None)


def on_get(connection, sender, path, interface, name):
    if name == "RegisteredStatusNotifierItems":
        return GLib.Variant("as", items)
    if name == "IsStatusNotifierHostRegistered":
        return GLib.Variant("b", True)
    if name == "ProtocolVersion":
        return GLib.Variant("i", 0)
    return None


def main():
    connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
    connection.register_object(PATH, node.interfaces[0], on_call, on_get, None)
    loop = GLib.MainLoop()

    def acquired(*_):
        print("ready", flush=True)

    def lost(*_):
        print("the watcher's name is taken", file=sys.stderr, flush=True)
        loop.quit()

    Gio.bus_own_name_on_connection(connection, WATCHER, Gio.BusNameOwnerFlags.NONE, acquired, lost)
    loop.run()


if __name__ == "__main__":
    main()
