#pragma once

// Who reacted to a message with what, live while open: the title, filter chips ("Todas" and
// one per emoji) with a chip to add or change my reaction, one row per person (mine first,
// the only one that can be tapped, to remove it), and a line for reactors without a known
// name. It closes itself once when no reaction is left; Escape closes it.

#include "features/workspace/domain/models/reacciones_de_mensaje.h"
#include "features/workspace/presentation/widgets/contenido/valor_en_vivo.h"

#include <QAbstractButton>
#include <QRectF>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QVBoxLayout;

namespace tolvan {

class CapaModal;
using ReaccionesEnVivo = ValorEnVivo<ReaccionesDeMensaje>;

// The reactions of the message in the chat as the panel reads them: blocked people's
// reactions left out, with my reaction, my id and the members' names and faces; nothing when
// the chat or the message is gone, the message is deleted or has no reactions.
std::function<std::optional<ReaccionesDeMensaje>()> buscarReacciones(const WorkspaceController& controlador,
                                                                     QString chatId, QString messageId);

// Lays its children out left to right, wrapping onto new lines, 8 px apart.
class FilaQueSeParte : public QWidget {
    Q_OBJECT
public:
    explicit FilaQueSeParte(QWidget* parent = nullptr) : QWidget(parent) {}
    void agregar(QWidget* w);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int colocar(int ancho, bool mover) const;
    QList<QWidget*> hijos_;
};

// One chip: fully rounded, at least 60 × 44, tinted with the accent when selected.
class ChipDeReaccion : public QAbstractButton {
    Q_OBJECT
public:
    ChipDeReaccion(const QString& texto, std::optional<QString> cantidad, bool esEmoji, bool seleccionado,
                   QWidget* parent = nullptr);
    QSize sizeHint() const override;
    bool seleccionado() const { return seleccionado_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString texto_;
    std::optional<QString> cantidad_;
    bool esEmoji_;
    bool seleccionado_;
};

class PanelDeReacciones : public QWidget {
    Q_OBJECT
public:
    // Takes the holder as its child. Without the right to react, no add chip and my row
    // cannot be tapped.
    PanelDeReacciones(ReaccionesEnVivo* enVivo, bool puedeReaccionar, QWidget* parent = nullptr);
    const std::optional<QString>& filtro() const { return filtro_; }
    bool cerrando() const { return cerrando_; }

Q_SIGNALS:
    void quitar(const QString& emoji);
    void sumar();

private:
    void reconstruir();
    void _cerrarSolo();

    ReaccionesEnVivo* enVivo_;
    bool puedeReaccionar_;
    std::optional<QString> filtro_;
    bool cerrando_ = false;
    QVBoxLayout* columna_;
};

// Opens the panel anchored at `ancla` (window coordinates) on wide windows, as a bottom sheet
// otherwise; the panel and its layer.
struct PanelAbierto {
    PanelDeReacciones* panel = nullptr;
    CapaModal* capa = nullptr;
};
PanelAbierto mostrarPanelDeReacciones(QWidget* context, const QRectF& ancla, ReaccionesEnVivo* enVivo,
                                      bool puedeReaccionar);

}  // namespace tolvan
