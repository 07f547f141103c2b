#!/usr/bin/env python3
"""Runs the real desktop program under Xvfb with the accessibility bus and checks what a screen
reader sees: every control of the window is named, START can be pressed through its action, and
the group shown after it has played on SDL's dummy device can be read.

Run inside a session bus of its own:  dbus-run-session -- python3 atspi_check.py PROGRAM
Exit status 0: passed; 1: failed; 77: a needed program or module is missing (skipped).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77


def skip(why):
    print("SKIPPED: " + why)
    sys.exit(SKIP)


try:
    import pyatspi
except ImportError:
    skip("python3-pyatspi is not installed")

for tool in ("Xvfb",):
    if shutil.which(tool) is None:
        skip(tool + " is not installed (package xvfb)")
if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
    skip("no session bus: run under dbus-run-session (package dbus-daemon)")

# A short group at the highest speed, from two letters, without voice cues: it has played in well
# under a second on the dummy device, which plays in real time.
CONFIG = """[Settings]
OpMode=0
TxtMode=0
Wpm=40
Freq=800
WdLen=1
Farns=0
Voice=0
TimeLimit=0
[Codes]
Code_E=1
Code_T=1
"""
PICKED = {"E", "T"}

# The roles a user acts on or reads; each of them must carry a name.
NAMED_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_TEXT, pyatspi.ROLE_MENU, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM,
    pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_ENTRY, pyatspi.ROLE_LABEL, pyatspi.ROLE_STATUS_BAR,
}

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what)


def wait_for(condition, seconds, step=0.1):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return None


def start_xvfb():
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"], pass_fds=(write,))
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    if not number.strip():
        xvfb.kill()
        skip("Xvfb did not start")
    return xvfb, ":" + number.decode().strip()


def find_app(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None


def walk(node, depth=0):
    yield node, depth
    if depth > 40:
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def find(root, role, name=None):
    for node, _ in walk(root):
        if node.getRole() == role and (name is None or node.name == name):
            return node
    return None


def main():
    program = os.path.abspath(sys.argv[1])
    folder = tempfile.mkdtemp(prefix="tavik-a11y-")
    xvfb = None
    app_process = None
    try:
        # A program folder of its own: the settings above, and no other instance on them.
        copy = os.path.join(folder, "tavik")
        shutil.copy2(program, copy)
        with open(os.path.join(folder, "tavik.ini"), "w") as f:
            f.write(CONFIG)
        xvfb, display = start_xvfb()
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb",
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                   SDL_AUDIODRIVER="dummy", LANG="C.UTF-8", LC_ALL="", LANGUAGE="",
                   XDG_RUNTIME_DIR=folder)
        env.pop("WAYLAND_DISPLAY", None)
        log = open(os.path.join(folder, "tavik.log"), "w")
        app_process = subprocess.Popen([copy], env=env, cwd=folder, stdout=log, stderr=log)

        app = wait_for(lambda: find_app("Tavik") or find_app("tavik"), 30, 0.25)
        if app is None:
            check(False, "the program never appeared on the accessibility bus")
            return
        window = wait_for(lambda: find(app, pyatspi.ROLE_FRAME), 10)
        check(window is not None, "the main window is exposed as a frame")
        if window is None:
            return

        # Every control the user sees is named.
        seen = 0
        for node, _ in walk(window):
            if node.getRole() in NAMED_ROLES and showing(node):
                seen += 1
                check(bool(node.name.strip()),
                      "a %s without a name" % node.getRoleName())
        check(seen > 0, "no controls exposed")
        for name in ("Settings", "Mode", "View", "Help"):
            check(find(window, pyatspi.ROLE_MENU, name) is not None
                  or find(window, pyatspi.ROLE_MENU_ITEM, name) is not None,
                  "the menu %s is exposed" % name)
        status = find(window, pyatspi.ROLE_STATUS_BAR) or find(window, pyatspi.ROLE_LABEL, "Status")
        check(status is not None, "the status line is exposed")

        practice = None
        for node, _ in walk(window):
            if node.name == "Practice text":
                practice = node
        check(practice is not None, "the practice area is exposed by its name")

        # START through its action, as a screen reader's user presses it.
        start = find(window, pyatspi.ROLE_PUSH_BUTTON, "START")
        check(start is not None, "START is a named push button")
        if start is None or practice is None:
            return
        action = start.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        check(action.nActions > 0, "START offers an action")
        press = names.index("Press") if "Press" in names else 0
        action.doAction(press)
        check(wait_for(lambda: find(window, pyatspi.ROLE_PUSH_BUTTON, "STOP"), 10) is not None,
              "START became STOP after its action")

        # The group shown once it has been heard is readable.
        shown = wait_for(lambda: practice.description.strip(), 15)
        check(shown is not None, "the shown group can be read from the practice area")
        if shown:
            print("shown group: %r" % shown)
            check(set(shown.replace(" ", "")) <= PICKED,
                  "the shown group %r is made of the picked letters" % shown)
        stop = find(window, pyatspi.ROLE_PUSH_BUTTON, "STOP")
        # STOP through its action, and at once the end of the session: the close that follows
        # the click must not be held up by it.
        if stop is not None:
            stop.queryAction().doAction(0)
    finally:
        if app_process is not None:
            t0 = time.monotonic()
            app_process.terminate()
            try:
                app_process.wait(20)
            except subprocess.TimeoutExpired:
                app_process.kill()
                app_process.wait()
            ended = app_process.returncode in (0, 143, -15)
            check(ended, "the program ended on SIGTERM within 20 s (status %s after %.1f s)"
                  % (app_process.returncode, time.monotonic() - t0))
            if failures:
                with open(os.path.join(folder, "tavik.log")) as f:
                    print("the program's output:\n" + f.read()[-3000:])
        if xvfb is not None:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(folder, ignore_errors=True)


main()
if failures:
    print("%d check(s) failed" % len(failures))
    sys.exit(1)
print("all accessibility checks passed")
