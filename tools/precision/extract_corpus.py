#!/usr/bin/env python3
"""Draws the precision corpus: correct Slovenian prose that no one here wrote.

  tools/precision/extract_corpus.py [--help-dir DIR] [--reserved FILE] [-n 3000] [--seed 20261217] OUT

Reads the help pages of Debian's libreoffice-help-sl (installed by scripts/setup), passes over
every page the reserved list names (they are kept for an independent evaluation and never read),
keeps the running prose of each page (paragraphs and list items; markup dropped, tables, code,
menu paths and key names dropped with the sentence that holds them, platform variants reduced to
the default one), cuts it into sentences (those ending in a colon included; pieces cut at a
bracket or an abbreviation left out) and writes a fixed, seeded sample of them, one sentence
per paragraph, to OUT. The text is the package's, never to be committed.
"""
import argparse
import html.parser
import os
import random
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
DEFAULT_HELP = '/usr/share/libreoffice/help/sl/text'
# The shared folder beside the checkout, or beside the folder of worktrees that holds it.
DEFAULT_RESERVED = next(
    (p for p in (os.path.join(d, 'shared', 'precision', 'libreoffice-help-sl.reserved')
                 for d in (os.path.dirname(ROOT), os.path.dirname(os.path.dirname(ROOT))))
     if os.path.isfile(p)),
    os.path.join(os.path.dirname(ROOT), 'shared', 'precision', 'libreoffice-help-sl.reserved'))

# Elements whose text is prose, and elements whose text is never prose.
PROSE = {'p', 'li'}
SKIPPED = {'table', 'pre', 'code', 'script', 'style', 'head', 'header', 'aside', 'h1', 'h2', 'h3',
           'h4', 'h5', 'h6', 'button', 'nav', 'label', 'img'}
# Spans whose text is not prose: a sentence holding one is dropped whole, since cutting the span
# out would leave a broken sentence.
TAINTING = {'menuitem', 'keycode', 'input', 'literal', 'code', 'codeintip', 'bascode',
            'pycode'}
SKIPPED_CLASSES = {'howtoget', 'howtogetheader', 'howtogetbody', 'relatedtopics', 'related',
                   'embedded', 'iconcell', 'icontable', 'tablecontentintable', 'paragraphintable',
                   'noteicon', 'debug', 'bug', 'footer'}
TAINT = '\u0000'

SENTENCE_END = re.compile(
    r'[.!?\u2026]+[\u00bb\u00ab"\u201c\u201d)]*(?=\s+[\u00ab\u00bb"\u201e(]*[A-Z\u010c\u0160\u017d\d]|\s*$)')
# A menu path ("Datoteka – Natisni") or an identifier ("ImeDatoteke") is not prose.
MENU_PATH = re.compile(r'\S\s[\u2013\u2014>-]\s[A-Z\u010c\u0160\u017d]')
CAMEL = re.compile(r'\b[A-Za-z\u010c\u010d\u0160\u0161\u017d\u017e]+[a-z\u010d\u0161\u017e][A-Z\u010c\u0160\u017d]')
# Cell ranges, file names, formats, dotted names and calls ("A2:A6", "msi.txt", "MM.DD",
# "If...Then", "RAWSUBTRACT()") are code.
CODE = re.compile(r'\w(?:[.:/]|\.\.\.)\w|\w\(\)')
LETTERS = re.compile(r'[A-Za-z\u010c\u010d\u0160\u0161\u017d\u017e]')
# Product and format names written with an inner capital are names in prose, not identifiers.
NAMES = re.compile(r'\b(?:LibreOffice|OpenOffice|OpenDocument|OpenType|TrueType|PostScript|JavaScript|'
                   r'PowerPoint|PostgreSQL|MySQL|OpenCL|OpenGL|WebDAV|BeanShell|MediaWiki|ScriptForge)\b')
# Sentence ends that are an abbreviation cut off before a capital ("(npr. Ctrl").
CUT_ABBREVIATION = re.compile(r'\b(?:npr|oz|tj|t\. i|t\. j|angl|gl)\.$')


class Prose(html.parser.HTMLParser):
    """Collects the prose blocks of one help page."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []  # (tag, skip, taint, prose) per open element
        self.blocks = []
        self.current = None

    def _flags(self):
        skip = any(s for _, s, _, _ in self.stack)
        taint = any(t for _, _, t, _ in self.stack)
        return skip, taint

    def handle_starttag(self, tag, attrs):
        if tag in ('br', 'img', 'meta', 'link', 'input', 'hr'):
            return
        a = dict(attrs)
        classes = set((a.get('class') or '').split())
        skip = tag in SKIPPED or bool(classes & SKIPPED_CLASSES)
        # Variants by platform or module are hidden but for the default one, which the page
        # shows unless it knows better.
        if 'hidden' in a and not (a.get('id') or '').startswith('default'):
            skip = True
        taint = bool(classes & TAINTING)
        prose = tag in PROSE
        if prose and self.current is not None:
            # A paragraph inside a list item: the item's text so far is a block of its own.
            self._close_block()
        self.stack.append((tag, skip, taint, prose))
        if prose and not self._flags()[0]:
            self.current = []

    def handle_endtag(self, tag):
        while self.stack:
            t, _, _, prose = self.stack.pop()
            if prose:
                self._close_block()
            if t == tag:
                break

    def _close_block(self):
        if self.current is not None:
            self.blocks.append(''.join(self.current))
        self.current = None

    def handle_data(self, data):
        if self.current is None:
            return
        skip, taint = self._flags()
        if skip:
            return
        self.current.append(TAINT + data + TAINT if taint else data)


def sentences_of(block):
    text = ' '.join(block.split())
    out, start = [], 0
    for m in SENTENCE_END.finditer(text):
        out.append(text[start:m.end()].strip())
        start = m.end()
    rest = text[start:].strip()
    if rest:
        out.append(rest)
    return out


def good_sentence(s):
    if TAINT in s or len(s) < 12 or len(s) > 400:
        return False
    # A sentence may end with a colon that introduces a list or an example.
    if not re.match(r'[A-Z\u010c\u0160\u017d]', s) or s[-1] not in '.!?:':
        return False
    words = s.split()
    if len(words) < 2 or CUT_ABBREVIATION.search(s):
        return False
    # A piece of a sentence cut at a bracket.
    if s.count('(') != s.count(')'):
        return False
    # Prose, not a list of names or symbols.
    letters = len(LETTERS.findall(s))
    if letters < 0.6 * len(s):
        return False
    if MENU_PATH.search(s) or CAMEL.search(NAMES.sub('Ime', s)) or CODE.search(s):
        return False
    return not any(c in s for c in '<>{}[]=_\\|@#$%^~*')


def help_pages(help_dir, reserved):
    for dirpath, _, files in os.walk(help_dir):
        for name in sorted(files):
            if not name.endswith('.html'):
                continue
            path = os.path.join(dirpath, name)
            if os.path.relpath(path, '/') in reserved:
                continue
            yield path


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--help-dir', default=DEFAULT_HELP)
    ap.add_argument('--reserved', default=DEFAULT_RESERVED)
    ap.add_argument('-n', '--count', type=int, default=3000)
    ap.add_argument('--seed', type=int, default=20261217)
    ap.add_argument('out')
    args = ap.parse_args()
    if not os.path.isdir(args.help_dir):
        sys.exit(f'{args.help_dir}: not found (scripts/setup installs libreoffice-help-sl)')
    if not os.path.isfile(args.reserved):
        sys.exit(f'{args.reserved}: the reserved page list is needed, so that no reserved page is read')
    with open(args.reserved, encoding='utf-8') as f:
        reserved = {line.strip() for line in f if line.strip()}

    seen, pool, pages = set(), [], 0
    for path in sorted(help_pages(args.help_dir, reserved)):
        pages += 1
        parser = Prose()
        with open(path, encoding='utf-8') as f:
            parser.feed(f.read())
        parser.close()
        for block in parser.blocks:
            for s in sentences_of(block):
                if good_sentence(s) and s not in seen:
                    seen.add(s)
                    pool.append(s)
    rng = random.Random(args.seed)
    sample = rng.sample(pool, min(args.count, len(pool)))
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    with open(args.out, 'w', encoding='utf-8') as f:
        f.write('\n\n'.join(sample) + '\n')
    print(f'{pages} pages, {len(pool)} sentences, {len(sample)} drawn into {args.out}', file=sys.stderr)
    return 0


if __name__ == '__main__':
    sys.exit(main())
