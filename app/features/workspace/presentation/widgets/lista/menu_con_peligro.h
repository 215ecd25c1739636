#pragma once

// A popup menu whose dangerous entries (an action with the property "peligro" set) show their
// label in the theme's danger colour. The theme's style sheet gives every entry of a menu one
// text colour, so those entries are painted again over the style's drawing, with the same
// padding as the sheet's items.

#include <QMenu>

namespace tolvan {

class MenuConPeligro : public QMenu {
    Q_OBJECT

public:
    // The left and right padding of an entry in the theme's style sheet.
    static constexpr int kMargenDeEntrada = 20;

    using QMenu::QMenu;
    // Adds an entry with its key (objectName) and value (data); `peligro` paints it in the
    // danger colour.
    QAction* agregar(const QString& texto, const QString& clave, const QVariant& valor, bool peligro = false);

protected:
    void paintEvent(QPaintEvent* e) override;
};

}  // namespace tolvan
