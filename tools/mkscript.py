#!/usr/bin/env python3
"""Compiled-script writer: turns a readable script source (.kfs, described in
tools/README.md) into the compiled script that the engine reads, byte for
byte: UTF-8 with a byte-order mark, CR LF lines, 15 sections.

    mkscript.py SOURCE -o OUTPUT [--no-bom] [--depfile FILE] [--block NAME=ARCHIVE ...] [--signer CERTIFICATE]
    mkscript.py SOURCE --line N

Every command line is checked against the engine's vocabulary
(interpreter/CommandReference.txt): its name, and its number of
parameters; then its blocks, number parameters and variable references
(scriptcheck.py). --line N prints where the script's line N (as the
engine's trace counts them) stands in the source. Other tools import
read_checked(), compiled_bytes(), compile_source(), file_sha256() and
scramble().
"""
import argparse
import base64
import contextlib
import datetime
import difflib
import hashlib
import os
import re
import sys
import tempfile

import commandref
import scriptcheck

LIST_END = "$"
# The build mode of a web build, whose blocks come from mirrors.
WEB_BUILD = 2
DOLLAR_PLACEHOLDER = "$DOLLAR$"
DEFAULT_GUID = "{00000000-0000-0000-0000-000000000000}"

PRODUCT_FIELDS = {
    "code": DEFAULT_GUID,
    "title": "",
    "revision": DEFAULT_GUID,
    "build-mode": "0",
    "language-dialog": "FALSE",
    "default-language": "",
    "code-page": "1252",
    "progress-total": "0",
    "build-date": None,  # SOURCE_DATE_EPOCH or today
}
INTEGER_FIELDS = {"build-mode": 32, "code-page": 32, "progress-total": 64}
UNINSTALL_FIELDS = ["publisher", "contact", "help-link", "update-info", "comments", "display-version"]
PAIR_SECTIONS = {"values", "constants", "components"}
ROW_SECTIONS = {"payload-files": 3, "payload-headers": 2}
# Name lists: plug-in commands, and the variables the setup's command line
# (NAME=VALUE) sets, which the check of variable references in texts then
# knows (a condition still needs a line that sets the variable first).
LIST_SECTIONS = {"plugins", "command-line"}
SECTIONS = {"product", "uninstall", "script"} | LIST_SECTIONS | PAIR_SECTIONS | set(ROW_SECTIONS)


class SourceError(Exception):
    pass


def scramble(text):
    """The inverse of the engine's DescrambleHexText: UTF-8 byte i XOR-ed
    with (0x5A + 0x3D * i) mod 256, as two upper-case hex digits. It hides
    the value from a casual look at the file; it protects nothing."""
    data = text.encode("utf-8")
    return "".join("%02X" % (b ^ ((0x5A + 0x3D * i) & 0xFF)) for i, b in enumerate(data))


def file_sha256(path):
    """The SHA-256 digest of the file, as lower-case hexadecimal."""
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for chunk in iter(lambda: f.read(1 << 20), b""):
            digest.update(chunk)
    return digest.hexdigest()


# The setup value that pins the signer of web media and outside plug-ins.
SIGNER_KEY = "vryntfx"
SIGNER_PIN = re.compile(r"[0-9A-Fa-f]{64}|[0-9A-Fa-f]{2}(?::[0-9A-Fa-f]{2}){31}")


def certificate_pin(path):
    """The SHA-256 thumbprint of the certificate in the file (PEM or DER),
    as lower-case hexadecimal: the pin the engine compares with the signer
    certificate of a signed block or plug-in."""
    with open(path, "rb") as f:
        data = f.read()
    match = re.search(rb"-----BEGIN CERTIFICATE-----(.+?)-----END CERTIFICATE-----", data, re.S)
    if match:
        data = base64.b64decode(b"".join(match.group(1).split()))
    if not data.startswith(b"\x30"):
        raise SourceError("%s: not a certificate (PEM or DER)" % path)
    return hashlib.sha256(data).hexdigest()


class Where:
    def __init__(self, path, number):
        self.path, self.number = path, number

    def error(self, message):
        return SourceError("%s:%d: %s" % (self.path, self.number + 1, message))


def check_integer(where, text, bits):
    if not re.fullmatch(r"[+-]?[0-9]+", text.strip()) or not -(2 ** (bits - 1)) <= int(text) < 2 ** (bits - 1):
        raise where.error("%r is not a %d-bit decimal integer" % (text, bits))


def check_line(where, text):
    if "\r" in text or "\n" in text:
        raise where.error("a value cannot hold a line break (use $NEWLINE$)")


def check_list_line(where, text):
    check_line(where, text)
    if text == LIST_END:
        raise where.error('a list cannot hold a line "$" here')


def block_folder(name):
    """A web media block folder as the engine expects it: with a trailing
    backslash, or empty for none."""
    return name if not name or name.endswith("\\") else name + "\\"


class ScriptLine:
    def __init__(self, command, where, include_ref, media):
        self.command = command
        self.where = where
        self.params = None  # None: the line has no parameters
        self.key = None
        self.flag = ""
        self.header = None
        self.media = media
        self.source = "%s*%d" % (os.path.basename(where.path), where.number)
        self.include_ref = include_ref
        self.checked = True

    def add_param(self, text):
        check_line(self.where, text)
        if self.params is None:
            self.params = []
        self.params.append(text)


class Compiler:
    def __init__(self):
        self.product = dict(PRODUCT_FIELDS)
        self.uninstall = {name: "" for name in UNINSTALL_FIELDS}
        self.plugins = []
        self.command_line_names = []
        self.pairs = {name: [] for name in PAIR_SECTIONS}
        self.rows = {name: [] for name in ROW_SECTIONS}
        self.row_places = {name: [] for name in ROW_SECTIONS}
        self.lines = []
        self.files = []

    # -- reading -----------------------------------------------------------

    def read_file(self, path, include_stack=()):
        """The file's lines that are neither blank nor comments, each with
        its place, and the file's real path (for the include cycle test)."""
        real = os.path.realpath(path)
        if real in include_stack:
            raise SourceError("%s: included from itself" % path)
        text = read_text(path)
        self.files.append(path)
        lines = [(Where(path, number), line) for number, line in enumerate(text.split("\n"))]
        return real, [(where, line) for where, line in lines if line.strip() and not line.strip().startswith(";")]

    def read_main(self, path):
        real, lines = self.read_file(path)
        section = None
        script_block = []
        for where, line in lines:
            stripped = line.strip()
            header = re.fullmatch(r"\[([a-z-]+)\]", stripped)
            if header:
                section = header.group(1)
                if section not in SECTIONS:
                    raise where.error("unknown section [%s]" % section)
            elif section is None:
                raise where.error("text before the first [section]")
            elif section == "script":
                script_block.append((where, line))
            else:
                self.read_data_line(section, where, stripped)
        self.read_script(script_block, (real,), "0", 0, "")

    def read_data_line(self, section, where, text):
        if section in LIST_SECTIONS:
            check_list_line(where, text)
            (self.plugins if section == "plugins" else self.command_line_names).append(text)
        elif section in ROW_SECTIONS:
            cells = [cell.strip() for cell in text.split("|")]
            if len(cells) != ROW_SECTIONS[section]:
                raise where.error("[%s] rows have %d cells separated by |" % (section, ROW_SECTIONS[section]))
            for cell in cells:
                check_list_line(where, cell)
            self.rows[section].append(cells)
            self.row_places[section].append(where)
        else:
            name, sep, value = text.partition("=")
            if not sep:
                raise where.error("expected NAME = VALUE")
            name, value = name.strip(), value.strip()
            check_line(where, value)
            self.set_field(section, where, name, value)

    def set_field(self, section, where, name, value):
        if section == "product":
            if name not in PRODUCT_FIELDS:
                raise where.error("unknown product field %r" % name)
            if name in INTEGER_FIELDS:
                check_integer(where, value, INTEGER_FIELDS[name])
            self.product[name] = value
        elif section == "uninstall":
            if name not in self.uninstall:
                raise where.error("unknown uninstall field %r" % name)
            self.uninstall[name] = value
        else:
            if section == "values":
                if name == SIGNER_KEY and not SIGNER_PIN.fullmatch(value):
                    raise where.error("%s pins the signer by the SHA-256 thumbprint of its certificate (64 hex "
                                      "digits, or --signer CERTIFICATE), not by its name" % SIGNER_KEY)
                value = scramble(value)
            if section == "components":
                check_integer(where, value, 64)
            check_list_line(where, name)
            check_list_line(where, value)
            self.pairs[section].append((name, value))

    def read_script(self, block, include_stack, include_name, depth, media):
        current = None
        for where, line in block:
            text = line.strip()
            if text.startswith("|"):
                if current is None:
                    raise where.error("a parameter line needs a command before it")
                value = line.lstrip()[1:]
                current.add_param(value[1:] if value.startswith(" ") else value)
            elif text.startswith("@"):
                if current is None:
                    raise where.error("an attribute needs a command before it")
                self.apply_attribute(current, where, text[1:])
            elif text == "end media":
                media = ""
            elif re.match(r"media\s", text):
                media = block_folder(text[5:].strip())
            elif re.match(r"include\s", text):
                current = None
                self.include(where, text[7:].strip(), include_stack, depth, media)
            else:
                current = self.command_line(where, text, "%s*%d" % (include_name, depth), media)

    def command_line(self, where, text, include_ref, media):
        command, sep, params = text.partition(":")
        command = command.strip()
        if not command:
            raise where.error("a script line needs a command name")
        check_list_line(where, command)
        line = ScriptLine(command, where, include_ref, media)
        if sep:
            for param in params.split("|"):
                line.add_param(param.strip())
        self.lines.append(line)
        return line

    def apply_attribute(self, line, where, text):
        name, value = (text.split(None, 1) + ["", ""])[:2]
        value = value.strip()
        if name == "commented" and not value:
            line.flag = "C"
        elif name == "key" and value:
            line.key = value
        elif name == "header":
            if value and not re.fullmatch(r"[0-9A-Fa-f]{8}", value):
                raise where.error("a header id is eight hexadecimal digits")
            line.header = value or ""
        elif name == "media":
            line.media = block_folder(value)
        elif name == "source" and value:
            line.source = value
        elif name == "unchecked" and not value:
            line.checked = False
        else:
            raise where.error("unknown attribute @%s" % text)
        check_list_line(where, value)

    def include(self, where, text, include_stack, depth, media):
        match = re.fullmatch(r"(.+?)(?:\s+into\s+(\S+))?", text)
        path = os.path.join(os.path.dirname(where.path), match.group(1))
        real, lines = self.read_file(path, include_stack)
        for line_where, line in lines:
            if line.strip().startswith("["):
                raise line_where.error("an included file holds script lines only, without sections")
        self.read_script(lines, include_stack + (real,), match.group(2) or "", depth + 1, media)

    def record_block_digests(self, digests):
        """Each web media block's SHA-256 becomes the setup value
        "sha256:NAME", in place of one the source wrote itself: the engine
        uses a downloaded block only when its digest matches."""
        for name, digest in sorted(digests.items()):
            key = "sha256:" + name
            self.pairs["values"] = [pair for pair in self.pairs["values"] if pair[0] != key]
            self.pairs["values"].append((key, scramble(digest)))

    def record_signer(self, pin):
        """The signer's pin becomes the setup value vryntfx, in place of one
        the source wrote itself."""
        if pin:
            self.pairs["values"] = [pair for pair in self.pairs["values"] if pair[0] != SIGNER_KEY]
            self.pairs["values"].append((SIGNER_KEY, scramble(pin)))

    # -- writing -----------------------------------------------------------

    def sections(self):
        lines = self.lines
        keys = [line.key or "{4B465343-0000-0000-0000-%012X}" % (i + 1) for i, line in enumerate(lines)]
        store, headers = [], []
        for i, line in enumerate(lines):
            if line.params is not None:
                store.append(keys[i])
                store.extend(DOLLAR_PLACEHOLDER if p == LIST_END else p for p in line.params)
            if line.header is not None:
                headers += [line.header or "%08X" % i, str(i)]
        p, u = self.product, self.uninstall
        return [
            [l.command for l in lines], LIST_END, keys, LIST_END, store, LIST_END,
            [l.flag for l in lines], LIST_END,
            p["code"], p["title"], self.plugins, LIST_END,
            [u[name] for name in UNINSTALL_FIELDS], self.flat_pairs("values"), LIST_END,
            [l.media for l in lines], LIST_END,
            p["build-mode"], self.flat_pairs("components"), LIST_END,
            p["revision"], [cell for row in self.rows["payload-files"] for cell in row], LIST_END,
            p["language-dialog"], p["default-language"], headers, LIST_END,
            self.flat_pairs("constants"), LIST_END,
            p["code-page"], [l.source for l in lines], LIST_END,
            p["progress-total"], self.payload_headers(), LIST_END,
            [l.include_ref for l in lines], LIST_END,
            p["build-date"] or build_date(),
        ]

    def flat_pairs(self, section):
        return [text for pair in self.pairs[section] for text in pair]

    def payload_headers(self):
        return [text for header, path in self.rows["payload-headers"] for text in (header, "NEWHEADER", path, "")]


def check_vocabulary(compiler, reference):
    """The errors of the lines whose command the engine does not know, or
    whose number of parameters differs from the command's: a line with too
    few would read the next line's parameters as its own."""
    plugins = {name.upper() for name in compiler.plugins}
    errors = []
    for line in compiler.lines:
        if not line.checked or line.command.upper() in plugins:
            continue
        command = reference.get(line.command)
        if command is None:
            errors.append(line.where.error(unknown_command_message(line.command, reference)))
            continue
        given, wanted = len(line.params or []), len(command.params)
        if given != wanted:
            errors.append(line.where.error(count_message(command, given)))
        else:
            errors += scriptcheck.number_errors(line, command)
    return errors


def unknown_command_message(name, reference):
    message = 'unknown command "%s"' % name
    near = [n for n in reference if n.upper() == name.upper()] or difflib.get_close_matches(name, reference, 1)
    return message + (' (did you mean "%s"?)' % near[0] if near else "")


def count_message(command, given):
    wanted = len(command.params)
    message = '"%s" takes %s, this line has %d' % (command.name, plural(wanted, "parameter"), given)
    if given < wanted:
        missing = command.params[given]
        message += ' (parameter %d is "%s")' % (missing.number, missing.name)
    return message


def plural(count, word):
    return "%d %s%s" % (count, word, "" if count == 1 else "s")


def build_date():
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    when = datetime.datetime.fromtimestamp(int(epoch), datetime.timezone.utc) if epoch else datetime.date.today()
    return when.strftime("%Y%m%d")


def flatten(sections):
    for item in sections:
        if isinstance(item, list):
            yield from item
        else:
            yield item


def page_folder(source):
    """The folder "forms" beside the source, whose pages' fields the check
    of variables that nothing sets takes as set."""
    return os.path.join(os.path.dirname(source), "forms")


def files_checked_against(source):
    """What a compile reads besides the source and its includes: the command
    reference, the engine's tables of predefined variables and the pages
    beside the source."""
    return [commandref.DEFAULT_PATH] + scriptcheck.predefined_tables() + scriptcheck.page_files(page_folder(source))


def read_checked(path, warnings=None):
    """The source read and checked: the Compiler, or SourceError with every
    error. Warnings (a list) gets those of the variables that nothing sets;
    the pages' fields are read from the folder "forms" beside the source."""
    compiler = Compiler()
    compiler.read_main(path)
    reference = commandref.load()
    errors = check_vocabulary(compiler, reference)
    plugins = {name.upper() for name in compiler.plugins}
    lines = scriptcheck.checked(compiler.lines, plugins)
    active = scriptcheck.active(compiler.lines)
    errors = errors or scriptcheck.block_errors(active) or scriptcheck.undefined_errors(active, reference,
                                                                                         compiler.lines)
    if int(compiler.product["build-mode"]) == WEB_BUILD:
        errors += scriptcheck.block_declaration_errors(active, plugins)
    errors = errors or scriptcheck.header_errors(active, scriptcheck.engine_road(active, reference,
                                                                                 compiler.command_line_names))
    if errors:
        raise SourceError("\n".join(str(e) for e in errors))
    if warnings is not None:
        known = scriptcheck.predefined_names() | set(compiler.command_line_names)
        known |= scriptcheck.page_fields(page_folder(path))
        warnings += scriptcheck.unset_variable_warnings(lines, reference, known)
    return compiler


def compiled_bytes(compiler, bom=True, block_digests=None, signer_pin=None):
    """The compiled script. Block_digests maps web media block names to
    their SHA-256 digests; signer_pin is the pinned signer's certificate
    thumbprint."""
    compiler.record_block_digests(block_digests or {})
    compiler.record_signer(signer_pin)
    text = "".join(line + "\r\n" for line in flatten(compiler.sections()))
    return (b"\xef\xbb\xbf" if bom else b"") + text.encode("utf-8")


def compile_source(path, bom=True, block_digests=None, signer_pin=None, warnings=None):
    """Returns (bytes of the compiled script, list of the files read)."""
    compiler = read_checked(path, warnings)
    return compiled_bytes(compiler, bom, block_digests, signer_pin), compiler.files


def source_line(path, number):
    """"file:line: Command" of the 1-based script line Number, as the
    engine's trace and errors count them (after includes)."""
    compiler = Compiler()
    compiler.read_main(path)
    if not 1 <= number <= len(compiler.lines):
        raise SourceError("%s: the script has %d lines, not %d" % (path, len(compiler.lines), number))
    line = compiler.lines[number - 1]
    return "%s:%d: %s" % (line.where.path, line.where.number + 1, line.command)


def read_text(path):
    """A source file's text (UTF-8, a byte-order mark allowed); a file that
    cannot be read is named in the error."""
    try:
        with open(path, encoding="utf-8-sig") as f:
            return f.read()
    except OSError as e:
        raise SourceError("%s: %s" % (path, e.strerror))
    except UnicodeDecodeError:
        raise SourceError("%s: not UTF-8 text" % path)


def write_atomic(path, *parts):
    """Writes the parts into PATH whole or not at all: a path that cannot
    take the file (a folder, say) keeps what it held and is named in the
    error, with no temporary file left beside it. The temporary file takes
    a name no file holds, so that an author's "PATH.tmp" stays as it was."""
    folder = os.path.dirname(os.path.abspath(path))
    try:
        handle, temporary = tempfile.mkstemp(dir=folder, prefix=os.path.basename(path) + ".", suffix=".tmp")
    except OSError as e:
        raise SourceError("%s: %s" % (path, e.strerror))
    try:
        with os.fdopen(handle, "wb") as f:
            for part in parts:
                f.write(part)
        # The output is readable as a file made by open() would be.
        os.chmod(temporary, 0o666 & ~current_umask())
        os.replace(temporary, path)
    except OSError as e:
        with contextlib.suppress(OSError):
            os.remove(temporary)
        raise SourceError("%s: %s" % (path, e.strerror))


def current_umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


def refuse_input_as_output(path, inputs):
    """An output that is one of the files the tool read (by its name, a
    link or another hard link to it) would replace what it was made from:
    it is refused before anything is written."""
    def same(read):
        with contextlib.suppress(OSError):
            return os.path.samefile(path, read)
        return os.path.realpath(path) == os.path.realpath(read)
    for read in inputs:
        if same(read):
            raise SourceError("%s: is %s, which the tool reads; write the output apart from its inputs" % (path, read))


def write_output(path, data, inputs=()):
    """A tool's output file, with the folders it needs; never one of the
    files it read, its Inputs."""
    refuse_input_as_output(path, inputs)
    folder = os.path.dirname(os.path.abspath(path))
    try:
        os.makedirs(folder, exist_ok=True)
    except FileExistsError:
        raise SourceError("%s: not a folder" % folder)
    except OSError as e:
        raise SourceError("%s: %s" % (folder, e.strerror))
    write_atomic(path, data)


def block_digests(arguments):
    """The digests of the archives that --block NAME=ARCHIVE arguments name."""
    digests = {}
    for argument in arguments:
        name, sep, archive = argument.partition("=")
        if not sep or not name.strip():
            raise SourceError("--block %r: expected NAME=ARCHIVE" % argument)
        try:
            digests[name.strip()] = file_sha256(archive)
        except OSError as e:
            raise SourceError("%s: %s" % (archive, e.strerror))
    return digests


def signer_pin(certificate):
    """The pin of the --signer certificate, or None without one."""
    if not certificate:
        return None
    try:
        return certificate_pin(certificate)
    except OSError as e:
        raise SourceError("%s: %s" % (certificate, e.strerror))


def main(argv):
    parser = argparse.ArgumentParser(description="Write a compiled setup script from its readable source.")
    parser.add_argument("source")
    parser.add_argument("-o", "--output")
    parser.add_argument("--line", type=int, metavar="N",
                        help="print the source file and line of the script's line N (as the engine counts them)")
    parser.add_argument("--no-bom", action="store_true", help="leave out the UTF-8 byte-order mark")
    parser.add_argument("--depfile", help="write a make-style list of the files read (for CMake)")
    parser.add_argument("--block", action="append", default=[], metavar="NAME=ARCHIVE",
                        help="record the SHA-256 of the web media block NAME's archive")
    parser.add_argument("--signer", metavar="CERTIFICATE",
                        help="pin the signer of web media and outside plug-ins by its certificate (PEM or DER)")
    args = parser.parse_args(argv)
    if (args.output is None) == (args.line is None):
        parser.error("give either -o OUTPUT or --line N")
    warnings = []
    try:
        if args.line is not None:
            print(source_line(args.source, args.line))
            return 0
        digests = block_digests(args.block)
        pin = signer_pin(args.signer)
        data, files = compile_source(args.source, bom=not args.no_bom, block_digests=digests, signer_pin=pin,
                                     warnings=warnings)
    except (SourceError, commandref.ReferenceError) as e:
        for line in str(e).split("\n"):
            print("mkscript: %s" % line, file=sys.stderr)
        return 1
    for warning in warnings:
        print("mkscript: %s" % warning, file=sys.stderr)
    inputs = files + files_checked_against(args.source) + [argument.partition("=")[2] for argument in args.block] + \
        ([args.signer] if args.signer else [])
    try:
        if args.depfile:
            refuse_input_as_output(args.depfile, inputs + [args.output])
        write_output(args.output, data, inputs)
        if args.depfile:
            escape = lambda p: os.path.abspath(p).replace(" ", "\\ ")
            rule = "%s: %s\n" % (escape(args.output), " ".join(escape(f) for f in files))
            write_output(args.depfile, rule.encode("utf-8"))
    except SourceError as e:
        print("mkscript: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
