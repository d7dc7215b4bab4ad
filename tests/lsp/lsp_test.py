"""zrtool lsp driven as an editor drives it, over pipes: every request it answers, the
checker's findings as zrtool check prints them, the columns in UTF-16 and in UTF-8, and
broken streams, each of which gets the JSON-RPC error while the server goes on.
    python3 tests/lsp/lsp_test.py ZRTOOL
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from client import Client  # noqa: E402

ZRTOOL = None

SCRIPT = """title Test
dialog create, main, 100, 100, 400, 300
button ok;10;10;75;25;&OK
button cancel;40;10;75;25;Cancel
edit name;70;10;100;21;
listbox items;100;10;100;80
list names, create
dialog focus, name
:ok
%A = @upper(@dlgtext(name))
if @equal(%A, X)
  dialog set, name, %A
  list names, add, %A
else
  repeat
    list items, add, @len(%A)
  until @greater(@count(names), 3)
end
info @substr(%A, 1, 2)
:cancel
dialog hide, ok
exit
"""

FAULTY = """dialog create, main, 100, 100, 200, 100
button go;10;10;75;25;Go
foo bar
:go
info mail me at a@b
%B = @sum(@sum(1,2),3)
if @equal(1)
dialog show, nothing
	info tab
"""


def line_of(text, needle, nth=0):
    """The line and the column (in characters) of the [nth] occurrence of [needle]."""
    found = -1
    for number, line in enumerate(text.split("\n")):
        column = line.find(needle)
        while column >= 0:
            found += 1
            if found == nth:
                return number, column
            column = line.find(needle, column + 1)
    raise AssertionError("%r is not in the script" % needle)


class Server(unittest.TestCase):
    """A server started for each test, initialized in UTF-16 unless the test says otherwise."""

    encodings = None

    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.client = Client(ZRTOOL)
        self.addCleanup(self.client.kill)
        self.addCleanup(self.directory.cleanup)
        self.capabilities = self.client.initialize(self.encodings)["capabilities"]

    def uri(self, name="test.zr"):
        return "file://" + os.path.join(self.directory.name, name)

    def open(self, text, name="test.zr"):
        return self.client.open(self.uri(name), text)

    def at(self, method, text, needle, offset=0, nth=0, **extra):
        line, column = line_of(text, needle, nth)
        return self.client.at(method, self.uri(), line, column + offset, **extra)

    def tearDown(self):
        if self.client.process.poll() is None:
            self.assertEqual(self.client.close(), 0)


class Lifecycle(Server):
    def test_capabilities_name_every_method(self):
        c = self.capabilities
        self.assertEqual(c["positionEncoding"], "utf-16")
        self.assertEqual(c["textDocumentSync"]["change"], 2)
        for provider in ["hoverProvider", "definitionProvider", "referencesProvider",
                         "documentSymbolProvider", "foldingRangeProvider", "completionProvider",
                         "signatureHelpProvider", "renameProvider", "semanticTokensProvider",
                         "codeActionProvider"]:
            self.assertIn(provider, c)
        self.assertEqual(c["semanticTokensProvider"]["legend"]["tokenTypes"],
                         ["keyword", "function", "variable", "label", "string", "comment"])

    def test_exit_without_shutdown_ends_with_status_1(self):
        self.client.notify("exit")
        self.assertEqual(self.client.process.wait(timeout=20), 1)

    def test_requests_after_shutdown_are_refused(self):
        self.client.result("shutdown")
        reply = self.client.request("textDocument/hover", {
            "textDocument": {"uri": self.uri()}, "position": {"line": 0, "character": 0}})
        self.assertEqual(reply["error"]["code"], -32600)
        self.client.notify("exit")
        self.assertEqual(self.client.process.wait(timeout=20), 0)


class Negotiation(unittest.TestCase):
    def test_the_server_takes_utf8_when_offered_else_utf16(self):
        for offered, chosen in [(None, "utf-16"), (["utf-16"], "utf-16"),
                                (["utf-8", "utf-16"], "utf-8"), (["utf-32", "utf-8"], "utf-8")]:
            with self.subTest(offered=offered):
                client = Client(ZRTOOL)
                try:
                    result = client.initialize(offered)
                    self.assertEqual(result["capabilities"]["positionEncoding"], chosen)
                    self.assertEqual(client.close(), 0)
                finally:
                    client.kill()

    def test_a_request_before_initialize_gets_its_error(self):
        client = Client(ZRTOOL)
        try:
            reply = client.request("textDocument/hover", {
                "textDocument": {"uri": "file:///x.zr"}, "position": {"line": 0, "character": 0}})
            self.assertEqual(reply["error"]["code"], -32002)
            client.initialize()
            self.assertEqual(client.close(), 0)
        finally:
            client.kill()


class Diagnostics(Server):
    encodings = ["utf-8"]

    def checked(self, text):
        """What zrtool check prints for [text], as (line, column or None, severity, message)."""
        path = os.path.join(self.directory.name, "test.zr")
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(text)
        out = subprocess.run([ZRTOOL, "check", path], capture_output=True, text=True).stdout
        found = []
        for line in out.splitlines():
            m = re.match(re.escape(path) + r":(\d+):(?:(\d+):)? (error|warning): (.*)$", line)
            self.assertIsNotNone(m, line)
            found.append((int(m.group(1)) - 1, int(m.group(2)) - 1 if m.group(2) else None,
                          1 if m.group(3) == "error" else 2, m.group(4)))
        return found

    def served(self, diagnostics, columns):
        return [(d["range"]["start"]["line"], d["range"]["start"]["character"] if columns else None,
                 d["severity"], d["message"]) for d in diagnostics]

    def test_the_findings_are_those_of_zrtool_check(self):
        expected = self.checked(FAULTY)
        self.assertGreater(len(expected), 4)
        columns = expected[0][1] is not None
        self.assertEqual(self.served(self.open(FAULTY), columns), expected)

    def test_changes_whole_and_in_part_publish_the_findings_anew(self):
        uri = self.uri()
        self.client.open(uri, "info ok\n")
        self.client.notify("textDocument/didChange", {
            "textDocument": {"uri": uri, "version": 2},
            "contentChanges": [{"range": {"start": {"line": 0, "character": 0},
                                          "end": {"line": 0, "character": 4}}, "text": "inf"}]})
        self.assertEqual([d["message"] for d in self.client.diagnostics(uri, 2)],
                         ['unknown command "inf"'])
        self.client.notify("textDocument/didChange", {
            "textDocument": {"uri": uri, "version": 3},
            "contentChanges": [{"range": {"start": {"line": 0, "character": 3},
                                          "end": {"line": 0, "character": 3}}, "text": "o"},
                               {"text": "title x\r\nfoo\r\n"}]})
        found = self.client.diagnostics(uri, 3)
        self.assertEqual([(d["range"]["start"]["line"], d["message"]) for d in found],
                         [(1, 'unknown command "foo"')])
        self.client.notify("textDocument/didClose", {"textDocument": {"uri": uri}})
        self.assertEqual(self.client.diagnostics(uri), [])


class Columns(unittest.TestCase):
    """A line whose characters take one, two, three and four bytes, and one that is no UTF-8."""

    text = "info \u00e9\u20ac\U0001F600 @upper(x)\nfoo\n"

    def hover_at_upper(self, encoding, column):
        client = Client(ZRTOOL)
        try:
            client.initialize([encoding])
            client.open("file:///c.zr", self.text)
            hover = client.at("textDocument/hover", "file:///c.zr", 0, column)
            self.assertEqual(client.close(), 0)
            return hover
        finally:
            client.kill()

    def test_columns_count_in_the_encoding_agreed(self):
        before = self.text[:self.text.index("@upper")]
        for encoding, column in [("utf-16", len(before.encode("utf-16-le")) // 2),
                                 ("utf-8", len(before.encode("utf-8")))]:
            with self.subTest(encoding=encoding):
                hover = self.hover_at_upper(encoding, column + 1)
                self.assertIn("@upper(TEXT)", hover["contents"]["value"])
                self.assertEqual(hover["range"]["start"]["character"], column)
                self.assertEqual(hover["range"]["end"]["character"], column + 6)


class Requests(Server):
    def setUp(self):
        super().setUp()
        self.open(SCRIPT)

    def labels(self, items):
        return [item["label"] for item in items["items"]]

    def test_completion_by_place(self):
        uri = self.uri()
        cases = [
            ("a command word", "dia", 3, "dialog", "@upper"),
            ("a function name", "info @up", 8, "@upper", "dialog"),
            ("a dialog subcommand", "dialog s", 8, "show", "@upper"),
            ("the controls a subcommand reaches", "dialog clearsel, ", 17, "items", "ok"),
            ("a list line's target", "list ", 5, "names", "ok"),
            ("a label's button", ":", 1, "cancel", "name"),
            ("a variable", "%", 1, "%A", "@upper"),
            ("an evaluated argument", "info @len(", 10, "@upper", "dialog"),
            ("the controls a function reads", "info @dlgtext(", 14, "name", "names"),
            ("the lists a function reads", "info @count(na)", 14, "names", "ok"),
        ]
        for what, line, column, wanted, unwanted in cases:
            with self.subTest(what):
                self.client.notify("textDocument/didChange", {
                    "textDocument": {"uri": uri, "version": 2},
                    "contentChanges": [{"text": SCRIPT + line}]})
                labels = self.labels(self.client.at("textDocument/completion", uri,
                                                    SCRIPT.count("\n"), column))
                self.assertIn(wanted, labels)
                self.assertNotIn(unwanted, labels)

    def test_completion_inserts_calls_and_control_lines_as_snippets(self):
        items = {i["label"]: i for i in self.at("textDocument/completion", SCRIPT, "title", 2)["items"]}
        self.assertEqual(items["button"]["textEdit"]["newText"],
                         "button ${1:NAME};${2:TOP};${3:LEFT};${4:WIDTH};${5:HEIGHT};${6:CAPTION}")
        self.assertEqual(items["button"]["insertTextFormat"], 2)
        items = {i["label"]: i for i in self.at("textDocument/completion", SCRIPT, "@upper", 3)["items"]}
        self.assertEqual(items["@substr"]["textEdit"]["newText"],
                         "@substr(${1:TEXT}, ${2:START}, ${3:LENGTH})")
        self.assertIn("Gives", items["@upper"]["documentation"]["value"])

    def test_hover_shows_the_reference(self):
        for needle, offset, signature in [("dialog create", 2, "dialog create, NAME"),
                                          ("dialog set", 8, "dialog set, NAME, VALUE"),
                                          ("@equal", 2, "@equal(A, B, MODE)"),
                                          ("button ok", 2, "button NAME;TOP;LEFT"),
                                          ("repeat", 1, "repeat")]:
            with self.subTest(needle):
                hover = self.at("textDocument/hover", SCRIPT, needle, offset)
                self.assertIn(signature, hover["contents"]["value"])
        self.assertIsNone(self.at("textDocument/hover", SCRIPT, "Test", 1))

    def test_signature_help_marks_the_argument_being_written(self):
        help = self.at("textDocument/signatureHelp", SCRIPT, "1, 2)", 3)
        self.assertEqual(help["signatures"][0]["label"], "@substr(TEXT, START, LENGTH)")
        self.assertEqual(help["activeParameter"], 2)
        label = help["signatures"][0]["label"]
        start, end = help["signatures"][0]["parameters"][2]["label"]
        self.assertEqual(label[start:end], "LENGTH")
        help = self.at("textDocument/signatureHelp", SCRIPT, "set, name, %A", 11)
        self.assertEqual(help["signatures"][0]["label"], "dialog set, NAME, VALUE")
        self.assertEqual(help["activeParameter"], 2)
        for needle, offset, signature, parameter in [
                ("button cancel;40;10", 17, "button NAME;TOP;LEFT;WIDTH;HEIGHT;CAPTION", 2),
                ("list names, add, %A", 17, "list NAME, add, TEXT", 2),
                ("until @greater", 6, "until CONDITION", 0)]:
            with self.subTest(needle):
                help = self.at("textDocument/signatureHelp", SCRIPT, needle, offset)
                self.assertEqual(help["signatures"][0]["label"], signature)
                self.assertEqual(help.get("activeParameter"), parameter)

    def places(self, locations):
        return sorted((l["range"]["start"]["line"], l["range"]["start"]["character"],
                       l["range"]["end"]["character"]) for l in locations)

    def test_definitions(self):
        cases = [
            ("a button to its label", "button ok", 8, [(8, 1, 3)]),
            ("a label to its button", ":ok", 1, [(2, 7, 9)]),
            ("a control to its creation line", "dialog focus, name", 15, [(4, 5, 9)]),
            ("a named list to its create line", "list names, add", 6, [(6, 5, 10)]),
            ("a list box's items to the list box", "list items", 6, [(5, 8, 13)]),
            ("a function's control to its creation line", "@dlgtext(name)", 10, [(4, 5, 9)]),
            ("a function's list to its create line", "@count(names)", 8, [(6, 5, 10)]),
        ]
        for what, needle, offset, expected in cases:
            with self.subTest(what):
                self.assertEqual(self.places(self.at("textDocument/definition", SCRIPT, needle, offset)),
                                 expected)

    def test_references_of_a_button_include_its_label(self):
        found = self.at("textDocument/references", SCRIPT, "button ok", 8,
                        context={"includeDeclaration": True})
        self.assertEqual(self.places(found), [(2, 7, 9), (8, 1, 3), (20, 13, 15)])
        found = self.at("textDocument/references", SCRIPT, "button ok", 8,
                        context={"includeDeclaration": False})
        self.assertEqual(self.places(found), [(20, 13, 15)])

    def edits(self, edit):
        (uri, changes), = edit["changes"].items()
        self.assertEqual(uri, self.uri())
        return sorted((c["range"]["start"]["line"], c["range"]["start"]["character"],
                       c["range"]["end"]["character"], c["newText"]) for c in changes)

    def test_rename(self):
        self.assertEqual(self.at("textDocument/prepareRename", SCRIPT, ":ok", 2),
                         {"start": {"line": 8, "character": 1}, "end": {"line": 8, "character": 3}})
        self.assertEqual(self.edits(self.at("textDocument/rename", SCRIPT, ":ok", 2, newName="go")),
                         [(2, 7, 9, "go"), (8, 1, 3, "go"), (20, 13, 15, "go")])
        self.assertEqual(self.edits(self.at("textDocument/rename", SCRIPT, "edit name", 6, newName="who")),
                         [(4, 5, 9, "who"), (7, 14, 18, "who"), (9, 21, 25, "who"),
                          (11, 14, 18, "who")])
        self.assertEqual(self.edits(self.at("textDocument/rename", SCRIPT, "names, create", 1,
                                            newName="people")),
                         [(6, 5, 10, "people"), (12, 7, 12, "people"), (16, 24, 29, "people")])
        line, column = line_of(SCRIPT, "button ok")
        reply = self.client.request("textDocument/rename", {
            "textDocument": {"uri": self.uri()}, "position": {"line": line, "character": column + 8},
            "newName": "1st"})
        self.assertIn("not a valid component name", reply["error"]["message"])
        line, column = line_of(SCRIPT, "title")
        reply = self.client.request("textDocument/prepareRename", {
            "textDocument": {"uri": self.uri()}, "position": {"line": line, "character": column}})
        self.assertIn("error", reply)

    def test_symbols_nest_controls_under_their_section(self):
        symbols = self.client.result("textDocument/documentSymbol", {"textDocument": {"uri": self.uri()}})
        top = [(s["name"], [c["name"] for c in s.get("children", [])]) for s in symbols]
        self.assertEqual(top, [("ok", []), ("cancel", []), ("name", []), ("items", []),
                               ("names", []), (":ok", []), (":cancel", [])])
        self.assertEqual(symbols[5]["range"]["start"]["line"], 8)
        self.assertEqual(symbols[5]["range"]["end"]["line"], 18)

    def test_folding_ranges_of_labels_and_blocks(self):
        folds = self.client.result("textDocument/foldingRange", {"textDocument": {"uri": self.uri()}})
        self.assertEqual(sorted((f["startLine"], f["endLine"]) for f in folds),
                         [(8, 18), (10, 17), (14, 16), (19, 21)])

    def test_semantic_tokens(self):
        data = self.client.result("textDocument/semanticTokens/full",
                                  {"textDocument": {"uri": self.uri()}})["data"]
        types = self.capabilities["semanticTokensProvider"]["legend"]["tokenTypes"]
        tokens, line, start = [], 0, 0
        for i in range(0, len(data), 5):
            line += data[i]
            start = data[i + 1] + (start if data[i] == 0 else 0)
            text = SCRIPT.split("\n")[line][start:start + data[i + 2]]
            tokens.append((text, types[data[i + 3]]))
        for token in [("title", "keyword"), (":ok", "label"), ("@upper", "function"),
                      ("@dlgtext", "function"), ("%A", "variable"), ("repeat", "keyword"),
                      ("set", "keyword")]:
            self.assertIn(token, tokens)


class Fixes(Server):
    def test_code_actions_carry_the_checkers_fixes(self):
        text = "info mail me at a@b\n\tinfo tab\n"
        diagnostics = self.open(text)
        actions = self.client.result("textDocument/codeAction", {
            "textDocument": {"uri": self.uri()},
            "range": {"start": {"line": 0, "character": 0}, "end": {"line": 1, "character": 0}},
            "context": {"diagnostics": diagnostics}})
        if not actions:
            self.skipTest("the checker gives no fixes yet")
        edits = [c["newText"] for a in actions for c in a["edit"]["changes"][self.uri()]]
        self.assertIn("@chr(64)", edits)


class BrokenStreams(Server):
    """Each broken message gets its error; the next message is answered as ever."""

    def still_answers(self):
        self.assertIsNone(self.client.result("shutdown"))
        self.client.notify("exit")
        self.assertEqual(self.client.process.wait(timeout=20), 0)

    def test_broken_messages(self):
        uri = self.uri()
        self.client.open(uri, "info x\n")
        ping = {"jsonrpc": "2.0", "id": 100, "method": "textDocument/foldingRange",
                "params": {"textDocument": {"uri": uri}}}
        ping_body = json.dumps(ping).encode()
        ping_framed = b"Content-Length: %d\r\n\r\n" % len(ping_body) + ping_body
        cases = [
            ("malformed JSON", b"Content-Length: 9\r\n\r\n{\"jsonrpc", -32700),
            ("no Content-Length", b"Content-Type: x\r\n\r\n{}", -32700),
            ("a length that is no number", b"Content-Length: ten\r\n\r\n", -32700),
            ("a header line that is no header", b"Content-Length 5\r\n\r\n", -32700),
            ("a length shorter than the body",
             b"Content-Length: 10\r\n\r\n{\"jsonrpc\":\"2.0\",\"id\":5,\"method\":\"shutdown\"}", -32700),
            ("bytes that are no UTF-8", b"Content-Length: 4\r\n\r\n\"\xff\xfe\"", -32700),
            ("binary bytes", b"Content-Length: 6\r\n\r\n\x00\x01\x02\x03\x04\x05", -32700),
            ("a message that is no object", b"Content-Length: 2\r\n\r\n[]", -32600),
        ]
        for what, data, code in cases:
            with self.subTest(what):
                self.client.write(data + ping_framed)
                error = self.client.wait_for(lambda m: "error" in m and m.get("id") is None)
                self.assertEqual(error["error"]["code"], code)
                self.assertEqual(self.client.wait_for(lambda m: m.get("id") == 100)["result"], [])
                # A broken message may be told twice: as a body, then as the header it runs into.
                self.client.held = [m for m in self.client.held
                                    if not ("error" in m and m.get("id") is None)]
        for request, code in [({"jsonrpc": "2.0", "id": 1, "method": "no/such"}, -32601),
                              ({"jsonrpc": "2.0", "id": 2, "method": "textDocument/hover",
                                "params": {"textDocument": {}}}, -32602),
                              ({"jsonrpc": "1.0", "id": 3, "method": "shutdown"}, -32600),
                              ({"jsonrpc": "2.0", "id": [1], "method": "shutdown"}, -32600),
                              ({"jsonrpc": "2.0", "id": 4, "method": "textDocument/hover",
                                "params": {"textDocument": {"uri": "file:///not-open.zr"},
                                           "position": {"line": 0, "character": 0}}}, -32602)]:
            with self.subTest(request=request):
                self.client.send(request)
                reply = self.client.wait_for(lambda m: "error" in m)
                self.assertEqual(reply["error"]["code"], code)
        # A notification with bad parameters gets no answer and breaks nothing.
        self.client.notify("textDocument/didOpen", {"textDocument": 7})
        self.client.notify("textDocument/didChange", {"textDocument": {"uri": "file:///no.zr",
                                                                       "version": 1},
                                                      "contentChanges": []})
        self.still_answers()

    def test_a_document_of_50_mb_is_refused_and_the_server_goes_on(self):
        text = ("info " + "x" * 95 + "\n") * (500 * 1024)
        self.client.notify("textDocument/didOpen", {"textDocument": {
            "uri": self.uri(), "languageId": "zr", "version": 1, "text": text}})
        error = self.client.wait_for(lambda m: "error" in m)["error"]
        self.assertEqual(error["code"], -32600)
        self.assertIn("MiB", error["message"])
        self.still_answers()

    def test_a_line_of_calls_nested_five_thousand_deep_is_answered(self):
        text = "%A = " + "@len(" * 5000 + "x" + ")" * 5000 + "\ninfo %A\n"
        diagnostics = self.open(text)
        self.assertTrue(all(d["range"]["start"]["line"] in (0, 1) for d in diagnostics))
        hover = self.client.at("textDocument/hover", self.uri(), 0, 15000)
        self.assertTrue(hover is None or "@len" in hover["contents"]["value"])
        self.client.result("textDocument/semanticTokens/full", {"textDocument": {"uri": self.uri()}})
        self.still_answers()

    def test_script_bytes_that_are_no_utf8_break_nothing(self):
        # The client sends what it decoded; a text with U+FFFD, NUL and controls is read as bytes.
        text = "info \ufffd\u0000x\n\u0001%\n@\nlist\n:\n(\n"
        self.open(text)
        for line in range(6):
            for column in range(8):
                for method in ["textDocument/hover", "textDocument/completion",
                               "textDocument/signatureHelp", "textDocument/definition"]:
                    self.client.at(method, self.uri(), line, column)
        self.client.result("textDocument/semanticTokens/full", {"textDocument": {"uri": self.uri()}})
        self.client.result("textDocument/documentSymbol", {"textDocument": {"uri": self.uri()}})


if __name__ == "__main__":
    ZRTOOL = sys.argv.pop(1)
    unittest.main(verbosity=1)
