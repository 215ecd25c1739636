#pragma once

// The one-line bar under the chat header with the open chat's pinned message while its pin is
// in force: a tap goes to the message; its menu offers going there and, to those allowed to
// pin, unpinning. It hides by itself when the pin's term runs out (a timer set for the end,
// at most 24 hours ahead). `elegirPlazoDeFijado` asks for how long a message is pinned.

#include "features/workspace/domain/models/mensaje_fijado.h"

#include <QMenu>
#include <QPointer>
#include <QString>
#include <QWidget>
#ifndef Q_MOC_RUN
#include "core/clock.h"
#include <qcoro/qcorotask.h>
#endif

#include <cstdint>
#include <optional>

class QToolButton;

namespace tolvan {

class WorkspaceController;

class BarraDeMensajeFijado : public QWidget {
    Q_OBJECT
public:
    static constexpr int64_t kTopeDeEspera = 24LL * 60 * 60 * 1000;

    // How long to wait before looking at the pin again: until its end, never below 0 and at
    // most 24 hours.
    static int64_t esperaHasta(int64_t expiresAt, int64_t ahora);
    // The pinned text on one line: every line break becomes a space.
    static QString textoEnUnaLinea(const QString& texto);

    BarraDeMensajeFijado(WorkspaceController& controller, Clock& reloj = Clock::system(), QWidget* parent = nullptr);

    // The open chat changed: a fresh bar state for it.
    void setChatId(const QString& chatId);
    const QString& chatId() const { return chatId_; }
    // Asks the controller again for the pin in force and shows or hides the bar.
    void reconstruir();

    // What it shows now.
    const std::optional<MensajeFijado>& fijado() const { return fijado_; }
    bool puedeDesfijar() const { return puedeDesfijar_; }
    QMenu* menu() const { return menu_; }
    QSize sizeHint() const override;

Q_SIGNALS:
    // Scroll the feed to that message.
    void irAlMensaje(const QString& messageId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void programarVencimiento(const std::optional<MensajeFijado>& fijado);
    void abrirMenu();
    QCoro::Task<void> _desfijar();

    QPointer<WorkspaceController> controller_;
    Clock& reloj_;
    QString chatId_;
    std::optional<MensajeFijado> fijado_;
    bool puedeDesfijar_ = false;
    Timer _vencimiento;
    std::optional<int64_t> _venceEn;
    QToolButton* botonMenu_ = nullptr;
    QPointer<QMenu> menu_;
};

// The pin term dialog: "24 horas", "7 días", "30 días" or cancel (none).
QCoro::Task<std::optional<PlazoDeFijado>> elegirPlazoDeFijado(QWidget* context);

}  // namespace tolvan
