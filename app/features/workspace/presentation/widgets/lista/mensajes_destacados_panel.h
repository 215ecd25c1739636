#pragma once

// The starred messages of all chats (`MensajesDestacadosPanel`), shown by the left sidebar in
// its mode "destacados": the controller's list in the server's order, only entries whose chat
// is still listed; a row opens its chat at the message and its flower button takes the star
// off. The first showing asks the controller for the list; until it arrives a spinner shows,
// and with no entry the empty state.

#include "features/workspace/domain/models/mensaje_destacado.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace tolvan {

class EmptyState;
class IndicadorDeCarga;
class WorkspaceController;

// One entry (the design's `_FilaDestacado`, key "destacado-" + message id).
class FilaDestacado : public QWidget {
    Q_OBJECT

public:
    FilaDestacado(const MensajeDestacado& entrada, const QString& nombreDelChat, QWidget* parent = nullptr);
    // The name line and the author line as shown.
    QString textoDelNombre() const;
    QString textoDelAutor() const;
    // The preview as shown after the author: cut to two lines, with an ellipsis.
    QString vistaMostrada() const;

Q_SIGNALS:
    void tocada();
    void quitarPedido();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void mostrarVista(const QString& vista);

    QLabel* nombre_ = nullptr;
    QLabel* autor_ = nullptr;
    QString autorDeLaVista_;
    QString vista_;
    QString mostrada_;
    QColor colorDelAutor_;
};

class MensajesDestacadosPanel : public QWidget {
    Q_OBJECT

public:
    explicit MensajesDestacadosPanel(WorkspaceController& controller, QWidget* parent = nullptr);
    // Reads the controller again; rows are built again only when what they show changed.
    void actualizar();
    // `_quitar`: takes the star off, showing a refusal as an error toast.
    QCoro::Task<void> _quitar(QString chatId, QString messageId);

Q_SIGNALS:
    // `onAbrir`.
    void abrirPedido(const QString& chatId, const QString& messageId);

protected:
    void showEvent(QShowEvent* e) override;

private:
    QPointer<WorkspaceController> controller_;
    bool pedido_ = false;
    QStackedWidget* cuerpo_ = nullptr;
    IndicadorDeCarga* cargando_ = nullptr;
    QWidget* desplazable_ = nullptr;
    QWidget* lista_ = nullptr;
    QVBoxLayout* filas_ = nullptr;
    EmptyState* vacio_ = nullptr;
    QStringList firma_;
};

}  // namespace tolvan
