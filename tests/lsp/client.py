"""A language server client for the tests: starts the real `zrtool lsp` with pipes, writes
framed JSON-RPC messages (or any bytes) to it and reads what it writes back, with a patience on
every read so that a server that hangs fails the test instead of holding it up.
"""
import json
import os
import queue
import subprocess
import threading
import time

PATIENCE = 20  # seconds a reply may take


class Client:
    def __init__(self, zrtool, *arguments):
        self.process = subprocess.Popen([zrtool, "lsp", *arguments], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.messages = queue.Queue()
        self.next_id = 0
        self.held = []  # messages read while waiting for others
        threading.Thread(target=self._read, daemon=True).start()

    # --- the stream ---

    def _read(self):
        out = self.process.stdout
        while True:
            headers = {}
            while True:
                line = out.readline()
                if not line:
                    self.messages.put(None)
                    return
                line = line.rstrip(b"\r\n")
                if not line:
                    break
                name, _, value = line.decode("ascii").partition(":")
                headers[name.strip().lower()] = value.strip()
            body = out.read(int(headers["content-length"]))
            self.messages.put(json.loads(body.decode("utf-8")))

    def write(self, data):
        self.process.stdin.write(data)
        self.process.stdin.flush()

    def send(self, message):
        body = json.dumps(message).encode("utf-8")
        self.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def receive(self, patience=PATIENCE):
        if self.held:
            return self.held.pop(0)
        try:
            message = self.messages.get(timeout=patience)
        except queue.Empty:
            raise AssertionError("the server wrote nothing for %s s" % patience)
        if message is None:
            raise AssertionError("the server ended its output")
        return message

    def wait_for(self, test, patience=PATIENCE):
        """The first message that passes [test]; the others are kept for later reads."""
        deadline = time.monotonic() + patience
        kept = []
        try:
            for i, message in enumerate(self.held):
                if test(message):
                    del self.held[i]
                    return message
            while True:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError("no such message came within %s s" % patience)
                message = self.receive(left)
                if test(message):
                    return message
                kept.append(message)
        finally:
            self.held.extend(kept)

    # --- JSON-RPC ---

    def request(self, method, params=None):
        """The reply to [method]: its whole message, with "result" or "error"."""
        self.next_id += 1
        number = self.next_id
        message = {"jsonrpc": "2.0", "id": number, "method": method}
        if params is not None:
            message["params"] = params
        self.send(message)
        return self.wait_for(lambda m: m.get("id") == number and "method" not in m)

    def result(self, method, params=None):
        reply = self.request(method, params)
        if "error" in reply:
            raise AssertionError("%s failed: %s" % (method, reply["error"]))
        return reply["result"]

    def notify(self, method, params=None):
        message = {"jsonrpc": "2.0", "method": method}
        if params is not None:
            message["params"] = params
        self.send(message)

    def initialize(self, encodings=None):
        capabilities = {"textDocument": {"completion": {"completionItem": {"snippetSupport": True}}}}
        if encodings is not None:
            capabilities["general"] = {"positionEncodings": encodings}
        result = self.result("initialize", {"processId": os.getpid(), "rootUri": None,
                                            "capabilities": capabilities})
        self.notify("initialized", {})
        return result

    def open(self, uri, text, version=1):
        self.notify("textDocument/didOpen", {"textDocument": {
            "uri": uri, "languageId": "zr", "version": version, "text": text}})
        return self.diagnostics(uri, version)

    def diagnostics(self, uri, version=None):
        message = self.wait_for(lambda m: m.get("method") == "textDocument/publishDiagnostics"
                                and m["params"]["uri"] == uri
                                and (version is None or m["params"].get("version") == version))
        return message["params"]["diagnostics"]

    def at(self, method, uri, line, character, **extra):
        params = {"textDocument": {"uri": uri}, "position": {"line": line, "character": character}}
        params.update(extra)
        return self.result(method, params)

    def close(self):
        """Shuts the server down as an editor does; its exit status."""
        try:
            self.result("shutdown")
            self.notify("exit")
            return self.process.wait(timeout=PATIENCE)
        finally:
            self.kill()

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for stream in (self.process.stdin, self.process.stdout, self.process.stderr):
            try:
                stream.close()
            except OSError:
                pass
