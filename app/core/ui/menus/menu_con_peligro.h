#pragma once

// The program's popup menu: entries 48 px high, each with its icon of the icon set in a 20 px
// column and its label starting at one x whether it has an icon or not; a menu none of whose
// entries has an icon keeps no icon column, its labels start at the left padding. Dangerous
// entries (an
// action with the property "peligro" set) show icon and label in the theme's danger colour.
// The theme's style sheet gives every entry of a menu one text colour and no icon column of
// this size, so the entries are painted again over the style's drawing. It opens next to its
// anchor inside its window (PosicionMenu).

#include "core/ui/iconos/icono.h"

#include <QMenu>

#include <optional>

namespace tolvan {

class MenuConPeligro : public QMenu {
    Q_OBJECT

public:
    // The left and right padding of an entry.
    static constexpr int kMargenDeEntrada = 20;
    static constexpr int kAltoDeEntrada = 48;
    static constexpr int kLadoDeIcono = 20;
    static constexpr int kHuecoDeIcono = 12;
    // Where every label starts, after the icon column.
    static constexpr int kInicioDelRotulo = kMargenDeEntrada + kLadoDeIcono + kHuecoDeIcono;
    // Where the labels start: after the icon column, or at the left padding in a menu without
    // icons.
    int inicioDelRotulo() const { return conIconos_ ? kInicioDelRotulo : kMargenDeEntrada; }
    // The slot the entries' icons take (the text colour unless set).
    void setRanuraDeIconos(RanuraDeColor ranura) { ranuraDeIconos_ = ranura; }

    explicit MenuConPeligro(QWidget* parent = nullptr);
    // Adds an entry with its key (objectName) and value (data); `peligro` paints it in the
    // danger colour; `icono` is drawn before the label.
    QAction* agregar(const QString& texto, const QString& clave, const QVariant& valor, bool peligro = false,
                     std::optional<NombreDeIcono> icono = std::nullopt);

    // Opens the menu beside `ancla` (global coordinates; an empty rectangle is a point), kept
    // 8 px inside the window of the menu's parent and never taller than that window allows.
    void abrirDentroDeLaVentana(const QRect& ancla);
    // Opens the menu with its top-left corner at `punto` (global coordinates), moved only as
    // far as it takes to stay 8 px inside the window of the menu's parent.
    void abrirEnElPunto(const QPoint& punto);

protected:
    void actionEvent(QActionEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    // The colour of an entry's icon (the danger colour is applied for dangerous entries).
    virtual QColor colorDeIcono(const QAction* accion) const;
    // The entry's label font.
    virtual QFont fuenteDeEntrada(const QAction* accion) const;
    // Paints the icon of a plain entry into its 20 px box: the set's icon, or the starred sign
    // for an entry with the property "florDestacado".
    virtual void pintarIconoDeEntrada(QPainter& p, const QAction* accion, const QRectF& caja, const QColor& color);

private:
    // Puts the icon column on or off after the entries changed; a menu that set a style sheet
    // of its own keeps it.
    void ajustarColumnaDeIconos();
    QString hojaDeEntradas(bool conIconos) const;

    bool conIconos_ = true;
    RanuraDeColor ranuraDeIconos_ = RanuraDeColor::texto;
};

}  // namespace tolvan
