#!/usr/bin/env python3
"""Form-file writer: turns the text form of a form (described in
tools/README.md) into the binary form file that the engine loads: a resource
header and the binary component stream ("TPF0", the root object).

    mkform.py SOURCE -o OUTPUT [--header 16|32|none] [--resource-name NAME]

The default header is the 16-bit resource header; "32" writes a 32-bit
resource file with one RCDATA entry, "none" the bare stream. The resource
name defaults to the root object's class name in upper case.

Other tools import form_file(), text_to_stream() and string_properties().
"""
import argparse
import math
import struct
import sys

from mkscript import SourceError, read_text, write_output

MAX_NESTING = 100  # as the engine's reader allows

# Value types of the binary stream.
VA_NULL, VA_LIST, VA_INT8, VA_INT16, VA_INT32, VA_EXTENDED, VA_STRING, VA_IDENT = range(8)
VA_FALSE, VA_TRUE, VA_BINARY, VA_SET, VA_LSTRING, VA_NIL, VA_COLLECTION = range(8, 15)
VA_SINGLE, VA_CURRENCY, VA_DATE, VA_WSTRING, VA_INT64, VA_UTF8STRING, VA_DOUBLE = range(15, 22)
FF_INHERITED, FF_CHILDPOS, FF_INLINE = 1, 2, 4
WORDS = {"false": VA_FALSE, "true": VA_TRUE, "nil": VA_NIL, "null": VA_NULL}


class FormError(Exception):
    pass


def is_ident_start(c):
    return c.isascii() and (c.isalpha() or c == "_")


def is_ident_char(c):
    return c.isascii() and (c.isalnum() or c == "_")


class Lexer:
    """Tokens: ('ident', text), ('int', value), ('float', text, suffix),
    ('string', text), ('symbol', char), ('end',)."""

    def __init__(self, text, path):
        self.text, self.path, self.pos, self.line = text, path, 0, 1
        self.token = None
        self.next()

    def fail(self, message):
        raise FormError("%s:%d: %s" % (self.path, self.line, message))

    def peek(self, offset=0):
        i = self.pos + offset
        return self.text[i] if i < len(self.text) else ""

    def skip_blanks(self):
        while self.pos < len(self.text) and self.text[self.pos] <= " ":
            if self.text[self.pos] == "\n":
                self.line += 1
            self.pos += 1

    def next(self):
        self.skip_blanks()
        c = self.peek()
        if not c:
            self.token = ("end",)
        elif is_ident_start(c):
            start = self.pos
            while self.peek() and (is_ident_char(self.peek()) or self.peek() == "."):
                self.pos += 1
            self.token = ("ident", self.text[start:self.pos])
        elif c.isdigit() or c == "$" or (c in "+-" and (self.peek(1).isdigit() or self.peek(1) == "$")):
            self.number()
        elif c in "'#":
            self.string()
        else:
            self.pos += 1
            self.token = ("symbol", c)

    def number(self):
        negative = self.peek() == "-"
        if self.peek() in "+-":
            self.pos += 1
        if self.peek() == "$":
            self.pos += 1
            start = self.pos
            while self.peek() and self.peek() in "0123456789abcdefABCDEF":
                self.pos += 1
            digits = self.text[start:self.pos]
            if not digits or len(digits) > 16:
                self.fail("Number expected" if not digits else "Integer out of range")
            value = int(digits, 16)
            value = value - (1 << 64) if value >= 1 << 63 else value
            self.token = ("int", -value if negative else value)
            return
        start = self.pos
        while self.peek() and (self.peek().isdigit() or self.peek() in ".eE" or
                               (self.peek() in "+-" and self.text[self.pos - 1] in "eE")):
            self.pos += 1
        number = ("-" if negative else "") + self.text[start:self.pos]
        suffix = self.peek().lower()
        is_float = any(ch in number for ch in ".eE")
        if suffix and suffix in "sfcd":
            self.pos += 1
            is_float = True
        else:
            suffix = ""
        try:
            if is_float:
                float(number)
                self.token = ("float", number, suffix)
            else:
                value = int(number, 10)
                if not -(1 << 63) <= value < 1 << 63:
                    raise ValueError
                self.token = ("int", value)
        except ValueError:
            self.fail("Invalid number " + number)

    def string(self):
        text = []
        while self.peek() in ("'", "#") and self.peek():
            if self.peek() == "#":
                self.pos += 1
                start = self.pos
                while self.peek().isdigit() and self.pos - start < 6:
                    self.pos += 1
                digits = self.text[start:self.pos]
                if not digits or int(digits) > 0xFFFF:
                    self.fail("Invalid character code")
                text.append(chr(int(digits)))
                continue
            self.pos += 1
            while True:
                c = self.peek()
                if not c or c == "\n":
                    self.fail("Unterminated string")
                if c == "'":
                    if self.peek(1) == "'":
                        self.pos += 1
                    else:
                        break
                text.append(c)
                self.pos += 1
            self.pos += 1
        self.token = ("string", "".join(text))

    def hex_data(self):
        """The bytes of a binary value; the lexer stands right after '{'."""
        digits = []
        while True:
            c = self.peek()
            if not c:
                self.fail("'}' expected")
            self.pos += 1
            if c == "}":
                break
            if c == "\n":
                self.line += 1
            if c <= " ":
                continue
            if c not in "0123456789abcdefABCDEF":
                self.fail("Invalid binary value")
            digits.append(c)
        if len(digits) % 2:
            self.fail("Invalid binary value")
        return bytes.fromhex("".join(digits))


def short_string(text):
    data = text.encode("utf-8")
    if len(data) > 255:
        raise FormError("name too long: %s" % text)
    return bytes([len(data)]) + data


def integer_value(value):
    for kind, fmt, low, high in ((VA_INT8, "<b", -128, 127), (VA_INT16, "<h", -32768, 32767),
                                 (VA_INT32, "<i", -(1 << 31), (1 << 31) - 1)):
        if low <= value <= high:
            return bytes([kind]) + struct.pack(fmt, value)
    return bytes([VA_INT64]) + struct.pack("<q", value)


def extended(value):
    """The 10-byte x87 extended form of a (finite) double, exactly."""
    sign = 0x8000 if math.copysign(1.0, value) < 0 else 0
    if value == 0:
        return bytes(8) + struct.pack("<H", sign)
    mantissa, exponent = math.frexp(abs(value))
    return struct.pack("<QH", int(mantissa * 2 ** 64), sign | (exponent - 1 + 16383))


def currency(text):
    """Currency is exact: at most four decimals, scaled by 10000."""
    negative = text.startswith("-")
    whole, _, fraction = text.lstrip("-").partition(".")
    if not whole.isdigit() or len(whole) > 15 or len(fraction) > 4 or (fraction and not fraction.isdigit()):
        return None
    scaled = int(whole) * 10000 + int(fraction.ljust(4, "0"))
    return -scaled if negative else scaled


def string_value(text):
    if all(ord(c) < 128 for c in text):
        data = text.encode("ascii")
        if len(data) <= 255:
            return bytes([VA_STRING, len(data)]) + data
        return bytes([VA_LSTRING]) + struct.pack("<i", len(data)) + data
    data = text.encode("utf-16-le")
    return bytes([VA_WSTRING]) + struct.pack("<i", len(data) // 2) + data


class Parser:
    def __init__(self, text, path):
        self.lexer = Lexer(text, path)
        self.depth = 0

    @property
    def token(self):
        return self.lexer.token

    def fail(self, message):
        self.lexer.fail(message)

    def is_symbol(self, c):
        return self.token == ("symbol", c)

    def is_keyword(self, word):
        return self.token[0] == "ident" and self.token[1].lower() == word

    def expect(self, c):
        if not self.is_symbol(c):
            self.fail("'%s' expected" % c)
        self.lexer.next()

    def identifier(self):
        if self.token[0] != "ident":
            self.fail("Identifier expected")
        text = self.token[1]
        self.lexer.next()
        return text

    def enter(self):
        self.depth += 1
        if self.depth > MAX_NESTING:
            self.fail("Nesting too deep")

    def root(self):
        data, class_name = self.object()
        if self.token[0] != "end":
            self.fail("End of file expected")
        return data, class_name

    def object(self):
        self.enter()
        flags = {"inherited": FF_INHERITED, "inline": FF_INLINE, "object": 0}.get(
            self.token[1].lower() if self.token[0] == "ident" else "")
        if flags is None:
            self.fail("'object' expected")
        self.lexer.next()
        opened = self.lexer.line
        name, class_name = "", self.identifier()
        if self.is_symbol(":"):
            self.lexer.next()
            name, class_name = class_name, self.identifier()
        child_pos = b""
        if self.is_symbol("["):
            self.lexer.next()
            flags |= FF_CHILDPOS
            child_pos = self.integer()
            self.expect("]")
        out = bytearray(bytes([0xF0 | flags]) + child_pos if flags else b"")
        out += short_string(class_name) + short_string(name)
        out += self.properties()
        while not self.is_keyword("end"):
            self.fail_at_end_of_file(name, class_name, opened)
            out += self.object()[0]
        self.lexer.next()
        self.depth -= 1
        return bytes(out) + b"\0", class_name

    def fail_at_end_of_file(self, name, class_name, opened):
        """A text that ends inside an object lacks that object's 'end'."""
        if self.token[0] == "end":
            what = "%s: %s" % (name, class_name) if name else class_name
            last = self.lexer.text.rstrip().count("\n") + 1
            raise FormError("%s:%d: the file ends without the 'end' of the object %s of line %d"
                            % (self.lexer.path, last, what, opened))

    def properties(self):
        out = bytearray()
        while self.token[0] != "end" and not any(self.is_keyword(w) for w in ("end", "object", "inherited", "inline")):
            out += short_string(self.identifier())
            self.expect("=")
            out += self.value()
        return bytes(out) + b"\0"

    def integer(self):
        if self.token[0] != "int":
            self.fail("Integer expected")
        return self.number()

    def value(self):
        kind = self.token[0]
        if kind in ("int", "float"):
            return self.number()
        if kind == "string":
            return self.string()
        if kind == "ident":
            word = self.token[1]
            self.lexer.next()
            if word.lower() in WORDS:
                return bytes([WORDS[word.lower()]])
            return bytes([VA_IDENT]) + short_string(word)
        if kind == "end":
            self.fail("Value expected")
        symbol = self.token[1]
        if symbol == "{":
            data = self.lexer.hex_data()
            self.lexer.next()
            return bytes([VA_BINARY]) + struct.pack("<i", len(data)) + data
        if symbol == "[":
            return self.set_value()
        if symbol == "(":
            return self.list_value()
        if symbol == "<":
            return self.collection()
        self.fail("Value expected")

    def number(self):
        token = self.token
        self.lexer.next()
        if token[0] == "int":
            return integer_value(token[1])
        text, suffix = token[1], token[2]
        if suffix == "c":
            scaled = currency(text)
            if scaled is None:
                self.fail("Invalid number " + text)
            return bytes([VA_CURRENCY]) + struct.pack("<q", scaled)
        value = float(text)
        if not math.isfinite(value):
            self.fail("Invalid number " + text)
        if suffix == "s":
            return bytes([VA_SINGLE]) + struct.pack("<f", value)
        if suffix in ("f", "d"):
            return bytes([VA_DOUBLE if suffix == "f" else VA_DATE]) + struct.pack("<d", value)
        return bytes([VA_EXTENDED]) + extended(value)

    def string(self):
        text = self.token[1]
        self.lexer.next()
        while self.is_symbol("+"):
            self.lexer.next()
            if self.token[0] != "string":
                self.fail("String expected")
            text += self.token[1]
            self.lexer.next()
        return string_value(text)

    def set_value(self):
        self.lexer.next()
        out = bytearray([VA_SET])
        while not self.is_symbol("]"):
            out += short_string(self.identifier())
            if not self.is_symbol("]"):
                self.expect(",")
        self.lexer.next()
        return bytes(out) + b"\0"

    def list_value(self):
        self.enter()
        self.lexer.next()
        out = bytearray([VA_LIST])
        while not self.is_symbol(")"):
            out += self.value()
        self.lexer.next()
        self.depth -= 1
        return bytes(out) + b"\0"

    def collection(self):
        self.enter()
        self.lexer.next()
        out = bytearray([VA_COLLECTION])
        while not self.is_symbol(">"):
            if not self.is_keyword("item"):
                self.fail("'item' expected")
            self.lexer.next()
            if self.is_symbol("["):
                self.lexer.next()
                out += self.integer()
                self.expect("]")
            out += bytes([VA_LIST]) + self.properties()
            if not self.is_keyword("end"):
                self.fail("'end' expected")
            self.lexer.next()
        self.lexer.next()
        self.depth -= 1
        return bytes(out) + b"\0"


def string_properties(text, path, name):
    """The values of the string properties called Name (letter case aside)
    of every object of a form's text form, in file order."""
    lexer = Lexer(text, path)
    values = []
    while lexer.token[0] != "end":
        token = lexer.token
        lexer.next()
        if token[0] == "ident" and token[1].lower() == name.lower() and lexer.token == ("symbol", "="):
            lexer.next()
            if lexer.token[0] == "string":
                values.append(lexer.token[1])
    return values


def text_to_stream(text, path="<text>"):
    """The binary component stream of a form's text form, and the root's
    class name."""
    data, class_name = Parser(text, path).root()
    return b"TPF0" + data, class_name


def resource_header_16(name, size):
    return b"\xFF\x0A\x00" + name.encode("ascii") + b"\0" + struct.pack("<HI", 0x1030, size)


def resource_file_32(name, data):
    empty_entry = struct.pack("<II", 0, 32) + b"\xFF\xFF\0\0\xFF\xFF\0\0" + bytes(16)
    name_field = name.encode("utf-16-le") + b"\0\0"
    if len(name_field) % 4:
        name_field += b"\0\0"
    header = b"\xFF\xFF\x0A\x00" + name_field + struct.pack("<IHHII", 0, 0x1030, 0, 0, 0)
    entry = struct.pack("<II", len(data), 8 + len(header)) + header + data
    return empty_entry + entry + bytes(-len(entry) % 4)


def form_file(text, path="<text>", header="16", resource_name=None):
    stream, class_name = text_to_stream(text, path)
    name = (resource_name or class_name).upper()
    if header == "16":
        return resource_header_16(name, len(stream)) + stream
    if header == "32":
        return resource_file_32(name, stream)
    return stream


def main(argv):
    parser = argparse.ArgumentParser(description="Write a binary form file from its text form.")
    parser.add_argument("source")
    parser.add_argument("-o", "--output", required=True)
    parser.add_argument("--header", choices=("16", "32", "none"), default="16")
    parser.add_argument("--resource-name", help="default: the root's class name in upper case")
    args = parser.parse_args(argv)
    try:
        data = form_file(read_text(args.source), args.source, args.header, args.resource_name)
        write_output(args.output, data, [args.source])
    except (FormError, SourceError) as e:
        print("mkform: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
