"""Drives the running app through the accessibility tree, as a screen reader would.

Usage: python3 atspi_driver.py COMMAND [ARGS]
  press NAME [S]          press the first showing button, check box or tab whose accessible name is NAME
                          (a trailing "*" matches any ending)
  center NAME [S]         print the screen centre "X Y" of that button
  wait-label PREFIX [S]   wait until a label whose text starts with PREFIX is showing
  focus NAME [S]          give the keyboard focus to the first showing control named NAME
  focused                 print the role and name of the control holding keyboard focus
  wait-focused NAME [S]   wait until the control holding keyboard focus is named NAME
  dump                    print the tree
Exits non-zero when the element cannot be found within the time limit.
"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def app_root():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == "Quorvel":
            return app
    return None


def walk(node):
    if node is None:
        return
    yield node
    try:
        count = node.get_child_count()
    except Exception:
        return
    for i in range(count):
        try:
            child = node.get_child_at_index(i)
        except Exception:
            continue
        yield from walk(child)


def showing(node):
    try:
        states = node.get_state_set()
        return states.contains(Atspi.StateType.SHOWING)
    except Exception:
        return False


def has_focus(node):
    # States are read afresh: a control that lost the focus while its screen was being hidden
    # can keep a stale focused state in the cache.
    try:
        node.clear_cache()
        states = node.get_state_set()
    except Exception:
        return False
    return (states.contains(Atspi.StateType.FOCUSED) and states.contains(Atspi.StateType.SHOWING)
            and states.contains(Atspi.StateType.VISIBLE))


def matches(actual, wanted):
    actual = actual or ""
    if wanted.endswith("*"):
        return actual.startswith(wanted[:-1])
    return actual == wanted


def find(predicate, limit):
    deadline = time.time() + limit
    while time.time() < deadline:
        root = app_root()
        for node in walk(root):
            try:
                if predicate(node):
                    return node
            except Exception:
                pass
        time.sleep(0.2)
    return None


def main(argv):
    command = argv[1]
    if command == "dump":
        for node in walk(app_root()):
            print(node.get_role_name(), repr(node.get_name()), "showing" if showing(node) else "")
        return 0
    if command in ("press", "center"):
        name = argv[2]
        limit = float(argv[3]) if len(argv) > 3 else 20
        node = find(lambda n: n.get_role_name() in ("push button", "check box", "page tab")
                    and matches(n.get_name(), name)
                    and showing(n), limit)
        if node is None:
            print(f"no showing button named {name!r}", file=sys.stderr)
            return 1
        if command == "center":
            box = node.get_component_iface().get_extents(Atspi.CoordType.SCREEN)
            print(box.x + box.width // 2, box.y + box.height // 2)
            return 0
        action = node.get_action_iface()
        for i in range(action.get_n_actions()):
            if action.get_action_name(i) in ("press", "click", "Press"):
                action.do_action(i)
                return 0
        action.do_action(0)
        return 0
    if command == "wait-label":
        prefix = argv[2]
        limit = float(argv[3]) if len(argv) > 3 else 20
        node = find(lambda n: n.get_role_name() in ("label", "paragraph", "static")
                    and (n.get_name() or "").startswith(prefix) and showing(n), limit)
        if node is None:
            print(f"no showing label starting with {prefix!r}", file=sys.stderr)
            return 1
        print(node.get_name())
        return 0
    if command == "focus":
        name = argv[2]
        limit = float(argv[3]) if len(argv) > 3 else 20
        node = find(lambda n: n.get_role_name() not in ("label", "frame", "window", "filler",
                                                        "panel")
                    and matches(n.get_name(), name) and showing(n), limit)
        if node is None:
            print(f"no showing control named {name!r}", file=sys.stderr)
            return 1
        return 0 if node.get_component_iface().grab_focus() else 1
    if command in ("focused", "wait-focused"):
        name = argv[2] if command == "wait-focused" else "*"
        limit = float(argv[3]) if len(argv) > 3 else (10 if command == "wait-focused" else 2)
        node = find(lambda n: n.get_role_name() not in ("frame", "window", "filler", "panel")
                    and has_focus(n) and matches(n.get_name(), name), limit)
        if node is None:
            print(f"no focused control named {name!r}", file=sys.stderr)
            return 1
        print(node.get_role_name(), node.get_name(), sep="\t")
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
