#!/usr/bin/env python3
"""Checks every error kind's catalogue example end to end.

  tools/precision/catalogue_examples.py [-b build] [-d data] [-v]

Each kind's wrong example in data/error_catalogue.tsv must give that kind, and its corrected
example nothing, with every kind switched on but 20, 21 and 140 (notes about the analysis, not
errors). A corrected example is clean when it gives no kind a check reports by default, nor its
own kind: the kinds switched off by default (the drafting conventions of laws flag every future
tense, the no-break spaces every date) would otherwise stand on many other kinds' examples.
The examples are checked by veskal-check on the given data (default: the full data of the
build), each as a paragraph of its own. Kinds whose wrong example is not detected yet are
listed below by what they wait for; for them the wrong example must not be detected, so a kind
that starts to detect fails the check until it is taken off its list, and the lists only
shrink. Exit status 1 when a kind's result differs from what is expected.
"""
import argparse
import datetime
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
IGNORED = {20, 21, 140}


def kinds(text):
    out = set()
    for part in text.split():
        a, _, b = part.partition('-')
        out |= set(range(int(a), int(b or a) + 1))
    return out


# Reported from a sentence's full parse (67, 69-72: the clause rebuilt around a replacement
# whose frame differs, when the word itself stays).
WAITING_FOR_A_PARSE = kinds("""
    67 69-72 85 93 106 107 115 117
    122 124 137 143 144 146 160""")
# Reported from the marked words of the lexicon (class letters, replacement links, meanings)
# and their inflection.
WAITING_FOR_MARKED_WORDS = kinds("")
# No rule reports it.
NEVER_REPORTED = kinds("68")
# Kinds whose rule needs no parse but misses its example: faults still to mend. What each
# misses on the full data:
#   5    the example gets a full parse, and a segment joined without its comma is kind 85;
#        kind 5 comes from subordinating conjunctions and relative pronouns, while "kje" is
#        an interrogative adverb (the parse's "VPRv" question word);
#   14   the parse reads "sem nov" as a predicate and "hišo" as the object;
#   32   "dam" parses as the genitive plural of "dama"; only the confusable-word pass could
#        offer "dan";
#   110  the two clauses side by side get no parse, and without one only two finite verbs
#        next to each other give the kind.
NOT_DETECTED_YET = kinds("5 14 32 110")
# Corrected examples that still draw a finding: faults still to mend.
NOT_CLEAN_YET = kinds("")
# Kinds whose rule passes over a block's first sentence, since it may be a title: their examples
# follow this sentence in their paragraph, and what is found in it does not count.
AFTER_A_SENTENCE = {175: 'Včeraj je deževalo.'}
# Examples whose result hangs on the day the check runs: a weekday before a date without a
# year is tested in the year the clause points to, this year or, in a future clause once the
# day has passed, the next one. Kind: day, month, the example's wrong and right weekday (0 is
# Monday); the wrong example gives its kind, and the corrected one stays clean, only in a
# year whose calendar matches.
DATED_BY_TODAY = {78: (5, 3, 2, 3)}
# Corrected examples that draw a finding on one of the data only.
NOT_CLEAN_YET_ON = {'full': set(), 'core': set()}
# Only on one of the data: on the full data "nanja" reads as a noun induced from the word lists,
# so the word is taken for right; the core lexicon lacks "uleči" (132's "in se ulegel"),
# "krajnsko" (177) and the name "Mercator" (76).
NOT_DETECTED_YET_ON = {'full': kinds("134"), 'core': kinds("76 132 177")}


def assumed_weekday(day, month, today):
    """The weekday of a future day and month without a year, counted from today."""
    year = today.year + (1 if (month, day) < (today.month, today.day) else 0)
    return datetime.date(year, month, day).weekday()


def catalogue(root):
    rows = []
    with open(os.path.join(root, 'data', 'error_catalogue.tsv'), encoding='utf-8') as f:
        for line in f:
            if line.startswith('#'):
                continue
            cols = line.rstrip('\n').split('\t')
            if len(cols) < 8 or not cols[0].isdigit():
                continue
            if cols[6].strip():
                rows.append((int(cols[0]), cols[4], unescape(cols[6]).strip(), unescape(cols[7]).strip()))
    return rows


def off_by_default_kinds(root):
    off = set()
    with open(os.path.join(root, 'data', 'error_catalogue.tsv'), encoding='utf-8') as f:
        for line in f:
            cols = line.rstrip('\n').split('\t')
            if len(cols) > 2 and cols[0].isdigit() and cols[2] == '1':
                off.add(int(cols[0]))
    return off


def unescape(text):
    out, i = [], 0
    while i < len(text):
        if text.startswith('\\u', i) and i + 6 <= len(text):
            out.append(chr(int(text[i + 2:i + 6], 16)))
            i += 6
        else:
            out.append(text[i])
            i += 1
    return ''.join(out)


def check(build, data, paragraphs, leads):
    with tempfile.NamedTemporaryFile('w', encoding='utf-8', suffix='.txt', delete=False) as f:
        f.write('\n\n'.join(lead + p for p, lead in zip(paragraphs, leads)) + '\n')
        path = f.name
    try:
        tool = os.path.join(build, 'tools', 'check', 'veskal-check')
        out = subprocess.run([tool, data, path], check=True, capture_output=True, text=True).stdout
    finally:
        os.unlink(path)
    result = json.loads(out)
    # Paragraph of every character offset.
    begins, starts, pos = [], [], 0
    for p, lead in zip(paragraphs, leads):
        begins.append(pos)
        starts.append(pos + len(lead))
        pos += len(lead) + len(p) + 2
    tokens = result['tokens']
    found = [[] for _ in paragraphs]
    for e in result['errors']:
        if e['kind'] in IGNORED:
            continue
        first, end = e['tokens']
        a = tokens[first]['start'] if first < len(tokens) else pos
        b = tokens[end - 1]['end'] if end > first else a
        i = max(j for j, s in enumerate(begins) if s <= a)
        if a < starts[i]:
            continue  # in the paragraph's lead sentence
        found[i].append((e['kind'], a - starts[i], b - starts[i], e.get('suggestion')))
    return found


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('-b', '--build', default=os.path.join(ROOT, 'build', 'release'))
    ap.add_argument('-d', '--data', help='data folder (default: <build>/data/full)')
    ap.add_argument('-v', '--verbose', action='store_true', help='list every example')
    ap.add_argument('--profile', choices=('core', 'full'), default='full', help='which data (default full)')
    args = ap.parse_args()
    data = args.data or os.path.join(args.build, 'data', 'full')
    rows = [r for r in catalogue(ROOT) if r[0] not in IGNORED]
    off_by_default = off_by_default_kinds(ROOT)
    waiting = (WAITING_FOR_A_PARSE | WAITING_FOR_MARKED_WORDS | NOT_DETECTED_YET | NEVER_REPORTED
               | NOT_DETECTED_YET_ON[args.profile])
    paragraphs, leads = [], []
    for kind, _, wrong, right in rows:
        paragraphs += [wrong, right]
        leads += [AFTER_A_SENTENCE[kind] + ' ' if kind in AFTER_A_SENTENCE else ''] * 2
    found = check(args.build, data, paragraphs, leads)

    # The checker reads today's date in UTC.
    today = datetime.datetime.now(datetime.timezone.utc).date()
    detected = clean = 0
    problems = []
    for i, (kind, name, wrong, right) in enumerate(rows):
        on_wrong = found[2 * i]
        on_right = [f for f in found[2 * i + 1] if f[0] == kind or f[0] not in off_by_default]
        hits = [f for f in on_wrong if f[0] == kind]
        ok_wrong = bool(hits)
        if kind in DATED_BY_TODAY:
            day, month, wrong_day, right_day = DATED_BY_TODAY[kind]
            weekday = assumed_weekday(day, month, today)
            # In another year the kind falls where the calendar puts it, and nowhere else.
            if weekday != right_day:
                on_right = [f for f in on_right if f[0] != kind]
            if weekday == wrong_day:
                ok_wrong = not hits
        detected += ok_wrong
        clean += not on_right
        def show(text, fs):
            return '; '.join(f'{k} [{text[a:b]}]' + (f' -> {s}' if s else '') for k, a, b, s in fs) or '-'
        if args.verbose:
            print(f'{kind:>4} {"+" if ok_wrong else "."}{"+" if not on_right else "."} {wrong}  =>  {show(wrong, on_wrong)}'
                  f'  |  {right}  =>  {show(right, on_right)}')
        if ok_wrong and kind in waiting:
            problems.append(f'{kind}: "{wrong}" is detected now; take the kind off the waiting list')
        elif not ok_wrong and kind not in waiting:
            problems.append(f'{kind}: "{wrong}" gives {show(wrong, on_wrong)}, not its kind')
        if on_right and kind not in NOT_CLEAN_YET | NOT_CLEAN_YET_ON[args.profile]:
            problems.append(f'{kind}: corrected "{right}" gives {show(right, on_right)}')
    print(f'{len(rows)} examples: {detected} wrong examples give their kind, {clean} corrected examples are clean; '
          f'{len(waiting)} kinds listed as not detected yet')
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
