// Tab web views of one site share one web process, and still each counts as itself: what a page
// of one tab sends is that tab's, whatever label it claims; both keep the page API through a
// crash of their shared process (both come back) and through a move to another site's process.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { servicesAvailable, launchHost, waitFor, HTTP } from './harness.mjs';

const skip = !servicesAvailable() && 'needs the test services (run through scripts/run-tests.sh)';

// The web processes of the host, oldest first.
function webProcesses(host) {
  const out = execFileSync('ps', ['--ppid', String(host.child.pid), '--sort=start_time', '-o', 'pid=,comm='],
    { encoding: 'utf8' });
  return out.split('\n').map((l) => l.trim().split(/\s+/))
    .filter(([, name]) => name?.startsWith('WebKitWebProces')).map(([pid]) => Number(pid));
}

// The host's event lines from output line `mark` on: {event, source, payload}.
function events(host, mark) {
  return host.consoleLines(mark).filter((l) => l.startsWith('HOST event ')).map((l) => {
    const [, , event, source, ...payload] = l.split(' ');
    return { event, source: source.replace('source=', ''), payload: JSON.parse(payload.join(' ')) };
  });
}

// What the two tabs' pages sent from `mark` on, once each has sent its insertion result.
async function reports(host, mark, labels = ['tab-a', 'tab-b']) {
  return waitFor(() => {
    const seen = events(host, mark);
    const done = labels.every((label) => seen.some((e) => e.event === 'qj-insert-result' && e.source === label));
    return done ? seen : undefined;
  }, { what: `the reports of ${labels.join(' and ')}`, timeout: 30000 }).catch((error) => {
    error.message += `; output from the mark on:\n${host.lines.slice(mark).join('\n')}`;
    throw error;
  });
}

// Each tab's events arrive under its own label, never under the one its page claims.
function assertOwnSources(seen, labels) {
  for (const label of labels) {
    const page = `${HTTP}/native/shared.html?label=${label}&other=`;
    // Up to its insertion result: what a page sends after that (tab B's, from the other site) is
    // checked below.
    const all = seen.filter((e) => e.source === label);
    const own = all.slice(0, all.findIndex((e) => e.event === 'qj-insert-result') + 1);
    assert.deepEqual(own.map((e) => [e.event, e.payload.label ?? e.payload.tag]),
      [['qj-tab-url', label], ['qj-tab-url', label === 'tab-a' ? 'tab-b' : 'tab-a'], ['qj-insert-result', label]]);
    assert.ok(own.every((e) => e.event !== 'qj-tab-url' || e.payload.href.startsWith(page)), JSON.stringify(own));
  }
}

test('two tabs in one web process each count as themselves, before and after that process ends', { skip }, async (t) => {
  const host = launchHost(`native/shared.html?http=${encodeURIComponent(HTTP)}`);
  t.after(() => host.stop());
  const seen = await reports(host, 0);
  assertOwnSources(seen, ['tab-a', 'tab-b']);
  assert.deepEqual(host.consoleLines().filter((l) => / api /.test(l)).sort(), ['TAB tab-a api function', 'TAB tab-b api function']);
  // The host's own page, and one process for both tabs.
  const processes = webProcesses(host);
  assert.equal(processes.length, 2, `web processes: ${processes}`);

  // Both tabs lose their page together, and both are reloaded at their addresses.
  const mark = host.mark();
  process.kill(processes[1], 'SIGKILL');
  for (const label of ['tab-a', 'tab-b']) {
    await host.consoleLineSince(mark, new RegExp(`^⚠️ 标签页 Webview 进程意外结束，已重新加载: ${label} ${HTTP}/native/shared\\.html`));
  }
  assertOwnSources(await reports(host, mark), ['tab-a', 'tab-b']);

  // Then the host moves tab B to another site: the page there has the API and is still tab B.
  const other = HTTP.replace('127.0.0.1', 'localhost');
  const fromThere = await waitFor(() => {
    const there = events(host, mark).filter((e) => e.source === 'tab-b' && e.payload.href?.startsWith(other));
    return there.length === 2 ? there : undefined;
  }, { what: 'the reports of tab B from the other site', timeout: 30000 });
  assert.deepEqual(fromThere.map((e) => e.payload.label), ['tab-b', 'tab-a']);
  await waitFor(() => host.consoleLines(mark).filter((l) => l === 'TAB tab-b api function').length === 2,
    { what: 'the page API on the other site' });
  await waitFor(() => events(host, mark).filter((e) => e.source === 'tab-b' && e.event === 'qj-insert-result').length === 2,
    { what: 'tab B\'s insertion result from the other site' });
});
