#pragma once

// The prompt shown before a text over the message limit is sent or saved: send its first
// 8.000 characters, clear it, or go back to editing.

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace tolvan {

enum class AccionTextoLargo { enviar, borrarTexto, cancelar };

// The dialog itself; a dismissal without a choice is `cancelar`.
QCoro::Task<AccionTextoLargo> mostrarTextoDemasiadoLargo(QWidget* context);

// The text to send: unchanged within the limit (no dialog); otherwise what the user chose:
// the text cut on a character boundary, or nothing (after running `borrar` for a clear).
QCoro::Task<std::optional<QString>> confirmarLargoDelTexto(QWidget* context, std::function<void()> borrar,
                                                           QString texto);

}  // namespace tolvan
