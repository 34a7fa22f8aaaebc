// Quick-reply bridge figures of the real application (test build) under the test services:
//  - copy-to-insert latency: from qj.exe owning the clipboard ("ready" on its output) to the tab
//    page's input event (its console line on the application's output), over COPIES copies;
//  - idle CPU: CPU seconds of the UI process and its WebKit processes over IDLE_S seconds with
//    the reply page open and the clipboard monitor polling, read from /proc.
// Started by latency.sh, which provides the services.
import { spawn, execFileSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import {
  launchApp, freshHome, screenshot, pixel, xdotool, waitFor, HTTP, BUILD_DIR,
} from '../../tests/e2e/harness.mjs';

const COPIES = Number(process.env.COPIES ?? 100);
const IDLE_S = Number(process.env.IDLE_S ?? 20);
const SETTLE_MS = 3000;

const QJ = join(BUILD_DIR, 'tools/qj-standin/qj.exe');
const REPLY_PAGE = `${HTTP}/reply/index.html`;
const GEAR = [954, 20];
const TEXT_FIELD = [512, 100];
const TEXT_FIELD_COLOUR = '#e8f0ff';
const BACKDROP = [100, 700];
const CLK_TCK = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));

const helpers = [];
const apps = [];

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function launch(home) {
  const app = launchApp({ home, env: { APPDATA: undefined } });
  apps.push(app);
  return app;
}

function click(id, [x, y]) {
  xdotool('mousemove', '--window', id, String(x), String(y), 'click', '1');
}

function activeWindow() {
  try {
    return xdotool('getactivewindow');
  } catch {
    return '';
  }
}

const shows = (id, point, accept) =>
  waitFor(() => accept(pixel(screenshot('bench-quick-reply', id), ...point)), { interval: 200, timeout: 30000 });

async function replyPageShown(app, id) {
  await app.consoleLine('[reply] ready', { timeout: 30000 });
  await shows(id, TEXT_FIELD, (hex) => hex === TEXT_FIELD_COLOUR);
}

// A profile whose default login address is the reply page, set through the settings dialog.
async function replyProfile() {
  const home = freshHome();
  const app = launch(home);
  const id = await app.window('^Orvane$', { timeout: 30000 });
  await app.consoleLine('[QJ-DEBUG] clipboard-quick-reply listener installed', { timeout: 30000 });
  if (activeWindow() !== id) xdotool('windowactivate', '--sync', id);
  await app.line('[QJ-DEBUG] window refocused');
  click(id, GEAR);
  await shows(id, BACKDROP, (hex) => hex !== '#ffffff' && hex.slice(1, 3) === hex.slice(5, 7));
  xdotool('type', '--delay', '10', REPLY_PAGE);
  xdotool('key', 'Return');
  await replyPageShown(app, id);
  await app.stop();
  return home;
}

// ---- CPU from /proc ----------------------------------------------------------------------

function statFields(pid) {
  const text = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const close = text.lastIndexOf(')');
  return { comm: text.slice(text.indexOf('(') + 1, close), rest: text.slice(close + 2).split(' ') };
}

// The process and its descendants, each with its name and CPU ticks (user + system).
function processTree(root) {
  const byParent = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const { rest } = statFields(entry);
      const parent = Number(rest[1]);
      if (!byParent.has(parent)) byParent.set(parent, []);
      byParent.get(parent).push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  const tree = [];
  const visit = (pid) => {
    try {
      const { comm, rest } = statFields(pid);
      tree.push({ pid, comm, ticks: Number(rest[11]) + Number(rest[12]) });
    } catch {
      return;
    }
    for (const child of byParent.get(pid) ?? []) visit(child);
  };
  visit(root);
  return tree;
}

// The UI process's threads with their run time in seconds (schedstat, finer than clock ticks):
// the main thread (its id is the process id), the unnamed threads (they bear the process's name:
// the clipboard monitor and some of the libraries') and the named threads of GLib and WebKit.
function threadTimes(pid) {
  const threads = new Map();
  const processName = statFields(pid).comm;
  for (const tid of readdirSync(`/proc/${pid}/task`)) {
    try {
      const { comm } = statFields(`${pid}/task/${tid}`);
      const kind = Number(tid) === pid ? 'main thread' : comm === processName ? 'unnamed threads' : 'named threads';
      const runNs = Number(readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0]);
      threads.set(tid, { kind, seconds: runNs / 1e9 });
    } catch {
      // ended meanwhile
    }
  }
  return threads;
}

function processGroup(p, root) {
  if (p.pid === root) return 'UI process';
  if (p.comm.startsWith('WebKitWebProc')) return 'web processes';
  if (p.comm.startsWith('WebKitNetwork')) return 'network process';
  return p.comm;
}

function sumBy(entries) {
  const sums = new Map();
  for (const [name, value] of entries) sums.set(name, (sums.get(name) ?? 0) + value);
  return sums;
}

async function idleCpu(app) {
  const root = app.child.pid;
  const before = new Map(processTree(root).map((p) => [p.pid, p.ticks]));
  const threadsBefore = threadTimes(root);
  const start = performance.now();
  await sleep(IDLE_S * 1000);
  const seconds = (performance.now() - start) / 1000;
  const used = (ticks, earlier) => (ticks - (earlier ?? 0)) / CLK_TCK;
  const groups = sumBy(processTree(root).map((p) => [processGroup(p, root), used(p.ticks, before.get(p.pid))]));
  const threads = sumBy([...threadTimes(root)].map(([tid, t]) => [t.kind, t.seconds - (threadsBefore.get(tid)?.seconds ?? 0)]));
  const total = [...groups.values()].reduce((a, b) => a + b, 0);
  return { seconds, total, groups, threads };
}

// ---- latency -----------------------------------------------------------------------------

// Calls `onLine(line, time)` for every output line of the application, as it arrives.
function watchLines(app, onLine) {
  for (const stream of [app.child.stdout, app.child.stderr]) {
    let rest = '';
    stream.on('data', (chunk) => {
      const time = performance.now();
      rest += chunk;
      const parts = rest.split('\n');
      rest = parts.pop();
      for (const line of parts) onLine(line, time);
    });
  }
}

// Starts qj.exe copying `text`; resolves with the time it reported owning the clipboard.
function toolCopies(text) {
  return new Promise((resolve, reject) => {
    const tool = spawn(QJ, ['--text', text, '--focus'], { stdio: ['ignore', 'pipe', 'inherit'] });
    helpers.push(tool);
    tool.stdout.setEncoding('utf8');
    tool.stdout.on('data', (chunk) => {
      if (chunk.includes('ready')) resolve(performance.now());
    });
    tool.on('exit', (code) => reject(new Error(`qj.exe ended with ${code} before copying`)));
  });
}

async function latencies(app, id) {
  let expected = null;
  watchLines(app, (line, time) => {
    if (expected && line.includes('[reply] value text') && line.endsWith(`${expected.token}"`)) {
      expected.resolve(time);
    }
  });
  click(id, TEXT_FIELD);
  await app.consoleLine('[reply] focus text');
  // The window loses the focus to another program first, as it does when the tool comes up.
  const other = spawn('xmessage', ['-geometry', '-0-0', 'elsewhere'], { stdio: 'ignore' });
  helpers.push(other);
  await app.line('[QJ-DEBUG] window blurred');

  const values = [];
  for (let i = 0; i < COPIES; i += 1) {
    // A text that no earlier value ends with (the bridge trims white space at both ends).
    const token = `reply-${i};`;
    // A random pause puts the copies at random points of the monitor's 150 ms polling period.
    await sleep(Math.random() * 200);
    const inserted = new Promise((resolve) => { expected = { token, resolve }; });
    const copied = await toolCopies(token);
    const seen = await Promise.race([inserted, sleep(10000).then(() => null)]);
    if (seen === null) throw new Error(`copy ${i} was not inserted within 10 s`);
    values.push(seen - copied);
  }
  return values.sort((a, b) => a - b);
}

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];

async function main() {
  const home = await replyProfile();
  const app = launch(home);
  const id = await app.window('^Orvane$', { timeout: 30000 });
  await replyPageShown(app, id);
  await app.line('[QJ-DEBUG] clipboard monitor started');

  await sleep(SETTLE_MS);
  const idle = await idleCpu(app);
  console.log(`idle CPU over ${idle.seconds.toFixed(1)} s (reply page open, clipboard monitor polling):`);
  for (const [name, used] of idle.groups) {
    console.log(`  ${name.padEnd(22)} ${used.toFixed(2)} s`);
    if (name === 'UI process') {
      for (const [kind, t] of idle.threads) console.log(`    ${kind.padEnd(20)} ${t.toFixed(3)} s`);
    }
  }
  console.log(`  ${'total'.padEnd(22)} ${idle.total.toFixed(2)} s = ${((100 * idle.total) / idle.seconds).toFixed(2)} % of one core`);

  const values = await latencies(app, id);
  const ms = (v) => `${v.toFixed(1)} ms`;
  console.log(`copy-to-insert latency over ${values.length} copies by qj.exe (clipboard polled every 150 ms):`);
  console.log(`  p50 ${ms(percentile(values, 50))}  p99 ${ms(percentile(values, 99))}  min ${ms(values[0])}  max ${ms(values[values.length - 1])}`);
}

try {
  await main();
} finally {
  for (const child of helpers) child.kill();
  await Promise.all(apps.map((app) => app.stop()));
}
