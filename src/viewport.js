// The viewport element: its rectangle and the two flags the style sheet shows.
import { state } from './state.js';

// The viewport's box in the page's layout pixels, which are the main window's logical pixels.
export function viewportRect() {
  const box = state.els.viewport.getBoundingClientRect();
  return { x: box.left, y: box.top, width: box.width, height: box.height };
}

// data-loaded="true" while at least one tab exists: the placeholder fades out.
export function setLoadedFlag() {
  if (state.openTabs.length > 0) {
    state.els.viewport.setAttribute('data-loaded', 'true');
  } else {
    state.els.viewport.removeAttribute('data-loaded');
  }
}

export function setLoading(on) {
  const overlay = state.els.viewportLoading;
  overlay.classList.toggle('open', on);
  overlay.setAttribute('aria-hidden', on ? 'false' : 'true');
}
