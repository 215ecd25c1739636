#pragma once

// Two small choices the sidebar's panels open: the theme (the four appearances) and the own
// profile photo ("Galería", "Cámara", and "Quitar foto" when there is one).

#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

class QWidget;

namespace tolvan {

class WorkspaceController;

QCoro::Task<void> elegirTema(QWidget* contexto);
// `_showProfilePhotoMenu`: a failure of the chosen action shows as an error toast.
QCoro::Task<void> elegirFotoDePerfil(QWidget* contexto, WorkspaceController& controlador);

}  // namespace tolvan
