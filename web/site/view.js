// Draws the state the game's worker sends: each field's fill, caption and name, the
// buttons' enabled state and the menu items' check marks. It decides nothing.
import {boardSize, cursor, moveCursor} from './board.js';
import {menuItems} from './menubar.js';
import {parts} from './parts.js';
import {focusNextStop} from './tab-order.js';

export let shown = null; // the state drawn last

export function draw(state) {
  const {fields, board, controls} = parts;
  shown = state;
  state.fields.forEach((field, index) => {
    const {shape, caption} = fields[index];
    shape.hidden = !field.shapeVisible;
    shape.style.background = field.fill;
    caption.hidden = !field.captionVisible;
    if (caption.textContent !== field.text)
      caption.textContent = field.text;
    caption.style.color = field.color;
    shape.setAttribute('aria-label', field.name);
    shape.setAttribute('aria-selected', String(field.selected));
  });
  // A row of hidden fields is no row of the board; the touch layout sizes the
  // board by the rows it shows.
  const rows = [...new Set(fields.map((f) => f.row))];
  for (const row of rows)
    row.hidden = fields.every((f) => f.row !== row || f.shape.hidden);
  board.style.setProperty('--size', rows.filter((row) => !row.hidden).length);
  const focused = document.activeElement;
  // A smaller New hides the field the board's focus was on: its row's or column's
  // last field in use takes it.
  const size = boardSize();
  moveCursor(Math.min(Math.floor(cursor / 6), size - 1) * 6 + Math.min(cursor % 6, size - 1));
  if (focused && focused.classList.contains('shape') && focused.hidden)
    fields[cursor].shape.focus();
  for (const [name, enabled] of Object.entries(state.enabled))
    controls.get(name).disabled = !enabled;
  // A button disabled while it has the focus hands it on along the tab order, as the
  // window's toolkit does (Done, after its verdict, to the 1 button).
  if (focused && focused.disabled)
    focusNextStop(focused, 1);
  for (const [name, checked] of Object.entries(state.checked))
    menuItems.get(name).setAttribute('aria-checked', String(checked));
}
