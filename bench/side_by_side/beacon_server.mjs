// The benchmark's page server on the loopback address: serves the benchmark page and stamps the
// arrival of each page's load report (POST /loaded?QUERY) with the monotonic clock, the clock of
// the load stamps of the WebKitGTK programs.
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import { waitFor } from '../../tests/e2e/harness.mjs';

const PAGE = readFileSync(new URL('./page.html', import.meta.url));

export async function startBeaconServer() {
  const arrivals = new Map();  // query text -> [monotonic ns]
  const server = createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    if (request.method === 'POST' && url.pathname === '/loaded') {
      const query = url.search.slice(1);
      arrivals.set(query, [...(arrivals.get(query) ?? []), process.hrtime.bigint()]);
      response.writeHead(204).end();
    } else if (request.method === 'GET' && url.pathname === '/page.html') {
      response.writeHead(200, { 'content-type': 'text/html; charset=utf-8', 'cache-control': 'no-store' }).end(PAGE);
    } else {
      response.writeHead(404).end();
    }
    request.resume();
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  return {
    // The address of the page that reports its load with `query`.
    page: (query) => `${base}/page.html?${query}`,
    // The first arrival of the load report of `query` after the monotonic time `after` (ns),
    // waiting for it.
    loaded: (query, after = 0n, timeout = 60000) =>
      waitFor(() => (arrivals.get(query) ?? []).find((ns) => ns > after), {
        timeout, interval: 20, what: `the load report ${query}`,
      }),
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}
