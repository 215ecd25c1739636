#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace tolvan {

// What a list or pane shows when it has nothing to show: an optional icon in a tinted
// circle, a title, a message and up to two actions. An action shows only when it has both
// a label and a callback. The compact form (narrow side lists) aligns to the start and
// shows neither the icon nor the secondary action.
class EmptyState : public QWidget {
    Q_OBJECT

public:
    struct Accion {
        QString etiqueta;
        std::function<void()> alElegir;
        // The name of the icon of the set drawn before the label (the primary action only);
        // "add" when empty or not a name of the set.
        QString icono;
        bool valida() const { return !etiqueta.isEmpty() && alElegir != nullptr; }
    };
    struct Datos {
        QString titulo;
        QString mensaje;
        // The name of the icon of the set drawn in the circle ("chat_bubble_outline"); none when
        // empty or not a name of the set.
        QString icono;
        Accion primaria;
        Accion secundaria;
        bool compacto = false;
        // Instead of the icon, a view built at the icon's size (34) in the accent
        // colour (for example the starred-messages flower).
        std::function<QWidget*(QWidget* padre, int tamano, const QColor& color)> vistaDeIcono;
    };

    explicit EmptyState(Datos datos, QWidget* parent = nullptr);
    void setDatos(Datos datos);
    const Datos& datos() const { return datos_; }

private:
    void construir();

    Datos datos_;
};

// A navigation icon of the set (by name) with the unread counter over it: nothing below 1, the count up to 99,
// "99+" from 100, on the accent colour with a ring in the surface's colour.
class InsigniaDeNoLeidos : public QWidget {
    Q_OBJECT

public:
    explicit InsigniaDeNoLeidos(QString icono, QWidget* parent = nullptr);
    void setCantidad(int cantidad);
    int cantidad() const { return cantidad_; }
    // The badge's text ("" when none shows).
    static QString textoDe(int cantidad);
    QSize sizeHint() const override { return {40, 32}; }
    // The ring's colour: the colour the badge sits on (none: the surface's).
    void setColorDelAnillo(std::optional<QColor> color);
    // The counter's pill in the widget's coordinates (empty when no count shows): it reaches
    // past the icon, so a label beside it starts after it.
    QRectF cajaDeLaCuenta() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont fuenteDeLaCuenta() const;

    QString icono_;
    int cantidad_ = 0;
    std::optional<QColor> anillo_;
};

}  // namespace tolvan
