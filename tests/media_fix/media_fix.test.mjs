// The tab page initialisation script in headless Chromium: media re-sourcing and the
// last-editable tracker. The script text is built from src/injected/media_fix.js exactly as the
// build packs it into the program.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { buildInjectedScript } from '../../scripts/injected_scripts.mjs';

const CHROMIUM = '/usr/bin/chromium';
const CHROMIUM_FLAGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];
const SKIP = fs.existsSync(CHROMIUM) ? false : `${CHROMIUM} is not installed`;

// Counts the page's fetches that have not settled yet. Its own handlers are attached before
// the caller's, so when the count drops the caller's reaction has already run.
const FETCH_PROBE = `(() => {
  const original = window.fetch;
  window.__pendingFetches = 0;
  window.fetch = function (...args) {
    window.__pendingFetches++;
    const settle = () => { window.__pendingFetches--; };
    const result = original.apply(this, args);
    result.then(settle, settle);
    return result;
  };
})();`;

let script;
let userDataDir;
let context;
let site;
let otherSite;

// Serves pages from a table and media files with a status from a table (200 by default),
// logging every request with its Sec-Fetch-Dest ("empty" for script fetches, "video" or
// "audio" for the media elements' own loading).
function startServer() {
  const pages = new Map();
  const status = new Map();
  const log = [];
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    log.push({ path: url.pathname + url.search, dest: req.headers['sec-fetch-dest'] ?? '' });
    const headers = { 'cache-control': 'no-store' };
    if (pages.has(url.pathname)) {
      res.writeHead(200, { ...headers, 'content-type': 'text/html; charset=utf-8' });
      res.end(pages.get(url.pathname));
    } else if (url.pathname.startsWith('/media/')) {
      const code = status.get(url.pathname) ?? 200;
      res.writeHead(code, { ...headers, 'content-type': 'application/octet-stream' });
      res.end(code === 200 ? `bytes of ${url.pathname}` : '');
    } else {
      res.writeHead(404, headers);
      res.end();
    }
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        server, pages, status, log,
        origin: `http://127.0.0.1:${server.address().port}`,
        scriptFetches: (p) => log.filter((e) => e.dest === 'empty' && e.path === p),
      });
    });
  });
}

async function openPage(pagePath, { installs = 1 } = {}) {
  const page = await context.newPage();
  for (let i = 0; i < installs; i++) await page.addInitScript(script);
  await page.addInitScript(FETCH_PROBE);
  await page.goto(site.origin + pagePath);
  return page;
}

const srcOf = (page, selector) => page.$eval(selector, (e) => e.getAttribute('src'));
const waitForBlob = (page, selector) =>
  page.waitForFunction((s) => (document.querySelector(s).getAttribute('src') || '').startsWith('blob:'),
    selector, { polling: 20 });
const waitForIdle = (page) =>
  page.waitForFunction(() => window.__pendingFetches === 0, null, { polling: 20 });

before(async () => {
  if (SKIP) return;
  script = await buildInjectedScript('media_fix');
  site = await startServer();
  otherSite = await startServer();
  userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'orvane-media-fix-'));
  context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: CHROMIUM, headless: true, args: CHROMIUM_FLAGS,
  });
});

after(async () => {
  await context?.close();
  site?.server.close();
  otherSite?.server.close();
  if (userDataDir) fs.rmSync(userDataDir, { recursive: true, force: true });
});

test('same-origin media files are re-sourced from fetched data, others are left alone', { skip: SKIP }, async () => {
  site.status.set('/media/missing.mp4', 404);
  site.pages.set('/media.html', `<!doctype html><body>
    <video id="upper" src="/media/clip.MP4"></video>
    <video id="query" src="/media/q.mp4?x=1"></video>
    <video id="parent"><source id="child" src="/media/inner.webm"></video>
    <video id="missing" src="/media/missing.mp4"></video>
    <video id="mkv" src="/media/clip.mkv"></video>
    <video id="slash" src="/media/clip.mp4/"></video>
    <audio id="other" src="${otherSite.origin}/media/clip.mp3"></audio>
  </body>`);
  const page = await openPage('/media.html');

  for (const id of ['#upper', '#query', '#child']) await waitForBlob(page, id);
  await page.waitForFunction(() => document.querySelector('#parent').currentSrc.startsWith('blob:'),
    null, { polling: 20 });
  assert.ok(site.scriptFetches('/media/q.mp4?x=1').length > 0, 'fetched with its query');

  await waitForIdle(page);
  assert.ok(site.scriptFetches('/media/missing.mp4').length > 0, 'the 404 file was tried');
  const untouched = [
    ['#missing', '/media/missing.mp4'],
    ['#mkv', '/media/clip.mkv'],
    ['#slash', '/media/clip.mp4/'],
    ['#other', `${otherSite.origin}/media/clip.mp3`],
  ];
  for (const [selector, src] of untouched) assert.equal(await srcOf(page, selector), src, selector);
  assert.deepEqual(site.scriptFetches('/media/clip.mkv'), []);
  assert.deepEqual(site.scriptFetches('/media/clip.mp4/'), []);
  assert.deepEqual(otherSite.log.filter((e) => e.dest === 'empty'), []);

  // A failed file is tried again on its next src change.
  site.status.set('/media/missing.mp4', 200);
  await waitForIdle(page);
  await page.$eval('#missing', (e) => e.setAttribute('src', e.getAttribute('src')));
  await waitForBlob(page, '#missing');
  await page.close();
});

test('an inserted subtree is examined at its media root only, and handled is final', { skip: SKIP }, async () => {
  site.pages.set('/dynamic.html', '<!doctype html><body></body>');
  const page = await openPage('/dynamic.html');
  await page.evaluate(() => {
    const video = document.createElement('video');
    video.id = 'dyn';
    video.setAttribute('src', '/media/dyn.mp4');
    const source = document.createElement('source');
    source.setAttribute('src', '/media/dyn-child.webm');
    video.appendChild(source);
    document.body.appendChild(video);
  });
  await waitForBlob(page, '#dyn');

  await page.$eval('#dyn', (e) => e.setAttribute('src', '/media/dyn-later.mp4'));
  await waitForIdle(page);
  assert.equal(await srcOf(page, '#dyn'), '/media/dyn-later.mp4');
  assert.deepEqual(site.scriptFetches('/media/dyn-later.mp4'), []);
  assert.deepEqual(site.scriptFetches('/media/dyn-child.webm'), []);
  await page.close();
});

test('a second run in the same window changes nothing', { skip: SKIP }, async () => {
  site.pages.set('/twice.html', '<!doctype html><body><video id="v" src="/media/twice.mp4"></video></body>');
  const page = await openPage('/twice.html', { installs: 2 });
  await waitForBlob(page, '#v');
  await waitForIdle(page);
  assert.equal(site.scriptFetches('/media/twice.mp4').length, 1, 'one installation, one fetch');
  assert.equal(await page.evaluate(() => window.__mediaFixInstalled), true);
  await page.close();
});

test('__qjLastEditable follows focus into editable fields only', { skip: SKIP }, async () => {
  site.pages.set('/fields.html', `<!doctype html><body>
    <input id="text"><input id="search" type="SEARCH"><input id="pw" type="password">
    <input id="num" type="number"><button id="btn">go</button>
    <textarea id="area"></textarea><div id="rich" contenteditable="true">x</div>
  </body>`);
  const page = await openPage('/fields.html');
  const lastEditable = () => page.evaluate(() => window.__qjLastEditable && window.__qjLastEditable.id);
  assert.equal(await lastEditable(), null);

  const steps = [
    ['#text', 'text'],
    ['#btn', 'text'],
    ['#pw', 'text'],
    ['#num', 'text'],
    ['#search', 'search'],
    ['#area', 'area'],
    ['#rich', 'rich'],
    ['#btn', 'rich'],
  ];
  for (const [selector, expected] of steps) {
    await page.focus(selector);
    assert.equal(await lastEditable(), expected, `after focusing ${selector}`);
  }
  await page.close();
});

test('a field that has the focus at DOMContentLoaded is remembered', { skip: SKIP }, async () => {
  // The page hides its focus event from the document, so only the DOMContentLoaded check sees it.
  site.pages.set('/early.html', `<!doctype html><head><script>
      window.addEventListener('focusin', (e) => e.stopPropagation(), true);
    </script></head><body><input id="early"><script>
      document.getElementById('early').focus();
    </script></body>`);
  const page = await openPage('/early.html');
  await page.waitForFunction(() => document.readyState !== 'loading');
  assert.equal(await page.evaluate(() => window.__qjLastEditable && window.__qjLastEditable.id), 'early');
  await page.close();
});
