// Page side of the round-trip benchmark. The driver (roundtrip.mjs) gives it to two pages: the
// tab-strip page of Orvane (test build: the main page's extra script, run before the page's own
// scripts) and the page of the raw program (raw_reply.c). Each page asks the driver for its next
// order over HTTP, runs a batch of sequential calls of the ordered kind, and reports the batch's
// time with the next request; the driver decides whose turn it is, so that the two programs'
// batches alternate. The page clock is coarse (1 ms steps), so only whole batches are timed.
(() => {
  'use strict';
  const CONFIG = __BENCH_CONFIG__;

  async function control(report) {
    const response = await fetch(`${CONFIG.control}/next?who=${CONFIG.who}`, {
      method: 'POST',
      body: JSON.stringify(report),
    });
    return response.json();
  }

  // The smallest step of the page clock over a few of its ticks (a single tick can be stretched
  // by a preemption).
  function clockStep() {
    let step = Infinity;
    let last = performance.now();
    for (let ticks = 0, i = 0; ticks < 20 && i < 10000000; i += 1) {
      const now = performance.now();
      if (now !== last) {
        step = Math.min(step, now - last);
        ticks += 1;
        last = now;
      }
    }
    return step;
  }

  async function run(kinds, ready) {
    let report = { ready, clockStepMs: clockStep() };
    for (;;) {
      const order = await control(report);
      if (order.done) return;
      const call = kinds[order.kind];
      const start = performance.now();
      try {
        for (let i = 0; i < order.calls; i += 1) await call();
        report = { kind: order.kind, calls: order.calls, ms: performance.now() - start };
      } catch (error) {
        report = { kind: order.kind, error: String(error) };
      }
    }
  }

  function failed(error) {
    control({ error: String(error) }).catch(() => {});
  }

  if (CONFIG.who === 'raw') {
    // As long as one of Orvane's calls: the same bytes travel to the handler.
    const message = 'x'.repeat(CONFIG.messageLength);
    const handler = window.webkit.messageHandlers.bench;
    const evalHandler = window.webkit.messageHandlers.bench_eval;
    const notifyHandler = window.webkit.messageHandlers.bench_notify;
    window.addEventListener('load', () => {
      run({
        raw: () => handler.postMessage(message),
        rawEval: () => evalHandler.postMessage(message),
        rawNotify: () => notifyHandler.postMessage(message),
      }, {}).catch(failed);
    });
    return;
  }

  // Orvane: the default tab shows a local page; the first report of its address (the tab-strip
  // page polls it once the tab is shown) names the tab, whose web view takes the evaluations.
  localStorage.setItem(CONFIG.loginUrlKey, CONFIG.tabPage);
  const shell = window.__SHELL__;
  let started = false;
  shell.event.listen('qj-tab-url', (record) => {
    const label = record && record.payload && record.payload.label;
    if (started || typeof label !== 'string') return;
    started = true;
    const invoke = shell.core.invoke;
    run({
      shell: () => invoke('plugin:webview|get_all_webviews', {}),
      eval: () => invoke('eval_in_webview', { label, js: '0' }),
      notify: () => invoke('send_notification', { title: 'Orvane bench', body: 'round trip' }),
    }, { tab: label }).catch(failed);
  }).catch(failed);
})();
