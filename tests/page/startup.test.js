import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { DEFAULT_LOGIN_URL, openPage, startEnvironment } from './harness.js';

let env;
before(async () => {
  env = await startEnvironment({ extraPages: { '/no-app.html': '<!doctype html><script type="module" src="/assets/index-Ck994hmb.js"></script>' } });
});
after(() => env.close());

const RULE = '='.repeat(42);

test('start-up writes its lines in order, then the started steps run', async () => {
  const h = await openPage(env, { permissionGranted: true });
  await h.untilLine('[QJ-DEBUG] clipboard-quick-reply listener installed');
  await h.untilLine('✅ 通知权限已授予');
  const lines = (await h.lines()).map(([, first]) => first);
  assert.deepEqual(lines.slice(0, 10), [
    '🖥️ 检测到平台: Linux',
    RULE,
    '📝 使用说明：',
    '在控制台执行: sendTestNotification()',
    '即可发送测试通知',
    RULE,
    '🚀 应用初始化开始...',
    '💡 在主窗口控制台执行: testNotify()',
    '✅ 应用初始化完成',
  ].concat(lines.slice(9, 10)));
  assert.deepEqual(new Set(lines.slice(9)), new Set(['✅ 通知权限已授予', '[QJ-DEBUG] clipboard-quick-reply listener installed']));

  const listens = await h.invokes('plugin:event|listen');
  assert.deepEqual(
    listens.map(({ event, target }) => [event, target]),
    ['qj-webview-ready', 'qj-tab-url', 'qj-insert-result', 'clipboard-quick-reply'].map((e) => [e, { kind: 'Any' }]),
  );
  assert.ok(listens.every(({ handler }) => Number.isInteger(handler)));

  // The default tab: created over the viewport for the default login address, shown once ready.
  const [create] = await h.invokes('create_tab_webview');
  assert.match(create.label, /^tab-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  assert.equal(create.url, DEFAULT_LOGIN_URL);
  const viewport = await h.page.evaluate(() => document.getElementById('viewport').getBoundingClientRect().toJSON());
  assert.deepEqual([create.x, create.y, create.width, create.height], [viewport.x, viewport.y, viewport.width, viewport.height]);
  await h.untilInvoke('plugin:webview|set_webview_focus', { label: create.label });
  assert.deepEqual(await h.strip(), [{ id: create.label, active: true, title: '智能客服', input: null, closable: false }]);
  assert.equal(await h.addDisabled(), false);
  assert.equal(await h.page.getAttribute('#viewport', 'data-loaded'), 'true');
  assert.equal(await h.page.evaluate(() => document.documentElement.className), 'platform-linux');
  await h.close();
});

test('the document and the shell markup', async () => {
  const h = await openPage(env);
  const doc = await h.page.evaluate(() => ({
    lang: document.documentElement.lang,
    title: document.title,
    charset: document.characterSet,
    viewport: document.querySelector('meta[name=viewport]').content,
    toolbar: [...document.querySelector('.toolbar').children].map((e) => e.id),
    settings: ['aria-label', 'title', 'type'].map((a) => document.getElementById('settings-btn').getAttribute(a)),
    add: [document.getElementById('add-tab').textContent, document.getElementById('add-tab').getAttribute('aria-label')],
    placeholder: document.querySelector('.viewport__placeholder').textContent,
    loading: document.getElementById('viewport-loading').textContent,
    modal: document.getElementById('settings-modal').getAttribute('aria-hidden'),
    input: document.getElementById('settings-url-input').placeholder,
    buttons: [...document.querySelectorAll('.modal-actions button')].map((b) => b.id + ':' + b.textContent),
  }));
  assert.deepEqual(doc, {
    lang: 'zh-CN',
    title: '多页签 Webview',
    charset: 'UTF-8',
    viewport: 'width=device-width, initial-scale=1.0',
    toolbar: ['tab-list', 'settings-btn', 'add-tab'],
    settings: ['设置默认登录地址', '设置默认登录地址', 'button'],
    add: ['+', '新建页签'],
    placeholder: '创建页签后，页面会在这里加载。',
    loading: '加载中…',
    modal: 'true',
    input: DEFAULT_LOGIN_URL,
    buttons: ['settings-reset:重置', 'settings-save:保存'],
  });
  await h.close();
});

test('a Windows host with the permission already denied asks for it once', async () => {
  const h = await openPage(env, { platform: 'Win32', permissionGranted: false, requestAnswer: 'granted' });
  await h.untilLine('✅ 通知权限已授予');
  const lines = (await h.lines()).map(([, first]) => first);
  assert.equal(lines[0], '🖥️ 检测到平台: Windows');
  assert.deepEqual(lines.slice(lines.indexOf('✅ 应用初始化完成') + 1).filter((l) => !l.startsWith('[QJ-DEBUG]')), [
    '📢 请求通知权限...',
    '✅ 通知权限已授予',
  ]);
  // Only the notification script's own question as it is injected: the page sees "denied".
  assert.equal((await h.invokes('plugin:notification|is_permission_granted')).length, 1);
  assert.equal((await h.invokes('plugin:notification|request_permission')).length, 1);
  assert.equal(await h.page.evaluate(() => document.documentElement.className), 'platform-win32');
  await h.close();
});

test('without the app element the module stops before attaching anything', async () => {
  const h = await openPage(env, {}, { path: '/no-app.html' });
  await h.page.waitForLoadState('load');
  assert.ok(h.errors.some((message) => message.includes('根节点 #app 缺失')), h.errors.join('\n'));
  // Only the notification script's own question, asked as the shell injects it.
  assert.deepEqual((await h.invokes()).map((entry) => entry.cmd), ['plugin:notification|is_permission_granted']);
  await h.close();
});

test('right clicks open no menu over the toolbar only', async () => {
  const h = await openPage(env);
  const prevented = await h.page.evaluate(() =>
    ['#tab-list .tab', '#tab-list', '#add-tab', '#settings-btn svg', '.viewport__placeholder', '.modal-card'].map((selector) => {
      const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
      document.querySelector(selector).dispatchEvent(event);
      return event.defaultPrevented;
    }),
  );
  assert.deepEqual(prevented, [true, true, true, true, false, false]);
  await h.close();
});
