#!/usr/bin/env python3
"""An agent CLI for the tests of the runner, the start-up wait and the submitter: replays recorded
screens on inputs and journals what it was started with and every byte it read.

Started as the CLI is (any arguments). Puts its terminal in raw mode, writes the script's "start"
screen, then reads its input: each rule whose "match" text is in everything read so far (and that
has not fired yet) writes its "screen" and, with "exit", ends the program with that code.

Environment:
  FAKE_CLI_SCRIPT    JSON file: {"start": text, "exit": code after the start screen, "rules":
                     [{"match": text, "screen": text, "exit": code}], "ignore_term": bool};
                     texts may hold escape sequences
  FAKE_CLI_JOURNAL   file that gets one JSON line with the arguments, folder and environment, then
                     one line per read: {"input": the bytes as latin-1 text}
"""

import json
import os
import signal
import sys
import termios
import tty


def main():
    with open(os.environ["FAKE_CLI_SCRIPT"], encoding="utf-8") as f:
        script = json.load(f)
    journal = open(os.environ["FAKE_CLI_JOURNAL"], "a", encoding="utf-8")

    def note(entry):
        journal.write(json.dumps(entry) + "\n")
        journal.flush()

    note({"argv": sys.argv[1:], "cwd": os.getcwd(), "env": dict(os.environ)})
    if script.get("ignore_term"):
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
    if os.isatty(0):
        tty.setraw(0, termios.TCSANOW)

    def show(text):
        os.write(1, text.encode("utf-8"))

    show(script.get("start", ""))
    if "exit" in script:
        return int(script["exit"])
    rules = list(script.get("rules", []))
    read = b""
    while True:
        try:
            chunk = os.read(0, 65536)
        except OSError:
            return 0
        if not chunk:
            return 0
        note({"input": chunk.decode("latin-1")})
        read += chunk
        text = read.decode("latin-1")
        for rule in list(rules):
            if rule["match"] in text:
                rules.remove(rule)
                show(rule.get("screen", ""))
                if "exit" in rule:
                    return int(rule["exit"])


if __name__ == "__main__":
    sys.exit(main())
