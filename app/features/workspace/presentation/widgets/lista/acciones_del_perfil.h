#pragma once

// A small choice the sidebar's profile panel opens: the own profile photo ("Galería",
// "Cámara", and "Quitar foto" when there is one).

#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

class QWidget;

namespace tolvan {

class WorkspaceController;

// `_showProfilePhotoMenu`: a failure of the chosen action shows as an error toast.
QCoro::Task<void> elegirFotoDePerfil(QWidget* contexto, WorkspaceController& controlador);

}  // namespace tolvan
