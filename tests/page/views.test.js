import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openAddressTab, openPage, startEnvironment } from './harness.js';

let env;
before(async () => {
  env = await startEnvironment();
});
after(() => env.close());

const overlayOpen = (h) => h.page.evaluate(() => document.getElementById('viewport-loading').classList.contains('open'));
const shownLabels = async (h) => (await h.invokes('plugin:webview|webview_show')).map(({ label }) => label);

async function defaultCreated(h) {
  await h.untilInvoke('create_tab_webview');
  const [create] = await h.invokes('create_tab_webview');
  await h.until(() => document.getElementById('viewport-loading').classList.contains('open'), null, 'loading overlay');
  return create.label;
}

test('the readiness wait ends at the tab page\'s report', async () => {
  const h = await openPage(env, {}, { clock: true });
  const home = await defaultCreated(h);
  assert.equal(await h.page.getAttribute('#viewport-loading', 'aria-hidden'), 'false');
  assert.deepEqual(await shownLabels(h), []);
  await h.page.clock.runFor(150);
  await h.untilInvoke('plugin:webview|set_webview_focus', { label: home });
  assert.equal(await overlayOpen(h), false);
  assert.equal(await h.page.getAttribute('#viewport-loading', 'aria-hidden'), 'true');
  assert.deepEqual(await shownLabels(h), [home]);
  // The report follows at once; the probe's script ran in the tab page without error.
  await h.until((label) => window.__fake.timeline.filter((e) => e.args?.label === label && e.cmd === 'eval_in_webview').length >= 2, home);
  assert.deepEqual((await h.timeline()).filter((e) => e.kind === 'tab-page-error'), []);
  await h.close();
});

test('without a report the wait ends at its limit, and a tab no longer active stays hidden', async () => {
  for (const addBlankTab of [false, true]) {
    const h = await openPage(env, { tabPage: { readyState: 'loading' } }, { clock: true });
    const home = await defaultCreated(h);
    // Another page's word does not end this wait.
    await h.fire('qj-webview-ready', { label: home }, 'tab-someone-else');
    if (addBlankTab) {
      await h.page.click('#add-tab');
      await h.untilInvoke('plugin:webview|webview_hide', { label: home });
    }
    await h.page.clock.runFor(11_800);
    assert.equal(await overlayOpen(h), true);
    await h.page.clock.runFor(600);
    await h.until(() => !document.getElementById('viewport-loading').classList.contains('open'), null, 'overlay closed');
    if (addBlankTab) {
      // The show decision is taken in the same step that closes the overlay.
      assert.deepEqual(await shownLabels(h), []);
    } else {
      await h.untilInvoke('plugin:webview|set_webview_focus', { label: home });
      assert.deepEqual(await shownLabels(h), [home]);
    }
    await h.close();
  }
});

test('reports rename a tab only when they come from its own page and bring a new address', async () => {
  const h = await openPage(env);
  const [{ label: home }] = await h.untilInvoke('create_tab_webview').then(() => h.invokes('create_tab_webview'));
  const tab = await openAddressTab(h, 'x.example.com');
  // Only the reports below: the simulated tab pages stop reporting by themselves.
  await h.fake(() => Object.values(window.__fake.pages).forEach((page) => (page.shell = false)));
  const cases = [
    { from: home, payload: { label: tab, href: 'https://evil.example.com/', title: 'Evil' }, title: 'x.example.com' },
    { from: tab, payload: { label: tab, href: '', title: 'Empty' }, title: 'x.example.com' },
    { from: tab, payload: { label: tab, href: 'https://x.example.com/', title: 'Same address' }, title: 'x.example.com' },
    { from: tab, payload: { label: 'tab-unknown', href: 'https://z.example.com/', title: 'Z' }, title: 'x.example.com' },
    { from: tab, payload: { label: tab, href: 'https://x.example.com/inbox', title: '  Inbox  ' }, title: 'Inbox' },
    { from: tab, payload: { label: tab, href: 'https://www.y.example.org/p', title: '  ' }, title: 'y.example.org' },
    { from: tab, payload: { label: tab, href: 'file:///tmp/a', title: '' }, title: '页签 2' },
  ];
  for (const { from, payload, title } of cases) {
    await h.fire('qj-tab-url', payload, from);
    await h.fire('qj-tab-url', { label: home, href: 'https://elsewhere.example.com/', title: 'Home moved' }, home);
    assert.deepEqual(
      (await h.strip()).map((t) => t.title),
      ['智能客服', title],
      JSON.stringify(payload),
    );
  }
  await h.close();
});

test('the periodic report carries the tab page\'s address and title, and sends an event only when it would change something', async () => {
  const h = await openPage(env, {}, { clock: true });
  const home = await defaultCreated(h);
  await h.page.clock.runFor(150);
  await h.page.click('#add-tab');
  await h.page.fill('#tab-list .tab.active .tab-input', 'mail.example.com');
  await h.page.click('#tab-list .tab.active .tab-go');
  const { label } = await h.untilInvoke('create_tab_webview', { url: 'https://mail.example.com/' });
  await h.page.clock.runFor(150);
  await h.until((id) => document.querySelector(`[data-tab-id="${id}"] .tab-title`), label, 'tab loaded');
  const emits = (id) => h.fake((label) => window.__fake.tabEmits.filter((e) => e.label === label && e.event === 'qj-tab-url').length, id);
  const reports = async (id) => (await h.invokes('eval_in_webview')).filter((args) => args.label === id).length;
  // The new tab's page is at the tab's address: its reports run and send nothing.
  const before = await reports(label);
  await h.page.clock.runFor(4500);
  assert.ok((await reports(label)) >= before + 3);
  assert.equal(await emits(label), 0);
  // The default tab's page told its address once; its reports change nothing, so it tells no more.
  assert.equal(await emits(home), 1);

  await h.fake((id) => Object.assign(window.__fake.pages[id], { href: 'https://mail.example.com/box/1', title: '收件箱' }), label);
  await h.page.clock.runFor(1500);
  await h.until((id) => document.querySelector(`[data-tab-id="${id}"] .tab-title`)?.textContent === '收件箱', label, 'renamed');
  // A title of its own at the same address changes nothing and is not sent.
  await h.fake((id) => Object.assign(window.__fake.pages[id], { title: '收件箱 (1)' }), label);
  await h.page.clock.runFor(4500);
  assert.equal(await emits(label), 1);
  assert.equal((await h.strip()).find((t) => t.id === label).title, '收件箱');
  // The default tab's page moves: one report of it, then quiet again.
  await h.fake((id) => Object.assign(window.__fake.pages[id], { href: 'https://login.example.com/next' }), home);
  await h.page.clock.runFor(4500);
  assert.equal(await emits(home), 2);
  assert.equal((await h.strip())[0].title, '智能客服');
  await h.close();
});

test('a tab closed while its web view is being created gets no web view', async () => {
  const h = await openPage(env);
  await h.untilInvoke('plugin:webview|set_webview_focus');
  await h.fake(() => window.__fake.hold('create_tab_webview'));
  await h.page.click('#add-tab');
  await h.page.fill('#tab-list .tab.active .tab-input', 'late.example.com');
  await h.page.click('#tab-list .tab.active .tab-go');
  const { label } = await h.untilInvoke('create_tab_webview', { url: 'https://late.example.com/' });
  await h.page.click(`[data-tab-id="${label}"] .tab-close`);
  await h.until((id) => !document.querySelector(`[data-tab-id="${id}"]`), label, 'tab removed');
  await h.fake(() => window.__fake.release('create_tab_webview'));
  await h.untilInvoke('plugin:webview|webview_close', { label });
  assert.ok(!(await h.fake(() => window.__fake.webviews.map((v) => v.label))).includes(label));
  assert.deepEqual((await h.invokes('eval_in_webview')).filter((args) => args.label === label), []);
  assert.deepEqual(await h.invokes('plugin:dialog|message'), []);
  assert.deepEqual((await h.lines()).filter(([level]) => level === 'error'), []);
  await h.close();
});

test('web views follow the viewport: fallback size at creation, real size in every layout', async () => {
  const h = await openPage(env);
  const [{ label: home }] = await h.untilInvoke('create_tab_webview').then(() => h.invokes('create_tab_webview'));
  await h.untilInvoke('plugin:webview|set_webview_focus', { label: home });
  await h.page.addStyleTag({ content: '.viewport { inset: auto; width: 0; height: 0; }' });
  await h.page.click('#add-tab');
  await h.page.fill('#tab-list .tab.active .tab-input', 'zero.example.com');
  await h.page.click('#tab-list .tab.active .tab-go');
  const create = await h.untilInvoke('create_tab_webview', { url: 'https://zero.example.com/' });
  assert.deepEqual([create.width, create.height], [1280, 720]);
  const size = await h.untilInvoke('plugin:webview|set_webview_size', { label: create.label });
  assert.deepEqual(size.value, { Logical: { width: 0, height: 0 } });
  // Its load over, the tab shows its title in place of the address field, and the toolbar (with
  // the viewport below it) keeps its height: the rectangle measured below is the final one.
  await h.until((id) => document.querySelector(`[data-tab-id="${id}"] .tab-title`), create.label, 'the tab loaded');

  // A resize lays out every tab, the hidden default tab included.
  await h.page.evaluate(() => document.querySelector('style:last-of-type').remove());
  await h.page.setViewportSize({ width: 900, height: 600 });
  const rect = await h.until(() => {
    const r = document.getElementById('viewport').getBoundingClientRect();
    return r.width === 900 && r.toJSON();
  });
  for (const label of [home, create.label]) {
    await h.untilInvoke('plugin:webview|set_webview_size', { label, value: { Logical: { width: rect.width, height: rect.height } } });
    await h.untilInvoke('plugin:webview|set_webview_position', { label, value: { Logical: { x: rect.x, y: rect.y } } });
  }
  await h.close();
});
