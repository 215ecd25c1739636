#include "features/workspace/presentation/widgets/feed/chat_feed.h"

#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/viewmodels/modelo_del_feed.h"
#include "features/workspace/presentation/widgets/contenido/pintura_de_contenido.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <functional>

#include <algorithm>
#include <cmath>

namespace tolvan {

namespace {

// Long texts the user unfolded, for the whole program run.
QSet<QString>& abiertos() {
    static QSet<QString> conjunto;
    return conjunto;
}

bool mismaFila(const ReglasDelFeed::Fila& a, const ReglasDelFeed::Fila& b) {
    return a.forma == b.forma && a.separadorDeDia == b.separadorDeDia && a.divisorNoLeidos == b.divisorNoLeidos &&
           a.primeraDeTanda == b.primeraDeTanda && a.hueco == b.hueco && a.desde == b.desde && a.hasta == b.hasta &&
           a.abierto == b.abierto && a.holgura == b.holgura;
}

}  // namespace

// ---- Sums (a Fenwick tree over the heights, newest first) ----

void ChatFeed::Sumas::reiniciar(const std::vector<double>& valores) {
    arbol_.assign(valores.size() + 1, 0);
    for (size_t i = 1; i < arbol_.size(); ++i) {
        arbol_[i] += valores[i - 1];
        const size_t padre = i + (i & (~i + 1));
        if (padre < arbol_.size()) arbol_[padre] += arbol_[i];
    }
}

void ChatFeed::Sumas::sumar(int q, double delta) {
    for (size_t i = static_cast<size_t>(q) + 1; i < arbol_.size(); i += i & (~i + 1)) arbol_[i] += delta;
}

double ChatFeed::Sumas::antesDe(int q) const {
    double s = 0;
    for (size_t i = static_cast<size_t>(q); i > 0; i -= i & (~i + 1)) s += arbol_[i];
    return s;
}

int ChatFeed::Sumas::buscar(double y) const {
    size_t pos = 0;
    size_t paso = 1;
    while (paso * 2 < arbol_.size()) paso *= 2;
    for (; paso > 0; paso /= 2) {
        if (pos + paso < arbol_.size() && arbol_[pos + paso] <= y) {
            pos += paso;
            y -= arbol_[pos];
        }
    }
    return static_cast<int>(pos);
}

// ---- The feed ----

ChatFeed::ChatFeed(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("feed"));
    setAccessibleName(QStringLiteral("Mensajes"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    disposiciones_.setMaxCost(64);
    ctx_.formato = &formato_;
    ctx_.abiertos = &abiertos();
    verticalScrollBar()->setSingleStep(40);
    connect(&navegador_, &FeedNavigator::cambiado, viewport(), qOverload<>(&QWidget::update));
    // Faces in bubbles whose picture arrived paint again.
    connect(&PedidosDeCaras::instancia(), &PedidosDeCaras::llegada, viewport(), qOverload<>(&QWidget::update));
}

ChatFeed::~ChatFeed() = default;

void ChatFeed::setModelo(ModeloDelFeed* modelo) {
    if (modelo_) disconnect(modelo_, nullptr, this, nullptr);
    modelo_ = modelo;
    medidas_.clear();
    disposiciones_.clear();
    desdeAbajo_ = 0;
    anclaId_.clear();
    if (modelo_) {
        // One signal per update of the model, however many rows it touched.
        connect(modelo_, &ModeloDeFilasConId::filasCambiadas, this, [this] { recargar(); });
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
    primerNoLeidoId_ = std::move(primerNoLeidoId);
    ctx_.noLeidos = noLeidos;
    recargar();
}

void ChatFeed::setNombresDeMiembros(const QStringList& nombres) {
    if (ctx_.nombresDeMiembros == nombres) return;
    ctx_.nombresDeMiembros = nombres;
    medidas_.clear();
    disposiciones_.clear();
    recargar();
}

double ChatFeed::anchoDeFilas() const { return std::max(1, viewport()->width()); }

void ChatFeed::recargar() {
    const bool alFinal = desdeAbajo_ <= 0.5;
    mensajes_.clear();
    if (modelo_) {
        const int n = modelo_->rowCount();
        mensajes_.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) mensajes_.push_back({modelo_->mensajeEn(i), modelo_->esRespaldo(i)});
    }
    plan_ = ReglasDelFeed::planear(mensajes_, primerNoLeidoId_, std::nullopt, QTimeZone::systemTimeZone());
    posiciones_ = ReglasDelFeed::posicionesUnicas(mensajes_);
    const int n = static_cast<int>(mensajes_.size());
    altos_.assign(static_cast<size_t>(n), kAltoEstimado);
    std::vector<double> porQ(static_cast<size_t>(n));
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
        porQ[static_cast<size_t>(n - 1 - p)] = altos_[static_cast<size_t>(p)];
        if (!anclaId_.isEmpty() && m->id == anclaId_) qAncla = n - 1 - p;
    }
    medidas_ = std::move(vigentes);
    sumas_.reiniciar(porQ);
    if (alFinal || qAncla < 0)
        desdeAbajo_ = alFinal ? 0 : std::min(desdeAbajo_, std::max(0.0, altoTotal() - viewport()->height()));
    else
        desdeAbajo_ = std::max(0.0, sumas_.antesDe(qAncla) + anclaDesplazamiento_);
    actualizarBarra();
    viewport()->update();
}

double ChatFeed::altoTotal() const { return sumas_.antesDe(sumas_.size()) + kEspacioAbajo + kEspacioArriba; }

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
    const bool abierto = abiertos().contains(mensaje->id);
    if (const Disposicion* d = disposiciones_.object(mensaje.get())) {
        if (d->ancho == ancho && d->abierto == abierto && mismaFila(d->fila, fila)) return d->d;
    }
    ctx_.colores = TolvanColorsX::colors(this);
    ctx_.base = font();
    ctx_.base.setPixelSize(static_cast<int>(AppText::tamanoMensaje(window()->width())));
    ctx_.anchoDePantalla = window()->width();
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
    int q = std::min(sumas_.buscar(std::max(0.0, desdeAbajo_ - kEspacioAbajo)), n - 1);
    double debajo = sumas_.antesDe(q);
    QString ancla;
    double anclaDesp = 0;
    for (; q < n; ++q) {
        const int p = n - 1 - q;
        const auto d = disposicionDe(p);
        const double fondo = alto - (debajo + kEspacioAbajo - desdeAbajo_);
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

void ChatFeed::construirVisibles() {
    construidos_.clear();
    recorrerVisibles([this](int p, double, const DisposicionDeFila&) {
        const QString& id = mensajes_[static_cast<size_t>(p)].mensaje->id;
        if (posiciones_.contains(id)) construidos_.insert(id);
    });
}

void ChatFeed::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const TolvanColors colores = TolvanColorsX::colors(this);
    filasPintadas_ = 0;
    construidos_.clear();
    if (mensajes_.empty()) {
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
    recorrerVisibles([&](int p, double fondo, const DisposicionDeFila& d) {
        const QString& id = mensajes_[static_cast<size_t>(p)].mensaje->id;
        if (posiciones_.contains(id)) construidos_.insert(id);
        if (!resaltado.isEmpty() && id == resaltado)
            painter.fillRect(QRectF(0, fondo - d.alto, viewport()->width(), d.alto), resalte);
        painter.save();
        painter.translate(0, fondo - d.alto);
        for (const auto& paso : d.pasos) paso(painter);
        painter.restore();
        ++filasPintadas_;
    });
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
    const double abajo = sumas_.antesDe(q) + kEspacioAbajo;
    return {abajo + altos_[static_cast<size_t>(p)], abajo};
}

bool ChatFeed::centrarEn(const QString& id) {
    const auto it = posiciones_.constFind(id);
    if (it == posiciones_.cend()) return false;
    disposicionDe(*it);
    const auto [arriba, abajo] = extremosDe(*it);
    desplazarA((arriba + abajo) / 2 - viewport()->height() / 2.0);
    construirVisibles();
    return true;
}

bool ChatFeed::mostrarEntero(const QString& id) {
    const auto it = posiciones_.constFind(id);
    if (it == posiciones_.cend()) return false;
    disposicionDe(*it);
    const auto [arriba, abajo] = extremosDe(*it);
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
    viewport()->update();
}

void ChatFeed::scrollContentsBy(int, int) {
    if (actualizandoBarra_) return;
    const QScrollBar* barra = verticalScrollBar();
    desdeAbajo_ = std::max(0.0, static_cast<double>(barra->maximum() - barra->value()));
    anclaId_.clear();
    viewport()->update();
}

void ChatFeed::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    recargar();
}

void ChatFeed::mousePressEvent(QMouseEvent* event) {
    // "Leer más": the tapped row's folded text opens for good.
    const int n = static_cast<int>(mensajes_.size());
    const double y = event->position().y();
    double debajo = 0;
    for (int q = std::min(sumas_.buscar(std::max(0.0, desdeAbajo_ - kEspacioAbajo)), n - 1); q >= 0 && q < n; ++q) {
        const int p = n - 1 - q;
        debajo = sumas_.antesDe(q);
        const double fondo = viewport()->height() - (debajo + kEspacioAbajo - desdeAbajo_);
        const double arriba = fondo - altoConocido(p);
        if (y >= arriba && y < fondo) {
            const auto d = disposicionDe(p);
            const QPointF enFila = event->position() - QPointF(0, arriba);
            // Zones laid out later lie on top of earlier ones.
            const auto zona = std::find_if(d->zonas.rbegin(), d->zonas.rend(),
                                           [&enFila](const ZonaDeToque& z) { return z.rect.contains(enFila); });
            if (zona != d->zonas.rend()) {
                const ZonaDeToque tocada = *zona;
                Q_EMIT toqueEnContenido(mensajes_[static_cast<size_t>(p)].mensaje->id, tocada.accion, tocada.dato);
            } else if (d->leerMas.adjusted(0, -12, 0, 12).contains(enFila)) {
                abiertos().insert(mensajes_[static_cast<size_t>(p)].mensaje->id);
                viewport()->update();
            } else if (!d->idCitado.isEmpty() && d->cita.contains(enFila)) {
                const QString citado = d->idCitado;
                if (!navegador_.irA(citado, ids())) Q_EMIT citaNoEncontrada();
            }
            return;
        }
        if (arriba < 0) break;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

ChatFeed::Estadisticas ChatFeed::estadisticas() const {
    return {static_cast<int>(disposiciones_.size()), maxVivas_, disposicionesHechas_, filasPintadas_};
}

}  // namespace tolvan
