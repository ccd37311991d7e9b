#!/usr/bin/env python3
"""Writes a reproducible flood of game-style ANSI text to standard output.

Room titles, descriptions and exits, combat rounds, channel chatter and
prompts, coloured as the game colours them: one SGR code per escape sequence
(ESC[32m ... ESC[0m, never ESC[1;32m), lines ending in a line feed. The same
seed and size give the same bytes on every machine (a fixed linear
congruential generator, not the language's random module).

    make_flood.py [--bytes N] [--seed S] [--end-marker TEXT]

--end-marker appends one last line with TEXT, for clients that answer it.
"""
import argparse
import sys

WORDS = ("the a an old dark narrow wide stone wooden iron mossy cold damp quiet "
         "hall passage chamber corridor stair door gate wall floor ceiling torch "
         "banner table chair chest barrel rope lantern shadow dust water smell "
         "light wind north south east west above below ancient broken heavy "
         "silent distant faint bright carved worn cracked hangs lies stands leads "
         "opens drips flickers echoes rests covers fills marks from into through "
         "across beside behind under over with of and but where here there").split()
NAMES = "Ada Bram Cyra Doran Elin Fisk Gwen Hale Isla Jory Kael Lund Mira Nils Orla Pell".split()
MONSTERS = ("goblin", "cave rat", "skeleton", "bandit", "wolf", "troll", "giant spider", "orc scout")
VERBS = ("hit", "slash", "bite", "claw", "pierce", "bash", "miss", "graze")
VERBS_S = ("hits", "slashes", "bites", "claws", "pierces", "bashes", "misses", "grazes")
EXITS = ("north", "south", "east", "west", "up", "down", "northeast", "southwest")
CHANNELS = ("ooc", "newbie", "trade", "clan")


class lcg:
    """Numerical Recipes' 32-bit LCG: fixed forever, so the flood is too."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def below(self, n):
        self.state = (1664525 * self.state + 1013904223) & 0xFFFFFFFF
        return (self.state >> 8) % n

    def pick(self, items):
        return items[self.below(len(items))]


def colour(code, text):
    return "\x1b[%dm%s\x1b[0m" % (code, text)


def sentence(rng, words):
    text = " ".join(rng.pick(WORDS) for _ in range(words))
    return text[0].upper() + text[1:] + "."


def room(rng):
    lines = [colour(36, ("The %s %s" % (rng.pick(WORDS), rng.pick(WORDS))).title())]
    text = " ".join(sentence(rng, 6 + rng.below(10)) for _ in range(3 + rng.below(4)))
    line = ""
    for word in text.split():
        if len(line) + len(word) + 1 > 78:
            lines.append(line)
            line = word
        else:
            line = word if not line else line + " " + word
    lines.append(line)
    exits = " ".join(sorted({rng.pick(EXITS) for _ in range(1 + rng.below(4))}))
    lines.append(colour(33, "[Exits: %s]" % exits))
    if rng.below(2):
        lines.append(colour(31, "A %s is here, looking for trouble." % rng.pick(MONSTERS)))
    return lines


def combat(rng):
    monster = rng.pick(MONSTERS)
    lines = []
    for _ in range(2 + rng.below(5)):
        lines.append(colour(32, "You %s the %s. [%d]" % (rng.pick(VERBS), monster, rng.below(60))))
        lines.append(colour(31, "The %s %s you! [%d]" % (monster, rng.pick(VERBS_S), rng.below(40))))
    if rng.below(3) == 0:
        lines.append(colour(33, "The %s is dead! You gain %d experience." % (monster, 10 + rng.below(500))))
    return lines


def chatter(rng):
    return [colour(35, "[%s] %s: %s" % (rng.pick(CHANNELS), rng.pick(NAMES), sentence(rng, 3 + rng.below(12))))]


def prompt(rng):
    return ["<%dhp %dsp %dst> " % (rng.below(500), rng.below(300), rng.below(200)) + colour(34, "[%d%%]" % rng.below(101))]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bytes", type=int, default=20 * 1024 * 1024)
    parser.add_argument("--seed", type=int, default=24)
    parser.add_argument("--end-marker", default="")
    options = parser.parse_args()

    rng = lcg(options.seed)
    kinds = (room, combat, combat, chatter, prompt)
    chunks = []
    size = 0
    while size < options.bytes:
        text = "".join(line + "\n" for line in rng.pick(kinds)(rng))
        chunks.append(text)
        size += len(text)
    flood = "".join(chunks)[:options.bytes]
    flood = flood[:flood.rfind("\n") + 1]  # whole lines only
    if options.end_marker:
        flood += options.end_marker + "\n"
    out = sys.stdout.buffer
    out.write(flood.encode("ascii"))
    out.flush()


if __name__ == "__main__":
    main()
