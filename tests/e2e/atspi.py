#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 Stillframe developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Drives one program's windows through their accessibility tree (AT-SPI), by the names a user
sees: menu items by their path, buttons, the add dialog's list, message boxes, the save dialog.

Reads commands on standard input, one a line, its words quoted as in the shell, and answers each
with one line: "ok" and the result as shell-quoted words, or "error" and what went wrong. A
command that waits gives up after ten seconds and says what it waited for.

  attach PID              the program with this process id, once its main window shows
  windows                 the showing windows, front first, as role:name ("frame:Stillframe" is
                          the main window, "alert:Stillframe" a message box)
  expect-windows COUNT    waits until COUNT windows show
  expect-front ROLE:NAME  waits until that window is in front
  state PATH...           the states of an item: checked, enabled, focused, selected, showing
  expect [not-]STATE PATH...  waits until the item has (not-: lacks) the state
  menu PATH...            chooses a menu item: menu Cameras "Start camera" "USB Camera"
  open-menu PATH...       opens a menu or submenu and waits until it shows
  menu-items PATH...      the names of the items of a menu or submenu, separators left out
  press BUTTON            presses a button of the front window
  entries                 the entries of the front window's list, in order
  choose ENTRY            clicks that entry of the front window's list, unless it is chosen
  message                 the text of the message box in front (line breaks as \\n); closes it
  save [PATH]             in the save dialog in front: PATH typed over the offered name, then Save
  extents [PATH...]       the item's screen rectangle, x y width height (no PATH: the front window)
  pane CAPTION            the screen rectangle of the control placed right after its caption
  describe [PATH...]      the item's name and description (no PATH: the front window)
  controls                every item of the front window, breadth first, each as one word
                          role|name|description|states (states as for "state")
  tree                    every window's tree, on standard error

A PATH is a list of names, each found among the descendants of the one before it, in the front
window or, for reading, in any showing window. Only the front window takes actions, as only the
front window takes a user's clicks when a modal dialog is open.
"""

import shlex
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

# Debian 12's typelib marks the interface calls deprecated, naming replacements it lacks.
warnings.filterwarnings("ignore", r"Atspi\..* is deprecated")

BOUND_SECONDS = 10.0
POLL_SECONDS = 0.05
STATES = {
    "checked": Atspi.StateType.CHECKED,
    "enabled": Atspi.StateType.ENABLED,
    "focused": Atspi.StateType.FOCUSED,
    "selected": Atspi.StateType.SELECTED,
    "showing": Atspi.StateType.SHOWING,
    "focusable": Atspi.StateType.FOCUSABLE,
}
WINDOW_ROLES = {Atspi.Role.FRAME, Atspi.Role.DIALOG, Atspi.Role.ALERT, Atspi.Role.WINDOW}


class Failure(Exception):
    """What went wrong, in words for the test's log."""


def wait_for(what, probe):
    """Calls probe until it returns something true; fails after the bound, saying `what` was
    awaited and the last problem that probe reported."""
    deadline = time.monotonic() + BOUND_SECONDS
    last_problem = ""
    while True:
        try:
            result = probe()
            if result:
                return result
        except (Failure, GLib.Error) as problem:
            last_problem = f" ({problem})"
        if time.monotonic() >= deadline:
            raise Failure(f"waited {BOUND_SECONDS:g} s for {what}{last_problem}")
        time.sleep(POLL_SECONDS)


def children(node):
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is not None:
            yield child


def descendants(node):
    """Breadth first, so that a name is matched at the shallowest level first."""
    level = list(children(node))
    while level:
        yield from level
        level = [grandchild for child in level for grandchild in children(child)]


def first(nodes, role=None, name=None):
    return next((node for node in nodes if (role is None or node.get_role() == role) and
                 (name is None or node.get_name() == name)), None)


def has_state(node, state):
    return node.get_state_set().contains(STATES[state])


def state_words(node):
    return [name for name in STATES if has_state(node, name)]


def title(window):
    return f"{window.get_role_name()}:{window.get_name()}"


def describe(path):
    return " > ".join(f'"{name}"' for name in path)


def find_in(window, path):
    node = window
    for name in path:
        node = first(descendants(node), name=name)
        if node is None:
            return None
    return node


def usable(node):
    """Enabled, and showing or in a menu (a user opens the menu to reach it)."""
    parent = node.get_parent()
    in_menu = parent is not None and parent.get_role() == Atspi.Role.POPUP_MENU
    return has_state(node, "enabled") and (in_menu or has_state(node, "showing"))


class Program:
    def __init__(self):
        self.app = None
        self.bus = None

    def attach(self, pid):
        def process_id(app):
            try:
                return app.get_process_id()
            except GLib.Error:  # a program that has just ended
                return None

        def find_app():
            app = first(app for app in children(Atspi.get_desktop(0)) if process_id(app) == pid)
            if app is not None:
                # Every question goes to the program: a cached answer can be out of date.
                app.set_cache_mask(Atspi.Cache.NONE)
            return app

        self.app = wait_for(f"process {pid} on the accessibility bus", find_app)
        if self.bus is None:
            self.bus = accessibility_bus()
        wait_for("the main window", lambda: self.windows())

    def windows(self):
        """The showing windows, front (newest) first."""
        if self.app is None:
            raise Failure("no program attached")
        return [window for window in reversed(list(children(self.app)))
                if window.get_role() in WINDOW_ROLES and has_state(window, "showing")]

    def front(self, role=None):
        shown = self.windows()
        if not shown:
            raise Failure("no window shows")
        if role is not None and shown[0].get_role() != role:
            raise Failure(f"{title(shown[0])} is in front")
        return shown[0]

    def find(self, path):
        """The item at `path` in any showing window, front first."""
        for window in self.windows():
            node = find_in(window, path)
            if node is not None:
                return node
        raise Failure(f"no {describe(path)} shows")

    def usable_in_front(self, path):
        node = find_in(self.front(), path)
        if node is None:
            raise Failure(f"no {describe(path)} in the window in front ({title(self.front())})")
        if not usable(node):
            raise Failure(f"{describe(path)} cannot be used: it is "
                          f"{' '.join(state_words(node)) or 'disabled and hidden'}")
        return node

    def act(self, node, action_name):
        """Asks for the action and waits until the program has taken it, not for its result: an
        action that opens a modal dialog is answered only when the dialog closes. A question sent
        after it on the same connection is answered after the program has dispatched it."""
        names = [node.get_action_name(i) for i in range(node.get_n_actions())]
        if action_name not in names:
            raise Failure(f'"{node.get_name()}" has no action {action_name} (only {names})')
        destination = node.app.bus_name
        message = Gio.DBusMessage.new_method_call(destination, node.path,
                                                  "org.a11y.atspi.Action", "DoAction")
        message.set_body(GLib.Variant("(i)", (names.index(action_name),)))
        message.set_flags(Gio.DBusMessageFlags.NO_REPLY_EXPECTED)
        self.bus.send_message(message, Gio.DBusSendMessageFlags.NONE)
        self.bus.call_sync(destination, node.path, "org.a11y.atspi.Accessible", "GetRole", None,
                           None, Gio.DBusCallFlags.NONE, int(BOUND_SECONDS * 1000), None)

    def act_on(self, path, action_name):
        self.act(wait_for(f"{describe(path)} to be usable in front",
                          lambda: self.usable_in_front(path)), action_name)

    # The commands: each returns its answer's words.

    def cmd_attach(self, pid):
        self.attach(int(pid))
        return []

    def cmd_windows(self):
        return [title(window) for window in self.windows()]

    def cmd_expect_windows(self, count):
        wait_for(f"{count} windows to show (showing: {self.cmd_windows()})",
                 lambda: len(self.windows()) == int(count))
        return []

    def cmd_expect_front(self, window_title):
        wait_for(f"{window_title} in front (showing: {self.cmd_windows()})",
                 lambda: title(self.front()) == window_title)
        return []

    def cmd_state(self, *path):
        return state_words(self.find(path))

    def cmd_expect(self, state, *path):
        wanted = not state.startswith("not-")
        state = state.removeprefix("not-")
        if state not in STATES:
            raise Failure(f"no state {state}; the states are {list(STATES)}")
        def probe():
            node = self.find(path)
            if has_state(node, state) != wanted:
                raise Failure(f"it is {' '.join(state_words(node)) or 'in none of the states'}")
            return True

        wait_for(f"{describe(path)} to {'be' if wanted else 'not be'} {state}", probe)
        return []

    def cmd_menu(self, *path):
        self.act_on(path, "Press")
        return []

    def cmd_open_menu(self, *path):
        self.act_on(path, "ShowMenu")
        wait_for(f"the menu {describe(path)} to open",
                 lambda: has_state(first(children(self.find(path))), "showing"))
        return []

    def cmd_menu_items(self, *path):
        popup = first(children(self.find(path)), role=Atspi.Role.POPUP_MENU)
        if popup is None:
            raise Failure(f"{describe(path)} opens no menu")
        return [item.get_name() for item in children(popup)
                if item.get_role() != Atspi.Role.SEPARATOR]

    def cmd_press(self, button):
        self.act_on([button], "Press")
        return []

    def list_entries(self):
        found = first(descendants(self.front()), role=Atspi.Role.LIST)
        if found is None:
            raise Failure(f"{title(self.front())} in front holds no list")
        return list(children(found))

    def cmd_entries(self):
        return [entry.get_name() for entry in self.list_entries()]

    def cmd_choose(self, name):
        def entry():
            found = first(self.list_entries(), name=name)
            if found is None:
                raise Failure(f"the list holds {self.cmd_entries()}")
            return found

        def chosen():
            return has_state(entry(), "selected") and has_state(entry(), "focused")

        # Chosen is what a click makes it: selected and the current entry (the one with the
        # focus mark), which is the one the dialog takes. Its Toggle action selects an entry
        # without making it current.
        wait_for(f'the list entry "{name}"', entry)
        if not chosen():
            box = entry().get_extents(Atspi.CoordType.SCREEN)
            Atspi.generate_mouse_event(box.x + box.width // 2, box.y + box.height // 2, "b1c")
        wait_for(f'the list entry "{name}" to be chosen', chosen)
        return []

    def cmd_message(self):
        box = wait_for("a message box in front", lambda: self.front(Atspi.Role.ALERT))
        lines = [label.get_name().replace("\r", "") for label in descendants(box)
                 if label.get_role() == Atspi.Role.LABEL and label.get_name()]
        self.act(first(descendants(box), role=Atspi.Role.PUSH_BUTTON), "Press")
        wait_for("the message box to close", lambda: box not in self.windows())
        return ["\n".join(lines).replace("\n", "\\n")]

    def cmd_save(self, typed=None):
        def file_name_field():
            field = first(descendants(self.front(Atspi.Role.DIALOG)), role=Atspi.Role.TEXT,
                          name="File name:")
            if field is None:
                raise Failure(f"{title(self.front())} in front has no file name")
            return field

        field = wait_for("the save dialog in front", file_name_field)
        dialog = self.front()
        if typed is not None:
            field.set_text_contents(typed)
            wait_for(f'the file name to read "{typed}"', lambda: field.get_text(0, -1) == typed)
        self.act_on(["Save"], "Press")
        wait_for("the save dialog to close", lambda: dialog not in self.windows())
        return []

    def cmd_extents(self, *path):
        box = (self.find(path) if path else self.front()).get_extents(Atspi.CoordType.SCREEN)
        return [str(box.x), str(box.y), str(box.width), str(box.height)]

    def cmd_pane(self, caption):
        label = self.find([caption])
        siblings = list(children(label.get_parent()))
        box = siblings[siblings.index(label) + 1].get_extents(Atspi.CoordType.SCREEN)
        return [str(box.x), str(box.y), str(box.width), str(box.height)]

    def cmd_describe(self, *path):
        node = self.find(path) if path else self.front()
        return [node.get_name(), node.get_description() or ""]

    def cmd_controls(self):
        return ["|".join([node.get_role_name(), node.get_name(), node.get_description() or "",
                          ",".join(state_words(node))])
                for node in descendants(self.front())]

    def cmd_tree(self):
        def write(node, depth):
            print(f"{'  ' * depth}{node.get_role_name()} \"{node.get_name()}\" "
                  f"{' '.join(state_words(node))}", file=sys.stderr)
            for child in children(node):
                write(child, depth + 1)

        for window in self.windows():
            write(window, 0)
        return []


def accessibility_bus():
    """A connection of our own to the accessibility bus, where a press can be sent without
    waiting for its answer."""
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                              GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 5000, None)
    flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
             | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
    return Gio.DBusConnection.new_for_address_sync(reply.unpack()[0], flags, None, None)


def main():
    program = Program()
    for line in sys.stdin:
        words = shlex.split(line)
        if not words:
            continue
        command = getattr(program, "cmd_" + words[0].replace("-", "_"), None)
        try:
            if command is None:
                raise Failure("no such command")
            answer = "ok " + shlex.join(command(*words[1:]))
        except (Failure, GLib.Error, TypeError, ValueError) as problem:
            answer = f"error {shlex.join(words)}: {problem}"
        print(answer.rstrip().replace("\n", " "), flush=True)


if __name__ == "__main__":
    main()
