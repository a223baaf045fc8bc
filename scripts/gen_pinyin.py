#!/usr/bin/env python3
"""Writes resources/Locales/pinyin.txt, the character-to-pinyin table of PPinYinEngine.

Source: the Mandarin readings of Unicode's Unihan database (Debian package unicode-data,
/usr/share/unicode/Unihan_Readings.txt[.bz2], or a Unihan.zip). The output is committed, so the
build never runs this script; run it again only to refresh the table:

    scripts/gen_pinyin.py [--unihan PATH] [--output PATH]

Line format: 'char', 'marked,readings', 'plain,readings'
The second column keeps the tone marks; the third holds the distinct readings without them, in
the order of the marked ones, with ü written v.
"""

import argparse
import bz2
import io
import os
import re
import sys
import unicodedata
import zipfile

VERSION = "0.11.0"

# Readings are merged from these fields, most customary first: the first reading of a line is
# the one the program uses for names.
FIELDS = ("kMandarin", "kHanyuPinlu", "kTGHZ2013", "kXHC1983", "kHanyuPinyin")

# Characters used in Chinese text that the Unihan database does not cover (not unified
# ideographs).
SUPPLEMENT = {
    0x3007: ["líng", "yuán", "xīng"],  # 〇, the ideographic zero
}

DEFAULT_SOURCES = (
    "/usr/share/unicode/Unihan_Readings.txt",
    "/usr/share/unicode/Unihan_Readings.txt.bz2",
    "/usr/share/unicode/Unihan.zip",
    "/usr/share/unicode-data/Unihan.zip",
)

READING_RE = re.compile(r"^[a-zü\u00c0-\u024f\u1e00-\u1eff\u0300-\u036f]+$")


def open_unihan(path):
    if path.endswith(".bz2"):
        return io.TextIOWrapper(bz2.open(path, "rb"), encoding="utf-8")
    if path.endswith(".zip"):
        archive = zipfile.ZipFile(path)
        return io.TextIOWrapper(archive.open("Unihan_Readings.txt"), encoding="utf-8")
    return open(path, encoding="utf-8")


def readings_of(field, value):
    """The readings a field's value lists, in the order it gives them."""
    out = []
    for item in value.split():
        if field == "kMandarin":
            out.append(item)
        elif field == "kHanyuPinlu":
            out.append(item.split("(", 1)[0])  # reading(frequency)
        elif field in ("kTGHZ2013", "kXHC1983", "kHanyuPinyin"):
            if ":" not in item:
                continue
            out.extend(item.split(":", 1)[1].split(","))  # locations:reading[,reading]
    return [unicodedata.normalize("NFC", r.strip()) for r in out if r.strip()]


def plain(reading):
    """The reading without tone marks; ü (with or without a tone) becomes v."""
    out = []
    for ch in unicodedata.normalize("NFD", reading):
        if unicodedata.combining(ch):
            if ch == "\u0308" and out and out[-1] == "u":
                out[-1] = "v"
            continue
        out.append(ch)
    return "".join(out)


def load(path):
    per_char = {}
    version = "unknown"
    with open_unihan(path) as source:
        for line in source:
            if line.startswith("# Unicode version:"):
                version = line.split(":", 1)[1].strip()
            if not line.startswith("U+"):
                continue
            parts = line.rstrip("\n").split("\t")
            if len(parts) != 3 or parts[1] not in FIELDS:
                continue
            code = int(parts[0][2:], 16)
            per_char.setdefault(code, {})[parts[1]] = readings_of(parts[1], parts[2])
    table = {}
    for code, fields in per_char.items():
        merged = []
        for field in FIELDS:
            for reading in fields.get(field, []):
                if READING_RE.match(reading) and reading not in merged:
                    merged.append(reading)
        if merged:
            table[code] = merged
    for code, readings in SUPPLEMENT.items():
        table.setdefault(code, readings)
    return table, version


def write(table, version, path):
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write("# version: %s\n" % VERSION)
        out.write("# source: Unihan %s (kMandarin, kHanyuPinlu, kTGHZ2013, kXHC1983, "
                  "kHanyuPinyin)\n" % version)
        for code in sorted(table):
            readings = table[code]
            plains = []
            for r in readings:
                p = plain(r)
                if p not in plains:
                    plains.append(p)
            out.write("'%s', '%s', '%s'\n" % (chr(code), ",".join(readings), ",".join(plains)))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--unihan", help="Unihan_Readings.txt, .txt.bz2 or Unihan.zip")
    parser.add_argument("--output",
                        default=os.path.join(here, "..", "resources", "Locales", "pinyin.txt"))
    args = parser.parse_args()
    source = args.unihan or next((p for p in DEFAULT_SOURCES if os.path.exists(p)), None)
    if not source:
        sys.exit("gen_pinyin: no Unihan readings found; install the package unicode-data")
    table, version = load(source)
    write(table, version, args.output)
    print("gen_pinyin: %d entries from %s into %s" % (len(table), source, args.output))


if __name__ == "__main__":
    main()
