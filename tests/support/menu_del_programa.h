#pragma once

// Whether an open menu is the program's own (MenuConPeligro) as the user sees it: every entry
// 48 px high and the whole menu 8 px inside the window it opened from, not the stock popup.

#include "core/ui/menus/menu_con_peligro.h"

#include <QAction>
#include <QMenu>
#include <QRect>
#include <QWidget>
#include <gtest/gtest.h>

namespace tolvan::test {

inline ::testing::AssertionResult esMenuDelPrograma(const QMenu* menu) {
    if (!menu) return ::testing::AssertionFailure() << "no menu";
    if (!qobject_cast<const MenuConPeligro*>(menu))
        return ::testing::AssertionFailure() << menu->objectName().toStdString() << " is the stock popup";
    if (!menu->isVisible()) return ::testing::AssertionFailure() << "the menu is not shown";
    int entradas = 0;
    for (QAction* a : menu->actions()) {
        if (!a->isVisible() || a->isSeparator()) continue;
        ++entradas;
        const int alto = menu->actionGeometry(a).height();
        if (alto < MenuConPeligro::kAltoDeEntrada)
            return ::testing::AssertionFailure() << a->text().toStdString() << " is " << alto << " px high";
    }
    if (entradas == 0) return ::testing::AssertionFailure() << "the menu has no entries";
    const QWidget* ventana = menu->parentWidget() ? menu->parentWidget()->window() : nullptr;
    if (!ventana) return ::testing::AssertionFailure() << "the menu has no window";
    const QRect dentro = QRect(ventana->mapToGlobal(QPoint(0, 0)), ventana->size()).adjusted(8, 8, -8, -8);
    if (!dentro.contains(menu->geometry()))
        return ::testing::AssertionFailure() << "the menu at " << menu->x() << "," << menu->y() << " " << menu->width()
                                             << "×" << menu->height() << " leaves the window's 8 px margins";
    return ::testing::AssertionSuccess();
}

}  // namespace tolvan::test
