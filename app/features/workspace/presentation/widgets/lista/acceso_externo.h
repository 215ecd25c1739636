#pragma once

// The sidebar's action that reaches outside people and programs: a one-person access link
// (`_startExternalAccessFlow`: a name, the link made on the server, then the generated-link
// sheet with its claim URL or QR code).

#include "features/workspace/domain/models/enlace_de_acceso.h"

#include <QString>
#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <optional>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace tolvan {

class WorkspaceController;

// The generated-link sheet's content (the design's `_GeneratedLinkSheet`): title, who it
// opens, the claim URL with a copy button or its QR code, "Vence en 24 h · un solo uso" and
// the switch between URL and QR.
class HojaDeLinkGenerado : public QWidget {
    Q_OBJECT

public:
    explicit HojaDeLinkGenerado(const EnlaceDeAcceso& link, QWidget* parent = nullptr);
    // The sentence under the title for a chat name (none: the short form).
    static QString explicacion(const std::optional<QString>& chatName);
    bool mostrandoQr() const { return qr_; }
    void alternarQr();
    void copiar();

private:
    void ponerQr(bool qr);

    QString url_;
    bool qr_ = false;
    QStackedWidget* vista_ = nullptr;
    QLabel* alternar_ = nullptr;
    QToolButton* copiar_ = nullptr;
};

// Asks for the chat's name: the trimmed text, or nothing when cancelled or left blank.
QCoro::Task<std::optional<QString>> pedirNombreDeAcceso(QWidget* contexto);
// `showGeneratedLinkSheet`: completes when the sheet closes.
QCoro::Task<void> showGeneratedLinkSheet(QWidget* contexto, EnlaceDeAcceso link);
// `_startExternalAccessFlow`: the name, the link (`createSoloAccessLink` with the name as
// label and chat name), then its sheet; "No se pudo generar el link" when none came back.
QCoro::Task<void> _startExternalAccessFlow(QWidget* contexto, WorkspaceController& controlador);

}  // namespace tolvan
