#!/usr/bin/env python3
"""How well the compiled Slovenian data know the words of a text.

Reports, for a UTF-8 text file:
  - the share of word tokens the speller flags (veskal-spell-words on the word list of --speller-data),
  - the share of word tokens the lexicon reads (veskal-tag on --collection, normally the full
    profile's PRSLSL.MPZ),
  - the most frequent flagged and unread words, to find the gaps,
  - for one-edit misspellings made from correct words of the text, the share the speller
    wrongly accepts. A misspelling the lexicon reads is a real word and is left out.

Example, after `cmake --build build/rel --target veskal-spell-words veskal-tag veskal_data_full`:
  tools/vocabulary_report/vocabulary_report.py --build build/rel text.txt
The evaluation text eval/technical_sl.txt beside this script (manual and help-page prose, a
few news paragraphs) was written for it and is no source of words.
"""
import argparse
import collections
import os
import random
import subprocess
import sys
import tempfile

LETTERS = "abcčdefghijklmnoprsštuvzž"


def run(command, text_path):
    result = subprocess.run(command + [text_path], check=True, stdout=subprocess.PIPE)
    return result.stdout.decode("utf-8")


def has_letter(word):
    return any(c.isalpha() for c in word)


def speller_verdicts(spell, data, text_path):
    """(accepted, word) for every word the speller finds in the text."""
    verdicts = []
    for line in run([spell, data], text_path).splitlines():
        flag, _, word = line.partition("\t")
        if has_letter(word):
            verdicts.append((flag == "1", word))
    return verdicts


def lexicon_verdicts(tag, collection, text_path):
    """(read, word) for every word token of the text; an ending guess (marker "x") reads nothing."""
    verdicts = []
    word, read = None, False
    for line in run([tag, "--collection", collection], text_path).splitlines():
        if line.startswith("\t"):
            read = read or line.split("\t")[-1] != "x"
            continue
        if word is not None:
            verdicts.append((read, word))
        fields = line.split("\t")
        word = fields[1] if len(fields) > 3 and fields[3] == "type 0" and has_letter(fields[1]) else None
        read = False
    if word is not None:
        verdicts.append((read, word))
    return verdicts


def one_edit(word, rng):
    """A form one substitution, deletion, insertion or swap of neighbours away."""
    i = rng.randrange(len(word))
    kind = rng.randrange(4)
    if kind == 0:
        return word[:i] + rng.choice(LETTERS.replace(word[i], "")) + word[i + 1:]
    if kind == 1:
        return word[:i] + word[i + 1:]
    if kind == 2:
        return word[:i] + rng.choice(LETTERS) + word[i:]
    if i == len(word) - 1 or word[i] == word[i + 1]:
        return word[:i] + rng.choice(LETTERS.replace(word[i], "")) + word[i + 1:]
    return word[:i] + word[i + 1] + word[i] + word[i + 2:]


def misspellings(args, accepted_words):
    rng = random.Random(args.seed)
    sources = sorted(w for w in accepted_words if len(w) >= 4 and w.isalpha() and w.islower())
    rng.shuffle(sources)
    candidates = {}
    for word in sources[: args.misspellings]:
        wrong = one_edit(word, rng)
        if wrong not in accepted_words:
            candidates.setdefault(wrong, word)
    with tempfile.NamedTemporaryFile("w", encoding="utf-8", suffix=".txt", delete=False) as f:
        f.write("\n".join(candidates) + "\n")
        path = f.name
    try:
        real = {w for read, w in lexicon_verdicts(args.tag, args.collection, path) if read}
        accepted = {w for ok, w in speller_verdicts(args.spell, args.speller_data, path) if ok}
    finally:
        os.unlink(path)
    tried = [w for w in candidates if w not in real]
    wrongly = sorted(w for w in tried if w in accepted)
    return len(candidates) - len(tried), tried, wrongly, candidates


def share(part, whole):
    return 100.0 * part / whole if whole else 0.0


def top(counter, n):
    return ", ".join(f"{w} {c}" for w, c in counter.most_common(n))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("text", help="UTF-8 text file")
    parser.add_argument("--build", default="build/rel", help="build folder (default build/rel)")
    parser.add_argument("--speller-data", help="data folder of the word list (default BUILD/data/full)")
    parser.add_argument("--collection", help="lexicon collection (default BUILD/data/full/PRSLSL.MPZ)")
    parser.add_argument("--spell", help="veskal-spell-words (default BUILD/tools/check/veskal-spell-words)")
    parser.add_argument("--tag", help="veskal-tag (default BUILD/tools/tag/veskal-tag)")
    parser.add_argument("--top", type=int, default=50, help="most frequent words shown (default 50)")
    parser.add_argument("--misspellings", type=int, default=2000, help="misspellings made (default 2000)")
    parser.add_argument("--seed", type=int, default=34, help="seed of the misspellings")
    args = parser.parse_args()
    args.speller_data = args.speller_data or os.path.join(args.build, "data", "full")
    args.collection = args.collection or os.path.join(args.build, "data", "full", "PRSLSL.MPZ")
    args.spell = args.spell or os.path.join(args.build, "tools", "check", "veskal-spell-words")
    args.tag = args.tag or os.path.join(args.build, "tools", "tag", "veskal-tag")

    spelled = speller_verdicts(args.spell, args.speller_data, args.text)
    flagged = collections.Counter(w for ok, w in spelled if not ok)
    read = lexicon_verdicts(args.tag, args.collection, args.text)
    unread = collections.Counter(w for ok, w in read if not ok)
    print(f"speller word tokens: {len(spelled)}, flagged {sum(flagged.values())} "
          f"({share(sum(flagged.values()), len(spelled)):.2f} %)")
    print(f"lexicon word tokens: {len(read)}, read {len(read) - sum(unread.values())} "
          f"({share(len(read) - sum(unread.values()), len(read)):.2f} %)")
    print(f"most frequent flagged: {top(flagged, args.top)}")
    print(f"most frequent unread: {top(unread, args.top)}")

    real, tried, wrongly, origin = misspellings(args, {w for ok, w in spelled if ok})
    print(f"misspellings: {len(tried)} tried ({real} real words left out), wrongly accepted "
          f"{len(wrongly)} ({share(len(wrongly), len(tried)):.2f} %)")
    if wrongly:
        print("wrongly accepted: " + ", ".join(f"{w} ({origin[w]})" for w in wrongly[: args.top]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
