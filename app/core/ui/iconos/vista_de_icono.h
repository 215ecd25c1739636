#pragma once

// A widget that shows one icon of the set, for layouts that place an icon beside a label: a
// square of `lado` pixels painted in a colour slot of the widget's theme (or a fixed colour),
// so that it follows theme changes without being rebuilt.

#include "core/ui/iconos/icono.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace tolvan {

class VistaDeIcono final : public QWidget {
    Q_OBJECT

public:
    VistaDeIcono(NombreDeIcono nombre, int lado, RanuraDeColor ranura, QWidget* parent = nullptr);

    NombreDeIcono nombre() const { return nombre_; }
    void setNombre(NombreDeIcono nombre);
    void setRanura(RanuraDeColor ranura);
    // A colour instead of the slot (none: the slot again).
    void setColor(std::optional<QColor> color);
    QColor colorEfectivo() const;

    QSize sizeHint() const override { return {lado_, lado_}; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    NombreDeIcono nombre_;
    int lado_;
    RanuraDeColor ranura_;
    std::optional<QColor> color_;
};

}  // namespace tolvan
