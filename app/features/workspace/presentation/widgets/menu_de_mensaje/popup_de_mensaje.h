#pragma once

// The popup of the message context menu: the quick-reactions row (when reacting is allowed)
// and the entries of a MenuDeMensaje, 300 to 340 px wide (220 to 340 for the reduced menu),
// each 48 px high with its 20 px icon in the accent colour (the text colour for editing, the
// danger colour with its label for the dangerous ones) and its 13 px label. It only reports
// what was chosen; the main screen acts on it.

#include "core/ui/menus/menu_con_peligro.h"
#include "features/workspace/presentation/viewmodels/menu_de_mensaje.h"

namespace tolvan {

class PopupDeMensaje : public MenuConPeligro {
    Q_OBJECT

public:
    // `soloReacciones`: the reactions-only popup (the row and nothing else).
    PopupDeMensaje(const MenuDeMensaje& menu, bool reducido, bool soloReacciones, QWidget* parent = nullptr);

    // What was chosen before the popup closed: an entry's value, "reaccion", "mas-emojis",
    // or empty when it was dismissed.
    const QString& elegido() const { return elegido_; }

Q_SIGNALS:
    void reaccionElegida(const QString& emoji);
    void masEmojis();
    void entradaElegida(const QString& valor);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void agregarFilaDeReacciones();

    QString elegido_;
};

}  // namespace tolvan
