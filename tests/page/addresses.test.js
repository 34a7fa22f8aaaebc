import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startEnvironment } from './harness.js';

let env;
let page;
before(async () => {
  env = await startEnvironment({ extraPages: { '/blank.html': '<!doctype html><title>blank</title>' } });
  page = await env.browser.newPage();
  await page.goto(`${env.baseUrl}/blank.html`);
});
after(() => env.close());

function inPage(name, args) {
  return page.evaluate(
    async ([fn, list]) => {
      const module = await import('/src/addresses.js');
      return list.map((a) => module[fn](...a));
    },
    [name, args],
  );
}

test('normalizeUrl accepts web addresses and rejects everything else', async () => {
  const cases = [
    ['   ', null],
    ['', null],
    ['example.com', 'https://example.com/'],
    ['  example.com/a?b=1#c  ', 'https://example.com/a?b=1#c'],
    ['HTTP://Example.COM/Path', 'http://example.com/Path'],
    ['hTTps://a.b', 'https://a.b/'],
    ['localhost:8080/x', 'https://localhost:8080/x'],
    ['http://localhost', 'http://localhost/'],
    ['192.168.1.20:3000', 'https://192.168.1.20:3000/'],
    ['例子.测试', 'https://xn--fsqu00a.xn--0zwm56d/'],
    ['sub-1.my-host.org', 'https://sub-1.my-host.org/'],
    ['intranet', null],
    ['my_host.com', null],
    ['[::1]', null],
    ['http://[::1]:80/', null],
    ['1.2.3.256', null],
    ['ftp://example.com', null],
    ['javascript:alert(1)', null],
    ['exa mple.com', null],
  ];
  const results = await inPage('normalizeUrl', cases.map(([text]) => [text]));
  assert.deepEqual(
    results.map((result, i) => [cases[i][0], result]),
    cases,
  );
});

test('titleFromUrl takes the host name without one leading www.', async () => {
  const cases = [
    [['https://www.example.com/a', 1], 'example.com'],
    [['https://www.www.example.com/', 2], 'www.example.com'],
    [['http://news.example.org:8080/x', 2], 'news.example.org'],
    [['file:///tmp/a.html', 3], '页签 3'],
    [['not an address', 4], '页签 4'],
    [['https://www./', 5], '页签 5'],
  ];
  const results = await inPage('titleFromUrl', cases.map(([args]) => args));
  assert.deepEqual(results, cases.map(([, expected]) => expected));
});
