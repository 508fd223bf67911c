#!/usr/bin/env python3
"""Checks every error kind's catalogue example end to end.

  tools/precision/catalogue_examples.py [-b build] [-d data] [-v]

Each kind's wrong example in data/error_catalogue.tsv must give that kind, and its corrected
example nothing, with every kind switched on but 20, 21 and 140 (notes about the analysis, not
errors). The examples are checked by veskal-check on the given data (default: the full data of
the build), each as a paragraph of its own. Kinds whose examples wait for a rule that needs a
sentence parse are listed in WAITING: for them the wrong example must not be detected yet, so
the list shrinks as parses land (a kind that starts to detect is a reason to take it off).
Exit status 1 when a kind's result differs from what is expected.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
IGNORED = {20, 21, 140}

# Kinds whose wrong example is not yet detected: they are reported from a sentence parse, or
# from data (marked words, frames) that is still to be written.
WAITING = set()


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


def check(build, data, paragraphs):
    with tempfile.NamedTemporaryFile('w', encoding='utf-8', suffix='.txt', delete=False) as f:
        f.write('\n\n'.join(paragraphs) + '\n')
        path = f.name
    try:
        tool = os.path.join(build, 'tools', 'check', 'veskal-check')
        out = subprocess.run([tool, data, path], check=True, capture_output=True, text=True).stdout
    finally:
        os.unlink(path)
    result = json.loads(out)
    # Paragraph of every character offset.
    starts, pos = [], 0
    for p in paragraphs:
        starts.append(pos)
        pos += len(p) + 2
    tokens = result['tokens']
    found = [[] for _ in paragraphs]
    for e in result['errors']:
        if e['kind'] in IGNORED:
            continue
        first, end = e['tokens']
        a = tokens[first]['start'] if first < len(tokens) else pos
        b = tokens[end - 1]['end'] if end > first else a
        i = max(j for j, s in enumerate(starts) if s <= a)
        found[i].append((e['kind'], a - starts[i], b - starts[i], e.get('suggestion')))
    return found


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('-b', '--build', default=os.path.join(ROOT, 'build', 'release'))
    ap.add_argument('-d', '--data', help='data folder (default: <build>/data/full)')
    ap.add_argument('-v', '--verbose', action='store_true', help='list every example')
    args = ap.parse_args()
    data = args.data or os.path.join(args.build, 'data', 'full')
    rows = [r for r in catalogue(ROOT) if r[0] not in IGNORED]
    paragraphs = []
    for _, _, wrong, right in rows:
        paragraphs += [wrong, right]
    found = check(args.build, data, paragraphs)

    detected = clean = 0
    problems = []
    for i, (kind, name, wrong, right) in enumerate(rows):
        on_wrong, on_right = found[2 * i], found[2 * i + 1]
        hits = [f for f in on_wrong if f[0] == kind]
        ok_wrong = bool(hits)
        detected += ok_wrong
        clean += not on_right
        def show(text, fs):
            return '; '.join(f'{k} [{text[a:b]}]' + (f' -> {s}' if s else '') for k, a, b, s in fs) or '-'
        if args.verbose:
            print(f'{kind:>4} {"+" if ok_wrong else "."}{"+" if not on_right else "."} {wrong}  =>  {show(wrong, on_wrong)}'
                  f'  |  {right}  =>  {show(right, on_right)}')
        if ok_wrong and kind in WAITING:
            problems.append(f'{kind}: "{wrong}" is detected now; take the kind off the waiting list')
        elif not ok_wrong and kind not in WAITING:
            problems.append(f'{kind}: "{wrong}" gives {show(wrong, on_wrong)}, not its kind')
        if on_right:
            problems.append(f'{kind}: corrected "{right}" gives {show(right, on_right)}')
    print(f'{len(rows)} examples: {detected} wrong examples give their kind, {clean} corrected examples are clean; '
          f'{len(WAITING)} kinds wait for a parse')
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
