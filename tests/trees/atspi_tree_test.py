#!/usr/bin/env python3
"""The browse window's lineage tree as a screen reader reads it over AT-SPI.

Runs the program on the current display (a virtual one with its session and
accessibility buses, see on_a_display.sh) in a fresh data folder, fills the
files through File > Generate Data and opens File > Browse All by their
accessible actions, then reads tree 1 before and after its "Expand" action
on child 2: each row's text, level, states and actions. Also: the parent
list refuses a selection made through AT-SPI; the events a reader is told as
keys are pressed (with xdotool, when installed): the focus on the row a jump
or Tab ends on, a branch opening and closing, the place the keyboard goes to
when the browse window closes (Ctrl+W, Ctrl+F4), the caret moving in the
guide; and the program's standard error names no invalid accessible object. Exit status 0 when all holds, 1
when not, 77 when pyatspi is missing.

    atspi_tree_test.py <program>
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

try:
    import pyatspi
    from gi.repository import GLib
except ImportError:
    print("no pyatspi: skipped")
    sys.exit(77)

failures = []


def check(what, seen, expected):
    if seen != expected:
        failures.append(f"{what}: got {seen!r}, expected {expected!r}")


def find(pred, timeout=30):
    """The first accessible object of any application that pred holds for."""
    end = time.time() + timeout
    while time.time() < end:
        for app in pyatspi.Registry.getDesktop(0):
            if app is None:
                continue
            try:
                hit = app if pred(app) else pyatspi.findDescendant(app, pred)
            except Exception:  # an object gone while it was walked
                hit = None
            if hit is not None:
                return hit
        time.sleep(0.2)
    raise SystemExit(f"not found in {timeout} s")


def named(name, role):
    return lambda a: a is not None and a.name == name and a.getRole() == role


def actions_of(acc):
    try:
        action = acc.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def rows_of(tree):
    rows = []
    for i in range(tree.childCount):
        cell = tree.getChildAtIndex(i)
        state = cell.getState()
        opened = "expanded" if state.contains(pyatspi.STATE_EXPANDED) else (
            "collapsed" if state.contains(pyatspi.STATE_COLLAPSED) else "leaf")
        rows.append((cell.name, cell.description, opened, actions_of(cell)))
    return rows


def wait_for_rows(tree, count, timeout=10):
    end = time.time() + timeout
    while tree.childCount != count and time.time() < end:
        time.sleep(0.1)


heard = []


def note(event):
    """An event as a reader takes it: its kind and value, the role and name
    of its source, and the role of the object holding that (a row's list)."""
    try:
        source = event.source
        holder = source.parent.getRoleName() if source.parent is not None else ""
        heard.append((event.type, event.detail1, f"{source.getRoleName()} in {holder}",
                      source.name))
    except Exception:  # a source gone before it was asked: what a reader meets too
        heard.append((event.type, event.detail1, "gone", ""))


def listen():
    pyatspi.Registry.registerEventListener(
        note, "focus:", "object:state-changed:expanded", "object:text-caret-moved")


def press(keys, settle=1.0):
    """Keys pressed on the display as a user presses them; the events the
    program sends meanwhile are collected."""
    heard.clear()
    if keys:
        subprocess.run(["xdotool", "key", "--delay", "80"] + keys.split(), check=True)
    collect(settle)


def collect(settle):
    """The events the program sends for `settle` seconds, collected."""
    context = GLib.MainContext.default()
    end = time.time() + settle
    while time.time() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


# What a reader is told as the keys move in the browse window (the parent
# list has the keyboard when it opens) and in the help window: after the
# keys, the last event of the kind, from an object of that role and name
# (and for a state change, its new value).
KEY_EVENTS = [
    ("ctrl+End", "focus:", None, "table cell in table", "4"),
    ("2", "focus:", None, "table cell in table", "2"),
    ("ctrl+Home", "focus:", None, "table cell in table", "1"),
    ("Tab Tab", "focus:", None, "table cell in tree", "Child 1 Lineage Tree"),
    ("Down", "focus:", None, "table cell in tree", "1    P1C1"),
    ("ctrl+Right", "object:state-changed:expanded", 1, "table cell in tree", "1    P1C1"),
    ("ctrl+Left", "object:state-changed:expanded", 0, "table cell in tree", "1    P1C1"),
    ("ctrl+w", "focus:", None, "layered pane in frame", "Document windows"),
]


def hear_keys(browse_all):
    if shutil.which("xdotool") is None:
        print("no xdotool: the keys are not pressed")
        return
    for keys, kind, detail, role, name in KEY_EVENTS:
        press(keys)
        told = [(d, r, n) for (k, d, r, n) in heard if k == kind]
        expected = (detail if detail is not None else told[-1][0] if told else None, role, name)
        check(f"{keys}: the last {kind}", told[-1] if told else None, expected)
    # Ctrl+F4 closes the browse window on X too, where Qt's own close key is
    # Ctrl+W only.
    browse_all.queryAction().doAction(0)
    find(named("Child 1 Lineage Tree", pyatspi.ROLE_TREE), timeout=10)
    press("ctrl+F4")
    told = [(r, n) for (k, d, r, n) in heard if k == "focus:"]
    check("ctrl+F4: the last focus", told[-1] if told else None,
          ("layered pane in frame", "Document windows"))
    # The guide is text with a caret: Down moves it a line.
    press("alt+h")
    press("Down")
    told = [(r, n) for (k, d, r, n) in heard if k == "object:text-caret-moved"]
    check("Down in the guide: caret moved in", told[-1] if told else None,
          ("text in dialog", "User guide"))


def main():
    program = sys.argv[1]
    data = tempfile.mkdtemp()
    log = open(os.path.join(data, "stderr.txt"), "w+")
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               XDG_DATA_HOME=data)
    proc = subprocess.Popen([program], env=env, stdout=log, stderr=log, cwd=data)
    try:
        find(named("Generate Data", pyatspi.ROLE_MENU_ITEM)).queryAction().doAction(0)
        # The frame takes no command while the generator runs: Browse All is
        # chosen again until its window is there.
        browse_all = find(named("Browse All", pyatspi.ROLE_MENU_ITEM))
        tree = None
        for _ in range(10):
            browse_all.queryAction().doAction(0)
            try:
                tree = find(named("Child 1 Lineage Tree", pyatspi.ROLE_TREE), timeout=3)
                break
            except SystemExit:
                continue
        if tree is None:
            raise SystemExit("the browse window did not open")
        wait_for_rows(tree, 5)
        child = [(f"1    P1C{c}", "level 2", "collapsed", ["Expand"]) for c in range(1, 5)]
        title = ("Child 1 Lineage Tree", "level 1", "expanded", ["Collapse"])
        check("tree 1 before", rows_of(tree), [title] + child)

        cell = tree.getChildAtIndex(2)
        action = cell.queryAction()
        check("bindings", [action.getKeyBinding(i) for i in range(action.nActions)],
              ["Ctrl+Right"])
        listen()
        collect(0.5)
        heard.clear()
        action.doAction(0)
        wait_for_rows(tree, 9)
        collect(1.0)
        check("Expand: the branch opening heard",
              [(d, r, n) for (k, d, r, n) in heard if k == "object:state-changed:expanded"],
              [(1, "table cell in tree", "1    P1C2")])
        grand = [(f"1    P1C2G{g}", "level 3", "collapsed", ["Expand"]) for g in range(1, 5)]
        opened = ("1    P1C2", "level 2", "expanded", ["Collapse"])
        check("tree 1 after Expand", rows_of(tree),
              [title, child[0], opened] + grand + child[2:])

        parents = find(named("Parent", pyatspi.ROLE_TABLE))
        check("selecting a parent through AT-SPI", parents.queryTable().addRowSelection(2), False)
        check("parent row actions", actions_of(parents.getChildAtIndex(parents.childCount - 1)),
              [])
        hear_keys(browse_all)
    finally:
        proc.terminate()
        proc.wait(timeout=10)
    log.seek(0)
    invalid = [line for line in log.read().splitlines() if "Accessible invalid" in line]
    check("invalid objects reported", invalid, [])
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
