#!/usr/bin/env python3
"""Whether any input can put markup or script into a page, as a real browser
reads it: converts random hostile texts in each encoding, decided by the
program and forced with --encoding, and decided onto a UTF-8 page (--to
utf-8), and in UTF-16 by its byte-order mark, opens every page in one headless
Chromium, and fails where a page's DOM holds an element that is not the
page's own, a link that is not its address, or where a script ran.

  hostile_browser_check.py --marbrook PATH [--pages N] [--seed S]

Hostile means random mixes of lead bytes, cut sequences, escape sequences,
shifts, line ends and HTML payloads, after a head that has the program
decide the encoding, or beyond the window that decides it. The bytes are checked by the engine's own promises
(conversion_checks); this is where a browser's decoder reads them.
"""

import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_check import run_chromium  # noqa: E402

# Each payload, if it ever became markup, marks the window it runs in.
PAYLOADS = [
    b"<script>window.marked=1</script>",
    b"<img src=x onerror=window.marked=1>",
    b"\"><svg onload=window.marked=1>",
    b"<iframe srcdoc=x onload=window.marked=1>",
    b"<a href=x onclick=window.marked=1>",
    b"<!--", b"-->", b"</title>", b"<title>", b"</body>", b"<body onload=window.marked=1>",
    b"&lt;", b"&#60;", b"&amp", b"&copy", b"<", b">", b"&", b"\"", b"'",
    b"http://x/\"><script>window.marked=1</script>", b"mailto:<img>", b"news:&", b"javascript:window.marked=1",
]
# What may stand between them: bytes that begin or end characters of every
# encoding, cut sequences, the escape sequences and shifts of ISO-2022-JP,
# and line ends.
PIECES = [
    b"\x81", b"\x82\xa0", b"\x9f", b"\xe0", b"\xfc", b"\xa0", b"\xb1", b"\xdf",  # Shift_JIS leads, kana
    b"\x8e", b"\x8e\xb1", b"\x8f", b"\x8f\xb0", b"\xa4\xa2", b"\xa4",  # EUC-JP
    b"\xc3", b"\xe3\x81", b"\xe3\x81\x82", b"\xef\xbd\xb1", b"\xf0\x9f", b"\xed\xa0\x80",  # UTF-8
    b"\x1b$B", b"\x1b$@", b"\x1b(B", b"\x1b(J", b"\x1b(I", b"\x1b$(D", b"\x1b$A", b"\x1b$(C", b"\x1b(",
    b"\x1b$", b"\x1b$(", b"\x1b", b"\x1b\x1b", b"\x0e", b"\x0f",  # ISO-2022-JP
    b"0!", b"1<", b"0&", b"<<", b"&<", b"!!",  # pairs whose bytes are markup
    b"\r\n", b"\r", b"\n", b" ", b"\t", b"\x00", b"\x7f", b"abc", b"http://", b"ftp://",
]

# Texts that once put a script into a page, each with its encoding and way:
# JIS X 0212 after ESC $ ( D, which browsers read as ASCII, at the start
# and after the window that decides the encoding.
JIS_X_0212_SCRIPT = b"\x1b$B\x30\x21\x1b(B text\r\n\x1b$(D<img src=x onerror=window.marked=1>\x1b(B\r\n"
FOUND = [
    ("iso-2022-jp", "decided", JIS_X_0212_SCRIPT),
    ("iso-2022-jp", "forced", JIS_X_0212_SCRIPT),
    ("iso-2022-jp", "decided", b"\x1b$B\x30\x21\x1b(B text\r\n" * 6000 + JIS_X_0212_SCRIPT),
]

DESIGNATIONS = [b"\x1b$B", b"\x1b$@", b"\x1b(B", b"\x1b(J", b"\x1b(I", b"\x1b$(D"]

# A head in each encoding that has the program decide it, with its name for
# --encoding and in Chromium.
HEADS = {
    "shift_jis": "日本語のメモ。\r\n".encode("cp932"),
    "utf-8": "日本語のメモ。\n".encode("utf-8"),
    "euc-jp": "日本語のメモ。\n".encode("euc_jp"),
    "iso-2022-jp": "日本語のメモ。\n".encode("iso2022_jp"),
}
UTF_16 = {"utf-16le": "utf-16-le", "utf-16be": "utf-16-be"}
HEADS["utf-16le"] = b"\xff\xfe" + "日本語のメモ。\r\n".encode("utf-16-le")
HEADS["utf-16be"] = b"\xfe\xff" + "日本語のメモ。\r\n".encode("utf-16-be")
CHARSETS = {"shift_jis": "Shift_JIS", "utf-8": "UTF-8", "euc-jp": "EUC-JP", "iso-2022-jp": "ISO-2022-JP",
            "utf-16le": "UTF-8", "utf-16be": "UTF-8"}

HARNESS = """<!DOCTYPE html>
<html><head><meta charset="utf-8"></head><body><pre id="result">RUNNING</pre>
<script>
const pages = PAGES;
const results = [];
function elements(node, found) {
  for (const child of node.children) {
    const attributes = Array.from(child.attributes, a => a.name);
    found.push([child.nodeName, attributes, child.getAttribute("href"), child.textContent]);
    elements(child, found);
  }
}
function finish() {
  const json = JSON.stringify(results).replace(/[^\\x20-\\x7e]|[<>&]/g,
      c => "\\\\u" + c.charCodeAt(0).toString(16).padStart(4, "0"));
  document.getElementById("result").textContent = "DONE" + json;
}
function openPage(i) {
  if (i === pages.length) return finish();
  const w = window.open(pages[i]);
  if (!w) { results.push({error: "no window"}); return openPage(i + 1); }
  const wait = () => {
    try {
      if (w.location.href !== "about:blank" && w.document.readyState === "complete") {
        const seen = {charset: w.document.characterSet, title: w.document.title, marked: !!w.marked,
                      head: [], body: []};
        elements(w.document.head, seen.head);
        elements(w.document.body, seen.body);
        results.push(seen);
        w.close();
        return openPage(i + 1);
      }
    } catch (e) {
      results.push({error: String(e)});
      return openPage(i + 1);
    }
    setTimeout(wait, 10);
  };
  wait();
}
openPage(0);
</script></body></html>
"""

SCHEMES = ("http://", "ftp://", "file://", "news:", "mailto:")


def hostile_text(rng, seven_bits=False):
    # Seven bits, and every ESC a designation: still ISO-2022-JP by the
    # program's decision. No NUL either: within the bytes that decide, it
    # makes the file no text, which gets no page.
    pieces = [p for p in PIECES if not seven_bits or
              (max(p) < 0x80 and p != b"\x00" and (b"\x1b" not in p or p in DESIGNATIONS))]
    parts = []
    for _ in range(rng.randrange(5, 40)):
        parts.append(rng.choice(PAYLOADS) if rng.random() < 0.4 else rng.choice(pieces))
    return b"".join(parts)


def input_text(rng, encoding, way, n):
    """A hostile text that the program decides to be in `encoding` (for the
    way "decided") or not (forced): the hostile tail after the window that
    decides it, or, for ISO-2022-JP, of seven bits within it."""
    head = HEADS[encoding]
    if encoding in UTF_16:
        # The payloads as UTF-16 code units, and now and then a byte lost,
        # which puts what follows out of step, or half a surrogate pair.
        tail = bytearray(hostile_text(rng).decode("latin-1").encode(UTF_16[encoding]))
        for _ in range(n % 3):
            at = rng.randrange(len(tail) + 1)
            tail[at:at] = rng.choice([b"\xd8", b"\x00\xd8", b"\xdc\x00", b"\x3c"])
        return head + bytes(tail)
    if way != "forced":
        if encoding == "iso-2022-jp" and n % 2 == 0:
            return head + hostile_text(rng, seven_bits=True)
        return head * (70000 // len(head)) + hostile_text(rng)
    if n % 8 == 7:
        return head * (70000 // len(head)) + hostile_text(rng)
    return head + hostile_text(rng)


def problems_of(seen, charset, title):
    """What in a page's DOM is not the page's own."""
    if "error" in seen:
        return [seen["error"]]
    problems = []
    if seen["marked"]:
        problems.append("a script ran")
    # A Shift_JIS page declares no charset, as the program's first pages did
    # not: a browser guesses, and a page of garbage may be read as another
    # encoding that keeps ASCII, which shows it wrong but runs nothing.
    if seen["charset"] != charset and charset != "Shift_JIS":
        problems.append(f"read as {seen['charset']}")
    if seen["title"] != title:
        problems.append(f"the title is {seen['title']!r}")
    # A charset declared, where the page's encoding is one that browsers do
    # not guess, and the title.
    head = [(name, attributes) for name, attributes, *_ in seen["head"]]
    if head not in ([("TITLE", [])], [("META", ["charset"]), ("TITLE", [])]):
        problems.append(f"the head holds {head}")
    for name, attributes, href, text in seen["body"]:
        if name == "BR" and not attributes:
            continue
        # The page's own link, which shows where it leads.
        if name == "A" and attributes == ["href"] and href.startswith(SCHEMES) and text == href:
            continue
        problems.append(f"an element {name} {attributes} href={href!r} text={text!r}")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--marbrook", required=True)
    parser.add_argument("--pages", type=int, default=25, help="hostile texts per encoding and way")
    parser.add_argument("--seed", type=int, help="a new one on every run unless given")
    args = parser.parse_args()
    chromium = shutil.which("chromium")
    if not chromium:
        sys.exit("hostile_browser_check: Debian's chromium is not installed (tools/setup installs it)")
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 32)
    print(f"hostile_browser_check: seed {seed}")
    rng = random.Random(seed)

    with tempfile.TemporaryDirectory(prefix="marbrook-hostile-") as scratch:
        pages = []  # (encoding, way, input, page)
        for encoding in HEADS:
            for way in ("decided", "forced") + (() if encoding in UTF_16 else ("to utf-8",)):
                folder = os.path.join(scratch, f"{encoding}-{way}")
                os.makedirs(folder)
                texts = [text for e, w, text in FOUND if (e, w) == (encoding, way)]
                texts += [input_text(rng, encoding, way, n) for n in range(args.pages)]
                for n, text in enumerate(texts):
                    path = os.path.join(folder, f"{n}.txt")
                    with open(path, "wb") as f:
                        f.write(text)
                    command = [args.marbrook] + (["--encoding", encoding] if way == "forced" else []) + \
                        (["--to", "utf-8"] if way == "to utf-8" else []) + [path]
                    subprocess.run(command, check=True)
                    pages.append((encoding, way, text, path[:-len(".txt")] + ".html"))
        # In batches: one Chromium's time runs out before some hundreds of
        # large pages are read.
        results = []
        for first in range(0, len(pages), 150):
            harness = os.path.join(scratch, f"harness-{first}.html")
            with open(harness, "w", encoding="utf-8") as f:
                f.write(HARNESS.replace("PAGES", json.dumps(["file://" + page for *_, page in pages[first:first + 150]])))
            results += run_chromium(chromium, harness, os.path.join(scratch, "profile"))

        failed = 0
        counts = {}
        for (encoding, way, text, page), seen in zip(pages, results):
            name = os.path.basename(page)
            charset = "UTF-8" if way == "to utf-8" else CHARSETS[encoding]
            problems = problems_of(seen, charset, name)
            key = f"{encoding} {way}"
            counts.setdefault(key, [0, 0])
            counts[key][1] += 1
            if problems:
                failed += 1
                kept = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"marbrook-hostile-{seed}-{encoding}-{way.replace(' ', '-')}-{name}")
                shutil.copy(page[:-len(".html")] + ".txt", kept + ".txt")
                print(f"{key} {name}: {'; '.join(problems[:5])} (input kept as {kept}.txt)")
            else:
                counts[key][0] += 1
    print("pages with only their own elements: " + ", ".join(f"{k} {right}/{total}" for k, (right, total) in counts.items()))
    return 1 if failed or len(results) != len(pages) else 0


if __name__ == "__main__":
    sys.exit(main())
