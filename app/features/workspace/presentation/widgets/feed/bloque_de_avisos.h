#pragma once

// `BloqueDeAvisos`: the one box of the feed that stands for a run of consecutive notices.
// Closed, its header says how many notices there are and shows the newest; open, every
// notice follows with its time. Which blocks are open is one set for the whole process,
// keyed by the block's first notice, so a block keeps its state through scrolling and
// rebuilds for as long as its run starts with the same notice.

#include "features/workspace/domain/models/message.h"

#include <QFont>
#include <QRectF>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

class QTextLayout;

namespace tolvan {

struct DisposicionDeFila;
struct TolvanColors;

// The tap zone of a block's header (its data: the block's key).
inline constexpr const char* kAccionAlternarAvisos = "alternar-avisos";

class BloqueDeAvisos {
public:
    using Avisos = std::vector<const Message*>;  // oldest first, at least one

    // The count and " avisos", with " de tareas" when every notice's text, lower-cased,
    // says "tarea".
    static QString titulo(const Avisos& avisos);
    // The block's key: its first notice's id.
    static QString _clave(const Avisos& avisos);
    // Whether the block of that key was opened (and not closed again) in this process.
    static bool abierto(const QString& clave);
    // Opens a closed block and closes an open one.
    static void _alternar(const QString& clave);
    // The time beside a notice of an open block: its clock, else its `time` label.
    static QString horaDe(const Message& aviso);

    struct FilaDeAviso {
        QRectF texto;
        QRectF hora;
        QString textoDeHora;
        std::shared_ptr<QTextLayout> disposicion;  // the text, wrapped to its box
    };
    struct Geometria {
        QRectF caja;
        QRectF cabecera;  // the header's button
        QRectF icono;
        QRectF titulo;
        QRectF ultimo;  // the newest notice's line; empty while open
        QRectF chevron;
        std::vector<FilaDeAviso> filas;  // empty while closed
        double alto = 0;                 // the row's height from `y`, margins included
    };
    // Where everything goes for a feed of width `ancho`, starting at `y`; `base` is the
    // feed's font.
    static Geometria geometria(const Avisos& avisos, bool abierto, double y, double ancho, const QFont& base);

    // Lays the block out into the row: its paint step and, unless it is held open, the
    // header's tap zone. Returns the row's height.
    static double disponer(const Avisos& avisos, bool abierto, bool abiertoFijo, double y, double ancho,
                           const TolvanColors& colores, const QFont& base, DisposicionDeFila& d);
};

}  // namespace tolvan
