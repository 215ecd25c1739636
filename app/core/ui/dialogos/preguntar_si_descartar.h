#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace tolvan {

// What the user chose on leaving a form with unsaved changes. Closing without a choice is
// `seguir`.
enum class DecisionAlSalir { descartar, seguir, guardar };

// The discard-changes prompt (key "tarea-sin-guardar"). `editando`: an existing task is being
// edited (else a new one is being created); `conGuardar` adds a "Guardar" choice.
QCoro::Task<DecisionAlSalir> preguntarSiDescartar(QWidget* context, bool editando, bool conGuardar = false);

// The destructive yes/no confirmation (confirm key "confirmar-accion"); true only when
// confirmed.
QCoro::Task<bool> confirmarAccion(QWidget* context, QString confirmar, QString mensaje, QString titulo);

// Runs an operation that answers an error text or nothing; an error becomes an error toast
// (the title as text, the error as description, 6 s). True when there was no error.
QCoro::Task<bool> avisarSiFalla(QWidget* context, QCoro::Task<std::optional<QString>> operacion, QString titulo);

}  // namespace tolvan
