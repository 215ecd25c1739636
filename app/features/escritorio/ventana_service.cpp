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

QWidget& GestorDeVentanaQt::ventana() {
    if (!ventana_) throw std::runtime_error("no hay ventana");
    return *ventana_;
}

void GestorDeVentanaQt::prepararVentana(const QString& titulo, const QSizeF& tamanoMinimo) {
    ventana().setWindowTitle(titulo);
    // Qt's sizes are logical pixels; the platform scales them by the screen's ratio.
    ventana().setMinimumSize(tamanoMinimo.toSize());
}

void GestorDeVentanaQt::ocultarBarraDeTitulo() { ventana().setWindowFlag(Qt::FramelessWindowHint, true); }

QList<QRectF> GestorDeVentanaQt::areasVisibles() {
    QList<QRectF> areas;
    for (QScreen* pantalla : QGuiApplication::screens()) areas.append(QRectF(pantalla->availableGeometry()));
    return areas;
}

QRectF GestorDeVentanaQt::limites() { return QRectF(ventana().geometry()); }

void GestorDeVentanaQt::setLimites(const QRectF& limites) { ventana().setGeometry(limites.toRect()); }

bool GestorDeVentanaQt::estaMaximizada() { return ventana().isMaximized(); }

void GestorDeVentanaQt::maximizar() { ventana().showMaximized(); }

bool GestorDeVentanaQt::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == ventana_) {
        switch (evento->type()) {
            case QEvent::Move:
                Q_EMIT movida();
                break;
            case QEvent::Resize:
                Q_EMIT redimensionada();
                break;
            case QEvent::WindowStateChange: {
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
    normales_ = rect;
    opciones_.gestor->setLimites(*rect);
    if (guardada->maximizada) opciones_.gestor->maximizar();
}

void VentanaService::_programarGuardado() {
    guardado_ = clock_.singleShot(kEsperaDeGuardadoMs, [this] { _guardar(); });
}

void VentanaService::_guardar() {
    try {
        const bool maximizada = opciones_.gestor->estaMaximizada();
        // While maximised the normal bounds stay those that un-maximising returns to.
        if (!maximizada) normales_ = opciones_.gestor->limites();
        if (!normales_) return;
        preferencias().setString(QString::fromLatin1(kClaveVentana), codificarVentana(*normales_, maximizada));
    } catch (const std::exception&) {
        // The next window event tries again.
    }
}

}  // namespace tolvan
