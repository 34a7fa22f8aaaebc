// Orvane beside a bare WebKitGTK program and Debian's chromium, in the same run, rounds
// interleaved (Orvane, bare, chromium, Orvane, ...), every program a fresh process tree that is
// killed whole after its run:
//  - cold start: from spawning the program to its first page loaded, with a fresh profile. The
//    WebKitGTK programs are stamped by a preloaded shim on the engine's "load-changed" FINISHED;
//    chromium by its page's load handler, whose report the benchmark's server stamps on arrival
//    (the bare program's page sends the same report: the gap between its two stamps is shown).
//  - memory: the first page, then tabs opened as a user opens them, up to a main page and 6 tabs
//    (Orvane: its tab-strip page and 6 tabs; the others: 7 views or tabs); after each tab, once
//    the memory has settled, the PSS of every process of the program and the distinct physical
//    pages that they map.
//  - idle CPU: with all tabs open, IDLE_S seconds, per process.
// Started by bench/side_by_side.sh, which provides the display, window manager and session bus.
import { readFileSync, rmSync } from 'node:fs';
import { freshHome } from '../../tests/e2e/harness.mjs';
import { startBeaconServer } from './beacon_server.mjs';
import { cpuSnapshot, cpuUse, distinctKiB, pssKiB, sessionProcesses } from './proc.mjs';
import { SYSTEMS, bare, chromium, orvane } from './systems.mjs';

const START_ROUNDS = Number(process.env.START_ROUNDS ?? 10);
const MEMORY_ROUNDS = Number(process.env.MEMORY_ROUNDS ?? 2);
const IDLE_S = Number(process.env.IDLE_S ?? 60);
const ORVANE_TABS = 6;  // beside its tab-strip page; the other programs get one more view or tab
const SETTLE_SAMPLE_MS = 500;
const SETTLE_WINDOW = 4;  // samples within SETTLE_SPREAD of each other
const SETTLE_SPREAD = 0.01;
const SETTLE_LIMIT_MS = 20000;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const now = () => process.hrtime.bigint();
const ms = (ns) => Number(ns) / 1e6;
const mib = (kib) => kib / 1024;
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const range = (values) => `${Math.min(...values).toFixed(0)}–${Math.max(...values).toFixed(0)}`;

let runs = 0;
const runId = () => `run=${(runs += 1)}`;

// ---- cold start -------------------------------------------------------------------------------

async function coldStart(system, server) {
  const home = freshHome();
  const query = runId();
  const address = server.page(query);
  const started = now();
  const program = system.start(home, address);
  try {
    const loaded = system.mainLoaded ? await system.mainLoaded(program, address) : await server.loaded(query, started);
    const report = system === bare ? await server.loaded(query, started) : null;
    return { ms: ms(loaded - started), reportGapMs: report === null ? null : ms(report - loaded) };
  } finally {
    await program.stop();
    rmSync(home, { recursive: true, force: true });
  }
}

async function coldStarts(server) {
  const results = new Map(SYSTEMS.map((s) => [s, []]));
  for (const system of SYSTEMS) await coldStart(system, server);  // warm-up: files into the page cache
  for (let round = 0; round < START_ROUNDS; round += 1) {
    for (const system of SYSTEMS) results.get(system).push(await coldStart(system, server));
  }
  console.log(`cold start to the first page loaded, fresh profile, ${START_ROUNDS} interleaved rounds (ms):`);
  for (const [system, values] of results) {
    const times = values.map((v) => v.ms);
    console.log(`  ${system.name.padEnd(15)} median ${median(times).toFixed(0).padStart(5)}   range ${range(times).padEnd(11)}` +
      `  runs ${times.map((t) => t.toFixed(0)).join(' ')}`);
    const gaps = values.map((v) => v.reportGapMs).filter((g) => g !== null);
    if (gaps.length) {
      console.log(`  ${''.padEnd(15)} (its page's load report arrived ${median(gaps).toFixed(1)} ms after the engine's stamp, median)`);
    }
  }
  return new Map([...results].map(([s, v]) => [s, median(v.map((x) => x.ms))]));
}

// ---- memory and idle CPU ------------------------------------------------------------------------

function role(system, process, leader) {
  if (process.pid === leader) return system === chromium ? 'browser' : 'UI process';
  if (system !== chromium) {
    if (process.comm.startsWith('WebKitWebProc')) return 'web process';
    if (process.comm.startsWith('WebKitNetwork')) return 'network process';
    return process.comm;
  }
  let command = '';
  try {
    command = readFileSync(`/proc/${process.pid}/cmdline`, 'utf8');
  } catch {
    return 'gone';
  }
  const type = /--type=([\w-]+)/.exec(command)?.[1] ?? 'other';
  const sub = /--utility-sub-type=([\w.]+)/.exec(command)?.[1];
  return sub ? `${type} ${sub.split('.').pop()}` : type;
}

function totalPssKiB(sid) {
  return sessionProcesses(sid).reduce((sum, p) => sum + pssKiB(p.pid), 0);
}

// Waits until the program's total PSS holds still, then measures it in detail.
async function settledMemory(system, program) {
  const samples = [];
  const deadline = Date.now() + SETTLE_LIMIT_MS;
  for (;;) {
    samples.push(totalPssKiB(program.sid));
    const last = samples.slice(-SETTLE_WINDOW);
    const spread = (Math.max(...last) - Math.min(...last)) / Math.max(...last);
    if ((last.length === SETTLE_WINDOW && spread <= SETTLE_SPREAD) || Date.now() > deadline) break;
    await sleep(SETTLE_SAMPLE_MS);
  }
  const processes = sessionProcesses(program.sid).map((p) => ({
    pid: p.pid, role: role(system, p, program.sid), pss: pssKiB(p.pid),
  }));
  return {
    pss: processes.reduce((sum, p) => sum + p.pss, 0),
    distinct: distinctKiB(processes.map((p) => p.pid)),
    processes,
  };
}

async function idleCpu(system, program) {
  const before = cpuSnapshot(program.sid);
  const started = now();
  await sleep(IDLE_S * 1000);
  const after = cpuSnapshot(program.sid);
  const use = cpuUse(before, after, ms(now() - started) / 1000);
  for (const p of use) p.role = role(system, p, program.sid);
  return use;
}

async function memoryRound(system, server, withIdle) {
  const home = freshHome();
  const id = runId();
  const tabs = system === orvane ? ORVANE_TABS : ORVANE_TABS + 1;
  const address = (tab) => server.page(`${id}&tab=${tab}`);
  const loaded = (tab, after, timeout) => server.loaded(`${id}&tab=${tab}`, after, timeout);
  await system.prepareProfile(home, address(1), () => loaded(1, 0n));
  const opened = now();
  const program = await system.open(home, address(1));
  try {
    await loaded(1, opened);
    const steps = [await settledMemory(system, program)];
    for (let tab = 2; tab <= tabs; tab += 1) {
      const asked = now();
      await system.addTab(program, address(tab), (timeout) => loaded(tab, asked, timeout));
      await loaded(tab, asked);
      steps.push(await settledMemory(system, program));
    }
    return { steps, idle: withIdle ? await idleCpu(system, program) : null };
  } finally {
    await program.stop();
    rmSync(home, { recursive: true, force: true });
  }
}

// What each extra tab added: the step from one tab count to the next.
function increments(steps, key) {
  return steps.slice(1).map((step, i) => step[key] - steps[i][key]);
}

// The median step over all rounds: a step in which PSS moved for reasons outside the program
// (another program on the machine started or stopped mapping the same files) does not pull it.
function perTab(rounds, key) {
  return median(rounds.flatMap((r) => increments(r.steps, key)));
}

function printMemory(system, round, { steps }) {
  const list = (key) => steps.map((s) => mib(s[key]).toFixed(0)).join(' ');
  const unit = system === orvane ? 'tab-strip page + 1..6 tabs' : '1..7 views';
  console.log(`  ${system.name} (round ${round + 1}), ${unit}: PSS ${list('pss')} MiB; distinct pages ${list('distinct')} MiB;` +
    ` per extra tab (median step) ${mib(perTab([{ steps }], 'pss')).toFixed(1)} / ${mib(perTab([{ steps }], 'distinct')).toFixed(1)} MiB`);
  const byRole = new Map();
  for (const p of steps[steps.length - 1].processes) {
    const entry = byRole.get(p.role) ?? { count: 0, pss: 0 };
    byRole.set(p.role, { count: entry.count + 1, pss: entry.pss + p.pss });
  }
  const parts = [...byRole].map(([r, e]) => `${r}${e.count > 1 ? ` ×${e.count}` : ''} ${mib(e.pss).toFixed(1)}`);
  console.log(`    PSS by process (MiB): ${parts.join(', ')}`);
}

function printIdle(system, use) {
  const total = use.reduce((sum, p) => sum + p.percent, 0);
  console.log(`  ${system.name}: ${total.toFixed(2)} % of one core over ${IDLE_S} s`);
  for (const p of [...use].sort((a, b) => b.percent - a.percent)) {
    if (p.percent <= 0) continue;
    const threads = p.threads.filter((t) => t.percent >= 0.01).slice(0, 4)
      .map((t) => `${t.tid === p.pid ? 'main' : t.comm} ${t.percent.toFixed(2)}`).join(', ');
    console.log(`    ${p.role.padEnd(22)} pid ${String(p.pid).padEnd(8)} ${p.percent.toFixed(2).padStart(5)} %   threads: ${threads}`);
  }
  return total;
}

async function memoryAndIdle(server) {
  const results = new Map(SYSTEMS.map((s) => [s, []]));
  for (let round = 0; round < MEMORY_ROUNDS; round += 1) {
    for (const system of SYSTEMS) results.get(system).push(await memoryRound(system, server, round === 0));
  }
  console.log('memory, main page and tabs opened one by one, each figure once settled:');
  const figures = new Map();
  for (const [system, rounds] of results) {
    rounds.forEach((r, i) => printMemory(system, i, r));
    const last = (key) => median(rounds.map((r) => r.steps[r.steps.length - 1][key]));
    figures.set(system, {
      pss: mib(last('pss')),
      distinct: mib(last('distinct')),
      perTabPss: mib(perTab(rounds, 'pss')),
      perTabDistinct: mib(perTab(rounds, 'distinct')),
    });
  }
  console.log(`idle CPU, all tabs open (% of one core; per process, with its busiest threads):`);
  for (const [system, rounds] of results) figures.get(system).idle = printIdle(system, rounds[0].idle);
  return figures;
}

// ---- the table ----------------------------------------------------------------------------------

function printTable(start, memory) {
  const cell = (value, digits, of) => {
    const text = value.toFixed(digits);
    return of === undefined ? text : `${text} (${(value / of).toFixed(2)} ×)`;
  };
  const goal = (met, text) => `${text}: ${met ? 'met' : 'not met'}`;
  const o = memory.get(orvane);
  const b = memory.get(bare);
  const c = memory.get(chromium);
  const rows = [
    ['cold start to page loaded, fresh profile (median ms)', start.get(orvane), start.get(bare), start.get(chromium), 0,
      goal(start.get(orvane) <= 0.8 * start.get(chromium), '≤ 0.8 × chromium')],
    ['total PSS, main page + 6 tabs (MiB)', o.pss, b.pss, c.pss, 0, goal(o.pss <= 0.6 * c.pss, '≤ 0.6 × chromium')],
    ['distinct physical pages, main page + 6 tabs (MiB)', o.distinct, b.distinct, c.distinct, 0, '—'],
    ['memory per extra tab (MiB PSS)', o.perTabPss, b.perTabPss, c.perTabPss, 1,
      goal(o.perTabPss <= c.perTabPss, '≤ chromium\'s')],
    ['memory per extra tab (MiB distinct pages)', o.perTabDistinct, b.perTabDistinct, c.perTabDistinct, 1, '—'],
    [`idle CPU, 6 idle tabs, ${IDLE_S} s (% of one core)`, o.idle, b.idle, c.idle, 2, goal(o.idle <= c.idle, '≤ chromium\'s')],
  ];
  console.log('');
  console.log('| figure | Orvane | bare WebKitGTK program (compositing off) | Debian\'s chromium | goal |');
  console.log('|---|---|---|---|---|');
  for (const [figure, ov, bv, cv, digits, goalText] of rows) {
    console.log(`| ${figure} | ${cell(ov, digits, cv)} | ${cell(bv, digits, cv)} | ${cell(cv, digits)} | ${goalText} |`);
  }
  console.log('(in brackets: the ratio to chromium; chromium: 7 tabs, bare program: 7 views; per extra tab: the median');
  console.log(' step from one tab to the next; PSS moves when other programs on the machine map the same files, such as');
  console.log(' other chromium instances; distinct pages do not)');
}

const server = await startBeaconServer();
try {
  const start = START_ROUNDS > 0 ? await coldStarts(server) : null;
  const memory = MEMORY_ROUNDS > 0 ? await memoryAndIdle(server) : null;
  if (start && memory) printTable(start, memory);
} finally {
  await server.close();
}
