// The page's fixed markup and the small DOM helpers the tab strip is built with.
import { SETTINGS_PLACEHOLDER } from './defaults.js';

const SVG_NS = 'http://www.w3.org/2000/svg';

// Cog wheel with eight rounded teeth around a circle of radius 3.
const GEAR_OUTLINE =
  'M12.71 4.63L14.16 2.24A10 10 0 0 1 17.37 3.57L16.71 6.29A7.4 7.4 0 0 1 17.71 7.29' +
  'L20.43 6.63A10 10 0 0 1 21.76 9.84L19.37 11.29A7.4 7.4 0 0 1 19.37 12.71' +
  'L21.76 14.16A10 10 0 0 1 20.43 17.37L17.71 16.71A7.4 7.4 0 0 1 16.71 17.71' +
  'L17.37 20.43A10 10 0 0 1 14.16 21.76L12.71 19.37A7.4 7.4 0 0 1 11.29 19.37' +
  'L9.84 21.76A10 10 0 0 1 6.63 20.43L7.29 17.71A7.4 7.4 0 0 1 6.29 16.71' +
  'L3.57 17.37A10 10 0 0 1 2.24 14.16L4.63 12.71A7.4 7.4 0 0 1 4.63 11.29' +
  'L2.24 9.84A10 10 0 0 1 3.57 6.63L6.29 7.29A7.4 7.4 0 0 1 7.29 6.29' +
  'L6.63 3.57A10 10 0 0 1 9.84 2.24L11.29 4.63A7.4 7.4 0 0 1 12.71 4.63Z';

const ARROW_PATH = 'M3 8H13M13 8L9 4M13 8L9 12';

// Creates an element with attributes and children (elements or strings, which become text).
export function el(tag, attributes = {}, children = []) {
  const node = document.createElement(tag);
  setAttributes(node, attributes);
  node.append(...children);
  return node;
}

function svg(tag, attributes = {}, children = []) {
  const node = document.createElementNS(SVG_NS, tag);
  setAttributes(node, attributes);
  node.append(...children);
  return node;
}

function setAttributes(node, attributes) {
  for (const [name, value] of Object.entries(attributes)) {
    node.setAttribute(name, value);
  }
}

function lineIcon(size, viewBox, strokeWidth, shapes) {
  return svg(
    'svg',
    {
      width: String(size),
      height: String(size),
      viewBox,
      fill: 'none',
      stroke: 'currentColor',
      'stroke-width': String(strokeWidth),
      'stroke-linecap': 'round',
      'stroke-linejoin': 'round',
      'aria-hidden': 'true',
    },
    shapes,
  );
}

export function gearIcon() {
  return lineIcon(16, '0 0 24 24', 2, [
    svg('circle', { cx: '12', cy: '12', r: '3' }),
    svg('path', { d: GEAR_OUTLINE }),
  ]);
}

export function arrowIcon() {
  return lineIcon(14, '0 0 16 16', 1.5, [svg('path', { d: ARROW_PATH })]);
}

function buildShell() {
  const toolbar = el('header', { class: 'toolbar' }, [
    el('div', { id: 'tab-list', class: 'tabs' }),
    el(
      'button',
      {
        id: 'settings-btn',
        class: 'tab add settings-btn',
        type: 'button',
        'aria-label': '设置默认登录地址',
        title: '设置默认登录地址',
      },
      [gearIcon()],
    ),
    el('button', { id: 'add-tab', class: 'tab add', type: 'button', 'aria-label': '新建页签' }, ['+']),
  ]);

  const viewportArea = el('section', { class: 'webview-container' }, [
    el('div', { id: 'viewport', class: 'viewport' }, [
      el('p', { class: 'viewport__placeholder' }, ['创建页签后，页面会在这里加载。']),
      el('div', { id: 'viewport-loading', class: 'viewport__loading', 'aria-hidden': 'true' }, [
        el('span', { class: 'spinner', 'aria-hidden': 'true' }),
        el('span', { class: 'viewport__loading-text' }, ['加载中…']),
      ]),
    ]),
  ]);

  const settings = el('div', { id: 'settings-modal', class: 'modal-overlay', 'aria-hidden': 'true' }, [
    el('div', { class: 'modal-card', role: 'dialog', 'aria-modal': 'true', 'aria-label': '设置默认登录地址' }, [
      el('h3', { class: 'modal-title' }, ['设置默认登录地址']),
      el('input', {
        id: 'settings-url-input',
        class: 'address-input modal-input',
        type: 'text',
        spellcheck: 'false',
        autocomplete: 'off',
        placeholder: SETTINGS_PLACEHOLDER,
      }),
      el('div', { class: 'modal-actions' }, [
        el('button', { id: 'settings-reset', class: 'modal-btn modal-btn--reset', type: 'button' }, ['重置']),
        el('button', { id: 'settings-save', class: 'modal-btn modal-btn--save', type: 'button' }, ['保存']),
      ]),
    ]),
  ]);

  return el('div', { class: 'app-shell' }, [toolbar, viewportArea, settings]);
}

// Replaces the content of the app element with the page's shell.
export function writeShellMarkup(app) {
  app.replaceChildren(buildShell());
}
