// The polite live region, which says what a command changed.
const said = document.getElementById('said');

// What it says a command changed, besides a field's own name.
const kSaidCleared = 'the board is cleared';
const kSaidShown = 'the solution is shown';
export const kSaidNew = (size) => `a new ${size} \u00d7 ${size} puzzle`;

// In the fields' own words, what a command changed on the board; nothing where it
// changed nothing.
export function changeSaid(command, before, after) {
  const changed = after.fields.filter((field, k) => field.text !== before.fields[k].text ||
                                                    field.fill !== before.fields[k].fill);
  if (changed.length === 0)
    return '';
  if (command === 'ClearAll')
    return kSaidCleared;
  if (command === 'Show')
    return kSaidShown;
  return changed.length === 1 ? changed[0].name : '';
}

// A new text node each time, so that the same words said twice are heard twice.
export function say(text) {
  if (!text)
    return;
  said.replaceChildren(document.createTextNode(text));
}
