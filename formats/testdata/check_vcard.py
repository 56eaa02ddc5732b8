#!/usr/bin/python3
"""A strict check of a vCard 4.0 file, with python's standard library and vobject:
CRLF line ends, lines of at most 75 octets, UTF-8, folding, the content-line
grammar, BEGIN/VERSION first/END. Prints the number of cards; exits 1 on a fault."""
import re
import sys

NAME = re.compile(r'^(?:[A-Za-z0-9-]+\.)?[A-Za-z0-9-]+(?:;[A-Za-z0-9-]+=(?:"[^"]*"|[^";:]*)(?:,(?:"[^"]*"|[^";:]*))*)*:')


def fail(msg):
    print("check_vcard: " + msg)
    sys.exit(1)


data = open(sys.argv[1], "rb").read()
if data and not data.endswith(b"\r\n"):
    fail("the file does not end with CRLF")
raw_lines = data.split(b"\r\n")[:-1] if data else []
for n, line in enumerate(raw_lines, 1):
    if b"\r" in line or b"\n" in line:
        fail("line %d: a bare CR or LF" % n)
    if len(line) > 75:
        fail("line %d: %d octets" % (n, len(line)))
    try:
        line.decode("utf-8")
    except UnicodeDecodeError:
        fail("line %d: not UTF-8" % n)
# Unfold: a line starting with a blank continues the one before; the octets
# of each physical line must also be whole UTF-8 characters.
logical = []
for line in raw_lines:
    text = line.decode("utf-8")
    if text.startswith(" ") or text.startswith("\t"):
        if not logical:
            fail("a continuation line first")
        logical[-1] += text[1:]
    else:
        logical.append(text)
cards = 0
state = "out"
for n, line in enumerate(logical, 1):
    if not NAME.match(line):
        fail("logical line %d is not a content line: %r" % (n, line))
    upper = line.upper()
    if state == "out":
        if upper != "BEGIN:VCARD":
            fail("logical line %d outside a card" % n)
        state = "begin"
    elif state == "begin":
        if upper != "VERSION:4.0":
            fail("logical line %d: VERSION:4.0 must follow BEGIN" % n)
        state = "in"
        seen_fn = False
    else:
        if upper.startswith("FN:") or upper.startswith("FN;"):
            seen_fn = True
        if upper == "END:VCARD":
            if not seen_fn:
                fail("a card without FN")
            cards += 1
            state = "out"
        elif upper.startswith("BEGIN:") or upper.startswith("VERSION:"):
            fail("logical line %d: %s inside a card" % (n, line))
if state != "out":
    fail("the last card has no END")
# An independent reader too: Debian's python3-vobject.
import vobject  # noqa: E402

parsed = list(vobject.readComponents(data.decode("utf-8"), validate=True))
if len(parsed) != cards:
    fail("vobject reads %d cards, not %d" % (len(parsed), cards))
print(cards)
