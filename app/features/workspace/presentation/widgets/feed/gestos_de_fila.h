#pragma once

// The gestures of a feed row besides taps: dragging a message to the right with a finger
// or a pen answers it (the row follows the finger up to 72 px; released at 52 px or more
// it answers), and the mouse's hover actions beside and on the bubble (the react button and
// the options button). Pure rules; the feed feeds them its pointer events and paints them.

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace tolvan {

struct TolvanColors;

class DeslizarParaResponder {
public:
    static constexpr double kMaximo = 72;
    static constexpr double kUmbral = 52;
    // How far a press must move before the drag is known to be horizontal or not.
    static constexpr double kHolgura = 8;

    // A finger or pen went down on the message `id`.
    void empezar(const QString& id);
    // It moved by (dx, dy) since the last update. Answers whether the row's offset changed.
    bool mover(double dx, double dy);
    // It went up: whether the message is answered. The offset returns to 0 in every case.
    bool soltar();
    void cancelar();

    const QString& id() const { return id_; }
    bool horizontal() const { return estado_ == Estado::horizontal; }
    double desplazamiento() const { return desplazamiento_; }
    // The reply badge behind the row: shown above 4 px, opaque from the threshold on.
    bool conDistintivo() const { return desplazamiento_ > 4; }
    double opacidadDelDistintivo() const;

    // The badge, a 34 × 34 circle 8 px in from the row's left edge, centred on its height.
    static QRectF distintivoEn(const QRectF& fila);
    static void pintarDistintivo(QPainter& p, const QRectF& fila, double opacidad, const TolvanColors& c);

private:
    enum class Estado { ninguno, pendiente, horizontal, otro };
    Estado estado_ = Estado::ninguno;
    QString id_;
    double dx_ = 0;
    double dy_ = 0;
    double desplazamiento_ = 0;
};

// The mouse's hover actions of one bubble: a 28 × 28 react button beside it (left of my
// bubbles, right of the others'), vertically centred, and a 28 × 28 options button on the
// bubble, 6 px from its top and 4 px from its right edge.
struct AccionesConMouse {
    static constexpr double kLado = 28;
    static inline const QString kTooltipReaccionar = QStringLiteral("Reaccionar");
    static inline const QString kTooltipOpciones = QStringLiteral("Abrir opciones del mensaje");

    QRectF reaccionar;
    QRectF opciones;
    // Each button shows only where its tap has somewhere to go.
    bool conReaccion = true;
    bool conOpciones = true;

    static AccionesConMouse de(const QRectF& burbuja, bool propio);
    // The options button on the bubble's own colour, with an expand-more chevron; the react
    // button as a smiling face with a plus.
    void pintar(QPainter& p, const QColor& fondoDeBurbuja, const TolvanColors& c) const;
};

}  // namespace tolvan
