// The initialisation script of tab web views in a real tab: media files of the page's own
// origin re-sourced from object URLs, and the last editable element that had the focus.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { servicesAvailable, launchHost, xdotool, waitFor, HTTP } from './harness.mjs';

const skip = !servicesAvailable() && 'needs the test services (run through scripts/run-tests.sh)';

function startHost(t, page) {
  const host = launchHost(`native/${page}?http=${encodeURIComponent(HTTP)}`);
  t.after(() => host.stop());
  return host;
}

// The tab page's "PROBE <json>" lines (tests/e2e/host-pages/native/host.js), parsed; waits for
// the first one that ACCEPT takes. A wait that ends without one names the last probe and the
// last lines of the host's output.
async function probe(host, accept, what) {
  const probes = () => host.consoleLines()
    .filter((l) => l.startsWith('PROBE {'))
    .map((l) => JSON.parse(l.slice('PROBE '.length)));
  try {
    return await waitFor(() => probes().find(accept), { what, timeout: 20000 });
  } catch (error) {
    const last = probes().at(-1);
    error.message += `; last probe: ${last ? JSON.stringify(last) : 'none'}; last output:\n  ${host.lines.slice(-12).join('\n  ')}`;
    throw error;
  }
}

test('a same-origin .MP4 video plays from an object URL, one whose file is missing keeps its address', { skip }, async (t) => {
  const host = startHost(t, 'media.html');
  const seen = await probe(host, (p) => p.missingFetched && p.played,
    'the found video playing from its object URL and the missing one fetched');
  assert.match(seen.found, /^blob:http:\/\/127\.0\.0\.1:\d+\/[0-9a-f-]+$/);
  assert.equal(seen.missing, 'media/missing.MP4');
});

// Where the host page puts the tab, and the form's fields in the tab's own coordinates
// (tests/e2e/pages/native/form.html).
const TAB = { x: 0, y: 40 };
const FIELDS = { text: { x: 120, y: 35 }, button: { x: 120, y: 95 }, password: { x: 120, y: 155 } };

test('the last editable element follows the focus into a text field, not into a button or a password field', { skip }, async (t) => {
  const host = startHost(t, 'focus.html');
  await host.consoleLine('TAB form ready', { timeout: 30000 });
  const id = await host.window('^Orvane$');
  xdotool('windowactivate', '--sync', id);
  const steps = [
    ['text', { active: 'text', last: 'text' }],
    ['button', { active: 'button', last: 'text' }],
    ['password', { active: 'password', last: 'text' }],
  ];
  for (const [field, expected] of steps) {
    xdotool('mousemove', '--window', id, String(TAB.x + FIELDS[field].x), String(TAB.y + FIELDS[field].y), 'click', '1');
    const seen = await probe(host, (p) => p.active === field, `the focus in ${field}`).catch(() => null);
    assert.deepEqual(seen, expected, `after a click in ${field}`);
  }
});
