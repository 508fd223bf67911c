#!/usr/bin/env python3
"""The dictionary and the seed texts of the engine's fuzz target.

make_engine_fuzz_inputs.py <source folder> <dictionary file> <seed folder>

The dictionary holds Slovenian words of the core data's hand-written lists (closed-class
words, numerals, abbreviations, pre-pass and clause words, phrases), the lemmas and
punctuation of the word groups, endings, numbers, dates and punctuation, so that the fuzzer
builds long, sentence-shaped texts. The seeds are the error catalogue's examples, the
paragraphs of the check tool's long text and that text whole. A seed's first byte is the
target's cancel point.
"""
import os
import re
import sys

ENTITY = re.compile(r"&([A-Za-z0-9]+);")


def entities(source):
    table = {}
    with open(os.path.join(source, "data/sgml_entities.txt"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or "\t" not in line:
                continue
            name, points = line.rstrip("\n").split("\t", 1)
            table.setdefault(name, "".join(chr(int(p, 16)) for p in points.split()))
    return table


def rows(path):
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                yield line.split("\t")


def words(source, decode):
    slovenian = os.path.join(source, "data/slovenian")
    found = []
    for name, columns in (("closed_words.tsv", [0]), ("numeral_words.tsv", [0]),
                          ("abbreviations.tsv", [0]), ("prepass_words.tsv", [1, 2, 3]),
                          ("phrases.tsv", [0]), ("multiword_units.tsv", [0])):
        path = os.path.join(slovenian, name)
        if not os.path.exists(path):
            continue
        for row in rows(path):
            for c in columns:
                if c < len(row):
                    found.extend(decode(row[c].lstrip("!")).split())
    with open(os.path.join(slovenian, "clause_start_words.txt"), encoding="utf-8") as f:
        for line in f:
            if ":" in line and not line.startswith("#"):
                found.extend(w for w in decode(line.split(":", 1)[1]).split() if w != "|")
    with open(os.path.join(slovenian, "word_groups.an"), encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            lemma = re.match(r"\*([^*+]+)\+[A-Z]\*", line)
            if lemma:
                found.append(decode(lemma.group(1)))
            elif line.startswith("!") and len(line) > 1:
                found.append(decode(line[1:]))
    for row in rows(os.path.join(source, "data/lexicon/ending_table.tsv")):
        found.append(row[0])
    for row in rows(os.path.join(source, "data/error_catalogue.tsv")):
        for text in row[6:8]:
            found.extend(re.findall(r"\w+", text))
    return found


FIXED = [
    "0", "1", "2", "12", "2024", "12,50", "1.000", "3,5", "10.30", "12. 5. 2024", "1. maja",
    "20. stoletje", "ob 8.00", "5 %", "10 \u20ac", "12 kg", "3 km", "II.", "npr.", "itd.",
    "t. i.", "dr.", "g.", ".", ",", ";", ":", "!", "?", "...", "\u2026", "-", "\u2013", "\u2014",
    "\u00bb", "\u00ab", "\u201e", "\u201c", "\"", "'", "(", ")", "[", "]", "/", "\r\n", "\n\n",
    "\u00a0", " se ", " je ", " da ", " ki ", ", da ", ", ki ",
]


def escaped(text):
    out = []
    for b in text.encode("utf-8"):
        ch = chr(b)
        if b < 0x20 or b >= 0x7f or ch in "\\\"":
            out.append("\\x%02X" % b)
        else:
            out.append(ch)
    return "".join(out)


def seeds(source, decode):
    texts = []
    for row in rows(os.path.join(source, "data/error_catalogue.tsv")):
        texts.extend(t for t in row[6:8] if t.strip())
    long_text = os.path.join(source, "tools/check/golden/long_text.txt")
    with open(long_text, encoding="utf-8") as f:
        whole = f.read()
        texts.extend(p for p in re.split(r"\r?\n\s*\r?\n", whole) if p.strip())
        # One seed as long as the target reads, so that the fuzzer's length limit reaches it.
        texts.append(whole)
    return [decode(t.replace("\\u00a0", "\u00a0").replace("\\u00A0", "\u00a0")) for t in texts]


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    source, dictionary, seed_folder = sys.argv[1:]
    table = entities(source)

    def decode(text):
        return ENTITY.sub(lambda m: table.get(m.group(1), m.group(0)), text)

    entries = []
    seen = set()
    for w in FIXED + words(source, decode):
        if w and w not in seen and len(w.encode("utf-8")) <= 40:
            seen.add(w)
            entries.append(w)
    with open(dictionary, "w", encoding="ascii") as f:
        for i, w in enumerate(entries):
            f.write('w%d="%s"\n' % (i, escaped(w)))
        # A word with the space that ends it, for runs of words.
        for i, w in enumerate(entries):
            if w[0].isalpha():
                f.write('s%d="%s"\n' % (i, escaped(w + " ")))

    os.makedirs(seed_folder, exist_ok=True)
    for name in os.listdir(seed_folder):
        os.remove(os.path.join(seed_folder, name))
    for i, text in enumerate(seeds(source, decode)):
        with open(os.path.join(seed_folder, "seed%04d" % i), "wb") as f:
            f.write(bytes([0x20 + i % 64]) + text.encode("utf-8"))


if __name__ == "__main__":
    main()
