#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Drives the real tw-viewer as a person would, on an X server with the
accessibility bus: File > Open and its dialog, Import, status panel 2 read
through accessibility, the library read back with the sqlcipher shell; then the
same for a file a client opens over D-Bus; then File > Browse Library, a filter,
a spellbook, its export and its spell cards. Fails when a control a person uses
has neither an accessible name nor text.

Also checks that the desktop entry's StartupWMClass is the class the window
carries.

usage: real_window.py BIN_DIR EXAMPLES_DIR DESKTOP_ENTRY
"""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import uuid

SKIP = 77  # CTest SKIP_RETURN_CODE
APP_ID = "org.tomewright.TW_Viewer"
TIMEOUT = 30.0

# Roles a person acts on; each must have a name or text for a screen reader.
INTERACTIVE = {"push button", "toggle button", "check box", "radio button", "menu", "menu item",
               "check menu item", "combo box", "text", "password text", "spin button", "slider",
               "page tab", "list", "table", "tree", "tree table", "tool bar"}


DUMP_ON_FAILURE = []  # the application, once found: its tree explains a failure


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    for app in DUMP_ON_FAILURE:
        for node, depth in walk_depth(app):
            try:
                print("%s%s %r %r" % ("  " * depth, role(node), node.name, node.description),
                      file=sys.stderr)
            except Exception:
                pass
    raise SystemExit(1)


def wait_for(what, probe, timeout=TIMEOUT):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = probe()
        if value:
            return value
        time.sleep(0.1)
    fail("timed out waiting for " + what)


class Session:
    """An X server, a private session bus and the accessibility bus, ended
    together whatever happens."""

    def __init__(self, scratch):
        self.procs = []
        self.scratch = scratch
        read_fd, write_fd = os.pipe()
        self.spawn(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24",
                    "-nolisten", "tcp", "+extension", "XTEST"], pass_fds=(write_fd,))
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            display = pipe.readline().strip()
        if not display:
            fail("Xvfb did not start")
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith(("TW_", "DBUS_", "AT_SPI", "XDG_", "QT_", "WAYLAND"))}
        self.env.update(DISPLAY=":" + display, QT_QPA_PLATFORM="xcb",
                        QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", NO_AT_BRIDGE="0",
                        XDG_RUNTIME_DIR=self.folder("runtime", 0o700),
                        XDG_CONFIG_HOME=self.folder("config"), XDG_DATA_HOME=self.folder("data"),
                        XDG_CACHE_HOME=self.folder("cache"), HOME=self.folder("home"),
                        # No scheduler: the print dialog offers printing to a
                        # PDF file only, whatever printers this machine has.
                        CUPS_SERVER=os.path.join(self.folder("runtime", 0o700), "no-cups.sock"))
        bus = self.spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                         stdout=subprocess.PIPE)
        address = bus.stdout.readline().decode().strip()
        if not address:
            fail("the session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        os.environ.update(self.env)

    def folder(self, name, mode=0o755):
        path = os.path.join(self.scratch, name)
        os.makedirs(path, mode=mode, exist_ok=True)
        return path

    def spawn(self, argv, **kwargs):
        proc = subprocess.Popen(argv, start_new_session=True, **kwargs)
        self.procs.append(proc)
        return proc

    def close(self):
        for proc in reversed(self.procs):
            try:
                os.killpg(proc.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        for proc in reversed(self.procs):
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()
        # Services the bus started (the accessibility bus and its registry) run
        # in the bus's session; ending it by group ended them.


def find(root, predicate, depth=0):
    if root is None or depth > 40:
        return None
    try:
        if predicate(root):
            return root
        children = [root.getChildAtIndex(i) for i in range(root.childCount)]
    except Exception:  # the object went away under us
        return None
    for child in children:
        hit = find(child, predicate, depth + 1)
        if hit is not None:
            return hit
    return None


def walk(root, depth=0):
    if root is None or depth > 40:
        return
    yield root
    try:
        children = [root.getChildAtIndex(i) for i in range(root.childCount)]
    except Exception:
        return
    for child in children:
        yield from walk(child, depth + 1)


def walk_depth(root, depth=0):
    if root is None or depth > 40:
        return
    yield root, depth
    try:
        children = [root.getChildAtIndex(i) for i in range(root.childCount)]
    except Exception:
        return
    for child in children:
        yield from walk_depth(child, depth + 1)


def role(node):
    return node.getRoleName()


def text_of(node):
    try:
        t = node.queryText()
        return t.getText(0, -1)
    except Exception:
        return ""


def showing(node):
    import pyatspi
    return node.getState().contains(pyatspi.STATE_SHOWING)


CHECKED = []  # every control the name check looked at


def unnamed_controls(root):
    problems = []
    for node in walk(root):
        try:
            if role(node) not in INTERACTIVE or not showing(node):
                continue
            CHECKED.append(node)
            if not node.name and not text_of(node):
                problems.append("%s (%s) under %s" % (role(node), node.description or "no description",
                                                      node.parent.name if node.parent else "-"))
        except Exception:
            continue
    return problems


def press(node, opens_modal=False):
    """Presses a control. One that opens a modal dialog answers only when the
    dialog closes, so its answer is not waited for."""
    from gi.repository import Atspi, GLib
    action = node.queryAction()
    index = 0
    for i in range(action.nActions):
        if action.getName(i) in ("click", "press", "Press", "activate"):
            index = i
            break
    if not opens_modal:
        action.doAction(index)
        return
    Atspi.set_timeout(300, -1)
    try:
        action.doAction(index)
    except GLib.GError:
        pass
    finally:
        Atspi.set_timeout(-1, -1)


def library_rows(bin_dir, library, password, sql):
    shell = shutil.which("sqlcipher")
    if not shell:
        fail("the sqlcipher shell is missing")
    quoted = password.replace("'", "''")
    run = subprocess.run([shell, library], input="PRAGMA key = '%s';\n%s\n" % (quoted, sql),
                         capture_output=True, text=True, timeout=60)
    if run.returncode != 0:
        fail("sqlcipher: " + run.stderr)
    return run.stdout


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    bin_dir, examples, desktop_entry = (os.path.abspath(a) for a in sys.argv[1:])
    missing = [tool for tool in ("Xvfb", "dbus-daemon", "gdbus", "sqlcipher", "xwininfo") if not shutil.which(tool)]
    if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        missing.append("at-spi2-core")
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        missing.append("python3-pyatspi")
    if missing:
        print("SKIPPED: needs " + ", ".join(missing))
        return SKIP

    scratch = tempfile.mkdtemp(prefix="tw-real-window-")
    session = Session(scratch)
    try:
        return drive(session, bin_dir, examples, desktop_entry, scratch)
    finally:
        session.close()
        shutil.rmtree(scratch, ignore_errors=True)


def window_classes(env):
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=env, capture_output=True, text=True,
                          timeout=30).stdout
    return set(re.findall(r'\("[^"]*" "([^"]*)"\)', tree))


def save_as(app, caption, path):
    """Answers a file-save dialog: its file name, then its Save button."""
    import pyatspi
    dialog = wait_for("the %s dialog" % caption, lambda: find(app, lambda n: role(n) in ("dialog", "file chooser") and n.name == caption and showing(n)))
    entry = wait_for("the dialog's file name", lambda: find(dialog, lambda n: role(n) == "text" and showing(n) and n.getState().contains(pyatspi.STATE_EDITABLE) and "name" in (n.name or "").lower()))
    entry.queryEditableText().setTextContents(path)
    button = wait_for("the dialog's Save button", lambda: find(dialog, lambda n: role(n) == "push button" and n.name.replace("&", "") == "Save" and showing(n)))
    problems = unnamed_controls(dialog)
    press(button)
    wait_for("the dialog to close", lambda: not find(app, lambda n: role(n) in ("dialog", "file chooser") and n.name == caption and showing(n)))
    return problems


def print_to_file(app, caption, path):
    """Answers the system's print dialog: printing to a PDF file at path."""
    import pyatspi
    dialog = wait_for("the %s dialog" % caption, lambda: find(app, lambda n: role(n) == "dialog" and n.name == caption and showing(n)))
    entry = wait_for("the dialog's output file", lambda: find(dialog, lambda n: role(n) == "text" and showing(n) and n.getState().contains(pyatspi.STATE_EDITABLE) and "file" in (n.name or "").lower()))
    entry.queryEditableText().setTextContents(path)
    button = wait_for("the dialog's Print button", lambda: find(dialog, lambda n: role(n) == "push button" and n.name.replace("&", "") == "Print" and showing(n)))
    problems = unnamed_controls(dialog)
    press(button)
    wait_for("the dialog to close", lambda: not find(app, lambda n: role(n) == "dialog" and n.name == caption and showing(n)))
    return problems


def browse_library(app, file_menu, files, bin_dir, env):
    """File > Browse Library: a filter typed, a spellbook chosen, its spells
    exported and printed as cards, each through the accessibility bus."""
    press(file_menu)
    item = wait_for("File > Browse Library", lambda: find(app, lambda n: role(n) == "menu item" and n.name.replace("&", "") == "Browse Library..." and showing(n)))
    press(item)
    window = wait_for("the library window", lambda: find(app, lambda n: role(n) == "frame" and (n.name or "").startswith("Spell Library - ") and showing(n)))
    count = wait_for("the spell count", lambda: find(window, lambda n: role(n) == "label" and re.match(r"^\d+ of \d+ spells$", n.name or "")))
    wait_for("every spell in the table", lambda: re.match(r"^(\d+) of \1 spells$", count.name) and not count.name.startswith("0 "))
    problems = unnamed_controls(window)

    box = wait_for("the Filter box", lambda: find(window, lambda n: role(n) == "text" and n.name == "Filter" and showing(n)))
    box.queryEditableText().setTextContents("GLOOM")
    wait_for("one spell left by the filter", lambda: count.name.startswith("1 of "))
    box.queryEditableText().setTextContents("")

    books = wait_for("the spellbook list", lambda: find(window, lambda n: n.name == "Spellbooks" and role(n) in ("tree", "tree table", "table", "list")))
    book = wait_for("the spellbook in the list", lambda: find(books, lambda n: (n.name or "").startswith("Grimoire of Ma") and showing(n)))
    press(book)
    wait_for("the spellbook's header", lambda: find(window, lambda n: role(n) == "label" and (n.name or "").startswith('Spellbook "Grimoire of Ma')))
    wait_for("the spellbook's three spells", lambda: count.name == "3 of 3 spells")

    menu = wait_for("the Library menu", lambda: find(window, lambda n: role(n) in ("menu", "menu item") and n.name.replace("&", "") == "Library" and role(n.parent) == "menu bar"))
    exported = os.path.join(files, "Grimoire.spel")
    press(menu)
    item = wait_for("Library > Export Spells", lambda: find(app, lambda n: role(n) == "menu item" and n.name.replace("&", "") == "Export Spells..." and showing(n)))
    press(item, opens_modal=True)
    problems += save_as(app, "Export Spells", exported)
    wait_for("the exported file", lambda: os.path.exists(exported))
    shown = subprocess.run([os.path.join(bin_dir, "tw-library"), "show", exported], env=env,
                           capture_output=True, text=True, timeout=60)
    names = [spell["name"] for spell in json.loads(shown.stdout)["spells"]]
    if names != ["Whisper of Thorns", "Gloom Ward", "Stone Lantern"]:
        fail("the exported spellbook's spells are %s" % names)

    cards = os.path.join(files, "Grimoire.pdf")
    press(menu)
    item = wait_for("Library > Print Spell Cards", lambda: find(app, lambda n: role(n) == "menu item" and n.name.replace("&", "") == "Print Spell Cards..." and showing(n)))
    press(item, opens_modal=True)
    problems += print_to_file(app, "Print Spell Cards", cards)
    wait_for("the spell cards", lambda: os.path.exists(cards) and os.path.getsize(cards) > 0)
    print("Browse Library: filtered, chose the spellbook, exported %s and printed its cards" % names)
    return problems


def drive(session, bin_dir, examples, desktop_entry, scratch):
    import pyatspi
    env = dict(session.env)
    library = os.path.join(scratch, "library", "Spells.mdb")
    password = "p;w \"" + uuid.uuid4().hex + "\\"
    env.update(TW_LIBRARY=library, TW_LIBRARY_PASSWORD=password)
    create = subprocess.run([os.path.join(bin_dir, "tw-library"), "create"], env=env,
                            capture_output=True, text=True, timeout=60)
    if create.returncode != 0:
        fail("tw-library create: " + create.stderr)
    files = session.folder("files")
    for name in ("Maelle.sbok", "Arcane.spel"):
        shutil.copy(os.path.join(examples, name), files)

    viewer = session.spawn([os.path.join(bin_dir, "tw-viewer")], env=env, cwd=files)

    desktop = pyatspi.Registry.getDesktop(0)
    # A loaded machine (or a sanitizer build) starts the window slowly.
    app = wait_for("the viewer on the accessibility bus",
                   lambda: find(desktop, lambda n: role(n) == "application" and n.name == "tw-viewer"),
                   timeout=3 * TIMEOUT)
    DUMP_ON_FAILURE.append(app)
    frame = wait_for("the main window", lambda: find(app, lambda n: role(n) == "frame" and showing(n)))
    status = wait_for("status panel 2", lambda: find(frame, lambda n: n.description == "Status"))

    problems = unnamed_controls(frame)

    with open(desktop_entry, encoding="utf-8") as entry_file:
        wm_class = re.search(r"^StartupWMClass=(.*)$", entry_file.read(), re.M)
    if not wm_class or wm_class.group(1) not in window_classes(env):
        fail("the desktop entry's StartupWMClass %r is not the window's class %s"
             % (wm_class and wm_class.group(1), sorted(window_classes(env))))

    # File > Open, then the dialog: its file name, then its Open button.
    file_menu = wait_for("the File menu", lambda: find(frame, lambda n: role(n) in ("menu", "menu item") and n.name.replace("&", "") == "File" and role(n.parent) == "menu bar"))
    press(file_menu)
    open_item = wait_for("File > Open", lambda: find(app, lambda n: role(n) == "menu item" and n.name.replace("&", "") == "Open" and showing(n)))
    problems += unnamed_controls(open_item.parent)
    press(open_item, opens_modal=True)
    dialog = wait_for("the Open dialog", lambda: find(app, lambda n: role(n) in ("dialog", "file chooser") and n.name == "Open" and showing(n)))
    problems += unnamed_controls(dialog)
    entry = wait_for("the dialog's file name", lambda: find(dialog, lambda n: role(n) == "text" and showing(n) and n.getState().contains(pyatspi.STATE_EDITABLE) and "name" in (n.name or "").lower()))
    entry.queryEditableText().setTextContents(os.path.join(files, "Maelle.sbok"))
    open_button = wait_for("the dialog's Open button", lambda: find(dialog, lambda n: role(n) == "push button" and n.name.replace("&", "") == "Open" and showing(n)))
    press(open_button)
    wait_for("the dialog to close", lambda: not find(app, lambda n: role(n) in ("dialog", "file chooser") and n.name == "Open" and showing(n)))

    import_button = wait_for("the Import button", lambda: find(frame, lambda n: role(n) == "push button" and n.name == "Import Checked Spells" and showing(n)))
    wait_for("the spells in the list", lambda: find(frame, lambda n: role(n) == "table" and n.name == "Spells" and n.childCount > 3))
    problems += unnamed_controls(frame)
    press(import_button)
    wait_for("'Spellbook Imported' in status panel 2", lambda: status.name == "Spellbook Imported")
    stored = library_rows(bin_dir, library, password, "SELECT count(*) FROM Spellbook;")
    if int(stored.strip() or 0) == 0:
        fail("the spellbook's list is not in the library: " + stored)
    print("File > Open: status panel 2 says %r; %s spellbook rows stored" % (status.name, stored.strip()))

    if len(CHECKED) < 20:
        fail("only %d controls were found to check" % len(CHECKED))
    if problems:
        fail("controls without an accessible name or text:\n  " + "\n  ".join(sorted(set(problems))))
    print("%d controls have an accessible name or text" % len(CHECKED))

    # A client opens a spell file over the session bus.
    call = subprocess.run(["gdbus", "call", "--session", "--dest", APP_ID, "--object-path", "/CViewer",
                           "--method", APP_ID + "._CViewer.OpenSpellFile", os.path.join(files, "Arcane.spel")],
                          env=env, capture_output=True, text=True, timeout=60)
    if call.returncode != 0:
        fail("OpenSpellFile: " + call.stderr)
    shown = subprocess.run([os.path.join(bin_dir, "tw-library"), "show", os.path.join(files, "Arcane.spel")],
                           env=env, capture_output=True, text=True, timeout=60)
    expected = [spell["name"] for spell in json.loads(shown.stdout)["spells"]]
    table = find(frame, lambda n: role(n) == "table" and n.name == "Spells")

    def listed():
        cells = [table.getChildAtIndex(i) for i in range(table.childCount)]
        return [c.name for c in cells if role(c) == "table cell"][0::3]
    wait_for("the spell file's spells %s in the list" % expected, lambda: listed() == expected)
    before = int(library_rows(bin_dir, library, password, "SELECT count(*) FROM Spells;").strip())
    press(import_button)
    wait_for("'Checked Spells Imported' in status panel 2", lambda: status.name == "Checked Spells Imported")
    after = int(library_rows(bin_dir, library, password, "SELECT count(*) FROM Spells;").strip())
    if after <= before:
        fail("the spell file's spells are not in the library (%d before, %d after)" % (before, after))
    print("D-Bus OpenSpellFile: status panel 2 says %r; spells %d -> %d" % (status.name, before, after))

    problems += browse_library(app, file_menu, files, bin_dir, env)

    if viewer.poll() is not None:
        fail("the viewer ended early with %d" % viewer.returncode)
    if problems:
        fail("controls without an accessible name or text:\n  " + "\n  ".join(sorted(set(problems))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
