/*
 * A tool button that opens a task's menu and turns the chosen item into a signal for its owner.
 * Each click builds a fresh menu, and every item carries a short text value. Choosing an item
 * queues that value to a coroutine, which emits at once for copy and chat, but waits for the
 * owner's check before completing and for a confirmation before deleting.
 */
#include "features/workspace/presentation/widgets/tareas/milestone_actions_menu.h"

#include "core/ui/dialogos/preguntar_si_descartar.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace tolvan {

MilestoneActionsMenu::MilestoneActionsMenu(bool conCopiar, bool conIrAlChat, AntesDeCompletar* antes, QWidget* parent)
    : QToolButton(parent), conCopiar_(conCopiar), conIrAlChat_(conIrAlChat), antes_(antes) {
    setObjectName(QStringLiteral("tarea-menu"));
    setToolTip(QStringLiteral("Acciones de la tarea"));
    setAccessibleName(QStringLiteral("Acciones de la tarea"));
    setIcon(icono("more_vert", RanuraDeColor::textoSecundario, this));
    setIconSize(QSize(22, 22));
    setProperty("estilo", QStringLiteral("icono"));
    setMinimumSize(44, 44);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QToolButton::clicked, this, &MilestoneActionsMenu::abrir);
}

QMenu* MilestoneActionsMenu::construirMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("tarea-menu-lista"));
    // Closing deletes the menu, so a pointer from an earlier opening must not be kept.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0 20px 0 12px; }"));
    const auto agregar = [&](const char* valor, const QString& texto, QIcon i, const char* clave) {
        QAction* a = menu->addAction(i, texto);
        // This text is what `elegir` compares against, so a value changed here must change there
        // too; an unmatched one does nothing.
        a->setData(QString::fromLatin1(valor));
        if (clave) a->setObjectName(QString::fromLatin1(clave));
        return a;
    };
    if (conCopiar_)
        agregar("copiar", QStringLiteral("Copiar tarea"), icono("content_copy", RanuraDeColor::texto, this),
                "tarea-copiar");
    if (conIrAlChat_)
        agregar("chat", QStringLiteral("Ir al chat"), icono("chat_bubble_outline", RanuraDeColor::texto, this),
                "tarea-ir-al-chat");
    // With neither optional item there is nothing above to separate.
    if (conCopiar_ || conIrAlChat_) menu->addSeparator();
    agregar("completed", QStringLiteral("Completar y cerrar tarea"), icono("check_circle", RanuraDeColor::acento, this),
            nullptr);
    agregar("deleted", QStringLiteral("Eliminar tarea"), icono("delete", RanuraDeColor::peligro, this), nullptr);
    QPointer<MilestoneActionsMenu> yo(this);
    connect(menu, &QMenu::triggered, this, [yo](QAction* a) {
        if (!yo) return;
        // Copied out now because the queued call may run after the menu and its actions are
        // deleted.
        const QString valor = a->data().toString();
        // After the menu has gone: a prompt must not open under it.
        QMetaObject::invokeMethod(
            yo.data(),
            [yo, valor] {
                if (yo) yo->elegir(valor);
            },
            Qt::QueuedConnection);
    });
    return menu;
}

void MilestoneActionsMenu::abrir() {
    QMenu* menu = construirMenu();
    // Right edges line up: a 44 px button with a 200 px menu gives x = -156, just below the
    // button.
    menu->popup(mapToGlobal(QPoint(width() - menu->sizeHint().width(), height())));
}

QCoro::Task<void> MilestoneActionsMenu::elegir(QString valor) {
    // The button can be destroyed while a branch below is suspended, so after each `co_await`
    // members are reached only through this guard.
    QPointer<MilestoneActionsMenu> yo(this);
    if (valor == QLatin1String("copiar")) {
        // The flag is tested again because this public method accepts values the menu did not
        // offer.
        if (conCopiar_) Q_EMIT onCopiar();
    } else if (valor == QLatin1String("chat")) {
        if (conIrAlChat_) Q_EMIT onIrAlChat();
    } else if (valor == QLatin1String("completed")) {
        // Stays true when no check was given, so "completed" is emitted without suspending.
        bool puede = true;
        if (antes_) {
            auto check = antes_->antesDeCompletar();
            puede = co_await check;
        }
        if (yo && puede) Q_EMIT yo->onSelected(QStringLiteral("completed"));
    } else if (valor == QLatin1String("deleted")) {
        auto confirmacion = confirmarAccion(this, QStringLiteral("Eliminar"),
                                            QStringLiteral("Sale del tablero para todo el grupo. Esta acción no se "
                                                           "puede deshacer."),
                                            QStringLiteral("¿Eliminar la tarea?"));
        const bool si = co_await confirmacion;
        // Declining the prompt, or losing the button meanwhile, emits nothing.
        if (yo && si) Q_EMIT yo->onSelected(QStringLiteral("deleted"));
    }
}

}  // namespace tolvan
