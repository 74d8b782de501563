#!/usr/bin/env python3
"""Turns a translation catalog (.po) into the C++ table the windows read.

    make_catalog.py CATALOG.po OUTPUT.cpp TABLE_NAME

The English text is each entry's msgid; the msgstr is the translation. The
build stops, naming the file and line, when an entry has no translation, is
marked fuzzy, is given twice, or when its translation's placeholders ({name},
{size}, ...) are not exactly those of the English text: a translation can
then never drop a value or ask for one the program does not give.
"""

import os
import re
import sys

PLACEHOLDER = re.compile(r"\{([a-z_]+)\}")
ESCAPES = {"n": "\n", "t": "\t", '"': '"', "\\": "\\"}


class CatalogError(Exception):
    def __init__(self, path, line, message):
        super().__init__(f"{path}:{line}: {message}")


def unquote(path, line_number, text):
    """The value of one quoted .po string, escapes resolved."""
    if len(text) < 2 or not text.startswith('"') or not text.endswith('"'):
        raise CatalogError(path, line_number, f"expected a quoted string, found {text!r}")
    body = text[1:-1]
    value = []
    i = 0
    while i < len(body):
        c = body[i]
        if c == "\\":
            if i + 1 >= len(body) or body[i + 1] not in ESCAPES:
                raise CatalogError(path, line_number, f"unknown escape in {text!r}")
            value.append(ESCAPES[body[i + 1]])
            i += 2
            continue
        if c == '"':
            raise CatalogError(path, line_number, f"unescaped quote in {text!r}")
        value.append(c)
        i += 1
    return "".join(value)


def read_entries(path):
    """(msgid, msgstr, fuzzy, line) of each entry, the header left out."""
    entries = []
    current = None
    field = None
    fuzzy = False

    def finish():
        nonlocal current, field, fuzzy
        if current is not None:
            if "msgid" not in current or "msgstr" not in current:
                raise CatalogError(path, current["line"], "an entry needs a msgid and a msgstr")
            if current["msgid"] != "":
                entries.append((current["msgid"], current["msgstr"], current["fuzzy"],
                                current["line"]))
        current = None
        field = None
        fuzzy = False

    with open(path, encoding="utf-8") as catalog:
        for line_number, raw in enumerate(catalog, start=1):
            line = raw.strip()
            if not line:
                finish()
                continue
            if line.startswith("#,"):
                if current is not None and field == "msgstr":
                    finish()
                fuzzy = fuzzy or "fuzzy" in [flag.strip() for flag in line[2:].split(",")]
                continue
            if line.startswith("#"):
                if current is not None and field == "msgstr":
                    finish()
                continue
            keyword, _, rest = line.partition(" ")
            if keyword in ("msgid", "msgstr"):
                if keyword == "msgid":
                    if current is not None:
                        finish()
                    current = {"line": line_number, "fuzzy": fuzzy}
                elif current is None or "msgid" not in current:
                    raise CatalogError(path, line_number, "msgstr without a msgid")
                if keyword in current:
                    raise CatalogError(path, line_number, f"a second {keyword} in one entry")
                current[keyword] = unquote(path, line_number, rest.strip())
                field = keyword
                continue
            if line.startswith('"'):
                if current is None or field is None:
                    raise CatalogError(path, line_number, "a string outside an entry")
                current[field] += unquote(path, line_number, line)
                continue
            raise CatalogError(path, line_number,
                               f"'{keyword}' is not read here (only msgid and msgstr; no "
                               "contexts or plural forms)")
    finish()
    return entries


def placeholders(text):
    return sorted(set(PLACEHOLDER.findall(text)))


def check(path, entries):
    seen = {}
    for msgid, msgstr, fuzzy, line in entries:
        if msgid in seen:
            raise CatalogError(path, line, f"{msgid!r} is given twice (first at line {seen[msgid]})")
        seen[msgid] = line
        if fuzzy:
            raise CatalogError(path, line, f"the translation of {msgid!r} is marked fuzzy")
        if msgstr == "":
            raise CatalogError(path, line, f"{msgid!r} has no translation")
        if placeholders(msgid) != placeholders(msgstr):
            raise CatalogError(
                path, line,
                f"the placeholders of the translation {placeholders(msgstr)} are not those of "
                f"{msgid!r} {placeholders(msgid)}")


def cpp_literal(text):
    out = ['"']
    for c in text:
        if c == "\\":
            out.append("\\\\")
        elif c == '"':
            out.append('\\"')
        elif c == "\n":
            out.append("\\n")
        elif c == "\t":
            out.append("\\t")
        elif ord(c) < 0x20:
            raise ValueError(f"control character in {text!r}")
        else:
            out.append(c)
    out.append('"')
    return "".join(out)


def write_table(output, table_name, source, entries):
    lines = [
        f"// Made by texts/make_catalog.py from {source}: edit that file, not this one.",
        '#include "texts/catalog_entry.h"',
        "",
        "namespace filesend {",
        "",
        f"const CatalogEntry {table_name}[] = {{",
    ]
    for msgid, msgstr, _, _ in entries:
        lines.append(f"    {{{cpp_literal(msgid)},")
        lines.append(f"     {cpp_literal(msgstr)}}},")
    lines += [
        "};",
        f"const std::size_t {table_name}_size = sizeof {table_name} / sizeof {table_name}[0];",
        "",
        "}  // namespace filesend",
        "",
    ]
    text = "\n".join(lines)
    try:
        with open(output, encoding="utf-8") as existing:
            if existing.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(output, "w", encoding="utf-8") as table:
        table.write(text)


def main(argv):
    if len(argv) != 4:
        print("usage: make_catalog.py CATALOG.po OUTPUT.cpp TABLE_NAME", file=sys.stderr)
        return 2
    source, output, table_name = argv[1:]
    try:
        entries = read_entries(source)
        check(source, entries)
    except CatalogError as error:
        print(f"make_catalog.py: {error}", file=sys.stderr)
        return 1
    write_table(output, table_name, "po/" + os.path.basename(source), entries)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
