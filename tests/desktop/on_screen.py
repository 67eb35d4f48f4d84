#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs a widget test program on a display server of its own: an X server
(Xvfb) or a Wayland compositor (weston's headless backend), of the given size,
with Qt scaled by the given factor. Exits with the program's status, or 77
(CTest's skip) with the reason when the server or Qt's platform plugin for it
is missing or does not start.

In a sanitizer build the leak check judges only blocks that the program's own
code allocated: the desktop's libraries (D-Bus, Qt's Wayland client, the
graphics drivers) keep blocks until exit, are built without frame pointers, and
the graphics driver is unloaded before the check, so a stack through them ends
wherever the fast unwinder loses it and no suppression can name it reliably.
Which code asked for a block is known exactly: the first frame above the
allocator. A block that the program's code asked for fails the run.

usage: on_screen.py x11|wayland WIDTHxHEIGHT SCALE QT_PLATFORMS_DIR PROGRAM [ARGS...]
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
LEAKS = 23  # the leak check's exit status, apart from the program's own


def skip(reason):
    print("SKIP: " + reason, file=sys.stderr)
    sys.exit(SKIP)


def stop(proc):
    try:
        os.killpg(proc.pid, signal.SIGTERM)
        proc.wait(timeout=5)
    except ProcessLookupError:
        pass
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()


def start_x11(size, env):
    if shutil.which("Xvfb") is None:
        skip("Xvfb is not installed (Debian package xvfb)")
    read_fd, write_fd = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", size + "x24",
                               "-nolisten", "tcp"], pass_fds=(write_fd,), start_new_session=True)
    os.close(write_fd)
    with os.fdopen(read_fd) as pipe:
        display = pipe.readline().strip()
    if not display:
        stop(server)
        skip("Xvfb did not start")
    env.update(DISPLAY=":" + display, QT_QPA_PLATFORM="xcb")
    return server


def start_wayland(size, env, runtime):
    if shutil.which("weston") is None:
        skip("weston is not installed (Debian package weston)")
    width, height = size.split("x")
    socket = "tw-wayland-0"
    log = open(os.path.join(runtime, "weston.log"), "w")
    server = subprocess.Popen(["weston", "--backend=headless-backend.so", "--width=" + width,
                               "--height=" + height, "--socket=" + socket, "--idle-time=0"],
                              env=env, stdout=log, stderr=subprocess.STDOUT,
                              start_new_session=True)
    end = time.monotonic() + 20
    while not os.path.exists(os.path.join(runtime, socket)):
        if server.poll() is not None or time.monotonic() > end:
            stop(server)
            with open(log.name) as said:
                sys.stderr.write(said.read())
            skip("weston's headless backend did not start")
        time.sleep(0.05)
    env.update(WAYLAND_DISPLAY=socket, QT_QPA_PLATFORM="wayland")
    env.pop("DISPLAY", None)
    return server


def add_options(env, name, options):
    before = env.get(name, "")
    env[name] = (before + ":" if before else "") + options


def run(program, args, env):
    """Runs the program, passing its output through, and returns its status,
    judged by judge_leaks when the leak check ended it."""
    proc = subprocess.Popen([program] + args, env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT)
    said = []
    for line in iter(proc.stdout.readline, b""):
        sys.stdout.buffer.write(line)
        sys.stdout.buffer.flush()
        said.append(line.decode("utf-8", "replace"))
    status = proc.wait()
    if status != LEAKS:
        return status
    return judge_leaks("".join(said), os.path.dirname(os.path.dirname(os.path.abspath(program))))


LEAK = re.compile(r"^(?:Direct|Indirect) leak of (\d+) byte\(s\) in \d+ object\(s\) allocated from:\n"
                  r"((?:[ \t]+#\d+ .*\n?)+)", re.MULTILINE)
MODULE = re.compile(r"\[module (.*)\]\s*$")


def judge_leaks(said, build):
    """The status of a run the leak check ended: LEAKS when a block that the
    program's own code (a module under the build folder) asked for was never
    freed, or when the run also failed otherwise; else 0."""
    if "ERROR: LeakSanitizer: detected memory leaks" not in said:
        return LEAKS
    if "ERROR: AddressSanitizer" in said or "runtime error:" in said:
        return LEAKS
    # The leak check's status hides the program's own: read its verdict.
    if "[  FAILED  ]" in said or "[  PASSED  ]" not in said:
        return LEAKS
    theirs = 0
    ours = []
    for found in LEAK.finditer(said):
        frames = found.group(2).splitlines()
        asker = frames[1] if len(frames) > 1 else ""
        module = MODULE.search(asker)
        if module and os.path.abspath(module.group(1)).startswith(build + os.sep):
            ours.append("%s bytes (%s)" % (found.group(1), asker.split(" [module")[0].strip()))
        else:
            theirs += 1
    for leak in ours:
        print("on_screen.py: the program's own code lost " + leak, file=sys.stderr)
    if ours:
        return LEAKS
    print("on_screen.py: %d block(s) kept until exit by the desktop's libraries, not the "
          "program's" % theirs, file=sys.stderr)
    return 0


def main():
    if len(sys.argv) < 6:
        print(__doc__, file=sys.stderr)
        return 2
    kind, size, scale, platforms, program = sys.argv[1:6]
    plugin = {"x11": "libqxcb.so", "wayland": "libqwayland-generic.so"}[kind]
    if not os.path.exists(os.path.join(platforms, plugin)):
        skip("Qt has no %s platform plugin (%s); for Wayland install qt6-wayland" % (kind, plugin))
    runtime = tempfile.mkdtemp(prefix="tw-screen-")
    os.chmod(runtime, 0o700)
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("QT_", "WAYLAND", "XDG_", "DISPLAY"))}
    env.update(XDG_RUNTIME_DIR=runtime, QT_SCALE_FACTOR=scale)
    # In a sanitizer build: what D-Bus (which Qt asks for the desktop's
    # settings and accessibility bus), Qt's Wayland client and the graphics
    # drivers keep until the process ends is theirs, not the program's. The
    # suppressions keep the report short; judge_leaks decides.
    suppressions = os.path.join(runtime, "screen.lsan")
    with open(suppressions, "w") as out:
        out.write("leak:libdbus-1\nleak:libQt6WaylandClient\nleak:libqwayland\n"
                  "leak:libwayland-\nleak:libEGL\nleak:libmesa\nleak:libgallium\n")
    add_options(env, "LSAN_OPTIONS", "suppressions=%s:exitcode=%d" % (suppressions, LEAKS))
    add_options(env, "ASAN_OPTIONS", 'stack_trace_format="    #%n %p %F %L [module %m]"')
    server = None
    try:
        server = start_x11(size, env) if kind == "x11" else start_wayland(size, env, runtime)
        return run(program, sys.argv[6:], env)
    finally:
        if server is not None:
            stop(server)
        shutil.rmtree(runtime, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
