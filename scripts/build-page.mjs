// node scripts/build-page.mjs OUTDIR: writes OUTDIR/index.html and the page's two assets.
import { build } from 'esbuild';
import { copyFileSync, mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const out = process.argv[2];
if (!out) {
  console.error('usage: build-page.mjs OUTDIR');
  process.exit(2);
}
mkdirSync(join(out, 'assets'), { recursive: true });
copyFileSync(join(root, 'index.html'), join(out, 'index.html'));
await build({
  entryPoints: [join(root, 'src/main.js')], bundle: true, format: 'esm', target: 'es2020',
  minify: true, outfile: join(out, 'assets/index-Ck994hmb.js'), logLevel: 'warning',
});
await build({
  entryPoints: [join(root, 'src/style.css')], bundle: true, minify: true,
  outfile: join(out, 'assets/index-HoR__LBL.css'), logLevel: 'warning',
});
