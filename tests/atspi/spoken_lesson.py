#!/usr/bin/python3
"""What a screen reader hears while a sentence is typed with one mistake.

Runs inside a private X display and D-Bus session (see run_spoken_lesson). Starts the
accessibility bus, then the app in a fresh data folder with spoken feedback on every word,
reaches the lesson with key presses, reads the sentence from the prompt through AT-SPI,
types it with one wrong letter that is then corrected with BackSpace, and records every
event a screen reader would receive. Asserts the mistake and completion announcements and
prints the event log.

Usage: spoken_lesson.py APP LOG_FILE
Exit codes: 0 passed, 1 failed, 77 skipped (the accessibility stack is missing).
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

import importlib.util

# pyatspi is imported once the accessibility bus runs, so that it connects to this one.
pyatspi = None
GLib = None

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
EVENTS = [
    "object:property-change:accessible-name",
    "object:property-change:accessible-description",
    "object:text-changed",
    "object:announcement",
    "object:state-changed:focused",
    "focus:",
]
# Generous bounds: each step normally takes well under a second.
STEP_TIMEOUT = 10.0
WHOLE_TIMEOUT = 45.0

started = []  # (name, Popen) of every process this script started, stopped in reverse


def start(name, args, **kwargs):
    process = subprocess.Popen(args, **kwargs)
    started.append((name, process))
    return process


def stop_all():
    for _, process in reversed(started):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


class Failure(Exception):
    pass


class Lesson:
    """Drives the app step by step from GLib timeouts, so the AT-SPI events are dispatched
    between steps on the same main loop that pyatspi runs."""

    def __init__(self, app_path, log_path):
        self.app_path = app_path
        self.log_path = log_path
        self.log = []
        self.start_time = time.monotonic()
        self.error = None
        self.app = None
        self.window = None
        self.sentence = None
        self.steps = iter(self.script())
        self.waiting_since = None
        self.pid = None

    # --- events ---------------------------------------------------------------------------
    def on_event(self, event):
        try:
            source = event.source
            if self.pid is None or source is None:
                return
            try:
                if source.get_process_id() != self.pid:
                    return
            except Exception:
                return
            role = source.getRoleName()
            name = source.name or ""
        except Exception:
            role, name = "?", "?"
        kind = str(event.type)
        raw = event.any_data if isinstance(event.any_data, str) else None
        try:
            # The bridge may hand a property's new value over without the event; the source
            # then already carries it.
            if raw is None and kind.endswith("accessible-name"):
                raw = source.name
            elif raw is None and kind.endswith("accessible-description"):
                raw = source.description
        except Exception:
            pass
        if kind.startswith("object:text-changed"):
            value = f"{event.detail1}: {raw!r}"
        elif kind.startswith("object:state-changed"):
            value = str(event.detail1)
        else:
            value = repr(raw) if raw is not None else ""
        self.log.append(
            {
                "t": round(time.monotonic() - self.start_time, 3),
                "type": kind,
                "role": role,
                "name": name[:50],
                "value": value,
                "raw": raw,
            }
        )

    def said(self):
        """Every remark the app announced, in order: each becomes the focused input box's
        description (the live label repeats it for readers that follow live regions)."""
        return [
            e["raw"]
            for e in self.log
            if e["raw"]
            and (
                e["type"] == "object:announcement"
                or (
                    e["type"] == "object:property-change:accessible-description"
                    and e["name"] == "Type the sentence here"
                )
            )
        ]

    def focused_names(self):
        return [
            e["name"]
            for e in self.log
            if e["type"] == "object:state-changed:focused" and e["value"] == "1"
        ]

    # --- the steps ------------------------------------------------------------------------
    def tick(self):
        try:
            if time.monotonic() - self.start_time > WHOLE_TIMEOUT:
                raise Failure("the lesson did not finish in time")
            while True:
                done = next(self.steps)
                if done is None:  # a step waits for the main loop to deliver events
                    return True
        except StopIteration:
            pyatspi.Registry.stop()
            return False
        except Exception as error:  # every failure ends the loop with its reason
            self.error = error
            pyatspi.Registry.stop()
            return False

    def wait_for(self, what, condition):
        """Yields until `condition()` holds, at most STEP_TIMEOUT seconds."""
        since = time.monotonic()
        while not condition():
            if time.monotonic() - since > STEP_TIMEOUT:
                raise Failure(f"timed out waiting for {what}")
            yield None

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], check=True, timeout=20)

    def type_keys(self, keys):
        """One key at a time ("\b" for BackSpace), with the main loop running between keys:
        an event's new name or description is read from its source when the event is
        dispatched, so each remark must be read before the next key replaces it."""
        for key in keys:
            if key == "\b":
                self.xdotool("key", "BackSpace")
            else:
                self.xdotool("type", "--", key)
            until = time.monotonic() + 0.08
            yield from self.wait_for("a pause between keys", lambda: time.monotonic() > until)

    def find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            child = desktop.getChildAtIndex(i)
            try:
                if child is not None and child.get_process_id() == self.pid:
                    return child
            except Exception:
                continue
        return None

    def find(self, predicate):
        if self.app is None:
            return None
        try:
            return pyatspi.findDescendant(self.app, predicate)
        except Exception:
            return None

    def script(self):
        self.console = open("console.txt", "w", encoding="utf-8")
        process = start(
            "app",
            [self.app_path],
            cwd=os.getcwd(),
            env=os.environ.copy(),
            stdout=self.console,
            stderr=subprocess.STDOUT,
        )
        self.pid = process.pid

        def app_found():
            if process.poll() is not None:
                raise Failure(f"the app exited with {process.returncode}")
            self.app = self.find_app()
            return self.app is not None

        yield from self.wait_for("the app on the accessibility bus", app_found)

        def begin_shown():
            return (
                self.find(lambda a: a.getRoleName() == "push button" and a.name == "Begin Lessons")
                is not None
            )

        yield from self.wait_for("the start screen", begin_shown)
        window = subprocess.run(
            ["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(self.pid)],
            check=True,
            capture_output=True,
            text=True,
            timeout=20,
        ).stdout.split()[0]
        self.xdotool("windowfocus", "--sync", window)
        # The window's first focus comes by itself; a Tab sent before it would be counted
        # against the wrong widget.
        until = time.monotonic() + 3.0
        yield from self.wait_for(
            "the first focus", lambda: self.focused_names() or time.monotonic() > until
        )

        # Tab to "Begin Lessons", then Return presses it.
        for _ in range(30):
            if self.focused_names() and self.focused_names()[-1] == "Begin Lessons":
                break
            seen = len(self.focused_names())
            self.xdotool("key", "Tab")
            yield from self.wait_for("the focus to move", lambda: len(self.focused_names()) > seen)
        else:
            raise Failure("Tab never reached Begin Lessons")
        self.xdotool("key", "Return")

        def prompt():
            return self.find(lambda a: a.description == "The sentence to type.")

        def input_focused():
            names = self.focused_names()
            return bool(names) and names[-1] == "Type the sentence here"

        yield from self.wait_for("the lesson's input box to take the focus", input_focused)
        yield from self.wait_for("the prompt", lambda: prompt() is not None and prompt().name)
        self.sentence = prompt().name
        if len(self.sentence) < 2:
            raise Failure(f"the prompt is too short to type a mistake into: {self.sentence!r}")

        # One wrong letter after the first character, corrected at once.
        expected = self.sentence[1]
        wrong = "q" if expected.lower() != "q" else "z"
        self.expected_mistake = f"Mistake at '{wrong}', expected '{spoken(expected)}'"
        yield from self.type_keys(self.sentence[0] + wrong)
        yield from self.wait_for("the mistake announcement", lambda: self.expected_mistake in self.said())
        yield from self.type_keys("\b" + self.sentence[1:])
        yield from self.wait_for(
            "the completion announcement",
            lambda: any(s.startswith("Sentence complete") for s in self.said()),
        )
        # A moment for the events that follow completion (the next sentence).
        until = time.monotonic() + 0.5
        yield from self.wait_for("the events after completion", lambda: time.monotonic() > until)


def spoken(character):
    return "space" if character == " " else character


def wait_for_bus_name(name):
    ask = ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
           "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", f"string:{name}"]
    deadline = time.monotonic() + STEP_TIMEOUT
    while time.monotonic() < deadline:
        reply = subprocess.run(ask, capture_output=True, text=True, timeout=10).stdout
        if "boolean true" in reply:
            return
        time.sleep(0.05)
    raise Failure(f"{name} did not appear on the session bus")


def prepare_data_folder():
    folder = tempfile.mkdtemp(prefix="keystave-atspi-")
    settings = {"beta_intro_seen": True, "start_here_prompt_seen": True, "spoken_feedback": "every word"}
    with open(os.path.join(folder, "settings.json"), "w", encoding="utf-8") as file:
        json.dump(settings, file)
    return folder


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    app_path, log_path = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if not os.path.exists(BUS_LAUNCHER):
        print(f"SKIPPED: {BUS_LAUNCHER} is missing (at-spi2-core); the screen-reader test did not run.")
        return 77
    if importlib.util.find_spec("pyatspi") is None:
        print("SKIPPED: python3-pyatspi is not installed (scripts/install-deps installs it).")
        return 77
    folder = prepare_data_folder()
    try:
        # The accessibility bus of this private session; the registry starts on it by
        # activation and ends with it.
        start("at-spi-bus-launcher", [BUS_LAUNCHER, "--launch-immediately"])
        wait_for_bus_name("org.a11y.Bus")
        global pyatspi, GLib
        import pyatspi as atspi_module
        from gi.repository import GLib as glib_module

        pyatspi, GLib = atspi_module, glib_module
        os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        os.environ["QT_ACCESSIBILITY"] = "1"
        os.chdir(folder)
        lesson = Lesson(app_path, log_path)
        for event in EVENTS:
            pyatspi.Registry.registerEventListener(lesson.on_event, event)
        GLib.timeout_add(50, lesson.tick)
        pyatspi.Registry.start()
        return report(lesson)
    finally:
        stop_all()
        os.chdir("/")
        shutil.rmtree(folder, ignore_errors=True)


def log_lines(log):
    """One line per event; a run of the same event (a ticking figure, say) is one line with
    its count."""
    lines = []
    previous, count, first = None, 0, None
    for e in log + [None]:
        key = None if e is None else (e["type"], e["role"], e["name"], e["value"])
        if key == previous:
            count += 1
            continue
        if previous is not None:
            kind, role, name, value = previous
            repeat = f"  (x{count})" if count > 1 else ""
            lines.append(f"{first:7.3f}  {kind:46} {role:12} {name!r:30} {value}{repeat}")
        previous, count, first = key, 1, None if e is None else e["t"]
    return lines


def quiet_while_typing(lesson):
    """What a screen reader must not hear: a panel button on the way from "Begin Lessons" to
    the input box, the sentence read again while its letters are coloured, or more than the
    one character each key types or removes."""
    failures = []
    focused = lesson.focused_names()
    if "Begin Lessons" in focused:
        at = len(focused) - 1 - focused[::-1].index("Begin Lessons")
        then = focused[at + 1 : at + 2]
        if then != ["Type the sentence here"]:
            failures.append(f"after 'Begin Lessons' the focus went to {then!r}, not the input box")
    typed = [e for e in lesson.log if e["type"].startswith("object:text-changed")
             and e["name"] == "Type the sentence here"]
    done = [e["t"] for e in lesson.log if (e["raw"] or "").startswith("Sentence complete")]
    if not typed or not done:
        return failures
    first, last = typed[0]["t"], done[0]
    sentence = (lesson.sentence or "")[:50]
    for e in lesson.log:
        if not (first <= e["t"] < last) or not e["type"].startswith("object:text-changed"):
            continue
        if e["name"] == sentence:
            failures.append(f"the prompt's text was sent again while typing: {e['type']} {e['value']}")
            break
        if e["name"] == "Type the sentence here" and len(e["raw"] or "") != 1:
            failures.append(f"the input box sent more than one key's text: {e['type']} {e['value']}")
            break
    return failures


def report(lesson):
    with open(lesson.log_path, "w", encoding="utf-8") as file:
        for line in log_lines(lesson.log):
            file.write(line + "\n")
    print(f"Sentence: {lesson.sentence!r}")
    print(f"AT-SPI events ({len(lesson.log)}), also in {lesson.log_path}:")
    with open(lesson.log_path, encoding="utf-8") as file:
        sys.stdout.write(file.read())
    failures = []
    if lesson.error is not None:
        failures.append(f"{type(lesson.error).__name__}: {lesson.error}")
    said = lesson.said()
    print("Announced:", said)
    mistake = getattr(lesson, "expected_mistake", None)
    if mistake and mistake not in said:
        failures.append(f"no announcement {mistake!r}")
    complete = [s for s in said if re.fullmatch(r"Sentence complete, \d+(\.\d+)? words per minute", s)]
    if not complete:
        failures.append("no announcement 'Sentence complete, N words per minute'")
    if mistake and complete and said.index(mistake) > said.index(complete[0]):
        failures.append("the mistake was announced after the completion")
    failures += quiet_while_typing(lesson)
    for failure in failures:
        print("FAILED:", failure)
    if failures and os.path.exists("console.txt"):
        print("The app's console:")
        with open("console.txt", encoding="utf-8", errors="replace") as file:
            sys.stdout.write(file.read())
    if not failures:
        print("PASSED: the mistake and the completion reached the accessibility bus.")
    return 1 if failures else 0


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(main())
