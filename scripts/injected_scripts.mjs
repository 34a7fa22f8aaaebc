// Builds the scripts that are injected into pages (src/injected/). Each one is an ES module whose
// default export is a function; esbuild bundles it with what it imports, and the bundle is
// wrapped into a self-contained script text whose value is that function, with every helper
// local to it, so that nothing of it becomes a global of the page it runs in.
//
//   the text of a function script:  (function () { ...; return f; })()
//   the text of a run script:       the same, called once: (...)();
//
// The page imports the texts as "injected:<name>" (see injectedScriptsPlugin); the shell and the
// application get theirs packed into C++ constants at build time (build-page.mjs --injected).
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'esbuild';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
export const INJECTED_DIR = path.join(ROOT, 'src/injected');

// What each script is when it reaches a page: a function to call, or a script that runs.
export const INJECTED_SCRIPTS = {
  core: 'function',
  dialog: 'run',
  notification: 'run',
  media_fix: 'run',
  insert: 'function',
  ready: 'function',
  report: 'function',
};

// esbuild writes the entry's default export last, as this clause.
const DEFAULT_EXPORT = /\nexport \{\n {2}([A-Za-z_$][\w$]*) as default\n\};\n$/;

export async function buildInjectedScript(name) {
  const kind = Object.hasOwn(INJECTED_SCRIPTS, name) ? INJECTED_SCRIPTS[name] : undefined;
  if (!kind) throw new Error(`no injected script named ${JSON.stringify(name)}`);
  const entry = path.join(INJECTED_DIR, `${name}.js`);
  const result = await build({
    entryPoints: [entry],
    bundle: true,
    write: false,
    format: 'esm',
    target: 'es2020',
    platform: 'browser',
    legalComments: 'none',
    logLevel: 'silent',
    metafile: true,
  });
  const text = result.outputFiles[0].text;
  const exported = DEFAULT_EXPORT.exec(text);
  const exports = result.metafile.outputs[Object.keys(result.metafile.outputs)[0]].exports;
  if (!exported || exports.length !== 1) {
    throw new Error(`src/injected/${name}.js must export one default function and nothing else`);
  }
  const body = text.slice(0, exported.index + 1);
  const script = `(function () {\n'use strict';\n${body}return ${exported[1]};\n})()`;
  return kind === 'run' ? `${script}();\n` : script;
}

// Lets the page import the text of an injected script: import INSERT from 'injected:insert'.
export const injectedScriptsPlugin = {
  name: 'injected-scripts',
  setup(pluginBuild) {
    pluginBuild.onResolve({ filter: /^injected:/ }, (args) => ({ path: args.path.slice('injected:'.length), namespace: 'injected' }));
    pluginBuild.onLoad({ filter: /.*/, namespace: 'injected' }, async (args) => ({
      contents: await buildInjectedScript(args.path),
      loader: 'text',
      watchDirs: [INJECTED_DIR],
    }));
  },
};
