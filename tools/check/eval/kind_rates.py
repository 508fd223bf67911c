#!/usr/bin/env python3
"""Findings per 1,000 sentences of a correct text, per error kind.

Every finding on a correct text is a false alarm, so the figures measure precision.
  tools/check/eval/kind_rates.py [-b build] [-d data] [-k 5,6,...] [-q] [text ...]
Defaults: the Release build (build/release) with its full data, the no-parse kinds and
tools/check/eval/correct_sl.txt; "-k all" counts the kinds a check reports by default but the
analysis notes (20, 21, 140), "-k every" also those switched off by default. The last line counts the sentences with any of the counted findings. Each finding is listed with its sentence, the marked
words in [brackets] and the replacement after "->"; -q prints the table only.
"""
import argparse
import collections
import json
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
# Notes about the analysis, not errors: never counted with "all".
ANALYSIS_NOTES = {20, 21, 140}
NO_PARSE_KINDS = [5, 6, 12, 14, 15, 16, 17, 18, 35, 61, 79, 110, 114, 118]

# A sentence ends at . ! ? or an ellipsis, after any closing quotes and brackets, before
# white space and a capital letter, an opening quote or the end of the text.
SENTENCE_END = re.compile(r'[.!?\u2026]+[\u00bb\u00ab"\u201c\u201d)]*(?=\s+[\u00ab\u00bb"\u201e(]*[A-Z\u010c\u0160\u017d\d]|\s*$)')


def sentence_spans(text):
    """Sentences as (start, end) offsets; a paragraph (blank lines between) always ends one,
    also after a colon."""
    spans = []
    for paragraph in re.finditer(r'\S(?:.|\n(?!\s*\n))*', text):
        base, part = paragraph.start(), paragraph.group(0)
        start = 0
        for m in SENTENCE_END.finditer(part):
            spans.append((base + start, base + m.end()))
            start = m.end()
        if part[start:].strip():
            spans.append((base + start, base + len(part)))
    return [(a + len(text[a:b]) - len(text[a:b].lstrip()), b) for a, b in spans if text[a:b].strip()]


def kind_names(root):
    """Name and whether the kind is off by default, by kind."""
    names = {}
    with open(os.path.join(root, 'data', 'error_catalogue.tsv'), encoding='utf-8') as f:
        for line in f:
            cols = line.rstrip('\n').split('\t')
            if len(cols) > 4 and cols[0].isdigit():
                names[int(cols[0])] = (cols[4], cols[2] == '1')
    return names


def run_check(build, data, path):
    tool = os.path.join(build, 'tools', 'check', 'veskal-check')
    out = subprocess.run([tool, data, path], check=True, capture_output=True, text=True).stdout
    return json.loads(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('-b', '--build', default=os.path.join(ROOT, 'build', 'release'))
    ap.add_argument('-d', '--data', help='data folder (default: <build>/data/full)')
    ap.add_argument('-k', '--kinds', help='comma-separated kinds, "all" or "every" (default: the no-parse kinds)')
    ap.add_argument('-q', '--quiet', action='store_true', help='print the table only')
    ap.add_argument('texts', nargs='*', default=[os.path.join(HERE, 'correct_sl.txt')])
    args = ap.parse_args()
    data = args.data or os.path.join(args.build, 'data', 'full')
    names = kind_names(ROOT)
    if args.kinds in ('all', 'every'):
        wanted = sorted(k for k, (_, off) in names.items()
                        if k not in ANALYSIS_NOTES and (args.kinds == 'every' or not off))
    else:
        wanted = [int(k) for k in args.kinds.split(',')] if args.kinds else NO_PARSE_KINDS

    sentences = 0
    found = collections.defaultdict(list)
    flagged_sentences = set()
    for path in args.texts:
        with open(path, encoding='utf-8') as f:
            text = f.read()
        if any(ord(c) > 0xFFFF for c in text):
            sys.exit(f'{path}: characters outside the BMP shift the offsets; not supported')
        spans = sentence_spans(text)
        sentences += len(spans)
        result = run_check(args.build, data, path)
        tokens = result['tokens']
        for e in result['errors']:
            if wanted is not None and e['kind'] not in wanted:
                continue
            first, end = e['tokens']
            a = tokens[first]['start'] if first < len(tokens) else len(text)
            b = tokens[end - 1]['end'] if end > first else a
            s = next(((x, y) for x, y in spans if x <= a < y), (a, b))
            flagged_sentences.add((path, s))
            line = text[s[0]:a] + '[' + text[a:b] + ']' + text[b:max(s[1], b)]
            line = ' '.join(line.split())
            if 'suggestion' in e:
                line += '  -> ' + e['suggestion']
            found[e['kind']].append(line)

    kinds = [k for k in wanted if k in found] if args.kinds in ('all', 'every') else wanted
    print(f'{sentences} sentences')
    print(f'{"kind":>5} {"found":>6} {"per 1000":>9}  name ("!": more than 1 % of the sentences)')
    for k in kinds:
        n = len(found.get(k, []))
        rate = 1000.0 * n / sentences if sentences else 0.0
        print(f'{k:>5} {n:>6} {rate:>9.1f}{"!" if rate > 10 else " "} {names.get(k, ("",))[0]}')
    share = 100.0 * len(flagged_sentences) / sentences if sentences else 0.0
    print(f'sentences with a finding: {len(flagged_sentences)} ({share:.1f} %)')
    if not args.quiet:
        for k in kinds:
            for line in found.get(k, []):
                print(f'{k}\t{line}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
