import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openPage, startEnvironment } from './harness.js';

let env;
before(async () => {
  env = await startEnvironment();
});
after(() => env.close());

const RULE = '='.repeat(42);

// The console lines that follow start-up's last line.
async function linesAfterStartUp(h) {
  const lines = await h.lines();
  return lines.slice(lines.findIndex(([, first]) => first === '✅ 应用初始化完成') + 1).filter(([, first]) => !first.startsWith('[QJ-DEBUG]'));
}

// The notification script asks the host once as it is injected; the page asks again only while
// Notification.permission is still "default" (the host's answer did not come).
test('the permission check logs its outcome', async () => {
  const cases = [
    { config: { permissionGranted: true }, lines: [['log', '✅ 通知权限已授予']], asked: false, queries: 1 },
    { config: { requestAnswer: 'granted' }, lines: [['log', '📢 请求通知权限...'], ['log', '✅ 通知权限已授予']], asked: true, queries: 1 },
    { config: { requestAnswer: 'denied' }, lines: [['log', '📢 请求通知权限...'], ['warn', '⚠️ 通知权限被拒绝:', 'denied']], asked: true, queries: 1 },
    {
      config: { failures: { 'plugin:notification|is_permission_granted': 'Command plugin:notification|is_permission_granted not allowed by ACL' } },
      lines: [['warn', '⚠️ 通知权限问题:', 'Command plugin:notification|is_permission_granted not allowed by ACL']],
      asked: false,
      queries: 2,
    },
  ];
  for (const { config, lines, asked, queries } of cases) {
    const h = await openPage(env, config);
    await h.until((n) => {
      const t = window.__fake.timeline;
      const end = t.findIndex((e) => e.args?.[0] === '✅ 应用初始化完成');
      return t.slice(end + 1).filter((e) => e.kind === 'console' && !String(e.args[0]).startsWith('[QJ-DEBUG]')).length >= n;
    }, lines.length);
    assert.deepEqual(await linesAfterStartUp(h), lines, JSON.stringify(config));
    assert.equal((await h.invokes('plugin:notification|request_permission')).length > 0, asked);
    assert.equal((await h.invokes('plugin:notification|is_permission_granted')).length, queries, JSON.stringify(config));
    await h.close();
  }
});

test('the console helpers notify and answer in text', async () => {
  const cases = [
    {
      helper: 'sendTestNotification',
      lines: [RULE, '发送测试通知...', RULE, '✅ 通知发送成功！请查看屏幕右上角'],
      body: '这是一条测试通知消息！',
      answer: '成功',
    },
    { helper: 'testNotify', lines: [RULE, '📤 发送测试通知...', '✅ 通知已发送'], body: '这是一条测试消息', answer: '已发送' },
  ];
  // A notify call refused by the host does not reach the helpers.
  const h = await openPage(env, { failures: { 'plugin:notification|notify': 'Command plugin:notification|notify not allowed by ACL' } });
  for (const { helper, lines, body, answer } of cases) {
    const since = await h.mark();
    const result = await h.page.evaluate((name) => window[name](), helper);
    assert.equal(result, answer);
    const timeline = (await h.timeline()).slice(since);
    assert.deepEqual(timeline.filter((e) => e.kind === 'console').map((e) => e.args[0]), lines);
    assert.deepEqual(timeline.filter((e) => e.cmd?.startsWith('plugin:notification')).map((e) => [e.cmd, e.args]), [
      ['plugin:notification|notify', { options: { title: 'Orvane 测试通知', body } }],
    ]);
  }
  await h.close();
});

test('the console helpers answer with the failure when no notification can be made', async () => {
  const h = await openPage(env);
  await h.page.evaluate(() => {
    window.Notification = undefined;
  });
  const results = await h.page.evaluate(async () => [await window.sendTestNotification(), await window.testNotify()]);
  assert.match(results[0], /^失败: TypeError: .+/);
  assert.match(results[1], /^失败: (?!TypeError).+/);
  const errors = (await h.lines()).filter(([level]) => level === 'error').map(([, first]) => first);
  assert.deepEqual(errors, ['❌ 通知发送失败:', '❌ 失败:']);
  await h.close();
});
