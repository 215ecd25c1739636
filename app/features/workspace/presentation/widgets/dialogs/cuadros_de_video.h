#pragma once

// The trim strip's thumbnails of a video file, taken by the on-demand video part.

#include <QByteArray>
#include <QString>

#include <functional>

class QObject;

namespace tolvan {

// Loads the video part when needed and takes `cuantos` pictures `alto` pixels high at the
// middles of equal stretches of the video at `ruta`; calls `alLlegar` with each JPEG in order
// while `contexto` lives (empty bytes for a picture that could not be taken, so the order
// holds). Nothing comes when the part cannot be loaded or the file cannot be opened.
void sacarCuadrosDeLaParte(const QString& ruta, int cuantos, int alto, QObject* contexto,
                           std::function<void(QByteArray)> alLlegar);

}  // namespace tolvan
