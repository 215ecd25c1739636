// The column drag of `TableroDeEstados`: the piece follows the pointer sideways over the
// window through the board's drag controller (which holds the pointer, hears Escape and
// drives the auto-scroll), the state's other columns make room, and on release the piece
// flies into its slot while the state's new order is saved.

#include "core/ui/animaciones.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/viewmodels/acciones_de_columnas.h"
#include "features/workspace/presentation/widgets/tableros/accion_de_columna.h"
#include "features/workspace/presentation/widgets/tableros/pieza_de_columna.h"
#include "features/workspace/presentation/widgets/tableros/tablero_de_estados.h"
#include "features/workspace/presentation/widgets/tableros/tablero_desplazable.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace tolvan {

namespace {

constexpr double kOpacidadAtenuada = 0.4;
constexpr int kAtenuacionMs = 120;
const QString kCargaDeColumna = QStringLiteral("columna-de-estado");

}  // namespace

bool TableroDeEstados::aceptaArrastre(const CargaDeArrastre& carga) const {
    return arrastre_ && carga.tipo == kCargaDeColumna;
}

void TableroDeEstados::soltarArrastre(const CargaDeArrastre& carga, QPoint) {
    if (arrastre_ && carga.id == arrastre_->columna.id) arrastre_->soltada = true;
}

double TableroDeEstados::opacidadDe(TaskWorkflow estado) const { return opacidades_[std::size_t(estado.index())]; }

void TableroDeEstados::reordenar() {
    for (TaskWorkflow estado : TaskWorkflow::values()) {
        const std::size_t i = std::size_t(estado.index());
        const bool aqui = arrastre_ && arrastre_->columna.estado == estado;
        orden_[i] = ordenMostrado(delTablero_[i], pendientes_[i].get(), aqui ? arrastre_->columna.id : QString(),
                                  aqui ? arrastre_->destino : -1);
    }
    colocar();
}

void TableroDeEstados::empezarArrastreDeColumna(const QString& columnaId, QPoint global) {
    if (arrastre_ || aterrizando_ || !puedeArmar_ || !acciones_) return;
    RanuraDeColumnaDeEstado* ranura = ranuras_.value(columnaId);
    QWidget* ventana = window();
    if (!ranura || !ranura->isVisible() || ranura->width() <= 0) return;
    const TaskWorkflow estado = ranura->columna().estado;
    const int origen = int(orden_[std::size_t(estado.index())].indexOf(columnaId));
    if (origen < 0) return;
    const QRect rect(ranura->mapToGlobal(QPoint(0, 0)), ranura->size());
    const QScreen* pantalla = ventana->screen();
    const double altoDePantalla = pantalla ? pantalla->geometry().height() : ventana->height();
    const int alto = int(std::min<double>(rect.height(), altoMaximoDePieza(rect.height(), altoDePantalla)));
    // The piece is drawn once, from the column as it shows.
    const QPixmap contenido = ranura->grab(QRect(0, 0, ranura->width(), alto));

    ArrastreDeColumna a;
    a.columna = ranura->columna();
    a.origen = a.destino = origen;
    a.agarre = global.x() - rect.left();
    a.ranura = rect;
    a.piezaX = rect.left();
    arrastre_ = a;
    delete pieza_;
    pieza_ = new PiezaDeColumna(contenido, rect.width(), ventana);
    pieza_->setObjectName(opciones_.prefijo + QStringLiteral("-pieza-") + columnaId);
    pieza_->ubicar(ventana->mapFromGlobal(QPointF(rect.topLeft())));
    pieza_->show();
    pieza_->raise();
    ranura->setLevantada(true);
    atenuar(estado);

    // The controller holds the pointer and carries nothing it draws: the piece is ours. Its
    // copy is empty, so that following the pointer repaints nothing under it.
    ControlDeArrastre::Inicio inicio;
    inicio.origen = ranura->cabecera();
    inicio.carga = {kCargaDeColumna, columnaId, origen};
    inicio.copia = QPixmap();
    inicio.soloHorizontal = true;
    anfitrion_.arrastre().empezar(std::move(inicio), global);
    programarFondo(0);
}

void TableroDeEstados::recalcularArrastre(QPoint global) {
    if (!arrastre_ || !pieza_) return;
    ArrastreDeColumna& a = *arrastre_;
    const std::size_t i = std::size_t(a.columna.estado.index());
    QWidget* grupo = grupos_[i];
    if (!grupo->isVisible() || grupo->width() <= 0) return;
    const double gx = grupo->mapToGlobal(QPoint(0, 0)).x();
    const UbicacionDePieza u =
        ubicarPieza(global.x(), a.agarre, gx, grupo->width(), a.ranura.width(), int(delTablero_[i].size()));
    const bool cambio = u.destino != a.destino || u.fuera != a.fuera;
    a.piezaX = u.x;
    a.destino = u.destino;
    a.fuera = u.fuera;
    pieza_->ubicar(window()->mapFromGlobal(QPointF(u.x, a.ranura.top())));
    // The board itself changes only when the slot or the notice does.
    if (cambio) reordenar();
    ubicarAviso();
}

void TableroDeEstados::ubicarAviso() {
    const bool mostrar = arrastre_ && arrastre_->fuera && pieza_;
    if (!mostrar) {
        if (aviso_) aviso_->hide();
        return;
    }
    if (!aviso_) {
        auto* aviso = new QLabel(window());
        aviso->setObjectName(opciones_.prefijo + QStringLiteral("-pieza-aviso"));
        aviso->setAttribute(Qt::WA_TransparentForMouseEvents);
        const TolvanColors c = TolvanColorsX::colors(this);
        aviso->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border: 1px solid %3; "
                                            "border-radius: 14px; padding: 6px 8px; font-size: 12px; }")
                                 .arg(c.superficie.name(), c.texto.name(), c.divisor.name()));
        aviso_ = aviso;
    }
    auto* aviso = static_cast<QLabel*>(aviso_.data());
    aviso->setText(avisoDePiezaFuera(arrastre_->columna.estado));
    aviso->adjustSize();
    const double alto = pieza_->height() - 2 * PiezaDeColumna::kMargen;
    const QPointF esquina = pieza_->esquina();
    aviso->move(int(std::round(esquina.x())), int(std::round(esquina.y() + alto + 8)));
    aviso->show();
    aviso->raise();
}

void TableroDeEstados::terminarArrastre(bool cancelar) {
    if (!arrastre_) return;
    const ArrastreDeColumna a = *arrastre_;
    arrastre_.reset();
    soltarFondo();
    const std::size_t i = std::size_t(a.columna.estado.index());
    const QStringList ids = ordenMostrado(delTablero_[i], pendientes_[i].get(), a.columna.id, a.destino);
    const bool guardar = !cancelar && a.destino != a.origen;
    aterrizando_ = a.columna.id;
    if (guardar) pendientes_[i] = std::make_shared<const QStringList>(ids);
    atenuar(std::nullopt);
    ubicarAviso();
    reordenar();
    if (guardar) auto t = guardarOrden(a.columna.estado, pendientes_[i]);
    // The slots took their places: the piece flies to its own.
    QTimer::singleShot(0, this, &TableroDeEstados::volar);
}

QCoro::Task<void> TableroDeEstados::guardarOrden(TaskWorkflow estado, std::shared_ptr<const QStringList> ids) {
    QPointer<TableroDeEstados> yo(this);
    const std::optional<Toaster> toaster = Toaster::maybeOf(this);
    const auto foto = anfitrion_.foto();
    const TableroPorEstado antes = foto ? foto->estados : TableroPorEstado();
    const std::shared_ptr<AccionesDeColumnas> acciones = acciones_;
    std::optional<QString> error;
    bool excepcion = false;
    try {
        auto orden = acciones->ordenar(estado, *ids);
        error = co_await orden;
    } catch (...) {
        excepcion = true;
    }
    // Only this very order goes: a newer one sent meanwhile stays shown.
    const std::size_t i = std::size_t(estado.index());
    if (yo && pendientes_[i] == ids) {
        pendientes_[i].reset();
        reordenar();
    }
    const QString titulo = QStringLiteral("No se movió la columna");
    if (excepcion) {
        avisarFalloDeColumna(toaster, QStringLiteral("Probá de nuevo."), titulo);
    } else if (error) {
        avisarFalloDeColumna(toaster, error, titulo);
    } else {
        avisarSiCambiaLaEntrada(toaster, antes, estado, *ids);
    }
}

void TableroDeEstados::volar() {
    if (!aterrizando_) return;
    RanuraDeColumnaDeEstado* ranura = ranuras_.value(*aterrizando_);
    if (!pieza_ || !ranura || !animacionesActivas()) {
        aterrizar();
        return;
    }
    double destino = pieza_->esquina().x();
    const QStringList& orden = orden_[std::size_t(ranura->columna().estado.index())];
    const qsizetype indice = orden.indexOf(*aterrizando_);
    if (indice >= 0 && ranura->parentWidget()) {
        // Where its slot comes to rest, not where its slide draws it now.
        const QPoint grupo = window()->mapFromGlobal(ranura->parentWidget()->mapToGlobal(QPoint(0, 0)));
        destino = grupo.x() + double(indice) * (ancho_ + 8);
    }
    inicioDelVuelo_ = pieza_->esquina().x();
    finDelVuelo_ = destino;
    aterrizaje_.stop();
    aterrizaje_.start();
}

void TableroDeEstados::aterrizar() {
    aterrizaje_.stop();
    delete pieza_;
    const std::optional<QString> id = aterrizando_;
    aterrizando_.reset();
    if (!id) return;
    if (RanuraDeColumnaDeEstado* ranura = ranuras_.value(*id)) {
        ranura->setLevantada(false);
        const auto foto = anfitrion_.foto();
        if (!foto || !foto->columnaPorEstado(*id)) {
            ranuras_.remove(*id);
            delete ranura;
        }
    }
    reordenar();
}

// The piece only moves sideways, within reach of its group: under that strip of the board
// one picture stands while the drag is held, so that the piece's moves paint no column. It
// waits for the other states to dim; a scroll or a new size takes it away until the board is
// still again, and whatever moves under it (a slot making room) is pictured again.
void TableroDeEstados::tomarFondo() {
    if (!arrastre_ || arrastre_->soltada || !pieza_ || atenuacion_.state() == QAbstractAnimation::Running) return;
    QWidget* ventana = window();
    QWidget* raiz = this;
    while (raiz->parentWidget() && raiz->parentWidget() != ventana) raiz = raiz->parentWidget();
    if (raiz == ventana) return;
    const ArrastreDeColumna& a = *arrastre_;
    const std::size_t i = std::size_t(a.columna.estado.index());
    QWidget* grupo = grupos_[i];
    if (!grupo->isVisible() || grupo->width() <= 0) return;
    const double gx = grupo->mapToGlobal(QPoint(0, 0)).x();
    const int columnas = int(delTablero_[i].size());
    const double desde = ubicarPieza(-1e9, 0, gx, grupo->width(), a.ranura.width(), columnas).x;
    const double hasta = ubicarPieza(1e9, 0, gx, grupo->width(), a.ranura.width(), columnas).x;
    const QPoint esquina = ventana->mapFromGlobal(QPoint(int(std::floor(desde)), a.ranura.top()));
    QRect caja(esquina - QPoint(PiezaDeColumna::kMargen, PiezaDeColumna::kMargen),
               QSize(int(std::ceil(hasta - desde)) + pieza_->width() + 1, pieza_->height() + 1));
    QWidget* area = desplazable_->area();
    caja &= QRect(area->mapTo(ventana, QPoint(0, 0)), area->size());
    if (caja.isEmpty()) return;
    if (!fondo_) {
        fondo_ = new FondoDePieza(raiz, ventana);
        fondo_->setObjectName(opciones_.prefijo + QStringLiteral("-fondo-de-pieza"));
    }
    fondo_->tomar(caja);
    fondo_->stackUnder(pieza_);
}

void TableroDeEstados::soltarFondo() {
    esperaDelFondo_.stop();
    delete fondo_;
}

void TableroDeEstados::programarFondo(int ms) {
    if (!arrastre_) return;
    esperaDelFondo_.start(ms);
}

void TableroDeEstados::atenuar(std::optional<TaskWorkflow> salvo) {
    atenuadosSalvo_ = salvo;
    opacidadesDesde_ = opacidades_;
    auto aplicar = [this](double t) {
        for (TaskWorkflow estado : TaskWorkflow::values()) {
            const std::size_t i = std::size_t(estado.index());
            const double meta = !atenuadosSalvo_ || *atenuadosSalvo_ == estado ? 1.0 : kOpacidadAtenuada;
            opacidades_[i] = opacidadesDesde_[i] + (meta - opacidadesDesde_[i]) * t;
            ponerVelo(i);
        }
    };
    atenuacion_.stop();
    disconnect(&atenuacion_, nullptr, this, nullptr);
    if (!animacionesActivas()) {
        aplicar(1);
        return;
    }
    atenuacion_.setDuration(kAtenuacionMs);
    atenuacion_.setStartValue(0.0);
    atenuacion_.setEndValue(1.0);
    connect(&atenuacion_, &QVariantAnimation::valueChanged, this,
            [aplicar](const QVariant& v) { aplicar(v.toDouble()); });
    // A held column's way is pictured once the states have dimmed.
    connect(&atenuacion_, &QVariantAnimation::finished, this, [this] { programarFondo(0); });
    atenuacion_.start();
}

// A group at opacity o over the board's plain background looks as the group under that
// background at 1 − o. The veil is drawn over the group instead of an opacity effect, which
// would paint the whole group again whenever anything in it or over it changed (the piece
// passing by, a scroll of the board).
void TableroDeEstados::ponerVelo(std::size_t i) {
    QWidget* grupo = grupos_[i];
    const double opacidad = opacidades_[i];
    if (opacidad >= 0.999) {
        if (velos_[i]) velos_[i]->hide();
        return;
    }
    if (!velos_[i]) velos_[i] = new VeloDeEstado(grupo);
    auto* velo = static_cast<VeloDeEstado*>(velos_[i].data());
    velo->setGeometry(grupo->rect());
    velo->cubrir(1 - opacidad);
    velo->raise();
    velo->show();
}

VeloDeEstado::VeloDeEstado(QWidget* grupo) : QWidget(grupo) {
    setObjectName(grupo->objectName() + QStringLiteral("-velo"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void VeloDeEstado::cubrir(double alfa) {
    if (alfa == alfa_) return;
    alfa_ = alfa;
    update();
}

void VeloDeEstado::paintEvent(QPaintEvent* event) {
    QColor fondo = TolvanColorsX::colors(this).fondo;
    fondo.setAlphaF(float(std::clamp(alfa_, 0.0, 1.0)));
    QPainter p(this);
    p.fillRect(event->rect(), fondo);
}

}  // namespace tolvan
