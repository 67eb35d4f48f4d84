#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs a widget test program on a display server of its own: an X server
(Xvfb) or a Wayland compositor (weston's headless backend), of the given size,
with Qt scaled by the given factor. Exits with the program's status, or 77
(CTest's skip) with the reason when the server or Qt's platform plugin for it
is missing or does not start.

usage: on_screen.py x11|wayland WIDTHxHEIGHT SCALE QT_PLATFORMS_DIR PROGRAM [ARGS...]
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77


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
    # drivers keep until the process ends is theirs, not the program's.
    suppressions = os.path.join(runtime, "screen.lsan")
    with open(suppressions, "w") as out:
        out.write("leak:libdbus-1\nleak:libQt6WaylandClient\nleak:libqwayland\n"
                  "leak:libwayland-\nleak:libEGL\nleak:libmesa\nleak:libgallium\n")
    options = env.get("LSAN_OPTIONS", "")
    env["LSAN_OPTIONS"] = (options + ":" if options else "") + "suppressions=" + suppressions
    server = None
    try:
        server = start_x11(size, env) if kind == "x11" else start_wayland(size, env, runtime)
        return subprocess.call([program] + sys.argv[6:], env=env)
    finally:
        if server is not None:
            stop(server)
        shutil.rmtree(runtime, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
