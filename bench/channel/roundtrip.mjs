// Page call round trip of the real application beside the raw WebKit floor, in one run:
//  - raw: the raw program's page calls a script message handler with reply (raw_reply.c);
//  - rawEval: the same, answered once it has handed an evaluation to a second web view;
//  - rawNotify: the same, answered when the notification service has answered a Notify call;
//  - shell: Orvane's tab-strip page calls a command answered by the shell
//    (plugin:webview|get_all_webviews, answered on the main thread);
//  - eval, notify: the application's own page commands eval_in_webview (into the default tab)
//    and send_notification (to the session's notification service), run on the worker pool.
// Both programs stay up; their pages take orders from this driver over HTTP, so that batches
// alternate: raw, rawEval, rawNotify, shell, eval, notify, then the next round starting one kind later. Each batch is
// CALLS sequential calls timed in the page; a batch's time / CALLS is one figure.
// Started by roundtrip.sh, which provides the services. ROUNDS and CALLS change the run.
import http from 'node:http';
import { spawn } from 'node:child_process';
import { readFileSync, writeFileSync, mkdtempSync } from 'node:fs';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { launchApp, freshHome, homeEnv, BUILD_DIR } from '../../tests/e2e/harness.mjs';

const ROUNDS = Number(process.env.ROUNDS ?? 40);
const CALLS = Number(process.env.CALLS ?? 100);
const ORDER_TIMEOUT_MS = 120000;
const RAW = join(BUILD_DIR, 'bench/channel/raw_reply');
const PAGE_SCRIPT = readFileSync(new URL('./bench_page.js', import.meta.url), 'utf8');
const KINDS = [
  { kind: 'raw', who: 'raw', name: 'raw WebKit message with reply' },
  { kind: 'rawEval', who: 'raw', name: 'raw message with reply + evaluation in a 2nd view', base: 'raw' },
  { kind: 'rawNotify', who: 'raw', name: 'raw message with reply + D-Bus Notify', base: 'raw' },
  { kind: 'shell', who: 'app', name: 'shell command (plugin:webview|get_all_webviews)' },
  { kind: 'eval', who: 'app', name: 'app command eval_in_webview', base: 'rawEval' },
  { kind: 'notify', who: 'app', name: 'app command send_notification', base: 'rawNotify' },
];
// The length of an Orvane call's message text (key, command, arguments), for the raw page.
const MESSAGE_LENGTH = JSON.stringify({ key: '0'.repeat(64), cmd: 'plugin:webview|get_all_webviews', args: {} }).length;

const withTimeout = (promise, what) => Promise.race([
  promise,
  new Promise((_, reject) => setTimeout(() => reject(new Error(`timed out waiting for ${what}`)), ORDER_TIMEOUT_MS).unref()),
]);

// One page's side of the long poll: its reports arrive as requests, and the next order is the
// answer to the request that carried the last report.
class Peer {
  constructor(who) {
    this.who = who;
    this.reports = [];
    this.waiting = null;
    this.response = null;
  }

  arrive(report, response) {
    this.response = response;
    if (this.waiting) {
      this.waiting(report);
      this.waiting = null;
    } else {
      this.reports.push(report);
    }
  }

  next() {
    const report = this.reports.shift();
    const got = report ? Promise.resolve(report) : new Promise((resolve) => { this.waiting = resolve; });
    return withTimeout(got, `a report from the ${this.who} page`).then((r) => {
      if (r.error) throw new Error(`${this.who} page: ${r.error}`);
      return r;
    });
  }

  order(message) {
    const response = this.response;
    this.response = null;
    response.writeHead(200, { 'Content-Type': 'application/json', 'Access-Control-Allow-Origin': '*' });
    response.end(JSON.stringify(message));
  }

  async batch(kind) {
    this.order({ kind, calls: CALLS });
    const report = await this.next();
    if (report.kind !== kind || report.calls !== CALLS) throw new Error(`${this.who} page answered ${JSON.stringify(report)}`);
    return report.ms / CALLS;
  }
}

const peers = { raw: new Peer('raw'), app: new Peer('app') };
let port = 0;
const control = () => `http://127.0.0.1:${port}`;

function pageScript(config) {
  return PAGE_SCRIPT.replace('__BENCH_CONFIG__', JSON.stringify({ control: control(), ...config }));
}

const server = http.createServer((request, response) => {
  const url = new URL(request.url, control());
  if (request.method === 'GET' && url.pathname === '/raw.html') {
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    response.end(`<!doctype html><meta charset="utf-8"><title>raw</title><body style="background:#204060">
<script>${pageScript({ who: 'raw', messageLength: MESSAGE_LENGTH })}</script>`);
  } else if (request.method === 'GET' && url.pathname === '/tab.html') {
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    response.end('<!doctype html><meta charset="utf-8"><title>tab</title><body style="background:#1565c0">');
  } else if (request.method === 'POST' && url.pathname === '/next' && peers[url.searchParams.get('who')]) {
    let body = '';
    request.setEncoding('utf8');
    request.on('data', (chunk) => { body += chunk; });
    request.on('end', () => {
      let report;
      try {
        report = JSON.parse(body);
      } catch {
        report = { error: `unreadable report ${body.slice(0, 80)}` };
      }
      peers[url.searchParams.get('who')].arrive(report, response);
    });
  } else {
    response.writeHead(404, { 'Access-Control-Allow-Origin': '*' });
    response.end();
  }
});

const median = (values) => {
  const s = [...values].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

async function main() {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  port = server.address().port;
  const work = mkdtempSync(join(tmpdir(), 'orvane-roundtrip-'));
  const script = join(work, 'main-page.js');
  writeFileSync(script, pageScript({
    who: 'app', tabPage: `${control()}/tab.html`, loginUrlKey: 'pelto.defaultLoginUrl',
  }));

  const raw = spawn(RAW, [`${control()}/raw.html`], {
    env: { ...process.env, ...homeEnv(freshHome()) },
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  const app = launchApp({ env: { ORVANE_TEST_MAIN_SCRIPT: script } });
  try {
    const [rawReady, appReady] = await Promise.all([peers.raw.next(), peers.app.next()]);
    const clock = Math.max(rawReady.clockStepMs, appReady.clockStepMs);

    // One batch of each kind first, not counted: both engines compile their code paths.
    for (const { kind, who } of KINDS) await peers[who].batch(kind);

    const figures = new Map(KINDS.map(({ kind }) => [kind, []]));
    for (let round = 0; round < ROUNDS; round += 1) {
      for (let i = 0; i < KINDS.length; i += 1) {
        const { kind, who } = KINDS[(round + i) % KINDS.length];
        figures.get(kind).push(await peers[who].batch(kind));
      }
    }
    peers.raw.order({ done: true });
    peers.app.order({ done: true });

    const us = (ms) => `${(ms * 1000).toFixed(0)} µs`;
    console.log(`page call round trip: ${ROUNDS} rounds of ${CALLS} sequential calls per kind, batches interleaved`);
    console.log(`(page clock step ${clock.toFixed(3)} ms: per-call figures are batch time / ${CALLS},`
      + ` ±${((clock / CALLS) * 1000).toFixed(1)} µs)`);
    console.log(`  ${'kind'.padEnd(50)} ${'median'.padStart(8)}  ${'range'.padEnd(18)}`
      + '  vs its raw figure (the same event in the raw program): ratio of medians; median and range of'
      + ' the same-round ratios');
    for (const { kind, name, base = 'raw' } of KINDS) {
      const values = figures.get(kind);
      const baseFigures = figures.get(base);
      const ratios = values.map((v, i) => v / baseFigures[i]);
      const range = `${us(Math.min(...values))}–${us(Math.max(...values))}`;
      const ratio = kind === base ? '1.00 ×' : `${(median(values) / median(baseFigures)).toFixed(2)} × ${base};`
        + ` ${median(ratios).toFixed(2)} × (${Math.min(...ratios).toFixed(2)}–${Math.max(...ratios).toFixed(2)})`;
      console.log(`  ${name.padEnd(50)} ${us(median(values)).padStart(8)}  ${range.padEnd(18)}  ${ratio}`);
    }
  } finally {
    raw.kill();
    await app.stop();
    server.close();
    server.closeAllConnections();
  }
}

await main();
