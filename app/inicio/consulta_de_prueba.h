#pragma once

// Test builds only (TOLVAN_TEST_SEAMS): a channel through which the end-to-end tests ask the
// running program what a person would see — where a control is on the screen and what it
// holds, where the keyboard focus is, the window's state, the rows of the open chat and of
// the chat list, the toast. It never acts: the tests drive the program with real X input.
//
// With TOLVAN_PRUEBA_CONSULTA naming a socket path, the program listens there (a local
// socket). Each request is one line of JSON, each answer one line of JSON that carries the
// request's "n" back:
//   {"que":"ventana"}                 the main window: its X id, geometry and state
//   {"que":"widget","clave":K}        the shown control whose key (objectName), accessible
//                                     name or menu entry value is K: its screen rectangle,
//                                     text, accessible description, whether it is enabled,
//                                     checked, focused
//   {"que":"claves","prefijo":P}     the keys of the shown controls that begin with P
//   {"que":"foco"}                    the control with the keyboard focus, and whether the
//                                     program shows its focus indicator now
//   {"que":"feed"}                    the open chat and the messages of its feed in view
//   {"que":"lista"}                   the rows of the chat list in view, and which of them
//                                     is the list's current row (the keyboard's)
//   {"que":"pantalla"}                the toast, the theme, the open chat's header
// A production build has none of this.

#if defined(TOLVAN_TEST_SEAMS)

class QWidget;

namespace tolvan {

// Starts listening when the environment names a socket; the channel lives with `root`.
void abrirConsultaDePrueba(QWidget* root);

}  // namespace tolvan

#endif
