#pragma once

// How the detail sheets of a message show (votes, attendance): a centred dialog at most
// 440 × 640 when the window is wider than 900, otherwise a bottom sheet with a drag handle
// that takes at most 85 % of the window's height. The content scrolls when it is taller.

#include "core/ui/menus/capa_modal.h"

#include <QScrollArea>

namespace tolvan {

struct HojaDeDetalle {
    static constexpr double kAnchoDeDialogo = 440;
    static constexpr double kAltoDeDialogo = 640;
    static constexpr double kProporcionDeHoja = 0.85;

    static bool comoDialogo(double anchoDeVentana) { return anchoDeVentana > 900; }
    // The height the content may take in a window of that size.
    static double altoMaximo(const QSize& ventana);
    // Opens the layer over the window of `contexto` with `contenido` (which it takes) inside.
    static CapaModal* abrir(QWidget* contexto, QWidget* contenido, const QString& clave);
};

// A scroll area as tall as its content, up to a maximum.
class AreaConTope : public QScrollArea {
    Q_OBJECT
public:
    AreaConTope(QWidget* contenido, double altoMaximo, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override;

private:
    double altoMaximo_;
};

}  // namespace tolvan
