#!/usr/bin/env node
// Builds the tab-strip page into <outdir>: index.html, the bundled script module and the style
// sheet, under the asset names that index.html refers to. With --injected, builds the named
// scripts for pages (src/injected/<name>.js) into <outdir>/<name>.js instead, for packing into
// the programs.
//
//   node scripts/build-page.mjs <outdir>
//   node scripts/build-page.mjs --injected <outdir> <name>...
import { copyFile, mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'esbuild';
import { buildInjectedScript, injectedScriptsPlugin } from './injected_scripts.mjs';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const SCRIPT_ASSET = 'assets/index-Ck994hmb.js';
const STYLE_ASSET = 'assets/index-HoR__LBL.css';

async function buildPage(outdir) {
  await mkdir(path.join(outdir, 'assets'), { recursive: true });
  await build({
    entryPoints: [path.join(ROOT, 'src/main.js')],
    outfile: path.join(outdir, SCRIPT_ASSET),
    bundle: true,
    format: 'esm',
    target: 'es2020',
    minify: true,
    sourcemap: false,
    legalComments: 'none',
    logLevel: 'warning',
    plugins: [injectedScriptsPlugin],
  });
  await build({
    entryPoints: [path.join(ROOT, 'src/style.css')],
    outfile: path.join(outdir, STYLE_ASSET),
    bundle: true,
    minify: true,
    logLevel: 'warning',
  });
  await copyFile(path.join(ROOT, 'index.html'), path.join(outdir, 'index.html'));
}

async function buildInjected(outdir, names) {
  await mkdir(outdir, { recursive: true });
  for (const name of names) {
    await writeFile(path.join(outdir, `${name}.js`), await buildInjectedScript(name));
  }
}

const injected = process.argv[2] === '--injected';
const outdir = process.argv[injected ? 3 : 2];
const names = process.argv.slice(4);
if (!outdir || (injected && names.length === 0)) {
  console.error('usage: node scripts/build-page.mjs <outdir> | --injected <outdir> <name>...');
  process.exit(2);
}
(injected ? buildInjected(path.resolve(outdir), names) : buildPage(path.resolve(outdir))).catch((error) => {
  console.error(error instanceof Error ? error.message : error);
  process.exit(1);
});
