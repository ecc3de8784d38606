// The order a reader and Tab go through the controls, and the tab stops.
import {cursor} from './board.js';
import {parts} from './parts.js';

export const touchLayout = () => document.documentElement.classList.contains('touch');

// The document's order is the order a reader and Tab go through the controls. In
// the window it is the design's tab order, with the window's other controls before
// its stops, then Show and the board; they overlap nothing, so the window looks the
// same. In the touch layout it is the order in which the controls are shown, top to
// bottom and left to right, the board first.
export function arrange() {
  const {client, controls, definition} = parts;
  let order;
  if (touchLayout()) {
    const shown = [...client.children].map((node) => [node, node.getBoundingClientRect()]);
    shown.sort(([, a], [, b]) => Math.round(a.top) - Math.round(b.top) || a.left - b.left);
    order = shown.map(([node]) => node);
  } else {
    const tabbed = stops();
    const others = definition.controls.map((c) => controls.get(c.name))
                       .filter((node) => !tabbed.includes(node));
    order = [...others, ...tabbed.map((stop) => stop.closest('.client > *'))];
  }
  if (order.every((node, k) => client.children[k] === node))
    return;
  // A node moved loses the focus: it goes back where it was.
  const focused = document.activeElement;
  for (const node of order)
    client.appendChild(node);
  if (focused && document.activeElement !== focused)
    focused.focus({preventScroll: true});
}

// The page's tab stops: the window's tab order, the buttons outside it, the board.
function stops() {
  const {client, controls, definition, board} = parts;
  const field = parts.fields[cursor].shape;
  if (touchLayout())
    return [...client.children].flatMap((node) => node === board ? [field]
                                         : node.classList.contains('button') ? [node] : []);
  const others = definition.controls.filter((c) => c.kind === 'button' && c.tabOrder < 0)
                     .map((c) => controls.get(c.name));
  return [...parts.tabStops.map((stop) => stop.node), ...others, field];
}

// The enabled tab stop after (step 1) or before (-1) the given element, wrapping
// around; the first or last one from an element that is no tab stop.
export function focusNextStop(from, step) {
  const all = stops();
  const at = all.indexOf(from);
  for (let k = 1; k <= all.length; ++k) {
    const index = at < 0 ? (step > 0 ? k - 1 : all.length - k)
                         : (at + step * k + all.length * k) % all.length;
    if (!all[index].disabled) {
      all[index].focus();
      return;
    }
  }
}
