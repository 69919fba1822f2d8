#!/usr/bin/python3
"""A stand-in NetworkManager on the bus DBUS_SYSTEM_BUS_ADDRESS names (a
private one of the test): it reports a connected Ethernet link, all that Qt's
network-information backend asks of it, so that the app on a machine without
NetworkManager believes it is online. Prints "ready" once it owns its name.
"""

import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

NAME = "org.freedesktop.NetworkManager"
MANAGER = "/org/freedesktop/NetworkManager"
CONNECTION = "/org/freedesktop/NetworkManager/ActiveConnection/1"
DEVICE = "/org/freedesktop/NetworkManager/Devices/1"
# NetworkManager's D-Bus API: NM_STATE_CONNECTED_GLOBAL 70, NM_CONNECTIVITY_FULL 4,
# NM_METERED_NO 2, NM_DEVICE_TYPE_ETHERNET 1. Qt reads the manager's state and
# follows its primary connection to the device for the transport medium.
OBJECTS = {
    MANAGER: ("org.freedesktop.NetworkManager", {
        "State": GLib.Variant("u", 70),
        "Connectivity": GLib.Variant("u", 4),
        "PrimaryConnection": GLib.Variant("o", CONNECTION),
        "PrimaryConnectionType": GLib.Variant("s", "802-3-ethernet"),
        "Metered": GLib.Variant("u", 2),
    }),
    CONNECTION: ("org.freedesktop.NetworkManager.Connection.Active", {
        "Devices": GLib.Variant("ao", [DEVICE]),
        "Type": GLib.Variant("s", "802-3-ethernet"),
    }),
    DEVICE: ("org.freedesktop.NetworkManager.Device", {
        "DeviceType": GLib.Variant("u", 1),
        "Metered": GLib.Variant("u", 2),
    }),
}


def interface_xml(name, properties):
    lines = [f'<property name="{key}" type="{value.get_type_string()}" access="read"/>'
             for key, value in properties.items()]
    return f'<node><interface name="{name}">{"".join(lines)}</interface></node>'


def main():
    loop = GLib.MainLoop()
    address = Gio.dbus_address_get_for_bus_sync(Gio.BusType.SYSTEM, None)
    connection = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)
    for path, (interface, properties) in OBJECTS.items():
        info = Gio.DBusNodeInfo.new_for_xml(interface_xml(interface, properties)).interfaces[0]
        connection.register_object(path, info, None,
                                   lambda _c, _s, _p, _i, name, properties=properties: properties.get(name), None)

    def acquired(*_):
        print("ready", flush=True)
    Gio.bus_own_name_on_connection(connection, NAME, Gio.BusNameOwnerFlags.NONE, acquired, lambda *_: loop.quit())
    loop.run()
    return 1


if __name__ == "__main__":
    sys.exit(main())
