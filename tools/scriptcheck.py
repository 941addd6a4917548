"""Checks of a script source beyond its commands' names and parameter
counts, for mistakes the setup would only show when it runs: blocks that do
not close, variables a condition reads before any line sets them, number
parameters that are no numbers (errors), and variable references that
nothing sets (warnings). mkscript.py runs them on every compile; each
finding names the source file and line. Run alone on a source
(scriptcheck.py SOURCE.kfs), it checks it as mkscript.py does and writes
nothing.
"""
import argparse
import difflib
import os
import re
import sys

ENGINE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "interpreter")
# The engine's tables of the variables every run has: those the script
# validation knows and those the run publishes before the first line.
VALIDATION_TABLE = "ScriptValidation.cpp"
PREDEFINED_TABLES = [VALIDATION_TABLE, "PredefinedVariables.cpp"]

# Openers and the closer each needs; "End" also closes a "Wizard Loop".
BLOCKS = {"If": "End", "Wizard Loop": "End", "While": "Wend", "Repeat": "Until", "For Each": "Next"}
CLOSERS = set(BLOCKS.values())

EXPANDED_KINDS = {"text", "path", "path-once", "translated"}
CONDITIONS = {"If", "Else If", "While", "Until"}
EXPRESSION_OPERATOR = "5"
# Parameters of the kind "name" that only read their variable; every other
# one is written by its command ("Convert Path" and the like read and write).
READ_ONLY_NAMES = {(command, 1) for command in CONDITIONS} | {("Display Dialog", 4)}
# Parameters the engine's validation, before the first line runs, requires
# to name a variable that an earlier line sets (else the setup ends with
# 314, "Variable not defined"): the command line and the pages set theirs
# only later.
MUST_BE_DEFINED = READ_ONLY_NAMES | {(command, 1) for command in
                                     ("Convert Path", "Convert Case", "Extract Path", "Replace String")}
# "Set Variable: NAME$VRYN$VRYN$TRUE | ..." keeps NAME for the next run.
KEEP_MARK = "$VRYN$VRYN$"
# A parameter that is exactly "$" is stored as this and reads back as "$".
DOLLAR_NAMES = {"DOLLAR", "WILD_DOLLAR"}
VARIABLE_NAME = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
INTEGER = re.compile(r"\s*[+-]?[0-9]+\s*")


def active(lines):
    """The lines the engine runs: not commented out."""
    return [line for line in lines if line.flag != "C"]


def checked(lines, plugins):
    """The lines the checks read: not commented out, checked, no plug-in's."""
    return [line for line in active(lines) if line.checked and line.command.upper() not in plugins]


def block_errors(lines):
    """The first block that closes in the wrong place or not at all, among
    the lines the engine runs. An unchecked line opens and closes blocks as
    the engine reads it, but a fault at it is let through: it is written as
    it stands on purpose."""
    open_blocks = []
    for line in lines:
        if line.command in BLOCKS:
            open_blocks.append(line)
        elif line.command in CLOSERS:
            opener = open_blocks.pop() if open_blocks else None
            if not line.checked:
                continue
            if opener is None:
                return [line.where.error('"%s" closes no block' % line.command)]
            if BLOCKS[opener.command] != line.command:
                return [line.where.error('"%s" cannot close the "%s" of %s:%d, which needs "%s"'
                                         % (line.command, opener.command, opener.where.path,
                                            opener.where.number + 1, BLOCKS[opener.command]))]
    return [opener.where.error('"%s" has no "%s"' % (opener.command, BLOCKS[opener.command]))
            for opener in [o for o in open_blocks if o.checked][:1]]


# A web build's commands that take their files from the line's block; plug-in
# commands too. The offline block lies beside the setup: no declaration.
BLOCK_COMMANDS = {"Install Files", "Install Assembly", "Install ODBC Driver", "Install Service", "Apply Changes"}
OFFLINE_BLOCK = "OFFLINE\\"


def block_declaration_errors(lines, plugins):
    """In a web build, each line that takes its block's files downloads the
    block declared last ("Web Media Block") and marks its own block's folder
    complete with it: a line of another block would get no files of its own
    (the setup stops there). Lines is what the engine runs, in order; a
    declaration whose name holds a variable is not judged."""
    errors, declared = [], None
    for line in lines:
        if line.command == "Web Media Block":
            declared = line
            continue
        block = line.media[:-1] if line.media.endswith("\\") else line.media
        takes = line.command in BLOCK_COMMANDS or line.command.upper() in plugins
        if not takes or not block or line.media == OFFLINE_BLOCK or not line.checked:
            continue
        name = (declared.params or [""])[0].strip() if declared else None
        if name is not None and ("$" in name or name.lower() == block.lower()):
            continue
        said = 'no "Web Media Block" line before it declares a block' if declared is None else \
            'the block declared last is "%s" (%s:%d)' % (name, declared.where.path, declared.where.number + 1)
        errors.append(line.where.error('"%s" takes its files from the web media block "%s", but %s: declare '
                                       'each block with "Web Media Block: %s | URL" just before its lines'
                                       % (line.command, block, said, block)))
    return errors


# The install commands: the native engine performs them; on the Windows
# Installer road (the variable NATIVE_ENGINE not "TRUE") the setup hands
# each line that runs to the package as the properties A<header> ("TRUE")
# and P<header>_<n> (its parameters that hold a variable), which only a
# package with rows that read them uses. The advertised two also rename
# the package's own shortcut and file type rows.
INSTALL_COMMANDS = {"Install Files", "Create Folder", "Copy/Move Local Files", "Delete Files", "Write Registry",
                    "Edit INI File", "Set Environment", "Create ODBC DSN", "Install ODBC Driver", "Create Shortcut",
                    "Create File Type", "Install Assembly", "Install Service", "Control Service",
                    "Configure Service", "Configure Service Failure"}
ADVERTISED_COMMANDS = {"Advertised Shortcut", "Advertised File Type"}
NATIVE_ROAD, INSTALLER_ROAD = "native", "installer"


def engine_road(lines, reference, command_line_names):
    """The road the setup's install commands take: NATIVE_ROAD when every
    line that sets NATIVE_ENGINE sets "TRUE" (in any case), INSTALLER_ROAD
    when none does (nor any line at all), None when the lines differ or a
    value comes from elsewhere (a variable, another command, the command
    line)."""
    if "NATIVE_ENGINE" in {name.upper() for name in command_line_names}:
        return None
    values = []
    for line in lines:
        if "NATIVE_ENGINE" not in names_written(line, reference):
            continue
        value = (line.params or ["", ""])[1:2] if line.command == "Set Variable" else []
        if not value or "$" in value[0]:
            return None
        values.append(value[0].strip().upper() == "TRUE")
    if values and all(values):
        return NATIVE_ROAD
    return None if any(values) else INSTALLER_ROAD


def header_errors(lines, road):
    """On the Windows Installer road an install command without its header
    ("@header") ends the setup with exit code 11 ("Unable to obtain command
    headers") when it runs."""
    if road != INSTALLER_ROAD:
        return []
    return [line.where.error('"%s" runs on the Windows Installer road (nothing sets NATIVE_ENGINE to TRUE), where '
                             'it needs a header: the setup would end with exit code 11, "Unable to obtain command '
                             'headers"; write "@header" under it, or "Set Variable: NATIVE_ENGINE | TRUE" to have '
                             'the native engine do it' % line.command)
            for line in lines if line.checked and line.header is None
            and line.command in INSTALL_COMMANDS | ADVERTISED_COMMANDS]


def number_errors(line, command):
    """A number parameter is read as a decimal integer, not expanded: any
    other text, or an empty one without a default, ends the run with a
    runtime error. A reference is let through: some commands expand it."""
    errors = []
    for param, value in zip(command.params, line.params or []):
        if param.kind != "number" or "$" in value or INTEGER.fullmatch(value) or (not value and param.default):
            continue
        errors.append(line.where.error('parameter %d of "%s" ("%s") is a number, not %r'
                                       % (param.number, command.name, param.name, value)))
    return errors


def predefined_tables(folder=ENGINE, tables=PREDEFINED_TABLES):
    return [os.path.join(folder, table) for table in tables]


def predefined_names(folder=ENGINE, tables=PREDEFINED_TABLES):
    names = set()
    for path in predefined_tables(folder, tables):
        with open(path, encoding="utf-8") as f:
            names.update(re.findall(r'\{L"([A-Z0-9_]+)"', f.read()))
    return names


def page_files(forms):
    """The pages' text forms in the folder Forms."""
    return [os.path.join(forms, name) for name in sorted(os.listdir(forms)) if name.lower().endswith(".txt")] \
        if os.path.isdir(forms) else []


def page_fields(forms):
    """The variables the pages' controls are bound to (their Hint)."""
    import mkform  # mkform imports mkscript
    names = set()
    for path in page_files(forms):
        try:
            with open(path, encoding="utf-8-sig") as f:
                names.update(mkform.string_properties(f.read(), path, "Hint"))
        except (OSError, UnicodeDecodeError, mkform.FormError):
            continue  # the package assembler reports a broken page
    return names


def variable_name(text):
    """The variable a "name" parameter names, with or without "$" marks."""
    text = text.split(KEEP_MARK)[0].split("|")[0].strip()
    return text[1:-1] if len(text) > 1 and text.startswith("$") and text.endswith("$") else text


def names_written(line, reference):
    """The variables one line writes."""
    command = reference.get(line.command)
    return {variable_name(value).upper() for param, value in zip(command.params if command else [], line.params or [])
            if param.kind == "name" and (line.command, param.number) not in READ_ONLY_NAMES}


def names_set(lines, reference):
    """The variables the lines write, and those that includes return into."""
    names = set()
    for line in lines:
        returned = line.include_ref.split("*")[0]
        if VARIABLE_NAME.fullmatch(returned):
            names.add(returned.upper())
        names |= names_written(line, reference)
    return names


def kept_names(lines):
    """The variables "Set Variable" keeps for the next run, which the
    engine's validation counts as set from the first line on."""
    names = set()
    for line in lines:
        name, mark, flag = (line.params or [""])[0].partition(KEEP_MARK)
        if line.command == "Set Variable" and mark and flag == "TRUE":
            names.add(name.strip().upper())
    return names


def is_expression(line):
    """A condition whose operator makes its first parameter an expression."""
    params = line.params or []
    return line.command in CONDITIONS and len(params) > 1 and params[1].strip() == EXPRESSION_OPERATOR


def is_reference(text):
    """"$NAME$": a "$" first, and the only other "$" last."""
    return len(text) > 1 and text.startswith("$") and text.find("$", 1) == len(text) - 1


def validation_reads(line):
    """(parameter number, text) of each parameter the engine's validation
    requires to name a set variable, in the order it checks them."""
    if is_expression(line):
        return []
    params = line.params or []
    condition = line.command in CONDITIONS
    reads = [(3, params[2])] if condition and len(params) > 2 and is_reference(params[2]) else []
    return reads + [(number, params[number - 1]) for command, number in sorted(MUST_BE_DEFINED)
                    if command == line.command and number <= len(params) and params[number - 1].strip()]


def undefined_errors(lines, reference, all_lines):
    """What the engine's validation refuses before the first line runs: a
    parameter that must name a variable no earlier line sets. Lines is what
    the engine runs, in order; the names it knows from the start are its
    validation's own and those that lines of All_lines keep."""
    known = predefined_names(tables=[VALIDATION_TABLE]) | kept_names(all_lines) | DOLLAR_NAMES
    errors = []
    for line in lines:
        for number, value in validation_reads(line):
            name = variable_name(value)
            if line.checked and name.upper() not in known:
                errors.append(line.where.error(
                    'parameter %d of "%s" reads %s, which no line before it sets: the setup ends with 314 '
                    '("Variable not defined: %s"); a value from the command line or a page needs a line '
                    'that sets the variable first (Set Variable: %s | default)'
                    % (number, line.command, value.strip(), value.strip(), name)))
                break
        known |= names_written(line, reference)
    return errors


def references(text):
    """The names of the "$NAME$" references in a text, read as the engine
    reads them: a name it does not know leaves its closing "$" to open the
    next reference, so every well-formed name between two "$" counts."""
    found = []
    start = text.find("$")
    while start != -1:
        close = text.find("$", start + 1)
        if close == -1:
            break
        name = text[start + 1:close]
        if VARIABLE_NAME.fullmatch(name):
            found.append(name)
            start = text.find("$", close + 1)
        else:
            start = close
    return found


def names_read(line, command):
    """(name, as written) of every variable the line reads."""
    expression = is_expression(line)
    for param, value in zip(command.params, line.params or []):
        if param.kind in EXPANDED_KINDS or (expression and param.number == 1):
            for name in references(value):
                yield name, "$%s$" % name
        elif (line.command, param.number) in READ_ONLY_NAMES and value.strip():
            yield variable_name(value), value.strip()


def unset_variable_warnings(lines, reference, known):
    """Warnings for the variables that lines read and nothing sets: not
    predefined, not set by any line, page field or the command line."""
    known = {name.upper() for name in known} | names_set(lines, reference) | DOLLAR_NAMES
    warnings = []
    for line in lines:
        command = reference.get(line.command)
        unset = {}
        for name, written in names_read(line, command) if command else []:
            if name.upper() not in known:
                unset.setdefault(name.upper(), (name, written))
        for name, written in unset.values():
            near = difflib.get_close_matches(name.upper(), known, 1)
            hint = " (did you mean %s?)" % written.replace(name, near[0]) if near else ""
            warnings.append("%s:%d: warning: %s names a variable that nothing sets%s"
                            % (line.where.path, line.where.number + 1, written, hint))
    return warnings


def main(argv):
    """Checks a script source as mkscript.py does before it compiles one,
    and writes nothing."""
    import mkscript  # which imports this module for its checks
    parser = argparse.ArgumentParser(description="Check a script source as mkscript.py does, writing nothing.")
    parser.add_argument("source")
    args = parser.parse_args(argv)
    warnings = []
    try:
        mkscript.read_checked(args.source, warnings)
    except (mkscript.SourceError, mkscript.commandref.ReferenceError) as e:
        for line in str(e).split("\n"):
            print("scriptcheck: %s" % line, file=sys.stderr)
        return 1
    for warning in warnings:
        print("scriptcheck: %s" % warning, file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
