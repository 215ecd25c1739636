#pragma once

// A task row of the by-state navigator: the embedding screen's card, wrapped in the swipe
// when a destination lies forward or back, and a long press that drags a movable task (or
// opens the move chooser of one that cannot be dragged). An 8 px gap follows it.

#include "features/workspace/presentation/viewmodels/navegador/navegador_por_estado.h"
#include "features/workspace/presentation/widgets/tableros/movimiento_de_tareas.h"

#include <QString>
#include <QWidget>

#ifndef Q_MOC_RUN
#include "core/clock.h"
#endif

#include <optional>

namespace tolvan {

class PulsacionLarga;
class VistaPorEstado;

class FilaDelNavegador final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kEspacio = 8;  // the gap under a row

    struct Objetivo {
        DestinoNav destino;
        TaskSwipeToMove::Destino vista;
    };
    struct Datos {
        QString clave;
        bool movible = false;
        std::optional<Objetivo> adelante;
        std::optional<Objetivo> atras;
    };

    FilaDelNavegador(VistaPorEstado& vista, Datos datos, Clock& reloj, QWidget* parent);

    const QString& clave() const { return datos_.clave; }
    QWidget* tarjeta() const { return tarjeta_; }
    TaskSwipeToMove* deslizador() const { return deslizador_; }
    const Datos& datos() const { return datos_; }

    // The card's height at that width, and the gap under it.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void alMantener(QPointF punto, QPoint global);
    QWidget* arriba() const;

    VistaPorEstado& vista_;
    Datos datos_;
    QWidget* tarjeta_;
    TaskSwipeToMove* deslizador_ = nullptr;
    PulsacionLarga* pulsacion_;
};

}  // namespace tolvan
