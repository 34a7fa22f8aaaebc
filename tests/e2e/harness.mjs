// End-to-end harness: runs the real application (or the shell test host) under the test
// services that scripts/test-services.sh started (X server, window manager, session bus,
// notification recorder, HTTP server), reads its output lines, finds its windows, sends real
// input with xdotool and takes screenshots. Every wait is for a condition, with a deadline.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, existsSync, mkdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const BUILD_DIR = process.env.ORVANE_BUILD_DIR_ABS ?? join(process.cwd(), 'build-test');
export const APP = join(BUILD_DIR, 'native/src/app/orvane');
export const SHELL_HOST = join(BUILD_DIR, 'tests/e2e/shell-host/orvane-shell-host');
export const SOURCE_DIR = process.env.ORVANE_SOURCE_DIR ?? process.cwd();
export const HTTP = process.env.ORVANE_TEST_HTTP;
export const NOTIFY_LOG = process.env.ORVANE_NOTIFY_LOG;

export function servicesAvailable() {
  return Boolean(process.env.DISPLAY && process.env.DBUS_SESSION_BUS_ADDRESS);
}

export async function waitFor(check, { timeout = 15000, interval = 50, what = 'condition' } = {}) {
  // A monotonic clock: the wall clock of these machines can jump, which ended 30 s waits at once.
  const deadline = performance.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (performance.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, interval));
  }
}

// A fresh home with its own XDG folders, so that every run starts from a fresh profile unless a
// test passes the same home twice.
// Every home of one test file lies in one folder, removed when the file's process ends.
const HOMES = mkdtempSync(join(tmpdir(), 'orvane-e2e-'));
process.on('exit', () => rmSync(HOMES, { recursive: true, force: true }));

export function freshHome() {
  const home = mkdtempSync(join(HOMES, 'home-'));
  for (const sub of ['.config', '.local/share', '.cache']) mkdirSync(join(home, sub), { recursive: true });
  return home;
}

export function homeEnv(home) {
  return {
    HOME: home,
    XDG_CONFIG_HOME: join(home, '.config'),
    XDG_DATA_HOME: join(home, '.local/share'),
    XDG_CACHE_HOME: join(home, '.cache'),
  };
}

export class Running {
  constructor(binary, args, { home = freshHome(), env = {} } = {}) {
    this.home = home;
    this.lines = [];
    this.exited = null;
    this.child = spawn(binary, args, {
      env: { ...process.env, ...homeEnv(home), ...env },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    this.exit = new Promise((resolve) => {
      this.child.on('exit', (code, signal) => {
        this.exited = { code, signal };
        resolve(this.exited);
      });
    });
    for (const stream of [this.child.stdout, this.child.stderr]) {
      let rest = '';
      stream.setEncoding('utf8');
      stream.on('data', (chunk) => {
        rest += chunk;
        const parts = rest.split('\n');
        rest = parts.pop();
        this.lines.push(...parts);
      });
    }
  }

  // The first output line that matches, waiting for it.
  async line(pattern, options = {}) {
    const re = pattern instanceof RegExp ? pattern : new RegExp(escape(pattern));
    return waitFor(() => this.lines.find((l) => re.test(l)), { what: `a line matching ${re}`, ...options });
  }

  // The number of output lines so far: lineSince/consoleLineSince look only at later lines.
  mark() {
    return this.lines.length;
  }

  async lineSince(mark, pattern, options = {}) {
    const re = pattern instanceof RegExp ? pattern : new RegExp(escape(pattern));
    return waitFor(() => this.lines.slice(mark).find((l) => re.test(l)), {
      what: `a line matching ${re}`,
      ...options,
    });
  }

  async consoleLineSince(mark, pattern, options = {}) {
    const re = pattern instanceof RegExp ? pattern : new RegExp(escape(pattern));
    return waitFor(() => this.consoleLines(mark).find((l) => re.test(l)), {
      what: `a console line matching ${re}`,
      ...options,
    });
  }

  // Console lines of a page: "URL:line:column: CONSOLE LOG text" -> text.
  consoleLines(mark = 0) {
    return this.lines
      .slice(mark)
      .map((l) => /CONSOLE (?:LOG|INFO|WARN|ERROR|DEBUG|JS ERROR) (.*)$/.exec(l))
      .filter(Boolean)
      .map((m) => m[1]);
  }

  // Console lines "PREFIX name rest" -> {name: rest}: how test pages report named results.
  consoleResults(prefix) {
    return Object.fromEntries(this.consoleLines().filter((l) => l.startsWith(prefix + ' ')).map((l) => {
      const [, name, ...rest] = l.split(' ');
      return [name, rest.join(' ')];
    }));
  }

  async consoleLine(pattern, options = {}) {
    const re = pattern instanceof RegExp ? pattern : new RegExp(escape(pattern));
    return waitFor(() => this.consoleLines().find((l) => re.test(l)), {
      what: `a console line matching ${re}`,
      ...options,
    });
  }

  // A visible window of this process whose name matches.
  async window(name, options = {}) {
    return findWindow(name, { pid: this.child.pid, ...options });
  }

  async stop() {
    if (!this.exited) {
      this.child.kill('SIGTERM');
      const timer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
      await this.exit;
      clearTimeout(timer);
    }
  }
}

function escape(text) {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

export function launchApp(options) {
  return new Running(APP, [], options);
}

export function launchHost(page, options) {
  return new Running(SHELL_HOST, [join(SOURCE_DIR, 'tests/e2e/host-pages'), page], options);
}

export function xdotool(...args) {
  return execFileSync('xdotool', args, { encoding: 'utf8' }).trim();
}

// The id of the window that holds the keyboard; '' when none does.
export function activeWindow() {
  try {
    return xdotool('getactivewindow');
  } catch {
    return '';
  }
}

// A left click at (x, y) of the window.
export function clickAt(windowId, [x, y]) {
  xdotool('mousemove', '--window', windowId, String(x), String(y), 'click', '1');
}

// The id of the visible window whose name matches, waiting for it.
export async function findWindow(name, options = {}) {
  // xdotool matches any one of the conditions unless told --all: without it, any window of
  // that name would do, whichever process owns it.
  const pid = options.pid ? ['--all', '--pid', String(options.pid)] : [];
  return waitFor(
    () => {
      try {
        // --all: the window must match the process AND the name (by default xdotool takes either).
        const out = xdotool('search', '--all', '--onlyvisible', ...pid, '--name', name);
        return out.split('\n').filter(Boolean)[0];
      } catch {
        return undefined;
      }
    },
    { what: `a window named ${name}`, ...options },
  );
}

export function windowGeometry(id) {
  const out = xdotool('getwindowgeometry', '--shell', id);
  const value = (k) => Number(new RegExp(`${k}=(-?\\d+)`).exec(out)[1]);
  return { x: value('X'), y: value('Y'), width: value('WIDTH'), height: value('HEIGHT') };
}

export function windowName(id) {
  return xdotool('getwindowname', id);
}

export const SHOTS_DIR = join(BUILD_DIR, 'e2e-screenshots');

export function screenshot(name, windowId = 'root') {
  mkdirSync(SHOTS_DIR, { recursive: true });
  const file = join(SHOTS_DIR, `${name}.png`);
  execFileSync('import', ['-window', windowId, file]);
  return file;
}

// The colour of one pixel of a PNG as "#rrggbb".
export function pixel(file, x, y) {
  const out = execFileSync('/usr/bin/convert', [file, '-format', `%[hex:p{${x},${y}}]`, 'info:'], {
    encoding: 'utf8',
  }).trim();
  return `#${out.slice(0, 6).toLowerCase()}`;
}

// The bounding box {x, y, width, height} of the pixels of one colour ("#rrggbb"), or null.
export function colourBox(file, colour) {
  const out = execFileSync('/usr/bin/convert', [file, '-fill', 'black', '+opaque', colour, '-fill', 'white', '-opaque',
    colour, '-format', '%@', 'info:'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim();
  const m = /^(\d+)x(\d+)\+(-?\d+)\+(-?\d+)$/.exec(out);
  if (!m || m[1] === '0') return null;  // no pixel of that colour
  return { x: Number(m[3]), y: Number(m[4]), width: Number(m[1]), height: Number(m[2]) };
}

// Whether every pixel of the rectangle has the one colour.
export function filledWith(file, rect, colour) {
  const crop = `${rect.width}x${rect.height}+${rect.x}+${rect.y}`;
  const out = execFileSync('/usr/bin/convert', [file, '-crop', crop, '+repage', '-format', '%k %[hex:p{0,0}]', 'info:'],
    { encoding: 'utf8' }).trim();
  const [count, hex] = out.toLowerCase().split(' ');
  return count === '1' && `#${hex.slice(0, 6)}` === colour;
}

export async function screenPixel(name, windowId, x, y) {
  return pixel(screenshot(name, windowId), x, y);
}

export function notifications() {
  if (!NOTIFY_LOG || !existsSync(NOTIFY_LOG)) return [];
  return readFileSync(NOTIFY_LOG, 'utf8')
    .split('\n')
    .filter(Boolean)
    .map((l) => JSON.parse(l));
}

export async function notification(match, options = {}) {
  return waitFor(() => notifications().find(match), { what: 'a notification', ...options });
}

// A notification recorded after the first SINCE ones (take notifications().length before acting).
export async function notificationSince(since, match, options = {}) {
  return waitFor(() => notifications().slice(since).find(match), { what: 'a notification', ...options });
}
