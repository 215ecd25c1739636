/*
 * Clips each top-level QMenu to a rounded outline through an application-wide event filter, which
 * works out the mask again whenever the menu is shown or resized.
 */
#include "core/ui/menus/esquinas_de_menus.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QPainterPath>
#include <QRegion>

namespace tolvan {

void EsquinasDeMenus::instalar() {
    static EsquinasDeMenus* instalada = nullptr;
    // Without an application object nothing is recorded, so a later call can still install the
    // filter.
    if (instalada || !QCoreApplication::instance()) return;
    instalada = new EsquinasDeMenus;
    instalada->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(instalada);
}

bool EsquinasDeMenus::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() != QEvent::Show && evento->type() != QEvent::Resize) return false;
    auto* menu = qobject_cast<QMenu*>(objeto);
    if (!menu || !menu->isWindow()) return false;
    QPainterPath forma;
    forma.addRoundedRect(QRectF(menu->rect()), kRadio, kRadio);
    menu->setMask(QRegion(forma.toFillPolygon().toPolygon()));
    return false;
}

}  // namespace tolvan
