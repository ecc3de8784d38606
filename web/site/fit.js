// Fitting the viewport. The window's client area is scaled down to fit and never cut
// off; never enlarged, so that on a large screen it is the design's pixels. The menu
// bar and its menus keep their size above it, so that they stay as easy to hit and
// to read. Where the scaled client area would show a button under kSmallestButton,
// the style sheet lays the same window out for a thumb (.touch).
import {parts} from './parts.js';
import {arrange} from './tab-order.js';

// Below this many CSS pixels a button of the scaled window is too small to hit.
const kSmallestButton = 24;

const stage = document.getElementById('stage');

export function fit() {
  const {definition, win, client} = parts;
  if (!definition)
    return;
  const {width, menuHeight, clientHeight} = definition.window;
  const fitted = (across, down) => Math.min(1, across / width, (down - menuHeight) / clientHeight);
  const button = Math.min(...definition.controls.filter((c) => c.kind === 'button')
                              .map((c) => Math.min(c.box.width, c.box.height)));
  const touch = button * fitted(window.innerWidth, window.innerHeight) < kSmallestButton;
  document.documentElement.classList.toggle('touch', touch);
  arrange();
  for (const property of ['--shown-width', '--shown-height'])
    win.style.removeProperty(property);
  if (touch) {
    client.style.transform = '';
    win.style.left = '';
    win.style.top = '';
    delete win.dataset.scale;
    return;
  }
  const scale = fitted(stage.clientWidth, stage.clientHeight);
  const shownWidth = width * scale;
  const shownHeight = menuHeight + clientHeight * scale;
  const left = Math.max(0, Math.floor((stage.clientWidth - shownWidth) / 2));
  const top = Math.max(0, Math.floor((stage.clientHeight - shownHeight) / 2));
  client.style.transform = scale === 1 ? 'none' : `scale(${scale})`;
  if (scale !== 1) {
    win.style.setProperty('--shown-width', shownWidth + 'px');
    win.style.setProperty('--shown-height', shownHeight + 'px');
  }
  win.style.left = left + 'px';
  win.style.top = top + 'px';
  win.dataset.scale = String(scale);
}

window.addEventListener('resize', fit);
