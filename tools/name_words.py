#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the names of the words table's entries where the code still writes
their numbers.

The names come from src/words/words.txt ("@N Name" lines); the build turns
them into words::Entry (words/entries.h). The script rewrites, in the C++
files under the given folders (default: src):

  * every window's own copy of the Word() helper, and every use of the old
    one in app, into the program's one helper, words/qt_words.h
    (quarnel::Word);
  * every integer literal inside the parentheses of a Word(...) or
    WordText(...) call, e.g. Word(44) -> Word(words::Entry::Cancel);
  * the definitions of the entry constants listed in ENTRY_CONSTANTS below
    (found by name and number, wherever the file now lives);
  * the entry numbers in the tables listed in ENTRY_TABLES below.

A file that comes to use words::Entry gets #include "words/entries.h". The
script is idempotent: a second run changes nothing. It prints what it changed
and what it could not place; with --check it changes nothing and fails when
something is left to rewrite. With --format, clang-format tidies the files
it changed.

Usage: tools/name_words.py [--check] [--format] [folder...]
"""

import argparse
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
WORDS_FILE = ROOT / "src" / "words" / "words.txt"
QUALIFIER = "words::Entry::"
INCLUDE = '#include "words/entries.h"'
HELPER_INCLUDE = '#include "words/qt_words.h"'

# Entry constants defined in the code: (name, number) -> the expression that
# replaces the number. None means the entry's own name; a string is used as
# it stands (for the base of a run of entries counted from one).
ENTRY_CONSTANTS = {
    # tournament windows
    ("kTitle", 440): None, ("kTop10Title", 441): None, ("kNoConnect", 442): None,
    ("kSitAt", 255): None, ("kTimeFor", 269): None, ("kMinutes", 270): None, ("kYou", 161): None,
    ("kPort", 69): None, ("kMyIps", 68): None, ("kCreateTable", 260): None, ("kRefresh", 271): None,
    ("kClose", 211): None, ("kTop10", 360): None, ("kMyAccount", 256): None, ("kCreateAccount", 257): None,
    ("kNick", 219): None, ("kRating", 250): None, ("kPlace", 112): None, ("kGames", 217): None,
    ("kRegistration", 251): None, ("kLastGame", 252): None, ("kServerSilent", 258): None,
    ("kTableGone", 253): None, ("kLostServer", 254): None, ("kExpecting", 78): None, ("kNoGames", 79): None,
    ("kTableNotCreated", 259): None, ("kCancel", 44): None, ("kCountry", 220): None, ("kCity", 221): None,
    ("kSex", 222): None, ("kKey", 261): None, ("kMale", 229): None, ("kFemale", 230): None,
    ("kCreate", 262): None, ("kFile", 263): None, ("kExists", 264): None, ("kFailedServer", 265): None,
    ("kFailedDisk", 266): None, ("kCreated", 267): None, ("kTotal", 268): None, ("kIncorrectPort", 74): None,
    ("kHelp", 38): None, ("kPortInUse", 463): None,
    # statistics window: the rows' captions run from this entry on
    ("kFirstRowWord", 235): None,
    # game session
    ("kComputerWord", 127): None, ("kNotAnswering", 460): None, ("kAnsweringAgain", 461): None,
    ("kLineNotSent", 462): None, ("kServerInterrupted", 128): None, ("kClientInterrupted", 129): None,
    ("kInvalidMessage", 356): None,
    # account window
    ("kChairmanOf", 334): None, ("kGameTitle", 1): None,
    # the faults of a PDN file are counted from one after this entry
    ("kFaultEntryBase", 510): "words::Entry::PdnFileMissing - 1",
}
# Constants whose name ends in "Entry" are entry constants wherever they are.
ENTRY_CONSTANT_NAME = re.compile(r"^k\w*Entry$")

# Tables of entry numbers: the name of the table, and which integer literals
# of its initialiser are entries: "all", or the indices of the fields of each
# braced row (the other fields are ids or 0 for "none").
ENTRY_TABLES = {
    "captions": "all",
    "hints": "all",
    "buttonEntries": "all",
    "labels": "all",
    "kQuestWords": (1, 2),
}

INT = re.compile(r"(?<![\w.])(\d+)(?![\w.])")


def read_names():
    names = {}
    for line in WORDS_FILE.read_text(encoding="utf-8").splitlines():
        m = re.match(r"@(\d+) ([A-Z][A-Za-z0-9]*)$", line)
        if m:
            names[int(m.group(1))] = m.group(2)
    return names


def balanced_end(text, start):
    """Index just past the bracket that closes the one at text[start]."""
    pairs = {"(": ")", "{": "}", "[": "]"}
    stack = []
    i = start
    while i < len(text):
        c = text[i]
        if c == '"' or c == "'":
            j = i + 1
            while j < len(text) and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            i = j
        elif c in pairs:
            stack.append(pairs[c])
        elif stack and c == stack[-1]:
            stack.pop()
            if not stack:
                return i + 1
        i += 1
    return -1


class Rewriter:
    def __init__(self, names):
        self.names = names
        self.problems = []

    def name(self, number, where):
        if number not in self.names:
            self.problems.append(f"{where}: entry {number} has no name in words.txt")
            return None
        return QUALIFIER + self.names[number]

    def literals(self, segment, where, keep=lambda match: True):
        def replace(m):
            if not keep(m):
                return m.group(0)
            named = self.name(int(m.group(1)), where)
            return named if named else m.group(0)

        return INT.sub(replace, segment)

    def word_calls(self, text, where):
        out, pos = [], 0
        for m in re.finditer(r"\b(Word|WordText)\(", text):
            if m.start() < pos:
                continue
            open_at = m.end() - 1
            close = balanced_end(text, open_at)
            if close < 0:
                continue
            args = text[open_at:close]
            if "," in args:  # a two-argument helper (entry, language) is not ours
                continue
            out.append(text[pos:open_at])
            out.append(self.literals(args, where))
            pos = close
        out.append(text[pos:])
        return "".join(out)

    def constants(self, text, where):
        def replace(m):
            name, number = m.group(1), int(m.group(2))
            if (name, number) in ENTRY_CONSTANTS:
                expression = ENTRY_CONSTANTS[(name, number)] or self.name(number, where)
            elif ENTRY_CONSTANT_NAME.match(name):
                expression = self.name(number, where)
            else:
                return m.group(0)
            return f"{name} = {expression}" if expression else m.group(0)

        # Only inside declarations of int constants, one or several per line.
        out = []
        for line in text.splitlines(keepends=True):
            if re.search(r"\bconstexpr int\b", line) or re.match(r"\s+k\w+ = \d+[,;]", line):
                line = re.sub(r"\b(k\w+) = (\d+)\b(?!\.)", replace, line)
            out.append(line)
        return "".join(out)

    def tables(self, text, where):
        for table, fields in ENTRY_TABLES.items():
            for m in list(re.finditer(r"\b" + table + r"(\[\w*\])? = \{", text)):
                start = m.end() - 1
                end = balanced_end(text, start)
                if end < 0:
                    continue
                body = text[start:end]
                if fields == "all":
                    new_body = self.literals(body, where)
                else:
                    new_body = re.sub(
                        r"\{([^{}]*)\}",
                        lambda row: "{" + self.row(row.group(1), fields, where) + "}",
                        body)
                text = text[:start] + new_body + text[end:]
        return text

    def row(self, row, fields, where):
        parts = row.split(",")
        for i in fields:
            if i < len(parts) and re.fullmatch(r"\s*\d+\s*", parts[i]) and int(parts[i]) != 0:
                parts[i] = self.literals(parts[i], where)
        return ",".join(parts)

    def helper(self, text):
        """One Word() helper for the whole program: words/qt_words.h."""
        text = text.replace('#include "app/qt_words.h"', HELPER_INCLUDE)
        text = re.sub(r"^(?:inline )?QString Word\(int entry\) \{ return QString::fromStdString\(words::WordText\(entry\)\); \}\n\n?",
                      "", text, flags=re.M)
        text = re.sub(r"\bapp::Word\(", "quarnel::Word(", text)
        text = re.sub(r"^using app::Word;\n", "", text, flags=re.M)
        text = re.sub(r"QString::fromStdString\(words::WordText\(([^()]*)\)\)", r"Word(\1)", text)
        uses = re.search(r"(?<![\w.>:])Word\(|quarnel::Word\(", text)
        defines = re.search(r"^\s*(QString|std::string) (\w+::)?Word\(", text, re.M)
        if uses and HELPER_INCLUDE not in text and re.search(r"\bQString\b", text) and not defines:
            text = self.include(text, HELPER_INCLUDE)
        return text

    def include(self, text, line):
        includes = list(re.finditer(r'^#include "[^"]+"\n', text, re.M))
        if not includes:
            self.problems.append(f"no #include to put {line} beside")
            return text
        at = includes[-1].end()
        return text[:at] + line + "\n" + text[at:]

    def rewrite(self, text, where):
        text = self.helper(text)
        text = self.word_calls(text, where)
        text = self.constants(text, where)
        text = self.tables(text, where)
        if QUALIFIER in text and INCLUDE not in text and HELPER_INCLUDE not in text:
            text = self.include(text, INCLUDE)
        return text


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true", help="change nothing; fail when something is left")
    parser.add_argument("--format", action="store_true", help="run clang-format on the changed files")
    parser.add_argument("folders", nargs="*", default=["src"])
    args = parser.parse_args()

    rewriter = Rewriter(read_names())
    changed = []
    for folder in args.folders:
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h") or "words" in path.relative_to(ROOT).parts[:2]:
                continue
            text = path.read_text(encoding="utf-8")
            new = rewriter.rewrite(text, path.relative_to(ROOT))
            if new != text:
                changed.append(path)
                if not args.check:
                    path.write_text(new, encoding="utf-8")
    for path in changed:
        print(("would rewrite " if args.check else "rewrote ") + str(path.relative_to(ROOT)))
    for problem in rewriter.problems:
        print(problem, file=sys.stderr)
    if args.format and changed and not args.check:
        subprocess.run(["clang-format", "-i", *map(str, changed)], check=True)
    if rewriter.problems or (args.check and changed):
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
