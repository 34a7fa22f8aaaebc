// The three programs side by side, each started as the leader of a session of its own and driven
// as a user would: Orvane (its "+" button and typed addresses), a bare WebKitGTK program (one
// view per address) and Debian's chromium (a new tab with Ctrl+T and a typed address).
import { spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { BUILD_DIR, findWindow, homeEnv, waitFor, xdotool } from '../../tests/e2e/harness.mjs';
import { activePill, click, controls, settingsOpen, shoot, waitForShot } from '../../tests/e2e/strip_screen.mjs';
import { killSession, sessionProcesses } from './proc.mjs';

const ORVANE = join(BUILD_DIR, 'native/src/app/orvane');
const BARE = join(BUILD_DIR, 'bench/side_by_side/bare_webkit');
const LOAD_STAMP = join(BUILD_DIR, 'bench/side_by_side/load_stamp.so');
const TYPING_DELAY_MS = '10';
const CHROMIUM_TYPING_CHECK_MS = 15000;
const CHROMIUM_TYPING_ATTEMPTS = 3;

const CHROMIUM_FLAGS = [
  '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-default-browser-check', '--password-store=basic',
  '--window-size=1024,768',
];

// Programs still running: a benchmark that fails halfway leaves none of them behind.
const running = new Set();
process.on('exit', () => {
  for (const program of running) {
    for (const { pid } of sessionProcesses(program.sid)) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        // ended meanwhile
      }
    }
  }
});

class Program {
  constructor(binary, args, home, { env = {}, stdin = 'ignore' } = {}) {
    this.home = home;
    this.stamps = join(home, 'load-stamps');
    this.child = spawn(binary, args, {
      detached: true,  // a session of its own: every process of the program, and nothing else
      stdio: [stdin, 'ignore', 'ignore'],
      env: { ...process.env, ...homeEnv(home), LOAD_STAMP_FILE: this.stamps, ...env },
    });
    this.sid = this.child.pid;
    this.child.on('error', (error) => { this.failure = error; });
    running.add(this);
  }

  // The monotonic time (ns) at which a page whose address starts with `prefix` finished loading,
  // as the preloaded load stamp wrote it, waiting for it.
  stampedLoad(prefix, timeout = 60000) {
    return waitFor(() => {
      if (this.failure) throw this.failure;
      if (!existsSync(this.stamps)) return null;
      for (const line of readFileSync(this.stamps, 'utf8').split('\n')) {
        const [word, ns, address = ''] = line.split(' ');
        if (word === 'finished' && address.startsWith(prefix)) return BigInt(ns);
      }
      return null;
    }, { timeout, interval: 20, what: `a finished load of ${prefix}` });
  }

  window(name) {
    return findWindow(name, { pid: this.child.pid, timeout: 30000 });
  }

  async stop() {
    await killSession(this.sid);
    running.delete(this);
  }
}

const preload = { LD_PRELOAD: LOAD_STAMP };

async function activate(win) {
  xdotool('windowactivate', '--sync', win);
  await waitFor(() => xdotool('getactivewindow') === win, { what: 'the window to be active' });
}

// Orvane's first page is its own tab-strip page; its first tab shows the default login address
// that the profile holds.
export const orvane = {
  name: 'Orvane',
  start: (home) => new Program(ORVANE, [], home, { env: preload }),
  mainLoaded: (program) => program.stampedLoad('orvane://'),

  // Stores `address` as the default login address of the profile in `home`, through the
  // settings dialog, and closes the application as a user does.
  async prepareProfile(home, address, loaded) {
    const program = orvane.start(home);
    try {
      const win = await program.window('^Orvane$');
      await program.stampedLoad('orvane://');
      await activate(win);
      click(win, controls.gear(shoot('bench-orvane-settings', win)));
      await waitForShot('bench-orvane-settings', win, settingsOpen, { what: 'the settings dialog' });
      xdotool('type', '--delay', TYPING_DELAY_MS, address);
      xdotool('key', 'Return');
      await loaded();
      await activate(win);
      xdotool('key', '--clearmodifiers', 'alt+F4');
      await waitFor(() => program.child.exitCode !== null, { what: 'Orvane to close', timeout: 20000 });
    } finally {
      await program.stop();
    }
  },

  // Opens the program with its default tab on the profile's address.
  async open(home) {
    const program = orvane.start(home);
    program.win = await program.window('^Orvane$');
    return program;
  },

  // "+", the address typed into the new tab, its go button.
  async addTab(program, address) {
    const { win } = program;
    await activate(win);
    const before = activePill(shoot('bench-orvane-tab', win));
    click(win, controls.add(shoot('bench-orvane-tab', win)));
    const pill = activePill(await waitForShot('bench-orvane-tab', win, (shot) => activePill(shot)?.left > before.left, {
      what: 'a new blank tab',
    }));
    click(win, controls.addressField(pill));
    xdotool('type', '--delay', TYPING_DELAY_MS, address);
    click(win, controls.go(pill));
    // The tab is done once its pill shows the title in place of the address field (narrower). Until
    // then a new tab's address field would be rebuilt, and its typed text lost, when this one ends.
    await waitForShot('bench-orvane-tab', win, (shot) => activePill(shot)?.width < pill.width, {
      what: 'the new tab to show its title', timeout: 60000,
    });
  },
};

export const bare = {
  name: 'bare WebKitGTK',
  start: (home, address) => new Program(BARE, [join(home, 'webkit'), address], home, { env: preload, stdin: 'pipe' }),
  mainLoaded: (program, address) => program.stampedLoad(address),
  prepareProfile: async () => {},
  async open(home, address) {
    const program = bare.start(home, address);
    await program.window('^bare WebKitGTK$');
    return program;
  },
  async addTab(program, address) {
    program.child.stdin.write(`${address}\n`);
  },
};

export const chromium = {
  name: 'chromium',
  start: (home, address) =>
    new Program('chromium', [...CHROMIUM_FLAGS, `--user-data-dir=${join(home, 'chromium')}`, address], home),
  mainLoaded: null,  // stamped by the page's load report
  prepareProfile: async () => {},
  async open(home, address) {
    const program = chromium.start(home, address);
    program.win = await program.window('Chromium');
    return program;
  },
  // Ctrl+T, then Ctrl+L, the address typed into the address bar, Return. On a busy machine the
  // new tab page sometimes takes the keyboard away from the address bar while it loads, and the
  // typed address is lost: then the address is typed again, as a user would.
  async addTab(program, address, loaded) {
    await activate(program.win);
    xdotool('key', '--clearmodifiers', 'ctrl+t');
    await waitFor(() => /^New Tab/.test(xdotool('getwindowname', program.win)), { what: 'a new tab' });
    for (let attempt = 1; ; attempt += 1) {
      xdotool('key', '--clearmodifiers', 'ctrl+l');
      xdotool('type', '--delay', TYPING_DELAY_MS, address);
      xdotool('key', 'Return');
      try {
        await loaded(CHROMIUM_TYPING_CHECK_MS);
        return;
      } catch (error) {
        if (attempt === CHROMIUM_TYPING_ATTEMPTS) throw error;
        await activate(program.win);
      }
    }
  },
};

export const SYSTEMS = [orvane, bare, chromium];
