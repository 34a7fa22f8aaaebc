#!/usr/bin/env node
// Builds the tab-strip page into <outdir>: index.html, the bundled script module and the style
// sheet, under the asset names that index.html refers to.
//
//   node scripts/build-page.mjs <outdir>
import { copyFile, mkdir } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'esbuild';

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

const outdir = process.argv[2];
if (!outdir) {
  console.error('usage: node scripts/build-page.mjs <outdir>');
  process.exit(2);
}
buildPage(path.resolve(outdir)).catch((error) => {
  console.error(error instanceof Error ? error.message : error);
  process.exit(1);
});
