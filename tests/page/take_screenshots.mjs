// Takes screenshots of the tab-strip page in the dark and light themes, for a person to look at:
//   node tests/page/take_screenshots.mjs <outdir>
// Not part of the test suite.
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { openAddressTab, PageHandle, startEnvironment } from './harness.js';

const outdir = path.resolve(process.argv[2] || '/tmp/orvane-page-shots');
await mkdir(outdir, { recursive: true });
const env = await startEnvironment();

async function shoot(scheme) {
  const context = await env.browser.newContext({ colorScheme: scheme, viewport: { width: 900, height: 420 } });
  const page = await context.newPage();
  await page.addInitScript({ content: env.initScript });
  await page.clock.install({ time: 1_700_000_000_000 });
  // The installed clock runs on real time until it is paused, and pausing cannot go back: pause
  // a day ahead, far beyond any delay between the two calls (no page is loaded yet, so the jump
  // fires nothing).
  await page.clock.pauseAt(1_700_000_000_000 + 86_400_000);
  await page.goto(`${env.baseUrl}/index.html?fake=${encodeURIComponent(JSON.stringify({ permissionGranted: true }))}`);
  const h = new PageHandle(page, () => context.close());
  const file = (name) => path.join(outdir, `${scheme}-${name}.png`);

  // The default tab waits for readiness: the loading overlay is up.
  await h.untilInvoke('create_tab_webview');
  await h.until(() => document.querySelector('#viewport-loading.open'));
  await page.screenshot({ path: file('loading') });
  await page.clock.runFor(200);

  await page.clock.resume();
  await openAddressTab(h, 'www.example.com');
  await h.fire('qj-tab-url', { label: (await h.strip())[1].id, href: 'https://www.example.com/x', title: '一个标题很长很长的页面 — Example Domain with a long title' }, (await h.strip())[1].id);
  await page.click('#add-tab');
  await page.fill('#tab-list .tab.active .tab-input', 'https://typed.example.org/path');
  await page.evaluate(() => document.getElementById('viewport').removeAttribute('data-loaded'));
  await page.hover('#settings-btn');
  await page.screenshot({ path: file('tabs') });

  await page.click('#settings-btn');
  await h.until(() => document.querySelector('#settings-modal.open'));
  await page.screenshot({ path: file('settings') });
  await h.close();
}

for (const scheme of ['dark', 'light']) {
  await shoot(scheme);
}
await env.close();
console.log(`screenshots in ${outdir}`);
