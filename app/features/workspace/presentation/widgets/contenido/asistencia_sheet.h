#pragma once

// The detail of an event message, live while open: the name, state and date, the hour, place
// and description, "Agregar a mi calendario", my answer, the creator's "Editar evento" and
// "Cancelar evento", and the people grouped by answer. It follows the event through an
// EventoEnVivo; answering keeps it open, editing and cancelling close it first.

#include "features/workspace/presentation/widgets/contenido/reglas_de_evento.h"
#include "features/workspace/presentation/widgets/contenido/valor_en_vivo.h"

#include <QAbstractButton>
#include <QWidget>

class QVBoxLayout;

namespace tolvan {

class CapaModal;
class Clock;

// One answer's button of the sheet's answers row.
class BotonDeRespuesta : public QAbstractButton {
    Q_OBJECT
public:
    BotonDeRespuesta(RespuestaDeAsistencia respuesta, bool elegida, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {90, 48}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RespuestaDeAsistencia respuesta_;
    bool elegida_;
};

class AsistenciaSheet : public QWidget {
    Q_OBJECT
public:
    // Takes the holder as its child. `esMio` and `enviado` are the message's when opened.
    AsistenciaSheet(EventoEnVivo* enVivo, bool esMio, bool enviado, const Clock& reloj, QWidget* parent = nullptr);
    EventoEnVivo* enVivo() const { return enVivo_; }

Q_SIGNALS:
    // An answer (the sheet stays), or editing or cancelling (after the sheet closed).
    void accion(AccionDeEvento accion);
    void agregarAlCalendario();

private:
    void reconstruir();
    void cerrarY(AccionDeEvento a);

    EventoEnVivo* enVivo_;
    bool esMio_;
    bool enviado_;
    const Clock& reloj_;
    QVBoxLayout* columna_;
};

// Opens the attendance sheet of the message over the window of `context`; the sheet, to
// connect its signals, and the layer (null when it could not open).
struct AsistenciaAbierta {
    AsistenciaSheet* hoja = nullptr;
    CapaModal* capa = nullptr;
};
AsistenciaAbierta mostrarAsistencia(QWidget* context, bool esMio, EventoEnVivo* enVivo, bool enviado,
                                    const Clock& reloj);

}  // namespace tolvan
