#!/usr/bin/python3
"""Screen reader mode through the real accessibility bus.

The real client, under Xvfb on a session bus of its own with the desktop's
accessibility bus (at-spi2-core), plays against the real development server
and is read the way a screen reader reads it: through AT-SPI with pyatspi.

  screen_reader_atspi_test.py --client BIN --devserver BIN --keys DIR [--case NAME]

Cases:
  play      --screen-reader: the review view "Game text" holds the server's
            lines; the command line "Command line" shows what is typed and,
            at a password prompt, only a mask in a password field; while the
            review view has the focus (F6) fight rounds do not change it, and
            they arrive once the focus leaves; the vitals panel describes the
            enemy; with the channel window on, F6 goes on to "Channel text",
            which holds the selected tab's messages.
  detected  no option: the desktop reports a running screen reader
            (ScreenReaderEnabled), and the client starts in the mode.
  off       no option, no screen reader: no review view (sighted players see no change).

Run it under `dbus-run-session -- tests/support/own_display.sh`; the ctest
entry does. Exits 0 when every check held; prints what failed otherwise.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi

# The roles a toolkit may give a window the client draws itself.
PANEL_ROLES = (pyatspi.ROLE_PANEL, pyatspi.ROLE_FILLER, pyatspi.ROLE_UNKNOWN, pyatspi.ROLE_DRAWING_AREA,
               pyatspi.ROLE_CANVAS)
LIMIT = 60.0  # seconds: a bound for a failing run on a busy machine, never a measure


def wait_for(condition, limit=LIMIT, step=0.1):
    end = time.monotonic() + limit
    while True:
        try:
            value = condition()
        except Exception:  # an object that went away while it was read: ask again
            value = None
        if value:
            return value
        if time.monotonic() > end:
            return value
        time.sleep(step)


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=False)


class failures:
    count = 0

    @staticmethod
    def check(ok, what):
        if not ok:
            failures.count += 1
            print("FAILED:", what, flush=True)
        return ok


check = failures.check


def start_devserver(devserver, keys, scratch):
    process = subprocess.Popen([devserver, "--port", "0", "--data", os.path.join(scratch, "data"), "--keys", keys,
                                "--tick-ms", "100"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = process.stdout.readline()
    match = re.search(r"listening on .*:(\d+)", line)
    if not match:
        process.kill()
        raise SystemExit("the development server did not start: " + line)
    return process, int(match.group(1))


def start_client(client, port, scratch, arguments):
    check(wait_for(lambda: subprocess.run(["xdpyinfo"], capture_output=True).returncode == 0),
          "the display answers")
    home = os.path.join(scratch, "client")
    os.makedirs(os.path.join(home, "cfg"), exist_ok=True)
    environment = dict(os.environ)
    for name in ("APPDATA", "USERPROFILE", "NO_AT_BRIDGE"):
        environment.pop(name, None)
    environment.update({"XDG_CONFIG_HOME": os.path.join(home, "cfg"), "ORMHOLD_GAME_HOST": "127.0.0.1",
                        "ORMHOLD_GAME_PORT": str(port), "ORMHOLD_SOUNDPACK_HOST": "127.0.0.1",
                        "ORMHOLD_SOUNDPACK_PORT": "1"})
    output = open(os.path.join(home, "stdout.txt"), "w")
    process = subprocess.Popen([client, *arguments], cwd=home, env=environment, stdout=output,
                               stderr=subprocess.STDOUT)
    output.close()  # the client has its own copy
    process.output_path = output.name
    return process


def application_of(client):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == client.pid:
            return app
    return None


def start_client_on_bus(client_binary, port, scratch, arguments):
    """The client and its application on the accessibility bus (None when it never shows).

    A client that could not open the display at all is started again: on
    this shared machine a new virtual display now and then refuses its first
    toolkit connection, which says nothing about the client."""
    for attempt in range(3):
        client = start_client(client_binary, port, scratch, arguments)
        app = wait_for(lambda: application_of(client) or client.poll() is not None)
        if app is not True and app:
            return client, app
        output = open(client.output_path).read()
        print("the client did not come up on the accessibility bus; exit status", client.poll(), flush=True)
        print(output[-3000:], flush=True)
        if client.poll() is None or "Unable to initialize GTK+" not in output:
            return client, None
        client.wait()
    return client, None


def find(app, name, roles, limit=LIMIT):
    return wait_for(lambda: pyatspi.findDescendant(
        app, lambda o: o is not None and o.name == name and o.getRole() in roles), limit)


def text_of(accessible):
    text = accessible.queryText()
    return text.getText(0, text.characterCount)


def focused(accessible):
    return accessible.getState().contains(pyatspi.STATE_FOCUSED)


def type_text(text):
    xdotool("type", "--delay", "40", text)


def enemy_in(vitals):
    match = re.search(r"Enemy: a training dummy, (\d+)%", vitals.description or "")
    return match.group(1) if match else None


def case_play(arguments, scratch):
    server, port = start_devserver(arguments.devserver, arguments.keys, scratch)
    client = None
    try:
        client, app = start_client_on_bus(arguments.client, port, scratch, ["--screen-reader"])
        if not check(app is not None, "the client is on the accessibility bus"):
            return
        game_text = find(app, "Game text", (pyatspi.ROLE_TEXT,))
        command_line = find(app, "Command line", (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY))
        if not check(game_text is not None, "a text view named Game text") or \
                not check(command_line is not None, "a text field named Command line"):
            return
        check(wait_for(lambda: "Welcome to Ormhold" in text_of(game_text)),
              "the review view holds the server's banner: " + repr(text_of(game_text)[-300:]))
        check(wait_for(lambda: text_of(game_text).endswith("By what name are you known? ")),
              "the prompt, still without its line feed, is the last line: " + repr(text_of(game_text)[-100:]))
        # The pointer on the window gives it the keyboard (Xvfb runs no window manager).
        window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Ormhold$"],
                                capture_output=True, text=True).stdout.split()
        if not check(window, "a visible window titled Ormhold"):
            return
        xdotool("mousemove", "--window", window[0], "300", "300")
        check(wait_for(lambda: focused(command_line)), "the command line has the focus at the start")

        type_text("Ada")
        check(wait_for(lambda: text_of(command_line) == "Ada"),
              "the command line shows what was typed: " + repr(text_of(command_line)))
        xdotool("key", "Return")
        check(wait_for(lambda: text_of(game_text).endswith("Creating the new character Ada.\nChoose a password: ")),
              "the server's answer and its prompt reach the review view")
        check(wait_for(lambda: command_line.getRole() == pyatspi.ROLE_PASSWORD_TEXT),
              "at the password prompt the command line is a password field")
        type_text("secret1")
        check(wait_for(lambda: len(text_of(command_line)) == 7), "one mask character per typed one")
        shown = text_of(command_line)
        check("secret" not in shown and not re.search(r"[a-z0-9]", shown),
              "a password is never exposed as text: " + repr(shown))
        xdotool("key", "Return")
        type_text("secret1")
        xdotool("key", "Return")
        check(wait_for(lambda: command_line.getRole() != pyatspi.ROLE_PASSWORD_TEXT),
              "after the password the command line shows text again")

        type_text("e")
        xdotool("key", "Return")
        check(wait_for(lambda: "training dummy" in text_of(game_text)), "the Training Yard is described")
        # The yard's exits are west and north-west: the direction buttons say which are exits.
        west, north = find(app, "W", PANEL_ROLES), find(app, "N", PANEL_ROLES)
        if check(west is not None and north is not None, "the direction buttons are named by their labels"):
            check(wait_for(lambda: west.description == "exit" and north.description == "no exit"),
                  "the lit direction buttons are described as exits: W %r, N %r" % (west.description,
                                                                                    north.description))
        type_text("kill dummy")
        xdotool("key", "Return")
        check(wait_for(lambda: "You attack the training dummy!" in text_of(game_text)), "the fight starts")
        vitals = find(app, "Vitals", PANEL_ROLES)
        if not check(vitals is not None, "a panel named Vitals"):
            return
        check(wait_for(lambda: enemy_in(vitals)), "the vitals panel describes the enemy: " + repr(vitals.description))

        # F6 into the review view: rounds go on, the view stays as it was.
        xdotool("key", "F6")
        if not check(wait_for(lambda: focused(game_text)), "F6 moves the focus to the review view"):
            return
        held = text_of(game_text)
        enemy = enemy_in(vitals)
        # A changed enemy health is a later round, whose lines came before it.
        check(wait_for(lambda: enemy_in(vitals) != enemy), "the fight goes on while the player reads")
        check(text_of(game_text) == held, "no line is added while the review view has the focus")

        # F6 again: back to the command line, and the waiting rounds arrive.
        xdotool("key", "F6")
        check(wait_for(lambda: focused(command_line)), "F6 from the review view returns to the command line")
        check(wait_for(lambda: text_of(game_text).count("The dummy") > held.count("The dummy")),
              "the rounds that arrived meanwhile are added once the focus leaves")
        check(text_of(game_text).startswith(held[:200]), "earlier lines stay where they were")

        # The channel window, switched on from the menu as a reader does it, and its text after F6, F6.
        item = find(app, "Tabbed Channel Window", (pyatspi.ROLE_CHECK_MENU_ITEM,))
        if not check(item is not None, "the menu item Tabbed Channel Window"):
            return
        item.queryAction().doAction(0)
        channel_view = find(app, "Channel text", (pyatspi.ROLE_TEXT,))
        if not check(channel_view is not None, "a text view named Channel text"):
            return
        check(wait_for(lambda: channel_view.getState().contains(pyatspi.STATE_SHOWING)),
              "the channel view shows with the channel window")
        type_text("chat hello there")
        xdotool("key", "Return")
        check(wait_for(lambda: text_of(command_line) == ""), "the chat line was sent")
        check(find(app, "Channel tab chat", PANEL_ROLES) is not None, "the chat channel's tab is named")
        xdotool("key", "F6")
        check(wait_for(lambda: focused(game_text)), "F6 moves the focus to the review view")
        xdotool("key", "F6")
        check(wait_for(lambda: focused(channel_view)), "F6 from the review view moves on to the channel view")
        check(wait_for(lambda: "[chat] Ada: hello there" in text_of(channel_view)),
              "the channel view holds the selected tab's text: " + repr(text_of(channel_view)[-300:]))
        xdotool("key", "F6")
        check(wait_for(lambda: focused(command_line)), "F6 from the channel view returns to the command line")

        # The Preferences switch: kept in the system configuration, for the next start.
        switch = find(app, "Screen Reader Support", (pyatspi.ROLE_CHECK_MENU_ITEM,))
        if not check(switch is not None, "the menu item Screen Reader Support"):
            return
        switch.queryAction().doAction(0)
        check(wait_for(lambda: "Screen reader support is on from the next start." in text_of(game_text)),
              "the switch says when it takes effect")
        stored = os.path.join(scratch, "client", "cfg", "Ormhold", "ormhold.cfg")
        check(wait_for(lambda: re.search(r"screen_reader_support>\s*1", open(stored).read())),
              "the switch is kept in ormhold.cfg")
    finally:
        if client:
            client.kill()
            client.wait()
        server.kill()
        server.wait()


def set_status(name, on):
    subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                    "--method", "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", name,
                    "<true>" if on else "<false>"], check=True, stdout=subprocess.DEVNULL)


def set_screen_reader_enabled(on):
    # Accessibility stays on for the toolkit either way, as on a desktop that has it.
    set_status("IsEnabled", True)
    set_status("ScreenReaderEnabled", on)


def case_start_up(arguments, scratch, reader_running):
    set_screen_reader_enabled(reader_running)
    server, port = start_devserver(arguments.devserver, arguments.keys, scratch)
    client = None
    try:
        client, app = start_client_on_bus(arguments.client, port, scratch, [])
        if not check(app is not None, "the client is on the accessibility bus"):
            return
        # The main window's menu bar shows the client is up before asking for the view.
        check(find(app, "Preferences", (pyatspi.ROLE_MENU,)) is not None, "the menu bar is there")
        if reader_running:
            check(find(app, "Game text", (pyatspi.ROLE_TEXT,)) is not None,
                  "a running screen reader starts the client in screen reader mode")
        else:
            # The window's views all exist once its menu bar does: one look is enough.
            check(find(app, "Game text", (pyatspi.ROLE_TEXT,), limit=0) is None,
                  "without a screen reader the client shows no review view")
    finally:
        if client:
            client.kill()
            client.wait()
        server.kill()
        server.wait()


def accessibility_bus_ready():
    """The launcher gives the bus's address, and a bus answers there."""
    reply = subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                            "--method", "org.a11y.Bus.GetAddress"], capture_output=True, text=True)
    match = re.search(r"'([^']+)'", reply.stdout)
    if reply.returncode != 0 or not match:
        return False
    return subprocess.run(["gdbus", "call", "--address", match.group(1), "--dest", "org.freedesktop.DBus",
                           "--object-path", "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.GetId"],
                          capture_output=True).returncode == 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--client", required=True)
    parser.add_argument("--devserver", required=True)
    parser.add_argument("--keys", required=True)
    parser.add_argument("--case", choices=("play", "detected", "off"), default="play")
    arguments = parser.parse_args()
    if not os.environ.get("DISPLAY") or not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        raise SystemExit("needs a display and a session bus: dbus-run-session -- own_display.sh ...")
    # The launcher keeps the switches in the desktop's settings: here in memory
    # only, never in the settings of the user who runs the test.
    os.environ["GSETTINGS_BACKEND"] = "memory"
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    scratch = tempfile.mkdtemp(prefix="ormhold-atspi-")
    try:
        if not wait_for(accessibility_bus_ready):
            raise SystemExit("the accessibility bus did not start")
        if arguments.case == "play":
            case_play(arguments, scratch)
        else:
            case_start_up(arguments, scratch, arguments.case == "detected")
    finally:
        launcher.terminate()
        launcher.wait()
        shutil.rmtree(scratch, ignore_errors=True)
    if failures.count:
        sys.exit(1)
    print("all checks held")


if __name__ == "__main__":
    main()
