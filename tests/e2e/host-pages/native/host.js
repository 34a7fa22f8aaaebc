// Shared by the host pages that stand in for the tab-strip page: they are served from the local
// origin in the web view "main", so their calls count as the tab-strip page's. They create tab
// web views of pages of the test HTTP server (its address comes in the query, ?http=...) and
// report what they see as console lines beginning "HOST".
(function () {
  'use strict';
  const shell = window.__SHELL__;
  const invoke = shell.core.invoke;
  const http = new URLSearchParams(location.search).get('http');

  // Where the interactive tests put a tab: the whole window below the host's own strip.
  const TAB_RECT = { x: 0, y: 40, width: 1024, height: 728 };

  const log = (...parts) => console.log('HOST', ...parts);
  const outcome = (pending) => pending.then((v) => 'ok ' + JSON.stringify(v), (e) => 'err ' + e);

  function createTab(label, path, rect = TAB_RECT) {
    return invoke('create_tab_webview', { label, url: http + '/' + path, ...rect });
  }

  async function views() {
    const list = await invoke('plugin:webview|get_all_webviews');
    return list.map((view) => view.label).join(',');
  }

  // Logs every delivery of the named events with its source and payload.
  function logEvents(names) {
    return Promise.all(names.map((name) => shell.event.listen(name, (record) => {
      log('event', record.event, 'source=' + record.source, JSON.stringify(record.payload));
    })));
  }

  // Evaluates EXPRESSION in the tab page again and again; the tab page logs "PROBE <json>"
  // whenever its value differs from the last one it logged. EXPRESSION is a constant of the
  // calling host page.
  function probe(label, expression, interval = 150) {
    const script = '(function () { var s; try { s = JSON.stringify(' + expression + '); }' +
      ' catch (e) { s = "error " + e; }' +
      ' if (s !== window.__probeLast) { window.__probeLast = s; console.log("PROBE " + s); } })();';
    const tick = () => invoke('eval_in_webview', { label, js: script })
      .catch((e) => log('probe failed', e))
      .then(() => setTimeout(tick, interval));
    tick();
  }

  // A "check" button at the strip's top left that runs CHECK, for tests that need the host's
  // view at a moment of their choosing (after a pop-up appeared, for example).
  function onCheck(check) {
    const button = document.createElement('button');
    button.id = 'check';
    button.textContent = 'check';
    button.style.cssText = 'position:absolute;left:0;top:0;width:120px;height:40px';
    document.body.append(button);
    let n = 0;
    button.addEventListener('click', async () => {
      n += 1;
      log('check', n, await check());
    });
  }

  window.host = { invoke, http, log, outcome, createTab, views, logEvents, probe, onCheck, TAB_RECT };
})();
