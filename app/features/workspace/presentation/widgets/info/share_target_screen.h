#pragma once

// The share-target page ("Enviar a…"): what was shared into the program, the user's chats
// with a search, and the bar that opens the chosen chat. The page closes with the chosen
// chat's id, or with nothing through its back arrow. It follows the controller: while the
// chats load it says so, and a failed load offers to try again.

#include "features/auth/links/share_receiver.h"

#include <QString>
#include <QWidget>

#include <vector>

class QLineEdit;
class QVBoxLayout;

namespace tolvan {

class WorkspaceController;

class ShareTargetScreen : public QWidget {
    Q_OBJECT
public:
    ShareTargetScreen(WorkspaceController& controller, std::vector<SharedItem> elementos, QWidget* parent = nullptr);

    QLineEdit* campo() const { return campo_; }
    const QString& elegido() const { return elegido_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void reconstruir();
    QWidget* _lista(QWidget* padre);
    QWidget* _barraDeEnvio(const QString& nombre, QWidget* padre);
    QWidget* _aviso(const QString& texto, bool conReintentar, bool conRuedita, QWidget* padre);
    void elegir(const QString& chatId);

    WorkspaceController& controller_;
    std::vector<SharedItem> elementos_;
    QWidget* buscador_;
    QLineEdit* campo_;
    QVBoxLayout* cuerpo_;
    QString elegido_;
    bool pendiente_ = false;
};

}  // namespace tolvan
