#!/usr/bin/env python3
"""twsnip lsp through its real framing: figures of a session as an editor has it.

    bench/lsp.py TWSNIP LIBRARY_FOLDER [--runs N] [--first-target MS]

Starts `TWSNIP --library LIBRARY_FOLDER lsp`, times initialize + didOpen + the first completion
(start to first answer), then completions for words typed one letter at a time (as an editor
asks while a word grows) and resolves of their first items, and reads the server's resident
memory (VmRSS and its peak VmHWM) at the end. Prints medians, p95 and maxima in milliseconds.
With --first-target, says whether each target was met: the first completion under MS, the
completions' p95 under 20 ms, the resolves' under 5 ms and the resident memory under 150 MB.
Exit status 1 when the server fails or answers with an error.
"""
import json
import os
import subprocess
import sys
import time

WORDS = ["err", "loop", "open", "rec", "msg", "sel", "dim", "log", "save", "sort", "fi", "db"]


def frame(message):
    body = json.dumps(message).encode()
    return b"Content-Length: %d\r\n\r\n" % len(body) + body


class Server:
    def __init__(self, twsnip, folder):
        self.process = subprocess.Popen([twsnip, "--library", folder, "lsp"], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.next_id = 0

    def send(self, message):
        message["jsonrpc"] = "2.0"
        self.process.stdin.write(frame(message))
        self.process.stdin.flush()

    def read(self):
        length = None
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise SystemExit("lsp.py: the server ended")
            if line in (b"\r\n", b"\n"):
                break
            name, _, value = line.decode().partition(":")
            if name.strip().lower() == "content-length":
                length = int(value)
        return json.loads(self.process.stdout.read(length))

    def request(self, method, params):
        self.next_id += 1
        self.send({"id": self.next_id, "method": method, "params": params})
        while True:
            message = self.read()
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise SystemExit("lsp.py: %s failed: %s" % (method, message["error"]))
                return message["result"]

    def memory(self):
        figures = {}
        with open("/proc/%d/status" % self.process.pid) as status:
            for line in status:
                name, _, value = line.partition(":")
                if name in ("VmRSS", "VmHWM"):
                    figures[name] = int(value.split()[0]) / 1024
        return figures


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


def main():
    args = sys.argv[1:]
    if len(args) < 2:
        raise SystemExit(__doc__)
    twsnip, folder = args[0], args[1]
    runs = int(args[args.index("--runs") + 1]) if "--runs" in args else 3
    uri = "file:///bench/Module1.bas"
    text = 'Attribute VB_Name = "Module1"\r\nSub Main()\r\n    \r\nEnd Sub\r\n'

    start = time.perf_counter()
    server = Server(twsnip, folder)
    server.request("initialize", {"capabilities": {"textDocument": {"completion": {
        "completionItem": {"snippetSupport": True}}}}})
    server.send({"method": "initialized", "params": {}})
    server.send({"method": "textDocument/didOpen", "params": {"textDocument": {
        "uri": uri, "languageId": "vb", "version": 1, "text": text}}})
    server.request("textDocument/completion", {"textDocument": {"uri": uri},
                                               "position": {"line": 2, "character": 4}})
    first = (time.perf_counter() - start) * 1000

    completions, resolves = [], []
    version = 1
    for _ in range(runs):
        for word in WORDS:
            for n in range(1, len(word) + 1):
                version += 1
                line = "    " + word[:n]
                server.send({"method": "textDocument/didChange", "params": {
                    "textDocument": {"uri": uri, "version": version},
                    "contentChanges": [{"range": {"start": {"line": 2, "character": 0},
                                                  "end": {"line": 2, "character": 1000}},
                                        "text": line}]}})
                began = time.perf_counter()
                result = server.request("textDocument/completion", {
                    "textDocument": {"uri": uri}, "position": {"line": 2, "character": len(line)}})
                completions.append((time.perf_counter() - began) * 1000)
                if result["items"]:
                    began = time.perf_counter()
                    server.request("completionItem/resolve", result["items"][0])
                    resolves.append((time.perf_counter() - began) * 1000)
    memory = server.memory()
    server.request("shutdown", None)
    server.send({"method": "exit"})
    server.process.wait(timeout=30)

    print("== twsnip lsp on %s" % folder)
    print("  start to the first completion answered: %8.1f ms" % first)
    for name, values in (("completion", completions), ("resolve", resolves)):
        print("  %-10s %4d requests: median %6.1f ms  p95 %6.1f ms  max %6.1f ms" % (
            name, len(values), percentile(values, 50), percentile(values, 95), max(values)))
    print("  resident memory at the end: %.0f MB (peak %.0f MB)" % (memory.get("VmRSS", 0),
                                                                     memory.get("VmHWM", 0)))
    if "--first-target" in args:
        target = float(args[args.index("--first-target") + 1])
        verdict = lambda ok: "met" if ok else "NOT met"
        print("  targets: first completion under %.0f ms: %s; completion p95 under 20 ms: %s; "
              "resolve p95 under 5 ms: %s; memory under 150 MB: %s" % (
                  target, verdict(first < target), verdict(percentile(completions, 95) < 20),
                  verdict(percentile(resolves, 95) < 5), verdict(memory.get("VmRSS", 0) < 150)))


if __name__ == "__main__":
    main()
