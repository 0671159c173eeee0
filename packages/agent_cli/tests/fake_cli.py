#!/usr/bin/env python3
"""An agent CLI for the tests of the runner, the start-up wait and the submitter: replays recorded
screens on inputs and journals what it was started with and every byte it read.

Started as the CLI is (any arguments). Puts its terminal in raw mode, writes the script's "start"
screen, then reads its input: each rule whose "match" text is in everything read so far (and that
has not fired yet; with "nth", holds it n times) writes its "screen" and, with "exit", ends the
program with that code. A rule with "each" fires on every read that holds its match; one with
"after" once its match follows the last occurrence of that text.

Environment:
  FAKE_CLI_SCRIPT    JSON file: {"start": text, "exit": code after the start screen, "rules":
                     [{"match": text, "nth": n, "each": bool, "after": text, "screen": text, "exit": code, "transcript": [line],
                     "subagents": {file name: text}}], "ignore_term": bool}; texts may hold
                     escape sequences. A rule's "transcript" lines (objects are written as
                     JSON) are appended to the session's transcript and its "subagents" files
                     written into the session's sub-agent folder, where the CLI keeps them:
                     under CLAUDE_CONFIG_DIR (else $HOME/.claude), "projects/", the folder's
                     key and the id of --session-id or --resume; "start_transcript" lines are
                     appended at start.
  FAKE_CLI_JOURNAL   file that gets one JSON line with the arguments, folder and environment, then
                     one line per read: {"input": the bytes as latin-1 text}
"""

import json
import os
import signal
import sys
import termios
import tty


def session_paths():
    """The transcript file and the sub-agent folder of the session the CLI was started for."""
    args = sys.argv[1:]
    session = None
    for flag in ("--session-id", "--resume"):
        if flag in args and args.index(flag) + 1 < len(args):
            session = args[args.index(flag) + 1]
    config = os.environ.get("CLAUDE_CONFIG_DIR") or os.path.join(os.environ.get("HOME", ""), ".claude")
    key = "".join(c if (c.isascii() and c.isalnum()) or c == "-" else "-" for c in os.path.realpath(os.getcwd()))
    folder = os.path.join(config, "projects", key)
    return os.path.join(folder, f"{session}.jsonl"), os.path.join(folder, session or "none", "subagents")


def append_transcript(lines):
    transcript, _ = session_paths()
    os.makedirs(os.path.dirname(transcript), exist_ok=True)
    with open(transcript, "a", encoding="utf-8") as f:
        for line in lines:
            f.write((line if isinstance(line, str) else json.dumps(line)) + "\n")


def write_subagents(files):
    _, folder = session_paths()
    os.makedirs(folder, exist_ok=True)
    for name, text in files.items():
        with open(os.path.join(folder, name), "a", encoding="utf-8") as f:
            f.write(text)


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

    if "start_transcript" in script:
        append_transcript(script["start_transcript"])
    show(script.get("start", ""))
    note({"shown": os.getpid()})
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
            if rule.get("each"):
                # Fires on every read that holds the match, and stays.
                if rule["match"] not in chunk.decode("latin-1"):
                    continue
            elif "after" in rule:
                # Fires once the match follows the last occurrence of "after".
                at = text.rfind(rule["after"])
                if at < 0 or rule["match"] not in text[at + len(rule["after"]):]:
                    continue
                rules.remove(rule)
            elif text.count(rule["match"]) < rule.get("nth", 1):
                continue
            else:
                rules.remove(rule)
            if "subagents" in rule:
                write_subagents(rule["subagents"])
            if "transcript" in rule:
                append_transcript(rule["transcript"])
            show(rule.get("screen", ""))
            if "exit" in rule:
                return int(rule["exit"])


if __name__ == "__main__":
    sys.exit(main())
