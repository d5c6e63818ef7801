// Questions the host puts to the person for one end: {"dialog": {id, title,
// message, actions}} in, {"dialog": id, "value"} out (null when dismissed).
// A dialog sent again after a reconnection is shown once.
export function dialogAnswerer(api, type) {
  const shown = new Set();
  return (message) => {
    const dialog = message.dialog;
    if (!dialog || typeof dialog !== 'object' || shown.has(dialog.id)) return false;
    shown.add(dialog.id);
    api
      .showDialog({ title: dialog.title, message: dialog.message, actions: dialog.actions ?? [] })
      .then(
        (value) => api.send({ type, dialog: dialog.id, value: value ?? null }),
        () => api.send({ type, dialog: dialog.id, value: null }),
      );
    return true;
  };
}
