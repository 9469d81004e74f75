#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_logcard, fuzz_lookup, fuzz_notepick and fuzz_card_reader into
fuzz/corpus/<target>/ from the logcard, forumcard and notepick fixtures, the sample logs
and a few hand-made cases, in the input layout each target reads (see the
comment at the top of each target)."""
import os
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def read(*parts):
    with open(os.path.join(ROOT, *parts), "rb") as f:
        return f.read()


def write(target, name, data):
    d = os.path.join(ROOT, "fuzz", "corpus", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def sized(data):
    return struct.pack("<H", len(data)) + data


def sj(text):
    return text.encode("cp932")


# fuzz_logcard: flags (option count, 8 = keep "#"), options, lists, log.
B, H, D, I, M, N, K, K_EMPTY, W, HELP, BAD, SLASH, EXTRA = range(13)


def text_option(kind, text):
    return bytes([kind, len(text)]) + text


def logcard(name, log, options=b"", count=0, handles=b"", forums=b"", keep=True, utf8_copy=False):
    flags = count | (8 if keep else 0) | (16 if utf8_copy else 0)
    write("fuzz_logcard", name, bytes([flags]) + options + sized(handles) + sized(forums) + log)


fx = ("tests", "fixtures", "logcard")
fh, ff = read(*fx, "handles.txt"), read(*fx, "forums.txt")
for log in ["session", "mail-only", "truncated", "nothing", "subjectless", "lookup"]:
    data = read(*fx, log + ".log")
    logcard(log + "-plain", data)
    logcard(log + "-clean", data, keep=False)
logcard("session-options", read(*fx, "session.log"),
        text_option(W, b"60") + text_option(K, b"A") + text_option(K, b"B") +
        bytes([I, D, HELP | 0x10, BAD | 0x80]), 7)
logcard("subjectless-NM", read(*fx, "subjectless.log"), bytes([N, M]), 2, keep=False)
logcard("lookup-HB", read(*fx, "lookup.log"), bytes([H, B]), 2, fh, ff)
logcard("lookup-HB-clean", read(*fx, "lookup.log"), bytes([H, B, I]), 3, fh, ff, keep=False)
logcard("lookup-missing-list", read(*fx, "lookup.log"), bytes([H | 0xD0]), 1, fh, ff)
logcard("lookup-card-as-list", read(*fx, "lookup.log"), bytes([B | 0xC0]), 1, fh, ff)
eh, ef = read("examples", "handles.txt"), read("examples", "forums.txt")
for log in ["session1", "session2"]:
    data = read("examples", log + ".log")
    logcard(log + "-HBI", data, bytes([H, B, I]), 3, eh, ef)
    logcard(log + "-clean", data, bytes([D, M]), 2, eh, ef, keep=False)
# Mails whose tokens run up to the line end, long lines, lone CRs, Ctrl-Z.
logcard("sender-spill", b"Sender: a b\r\nDate: 93/12/01 10:00\r\nx\r\nSubject: s\r\nbody\r\n#x\r\nOPEN>\r\n")
logcard("hasshinnin", sj("発信人") + b" : ID1 x y 93/01/02 t\r\nSubject s\r\nbody\r\n-more(10%)-\r\nOPEN>\r\n",
        bytes([H]), 1, b"ID1 name\r\n")
logcard("note-long-line", b"Note 1 x (AB\r\n" + b"y" * 300 + b"\r\nTitle: t\r\nz\r\n" + b"w" * 600 +
        b"\r\n<AB>\r\n", keep=False)
# A log and lists converted to UTF-8, and a list Shift JIS cannot write.
logcard("session-utf8-copy", read(*fx, "session.log"), utf8_copy=True)
logcard("lookup-HB-utf8-copy", read(*fx, "lookup.log"), bytes([H, B, I]), 3, fh, ff, keep=False, utf8_copy=True)
logcard("lookup-utf8", read(*fx, "lookup.log").decode("cp932").encode("utf-8"), bytes([H, B]), 2,
        b"\xef\xbb\xbf" + fh.decode("cp932").encode("utf-8"), ff.decode("cp932").encode("utf-8"))
logcard("lookup-no-form", read(*fx, "lookup.log"), bytes([B, H]), 2, fh, "PCOM01 😀\r\n".encode("utf-8"))
logcard("note-lone-cr", b"\x1b[;H\x1b[2JNote 2 3 (C)\r\nReply : 1\r\nTitle: a\r\r\nSubject b\r\rc\r\n"
        b"ID d\r\n\r\rbody\r\r\r\n\x1b[m\r\nNote 5 (D)\r\n\x1a#rest\r\n")

# fuzz_lookup: the whole input is the list.
write("fuzz_lookup", "logcard-handles", fh)
write("fuzz_lookup", "logcard-forums", ff)
write("fuzz_lookup", "example-handles", eh)
write("fuzz_lookup", "example-forums", ef)
write("fuzz_lookup", "duplicates", b"k1 first\r\nk2 x\r\nk1 second\r\n  k1 spaced\r\nk1\r\nk1 last\r\n")
write("fuzz_lookup", "cut-at-character", b"A" * 78 + sj("漢") + b" " + b"B" * 77 + sj("字字") + b"\r\n" +
      b"C" * 79 + b"D value\r\n" + b"E" * 78 + b"\x81\r\n")
write("fuzz_lookup", "odd-bytes", b"a\x00b c\r\nx\ry z\r\r\n\xff\xfe v\n   \n\nlast\x1atail\r\n")
# Lists saved in UTF-8: marked, unmarked, and with characters Shift JIS lacks.
write("fuzz_lookup", "utf8-marked", b"\xef\xbb\xbf" + fh.decode("cp932").encode("utf-8"))
write("fuzz_lookup", "utf8-unmarked", ff.decode("cp932").encode("utf-8"))
write("fuzz_lookup", "utf8-no-form", "A 旅行\r\nB x😀\r\n".encode("utf-8"))
write("fuzz_lookup", "utf8-marked-sjis", b"\xef\xbb\xbfA x\r\n" + sj("B 旅行") + b"\r\n")

# fuzz_notepick: counts byte, argument choices, sized files, last file.
def notepick(name, files, choices):
    head = bytes([(len(files) - 1) | (len(choices) - 1) << 2]) + bytes(choices)
    body = b"".join(sized(f) for f in files[:-1]) + files[-1]
    write("fuzz_notepick", name, head + body)


nx = ("tests", "fixtures", "notepick")
a, b, c = read(*nx, "A.LOG"), read(*nx, "B.LOG"), read(*nx, "C.LOG")
notepick("A", [a], [0])
notepick("ABC", [a, b, c], [0, 1, 2])
notepick("CBA", [a, b, c], [2, 1, 0])
notepick("A-twice-B", [a, b], [0, 1, 0])
notepick("sessions", [read("examples", "session1.log"), read("examples", "session2.log")], [0, 1])
notepick("short-notes", [b"Note 1 (X)\n[ BASENOTE ] 1 2 3\nt\nSize 99\nab", b"Note 1 (X)\r\n[ BASENOTE 0 0 9\r\nt\r\n"
                         b"L 2\r\nxyz\r\nNote -3 ))a)b\n[ BASENOTE\n\n\n"], [0, 1])

# fuzz_card_reader: a flag byte (1: repeated past a block), the card file.
for name in ("session.card", "session-options.card", "truncated.card", "lookup.card"):
    write("fuzz_card_reader", name, b"\x00" + read("tests", "fixtures", "logcard", name))
for name in ("index.cards", "index_options.cards"):
    write("fuzz_card_reader", name, b"\x00" + read("tests", "fixtures", "forumcard", name))
write("fuzz_card_reader", "repeated", b"\x01" + read("tests", "fixtures", "forumcard", "index.cards"))
write("fuzz_card_reader", "broken", b"\x00#S\r\n#Ka\x81\x97" + b"BAS\r\n#S\n#E\n\n#Sx\n#S\r\n#T\xff\x82\r\n#E")
write("fuzz_card_reader", "not-cards", b"\x00hello\r\n#S\r\n#E\r\n")
