/*
 * Builds a member's profile sheet and runs the flow that leads from it to a direct chat. The
 * widget only displays data and emits `mandarMensaje`; `showMemberProfile` opens the modal layer,
 * turns that signal into a close with the value true, and resumes once the layer yields its
 * result. Only then does it ask the controller for the chat and, if one that is not a group is
 * active, run the caller's callback. Context and controller are watched through QPointers, since
 * either may disappear during the waits.
 */
#include "features/workspace/presentation/widgets/info/member_profile_sheet.h"

#include "core/ui/controles/user_avatar.h"
#include "core/ui/menus/capa_modal.h"
#include "features/workspace/domain/models/availability.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"
#include "features/workspace/presentation/viewmodels/reglas_de_info.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvan {

// The controller is read during construction and not stored, so the finished sheet does not depend
// on it.
MemberProfileSheet::MemberProfileSheet(WorkspaceController& controller, const QString& memberId, const QString& name,
                                       const std::optional<QString>& username, const std::optional<QString>& photo,
                                       QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("perfil-miembro"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(20, 18, 20, 16);
    columna->setSpacing(0);
    DatosDeAvatar datos;
    datos.imageUrl = piezas::direccionDeFoto(photo.value_or(QString()));
    datos.radius = 38;
    datos.statusColor = controller.availabilityColorOf(memberId);
    auto* avatar = UserAvatar::fromName(name, datos, this);
    avatar->setObjectName(QStringLiteral("perfil-avatar"));
    columna->addWidget(avatar, 0, Qt::AlignHCenter);
    columna->addSpacing(12);
    auto* nombre = piezas::etiqueta(name, 18, this, 700);
    nombre->setObjectName(QStringLiteral("perfil-nombre"));
    nombre->setAlignment(Qt::AlignHCenter);
    columna->addWidget(nombre);
    // A missing and an empty user name are treated alike: the row and its gap are left out, so no
    // lone "@" appears. With "ana" the row reads "@ana".
    if (username && !username->isEmpty()) {
        columna->addSpacing(2);
        auto* usuario = piezas::etiqueta(QStringLiteral("@") + *username, 13, this, 400, true);
        usuario->setObjectName(QStringLiteral("perfil-usuario"));
        usuario->setAlignment(Qt::AlignHCenter);
        columna->addWidget(usuario);
    }
    // Without a known availability, both the label and the spacing above it are omitted.
    if (const std::optional<AvailabilityOption> estado = controller.availabilityOf(memberId)) {
        columna->addSpacing(6);
        auto* disponibilidad = piezas::etiqueta(estado->name, 14, this, 600);
        disponibilidad->setObjectName(QStringLiteral("perfil-disponibilidad"));
        disponibilidad->setAlignment(Qt::AlignHCenter);
        columna->addWidget(disponibilidad);
    }
    columna->addSpacing(20);
    auto* mandar = new QPushButton(QStringLiteral("💬  Mandar mensaje"), this);
    mandar->setObjectName(QStringLiteral("perfil-mandar-mensaje"));
    // Gives assistive technology the plain words, without the emoji of the visible text.
    mandar->setAccessibleName(QStringLiteral("Mandar mensaje"));
    mandar->setProperty("estilo", QStringLiteral("relleno"));
    mandar->setMinimumHeight(44);
    mandar->setCursor(Qt::PointingHandCursor);
    // Signal to signal: the sheet does not close itself but leaves that to whoever opened it.
    connect(mandar, &QPushButton::clicked, this, &MemberProfileSheet::mandarMensaje);
    columna->addWidget(mandar);
}

QCoro::Task<void> showMemberProfile(QWidget* contexto, std::optional<QString> photo, WorkspaceController& controller,
                                    QString name, std::function<void()> alAbrirChatDirecto, QString memberId,
                                    std::optional<QString> username) {
    // Checked before anything is opened, so these calls complete without suspending.
    if (memberId.isEmpty() || !contexto) co_return;
    QPointer<QWidget> vivo(contexto);
    QPointer<WorkspaceController> c(&controller);
    CapaModal::Opciones opciones;
    opciones.forma = CapaModal::Forma::hoja;
    opciones.asa = true;
    opciones.clave = QStringLiteral("hoja-perfil-miembro");
    // The captured references point at parameters held in the coroutine frame, which stays alive
    // while the result is awaited.
    CapaModal* capa = CapaModal::abrir(contexto, opciones, [&](QWidget* tarjeta) -> QWidget* {
        auto* hoja = new MemberProfileSheet(controller, memberId, name, username, photo, tarjeta);
        QObject::connect(hoja, &MemberProfileSheet::mandarMensaje, hoja, [hoja] {
            if (CapaModal* capa = CapaModal::de(hoja)) capa->cerrar(true);
        });
        return hoja;
    });
    if (!capa) co_return;
    auto espera = capa->resultado();
    // Only the button closes with true. An invalid QVariant converts to false, so a sheet closed
    // without a value ends the flow.
    const QVariant valor = co_await espera;
    // The sheet is gone before the chat opens, so a slow server never leaves it on screen.
    if (!valor.toBool() || !c) co_return;
    auto apertura = c->openDirectChatWith(name, memberId);
    co_await apertura;
    // The outcome is judged by the controller's state after the wait, not by a returned error.
    // With no active chat there is nothing to show.
    if (!vivo || !c || c->activeChatId().isEmpty()) co_return;
    // If a group is still the active chat, no direct chat took its place, and the callback would
    // lead to the wrong conversation.
    if (resumenDelChatActivo(*c).isGroup) co_return;
    // The callback is optional; calling an empty std::function would throw.
    if (alAbrirChatDirecto) alAbrirChatDirecto();
}

}  // namespace tolvan
