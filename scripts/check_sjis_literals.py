#!/usr/bin/env python3
"""Refuses a plain string literal with non-ASCII text in the game's code.

The game hands its strings to the platform as Shift-JIS, so its non-ASCII
literals are written "..."_sjis (platform/shift_jis_literal.h); without the
suffix a literal would silently stay UTF-8. Prefixed literals (u8"", U"", L"")
say their encoding themselves and are left alone.

    scripts/check_sjis_literals.py FOLDER...
"""
import pathlib
import re
import sys

# Comments, character literals and string literals with their prefix and
# suffix, in the order the compiler meets them; raw strings are not used.
TOKEN = re.compile(
    r'//[^\n]*|/\*.*?\*/'
    r"|'(?:[^'\\\n]|\\.)*'"
    r'|(?P<prefix>\b(?:u8|u|U|L))?"(?P<text>(?:[^"\\\n]|\\.)*)"(?P<suffix>\w*)',
    re.S)


def Problems(path):
    source = path.read_text(encoding='utf-8')
    for token in TOKEN.finditer(source):
        if token.group('text') is None or token.group('prefix') or token.group('suffix') == '_sjis':
            continue
        if re.search(r'[^\x00-\x7f]', token.group('text')):
            line = source.count('\n', 0, token.start()) + 1
            yield f'{path}:{line}: non-ASCII literal without _sjis: "{token.group("text")}"'


def main(folders):
    problems = []
    for folder in folders:
        for path in sorted(pathlib.Path(folder).rglob('*')):
            if path.suffix in ('.cpp', '.h', '.inc'):
                problems.extend(Problems(path))
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
