#include "features/workspace/presentation/widgets/feed/chat_feed.h"

#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/viewmodels/modelo_del_feed.h"
#include "features/workspace/presentation/widgets/feed/accesibilidad_del_feed.h"
#include "features/workspace/presentation/widgets/feed/animaciones_del_feed.h"
#include "features/workspace/presentation/widgets/feed/bloque_de_avisos.h"
#include "features/workspace/presentation/widgets/feed/extras_del_feed.h"
#include "features/workspace/presentation/widgets/feed/fotos_del_feed.h"
#include "features/workspace/presentation/widgets/contenido/nota_de_voz.h"
#include "features/workspace/presentation/widgets/feed/vista_previa_de_enlace.h"
#include "features/workspace/presentation/widgets/ubicacion/imagenes_pintadas.h"
#include "features/workspace/presentation/widgets/contenido/pintura_de_contenido.h"

#include <QDateTime>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <functional>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tolvan {

namespace {

// Long texts the user unfolded, for the whole program run.
QSet<QString>& abiertos() {
    static QSet<QString> conjunto;
    return conjunto;
}

// A notice block is compared by its length, not by where it starts: an older page put before
// it moves its positions but not its layout.
bool mismaFila(const ReglasDelFeed::Fila& a, const ReglasDelFeed::Fila& b) {
    return a.forma == b.forma && a.separadorDeDia == b.separadorDeDia && a.divisorNoLeidos == b.divisorNoLeidos &&
           a.primeraDeTanda == b.primeraDeTanda && a.hueco == b.hueco && a.hasta - a.desde == b.hasta - b.desde &&
           a.abierto == b.abierto && a.holgura == b.holgura;
}

}  // namespace

// ---- Sums (a Fenwick tree over the heights by position, oldest first) ----

void ChatFeed::Sumas::reiniciar(const std::vector<double>& porPosicion) {
    arbol_.assign(porPosicion.size() + 1, 0);
    for (size_t i = 1; i < arbol_.size(); ++i) {
        arbol_[i] += porPosicion[i - 1];
        const size_t padre = i + (i & (~i + 1));
        if (padre < arbol_.size()) arbol_[padre] += arbol_[i];
    }
}

void ChatFeed::Sumas::sumar(int q, double delta) {
    const size_t posicion = static_cast<size_t>(size() - 1 - q);
    for (size_t i = posicion + 1; i < arbol_.size(); i += i & (~i + 1)) arbol_[i] += delta;
}

void ChatFeed::Sumas::agregar(double valor) {
    // The new node i covers (i − lowbit(i), i]: its value plus the ones before it in that range.
    const size_t i = arbol_.size();
    const double previos = hasta(static_cast<int>(i) - 1) - hasta(static_cast<int>(i - (i & (~i + 1))));
    arbol_.push_back(valor + previos);
}

double ChatFeed::Sumas::hasta(int m) const {
    double s = 0;
    for (size_t i = static_cast<size_t>(m); i > 0; i -= i & (~i + 1)) s += arbol_[i];
    return s;
}

double ChatFeed::Sumas::antesDe(int q) const {
    // The q newest rows are the positions [n − q, n).
    if (q <= 0) return 0;
    return hasta(size()) - hasta(size() - q);
}

int ChatFeed::Sumas::buscar(double y) const {
    // The last q with antesDe(q) <= y: the first position m whose sum hasta(m) reaches
    // total − y, and q = n − m. The walk finds the last m whose sum stays under it.
    const int n = size();
    if (y < 0) return 0;
    double resto = hasta(n) - y;
    if (resto <= 0) return n;
    size_t pos = 0;
    size_t paso = 1;
    while (paso * 2 < arbol_.size()) paso *= 2;
    for (; paso > 0; paso /= 2) {
        if (pos + paso < arbol_.size() && arbol_[pos + paso] < resto) {
            pos += paso;
            resto -= arbol_[pos];
        }
    }
    return n - static_cast<int>(pos) - 1;
}

// ---- The feed ----

ChatFeed::ChatFeed(QWidget* parent) : QAbstractScrollArea(parent) {
    // Before anything asks for this widget's accessible interface (it is kept once made).
    AccesibilidadDelFeed::instalar();
    setObjectName(QStringLiteral("feed"));
    setAccessibleName(QStringLiteral("Mensajes"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    disposiciones_.setMaxCost(64);
    ctx_.formato = &formato_;
    ctx_.abiertos = &abiertos();
    fotos_ = new FotosDelFeed(Clock::system(), this);
    ctx_.fotos = fotos_;
    connect(fotos_, &FotosDelFeed::cambio, viewport(), qOverload<>(&QWidget::update));
    animaciones_ = new AnimacionesDelFeed(Clock::system(), this);
    ctx_.animaciones = animaciones_;
    // A frame due paints at once, in the timer's own turn of the loop: posting it for a later
    // turn would wake the loop a second time for every frame.
    connect(animaciones_, &AnimacionesDelFeed::repintar, viewport(), qOverload<const QRegion&>(&QWidget::repaint));
    notas_ = new NotasDelFeed(Clock::system(), this);
    ctx_.notas = notas_;
    connect(notas_, &NotasDelFeed::cambio, this, [this](const QStringList& ids) {
        for (const QString& id : ids) actualizarFila(id);
    });
    connect(notas_, &NotasDelFeed::cambioDelBoton, this, [this](const QStringList& ids) {
        for (const QString& id : ids) actualizarZonaDeNota(id, NotaDeVoz::accionReproducir());
    });
    connect(notas_, &NotasDelFeed::avance, this, &ChatFeed::alAvanzarNota);
    pulsacion_ = new PulsacionLarga(Clock::system(), this);
    connect(pulsacion_, &PulsacionLarga::cumplida, this, &ChatFeed::alCumplirsePulsacion);
    verticalScrollBar()->setSingleStep(40);
    connect(&navegador_, &FeedNavigator::cambiado, viewport(), qOverload<>(&QWidget::update));
    botonAlFondo_ = new BotonAlFondo(this);
    connect(botonAlFondo_, &BotonAlFondo::pulsado, this, &ChatFeed::irAlFinalAnimado);
    reloj_.start();
    // Faces in bubbles whose picture arrived paint again.
    connect(&PedidosDeCaras::instancia(), &PedidosDeCaras::llegada, viewport(), qOverload<>(&QWidget::update));
    // Hover actions follow the mouse.
    viewport()->setMouseTracking(true);
    // Map tiles and link-preview pictures that arrived paint again; an answered link preview
    // changes the size of its rows.
    connect(&ImagenesPintadas::instancia(), &ImagenesPintadas::cambio, viewport(), qOverload<>(&QWidget::update));
    connect(&AvisoDeVistasPrevias::instancia(), &AvisoDeVistasPrevias::respondida, this,
            &ChatFeed::rehacerFilasConEnlace);
}

ChatFeed::~ChatFeed() = default;

void ChatFeed::setModelo(ModeloDelFeed* modelo) {
    if (modelo_) disconnect(modelo_, nullptr, this, nullptr);
    modelo_ = modelo;
    medidas_.clear();
    disposiciones_.clear();
    animaciones_->olvidar();
    desdeAbajo_ = 0;
    anclaId_.clear();
    if (modelo_) {
        // One signal per update of the model, however many rows it touched.
        connect(modelo_, &ModeloDeFilasConId::filasCambiadas, this,
                [this](const QStringList& insertadas, const QStringList& cambiadas, const QStringList& quitadas,
                       const QStringList& movidas) {
                    const bool quietas = quitadas.isEmpty() && movidas.isEmpty();
                    if (quietas && insertadas.isEmpty() && cambiarEnSuSitio(cambiadas)) return;
                    if (quietas && cambiadas.isEmpty() && (anteponer(insertadas) || agregarAbajo(insertadas))) return;
                    recargar();
                });
        connect(modelo_, &QAbstractItemModel::modelReset, this, [this] { recargar(); });
    }
    recargar();
}

void ChatFeed::setEsGrupo(bool esGrupo) {
    if (ctx_.esGrupo == esGrupo) return;
    ctx_.esGrupo = esGrupo;
    medidas_.clear();
    disposiciones_.clear();
    recargar();
}

void ChatFeed::setNoLeidos(std::optional<QString> primerNoLeidoId, int noLeidos) {
    if (primerNoLeidoId == primerNoLeidoId_ && noLeidos == ctx_.noLeidos) return;
    primerNoLeidoId_ = std::move(primerNoLeidoId);
    ctx_.noLeidos = noLeidos;
    recargar();
}

void ChatFeed::setBusquedaEnFoco(std::optional<int> posicion) {
    if (posicion == busquedaEnFoco_) return;
    busquedaEnFoco_ = posicion;
    recargar();
}

void ChatFeed::setNombresDeMiembros(const QStringList& nombres) {
    if (ctx_.nombresDeMiembros == nombres) return;
    ctx_.nombresDeMiembros = nombres;
    medidas_.clear();
    disposiciones_.clear();
    recargar();
}

void ChatFeed::setFotosDeAutores(QHash<QString, QString> deMiembros, std::optional<QString> mia) {
    if (ctx_.fotosDeMiembros == deMiembros && ctx_.miFoto == mia) return;
    ctx_.fotosDeMiembros = std::move(deMiembros);
    ctx_.miFoto = std::move(mia);
    // The photo is part of a note's painting; the rows' sizes stay.
    disposiciones_.clear();
    viewport()->update();
}

double ChatFeed::anchoDeFilas() const { return std::max(1, viewport()->width()); }

ChatFeed::Lote::Lote(ChatFeed& feed) : feed_(feed) { ++feed_.lotes_; }

ChatFeed::Lote::~Lote() {
    if (--feed_.lotes_ > 0 || !feed_.recargaPendiente_) return;
    feed_.recargaPendiente_ = false;
    feed_.recargar();
}

void ChatFeed::recargar() {
    if (lotes_ > 0) {
        recargaPendiente_ = true;
        return;
    }
    ++recargas_;
    const bool alFinal = desdeAbajo_ <= 0.5;
    mensajes_.clear();
    if (modelo_) {
        const int n = modelo_->rowCount();
        mensajes_.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) mensajes_.push_back({modelo_->mensajeEn(i), modelo_->esRespaldo(i)});
    }
    zona_ = QTimeZone::systemTimeZone();
    plan_ = ReglasDelFeed::planear(mensajes_, primerNoLeidoId_, busquedaEnFoco_, zona_);
    posiciones_ = ReglasDelFeed::posicionesUnicas(mensajes_);
    basePosiciones_ = 0;
    const int n = static_cast<int>(mensajes_.size());
    altos_.assign(static_cast<size_t>(n), kAltoEstimado);
    QHash<const Message*, Medida> vigentes;
    vigentes.reserve(medidas_.size());
    int qAncla = -1;
    for (int p = 0; p < n; ++p) {
        const Message* m = mensajes_[static_cast<size_t>(p)].mensaje.get();
        const auto it = medidas_.constFind(m);
        if (it != medidas_.cend() && it->ancho == anchoDeFilas() &&
            mismaFila(it->fila, plan_[static_cast<size_t>(p)])) {
            altos_[static_cast<size_t>(p)] = it->alto;
            vigentes.insert(m, *it);
        }
        if (plan_[static_cast<size_t>(p)].forma == ReglasDelFeed::Forma::vacia) altos_[static_cast<size_t>(p)] = 0;
        if (!anclaId_.isEmpty() && m->id == anclaId_) qAncla = n - 1 - p;
    }
    medidas_ = std::move(vigentes);
    sumas_.reiniciar(altos_);
    if (alFinal || qAncla < 0)
        desdeAbajo_ = alFinal ? 0 : std::min(desdeAbajo_, std::max(0.0, altoTotal() - viewport()->height()));
    else
        desdeAbajo_ = std::max(0.0, sumas_.antesDe(qAncla) + anclaDesplazamiento_);
    actualizarBarra();
    botonAlFondo_->estado().alCambiarEntradas(n, ctx_.noLeidos);
    seguirBoton();
    viewport()->update();
}

bool ChatFeed::anteponer(const QStringList& insertadas) {
    const int k = static_cast<int>(insertadas.size());
    const int antes = static_cast<int>(mensajes_.size());
    if (!modelo_ || k == 0 || antes == 0 || modelo_->rowCount() != antes + k) return false;
    // The rows shown now must follow the new ones unchanged, each new id unique and not empty.
    if (modelo_->mensajeEn(k) != mensajes_.front().mensaje ||
        modelo_->mensajeEn(antes + k - 1) != mensajes_.back().mensaje)
        return false;
    std::vector<MensajeDelFeed> nuevos;
    nuevos.reserve(static_cast<size_t>(k));
    QSet<QString> vistos;
    for (int i = 0; i < k; ++i) {
        nuevos.push_back({modelo_->mensajeEn(i), modelo_->esRespaldo(i)});
        const QString& id = nuevos.back().mensaje->id;
        if (id.isEmpty() || id != insertadas[i] || posiciones_.contains(id) || vistos.contains(id)) return false;
        vistos.insert(id);
    }
    // Only the new rows and the old ones up to the first old row that is no notice can decide
    // otherwise now (day separator, run start, notice runs across the seam); past it the
    // decisions stay, their notice blocks moved by k.
    int cabeza = k;
    while (cabeza < antes + k && ReglasDelFeed::esAviso(*mensajes_[static_cast<size_t>(cabeza - k)].mensaje) &&
           !mensajes_[static_cast<size_t>(cabeza - k)].respaldo)
        ++cabeza;
    cabeza = std::min(cabeza + 1, antes + k);
    mensajes_.insert(mensajes_.begin(), nuevos.begin(), nuevos.end());
    const std::vector<MensajeDelFeed> primeros(mensajes_.begin(), mensajes_.begin() + cabeza);
    std::vector<ReglasDelFeed::Fila> plan = ReglasDelFeed::planear(primeros, primerNoLeidoId_, std::nullopt, zona_);
    plan_.erase(plan_.begin(), plan_.begin() + (cabeza - k));
    for (ReglasDelFeed::Fila& f : plan_)
        if (f.forma == ReglasDelFeed::Forma::avisos) f.desde += k, f.hasta += k;
    plan_.insert(plan_.begin(), plan.begin(), plan.end());
    // Heights: the kept rows keep theirs; the head's take a measure that still matches.
    const int n = antes + k;
    std::vector<double> cabezaAltos(static_cast<size_t>(cabeza), kAltoEstimado);
    for (int p = 0; p < cabeza; ++p) {
        const auto it = medidas_.constFind(mensajes_[static_cast<size_t>(p)].mensaje.get());
        if (it != medidas_.cend() && it->ancho == anchoDeFilas() && mismaFila(it->fila, plan_[static_cast<size_t>(p)]))
            cabezaAltos[static_cast<size_t>(p)] = it->alto;
        if (plan_[static_cast<size_t>(p)].forma == ReglasDelFeed::Forma::vacia) cabezaAltos[static_cast<size_t>(p)] = 0;
    }
    // Every position moves by k: the sums are made again (an older page is not the flood's
    // path, and the rows' vectors move whole here anyway).
    altos_.insert(altos_.begin(), cabezaAltos.begin(), cabezaAltos.begin() + k);
    for (int p = k; p < cabeza; ++p) altos_[static_cast<size_t>(p)] = cabezaAltos[static_cast<size_t>(p)];
    sumas_.reiniciar(altos_);
    basePosiciones_ += k;
    for (int p = 0; p < k; ++p) posiciones_.insert(mensajes_[static_cast<size_t>(p)].mensaje->id, p - basePosiciones_);
    Q_ASSERT(sumas_.size() == n);
    // Older messages wait above, not below: the to-bottom counter does not count them.
    botonAlFondo_->estado().alAnteponer(k);
    actualizarBarra();
    seguirBoton();
    viewport()->update();
    return true;
}

double ChatFeed::altoTotal() const { return sumas_.antesDe(sumas_.size()) + espacioAbajo() + espacioArriba(); }

double ChatFeed::altoConocido(int p) const { return altos_[static_cast<size_t>(p)]; }

void ChatFeed::fijarAlto(int p, double alto) {
    const double antes = altos_[static_cast<size_t>(p)];
    if (antes == alto) return;
    altos_[static_cast<size_t>(p)] = alto;
    sumas_.sumar(static_cast<int>(mensajes_.size()) - 1 - p, alto - antes);
}

std::shared_ptr<const DisposicionDeFila> ChatFeed::disposicionDe(int p) {
    const auto& mensaje = mensajes_[static_cast<size_t>(p)].mensaje;
    const ReglasDelFeed::Fila& fila = plan_[static_cast<size_t>(p)];
    const double ancho = anchoDeFilas();
    // A notice block's layout follows whether it is open; a long text's, whether it unfolded.
    const bool abierto = fila.forma == ReglasDelFeed::Forma::avisos ? BloqueDeAvisos::abierto(mensaje->id)
                                                                    : abiertos().contains(mensaje->id);
    if (const Disposicion* d = disposiciones_.object(mensaje.get())) {
        if (d->ancho == ancho && d->abierto == abierto && mismaFila(d->fila, fila)) return d->d;
    }
    ctx_.colores = TolvanColorsX::colors(this);
    ctx_.base = font();
    ctx_.base.setPixelSize(static_cast<int>(AppText::tamanoMensaje(window()->width())));
    ctx_.anchoDePantalla = window()->width();
    ctx_.proporcionDePixeles = devicePixelRatioF();
    auto d = PintorDeFila::disponer(mensajes_, p, fila, ancho, ctx_);
    ++disposicionesHechas_;
    disposiciones_.insert(mensaje.get(), new Disposicion{mensaje, ancho, fila, abierto, d});
    maxVivas_ = std::max(maxVivas_, static_cast<int>(disposiciones_.size()));
    medidas_.insert(mensaje.get(), Medida{mensaje, ancho, fila, d->alto});
    fijarAlto(p, d->alto);
    return d;
}

void ChatFeed::recorrerVisibles(const std::function<void(int, double, const DisposicionDeFila&)>& visitar) {
    const int n = static_cast<int>(mensajes_.size());
    if (n == 0) return;
    const double alto = viewport()->height();
    int q = std::min(sumas_.buscar(std::max(0.0, desdeAbajo_ - espacioAbajo())), n - 1);
    double debajo = sumas_.antesDe(q);
    QString ancla;
    double anclaDesp = 0;
    for (; q < n; ++q) {
        const int p = n - 1 - q;
        const auto d = disposicionDe(p);
        const double fondo = alto - (debajo + espacioAbajo() - desdeAbajo_);
        debajo += d->alto;
        if (d->alto <= 0) continue;
        if (ancla.isEmpty() && !mensajes_[static_cast<size_t>(p)].mensaje->id.isEmpty()) {
            ancla = mensajes_[static_cast<size_t>(p)].mensaje->id;
            anclaDesp = desdeAbajo_ - sumas_.antesDe(q);
        }
        visitar(p, fondo, *d);
        if (fondo - d->alto <= 0) break;
    }
    anclaId_ = ancla;
    anclaDesplazamiento_ = anclaDesp;
    actualizarBarra();
}

void ChatFeed::recorrerFranja(double arriba, double abajo,
                              const std::function<void(int, double, const DisposicionDeFila&)>& visitar) {
    const int n = static_cast<int>(mensajes_.size());
    const double alto = viewport()->height();
    // The row under the band's bottom edge: the last one whose bottom edge is at or below it.
    int q = sumas_.buscar(desdeAbajo_ - espacioAbajo() + alto - abajo);
    double debajo = sumas_.antesDe(q);
    for (; q < n; ++q) {
        const int p = n - 1 - q;
        const double fondo = alto - (debajo + espacioAbajo() - desdeAbajo_);
        if (fondo <= arriba) break;
        const auto d = disposicionDe(p);
        debajo += d->alto;
        if (d->alto <= 0 || fondo - d->alto >= abajo) continue;
        visitar(p, fondo, *d);
        if (fondo - d->alto <= arriba) break;
    }
}

void ChatFeed::construirVisibles() {
    construidos_.clear();
    recorrerVisibles([this](int p, double, const DisposicionDeFila&) {
        const QString& id = mensajes_[static_cast<size_t>(p)].mensaje->id;
        if (posiciones_.contains(id)) construidos_.insert(id);
    });
}

void ChatFeed::setFondo(PintorDelFondo pintor) {
    fondo_ = std::move(pintor);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, static_cast<bool>(fondo_));
    viewport()->update();
}

void ChatFeed::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRegion& expuesta = event->region();
    // A paint of part of the view (a frame of something moving) shows beside what the last
    // paint of the whole view drew, in its colours (a new theme repaints the whole view), and
    // leaves the rows built and the scroll bar as that paint left them.
    const bool vistaEntera = expuesta.rectCount() == 1 && expuesta.boundingRect().contains(viewport()->rect());
    const bool entera = !coloresPintados_ || vistaEntera;
    if (entera) coloresPintados_ = TolvanColorsX::colors(this);
    const TolvanColors& colores = *coloresPintados_;
    // A frame of the typing dots alone lies inside their bubble's opaque fill, which hides
    // the wallpaper there.
    const bool soloEscritura = escritura_ && !mensajes_.empty() && colores.burbuja.alpha() == 255 &&
                               dentroDeCaja(QRectF(event->rect()), cajaDeEscritura(), kRadioDeEscritura, 0);
    if (fondo_ && !soloEscritura) fondo_(painter, event->rect());
    filasPintadas_ = 0;
    filasRecorridas_ = 0;
    ++pinturas_;
    if (mensajes_.empty()) {
        construidos_.clear();
        QFont f = font();
        f.setPixelSize(12);
        painter.setFont(f);
        painter.setPen(colores.textoSecundario);
        painter.drawText(viewport()->rect(), Qt::AlignCenter, ReglasDelFeed::textoDeChatVacio());
        return;
    }
    QColor resalte = colores.acento;
    resalte.setAlphaF(0.18f);
    const QString& resaltado = navegador_.resaltado();
    // The rows' pieces outside the zone are not painted at all.
    painter.setClipRegion(expuesta);
    const double altoAntes = altoTotal();
    const auto pintarFila = [&](int p, double fondo, const DisposicionDeFila& d) {
        ++filasRecorridas_;
        const QString& id = mensajes_[static_cast<size_t>(p)].mensaje->id;
        if (entera && posiciones_.contains(id)) construidos_.insert(id);
        const QRectF fila(0, fondo - d.alto, viewport()->width(), d.alto);
        if (!expuesta.intersects(fila.toAlignedRect())) return;
        painter.save();
        painter.translate(0, fondo - d.alto);
        pintarAlrededor(painter, p, fondo, d);
        if (!resaltado.isEmpty() && id == resaltado) painter.fillRect(QRectF(0, 0, fila.width(), d.alto), resalte);
        for (const auto& paso : d.pasos) paso(painter);
        painter.restore();
        ++filasPintadas_;
    };
    if (entera) {
        construidos_.clear();
        recorrerVisibles(pintarFila);
    } else {
        // Only the rows the zone's band crosses: a frame of a sticker walks its own row, and
        // a frame of the typing dots below the newest row walks none.
        const QRect borde = expuesta.boundingRect();
        recorrerFranja(borde.top(), borde.bottom() + 1, pintarFila);
    }
    // A row laid out now took another height than the one it was counted with: the rows
    // around it moved, and a paint of part of the view did not draw them there.
    if (altoTotal() != altoAntes && !vistaEntera) viewport()->update();
    pintarConMouse(painter);
    pintarEscritura(painter, colores, expuesta);
    pintarSpinner(painter, colores, expuesta);
}

double ChatFeed::maximo() const { return std::max(0.0, altoTotal() - viewport()->height()); }

QStringList ChatFeed::ids() const {
    QStringList r;
    r.reserve(static_cast<qsizetype>(mensajes_.size()));
    for (const auto& m : mensajes_) r << m.mensaje->id;
    return r;
}

std::pair<double, double> ChatFeed::extremosDe(int p) const {
    const int q = static_cast<int>(mensajes_.size()) - 1 - p;
    const double abajo = sumas_.antesDe(q) + espacioAbajo();
    return {abajo + altos_[static_cast<size_t>(p)], abajo};
}

int ChatFeed::posicionDe(const QString& id) const {
    const int* p = posiciones_.buscar(id);
    return p ? *p + basePosiciones_ : -1;
}

bool ChatFeed::centrarEn(const QString& id) {
    const int p = posicionDe(id);
    if (p < 0) return false;
    disposicionDe(p);
    const auto [arriba, abajo] = extremosDe(p);
    desplazarA((arriba + abajo) / 2 - viewport()->height() / 2.0);
    construirVisibles();
    return true;
}

bool ChatFeed::mostrarEntero(const QString& id) {
    const int p = posicionDe(id);
    if (p < 0) return false;
    disposicionDe(p);
    const auto [arriba, abajo] = extremosDe(p);
    // Visible band: [desdeAbajo, desdeAbajo + height]; move the least that holds the row.
    const double h = viewport()->height();
    const double objetivo = std::clamp(desdeAbajo_, std::min(abajo, arriba - h), std::max(abajo, arriba - h));
    if (std::abs(objetivo - desdeAbajo_) >= 1) desplazarA(objetivo);
    return true;
}

void ChatFeed::actualizarBarra() {
    QScrollBar* barra = verticalScrollBar();
    const double maximo = std::max(0.0, altoTotal() - viewport()->height());
    desdeAbajo_ = std::clamp(desdeAbajo_, 0.0, maximo);
    actualizandoBarra_ = true;
    barra->setPageStep(viewport()->height());
    barra->setRange(0, static_cast<int>(std::ceil(maximo)));
    barra->setValue(static_cast<int>(std::lround(maximo - desdeAbajo_)));
    actualizandoBarra_ = false;
}

void ChatFeed::desplazarA(double desdeAbajo) {
    desdeAbajo_ = std::max(0.0, desdeAbajo);
    anclaId_.clear();
    actualizarBarra();
    seguirBoton();
    viewport()->update();
}

void ChatFeed::scrollContentsBy(int, int) {
    if (actualizandoBarra_) return;
    const QScrollBar* barra = verticalScrollBar();
    desdeAbajo_ = std::max(0.0, static_cast<double>(barra->maximum() - barra->value()));
    anclaId_.clear();
    seguirBoton();
    viewport()->update();
}

void ChatFeed::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // The rows' layouts hold the theme's colours (bubbles, texts, names): a new theme lays
    // them out again. Their sizes stay.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        disposiciones_.clear();
        coloresPintados_.reset();
        viewport()->update();
    }
}

void ChatFeed::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    botonAlFondo_->setGeometry(BotonAlFondo::geometriaEn(viewport()->size()).translated(viewport()->pos()));
    recargar();
}

void ChatFeed::mousePressEvent(QMouseEvent* event) {
    if (tomarPresion(event)) return;
    // "Leer más": the tapped row's folded text opens for good.
    const int n = static_cast<int>(mensajes_.size());
    const double y = event->position().y();
    double debajo = 0;
    for (int q = std::min(sumas_.buscar(std::max(0.0, desdeAbajo_ - espacioAbajo())), n - 1); q >= 0 && q < n; ++q) {
        const int p = n - 1 - q;
        debajo = sumas_.antesDe(q);
        const double fondo = viewport()->height() - (debajo + espacioAbajo() - desdeAbajo_);
        const double arriba = fondo - altoConocido(p);
        if (y >= arriba && y < fondo) {
            const auto d = disposicionDe(p);
            const QPointF enFila = event->position() - QPointF(0, arriba);
            // Zones laid out later lie on top of earlier ones.
            const auto zona = std::find_if(d->zonas.rbegin(), d->zonas.rend(),
                                           [&enFila](const ZonaDeToque& z) { return z.rect.contains(enFila); });
            if (zona != d->zonas.rend() && zona->accion == NotaDeVoz::accionOnda()) {
                // A waveform is tapped or dragged: the seek comes on move and release.
                ondaX_ = zona->rect.left();
                notas_->presionar(mensajes_[static_cast<size_t>(p)].mensaje->id, enFila.x() - *ondaX_,
                                  zona->rect.width());
            } else if (zona != d->zonas.rend() && zona->accion == QLatin1String(kAccionAlternarAvisos)) {
                alternarBloqueDeAvisos(zona->dato);
            } else if (zona != d->zonas.rend()) {
                const ZonaDeToque tocada = *zona;
                Q_EMIT toqueEnContenido(mensajes_[static_cast<size_t>(p)].mensaje->id, tocada.accion, tocada.dato);
            } else if (d->leerMas.adjusted(0, -12, 0, 12).contains(enFila)) {
                abiertos().insert(mensajes_[static_cast<size_t>(p)].mensaje->id);
                viewport()->update();
            } else if (!d->idCitado.isEmpty() && d->cita.contains(enFila)) {
                const QString citado = d->idCitado;
                if (!navegador_.irA(citado, ids())) Q_EMIT citaNoEncontrada();
            } else {
                empezarPulsacion(p, event, false);
            }
            return;
        }
        if (arriba < 0) break;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void ChatFeed::mouseMoveEvent(QMouseEvent* event) {
    if (ondaX_) {
        notas_->mover(event->position().x() - *ondaX_);
        return;
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void ChatFeed::mouseReleaseEvent(QMouseEvent* event) {
    if (ondaX_) {
        const double x = event->position().x() - *ondaX_;
        ondaX_.reset();
        notas_->soltar(x);
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void ChatFeed::actualizarFila(const QString& id) { repintarPosicion(posicionDe(id)); }

void ChatFeed::repintarPosicion(int p) {
    if (p < 0 || p >= static_cast<int>(mensajes_.size())) return;
    const auto [arriba, abajo] = extremosDe(p);
    const QRectF fila(0, viewport()->height() - (arriba - desdeAbajo_), viewport()->width(), arriba - abajo);
    if (fila.intersects(viewport()->rect())) viewport()->update(fila.toAlignedRect());
}

std::optional<QRectF> ChatFeed::zonaEn(const QString& id, const QString& accion, const std::optional<QString>& dato) {
    const int p = posicionDe(id);
    if (p < 0) return std::nullopt;
    const auto [arriba, abajo] = extremosDe(p);
    const double top = viewport()->height() - (arriba - desdeAbajo_);
    if (top >= viewport()->height() || top + (arriba - abajo) <= 0) return std::nullopt;
    const auto d = disposicionDe(p);
    for (const ZonaDeToque& z : d->zonas)
        if (z.accion == accion && (!dato || z.dato == *dato)) return z.rect.translated(0, top);
    return std::nullopt;
}

void ChatFeed::actualizarZonaDeNota(const QString& id, const QString& accion) {
    // A note out of view paints nothing.
    const auto zona = zonaEn(id, accion);
    if (zona) actualizarEnFilaDeNota(id, *zona);
}

void ChatFeed::actualizarEnFilaDeNota(const QString& id, const QRectF& rect) {
    // A row being swiped is drawn moved to the right.
    const double corrido = deslizar_.horizontal() && deslizar_.id() == id ? deslizar_.desplazamiento() : 0;
    const QRect r = rect.translated(corrido, 0).toAlignedRect().adjusted(-1, -1, 1, 1);
    if (r.intersects(viewport()->rect())) viewport()->update(r);
}

void ChatFeed::alAvanzarNota(const QString& id) {
    const auto onda = zonaEn(id, NotaDeVoz::accionOnda());
    if (!onda) return;
    const EstadoDeNota e = notas_->de(id);
    const double mostrada = e.arrastre.value_or(std::clamp(e.progreso, 0.0, 1.0));
    // Where the played part of the waveform ends (the thumb follows it).
    const double x = mostrada * onda->width();
    if (avanceMostrado_ && avanceMostrado_->id == id && avanceMostrado_->segundos == e.segundos &&
        std::abs(avanceMostrado_->x - x) < 1)
        return;
    const std::optional<AvanceMostrado> antes =
        std::exchange(avanceMostrado_, AvanceMostrado{id, x, e.segundos, e.reproduciendo, e.progreso, e.arrastre});
    if (!antes || antes->id != id) {
        actualizarEnFilaDeNota(id, *onda);
        return;
    }
    // Only the bars the played part crossed, the thumb and a time that changed.
    EstadoDeNota mostrado;
    mostrado.reproduciendo = antes->reproduciendo;
    mostrado.progreso = antes->progreso;
    mostrado.segundos = antes->segundos;
    mostrado.arrastre = antes->arrastre;
    const NotaDeVoz::Cambio cambio = NotaDeVoz::cambioEnLaOnda(onda->width(), mostrado, e);
    for (const QRectF& r : {cambio.onda, cambio.etiqueta})
        if (!r.isEmpty()) actualizarEnFilaDeNota(id, r.translated(onda->topLeft()));
}

// ---- Double click, menus ----

int ChatFeed::filaEn(double y) {
    const int n = static_cast<int>(mensajes_.size());
    for (int q = std::min(sumas_.buscar(std::max(0.0, desdeAbajo_ - espacioAbajo())), n - 1); q >= 0 && q < n; ++q) {
        const int p = n - 1 - q;
        const double fondo = viewport()->height() - (sumas_.antesDe(q) + espacioAbajo() - desdeAbajo_);
        const double arriba = fondo - altoConocido(p);
        if (y >= arriba && y < fondo) return p;
        if (arriba < 0) break;
    }
    return -1;
}

bool ChatFeed::viewportEvent(QEvent* event) {
    pulsacionDelPuntero(event);
    if (eventoDeGesto(event)) return true;
    // While selecting, the bubbles take no gestures: a press only toggles its row. Widgets
    // get the second press of a double click as a double-click event, timed by the platform.
    const bool dobleDeQt = event->type() == QEvent::MouseButtonDblClick;
    if ((event->type() == QEvent::MouseButtonPress || dobleDeQt) && seleccionados_.isEmpty()) {
        auto* e = static_cast<QMouseEvent*>(event);
        const bool primario = e->pointingDevice() && e->pointingDevice()->type() == QInputDevice::DeviceType::Mouse &&
                              e->button() == Qt::LeftButton && e->buttons() == Qt::LeftButton;
        if (dobleClic_.presion(static_cast<int64_t>(e->timestamp()), e->position(), primario) ||
            (dobleDeQt && primario)) {
            const int p = filaEn(e->position().y());
            if (p >= 0) {
                const Message& m = *mensajes_[static_cast<size_t>(p)].mensaje;
                if (!m.id.isEmpty() && m.type != MessageType::system) Q_EMIT responderA(m.id);
            }
            // The second press of a double click is no long press.
            const bool hecho = QAbstractScrollArea::viewportEvent(event);
            pulsacion_->cancelar();
            pulsado_.clear();
            return hecho;
        }
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void ChatFeed::contextMenuEvent(QContextMenuEvent* event) {
    const int p = filaEn(event->pos().y());
    if (p < 0) return;
    const Message& m = *mensajes_[static_cast<size_t>(p)].mensaje;
    if (m.id.isEmpty() || m.type == MessageType::system) return;
    event->accept();
    Q_EMIT menuPedido(m.id, event->globalPos());
}

void ChatFeed::setMensajeConMenu(const QString& id) {
    if (id == conMenu_) return;
    conMenu_ = id;
    viewport()->update();
}

ChatFeed::Estadisticas ChatFeed::estadisticas() const {
    return {
        static_cast<int>(disposiciones_.size()), maxVivas_, disposicionesHechas_, filasPintadas_, pinturas_, recargas_,
        filasRecorridas_};
}

}  // namespace tolvan
