#pragma once

#include "core/ui/menus/posicion_menu.h"
#include "core/ui/menus/transicion_de_menu.h"

#include <QColor>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tolvan {

// Tells a waiting caller that a layer closed. Lives apart from the layer (shared with the
// callers that wait), so that a layer destroyed with its window still wakes them.
class AvisoDeCierre : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void listo(const QVariant& valor);
};

// A modal layer over a whole window: a barrier that takes every click, and on it one card
// (a centred dialog, a bottom sheet or a menu anchored to a control). Clicking the barrier
// or pressing Escape closes it with nothing, unless the layer is guarded; the content closes
// it with a value through `cerrar`. Lives inside the window, so it needs no nested event
// loop: callers await `resultado()`.
class CapaModal : public QWidget {
    Q_OBJECT
public:
    // `pagina`: the card takes the whole window, square, over everything under it.
    enum class Forma { dialogo, hoja, anclado, pagina };
    // Builds the card's content, given the card.
    using Constructor = std::function<QWidget*(QWidget* tarjeta)>;

    struct Opciones {
        Forma forma = Forma::dialogo;
        double ancho = 360;           // card width (dialogs, menus); sheets take the window's
        std::optional<double> alto;   // fixed height of an anchored menu
        std::optional<QRectF> ancla;  // anchored menus: the control, in window coordinates
        std::optional<QColor> fondo;  // card colour; `superficie` when none
        QColor barrera = QColor(0, 0, 0, 138);
        bool altoCompleto = false;  // sheets: may take the full height
        bool asa = false;           // sheets: draw a drag handle
        // Sheets with a handle: dragged up by it, the card grows up to this share of the
        // window's height, and back down to the height it opened at; none: it does not grow.
        std::optional<double> crecerHasta;
        QString clave;              // objectName of the card
        QString etiquetaDeBarrera = QStringLiteral("Cerrar");
        double radio = 24;        // corner radius of a centred dialog
        double radioDeHoja = 28;  // top corner radius of a bottom sheet
    };

    // Opens a layer on the window of `contexto`, over its layer host.
    static CapaModal* abrir(QWidget* contexto, Opciones opciones, const Constructor& contenido);
    // The widget whose area a layer of `contexto` covers: the nearest one up its parents that
    // carries the property kAnfitrion as true (the content of the program's window frame, so
    // that the frame's caption buttons stay in view and usable), else its window.
    static QWidget* anfitrion(const QWidget* contexto);
    static const char* const kAnfitrion;
    // The layer that holds the widget, or nullptr.
    static CapaModal* de(const QWidget* widget);
    // The layer on top of the layer host of the widget, or nullptr.
    static CapaModal* arriba(const QWidget* widget);

    ~CapaModal() override;

    // Closes with a value (nothing: dismissed). Only the first call counts.
    void cerrar(const QVariant& valor = {});
    // What the layer closed with; nothing when dismissed or destroyed with the window.
    QCoro::Task<QVariant> resultado();

    QWidget* tarjeta() const { return tarjeta_; }
    // The opening and closing of an anchored menu; nullptr when it shows at once.
    TransicionDeMenu* transicion() const { return transicion_; }
    const Opciones& opciones() const { return opciones_; }

    // While set, the barrier and Escape do not close the layer but emit `salidaRechazada`.
    void setBloqueada(bool bloqueada) { bloqueada_ = bloqueada; }
    bool bloqueada() const { return bloqueada_; }
    // A try to leave by the barrier or Escape: what a guarded form confirms.
    void intentarSalir();

    // Card geometry in the layer for the current window size.
    QRectF geometriaDeTarjeta() const;

Q_SIGNALS:
    void cerrada(const QVariant& valor);
    void salidaRechazada();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CapaModal(QWidget* ventana, Opciones opciones);
    void colocar();
    void enfocarTarjeta();
    // A drag of the handle of a sheet that may grow; true when the event was one.
    bool arrastreDelAsa(QEvent* event);

    Opciones opciones_;
    QWidget* tarjeta_ = nullptr;
    QPointer<QWidget> focoAnterior_;
    // The card's control that lost the focus by being disabled (see eventFilter).
    QPointer<QWidget> apagadoConElFoco_;
    QPointer<TransicionDeMenu> transicion_;  // anchored menus while animations are on
    std::shared_ptr<AvisoDeCierre> aviso_ = std::make_shared<AvisoDeCierre>();
    bool terminada_ = false;
    bool bloqueada_ = false;
    std::optional<double> altoArrastrado_;  // the height the handle was dragged to
    std::optional<std::pair<double, double>> inicioDelArrastre_;  // pointer y, card height
};

}  // namespace tolvan
