// The TextMate grammar tokenised with VS Code's own engine (vscode-textmate on
// vscode-oniguruma): every example script and test/constructs.zr, each line's tokens and their
// scopes against the fixture test/fixtures/NAME.scopes. With --update the fixtures are
// written anew from what the grammar gives.
const fs = require("fs");
const path = require("path");
const vsctm = require("vscode-textmate");
const oniguruma = require("vscode-oniguruma");

const here = __dirname;
const root = path.resolve(here, "..", "..", "..");
const update = process.argv.includes("--update");

async function grammar() {
  const wasm = fs.readFileSync(path.join(path.dirname(require.resolve("vscode-oniguruma")), "onig.wasm"));
  await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
  const registry = new vsctm.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (text) => new oniguruma.OnigString(text),
    }),
    loadGrammar: async (scopeName) => {
      if (scopeName !== "source.zr") return null;
      const file = path.join(here, "..", "syntaxes", "zr.tmLanguage.json");
      return vsctm.parseRawGrammar(fs.readFileSync(file, "utf8"), file);
    },
  });
  return registry.loadGrammar("source.zr");
}

// Each token of [text] on a line of its own: its text, a tab, its scopes below source.zr.
function tokenise(zr, text) {
  const out = [];
  let stack = vsctm.INITIAL;
  for (const line of text.replace(/\r/g, "").split("\n")) {
    const result = zr.tokenizeLine(line, stack);
    for (const token of result.tokens) {
      const part = line.substring(token.startIndex, token.endIndex);
      const scopes = token.scopes.filter((s) => s !== "source.zr").join(" ");
      if (part.trim() === "" && scopes === "") continue;
      out.push(JSON.stringify(part) + "\t" + scopes);
    }
    out.push("");
    stack = result.ruleStack;
  }
  return out.join("\n");
}

async function main() {
  const zr = await grammar();
  const scripts = fs
    .readdirSync(path.join(root, "examples"))
    .filter((f) => f.endsWith(".zr"))
    .map((f) => path.join(root, "examples", f));
  scripts.push(path.join(here, "constructs.zr"));
  let failed = 0;
  for (const script of scripts) {
    const name = path.basename(script);
    const fixture = path.join(here, "fixtures", name + ".scopes");
    const got = tokenise(zr, fs.readFileSync(script, "latin1"));
    if (update) {
      fs.mkdirSync(path.dirname(fixture), { recursive: true });
      fs.writeFileSync(fixture, got);
      console.log("wrote " + path.relative(root, fixture));
      continue;
    }
    const want = fs.existsSync(fixture) ? fs.readFileSync(fixture, "utf8") : "";
    if (got === want) {
      console.log("ok " + name);
      continue;
    }
    failed++;
    const a = want.split("\n");
    const b = got.split("\n");
    for (let i = 0; i < Math.max(a.length, b.length); i++) {
      if (a[i] !== b[i]) {
        console.log(`FAIL ${name}: token line ${i + 1}\n  expected: ${a[i]}\n  got:      ${b[i]}`);
        break;
      }
    }
  }
  console.log(`grammar: ${scripts.length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
