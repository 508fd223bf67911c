#!/usr/bin/env python3
"""How well the compiled Slovenian data know the words of a text.

Reports, for a UTF-8 text file:
  - the share of word tokens the speller flags (veskal-spell-words on the word list of --speller-data),
  - the share of word tokens the lexicon reads (veskal-tag on --collection, normally the full
    profile's PRSLSL.MPZ),
  - the most frequent flagged and unread words, to find the gaps,
  - with --verbs N, the text's verb lemmas by frequency (tokens with a verb reading of the lemma)
    and whether data/slovenian/frames.txt gives each a frame; then its word forms by frequency that
    have no verb reading but end like a verb form (among the --forms most frequent), to find
    verbs the lexicon lacks,
  - for misspellings made from correct words of the text (one edit, the marks of č, š and ž
    dropped, a name written small), the share the speller wrongly accepts and the share of the
    flagged ones whose first suggestion is the word they were made from. A misspelling the
    analyser reads (a lemma of its own, not one induced from word lists) or the hunspell
    dictionary accepts is a real word and is left out (a name written small counts as read
    only where a reading's lemma is written small).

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


def speller_verdicts(spell, data, text_path, suggestions=False):
    """(accepted, word, suggestions) for every word the speller finds in the text."""
    verdicts = []
    command = [spell, "-s", data] if suggestions else [spell, data]
    for line in run(command, text_path).splitlines():
        flag, word, *suggested = line.split("\t")
        if has_letter(word):
            verdicts.append((flag == "1", word, suggested))
    return verdicts


def lexicon_verdicts(tag, collection, text_path, small_lemma=False, analyser_only=False):
    """(read, word) for every word token of the text; an ending guess (marker "x") reads nothing,
    with small_lemma nor does a reading whose lemma begins with a capital, and with
    analyser_only nor does one of a lemma induced from word lists (marked "~")."""
    verdicts = []
    word, read = None, False
    for line in run([tag, "--collection", collection], text_path).splitlines():
        if line.startswith("\t"):
            fields = line.split("\t")
            lemma = fields[1]
            read = read or (fields[-1] != "x" and not (small_lemma and lemma[:1].isupper())
                            and not (analyser_only and lemma.endswith("~")))
            continue
        if word is not None:
            verdicts.append((read, word))
        fields = line.split("\t")
        word = fields[1] if len(fields) > 3 and fields[3] == "type 0" and has_letter(fields[1]) else None
        read = False
    if word is not None:
        verdicts.append((read, word))
    return verdicts


HERE = os.path.dirname(os.path.abspath(__file__))
FRAMES = os.path.join(os.path.dirname(os.path.dirname(HERE)), "data", "slovenian", "frames.txt")
ENTITIES = {"&ccaron;": "č", "&scaron;": "š", "&zcaron;": "ž",
            "&Ccaron;": "Č", "&Scaron;": "Š", "&Zcaron;": "Ž"}
# Endings of finite forms, participles, infinitives and supines; a form without a verb
# reading that ends so is worth a look.
VERB_ENDINGS = ("m", "š", "a", "e", "i", "o", "t", "l", "č")


def framed_verbs(path=FRAMES):
    """Lemmas of the verb frames (POS G), in plain letters."""
    lemmas = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.split()
            if len(fields) >= 2 and not line.startswith("#") and fields[1] == "G":
                lemma = fields[0].replace("_", " ")
                for entity, letter in ENTITIES.items():
                    lemma = lemma.replace(entity, letter)
                lemmas.add(lemma)
    return lemmas


def tagged_tokens(tag, collection, text_path):
    """(word, [(lemma, msd), ...]) for every word token; lemmas without the part of speech and
    the "~" mark of an induced lemma, readings guessed from an ending ("x") left out."""
    tokens = []
    for line in run([tag, "--collection", collection], text_path).splitlines():
        fields = line.split("\t")
        if line.startswith("\t"):
            if tokens and tokens[-1] is not None and fields[-1] != "x":
                tokens[-1][1].append((fields[1].rstrip("~").rsplit("+", 1)[0], fields[2]))
            continue
        ok = len(fields) > 3 and fields[3] == "type 0" and has_letter(fields[1])
        tokens.append((fields[1], []) if ok else None)
    return [t for t in tokens if t is not None]


def verb_report(args):
    tokens = tagged_tokens(args.tag, args.collection, args.text)
    lemmas = collections.Counter()
    for _, readings in tokens:
        lemmas.update({lemma for lemma, msd in readings if msd.startswith("G")})
    framed = framed_verbs()
    ranked = lemmas.most_common(args.verbs)
    with_frame = sum(1 for lemma, _ in ranked if lemma in framed)
    print(f"verb lemmas: {len(lemmas)}; of the {len(ranked)} most frequent, {with_frame} have a frame "
          f"({share(with_frame, len(ranked)):.1f} %)")
    print("without a frame: " + ", ".join(f"{lemma} {n}" for lemma, n in ranked if lemma not in framed))
    forms = collections.Counter(w.lower() for w, _ in tokens)
    verbal = {w.lower() for w, readings in tokens if any(msd.startswith("G") for _, msd in readings)}
    # A form with a reading of a closed class (pronoun, preposition, conjunction, particle,
    # numeral, interjection) is taken for that word.
    closed = {w.lower() for w, readings in tokens if any(msd[:1] in "ZDVLKM" for _, msd in readings)}
    top_forms = [w for w, _ in forms.most_common(args.forms)]
    lacking = [w for w in top_forms
               if w not in verbal and w not in closed and w.endswith(VERB_ENDINGS)]
    print(f"of the {len(top_forms)} most frequent word forms, {len(lacking)} end like a verb form "
          "and have no verb reading: " + ", ".join(f"{w} {forms[w]}" for w in lacking))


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


MARKS = str.maketrans("čšžČŠŽ", "cszCSZ")


def misspelling_sources(kind, accepted_words):
    if kind == "edit":
        return sorted(w for w in accepted_words if len(w) >= 4 and w.isalpha() and w.islower())
    if kind == "marks":
        return sorted(w for w in accepted_words if w.isalpha() and w != w.translate(MARKS))
    return sorted(w for w in accepted_words
                  if len(w) >= 2 and w.isalpha() and w[0].isupper() and w[1:].islower())


def misspell(kind, word, rng):
    if kind == "edit":
        return one_edit(word, rng)
    if kind == "marks":
        return word.translate(MARKS)
    return word.lower()


def hunspell_accepts(words):
    """The words Debian's hunspell-sl accepts (none when hunspell is not installed)."""
    try:
        result = subprocess.run(["hunspell", "-d", "sl_SI", "-l"], input="\n".join(words) + "\n",
                                check=True, capture_output=True, text=True)
    except (OSError, subprocess.CalledProcessError):
        return set()
    return set(words) - set(result.stdout.split())


def names_only(args, words):
    """The words the lexicon reads only as names (every reading's lemma capitalised)."""
    with tempfile.NamedTemporaryFile("w", encoding="utf-8", suffix=".txt", delete=False) as f:
        f.write("\n".join(words) + "\n")
        path = f.name
    try:
        as_names = {w for read, w in lexicon_verdicts(args.tag, args.collection, path) if read}
        as_words = {w for read, w in lexicon_verdicts(args.tag, args.collection, path, True) if read}
    finally:
        os.unlink(path)
    return sorted(as_names - as_words)


def misspellings(args, kind, accepted_words):
    """Misspellings of one kind: (real words left out, tried, wrongly accepted, right first
    suggestions, flagged, origin of each)."""
    rng = random.Random(f"{args.seed}/{kind}")
    sources = misspelling_sources(kind, accepted_words)
    if kind == "name":
        sources = names_only(args, sources)
    rng.shuffle(sources)
    candidates = {}
    for word in sources[: args.misspellings]:
        wrong = misspell(kind, word, rng)
        if wrong not in accepted_words:
            candidates.setdefault(wrong, word)
    with tempfile.NamedTemporaryFile("w", encoding="utf-8", suffix=".txt", delete=False) as f:
        f.write("\n".join(candidates) + "\n")
        path = f.name
    try:
        # Real words by sources of their own: the analyser's readings and the hunspell
        # dictionary, not what the word lists added to the lexicon.
        real = {w for read, w in lexicon_verdicts(args.tag, args.collection, path, kind == "name", True)
                if read}
        real |= hunspell_accepts(candidates)
        verdicts = speller_verdicts(args.spell, args.speller_data, path, suggestions=True)
    finally:
        os.unlink(path)
    accepted = {w for ok, w, _ in verdicts if ok}
    first = {w: s[0] if s else None for ok, w, s in verdicts if not ok}
    tried = [w for w in candidates if w not in real]
    wrongly = sorted(w for w in tried if w in accepted)
    flagged = [w for w in tried if w in first]
    right_first = [w for w in flagged if first[w] == candidates[w]]
    return len(candidates) - len(tried), tried, wrongly, right_first, flagged, candidates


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
    parser.add_argument("--verbs", type=int, metavar="N",
                        help="report only the verbs: frames of the N most frequent verb lemmas and "
                             "forms without a verb reading among the --forms most frequent forms")
    parser.add_argument("--forms", type=int, default=1000, metavar="M",
                        help="word forms searched for missing verbs with --verbs (default 1000)")
    args = parser.parse_args()
    args.speller_data = args.speller_data or os.path.join(args.build, "data", "full")
    args.collection = args.collection or os.path.join(args.build, "data", "full", "PRSLSL.MPZ")
    args.spell = args.spell or os.path.join(args.build, "tools", "check", "veskal-spell-words")
    args.tag = args.tag or os.path.join(args.build, "tools", "tag", "veskal-tag")
    if args.verbs:
        verb_report(args)
        return 0

    spelled = speller_verdicts(args.spell, args.speller_data, args.text)
    flagged = collections.Counter(w for ok, w, _ in spelled if not ok)
    read = lexicon_verdicts(args.tag, args.collection, args.text)
    unread = collections.Counter(w for ok, w in read if not ok)
    print(f"speller word tokens: {len(spelled)}, flagged {sum(flagged.values())} "
          f"({share(sum(flagged.values()), len(spelled)):.2f} %)")
    print(f"lexicon word tokens: {len(read)}, read {len(read) - sum(unread.values())} "
          f"({share(len(read) - sum(unread.values()), len(read)):.2f} %)")
    print(f"most frequent flagged: {top(flagged, args.top)}")
    print(f"most frequent unread: {top(unread, args.top)}")

    accepted_words = {w for ok, w, _ in spelled if ok}
    totals = [0, 0, 0, 0]
    for kind in ("edit", "marks", "name"):
        real, tried, wrongly, right, flagged_ones, origin = misspellings(args, kind, accepted_words)
        print(f"misspellings ({kind}): {len(tried)} tried ({real} real words left out), wrongly "
              f"accepted {len(wrongly)} ({share(len(wrongly), len(tried)):.2f} %), first "
              f"suggestion right for {len(right)} of {len(flagged_ones)} flagged "
              f"({share(len(right), len(flagged_ones)):.1f} %)")
        if wrongly:
            print("  wrongly accepted: " + ", ".join(f"{w} ({origin[w]})" for w in wrongly[: args.top]))
        wrong_first = [w for w in flagged_ones if w not in set(right)]
        if wrong_first:
            print("  first suggestion wrong: " + ", ".join(f"{w} ({origin[w]})" for w in wrong_first[: args.top]))
        for i, n in enumerate((len(tried), len(wrongly), len(right), len(flagged_ones))):
            totals[i] += n
    print(f"misspellings (all): {totals[0]} tried, wrongly accepted {totals[1]} "
          f"({share(totals[1], totals[0]):.2f} %), first suggestion right "
          f"{share(totals[2], totals[3]):.1f} %")
    return 0


if __name__ == "__main__":
    sys.exit(main())
