#!/usr/bin/env python3
"""Whether a real browser shows the pages right: converts pages of real
Japanese prose (tools/make-prose-corpus) with the built program, opens every
page in one headless Chromium, and holds what its DOM shows against the
input: exactly the input's text, half-width katakana widened, one line per
<br>, and every address an <a> whose href is the address.

  browser_check.py --marbrook PATH [--pages N] [--all] [--filter] [--to-utf-8]
  browser_check.py --reference PATH [--pages N]

Only the encodings the converter supports run; --all adds the others, which
are expected to fail until it does. With --reference the pages are the
reference converter's (engine/support/reference_page), in every encoding:
the pages that the program's are held against. With --filter the program
converts each text as a filter, `marbrook -` with the text through a pipe
and its page taken from its standard output, as
`printf ... | marbrook - > page.html` does. With --to-utf-8 every page is
written in UTF-8 (`marbrook --to utf-8`), and must show what the page in the
text's own encoding shows; the texts also come in UTF-16, little and big
endian with their byte-order marks, as Notepad writes them.
"""

import argparse
import html.entities
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
from dataclasses import dataclass

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..")


@dataclass
class Encoding:
    name: str  # as tools/make-prose-corpus names it
    codec: str  # Python's codec, which also writes the extra lines
    line_end: str  # what the extra lines end with
    line_ends: str  # what ends a line when the page is read: a pattern
    supported: bool  # whether the converter supports it yet: only then does the check run by default
    bom: bytes = b""  # before the text
    prose: str = ""  # the corpus's texts it is made of, when not its own name


ENCODINGS = [
    # The prose's lines end with CR LF, the extra lines with LF alone.
    Encoding("shift_jis", "cp932", "\n", r"\r\n|\r|\n", True),
    Encoding("utf-8", "utf-8", "\n", r"\r\n|\r|\n", True),
    Encoding("euc-jp", "euc_jp", "\n", r"\r\n|\r|\n", True),
    Encoding("iso-2022-jp", "iso2022_jp_ext", "\n", r"\r\n|\r|\n", True),
]
UTF_16 = [
    Encoding("utf-16le", "utf-16-le", "\r\n", r"\r\n|\r|\n", True, b"\xff\xfe", "utf-8"),
    Encoding("utf-16be", "utf-16-be", "\r\n", r"\r\n|\r|\n", True, b"\xfe\xff", "utf-8"),
]

# Lines added to every page, so that each shows katakana, escaping and
# every scheme, wherever its prose has none.
EXTRA_LINES = [
    "ｶﾞｷﾞﾊﾟ｡ｰ は ｶﾀｶﾅ ﾃｽﾄ ｱｲｳｴｵ ﾝﾞﾟ｢ｺﾞﾐ｣､･ｦ",
    "比較: 1 < 2 && 3 > 2、詳しくは http://www.example.com/docs?a=1&b=2. をご覧ください。",
    "メール <mailto:info@example.jp> ニュース news:fj.comp.lang ほか ftp://ftp.example.jp/pub/ も",
    "見てhttp://example.org/q。と\"file:///usr/share/doc/\"とｱhttp://a.example/ｲ",
    # Every name of HTML's character references after an "&" in an address,
    # with its ";" and, for the older ones that need none, before "=" and
    # before more letters; and numbers: the link's text must show the
    # address, not the characters.
    "http://example.jp/?" + "".join(f"&{name}" for name in sorted(html.entities.html5)) +
    "".join(f"&{name}=1&{name}x" for name in sorted(html.entities.html5) if not name.endswith(";")) +
    "&#60;&#x3c&#xg&#&lang=ja&copy=1&reg=2&not=3",
]

# Lines for ISO-2022-JP pages alone, as bytes, with the text each must show
# on a page in ISO-2022-JP and on one in UTF-8: JIS X 0212, which no browser
# reads after ESC $ ( D (its pairs are those of its EUC-JP form, 0x8F and two
# bytes, without their high bits), with a blank that the set lacks; and a
# byte that the half-width katakana lack among them. The ISO-2022-JP page
# writes each stray byte where it stands for itself, lest it garble what
# follows; the UTF-8 page shows it as a browser decodes such a byte in a
# set of the standard, U+FFFD.
def jis_x_0212(text):
    pairs = b"".join(bytes(b & 0x7F for b in c.encode("euc_jp")[1:]) if ord(c) > 0x7F else c.encode()
                     for c in text)
    return b"\x1b$(D" + pairs + b"\x1b(B\n"


ISO_2022_JP_LINES = [
    (jis_x_0212("丂丄丅丌丒 鼖"), "丂丄丅丌丒 鼖", "丂丄丅丌丒\ufffd鼖"),
    (b"\x1b(I1a2345\x1b(B\n", "ｱaｲｳｴｵ", "ｱ\ufffdｲｳｴｵ"),
]

HALF_KANA = "".join(chr(c) for c in range(0xFF61, 0xFFA0))
FULL_KANA = ("。「」、・ヲァィゥェォャュョッー"
             "アイウエオカキクケコサシスセソタチツテトナニヌネノ"
             "ハヒフヘホマミムメモヤユヨラリルレロワン゛゜")
WIDEN = str.maketrans(HALF_KANA, FULL_KANA)

# An address: a scheme, then characters from ! to ~ but ", < and >.
ADDRESS = re.compile(r'(?:http://|ftp://|file://|news:|mailto:)[!#-;=?-~]*')

# Opens each page in a window of its own (a frame would take its parent's
# encoding), and writes down what its body shows: the text between <br>s,
# the links, and any other element.
HARNESS = """<!DOCTYPE html>
<html><head><meta charset="utf-8"></head><body><pre id="result">RUNNING</pre>
<script>
const pages = PAGES;
const results = [];
function show(node, seen) {
  for (const child of node.childNodes) {
    if (child.nodeType === Node.TEXT_NODE) {
      seen.line += child.data;
    } else if (child.nodeName === "BR") {
      seen.lines.push(seen.line);
      seen.line = "";
    } else if (child.nodeName === "A") {
      seen.anchors.push([child.getAttribute("href"), child.textContent]);
      seen.line += child.textContent;
    } else {
      seen.others.push(child.nodeName);
      seen.line += child.textContent;
    }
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
  const wait = () => {
    try {
      if (w.location.href !== "about:blank" && w.document.readyState === "complete") {
        const seen = {charset: w.document.characterSet, lines: [], line: "", anchors: [], others: []};
        show(w.document.body, seen);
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
  if (!w) { results.push({error: "no window"}); return openPage(i + 1); }
  wait();
}
openPage(0);
</script></body></html>
"""


def expected_page(text, encoding, utf8_page=False):
    """The lines and the addresses that the page must show for `text`."""
    extra = []
    if encoding.name == "iso-2022-jp":
        for line, shown, shown_in_utf8 in reversed(ISO_2022_JP_LINES):
            text = text[:-len(line)]
            extra.insert(0, shown_in_utf8 if utf8_page else shown)
        text = text.decode(encoding.codec)
    lines = re.split(encoding.line_ends, text)
    if lines and lines[-1] == "":
        lines.pop()
    lines += extra
    addresses = [m.group(0) for line in lines for m in ADDRESS.finditer(line)]
    return [line.translate(WIDEN) for line in lines], addresses


def shown_page(seen):
    """The lines and the addresses that the browser shows."""
    if "error" in seen:
        return None, seen["error"]
    # The parser turns each CR LF into LF, so every line after <body> and
    # after a <br> begins with the page's own line end.
    lines = [line[1:] if line.startswith("\n") else line for line in seen["lines"]]
    problems = []
    if seen["line"].strip("\n"):  # the page's last line ends, and </body> and </html> follow
        problems.append(f"text after the last <br>: {seen['line']!r}")
    if seen["others"]:
        problems.append(f"other elements: {seen['others']}")
    for href, text in seen["anchors"]:
        if href != text:
            problems.append(f"a link whose href {href!r} is not its text {text!r}")
    return (lines, [text for _, text in seen["anchors"]]), "; ".join(problems)


def first_difference(expected, shown):
    for number, (a, b) in enumerate(zip(expected, shown), 1):
        if a != b:
            return f"line {number}: expected {a!r}, shown {b!r}"
    return f"{len(expected)} lines expected, {len(shown)} shown"


def run_chromium(chromium, harness, profile):
    command = [chromium, "--headless=new", "--disable-gpu", f"--user-data-dir={profile}",
               # The harness reads its windows' documents, all file: pages.
               "--allow-file-access-from-files", "--disable-popup-blocking",
               # No network: no name resolves, and nothing is fetched in the background.
               "--host-resolver-rules=MAP * ~NOTFOUND", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", "--disable-default-apps",
               "--disable-extensions", "--no-first-run", "--no-pings", "--disable-breakpad",
               "--virtual-time-budget=1000000", "--dump-dom", "file://" + harness]
    if os.geteuid() == 0:
        command.insert(1, "--no-sandbox")  # Chromium's sandbox refuses to run as root
    run = subprocess.run(command, capture_output=True, timeout=300)
    found = re.search(rb'<pre id="result">DONE(.*?)</pre>', run.stdout)
    if not found:
        sys.exit("browser_check: Chromium gave no result (status %d):\n%s" % (run.returncode, run.stderr.decode(errors="replace")[-3000:]))
    return json.loads(found.group(1))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    converter = parser.add_mutually_exclusive_group(required=True)
    converter.add_argument("--marbrook")
    converter.add_argument("--reference")
    parser.add_argument("--pages", type=int, default=30)
    parser.add_argument("--all", action="store_true", help="also the encodings the converter does not support yet")
    parser.add_argument("--filter", action="store_true", help="convert through a pipe: marbrook - > page")
    parser.add_argument("--to-utf-8", action="store_true", help="pages in UTF-8: marbrook --to utf-8, UTF-16 texts too")
    args = parser.parse_args()
    chromium = shutil.which("chromium")
    if not chromium:
        sys.exit("browser_check: Debian's chromium is not installed (tools/setup installs it)")
    encodings = [e for e in ENCODINGS if e.supported or args.all or args.reference]
    if args.to_utf_8:
        encodings += UTF_16

    with tempfile.TemporaryDirectory(prefix="marbrook-browser-") as scratch:
        corpus = os.path.join(scratch, "corpus")
        subprocess.run([os.path.join(ROOT, "tools", "make-prose-corpus"), corpus, "--prose", str(args.pages),
                        "--hard", "0", "--short", "0"], check=True)
        pages = []  # (encoding, the input's bytes, page)
        for encoding in encodings:
            source_dir = os.path.join(corpus, "prose", encoding.prose or encoding.name)
            out_dir = os.path.join(scratch, encoding.name)
            os.makedirs(out_dir)
            for name in sorted(os.listdir(source_dir)):
                with open(os.path.join(source_dir, name), "rb") as f:
                    text = f.read()
                if encoding.prose:
                    text = encoding.bom + text.decode(encoding.prose).encode(encoding.codec)
                text += "".join(line + encoding.line_end for line in EXTRA_LINES).encode(encoding.codec)
                if encoding.name == "iso-2022-jp":
                    text += b"".join(line for line, *_ in ISO_2022_JP_LINES)
                path = os.path.join(out_dir, name)
                with open(path, "wb") as f:
                    f.write(text)
                page = path[:-len(".txt")] + ".html"
                if args.reference:
                    subprocess.run([args.reference, encoding.name, path, page], check=True)
                elif args.filter:
                    with open(page, "wb") as out:
                        subprocess.run([args.marbrook, "-"], input=text, stdout=out, check=True)
                elif args.to_utf_8:
                    subprocess.run([args.marbrook, "--to", "utf-8", path], check=True)
                else:
                    subprocess.run([args.marbrook, path], check=True)
                pages.append((encoding, text, page))
        harness = os.path.join(scratch, "harness.html")
        with open(harness, "w", encoding="utf-8") as f:
            f.write(HARNESS.replace("PAGES", json.dumps(["file://" + page for _, _, page in pages])))
        results = run_chromium(chromium, harness, os.path.join(scratch, "profile"))

    failed = 0
    right = {e.name: 0 for e in encodings}
    total = {e.name: sum(1 for page in pages if page[0] is e) for e in encodings}
    for (encoding, text, page), seen in zip(pages, results):
        decoded = text if encoding.name == "iso-2022-jp" else text[len(encoding.bom):].decode(encoding.codec)
        expected = expected_page(decoded, encoding, args.to_utf_8)
        shown, problems = shown_page(seen)
        if args.to_utf_8 and seen.get("charset") != "UTF-8":
            problems = "; ".join(p for p in (problems, "not read as UTF-8") if p)
        if shown != expected:
            what = first_difference(expected[0], shown[0]) if shown and shown[0] != expected[0] else \
                f"links expected {expected[1]}, shown {shown[1] if shown else None}"
            problems = "; ".join(p for p in (what, problems) if p)
        if problems:
            failed += 1
            print(f"{encoding.name} {os.path.basename(page)} (read as {seen.get('charset')}): {problems}")
        else:
            right[encoding.name] += 1
    print("shown right: " + ", ".join(f"{name} {right[name]}/{total[name]}" for name in right))
    return 1 if failed or len(results) != len(pages) else 0


if __name__ == "__main__":
    sys.exit(main())
