// Quick-reply bridge figures of the real application (test build), beside each other for two
// notification services: one that answers (the recording service) and one that never answers
// (the recording service with --hang). The application runs once, with several tabs open, on a
// private session bus; the two services take turns on that bus, so that both modes see the same
// application, tabs and machine load:
//  - idle CPU: CPU time of the UI process (per thread kind) and of each of its child processes
//    while nothing happens, in IDLE_S seconds per mode, taken in alternating halves;
//  - copy-to-insert latency: from qj.exe owning the clipboard ("ready" on its output) to the tab
//    page's input event (its console line on the application's output), COPIES copies per mode,
//    in alternating blocks of BLOCK copies.
// The clipboard monitor polls every 150 ms. The previous insertion was seen just after a poll, so
// a pause of whole poll periods alone would put every copy at the same point of the period; the
// pause is instead drawn uniformly over whole poll periods (after one fixed period), which puts
// copies evenly over the period whatever came before.
// Started by latency.sh, which provides the X server, window manager and HTTP server.
import { spawn, execFileSync } from 'node:child_process';
import { readFileSync, mkdtempSync } from 'node:fs';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { performance } from 'node:perf_hooks';
import {
  launchApp, freshHome, screenshot, pixel, xdotool, waitFor, activeWindow, clickAt as click, HTTP, BUILD_DIR,
} from '../../tests/e2e/harness.mjs';
import { cpuSnapshot, cpuUse, processTree } from '../side_by_side/proc.mjs';
import { activePill, click as clickAndRest, controls, shoot, viewportFilledWith, waitForShot } from '../../tests/e2e/strip_screen.mjs';

const COPIES = Number(process.env.COPIES ?? 400);
const BLOCK = Number(process.env.BLOCK ?? 100);
const IDLE_S = Number(process.env.IDLE_S ?? 60);
const TABS = Number(process.env.TABS ?? 6);
const POLL_MS = 150;
const PAUSE_FIXED_MS = POLL_MS;
const PAUSE_SPREAD_MS = 2 * POLL_MS;
const SETTLE_MS = 3000;
const INSERT_TIMEOUT_MS = 30000;

const QJ = join(BUILD_DIR, 'tools/qj-standin/qj.exe');
const RECORDER = join(BUILD_DIR, 'tools/notify-recorder/notify-recorder');
const REPLY_PAGE = `${HTTP}/reply/index.html`;
const TAB_PAGE = `${HTTP}/strip/amber.html`;
const TAB_COLOUR = '#ffb300';
const GEAR = [954, 20];
const TEXT_FIELD = [512, 100];
const TEXT_FIELD_COLOUR = '#e8f0ff';
const BACKDROP = [100, 700];
const MODES = ['answering', 'never answering'];

const helpers = [];
const apps = [];
const work = mkdtempSync(join(tmpdir(), 'orvane-quick-reply-bench-'));

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));


// ---- session bus and notification services -----------------------------------------------

// A session bus of the benchmark's own, so that the two notification services can take turns
// on it without touching anyone else's.
function startBus() {
  const out = execFileSync('dbus-daemon', ['--session', '--fork', '--print-address=1', '--print-pid=1'],
    { encoding: 'utf8', stdio: ['ignore', 'pipe', 'inherit'] }).split('\n');
  return { address: out[0].trim(), pid: Number(out[1]) };
}

class NotificationService {
  constructor(bus) {
    this.bus = bus;
    this.child = null;
    this.mode = null;
  }

  // Each mode's service records the calls it received in a file of its own.
  static file(mode) {
    return join(work, `notifications-${MODES.indexOf(mode)}.jsonl`);
  }

  async use(mode) {
    if (this.mode === mode) return;
    await this.stop();
    const file = NotificationService.file(mode);
    const args = mode === 'never answering' ? ['--hang', file] : [file];
    const child = spawn(RECORDER, args, {
      env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: this.bus.address },
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    let out = '';
    child.stdout.setEncoding('utf8');
    child.stdout.on('data', (chunk) => { out += chunk; });
    await waitFor(() => out.includes('ready') || child.exitCode !== null, { what: 'the notification service' });
    if (!out.includes('ready')) throw new Error(`the notification service ended with ${child.exitCode}`);
    this.child = child;
    this.mode = mode;
  }

  async stop() {
    if (!this.child) return;
    const child = this.child;
    this.child = null;
    this.mode = null;
    const exited = new Promise((resolve) => child.on('exit', resolve));
    child.kill('SIGTERM');
    await Promise.race([exited, sleep(5000).then(() => child.kill('SIGKILL'))]);
  }

  static received(mode) {
    try {
      return readFileSync(NotificationService.file(mode), 'utf8').split('\n').filter(Boolean).length;
    } catch {
      return 0;
    }
  }
}

// ---- the application and its tabs --------------------------------------------------------

function launch(home, bus) {
  const app = launchApp({ home, env: { APPDATA: undefined, DBUS_SESSION_BUS_ADDRESS: bus.address } });
  apps.push(app);
  return app;
}

const shows = (id, point, accept) =>
  waitFor(() => accept(pixel(screenshot('bench-quick-reply', id), ...point)), { interval: 200, timeout: 30000 });

async function replyPageShown(app, id) {
  await app.consoleLine('[reply] ready', { timeout: 30000 });
  await shows(id, TEXT_FIELD, (hex) => hex === TEXT_FIELD_COLOUR);
}

// A profile whose default login address is the reply page, set through the settings dialog.
async function replyProfile(bus) {
  const home = freshHome();
  const app = launch(home, bus);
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

// Opens a tab as a user does ("+", the address typed into the tab, the go button) and waits
// until its page covers the viewport.
async function openTab(id, address) {
  const before = activePill(shoot('bench-quick-reply-tabs', id));
  clickAndRest(id, controls.add(shoot('bench-quick-reply-tabs', id)));
  const blank = activePill(await waitForShot('bench-quick-reply-tabs', id, (s) => activePill(s)?.left > before.right,
    { what: 'a new tab' }));
  clickAndRest(id, controls.addressField(blank));
  xdotool('type', '--delay', '10', address);
  clickAndRest(id, controls.go(blank));
  await waitForShot('bench-quick-reply-tabs', id, (s) => viewportFilledWith(s, TAB_COLOUR) !== null,
    { what: 'the new tab showing its page', timeout: 30000 });
}

// ---- CPU from /proc ----------------------------------------------------------------------

// Where a process's CPU time is counted: the UI process, its web processes, the network process.
function processName(p, root) {
  if (p.pid === root) return 'UI process';
  if (p.comm.startsWith('WebKitWebProc')) return `web process ${p.pid}`;
  if (p.comm.startsWith('WebKitNetwork')) return 'network process';
  return `${p.comm} ${p.pid}`;
}

// The kind of a UI thread: the main thread (its id is the process id), the unnamed threads (they
// bear the process's name: the clipboard monitor and some of the libraries') and the named
// threads of GLib and WebKit.
function threadKind(tid, thread, root, rootComm) {
  if (tid === root) return 'main thread';
  return thread.comm === rootComm ? 'unnamed threads' : 'named threads';
}

function addTo(sums, name, value) {
  sums.set(name, (sums.get(name) ?? 0) + value);
}

// CPU seconds used over `ms` milliseconds, per process (by name) and per kind of UI thread.
async function idleWindow(app, ms) {
  const root = app.child.pid;
  const before = cpuSnapshot(null, processTree(root));
  const start = performance.now();
  await sleep(ms);
  const seconds = (performance.now() - start) / 1000;
  const used = new Map();
  for (const p of cpuUse(before, cpuSnapshot(null, processTree(root)), seconds)) {
    addTo(used, processName(p, root), (p.percent * seconds) / 100);
    if (p.pid !== root) continue;
    for (const t of p.threads) addTo(used, `  ${threadKind(t.tid, t, root, p.comm)}`, (t.percent * seconds) / 100);
  }
  return { seconds, used };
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

class Copier {
  constructor(app) {
    this.expected = null;
    this.count = 0;
    watchLines(app, (line, time) => {
      if (this.expected && line.includes('[reply] value text') && line.endsWith(`${this.expected.token}"`)) {
        this.expected.resolve(time);
      }
    });
  }

  // One copy after a pause; its latency in ms, or null when it was not inserted in time.
  async copy() {
    // A text that no earlier value ends with (the bridge trims white space at both ends).
    const token = `reply-${this.count};`;
    this.count += 1;
    await sleep(PAUSE_FIXED_MS + Math.random() * PAUSE_SPREAD_MS);
    const inserted = new Promise((resolve) => { this.expected = { token, resolve }; });
    const copied = await toolCopies(token);
    const seen = await Promise.race([inserted, sleep(INSERT_TIMEOUT_MS).then(() => null)]);
    this.expected = null;
    return seen === null ? null : seen - copied;
  }
}

// ---- figures -----------------------------------------------------------------------------

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];

function row(label, values, format) {
  const [a, b] = values;
  const ratio = a > 0 && Number.isFinite(b) ? `${(b / a).toFixed(2)} ×` : '—';
  return `  ${label.padEnd(30)} ${format(a).padStart(14)} ${format(b).padStart(18)} ${ratio.padStart(9)}`;
}

function printFigures(idle, latencies, lost, notified) {
  const header = (title) => `  ${title.padEnd(30)} ${MODES[0].padStart(14)} ${MODES[1].padStart(18)} ${'ratio'.padStart(9)}`;
  const ms = (v) => (v === undefined ? '—' : `${v.toFixed(1)} ms`);
  const sorted = MODES.map((m) => [...latencies.get(m)].sort((x, y) => x - y));
  console.log(`copy-to-insert latency, ${COPIES} copies per mode by qj.exe in alternating blocks of ${BLOCK}`
    + ` (clipboard polled every ${POLL_MS} ms; pause ${PAUSE_FIXED_MS} ms + uniform over ${PAUSE_SPREAD_MS / POLL_MS} poll periods),`
    + ` ${TABS} tabs open, notification service:`);
  console.log(header('latency'));
  for (const p of [50, 90, 99]) console.log(row(`p${p}`, sorted.map((s) => percentile(s, p)), ms));
  console.log(row('min', sorted.map((s) => s[0]), ms));
  console.log(row('max', sorted.map((s) => s[s.length - 1]), ms));
  console.log(row('copies not inserted in 30 s', MODES.map((m) => lost.get(m)), String));
  console.log(row('Notify calls received', MODES.map((m) => notified.get(m)), String));

  const seconds = MODES.map((m) => idle.get(m).seconds);
  const names = [...new Set(MODES.flatMap((m) => [...idle.get(m).used.keys()]))];
  // The UI process first with its threads, then the other processes in order of start.
  const order = (name) => (name === 'UI process' ? -2 : name.startsWith('  ') ? -1 : 0);
  names.sort((x, y) => order(x) - order(y));
  const pct = (v) => `${v.toFixed(2)} %`;
  console.log(`idle CPU over ${seconds.map((s) => s.toFixed(0)).join(' / ')} s, % of one core (UI threads by schedstat):`);
  console.log(header('process'));
  const totals = MODES.map(() => 0);
  for (const name of names) {
    const values = MODES.map((m, i) => (100 * (idle.get(m).used.get(name) ?? 0)) / seconds[i]);
    if (!name.startsWith('  ')) values.forEach((v, i) => { totals[i] += v; });
    console.log(row(name, values, pct));
  }
  console.log(row('total', totals, pct));
}

async function main() {
  const bus = startBus();
  helpers.push({ kill: () => { try { process.kill(bus.pid); } catch { /* gone */ } } });
  const service = new NotificationService(bus);
  helpers.push({ kill: () => service.child?.kill() });
  await service.use(MODES[0]);

  const home = await replyProfile(bus);
  const app = launch(home, bus);
  const id = await app.window('^Orvane$', { timeout: 30000 });
  await replyPageShown(app, id);
  await app.line('[QJ-DEBUG] clipboard monitor started');
  if (activeWindow() !== id) xdotool('windowactivate', '--sync', id);
  for (let i = 1; i < TABS; i += 1) await openTab(id, `${TAB_PAGE}?tab=${i}`);
  clickAndRest(id, controls.defaultTab());
  await shows(id, TEXT_FIELD, (hex) => hex === TEXT_FIELD_COLOUR);

  await sleep(SETTLE_MS);
  const idle = new Map(MODES.map((m) => [m, { seconds: 0, used: new Map() }]));
  for (let half = 0; half < 2 * MODES.length; half += 1) {
    const mode = MODES[half % MODES.length];
    await service.use(mode);
    const { seconds, used } = await idleWindow(app, (IDLE_S * 1000) / 2);
    const sum = idle.get(mode);
    sum.seconds += seconds;
    for (const [name, value] of used) addTo(sum.used, name, value);
  }

  click(id, TEXT_FIELD);
  await app.consoleLine('[reply] focus text');
  // The window loses the focus to another program first, as it does when the tool comes up.
  const other = spawn('xmessage', ['-geometry', '-0-0', 'elsewhere'], { stdio: 'ignore' });
  helpers.push(other);
  await app.line('[QJ-DEBUG] window blurred');

  const copier = new Copier(app);
  const latencies = new Map(MODES.map((m) => [m, []]));
  const lost = new Map(MODES.map((m) => [m, 0]));
  for (let block = 0; MODES.some((m) => latencies.get(m).length + lost.get(m) < COPIES); block += 1) {
    const mode = MODES[block % MODES.length];
    await service.use(mode);
    const done = () => latencies.get(mode).length + lost.get(mode);
    for (let end = Math.min(COPIES, done() + BLOCK); done() < end;) {
      const latency = await copier.copy();
      if (latency === null) lost.set(mode, lost.get(mode) + 1);
      else latencies.get(mode).push(latency);
    }
  }
  await service.stop();
  printFigures(idle, latencies, lost, new Map(MODES.map((m) => [m, NotificationService.received(m)])));
}

try {
  await main();
} finally {
  await Promise.all(apps.map((app) => app.stop()));
  for (const child of helpers) child.kill();
}
