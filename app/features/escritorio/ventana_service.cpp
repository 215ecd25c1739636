/*
 * Prepares the program's top-level window and keeps its bounds between runs.
 * iniciarVentanaDelPrograma waits until the view has a parent, then gives its window a
 * GestorDeVentanaQt, which turns widget events into signals, and a VentanaService on top of it.
 * init sets the title, the minimum size and the frameless flag, restores the stored bounds and
 * only then listens to the signals, which lead after a wait to _guardar. Both objects are children
 * of the window and go with it.
 */
#include "features/escritorio/ventana_service.h"

#include "core/log.h"
#include "core/preferences.h"
#include "features/escritorio/limites_de_ventana.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindowStateChangeEvent>

#include <exception>
#include <stdexcept>

namespace tolvan {

GestorDeVentanaQt::GestorDeVentanaQt(QWidget* ventana, QObject* parent) : GestorDeVentana(parent), ventana_(ventana) {
    if (ventana_) ventana_->installEventFilter(this);
}

// The pointer turns null when the widget is deleted; throwing here lets the callers' guards deal
// with it instead of a null access.
QWidget& GestorDeVentanaQt::ventana() {
    if (!ventana_) throw std::runtime_error("no hay ventana");
    return *ventana_;
}

void GestorDeVentanaQt::prepararVentana(const QString& titulo, const QSizeF& tamanoMinimo) {
    ventana().setWindowTitle(titulo);
    // Qt's sizes are logical pixels; the platform scales them by the screen's ratio.
    ventana().setMinimumSize(tamanoMinimo.toSize());
}

void GestorDeVentanaQt::ocultarBarraDeTitulo() {
    QWidget& v = ventana();
    // Read before the flag changes, since afterwards it would already be false.
    const bool visible = v.isVisible();
    v.setWindowFlag(Qt::FramelessWindowHint, true);
    // Changing the flags of a shown window hides it.
    if (visible) v.show();
}

QList<QRectF> GestorDeVentanaQt::areasVisibles() {
    QList<QRectF> areas;
    // One rectangle per screen, without the space that panels and docks reserve.
    for (QScreen* pantalla : QGuiApplication::screens()) areas.append(QRectF(pantalla->availableGeometry()));
    return areas;
}

// geometry() leaves out any window frame, and setGeometry expects the same, so saved bounds can be
// given back unchanged.
QRectF GestorDeVentanaQt::limites() { return QRectF(ventana().geometry()); }

void GestorDeVentanaQt::setLimites(const QRectF& limites) { ventana().setGeometry(limites.toRect()); }

bool GestorDeVentanaQt::estaMaximizada() { return ventana().isMaximized(); }

void GestorDeVentanaQt::maximizar() {
    QWidget& v = ventana();
    if (v.isVisible()) {
        v.showMaximized();
        return;
    }
    // A window not shown yet is only marked; the filter maximises it at its next Show event.
    maximizarAlMostrar_ = true;
}

bool GestorDeVentanaQt::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == ventana_) {
        switch (evento->type()) {
            case QEvent::Show:
                if (maximizarAlMostrar_) {
                    // Cleared before the call is queued, so later shows do not maximise again. The
                    // queued call tests the window once more because it may be deleted in between.
                    maximizarAlMostrar_ = false;
                    // After whatever state the one who showed it asked for.
                    QMetaObject::invokeMethod(
                        this,
                        [this] {
                            if (ventana_) ventana_->showMaximized();
                        },
                        Qt::QueuedConnection);
                }
                break;
            case QEvent::Move:
                Q_EMIT movida();
                break;
            case QEvent::Resize:
                Q_EMIT redimensionada();
                break;
            case QEvent::WindowStateChange: {
                // Comparing both states signals only a real change: from normal to maximised emits
                // maximizada, while a change that keeps the maximised flag on both sides emits
                // nothing.
                const bool antes = static_cast<QWindowStateChangeEvent*>(evento)->oldState() & Qt::WindowMaximized;
                const bool ahora = ventana_->isMaximized();
                if (ahora && !antes) Q_EMIT maximizada();
                if (!ahora && antes) Q_EMIT restaurada();
                break;
            }
            default:
                break;
        }
    }
    return GestorDeVentana::eventFilter(objeto, evento);
}

VentanaService::VentanaService(Opciones opciones, QObject* parent)
    : QObject(parent), opciones_(opciones), clock_(opciones_.clock ? *opciones_.clock : Clock::system()) {}

Preferences& VentanaService::preferencias() const {
    return opciones_.preferencias ? *opciones_.preferencias : Preferences::shared();
}

QCoro::Task<void> VentanaService::init() {
    if (iniciado_) co_return;
    iniciado_ = true;
    GestorDeVentana& gestor = *opciones_.gestor;
    // Not guarded here: a failure ends init and is logged by iniciarYAnotar. The next two steps
    // have guards of their own, so neither keeps the other, or the saving, from happening.
    gestor.prepararVentana(QStringLiteral("Tolvan"), QSizeF(kAnchoMinimoDeVentana, kAltoMinimoDeVentana));
    try {
        gestor.ocultarBarraDeTitulo();
    } catch (const std::exception& e) {
        logLine("ventana", QStringLiteral("No se pudo sacar la barra de título: ") + QString::fromUtf8(e.what()));
    }
    try {
        restaurar();
    } catch (const std::exception& e) {
        logLine("ventana", QStringLiteral("No se pudo restaurar la ventana: ") + QString::fromUtf8(e.what()));
    }
    // Connected last, so that signals emitted while the bounds are being restored do not schedule
    // a save.
    for (auto senal : {&GestorDeVentana::movida, &GestorDeVentana::redimensionada, &GestorDeVentana::maximizada,
                       &GestorDeVentana::restaurada}) {
        connect(&gestor, senal, this, &VentanaService::_programarGuardado);
    }
}

void VentanaService::restaurar() {
    const auto guardada = decodificarVentana(preferencias().getString(QString::fromLatin1(kClaveVentana)));
    if (!guardada) return;
    const auto rect = limitesARestaurar(guardada->rect, opciones_.gestor->areasVisibles());
    if (!rect) return;
    // Kept before maximising, so that a save made while maximised already has normal bounds to
    // write.
    normales_ = rect;
    // Bounds first, then maximise, so that the window has its earlier place to return to.
    opciones_.gestor->setLimites(*rect);
    if (guardada->maximizada) opciones_.gestor->maximizar();
}

// The bounds are read when the wait ends and not when the event arrives, so what is stored is
// where the window is by then.
void VentanaService::_programarGuardado() {
    guardado_ = clock_.singleShot(kEsperaDeGuardadoMs, [this] { _guardar(); });
}

void VentanaService::_guardar() {
    try {
        const bool maximizada = opciones_.gestor->estaMaximizada();
        // While maximised the normal bounds stay those that un-maximising returns to.
        if (!maximizada) normales_ = opciones_.gestor->limites();
        // Empty when the window is maximised and no normal bounds were restored or read before.
        // Otherwise, a window at 100,100 sized 800x600 and then maximised is stored with those
        // same bounds and the flag on.
        if (!normales_) return;
        preferencias().setString(QString::fromLatin1(kClaveVentana), codificarVentana(*normales_, maximizada));
    } catch (const std::exception&) {
        // The next window event tries again.
    }
}

namespace {

// iniciarEn does not await this task, so an exception that left it would go unnoticed; it is
// logged here instead.
QCoro::Task<void> iniciarYAnotar(VentanaService* servicio) {
    try {
        auto inicio = servicio->init();
        co_await inicio;
    } catch (const std::exception& e) {
        logLine("ventana", QStringLiteral("No se pudo preparar la ventana: ") + QString::fromUtf8(e.what()));
    }
}

void iniciarEn(QWidget* ventana, Preferences* preferencias) {
    // The service is made a direct child of the window below, which is how a second call for the
    // same window finds it and stops.
    if (ventana->findChild<VentanaService*>(QString(), Qt::FindDirectChildrenOnly)) return;
    auto* gestor = new GestorDeVentanaQt(ventana, ventana);
    auto* servicio = new VentanaService(VentanaService::Opciones{gestor, preferencias, nullptr}, ventana);
    iniciarYAnotar(servicio);
}

// Waits until the root view is put in its window.
class EsperaDeLaVentana : public QObject {
public:
    // Being a child of the view, the waiter is deleted with it if the view never gets a window,
    // and vista_ stays valid while it waits.
    EsperaDeLaVentana(QWidget* vista, Preferences* preferencias)
        : QObject(vista), vista_(vista), preferencias_(preferencias) {
        vista->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        // The event also arrives when a parent is taken away, hence the test for one.
        if (objeto == vista_ && evento->type() == QEvent::ParentChange && vista_->parentWidget()) {
            vista_->removeEventFilter(this);
            iniciarEn(vista_->window(), preferencias_);
            // Deferred because this object's own filter is still running.
            deleteLater();
        }
        return false;
    }

private:
    QWidget* vista_;
    Preferences* preferencias_;
};

}  // namespace

void iniciarVentanaDelPrograma(QWidget* vista, Preferences* preferencias) {
    if (!vista) return;
    // A view that already has a parent may get no further ParentChange, so it starts at once.
    if (vista->parentWidget()) {
        iniciarEn(vista->window(), preferencias);
        return;
    }
    new EsperaDeLaVentana(vista, preferencias);
}

}  // namespace tolvan
