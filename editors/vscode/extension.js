// The zr extension: the language client of zrtool lsp for .zr scripts, and zrtool debug as
// the debug adapter of launch configurations of type "zr".
const vscode = require("vscode");
const { LanguageClient } = require("vscode-languageclient/node");

let client;

// The zrtool the user chose, else the one on the PATH.
function zrtool() {
  return vscode.workspace.getConfiguration("zr").get("zrtool") || "zrtool";
}

function activate(context) {
  client = new LanguageClient(
    "zr",
    "zr language server",
    { command: zrtool(), args: ["lsp"] },
    { documentSelector: [{ language: "zr" }] }
  );
  client.start();

  context.subscriptions.push(
    vscode.debug.registerDebugAdapterDescriptorFactory("zr", {
      createDebugAdapterDescriptor() {
        return new vscode.DebugAdapterExecutable(zrtool(), ["debug"]);
      },
    }),
    vscode.debug.registerDebugConfigurationProvider("zr", {
      // F5 without a launch.json runs the script in the editor, stopping at its first line.
      resolveDebugConfiguration(folder, config) {
        if (!config.type && !config.request && !config.name) {
          const editor = vscode.window.activeTextEditor;
          if (!editor || editor.document.languageId !== "zr") return config;
          return {
            type: "zr",
            request: "launch",
            name: "Run the script",
            program: editor.document.fileName,
            actions: [],
            stopOnEntry: true,
          };
        }
        if (!config.program) {
          vscode.window.showErrorMessage("A zr launch configuration names its script in \"program\".");
          return undefined;
        }
        return config;
      },
    })
  );
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
