// The page's modules form layers: state and the operations on it below, the tab strip and the
// dialog above. A module that imports one that imports it back (directly or around a longer
// loop) breaks that order, so any cycle among the modules of src/ fails here. esbuild, which
// bundles the page, reads the imports, so this sees exactly what the bundle sees.
import assert from 'node:assert/strict';
import { mkdtemp, readdir, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, test } from 'node:test';
import { build } from 'esbuild';
import { injectedScriptsPlugin } from '../../scripts/injected_scripts.mjs';
import { ROOT } from './harness.js';

// Returns one import cycle among the .js modules of `dir` as a list of file names that starts
// and ends with the same module, or null when there is none.
async function findImportCycle(dir) {
  const names = (await readdir(dir)).filter((name) => name.endsWith('.js')).sort();
  const result = await build({
    entryPoints: names.map((name) => path.join(dir, name)),
    bundle: true,
    write: false,
    metafile: true,
    format: 'esm',
    outdir: path.join(dir, 'out'),
    logLevel: 'silent',
    plugins: [injectedScriptsPlugin],
  });
  const edges = new Map();
  for (const [input, { imports }] of Object.entries(result.metafile.inputs)) {
    edges.set(path.basename(input), imports.filter((entry) => !entry.external).map((entry) => path.basename(entry.path)));
  }
  const done = new Set();
  const trail = [];
  const visit = (name) => {
    const at = trail.indexOf(name);
    if (at >= 0) {
      return [...trail.slice(at), name];
    }
    if (done.has(name)) {
      return null;
    }
    trail.push(name);
    for (const next of edges.get(name) ?? []) {
      const cycle = visit(next);
      if (cycle) {
        return cycle;
      }
    }
    trail.pop();
    done.add(name);
    return null;
  };
  for (const name of names) {
    const cycle = visit(name);
    if (cycle) {
      return cycle;
    }
  }
  return null;
}

const scratch = [];
after(() => Promise.all(scratch.map((dir) => rm(dir, { recursive: true, force: true }))));

test('the modules of src/ import one another without a cycle', async () => {
  assert.equal(await findImportCycle(path.join(ROOT, 'src')), null);
});

test('the check finds a cycle however the imports are written', async () => {
  const cases = [
    { files: { 'a.js': "import { b } from './b.js';\nexport const a = b;\n", 'b.js': 'export const b = 1;\n' }, cycle: null },
    {
      files: {
        'a.js': "import {\n  c,\n} from './c.js';\nexport const a = c;\n",
        'b.js': "export { a as b } from './a.js';\n",
        'c.js': "import './b.js';\nexport const c = 1;\n",
      },
      cycle: ['a.js', 'c.js', 'b.js', 'a.js'],
    },
  ];
  for (const { files, cycle } of cases) {
    const dir = await mkdtemp(path.join(os.tmpdir(), 'orvane-imports-'));
    scratch.push(dir);
    await Promise.all(Object.entries(files).map(([name, text]) => writeFile(path.join(dir, name), text)));
    assert.deepEqual(await findImportCycle(dir), cycle, Object.keys(files).join(' '));
  }
});
