#pragma once

// Test builds only (TOLVAN_TEST_SEAMS): the way scripts/screens starts the real program
// against a local tolvan-devserver, already signed in, in a chosen theme, window size and
// state. Read from the environment:
//   TOLVAN_PRUEBA_API      the server's address ("http://127.0.0.1:47800")
//   TOLVAN_PRUEBA_TOKEN    a device token of that server; the session lives in memory only
//   TOLVAN_PRUEBA_DATOS    folder for the local store, the media caches and the preferences
//   TOLVAN_PRUEBA_TEMA     "light", "dark" or "high_contrast"
//   TOLVAN_PRUEBA_VENTANA  the window's size, "1366x820"
//   TOLVAN_PRUEBA_CHAT     the id of a chat to open once the chats are loaded
//   TOLVAN_PRUEBA_DESPLAZAR  how far above its newest message the chat's feed shows (px)
//   TOLVAN_PRUEBA_SELECCION  ids of that chat's messages to select, separated by commas
//   TOLVAN_PRUEBA_MENU     the id of a message of that chat whose context menu opens
//   TOLVAN_PRUEBA_CLIC     keys of buttons, or of entries of the open menu, to click in turn
//   TOLVAN_PRUEBA_PRIMER_CUADRO  print a line when the event loop runs and when the window's
//                          first frame is painted whole
//   TOLVAN_PRUEBA_ORDENES  read a benchmark's commands on standard input (ordenes_de_prueba.h)
// A production build has none of this.

#if defined(TOLVAN_TEST_SEAMS)

#include <memory>

class QWidget;

namespace tolvan {

class TokenStorage;

// Whether the environment asks for a signed-in test start.
bool hayArranqueDePrueba();
// The session's storage: in memory, holding the token of the environment.
TokenStorage& almacenDeTokensDePrueba();
// Points the client, the store, the caches, the preferences and the theme where the
// environment says; call before start-up.
void prepararArranqueDePrueba();
// The window size and the chat to open, once the root view exists.
void aplicarEstadoDePrueba(QWidget* root);
// With TOLVAN_PRUEBA_PRIMER_CUADRO set: prints "bucle" on standard output on the event loop's
// first turn, and "primer-cuadro" once the window's first frame with the program in it has
// been painted whole (the start-up benchmark waits for them).
void avisarPrimerCuadroDePrueba(QWidget* root);

}  // namespace tolvan

#endif
