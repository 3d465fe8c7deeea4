#!/usr/bin/python3
"""Prints what a screen reader finds in the game's window through AT-SPI: every
element of the "olvane" application that has a name, as a JSON list of
[role, name] pairs in tree order. Runs on the session's accessibility bus."""
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

MAX_DEPTH = 60


def named(node, depth, found):
    """Appends the named elements under `node`, itself first."""
    if node is None or depth > MAX_DEPTH:
        return
    name = node.get_name()
    if name:
        found.append([node.get_role_name(), name])
    for i in range(node.get_child_count()):
        named(node.get_child_at_index(i), depth + 1, found)


def main():
    desktop = Atspi.get_desktop(0)
    apps = [desktop.get_child_at_index(i) for i in range(desktop.get_child_count())]
    found = []
    for app in apps:
        if app is not None and app.get_name() == "olvane":
            named(app, 0, found)
    json.dump(found, sys.stdout, ensure_ascii=False)


main()
