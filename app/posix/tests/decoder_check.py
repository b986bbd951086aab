#!/usr/bin/env python3
"""Whether a UTF-8 page holds each character as a browser decodes it: every
two-byte Shift_JIS code, every EUC-JP code of two and three bytes, every
pair and byte of the ISO-2022-JP sets the WHATWG Encoding Standard decodes,
and UTF-8's sequences at the bounds of their bytes, with invalid sequences
among them (lone lead bytes, cut pairs, bad escapes, overlong forms),
a line each, converted by the program with --to utf-8 and held against what
headless Chromium's TextDecoder makes of the same bytes. JIS X 0212 after
ESC $ ( D and the half-width katakana between SO and SI, which the standard
has no decoding for, are held against index-jis0212 and the katakana's code
points instead. Half-width katakana are widened on every page.

  decoder_check.py --marbrook PATH
"""

import argparse
import base64
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_check import WIDEN, run_chromium  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..")
NO_LINE_END = [b for b in range(256) if b not in (0x0A, 0x0D)]


def shift_jis_lines():
    lines = []
    for lead in list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD)):
        lines += [bytes([lead, trail]) for trail in NO_LINE_END]
        lines.append(bytes([lead]))  # alone before its line end
    lines += [bytes([b]) for b in range(0x80, 0x100)]
    return lines


def euc_jp_lines():
    lines = [bytes([b1, b2]) for b1 in range(0x80, 0x100) for b2 in NO_LINE_END]
    lines += [bytes([0x8F, b2, b3]) for b2 in range(0xA1, 0xFF) for b3 in range(0xA1, 0xFF)]
    lines += [bytes([0x8F, b2]) for b2 in NO_LINE_END] + [bytes([0x8F, 0xB0, b3]) for b3 in NO_LINE_END]
    lines += [bytes([0x8F]), bytes([0x8F, 0xB0])]
    return lines


def utf8_lines():
    """Every byte after each lead, and each continuation cut short or
    wrong at every place of its sequence: where a browser writes U+FFFD."""
    bounds = [0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0]
    lines = [bytes([b]) for b in range(0x80, 0x100)] + [bytes([b]) + b"x" for b in range(0x80, 0x100)]
    lines += [bytes([lead, b]) for lead in range(0xC0, 0xF8) for b in NO_LINE_END]
    lines += [bytes([lead, second, b]) for lead in range(0xE0, 0xF8) for second in bounds for b in NO_LINE_END]
    lines += [bytes([lead, second, 0x80, b]) for lead in range(0xF0, 0xF8) for second in bounds for b in NO_LINE_END]
    # The half-width katakana and their neighbours, which every page widens.
    lines += [bytes([0xEF, second, b]) for second in (0xBD, 0xBE) for b in range(0x80, 0xC0)]
    return lines


def iso_2022_jp_lines():
    """Lines that Chromium decodes, and lines with what they must show."""
    decoded, known = [], []
    pairs = [bytes([a, b]) for a in range(0x21, 0x7F) for b in range(0x21, 0x7F)]
    decoded += [b"\x1b$B" + p + b"\x1b(B" for p in pairs]
    decoded += [b"\x1b$@" + p + b"\x1b(B" for p in pairs[::7]]
    decoded += [b"\x1b(J" + bytes([b]) + b"\x1b(B" for b in range(0x21, 0x7F)]
    decoded += [b"\x1b(I" + bytes([b]) + b"\x1b(B" for b in range(0x21, 0x80)]
    decoded += [b"\x1b(I" + bytes([b]) + b"\x1b(B" for b in range(0x80, 0x100, 5)]
    # A pair's first byte alone; escapes that are none; a byte no set has.
    decoded += [b"\x1b$B" + bytes([b]) + b"\x1b(B" for b in range(0x21, 0x7F)]
    decoded += [b"\x1b$Bx" + bytes([b]) + b"\x1b(B" for b in range(0x80, 0x100, 3)]
    # (SO and SI shift here, which the standard reads as errors.)
    decoded += [b"\x1b", b"\x1b(", b"\x1b$", b"\x1b(Zab", b"\x1b$Aab", b"\x1bNab", b"a\x80b"]
    jis0212 = {}
    with open(os.path.join(ROOT, "engine", "src", "tables", "index-jis0212.txt"), encoding="utf-8") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                pointer, code = line.split("\t")[:2]
                jis0212[int(pointer)] = chr(int(code, 16))
    for p in pairs:
        shown = jis0212.get((p[0] - 0x21) * 94 + p[1] - 0x21, "\ufffd")
        known.append((b"\x1b$(D" + p + b"\x1b(B", shown))
    for b in range(0x21, 0x60):
        known.append((b"\x0e" + bytes([b]) + b"\x0f", chr(0xFF61 - 0x21 + b)))
    return decoded, known


HARNESS = """<!DOCTYPE html>
<html><head><meta charset="utf-8"></head><body><pre id="result">RUNNING</pre>
<script>
// Each line on its own, by a decoder of its own: Chromium's decoders have
// been seen to carry something from one call or one line to the next.
const texts = TEXTS;
const results = {};
for (const [label, lines] of Object.entries(texts)) {
  results[label] = lines.map(b64 => new TextDecoder(label).decode(Uint8Array.from(atob(b64), c => c.charCodeAt(0))));
}
const json = JSON.stringify(results).replace(/[^\\x20-\\x7e]|[<>&]/g,
    c => "\\\\u" + c.charCodeAt(0).toString(16).padStart(4, "0"));
document.getElementById("result").textContent = "DONE" + json;
</script></body></html>
"""


def page_lines(page):
    """The body's lines of a UTF-8 page, entities read back."""
    text = page.decode("utf-8")
    body = text[text.index("<body>\r\n") + 8:text.rindex("</body>\r\n")]
    lines = body.split("<br>\r\n")
    if lines and lines[-1] == "":
        lines.pop()
    return [l.replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&") for l in lines]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--marbrook", required=True)
    args = parser.parse_args()
    chromium = shutil.which("chromium")
    if not chromium:
        sys.exit("decoder_check: Debian's chromium is not installed (tools/setup installs it)")
    iso_decoded, iso_known = iso_2022_jp_lines()
    # Each encoding's lines, the line end they end with, and its label.
    cases = [
        ("shift_jis", shift_jis_lines(), b"\r\n"),
        ("euc-jp", euc_jp_lines(), b"\n"),
        ("iso-2022-jp", iso_decoded, b"\n"),
        ("utf-8", utf8_lines(), b"\n"),
    ]
    failed = 0
    with tempfile.TemporaryDirectory(prefix="marbrook-decoder-") as scratch:
        texts = {}
        for label, lines, end in cases:
            texts[label] = b"".join(line + end for line in lines)
        harness = os.path.join(scratch, "harness.html")
        with open(harness, "w", encoding="utf-8") as f:
            f.write(HARNESS.replace("TEXTS", json.dumps(
                {label: [base64.b64encode(line).decode() for line in lines] for label, lines, _ in cases})))
        decoded = run_chromium(chromium, harness, os.path.join(scratch, "profile"))
        known_text = b"".join(line + b"\n" for line, _ in iso_known)
        for label, lines, end in cases + [("iso-2022-jp (JIS X 0212, SO/SI)", [l for l, _ in iso_known], b"\n")]:
            name = re.sub(r"\W", "", label)
            path = os.path.join(scratch, name + ".txt")
            with open(path, "wb") as f:
                f.write(known_text if "SO" in label else texts[label])
            encoding = label.split(" ")[0]
            subprocess.run([args.marbrook, "--encoding", encoding, "--to", "utf-8", path], check=True,
                           stderr=subprocess.DEVNULL)
            with open(path[:-4] + ".html", "rb") as f:
                shown = page_lines(f.read())
            if "SO" in label:
                expected = [s.translate(WIDEN) for _, s in iso_known]
            else:
                expected = [line.translate(WIDEN) for line in decoded[label]]
            wrong = [(i, lines[i], e, s) for i, (e, s) in enumerate(zip(expected, shown)) if e != s]
            if len(expected) != len(shown):
                wrong.append((-1, b"", f"{len(expected)} lines", f"{len(shown)} lines"))
            for i, line, e, s in wrong[:10]:
                print(f"{label}: line {i + 1} {line!r}: expected {e!r}, shown {s!r}")
            print(f"{label}: {len(expected) - len(wrong)}/{len(expected)} lines as decoded")
            failed += len(wrong)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
