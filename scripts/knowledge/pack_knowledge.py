#!/usr/bin/env python3
"""Packs the language guide into the editor's documentation library.

usage: pack_knowledge.py GUIDE_DIR VERSION OUT_DIR

Writes OUT_DIR/knowledge.json, a JSON object of every Markdown file below GUIDE_DIR by its
"/"-separated path relative to GUIDE_DIR (sorted), and OUT_DIR/version with VERSION. Files are
written only when their content changes, so an unchanged guide rebuilds nothing.
"""

import json
import pathlib
import sys


def write_if_changed(path: pathlib.Path, text: str) -> None:
    if path.exists() and path.read_text(encoding="utf-8") == text:
        return
    path.write_text(text, encoding="utf-8")


def main() -> int:
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    guide = pathlib.Path(sys.argv[1])
    version = sys.argv[2]
    out = pathlib.Path(sys.argv[3])
    out.mkdir(parents=True, exist_ok=True)
    documents = {
        path.relative_to(guide).as_posix(): path.read_text(encoding="utf-8")
        for path in sorted(guide.rglob("*.md"))
        if path.is_file()
    }
    write_if_changed(out / "knowledge.json",
                     json.dumps(documents, ensure_ascii=False, sort_keys=True, indent=0) + "\n")
    write_if_changed(out / "version", version + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
