// The game told in plain German for people beside the board: who rolled what, where the
// piece landed, a red or blue field and where it led, who won. Read from the game's console
// lines, whose words the game keeps as on the desktop; loading lines and coordinates are left
// out. The sentences of one moment form one paragraph of the live region, and the board's
// accessible name says whose turn it is.
'use strict';

(function () {
  const region = document.getElementById('narration');
  const LAST_FIELD = 18;  // the goal: a move past field 17 ends there

  let names = ['', ''];
  let fields = [0, 0];
  let rolls = 0;
  let roller = 1;
  let moved = false;  // a red or blue field moved the roller's piece this turn
  let winner = 0;
  let pending = [];

  const nameOf = (player) => names[player - 1].trim() || 'Spieler ' + player;
  const other = (player) => 3 - player;

  function board() {
    return document.querySelector('#board canvas');
  }

  function tell(sentence) {
    if (pending.length === 0) queueMicrotask(flush);
    pending.push(sentence);
  }

  function flush() {
    const paragraph = document.createElement('p');
    paragraph.textContent = pending.join(' ');
    pending = [];
    region.appendChild(paragraph);
    region.scrollTop = region.scrollHeight;
  }

  function show(state) {
    const canvas = board();
    if (canvas) canvas.setAttribute('aria-label', 'Spielbrett: ' + state);
  }

  function announceState() {
    show(winner ? nameOf(winner) + ' hat gewonnen' : nameOf(rolls % 2 === 0 ? 1 : 2) + ' ist am Zug');
    document.dispatchEvent(new CustomEvent('moxgamestate', { detail: { winner } }));
  }

  function reset() {
    fields = [0, 0];
    rolls = 0;
    winner = 0;
    announceState();
  }

  const events = [
    [/^Start$/, () => {
      reset();
      tell('Das Spiel beginnt: ' + nameOf(1) + ' gegen ' + nameOf(2) + '.');
      tell(nameOf(1) + ' ist am Zug.');
    }],
    [/^Neues Spiel$/, () => {
      reset();
      tell('Neues Spiel. ' + nameOf(1) + ' ist am Zug.');
    }],
    [/^wuerfeln\.\.\.$/, () => {
      roller = rolls % 2 === 0 ? 1 : 2;
      rolls++;
      moved = false;
      show(nameOf(roller) + ' würfelt');
    }],
    [/^Es wurde eine (\d) gewuerfelt$/, (die) => {
      const field = fields[roller - 1] + Number(die);
      tell(nameOf(roller) + ' würfelt eine ' + die +
           (field >= LAST_FIELD ? ' und zieht ins Ziel.' : ' und zieht auf Feld ' + field + '.'));
    }],
    [/^P([12]) ist auf (rotem|blauem) Feld$/, (player, colour) => {
      roller = Number(player);
      moved = true;
      tell(colour === 'rotem' ? 'Rotes Feld: ' + nameOf(roller) + ' muss zurück.'
                              : 'Blaues Feld: ' + nameOf(roller) + ' darf vor.');
    }],
    [/^Player ([12]) hat gewonnen$/, (player) => {
      winner = Number(player);
      tell(nameOf(winner) + ' hat gewonnen!');
    }],
    [/^Player ([12]) auf (\d+): -?\d+, -?\d+$/, (player, field) => {
      roller = Number(player);
      fields[roller - 1] = Number(field);
      if (moved && !winner) tell(nameOf(roller) + ' steht jetzt auf Feld ' + field + '.');
      if (!winner) tell(nameOf(other(roller)) + ' ist am Zug.');
      announceState();
    }],
  ];

  window.MoxNarration = {
    // A game starts with these names as the players typed them.
    begin(first, second) {
      names = [first, second];
      region.replaceChildren();
      winner = 0;
    },
    // One line of the game's console.
    hear(line) {
      for (const [pattern, act] of events) {
        const match = pattern.exec(line);
        if (match) {
          act(...match.slice(1));
          return;
        }
      }
    },
    // The game has ended (Escape, the way back, or the winner's "Beenden").
    end() {
      tell('Das Spiel ist beendet.');
      winner = 0;
      document.dispatchEvent(new CustomEvent('moxgamestate', { detail: { winner: 0 } }));
    },
  };
})();
