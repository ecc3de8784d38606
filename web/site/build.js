// The window, built from the definition that the game's worker hands over: its
// controls at the design's places, the board and the menu bar. Each control runs its
// command through `run`; a click on a field goes to `fieldClick`.
import {boardKey, setCursor} from './board.js';
import {element} from './element.js';
import {buildMenu} from './menubar.js';
import {parts} from './parts.js';
import {arrange} from './tab-order.js';

// The design's place of a control, as custom properties: the style sheet puts it
// there on a desktop-size screen and lays it out for a thumb on a small one.
function place(node, box) {
  node.style.setProperty('--left', box.left + 'px');
  node.style.setProperty('--top', box.top + 'px');
  node.style.setProperty('--width', box.width + 'px');
  node.style.setProperty('--height', box.height + 'px');
}

function font(node, height, bold) {
  node.style.setProperty('--font', height + 'px');
  node.style.setProperty('--weight', bold ? 'bold' : 'normal');
}

export function buildWindow(definition, run, fieldClick) {
  parts.definition = definition;
  const {win, client} = parts;
  const w = definition.window;
  document.title = w.title;
  win.style.setProperty('--width', w.width + 'px');
  win.style.setProperty('--height', (w.menuHeight + w.clientHeight) + 'px');
  win.style.setProperty('--window-font', w.fontHeight + 'px');
  document.getElementById('mMenu').style.setProperty('--height', w.menuHeight + 'px');
  client.style.setProperty('--width', w.width + 'px');
  client.style.setProperty('--height', w.clientHeight + 'px');
  buildMenu(definition.menu, run);
  for (const control of definition.controls) {
    if (control.name === definition.boardBefore)
      buildBoard(definition, fieldClick);
    buildControl(definition, control, run);
  }
  parts.tabStops.sort((a, b) => a.tabOrder - b.tabOrder);
  arrange();
}

function buildControl(definition, control, run) {
  const client = parts.client;
  let node;
  if (control.kind === 'button') {
    node = element('button', 'button', client);
    node.type = 'button';
    node.textContent = control.text;
    node.tabIndex = 0;
    if (control.tabOrder >= 0)
      parts.tabStops.push({node, tabOrder: control.tabOrder});
    node.addEventListener('click', () => run(control.command));
  } else if (control.kind === 'memo') {
    node = element('div', 'memo', client);
    node.textContent = control.text;
    node.style.background = definition.window.memoColor;
    node.setAttribute('role', 'textbox');
    node.setAttribute('aria-multiline', 'true');
    node.setAttribute('aria-readonly', 'true');
    // Named by its first line, as a reader would name it, without the colon.
    node.setAttribute('aria-label', control.text.split('\n')[0].replace(/:$/, ''));
  } else {
    // The window's one static text is its title line: the page's heading.
    node = element('h1', 'static', client);
    node.textContent = control.text;
  }
  node.id = control.name;
  place(node, control.box);
  font(node, control.fontHeight, control.bold);
  parts.controls.set(control.name, node);
}

// The board is a grid of six rows of six cells; each cell is a field's square,
// named for a screen reader with the field's place and content, and holds its
// caption.
function buildBoard(definition, fieldClick) {
  const {fields} = parts;
  const board = element('div', 'board', parts.client);
  parts.board = board;
  board.id = 'board';
  board.setAttribute('role', 'grid');
  board.setAttribute('aria-label', definition.window.title);
  const outline = definition.outline;
  board.style.setProperty('--outline', `${outline.width}px solid ${outline.color}`);
  let row = null;
  for (const field of definition.fields) {
    if (field.column === 0) {
      row = element('div', 'row', board);
      row.setAttribute('role', 'row');
    }
    const shape = element('div', 'shape', row);
    shape.id = field.shape;
    shape.setAttribute('role', 'gridcell');
    shape.tabIndex = -1;
    place(shape, field.shapeBox);
    shape.style.setProperty('--row', field.row);
    shape.style.setProperty('--column', field.column);
    const caption = element('div', 'caption', shape);
    caption.id = field.caption;
    caption.setAttribute('aria-hidden', 'true');
    caption.textContent = definition.caption.text;
    font(caption, definition.caption.fontHeight, definition.caption.bold);
    caption.style.setProperty('--align', definition.caption.centred ? 'center' : 'left');
    // The caption sits at its own place in the window, inside its square's outline.
    place(caption, {left: field.captionBox.left - field.shapeBox.left - outline.width,
                    top: field.captionBox.top - field.shapeBox.top - outline.width,
                    width: field.captionBox.width, height: field.captionBox.height});
    shape.addEventListener('click', (event) => {
      // The caption takes the click, as in the window. A screen reader's click on
      // the cell itself (a click without a pointer, detail 0) counts as one too.
      if (event.target === caption || event.detail === 0) {
        setCursor(fields.findIndex((f) => f.shape === shape));
        fieldClick(field.row, field.column);
      }
    });
    // The pointer leaves the focus where it was, as a click on a field does in the
    // window; the keyboard's way onto the board is Tab.
    shape.addEventListener('mousedown', (event) => event.preventDefault());
    fields.push({shape, caption, row});
  }
  board.addEventListener('keydown', (event) => boardKey(event, fieldClick));
}
