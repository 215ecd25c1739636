#pragma once

// Test builds only (TOLVAN_TEST_SEAMS): with TOLVAN_PRUEBA_ORDENES set, the program reads
// commands from its standard input, one a line, so that a benchmark can drive and measure the
// real program from outside. Each answer is one line on standard output:
//   turnos           starts measuring the event loop's turns over ("turnos" back)
//   informe          "informe " and a JSON object: the longest loop turn since "turnos" and
//                    how many passed 50 ms, the resident memory now and at its peak (KiB),
//                    the open chat, how many messages it holds and the text of the last one,
//                    the feed's counters (paints, row layouts made, laid out now, rows painted
//                    by the last frame, the ids of the rows in view) and the playing voice note
//   abajo            scrolls the open chat's feed to its newest message ("abajo" back)
//   reproducir <id>  plays the voice note with that id of the open chat ("reproducir" and the
//                    id back, or "reproducir -" when the open chat has no such note)
// A production build has none of this.

#if defined(TOLVAN_TEST_SEAMS)

class QWidget;

namespace tolvan {

void escucharOrdenesDePrueba(QWidget* root);

}  // namespace tolvan

#endif
