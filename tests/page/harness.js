// Shared set-up for the page tests: builds the page and the shell's page scripts, serves the page
// on 127.0.0.1, drives Debian's Chromium with playwright-core and gives each test a fresh page
// under the real shell scripts behind a fake host.
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { chromium } from 'playwright-core';
import { build } from 'esbuild';
import { buildInjectedScript, injectedScriptsPlugin } from '../../scripts/injected_scripts.mjs';
import { fakeShellScript } from './fake_shell.js';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const DEFAULT_LOGIN_URL = 'https://kefu.example.com/pelto/login';

const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css' };

// Serves the built page, the page sources under /src/ and extra documents given by path.
function serve(outdir, extraPages) {
  const server = http.createServer(async (request, response) => {
    const { pathname } = new URL(request.url, 'http://127.0.0.1');
    try {
      let body;
      if (Object.hasOwn(extraPages, pathname)) {
        body = extraPages[pathname];
      } else {
        const base = pathname.startsWith('/src/') ? ROOT : outdir;
        const file = path.resolve(base, `.${pathname === '/' ? '/index.html' : pathname}`);
        if (!file.startsWith(base + path.sep)) throw new Error('outside');
        body = await readFile(file);
      }
      response.writeHead(200, { 'content-type': TYPES[path.extname(pathname)] || 'text/html; charset=utf-8' });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Builds the page and starts the server and the browser; call once per test file.
export async function startEnvironment({ extraPages = {} } = {}) {
  const workdir = await mkdtemp(path.join(os.tmpdir(), 'orvane-page-'));
  const outdir = path.join(workdir, 'page');
  await promisify(execFile)(process.execPath, [path.join(ROOT, 'scripts/build-page.mjs'), outdir]);
  const shellScripts = {
    core: await buildInjectedScript('core'),
    dialog: await buildInjectedScript('dialog'),
    notification: await buildInjectedScript('notification'),
  };
  const server = await serve(outdir, extraPages);
  // playwright gives every launch a fresh temporary user-data-dir.
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_ARGS, headless: true });
  return {
    baseUrl: `http://127.0.0.1:${server.address().port}`,
    browser,
    workdir,
    initScript: fakeShellScript(shellScripts),
    async close() {
      await browser.close();
      await new Promise((resolve) => server.close(resolve));
      await rm(workdir, { recursive: true, force: true });
    },
  };
}

const POLL_MS = 20;
const VIEWPORT = { width: 1024, height: 700 };
const WAIT_LIMIT_MS = 5000;

// One page of a fresh browser context, with the fake shell installed before the page's scripts.
export class PageHandle {
  constructor(page, close) {
    this.page = page;
    this.close = close;
    this.errors = [];
    page.on('pageerror', (error) => this.errors.push(error.message));
  }

  timeline() {
    return this.page.evaluate(() => window.__fake.timeline);
  }

  async invokes(cmd, since = 0) {
    const entries = (await this.timeline()).slice(since).filter((entry) => entry.kind === 'invoke');
    return cmd === undefined ? entries : entries.filter((entry) => entry.cmd === cmd).map((entry) => entry.args);
  }

  // Console lines as [level, ...args].
  async lines() {
    return (await this.timeline())
      .filter((entry) => entry.kind === 'console')
      .map((entry) => [entry.level, ...entry.args]);
  }

  fire(event, payload, source) {
    return this.page.evaluate(([e, p, s]) => window.__fake.fire(e, p, s), [event, payload, source]);
  }

  fake(fn, arg) {
    return this.page.evaluate(fn, arg);
  }

  // Waits until fn(arg), run in the page, returns a truthy value, and returns that value.
  async until(fn, arg, what = 'condition') {
    const deadline = Date.now() + WAIT_LIMIT_MS;
    for (;;) {
      const value = await this.page.evaluate(fn, arg);
      if (value) return value;
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
      await new Promise((resolve) => setTimeout(resolve, POLL_MS));
    }
  }

  // The current end of the timeline, to look only at what follows.
  async mark() {
    return (await this.timeline()).length;
  }

  // Waits until the timeline (from index `since` on) holds an invoke of cmd whose arguments
  // satisfy match (a partial object), and returns those arguments.
  untilInvoke(cmd, match = {}, since = 0) {
    return this.until(
      ([c, m, from]) => {
        const fits = (value, pattern) =>
          pattern === null || typeof pattern !== 'object'
            ? value === pattern
            : value !== null && typeof value === 'object' && Object.keys(pattern).every((k) => fits(value[k], pattern[k]));
        return window.__fake.timeline.slice(from).find((e) => e.kind === 'invoke' && e.cmd === c && fits(e.args, m))?.args;
      },
      [cmd, match, since],
      `${cmd} ${JSON.stringify(match)}`,
    );
  }

  untilLine(text) {
    return this.until(
      (t) => window.__fake.timeline.find((e) => e.kind === 'console' && e.args[0] === t),
      text,
      `console line ${text}`,
    );
  }

  // The strip as the user sees it.
  strip() {
    return this.page.evaluate(() =>
      [...document.querySelectorAll('#tab-list > .tab')].map((tab) => ({
        id: tab.dataset.tabId,
        active: tab.classList.contains('active'),
        title: tab.querySelector('.tab-title')?.textContent ?? null,
        input: tab.querySelector('.tab-input')?.value ?? null,
        closable: tab.querySelector('.tab-close') !== null,
      })),
    );
  }

  addDisabled() {
    return this.page.evaluate(() => document.getElementById('add-tab').disabled);
  }
}

// Opens the tab-strip page (or `path`) behind a fake shell configured by `config`, in a fresh
// document of a page that the test file reuses (opening browser pages is slow).
// With `clock`, the page's timers are fake and stand still until the test advances them; such a
// page is used once.
export async function openPage(env, config = {}, { path: pagePath = '/index.html', clock = false } = {}) {
  let handle;
  if (clock) {
    const context = await env.browser.newContext({ viewport: VIEWPORT });
    const page = await context.newPage();
    await page.addInitScript({ content: env.initScript });
    await page.clock.install({ time: 1_700_000_000_000 });
    // The installed clock runs on real time until it is paused, and pausing cannot go back: pause
    // a day ahead, far beyond any delay between the two calls (no page is loaded yet, so the jump
    // fires nothing).
    await page.clock.pauseAt(1_700_000_000_000 + 86_400_000);
    handle = new PageHandle(page, () => context.close());
  } else {
    if (!env.shared) {
      const context = await env.browser.newContext({ viewport: VIEWPORT });
      const page = await context.newPage();
      await page.addInitScript({ content: env.initScript });
      env.shared = new PageHandle(page, async () => {});
    }
    handle = env.shared;
    handle.errors.length = 0;
    await handle.page.setViewportSize(VIEWPORT);
  }
  env.runs = (env.runs ?? 0) + 1;
  await handle.page.goto(`${env.baseUrl}${pagePath}?run=${env.runs}&fake=${encodeURIComponent(JSON.stringify(config))}`);
  if (pagePath === '/index.html') {
    await handle.untilLine('✅ 应用初始化完成');
  }
  return handle;
}

// Adds a tab, submits `address` in it and waits until it has loaded; resolves to its id.
export async function openAddressTab(h, address) {
  await h.page.click('#add-tab');
  const input = h.page.locator('#tab-list .tab.active .tab-input');
  await input.fill(address);
  const id = await h.page.locator('#tab-list .tab.active').getAttribute('data-tab-id');
  await h.page.click('#tab-list .tab.active .tab-go');
  await h.until((tabId) => document.querySelector(`[data-tab-id="${tabId}"] .tab-title`), id, 'tab loaded');
  return id;
}

// Imports a module of src/ in Node as the page's bundle has it (with the texts of the scripts
// it injects into pages), from a bundle written into the environment's work folder.
export async function importPageModule(env, name) {
  const outfile = path.join(env.workdir, `${path.basename(name, '.js')}.bundle.mjs`);
  await build({
    entryPoints: [path.join(ROOT, 'src', name)],
    outfile,
    bundle: true,
    format: 'esm',
    platform: 'neutral',
    logLevel: 'silent',
    plugins: [injectedScriptsPlugin],
  });
  return import(outfile);
}
