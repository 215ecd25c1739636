/*
 * Carries out the window actions of the frame on whichever top-level widget holds the given view,
 * and builds the window menu. Each action looks the window up afresh, and the helpers signal a
 * missing window or surface by throwing. The wrappers at the top turn those exceptions into a log
 * line for actions and into a fallback value for questions. The menu goes through the abstract
 * interface, so its entries take the same path as the other callers.
 */
#include "features/escritorio/acciones_de_ventana.h"

#include "core/log.h"

#include <QMenu>
#include <QWindow>

#include <exception>
#include <functional>
#include <stdexcept>

namespace tolvan {

namespace {

// Runs a window action; a failure is only logged.
void _seguro(const std::function<void()>& accion) {
    try {
        accion();
    } catch (const std::exception& e) {
        logLine("ventana", QStringLiteral("Ventana: ") + QString::fromUtf8(e.what()));
    }
}

// A question about the window; the fallback when it fails.
bool _consulta(const std::function<bool()>& pregunta, bool siFalla) {
    try {
        return pregunta();
    } catch (const std::exception&) {
        return siFalla;
    }
}

QWindow& superficie(QWidget& ventana) {
    QWindow* w = ventana.windowHandle();
    // A widget has no window handle until its native window is created, so a move or resize
    // requested before that ends here.
    if (!w) throw std::runtime_error("la ventana todavía no tiene superficie");
    return *w;
}

}  // namespace

QWidget& AccionesDeVentanaQt::ventana() {
    // The view is held by a guarded pointer, which turns null once the widget is destroyed.
    if (!vista_) throw std::runtime_error("la ventana ya no existe");
    return *vista_->window();
}

void AccionesDeVentanaQt::arrastrar() {
    _seguro([this] {
        // A refusal by the platform comes back as false; throwing sends it to the same log line as
        // the other failures.
        if (!superficie(ventana()).startSystemMove()) throw std::runtime_error("el sistema no deja moverla");
    });
}

void AccionesDeVentanaQt::alternarMaximizado() {
    try {
        QWidget& v = ventana();
        // Full screen is tested first, because a window can carry the maximised state at the same
        // time.
        if (v.isFullScreen()) return;
        if (v.isMaximized()) {
            v.showNormal();
        } else {
            v.showMaximized();
        }
    } catch (const std::exception& e) {
        logLine("ventana", QStringLiteral("Ventana: no se pudo maximizar (") + QString::fromUtf8(e.what()) + u')');
    }
}

void AccionesDeVentanaQt::menuDeVentana(QPoint global) {
    // popup() returns at once, so the menu lives on after this call and is freed when it closes.
    // Its parent is the top-level window.
    _seguro([this, global] { crearMenuDeVentana(*this, &ventana())->popup(global); });
}

void AccionesDeVentanaQt::cerrar() {
    _seguro([this] { ventana().close(); });
}

void AccionesDeVentanaQt::minimizar() {
    _seguro([this] { ventana().showMinimized(); });
}

void AccionesDeVentanaQt::redimensionar(Qt::Edges borde) {
    _seguro([this, borde] {
        if (!superficie(ventana()).startSystemResize(borde))
            throw std::runtime_error("el sistema no deja redimensionarla");
    });
}

bool AccionesDeVentanaQt::estaMaximizada() {
    return _consulta([this] { return ventana().isMaximized(); }, false);
}

bool AccionesDeVentanaQt::estaEnPantallaCompleta() {
    return _consulta([this] { return ventana().isFullScreen(); }, false);
}

bool AccionesDeVentanaQt::estaEnfocada() {
    // If the window cannot be asked, it counts as focused, unlike the other two questions, which
    // fall back to false.
    return _consulta([this] { return ventana().isActiveWindow(); }, true);
}

QMenu* crearMenuDeVentana(AccionesDeVentana& acciones, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("menu-de-ventana"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The state is read once, when the menu is built, and fixes which entries are enabled: a
    // normal window can be maximised, a maximised one restored, and one in full screen neither,
    // even if it is also maximised.
    const bool completa = acciones.estaEnPantallaCompleta();
    const bool maximizada = acciones.estaMaximizada();
    // The entries keep this bare pointer, so the actions object must outlive the menu.
    AccionesDeVentana* a = &acciones;
    const auto entrada = [menu](const char* clave, const QString& texto, bool activa, std::function<void()> hacer) {
        QAction* accion = menu->addAction(texto);
        accion->setObjectName(QString::fromLatin1(clave));
        accion->setEnabled(activa);
        // With the menu as context, the connection ends when the menu is destroyed.
        QObject::connect(accion, &QAction::triggered, menu, std::move(hacer));
    };
    entrada("ventana-menu-restaurar", QStringLiteral("Restaurar"), maximizada && !completa,
            [a] { a->alternarMaximizado(); });
    entrada("ventana-menu-minimizar", QStringLiteral("Minimizar"), true, [a] { a->minimizar(); });
    entrada("ventana-menu-maximizar", QStringLiteral("Maximizar"), !maximizada && !completa,
            [a] { a->alternarMaximizado(); });
    menu->addSeparator();
    entrada("ventana-menu-cerrar", QStringLiteral("Cerrar"), true, [a] { a->cerrar(); });
    return menu;
}

}  // namespace tolvan
