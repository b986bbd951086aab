#!/usr/bin/env python3
"""What a browser shows of a page's title and name: converts a short text in
each encoding with titles given by --title and with files named so that their
page's name is the title, opens every page in one headless Chromium, and fails
where the title does not read as it was typed (or as the page's name), or
where the page's DOM holds an element that is not its own.

  title_browser_check.py --marbrook PATH

The title's markup must stay text ("<", ">" and "&"), and its characters
must show as typed in every page encoding: written in the encoding where the
browser's decoder reads them back, else as references.
"""

import argparse
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_check import run_chromium  # noqa: E402
from hostile_browser_check import HARNESS, problems_of  # noqa: E402

# Each, if it ever became markup, would end the title or mark the window.
TITLES = [
    "A<B> & C</title><b>x",
    "x</TITLE ><script>window.marked=1</script><img src=x onerror=window.marked=1>",
    "R&D&copy &lt;b&gt; &amp; &#60; &#x3c;",
    "〜～ ¥‾−－ 纊≒ ｶﾞﾅ 5€ 😀 é",
    "タブ\tと 改行\r\nと ESC\x1b$B<b>",
]
# Files whose page's name, its title, is made from theirs: the last full
# stop goes, a leading one stays.
NAMES = {
    "R&D&copy.txt": "R&D&copy.html",
    "a<b>&lt;c.txt": "a<b>&lt;c.html",
    "2026.01.05 議事録.txt": "2026.01.05 議事録.html",
    "report.2024.txt": "report.2024.html",
    ".notes": ".notes.html",
    "〜～¥ｶﾅ.txt": "〜～¥ｶﾅ.html",
}
# A text that has the program decide each encoding, and its charset.
TEXTS = {
    "shift_jis": ("日本語のメモ。\r\n".encode("cp932"), "Shift_JIS", []),
    "euc-jp": ("日本語のメモ。\n".encode("euc_jp"), "EUC-JP", []),
    "iso-2022-jp": ("日本語のメモ。\n".encode("iso2022_jp"), "ISO-2022-JP", []),
    "utf-8": ("日本語のメモ。\n".encode("utf-8"), "UTF-8", []),
    "shift_jis to utf-8": ("日本語のメモ。\r\n".encode("cp932"), "UTF-8", ["--to", "utf-8"]),
}


def shown(title):
    """The title as Chromium's document.title gives it: a control character
    as a blank, and blanks collapsed."""
    return " ".join(t for t in re.split(r"[\x00-\x20\x7f]+", title) if t)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--marbrook", required=True)
    args = parser.parse_args()
    chromium = shutil.which("chromium")
    if not chromium:
        sys.exit("title_browser_check: Debian's chromium is not installed (tools/setup installs it)")

    with tempfile.TemporaryDirectory(prefix="marbrook-titles-") as scratch:
        pages = []  # (what, charset, title expected, page)
        for encoding, (text, charset, options) in TEXTS.items():
            folder = os.path.join(scratch, encoding.replace(" ", "-"))
            os.makedirs(folder)
            for n, title in enumerate(TITLES):
                path = os.path.join(folder, f"{n}.txt")
                with open(path, "wb") as f:
                    f.write(text)
                subprocess.run([args.marbrook, *options, "--title", title, path], check=True)
                pages.append((f"{encoding} --title {title!r}", charset, title, path[:-len(".txt")] + ".html"))
            for name, page in NAMES.items():
                path = os.path.join(folder, name)
                with open(path, "wb") as f:
                    f.write(text)
                subprocess.run([args.marbrook, *options, path], check=True)
                pages.append((f"{encoding} {name!r}", charset, page, os.path.join(folder, page)))
        harness = os.path.join(scratch, "harness.html")
        with open(harness, "w", encoding="utf-8") as f:
            f.write(HARNESS.replace("PAGES", json.dumps([pathlib.Path(page).as_uri() for *_, page in pages])))
        results = run_chromium(chromium, harness, os.path.join(scratch, "profile"))

    failed = 0
    for (what, charset, title, page), seen in zip(pages, results):
        problems = problems_of(seen, charset, shown(title))
        if problems:
            failed += 1
            print(f"{what}: {'; '.join(problems)}")
    print(f"titles shown as typed: {len(pages) - failed}/{len(pages)}")
    return 1 if failed or len(results) != len(pages) else 0


if __name__ == "__main__":
    sys.exit(main())
