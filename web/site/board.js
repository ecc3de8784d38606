// The board is one tab stop, an ARIA grid with a roving tabindex: the arrows move
// between the fields in use, Home and End go to the ends of the row, and Enter or
// Space on a field does what a click on it does. `cursor` is the field that takes
// the board's focus.
import {busy, ended} from './mode.js';
import {parts} from './parts.js';

export let cursor = 0;

// The fields in use in a row: the board's size.
export const boardSize = () => parts.fields.filter((f) => f.row === parts.fields[0].row &&
                                                          !f.shape.hidden).length;

export function setCursor(index) {
  cursor = index;
}

export function moveCursor(index) {
  cursor = index;
  parts.fields.forEach((f, k) => { f.shape.tabIndex = k === cursor ? 0 : -1; });
}

export function boardKey(event, fieldClick) {
  const fields = parts.fields;
  const at = fields.findIndex((f) => f.shape === event.target);
  if (at < 0 || busy || ended || event.altKey || event.ctrlKey || event.metaKey)
    return;
  const size = boardSize();
  let r = Math.floor(at / 6), c = at % 6;
  const key = event.key;
  if (key === 'ArrowLeft')
    c = Math.max(0, c - 1);
  else if (key === 'ArrowRight')
    c = Math.min(size - 1, c + 1);
  else if (key === 'ArrowUp')
    r = Math.max(0, r - 1);
  else if (key === 'ArrowDown')
    r = Math.min(size - 1, r + 1);
  else if (key === 'Home')
    c = 0;
  else if (key === 'End')
    c = size - 1;
  else if (key === 'Enter' || key === ' ')
    fieldClick(r, c);
  else
    return;
  event.preventDefault();
  moveCursor(r * 6 + c);
  fields[cursor].shape.focus();
}
