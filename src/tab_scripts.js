// Scripts the tab-strip page evaluates inside tab pages. Outside values enter them only as
// JSON literals, so no value can change what a script does. The scripts themselves are the
// files of src/injected/, built into texts at bundle time.
import READY_SCRIPT from 'injected:ready';
import REPORT_SCRIPT from 'injected:report';

// The JSON serialisation of `value` as a script literal. "<", ">", "&" and the two line
// separators are escaped as well, so the literal stays inert even inside an HTML script element.
export function scriptLiteral(value) {
  return JSON.stringify(value).replace(/[<>&\u2028\u2029]/g, (ch) => {
    return `\\u${ch.charCodeAt(0).toString(16).padStart(4, '0')}`;
  });
}

// Emits "qj-webview-ready" {label} once the tab page has finished loading.
export function readyScript(label) {
  return `${READY_SCRIPT}(${scriptLiteral(label)});`;
}

// Emits "qj-tab-url" {label, href, title} with the tab page's current address and title, unless
// the address is `knownHref`: a report that would change nothing costs no event.
export function reportScript(label, knownHref = null) {
  return `${REPORT_SCRIPT}(${scriptLiteral(label)}, ${scriptLiteral(knownHref)});`;
}
