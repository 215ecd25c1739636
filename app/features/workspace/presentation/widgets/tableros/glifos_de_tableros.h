#pragma once

// The icons of the boards (the board picker and title, the board's header, columns, cards,
// sheets and dialogs), each a glyph of the program's one icon set (core/ui/iconos).

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace tolvan {

class NombreDeIcono;

enum class GlifoDeTablero {
    fijo,         // a push pin
    reloj,        // a clock
    lupa,         // a magnifying glass
    persona,      // one person, filled
    grupo,        // two people, filled
    flechaAbajo,  // a chevron pointing down
    marca,        // a tick
    // The group board.
    playCirculo,      // an outlined circle with a play triangle (active)
    marcaCirculo,     // an outlined circle with a tick (completed)
    kanban,           // three columns of cards
    mas,              // a plus
    panoramico,       // four corners pointing out (enter full screen)
    salirPanoramico,  // four corners pointing in (exit full screen)
    actualizar,       // a circular arrow
    volver,           // an arrow pointing left
    masOpciones,      // three dots in a column
    asa,              // two columns of three dots (drag handle)
    fotos,            // stacked photos
    evento,           // a calendar page
    eventoVencido,    // a calendar page with a cross
    lista,            // a checklist
    importante,       // an exclamation mark in a circle
    pregunta,         // a question mark in a circle
    respondida,       // a speech bubble with a tick
    chat,             // a speech bubble
    imagenRota,       // a picture with a tear
    papelera,         // a bin
    reabrir,          // an arrow turning back
    columna,          // a column with a header
    entrada,          // an arrow going into a door (a state's entry column)
    lapiz,            // a pencil
    izquierda,        // an arrow pointing left (move a column left)
    derecha,          // an arrow pointing right
    circulo,          // an empty circle (a step not reached)
};

// The name of the icon set's glyph the board's icon is.
NombreDeIcono nombreDeGlifo(GlifoDeTablero glifo);
void pintarGlifoDeTablero(QPainter& p, GlifoDeTablero glifo, const QRectF& caja, const QColor& color);
// The icon as a QIcon in a fixed colour, sharp at any size.
QIcon glifoDeTablero(GlifoDeTablero glifo, const QColor& color);

}  // namespace tolvan
