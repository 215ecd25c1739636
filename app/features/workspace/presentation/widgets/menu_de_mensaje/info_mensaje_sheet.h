#pragma once

// The info of one of my messages: who read it, who has it delivered but unread, who has not
// received it yet and for whom there is no record, each with the time of the receipt. It
// loads the receipts through the workspace controller when it opens and reloads them by
// itself, without a spinner, on every receipt event for that message while it is open; a
// load counter lets only the newest answer count. Opens as a dialog on windows wider than
// 900 and as a bottom sheet otherwise.

#include "features/workspace/domain/models/acuses_de_mensaje.h"
#include "features/workspace/presentation/widgets/menu_de_mensaje/reglas_de_info_mensaje.h"

#include <QString>
#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <optional>

class QVBoxLayout;

namespace tolvan {

class CapaModal;
class WorkspaceController;

class InfoMensajeSheet : public QWidget {
    Q_OBJECT
public:
    // `altoMaximo`: the height the whole view may take; `comoDialogo`: drawn with its border.
    InfoMensajeSheet(WorkspaceController& controller, QString chatId, MensajeParaInfo message, double altoMaximo,
                     bool comoDialogo, QWidget* parent = nullptr);

    const QString& chatId() const { return chatId_; }
    // The receipts last applied (none until the first answer), and the flags of the view.
    const std::optional<AcusesDeMensaje>& acuses() const { return acuses_; }
    bool cargando() const { return cargando_; }
    bool conError() const { return error_; }

    // Loads the receipts; a silent load leaves the receipts on screen until its answer, and
    // its failure changes nothing once receipts were shown.
    QCoro::Task<void> _cargar(bool enSilencio = false);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _alLlegarUnAcuse(const QString& chatId, const QStringList& messageIds);
    void reconstruir();
    QWidget* vistaDeSecciones(QWidget* padre) const;

    WorkspaceController& controller_;
    const QString chatId_;
    const MensajeParaInfo message_;
    const bool comoDialogo_;
    std::optional<AcusesDeMensaje> acuses_;
    bool cargando_ = true;
    bool error_ = false;
    int contador_ = 0;
    QVBoxLayout* columna_ = nullptr;
};

// Opens the view over the window of `context` for a message of the chat `chatId`; the layer
// it shows in (a dialog on windows wider than 900, else a bottom sheet).
CapaModal* abrirInfoDeMensaje(QWidget* context, WorkspaceController& controller, const QString& chatId,
                              const MensajeParaInfo& message);

// Shows the info of a message of the active chat and completes when the view closes.
QCoro::Task<void> mostrarInfoDeMensaje(QWidget* context, WorkspaceController& controller, MensajeParaInfo message);

}  // namespace tolvan
