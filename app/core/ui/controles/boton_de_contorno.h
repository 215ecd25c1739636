#pragma once

// An outlined pill button with an optional icon before its label, painted by itself: a style
// sheet drops its rounding and draws square corners once the radius reaches half the box,
// which the themes' fonts and borders make happen for pills of 40 to 44 px.

#include "core/ui/iconos/icono.h"

#include <QPushButton>
#include <QString>

#include <optional>

namespace tolvan {

class BotonDeContorno : public QPushButton {
    Q_OBJECT
public:
    // `alto`: the least height (the pill is never lower).
    BotonDeContorno(std::optional<NombreDeIcono> glifo, const QString& texto, int alto, QWidget* parent = nullptr);

    std::optional<NombreDeIcono> glifo() const { return glifo_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int kIcono = 18;
    static constexpr int kRelleno = 16;
    static constexpr int kHueco = 8;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::optional<NombreDeIcono> glifo_;
    int alto_;
};

}  // namespace tolvan
