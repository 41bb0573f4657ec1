"""Speaks for the stand-in login manager (python3-dbusmock's logind template) on the private
system bus of an end-to-end test ($DBUS_SYSTEM_BUS_ADDRESS).

    login_manager.py wait                 until the stand-in answers (10 s at most)
    login_manager.py add-session ID       a graphical session for this user on seat0
    login_manager.py lock|unlock ID       the session's Lock / Unlock signals
    login_manager.py sleep|wake           PrepareForSleep(true / false)
"""
import os
import sys
import time

import dbus

SERVICE = "org.freedesktop.login1"
MANAGER_PATH = "/org/freedesktop/login1"
MOCK = "org.freedesktop.DBus.Mock"


def bus():
    return dbus.bus.BusConnection(os.environ["DBUS_SYSTEM_BUS_ADDRESS"])


def main(argv):
    command = argv[1]
    connection = bus()
    if command == "wait":
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if connection.name_has_owner(SERVICE):
                return 0
            time.sleep(0.1)
        return 1
    manager = connection.get_object(SERVICE, MANAGER_PATH)
    if command == "add-session":
        manager.AddSession(argv[2], "seat0", dbus.UInt32(os.getuid()), "someone", True,
                           dbus_interface=MOCK)
        return 0
    if command in ("lock", "unlock"):
        session = connection.get_object(SERVICE, f"{MANAGER_PATH}/session/{argv[2]}")
        getattr(session, command.capitalize())(dbus_interface="org.freedesktop.login1.Session")
        return 0
    if command in ("sleep", "wake"):
        manager.EmitSignal("org.freedesktop.login1.Manager", "PrepareForSleep", "b",
                           [command == "sleep"], dbus_interface=MOCK)
        return 0
    print(f"unknown command {command}", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
