#pragma once

// One work entry of the history: its author, the "Trabajo" chip, "editado", its time, the menu
// with "Editar" and "Borrar" for its author, the text with its links, and its images (opening
// the viewer over all of them) before its other files (each with its save button). Editing
// happens in place; the card keeps the typed text while the entry above it changes.

#include "features/workspace/domain/models/entrada_de_historial.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tolvan {

class AccionesDelHistorial;

class TarjetaDeTrabajo : public QWidget {
    Q_OBJECT
public:
    // `acciones` outlives the card.
    TarjetaDeTrabajo(EntradaDeHistorial entrada, bool puedeEditar, AccionesDelHistorial& acciones,
                     QWidget* parent = nullptr);

    // Whether two copies of an entry show the same (author, text, details, times, attachments).
    static bool seVeIgual(const EntradaDeHistorial& a, const EntradaDeHistorial& b);
    // A newer copy of the same entry; an edit under way keeps its text. An unchanged one
    // rebuilds nothing.
    void ponerEntrada(EntradaDeHistorial entrada, bool puedeEditar);
    const EntradaDeHistorial& entrada() const { return entrada_; }

    bool editando() const { return edicion_.has_value(); }
    bool guardando() const { return guardando_; }
    // `_empezarEdicion`: edit mode over the entry's text.
    void empezarEdicion();
    // `_guardar`: the trimmed text; an unchanged one leaves edit mode without asking, an empty
    // one is kept only when the entry has attachments.
    QCoro::Task<void> guardar();
    void cancelar();
    // `_borrar`: after the confirmation.
    QCoro::Task<void> borrar();
    // Opens the viewer on that image of the entry.
    void verImagen(const AdjuntoDeEntrada& adjunto);

private:
    void construir();
    QWidget* cabecera(QWidget* padre);
    QWidget* cuerpo(QWidget* padre);
    QWidget* adjuntos(QWidget* padre);
    QWidget* archivo(const AdjuntoDeEntrada& a, QWidget* padre);

    EntradaDeHistorial entrada_;
    bool puedeEditar_;
    AccionesDelHistorial& acciones_;
    std::optional<QString> edicion_;  // the text being edited, while editing
    bool guardando_ = false;
    QVBoxLayout* columna_ = nullptr;
    QWidget* contenido_ = nullptr;
    QPointer<QPlainTextEdit> campo_;
};

}  // namespace tolvan
