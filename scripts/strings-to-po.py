#!/usr/bin/env python3
"""Moves texts from a table in the old one-line-a-text form into the gettext catalogues.

    scripts/strings-to-po.py TABLE [PO_FOLDER]

TABLE has one text a line: its number, a tab, the text ("\\n" stands for a line break).
Directly above a line, "# zh: ..." gives the Simplified Chinese of an English line, or
"# en: ..." the English of a Chinese line. Other comment lines describe the lines below them
and become notes for translators.

Each text with its other language goes into PO_FOLDER/en.po and PO_FOLDER/zh_CN.po (res/po by
default), replacing an entry of the same number. A new text without its other language is
added to both, marked fuzzy in the language it lacks, so that the catalogue test names it
until someone translates it. A text whose number is already there and that has no comment
is left alone, and named if it differs.
"""
import os
import re
import sys

LANGUAGES = {
    "en": "English",
    "zh_CN": "Simplified Chinese",
}


def header(code):
    plural = "nplurals=1; plural=0;" if code == "zh_CN" else "nplurals=2; plural=(n != 1);"
    return (
        f"# Tarnex's texts in {LANGUAGES[code]}, keyed by number (the context of each entry).\n"
        "# {VERSION} is replaced by the program's version, {AD_HOST} by the banner host.\n"
        'msgid ""\n'
        'msgstr ""\n'
        '"Project-Id-Version: Tarnex\\n"\n'
        '"PO-Revision-Date: 2026-12-16 00:00+0000\\n"\n'
        '"Last-Translator: Tarnex developers\\n"\n'
        f'"Language-Team: {LANGUAGES[code]}\\n"\n'
        f'"Language: {code}\\n"\n'
        '"MIME-Version: 1.0\\n"\n'
        '"Content-Type: text/plain; charset=UTF-8\\n"\n'
        '"Content-Transfer-Encoding: 8bit\\n"\n'
        f'"Plural-Forms: {plural}\\n"\n'
    )


def unescape_table_text(text):
    return text.replace("\\n", "\n")


def po_string(text):
    escaped = text.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t")
    lines = escaped.split("\n")
    if len(lines) == 1:
        return f'"{escaped}"'
    pieces = [f"{line}\\n" for line in lines[:-1]] + ([lines[-1]] if lines[-1] else [])
    return '""\n' + "\n".join(f'"{piece}"' for piece in pieces)


def po_unstring(lines):
    text = "".join(re.match(r'^(?:msg\w+\s+)?"(.*)"\s*$', line).group(1) for line in lines)
    out, i = [], 0
    escapes = {"n": "\n", "t": "\t", '"': '"', "\\": "\\"}
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append(escapes.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def entry(number, note, english, text, fuzzy):
    flags = []
    if fuzzy:
        flags.append("fuzzy")
    if re.search(r"%[sd]", english):
        flags.append("c-format")
    lines = [f"#. {note}"] if note else []
    if flags:
        lines.append("#, " + ", ".join(flags))
    lines.append(f'msgctxt "{number}"')
    lines.append("msgid " + po_string(english))
    lines.append("msgstr " + po_string(text))
    return "\n".join(lines) + "\n"


def read_table(path):
    """(number, english, chinese or None for either when not given, note) a text."""
    texts, note, other, in_note = [], "", None, False
    with open(path, encoding="utf-8") as table:
        for raw in table:
            line = raw.rstrip("\n")
            marked = re.match(r"^#\s*(zh|en):\s?(.*)$", line)
            if marked:
                other = (marked.group(1), unescape_table_text(marked.group(2)))
                continue
            if line.startswith("#"):
                comment = line.lstrip("#").strip()
                note = note + " " + comment if in_note else comment
                in_note = True
                continue
            in_note = False
            number, tab, text = line.partition("\t")
            if not tab or not number.strip().isdigit():
                continue
            text = unescape_table_text(text)
            english, chinese = text, None
            if other and other[0] == "zh":
                chinese = other[1]
            elif other and other[0] == "en":
                english, chinese = other[1], text
            elif re.search(r"[^\x00-\x7f]", text):
                english, chinese = None, text
            texts.append((int(number), english, chinese, note, other is not None))
            other = None
    return texts


def read_po(path):
    """The file's header and its entries by number, as blocks of text."""
    if not os.path.exists(path):
        return None, {}
    with open(path, encoding="utf-8") as po:
        blocks = [block for block in po.read().split("\n\n") if block.strip()]
    head, entries = None, {}
    for block in blocks:
        context = re.search(r'^msgctxt "(\d+)"', block, re.M)
        if context:
            entries[int(context.group(1))] = block.rstrip("\n") + "\n"
        else:
            head = block.rstrip("\n") + "\n"
    return head, entries


def msgstr_of(block):
    lines = block.split("\n")
    start = next(i for i, line in enumerate(lines) if line.startswith("msgstr"))
    return po_unstring([line for line in lines[start:] if line.strip()])


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    folder = sys.argv[2] if len(sys.argv) == 3 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "res", "po")
    catalogues = {code: read_po(os.path.join(folder, f"{code}.po")) for code in LANGUAGES}
    for number, english, chinese, note, translated in read_table(sys.argv[1]):
        present = all(number in catalogues[code][1] for code in LANGUAGES)
        if present and not translated:
            known = msgstr_of(catalogues["zh_CN" if english is None else "en"][1][number])
            if known != (english if english is not None else chinese):
                print(f"{number}: differs from the catalogue and has no '# zh:' or '# en:'"
                      " line; left alone", file=sys.stderr)
            continue
        source = english if english is not None else chinese
        texts = {"en": (english if english is not None else chinese, english is None),
                 "zh_CN": (chinese if chinese is not None else source, chinese is None)}
        for code, (text, fuzzy) in texts.items():
            old = catalogues[code][1].get(number, "")
            kept = " ".join(line[3:] for line in old.split("\n") if line.startswith("#. "))
            catalogues[code][1][number] = entry(number, note or kept, source, text, fuzzy)
        if not translated:
            print(f"{number}: added without its other language (marked fuzzy)", file=sys.stderr)
    for code, (head, entries) in catalogues.items():
        with open(os.path.join(folder, f"{code}.po"), "w", encoding="utf-8") as po:
            po.write(head or header(code))
            for number in sorted(entries):
                po.write("\n" + entries[number])


if __name__ == "__main__":
    main()
