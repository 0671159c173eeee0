#!/usr/bin/env python3
"""A fleet server for the tests of the fleet client: answers the five requests, journals each.

Started as the server executable is (ROOT --addr HOST:PORT [--device D] --host-tools), or with
"--addr 127.0.0.1:0" to pick a free port. Prints "listening on PORT" once it listens.

Environment:
  FLEET_TOKEN            the token it holds (proves it on "/health" with "x-fleet-challenge")
  FAKE_FLEET_JOURNAL     file that gets one JSON line per start and per request
  FAKE_FLEET_STREAM      JSON file: the pieces of each "/task/stream" body, written one by one;
                         a piece {"await_tool_result": true} waits for the next "/tool_result"
  FAKE_FLEET_DISCOVERY   "1": write the token to ~/.quorl/llm/fleet.json (mode 0600)
  FAKE_FLEET_PROVE       "0": never prove the token (a program that took the port)
  FAKE_FLEET_CHATTY      "1": before each "/health" answer write 128 KiB to standard output and
                         as much to standard error (more than a pipe holds unread)
  FAKE_FLEET_HEALTH_STATUS, FAKE_FLEET_TASK_STATUS
                         the status "/health" and "/task/stream" answer with (200)
"""

import hashlib
import hmac
import http.server
import json
import os
import sys
import threading
import time

token = os.environ.get("FLEET_TOKEN", "")
journal_path = os.environ.get("FAKE_FLEET_JOURNAL")
stream_path = os.environ.get("FAKE_FLEET_STREAM")
prove = os.environ.get("FAKE_FLEET_PROVE", "1") != "0"
chatty = os.environ.get("FAKE_FLEET_CHATTY") == "1"
health_status = int(os.environ.get("FAKE_FLEET_HEALTH_STATUS", "200"))
task_status = int(os.environ.get("FAKE_FLEET_TASK_STATUS", "200"))
journal_lock = threading.Lock()
tool_results = threading.Semaphore(0)


def journal(entry):
    if not journal_path:
        return
    with journal_lock, open(journal_path, "a", encoding="utf-8") as out:
        out.write(json.dumps(entry) + "\n")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def note(self, body=None):
        journal({"method": self.command, "path": self.path,
                 "token": self.headers.get("x-fleet-token"),
                 "challenge": self.headers.get("x-fleet-challenge") is not None,
                 "contentType": self.headers.get("content-type"),
                 "body": body})

    def do_GET(self):
        self.note()
        if self.path != "/health":
            self.send_response(404)
            self.send_header("content-length", "0")
            self.end_headers()
            return
        if chatty:
            for stream in (sys.stdout, sys.stderr):
                stream.write(("chatter " * 1024 + "\n") * 16)
                stream.flush()
        self.send_response(health_status)
        challenge = self.headers.get("x-fleet-challenge")
        if challenge and token and prove:
            proof = hmac.new(token.encode(), challenge.encode(), hashlib.sha256).hexdigest()
            self.send_header("x-fleet-proof", proof)
        self.send_header("content-length", "2")
        self.end_headers()
        self.wfile.write(b"ok")

    def do_POST(self):
        length = int(self.headers.get("content-length", "0"))
        body = json.loads(self.rfile.read(length) or b"null")
        self.note(body)
        if self.path == "/tool_result":
            tool_results.release()
        if self.path != "/task/stream":
            self.send_response(200)
            self.send_header("content-length", "2")
            self.end_headers()
            self.wfile.write(b"{}")
            return
        pieces = []
        if stream_path:
            with open(stream_path, encoding="utf-8") as spec:
                pieces = json.load(spec)
        if task_status != 200:
            self.send_response(task_status)
            self.send_header("content-length", "5")
            self.end_headers()
            self.wfile.write(b"error")
            return
        self.send_response(200)
        self.send_header("content-type", "text/event-stream")
        self.send_header("connection", "close")
        self.end_headers()
        try:
            for piece in pieces:
                if isinstance(piece, dict) and piece.get("await_tool_result"):
                    tool_results.acquire(timeout=20)
                    continue
                self.wfile.write(piece.encode("utf-8") if isinstance(piece, str)
                                 else bytes(piece["bytes"]))
                self.wfile.flush()
                time.sleep(0.02)
        except (BrokenPipeError, ConnectionResetError):
            journal({"event": "stream cut by the client"})
        self.close_connection = True


def main():
    args = sys.argv[1:]
    address = args[args.index("--addr") + 1] if "--addr" in args else "127.0.0.1:0"
    host, port = address.rsplit(":", 1)
    server = http.server.ThreadingHTTPServer((host, int(port)), Handler)
    journal({"event": "started", "argv": args, "agent": os.environ.get("FLEET_AGENT"),
             "think": os.environ.get("FLEET_THINK"), "hasToken": bool(token),
             "cwd": os.getcwd()})
    if os.environ.get("FAKE_FLEET_DISCOVERY") == "1":
        folder = os.path.join(os.environ["HOME"], ".quorl", "llm")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "fleet.json")
        descriptor = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        with os.fdopen(descriptor, "w") as out:
            json.dump({"token": token, "port": server.server_address[1]}, out)
    print("listening on %d" % server.server_address[1], flush=True)
    print("serving on the loopback only", file=sys.stderr, flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
