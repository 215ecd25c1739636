#pragma once

// `BotonMasConOpciones`: a round floating "+" that, when pressed, may open a small menu of
// large options rising from it over a dimmed and blurred veil; the "+" turns into a "×" while
// the menu is open. It knows nothing of what the options mean: on every press it asks its
// source whether a menu opens and what it holds, and it hands the chosen option's value out
// through `alElegir`. It grows in when it is first shown and on every `_reaparecer`.
//
// The open menu lives in a layer over the whole window (`_RutaDelMenu`) whose veil, options
// and copy of the button are separate children; the veil paints a picture of the window taken
// once at the opening. Escape, the back key or button, and a click on the veil
// close the menu with its animation; the layer goes when the closing reaches its end.

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers these pull in
#include "core/clock.h"
#include "core/ui/iconos/icono.h"
#endif
#include "core/ui/animacion_de_avance.h"

#include <QAbstractButton>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace tolvan {

class _RutaDelMenu;

// One option of a menu.
struct OpcionDelBotonMas {
    QString clave;
    NombreDeIcono icono;
    QString titulo;
    QString subtitulo;  // up to two lines
    QVariant valor;     // handed to `alElegir`
};

// What one opening shows: the options bottom-up, the first next to the button, and an
// optional caption above them.
struct MenuDelBotonMas {
    std::vector<OpcionDelBotonMas> opciones;
    std::optional<QString> rotulo;
};

// Asked on every press with the menu closed: the menu to open, or nothing when the press has
// already done what it means.
class FuenteDelBotonMas {
public:
    virtual ~FuenteDelBotonMas() = default;
    virtual std::optional<MenuDelBotonMas> alTocar() = 0;
};

// The timing of one menu item: it moves and fades in over [desde, hasta] of the menu's
// opening (items start 50 ms apart and move for 200 ms of the 300).
struct IntervaloDeElemento {
    double desde;
    double hasta;
    bool operator==(const IntervaloDeElemento&) const = default;
};
IntervaloDeElemento intervaloDeElemento(int indice);

// Width of the option pills for a window width: 32 less than the window, at most 296.
double anchoDePildora(double anchoDeVentana);

// Where the menu's items stand, in the layer's coordinates: a right-aligned column whose right
// edge is the button's and whose bottom lies 12 above the button's top; the items, given in
// menu order (options, then the caption), stack bottom-up with 8 between them.
std::vector<QRectF> colocarElementos(const QRectF& boton, const std::vector<QSizeF>& tamanos);

// The round button itself: the "+" of 28 px rotated by `giro` × 45°, on a background that
// goes from the accent toward the text colour by 0.14 × `giro`, scaled while pressed. The
// button in its place and its copy in the open menu are both one of these.
class _BotonCircular : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kDiametro = 56;
    // Room around the circle for its shadow and its growth.
    static constexpr int kHolgura = 6;
    static constexpr int kLado = kDiametro + 2 * kHolgura;

    explicit _BotonCircular(Clock& reloj, QWidget* parent = nullptr);

    void setGiro(double giro);
    double giro() const { return giro_; }
    // The entrance's scale and opacity (1 and 1 once it is over).
    void setEntrada(double escala, double opacidad);
    double escalaDeEntrada() const { return escalaDeEntrada_; }
    double opacidadDeEntrada() const { return opacidadDeEntrada_; }
    double escalaDePresion() const;
    // While set, nothing is painted (the picture behind the menu is taken without it).
    void setOcultoEnFoto(bool oculto) { ocultoEnFoto_ = oculto; }

    QSize sizeHint() const override { return {kLado, kLado}; }
    // The circle in this widget's coordinates.
    QRectF circulo() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    AnimacionDeAvance presion_;
    double giro_ = 0.0;
    double escalaDeEntrada_ = 1.0;
    double opacidadDeEntrada_ = 1.0;
    bool ocultoEnFoto_ = false;
};

class BotonMasConOpciones final : public _BotonCircular {
    Q_OBJECT

public:
    static constexpr int64_t kMsAbrir = 300;
    static constexpr int64_t kMsCerrar = 180;
    static constexpr int64_t kMsEntrada = 240;

    struct Claves {
        QString boton;  // the button in its place
        QString copia;  // its copy in the open menu
        QString menu;   // the menu's column
    };

    // `fuente` must outlive the button.
    BotonMasConOpciones(FuenteDelBotonMas& fuente, Claves claves, QString etiqueta, Clock& reloj = Clock::system(),
                        QWidget* parent = nullptr);
    ~BotonMasConOpciones() override;

    // The open menu's layer while it exists (opening, open or closing), else nullptr.
    QWidget* rutaDelMenu() const;
    const AnimacionDeAvance& animacionDelMenu() const { return menu_; }
    const AnimacionDeAvance& animacionDeEntrada() const { return entrada_; }
    // The item animations of the current opening (one per option, plus the caption).
    std::size_t cantidadDeElementos() const { return elementos_.size(); }
    // True while the menu runs toward open or is open.
    bool _yendoAAbierto() const;

    // The press of either copy of the button.
    void _tocar();
    // Closes the menu with its animation (nothing when it is closed or already closing).
    void _cerrar();
    // Plays the entrance again.
    void _reaparecer();

Q_SIGNALS:
    // An option was chosen: its value, at the moment of the tap.
    void alElegir(const QVariant& valor);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _abrir(MenuDelBotonMas menu);
    void _elegir(const OpcionDelBotonMas& opcion);
    void _animarA(bool abierto);
    void _alCambiarEstado(AnimacionDeAvance::Estado estado);
    void _armarElementos(int cantidad);
    void alAvanzarElMenu();
    void alAvanzarLaEntrada();
    void actualizarAccesibilidad();
    // The focus back on the button when it is in the menu that goes.
    void recuperarElFoco();

    FuenteDelBotonMas& fuente_;
    Claves claves_;
    QString etiqueta_;
    Clock& reloj_;
    AnimacionDeAvance menu_;
    AnimacionDeAvance entrada_;
    std::optional<MenuDelBotonMas> menuMostrado_;
    QPointer<_RutaDelMenu> ruta_;
    std::vector<IntervaloDeElemento> elementos_;
    bool primeraEntrada_ = true;

    friend class _RutaDelMenu;
};

}  // namespace tolvan
