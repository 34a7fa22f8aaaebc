// What /proc tells about a whole program: the processes of its session, their memory (PSS, and
// the distinct physical pages that they map, from pagemap) and their CPU time. Every program is
// started as the leader of a session of its own, so the session holds all of its processes, also
// those that daemonise away from their parent.
import { closeSync, openSync, readFileSync, readSync, readdirSync } from 'node:fs';
import { execFileSync } from 'node:child_process';

export const CLK_TCK = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));
const PAGE_SIZE = Number(execFileSync('getconf', ['PAGESIZE'], { encoding: 'utf8' }));

// The name and the fields after it of /proc/PID/stat (or /proc/PID/task/TID/stat).
function stat(path) {
  const text = readFileSync(`/proc/${path}/stat`, 'utf8');
  const close = text.lastIndexOf(')');
  return { comm: text.slice(text.indexOf('(') + 1, close), fields: text.slice(close + 2).split(' ') };
}

// Every process: [{pid, ppid, sid, comm}], in process id order.
function allProcesses() {
  const found = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const { comm, fields } = stat(entry);
      found.push({ pid: Number(entry), ppid: Number(fields[1]), sid: Number(fields[3]), comm });
    } catch {
      // ended meanwhile
    }
  }
  return found.sort((a, b) => a.pid - b.pid);
}

// The processes of a session: [{pid, ppid, sid, comm}], in process id order.
export function sessionProcesses(sid) {
  return allProcesses().filter((p) => p.sid === sid);
}

// A process and its descendants: [{pid, ppid, sid, comm}], in process id order.
export function processTree(root) {
  const all = allProcesses();
  const inTree = new Set([root]);
  // Parents have lower ids as a rule, but not after the ids wrap: repeat until nothing is added.
  for (let added = true; added;) {
    added = false;
    for (const p of all) {
      if (!inTree.has(p.pid) && inTree.has(p.ppid)) {
        inTree.add(p.pid);
        added = true;
      }
    }
  }
  return all.filter((p) => inTree.has(p.pid));
}

// Kills every process of the session and waits until none is left.
export async function killSession(sid, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const left = sessionProcesses(sid).filter((p) => !isZombie(p.pid));
    if (left.length === 0) return;
    for (const p of left) {
      try {
        process.kill(p.pid, 'SIGKILL');
      } catch {
        // ended meanwhile
      }
    }
    if (Date.now() > deadline) throw new Error(`processes of session ${sid} outlived SIGKILL: ${left.map((p) => p.pid)}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

function isZombie(pid) {
  try {
    return stat(String(pid)).fields[0] === 'Z';
  } catch {
    return true;
  }
}

// Proportional set size of a process in KiB (0 when it has gone).
export function pssKiB(pid) {
  try {
    const match = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
    return match ? Number(match[1]) : 0;
  } catch {
    return 0;
  }
}

// The mapped regions of a process that have resident pages: [[start, end]] as page numbers.
function residentRegions(pid) {
  const regions = [];
  let current = null;
  for (const line of readFileSync(`/proc/${pid}/smaps`, 'utf8').split('\n')) {
    const header = /^([0-9a-f]+)-([0-9a-f]+) /.exec(line);
    if (header) {
      current = [parseInt(header[1], 16) / PAGE_SIZE, parseInt(header[2], 16) / PAGE_SIZE];
    } else if (current && line.startsWith('Rss:')) {
      if (Number(/\d+/.exec(line)[0]) > 0) regions.push(current);
      current = null;
    }
  }
  return regions;
}

const CHUNK_PAGES = 1 << 16;

// Adds the page frame numbers of the process's present pages to `frames`. Needs root: without
// CAP_SYS_ADMIN the kernel reports every frame number as 0.
function addFrames(pid, frames) {
  let fd;
  try {
    fd = openSync(`/proc/${pid}/pagemap`, 'r');
  } catch {
    return;
  }
  const buffer = Buffer.alloc(CHUNK_PAGES * 8);
  try {
    for (const [start, end] of residentRegions(pid)) {
      for (let page = start; page < end; page += CHUNK_PAGES) {
        const count = Math.min(CHUNK_PAGES, end - page);
        const bytes = readSync(fd, buffer, 0, count * 8, page * 8);
        for (let offset = 0; offset + 8 <= bytes; offset += 8) {
          const high = buffer.readUInt32LE(offset + 4);
          if ((high & 0x80000000) === 0) continue;  // not present (absent or swapped)
          frames.add((high & 0x7fffff) * 0x100000000 + buffer.readUInt32LE(offset));
        }
      }
    }
  } catch {
    // the process ended while it was read
  } finally {
    closeSync(fd);
  }
}

// Distinct physical pages mapped by any of the processes, in KiB: a page that several of them
// share counts once, whoever else maps it too. Unlike PSS it does not move when other programs
// on the machine map the same libraries.
export function distinctKiB(pids) {
  const frames = new Set();
  for (const pid of pids) addFrames(pid, frames);
  if (frames.size === 1 && frames.has(0)) {
    throw new Error('pagemap shows no page frame numbers: run the benchmark as root');
  }
  frames.delete(0);
  return (frames.size * PAGE_SIZE) / 1024;
}

// CPU time per process and per thread: {pid: {comm, ticks, threads: {tid: {comm, ns}}}}, of the
// processes given ([{pid, comm}], a session's by default). A process's ticks (user + system)
// include its ended threads; a thread's run time comes from schedstat, in nanoseconds.
export function cpuSnapshot(sid, processes = sessionProcesses(sid)) {
  const snapshot = new Map();
  for (const { pid, comm } of processes) {
    try {
      const { fields } = stat(String(pid));
      const threads = new Map();
      for (const tid of readdirSync(`/proc/${pid}/task`)) {
        try {
          const thread = stat(`${pid}/task/${tid}`);
          const ns = Number(readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0]);
          threads.set(Number(tid), { comm: thread.comm, ns });
        } catch {
          // ended meanwhile
        }
      }
      snapshot.set(pid, { comm, ticks: Number(fields[11]) + Number(fields[12]), threads });
    } catch {
      // ended meanwhile
    }
  }
  return snapshot;
}

// Per process of `after`: CPU in % of one core over `seconds`, with its threads' shares.
export function cpuUse(before, after, seconds) {
  const use = [];
  for (const [pid, now] of after) {
    const then = before.get(pid);
    const percent = (100 * (now.ticks - (then?.ticks ?? 0))) / CLK_TCK / seconds;
    const threads = [];
    for (const [tid, thread] of now.threads) {
      const ns = thread.ns - (then?.threads.get(tid)?.ns ?? 0);
      threads.push({ tid, comm: thread.comm, percent: (100 * ns) / 1e9 / seconds });
    }
    threads.sort((a, b) => b.percent - a.percent);
    use.push({ pid, comm: now.comm, percent, threads });
  }
  return use;
}
