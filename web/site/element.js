// A new element of the window, with its class, in its parent.
export function element(tag, className, parent) {
  const node = document.createElement(tag);
  if (className)
    node.className = className;
  if (parent)
    parent.appendChild(node);
  return node;
}
