#pragma once

// What the main screen does with the taps on a location card (open the point in a map, or
// the map data's licence page from the attribution) and on a link preview (open the link).
// The chat pane connects the feed's tap signal to `tocar`.

#include "features/workspace/domain/models/ubicacion.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace tolvan {

class WorkspaceController;

// The tap zone's action of a link preview (its data: the link).
inline constexpr const char* kAccionAbrirEnlace = "abrir-enlace";

// Opens the point outside the program (its map link, and the public web map when that is a
// different address); when nothing opens it, the error toast "No se pudo abrir el mapa" on
// the window of `contexto`. Answers whether it opened.
bool abrirUbicacionEnMapas(QWidget* contexto, const Ubicacion& ubicacion);

class AccionesDeMapasYEnlaces : public QObject {
    Q_OBJECT
public:
    // `pantalla` shows the toasts; both must outlive this object or take it as a child.
    AccionesDeMapasYEnlaces(QWidget* pantalla, WorkspaceController& controller);

public Q_SLOTS:
    // A tap on a zone of a bubble's content in the open chat (ChatFeed::toqueEnContenido).
    void tocar(const QString& messageId, const QString& accion, const QString& dato);

private:
    QPointer<QWidget> pantalla_;
    QPointer<WorkspaceController> controller_;
};

}  // namespace tolvan
