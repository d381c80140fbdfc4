// Run in the page before its scripts (page.addInitScript): the names typed and "Spiel
// starten" clicked as soon as the dialog is there, so that every file of the game is still to
// come; window.clickAt is the click's time.
export function startAtDialog() {
  window.addEventListener('DOMContentLoaded', () => {
    for (const [id, name] of [['IDC_PLAYER1_NAME', 'Anna'], ['IDC_PLAYER2_NAME', 'Bert']]) {
      const field = document.getElementById(id);
      field.value = name;
      field.dispatchEvent(new Event('input'));
    }
    window.clickAt = performance.now();
    document.getElementById('IDC_START_GAME').click();
  });
}
