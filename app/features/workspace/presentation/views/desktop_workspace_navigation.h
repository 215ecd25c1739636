#pragma once

// The navigation rail at the left edge of the wide main screen: the three sections (chats
// with the unread badge, my board, team or state), the collapse/expand entry, the settings
// and the user's own avatar, in a column of the width the screen gives it, with the
// resizable divider at its right edge. It keeps no state of its own beyond what the screen
// last gave it, and reports every choice through its signals.

#include "features/escritorio/iconos_de_escritorio.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

namespace tolvan {

class DivisorRedimensionable;
class InsigniaDeNoLeidos;
class UserAvatar;

// One section of the rail: a 48 px row with its icon (filled in the accent when selected)
// and, on a wide rail, its label.
class DestinoDelRiel : public QAbstractButton {
    Q_OBJECT

public:
    DestinoDelRiel(const QString& etiqueta, IconoDeEscritorio icono, QWidget* parent = nullptr);
    void setEtiqueta(const QString& etiqueta);
    void setEtiquetaVisible(bool visible);
    bool etiquetaVisible() const { return etiquetaVisible_; }
    // The rectangle of the 48 px icon box.
    QRect cajaDelIcono() const;
    QSize sizeHint() const override;
    // Where the label starts: after the icon box, or further right to stay clear of
    // something laid over the icon that reaches out of its box (the unread badge) up to `fin`.
    int inicioDeEtiqueta() const;
    void dejarLibreHasta(int fin);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconoDeEscritorio icono_;
    bool etiquetaVisible_ = false;
    int libreHasta_ = 0;
};

// One entry under the sections: an icon (or a view such as the avatar) and, on a wide
// rail, its label after a 64 px box.
class EntradaDelRiel : public QAbstractButton {
    Q_OBJECT

public:
    EntradaDelRiel(const QString& etiqueta, std::optional<IconoDeEscritorio> icono, QWidget* parent = nullptr);
    void setEtiqueta(const QString& etiqueta);
    void setIcono(IconoDeEscritorio icono);
    void setEtiquetaVisible(bool visible);
    bool etiquetaVisible() const { return etiquetaVisible_; }
    // Where the icon (or the view in its place) is centred.
    QPointF centroDelIcono() const;
    // Centres the view that stands in for the icon (the avatar) on it.
    void centrarVista();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::optional<IconoDeEscritorio> icono_;
    bool etiquetaVisible_ = false;
};

class DesktopWorkspaceNavigation : public QWidget {
    Q_OBJECT

public:
    struct Usuario {
        QString nombre;
        std::optional<QString> avatarUrl;
        std::optional<QColor> disponibilidad;
    };

    explicit DesktopWorkspaceNavigation(QWidget* parent = nullptr);

    // The rail column's width (64..216); the widget is 8 px wider with its divider.
    void setAncho(double ancho);
    double ancho() const { return ancho_; }
    void setSeccion(int seccion);
    void setNoLeidos(int cantidad);
    // Decides the third section's label: "Equipo" with teams, else "Estado".
    void setTieneEquipos(bool tiene);
    void setUsuario(const Usuario& usuario);
    bool muestraEtiquetas() const;

    // Clamps the width into 64..216 and reports it.
    void _resize(double ancho);
    // To 64 from 136 up, else to 216; then the width is kept.
    void _toggle();
    // The end of a drag: a fling left collapses, right expands; then the width is kept.
    void _alSoltar(double velocidad);

Q_SIGNALS:
    void seccionElegida(int seccion);
    void anchoCambiado(double ancho);
    // The width change is finished: the screen keeps it for the next start.
    void anchoConfirmado();
    void perfilPedido();
    void ajustesPedidos();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    DestinoDelRiel* _destination(int index, const QString& etiqueta, IconoDeEscritorio icono);
    EntradaDelRiel* _action(const QString& etiqueta, std::optional<IconoDeEscritorio> icono);
    void aplicar();
    void colocarInsignia();

    double ancho_ = 64;
    int seccion_ = 0;
    QWidget* columna_;
    DivisorRedimensionable* divisor_;
    DestinoDelRiel* destinos_[3] = {};
    InsigniaDeNoLeidos* insignia_ = nullptr;
    EntradaDelRiel* alternar_ = nullptr;
    EntradaDelRiel* ajustes_ = nullptr;
    EntradaDelRiel* perfil_ = nullptr;
    UserAvatar* avatar_ = nullptr;
    Usuario usuario_;
};

}  // namespace tolvan
