#pragma once

// What a part's view takes over from the program when it opens. A part keeps its own copy of
// the program's process-wide switches; the front that shows the view hands their current
// values over as dynamic properties of the view:
//   "animaciones" (bool)  whether animations run (off under reduced motion and in tests).

#include "core/ui/animaciones.h"

#include <QVariant>
#include <QWidget>

namespace tolvan {

inline void tomarContextoDelPrograma(const QWidget* vista) {
    const QVariant animaciones = vista->property("animaciones");
    if (animaciones.isValid()) setAnimacionesActivas(animaciones.toBool());
}

}  // namespace tolvan
