"""Reader of interpreter/CommandReference.txt, the engine's list of script
commands with their parameters by position (its format is described at the
top of that file). mkscript.py checks scripts against it and mkcommands.py
writes docs/commands.md from it.
"""
import os
import re

DEFAULT_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "interpreter", "CommandReference.txt")
KINDS = {"text", "path", "path-once", "flag", "number", "name", "translated", "unused"}


class ReferenceError(Exception):
    pass


class Parameter:
    def __init__(self, number, name, kind, meaning, values="", default=""):
        self.number, self.name, self.kind, self.meaning = number, name, kind, meaning
        self.values, self.default = values, default


class Command:
    def __init__(self, name):
        self.name = name
        self.does = ""
        self.result = None  # (parameter number, what it gets) or None
        self.example = ""
        self.notes = ""
        self.params = []


def _fail(path, number, message):
    raise ReferenceError("%s:%d: %s" % (path, number, message))


def _parameter(path, number, command, key, value):
    if int(key) != len(command.params) + 1:
        _fail(path, number, "parameter %s of [%s] is out of order" % (key, command.name))
    cells = [cell.strip() for cell in value.split(" | ")]
    if not 3 <= len(cells) <= 5:
        _fail(path, number, "a parameter is NAME | KIND | MEANING [| VALUES [| DEFAULT]]")
    if cells[1] not in KINDS:
        _fail(path, number, "unknown kind %r" % cells[1])
    command.params.append(Parameter(int(key), *cells))


def _field(path, number, command, key, value):
    if key == "does":
        command.does = value
    elif key == "example":
        command.example = value
    elif key == "notes":
        command.notes = value
    elif key == "result":
        if value != "none":
            target, _, what = value.partition(" | ")
            if not target.isdigit():
                _fail(path, number, "result is none or N | WHAT")
            command.result = (int(target), what)
    elif key.isdigit():
        _parameter(path, number, command, key, value)
    else:
        _fail(path, number, "unknown field %r" % key)


def _check(path, command):
    if not command.does or not command.example:
        raise ReferenceError("%s: [%s] needs does and example" % (path, command.name))
    if command.result and not 1 <= command.result[0] <= len(command.params):
        raise ReferenceError("%s: [%s] names a result parameter it does not have" % (path, command.name))


def load(path=DEFAULT_PATH):
    """The commands in file order, as a dict by name."""
    commands = {}
    current = None
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            header = re.fullmatch(r"\[(.+)\]", line)
            if header:
                if current:
                    _check(path, current)
                current = commands.setdefault(header.group(1), Command(header.group(1)))
                if current.params or current.does:
                    _fail(path, number, "[%s] appears twice" % current.name)
                continue
            key, sep, value = line.partition(" = ")
            if not sep or current is None:
                _fail(path, number, "expected KEY = VALUE inside a [command]")
            _field(path, number, current, key.strip(), value.strip())
    if current:
        _check(path, current)
    return commands
