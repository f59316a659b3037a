"""The README and the pages in docs/ hang together: no page has two headings
with the same anchor (GitHub would number the second, and links to it would
land on the first), and every relative link reaches a file of the repository
and, with a #fragment, a heading of that page.

    python3 tests/docs/test_docs_links.py REPOSITORY [--list]

--list also prints every page's anchors.
"""

import os
import re
import sys
import unittest

REPO = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.getcwd()
LIST = "--list" in sys.argv[2:]

FENCE = re.compile(r"^\s*(```|~~~)")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")
LINK = re.compile(r"!?\[(?:[^\]]*)\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")
HTML_SOURCE = re.compile(r"<(?:img|a)\s[^>]*(?:src|href)=\"([^\"]+)\"")
CODE_SPAN = re.compile(r"`+[^`]*`+")


def pages():
    found = [os.path.join(REPO, "README.md")]
    docs = os.path.join(REPO, "docs")
    found += sorted(os.path.join(docs, name) for name in os.listdir(docs) if name.endswith(".md"))
    return found


def prose_lines(path):
    """(line number, text) of every line outside fenced code blocks."""
    fenced = False
    with open(path, encoding="utf-8") as page:
        for number, line in enumerate(page, 1):
            if FENCE.match(line):
                fenced = not fenced
                continue
            if not fenced:
                yield number, line.rstrip("\n")


def anchor(heading):
    """The anchor GitHub gives a heading's text: links and code marks dropped,
    lower case, every character but letters, digits, '_', '-' and spaces
    dropped, spaces to hyphens."""
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", heading)
    text = text.lower()
    text = "".join(c for c in text if c.isalnum() or c in "_- ")
    return text.replace(" ", "-")


def headings(path):
    """(line number, heading text, anchor) of every heading of a page."""
    result = []
    for number, line in prose_lines(path):
        match = HEADING.match(line)
        if match:
            result.append((number, match.group(2), anchor(match.group(2))))
    return result


def links(path):
    """(line number, target) of every link and picture of a page's prose."""
    for number, line in prose_lines(path):
        line = CODE_SPAN.sub("", line)
        for pattern in (LINK, HTML_SOURCE):
            for match in pattern.finditer(line):
                yield number, match.group(1)


class DocsTest(unittest.TestCase):
    def test_anchor_follows_github(self):
        cases = [
            ("Download and verify", "download-and-verify"),
            ("The X11 screen-saver hack", "the-x11-screen-saver-hack"),
            ("What the benchmark's figures say", "what-the-benchmarks-figures-say"),
            ("`glimmora.scr`: the saver", "glimmorascr-the-saver"),
            ("Keys, snapshots and pictures", "keys-snapshots-and-pictures"),
        ]
        for heading, expected in cases:
            self.assertEqual(anchor(heading), expected, heading)

    def test_no_two_headings_of_a_page_share_an_anchor(self):
        for path in pages():
            seen = {}
            for number, text, slug in headings(path):
                name = os.path.relpath(path, REPO)
                self.assertNotIn(
                    slug, seen, f"{name}:{number}: '{text}' has the anchor #{slug} of line {seen.get(slug)}"
                )
                seen[slug] = number

    def test_every_relative_link_reaches_a_file_and_a_heading(self):
        anchors = {path: {slug for _, _, slug in headings(path)} for path in pages()}
        for path in pages():
            name = os.path.relpath(path, REPO)
            for number, target in links(path):
                if re.match(r"^[a-z][a-z0-9+.-]*:", target):
                    continue
                self.assertFalse(target.startswith("/"), f"{name}:{number}: {target} is not relative")
                file_part, _, fragment = target.partition("#")
                reached = os.path.normpath(os.path.join(os.path.dirname(path), file_part)) if file_part else path
                self.assertTrue(
                    reached.startswith(REPO + os.sep) and os.path.exists(reached),
                    f"{name}:{number}: {target} reaches no file of the repository",
                )
                if fragment:
                    self.assertIn(reached, anchors, f"{name}:{number}: {target} points into a page not checked")
                    self.assertIn(fragment, anchors[reached], f"{name}:{number}: {target}: no such heading")


if __name__ == "__main__":
    if LIST:
        for path in pages():
            print(os.path.relpath(path, REPO))
            for number, text, slug in headings(path):
                print(f"  {number:4}  #{slug}")
    unittest.main(argv=[sys.argv[0]])
