// An information box: modal, closed by OK, Enter, Space or Escape; focus goes back
// to where it was.
const box = document.getElementById('box');
const boxTitle = document.getElementById('boxTitle');
const boxText = document.getElementById('boxText');
const boxOk = document.getElementById('boxOk');

export const boxOpen = () => box.open;

// Resolves once the box is closed.
export function showBox(title, text) {
  const focused = document.activeElement;
  boxTitle.textContent = title;
  boxText.textContent = text.replaceAll('\r\n', '\n');
  return new Promise((resolve) => {
    const closed = () => {
      box.removeEventListener('close', closed);
      if (focused && focused !== document.body)
        focused.focus();
      resolve();
    };
    box.addEventListener('close', closed);
    box.showModal();
    boxOk.focus();
  });
}

boxOk.addEventListener('click', () => box.close());
box.addEventListener('keydown', (event) => {
  if (event.key === 'Enter' || event.key === ' ') {
    event.preventDefault();
    box.close();
  } else if (event.key === 'Tab') {
    event.preventDefault();
    boxOk.focus();
  }
});
