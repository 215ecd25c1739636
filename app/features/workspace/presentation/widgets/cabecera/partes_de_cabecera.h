#pragma once

// The pieces both chat headers share: the title area (the chat's avatar, name and subtitle,
// tapped as one) that follows the other person's presence, and on the wide header also who
// is typing, through fine listeners; and the icon buttons of the headers.

#include "features/workspace/presentation/widgets/cabecera/datos_de_cabecera.h"

#include <QWidget>

class QLabel;

namespace tolvan {

class EscuchaFina;
class AvatarDeGrupo;
class UserAvatar;
class WorkspaceController;

class TituloDeCabecera : public QWidget {
    Q_OBJECT

public:
    // `radio`: the avatar's radius; `conEscribiendo`: the subtitle also says who is typing.
    TituloDeCabecera(WorkspaceController& controller, double radio, bool conEscribiendo, QWidget* parent = nullptr);

    // Shows the chat as the header was rebuilt with.
    void mostrar(const DatosDeCabecera& datos);

    QLabel* nombre() const { return nombre_; }
    QLabel* subtitulo() const { return subtitulo_; }
    // The person's avatar of a direct chat, and the group's (one of them shows).
    UserAvatar* avatar() const { return avatar_; }
    AvatarDeGrupo* avatarDeGrupo() const { return avatarDeGrupo_; }
    // How many times a fine listener rebuilt the subtitle and the ring.
    int reconstruccionesFinas() const { return finas_; }

Q_SIGNALS:
    void tocado();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void alAvisoFino();
    // Both lines are cut with an ellipsis to the width they have.
    void recortar();
    void ponerAvatar(const DatosDeCabecera& datos);
    void ponerSubtitulo(const DatosDeCabecera& datos);

    WorkspaceController& controller_;
    double radio_;
    bool conEscribiendo_;
    UserAvatar* avatar_ = nullptr;
    AvatarDeGrupo* avatarDeGrupo_ = nullptr;
    QLabel* nombre_ = nullptr;
    QLabel* subtitulo_ = nullptr;
    QString nombreCompleto_;
    QString subtituloCompleto_;
    EscuchaFina* escucha_ = nullptr;
    std::optional<QString> presenciaDe_;
    QString chatId_;
    int finas_ = 0;
};

// `copiarLinkDelChat`: the chat's link on the clipboard and the toast "Link copiado"; an
// empty id does nothing.
void copiarLinkDelChat(QWidget* context, const QString& chatId);

}  // namespace tolvan
