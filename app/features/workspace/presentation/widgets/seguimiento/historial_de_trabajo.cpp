#include "features/workspace/presentation/widgets/seguimiento/historial_de_trabajo.h"

#include "core/net/api_config.h"
#include "core/ui/controles/user_avatar.h"
#include "core/ui/deferred/indicador_de_carga.h"
#include "core/ui/etiquetas/etiquetas_de_tiempo.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/viewmodels/tarea/textos_del_trabajo.h"
#include "features/workspace/presentation/widgets/contenido/tarjeta_de_documento.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"
#include "features/workspace/presentation/widgets/seguimiento/tarjeta_de_trabajo.h"
#include "features/workspace/presentation/widgets/seguimiento/texto_pintado.h"

#include <QAbstractScrollArea>
#include <QBoxLayout>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace tolvan {

namespace {

constexpr std::array<FiltroDeHistorial, 3> kFiltros = {FiltroDeHistorial::todo, FiltroDeHistorial::trabajo,
                                                       FiltroDeHistorial::cambios};
constexpr int kLadoDeInsignia = 28;

// An event's row, painted in one widget (a history holds many): the round badge with the
// event's icon, the author in semi-bold and the change wrapping as needed, and its time in
// small muted text at the end. Its lines are broken once per width.
class FilaDeEvento : public QWidget {
public:
    FilaDeEvento(const EntradaDeHistorial& e, QWidget* parent)
        : QWidget(parent),
          icono_(HistorialDeTrabajo::iconoPara(e.details)),
          autor_(e.userName),
          texto_(e.userName + QLatin1Char(' ') + e.details),
          hora_(HistorialDeTrabajo::hora(e, RelojLocal::delSistema())) {
        setObjectName(QStringLiteral("entrada-") + e.id);
        setAccessibleName(texto_);
        QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
        p.setHeightForWidth(true);
        setSizePolicy(p);
        medirHora();
    }
    // Until the row comes near the view its height is estimated from its text's lines, without
    // laying the text out; then it is laid out (and says so when its height changes).
    bool medida() const { return medida_; }
    void medir() {
        if (medida_) return;
        const int antes = heightForWidth(width());
        medida_ = true;
        if (heightForWidth(width()) != antes) updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override {
        if (!medida_) {
            const double alto = lineasEstimadas(texto_, font(), anchoDeTexto(ancho)) * QFontMetricsF(font()).height();
            return kMargen * 2 + std::max(kLadoDeInsignia, kArriba + static_cast<int>(std::ceil(alto)));
        }
        const QTextLayout& d = disposicion(anchoDeTexto(ancho));
        return kMargen * 2 +
               std::max(kLadoDeInsignia, kArriba + static_cast<int>(std::ceil(d.boundingRect().height())));
    }
    QSize sizeHint() const override {
        const int ancho = width() > 0 ? width() : 400;
        return {ancho, heightForWidth(ancho)};
    }
    QSize minimumSizeHint() const override { return {kLadoDeInsignia + 60, kMargen * 2 + kLadoDeInsignia}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF insignia(0.5, kMargen + 0.5, kLadoDeInsignia - 1, kLadoDeInsignia - 1);
        p.setPen(QPen(c.divisor, 1));
        p.setBrush(c.superficie);
        p.drawEllipse(insignia);
        pintarIcono(p, icono_, QRectF((kLadoDeInsignia - 15) / 2.0, kMargen + (kLadoDeInsignia - 15) / 2.0, 15, 15),
                    c.textoSecundario);
        const int x = kLadoDeInsignia + kHueco;
        p.setPen(c.texto);
        disposicion(anchoDeTexto(width())).draw(&p, QPointF(x, kMargen + kArriba));
        p.setFont(fuenteDeHora_);
        p.setPen(c.textoSecundario);
        const QFontMetrics fh(fuenteDeHora_);
        p.drawText(QRect(width() - anchoDeHora(), kMargen + kArriba, anchoDeHora(), fh.height()),
                   Qt::AlignRight | Qt::AlignTop, hora_);
    }
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::FontChange) {
            medirHora();
            unaLinea_.reset();
            anchoNatural_ = kSinLimite;
            porAncho_.clear();
            updateGeometry();
        }
    }

private:
    static constexpr int kMargen = 8;  // above and below the row
    static constexpr int kHueco = 12;  // between the badge and the text
    static constexpr int kArriba = 4;  // the text's offset from the badge's top
    void medirHora() {
        fuenteDeHora_ = font();
        fuenteDeHora_.setPixelSize(11);
        anchoDeHora_ = QFontMetrics(fuenteDeHora_).horizontalAdvance(hora_);
    }
    int anchoDeHora() const { return anchoDeHora_; }
    int anchoDeTexto(int ancho) const { return std::max(1, ancho - kLadoDeInsignia - kHueco - 8 - anchoDeHora()); }
    // The text on one line when it fits in that width, else broken into lines at it. The one
    // line is laid out once and serves every width it fits in: the layouts around ask about
    // several widths before settling, and each new one would shape the text again.
    const QTextLayout& disposicion(int ancho) const {
        if (!unaLinea_) unaLinea_ = disponer(kSinLimite);
        if (ancho >= anchoNatural_) return *unaLinea_;
        if (auto it = porAncho_.find(ancho); it != porAncho_.end()) return **it;
        if (porAncho_.size() > 4) porAncho_.clear();
        return **porAncho_.insert(ancho, disponer(ancho));
    }
    std::shared_ptr<QTextLayout> disponer(int ancho) const {
        auto d = std::make_shared<QTextLayout>(texto_, font());
        QTextLayout::FormatRange negrita;
        negrita.start = 0;
        negrita.length = static_cast<int>(autor_.size());
        negrita.format.setFontWeight(QFont::DemiBold);
        d->setFormats({negrita});
        QTextOption o;
        o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        d->setTextOption(o);
        double y = 0;
        double natural = 0;
        d->beginLayout();
        for (QTextLine l = d->createLine(); l.isValid(); l = d->createLine()) {
            l.setLineWidth(ancho);
            l.setPosition(QPointF(0, y));
            y += l.height();
            natural = std::max(natural, l.naturalTextWidth());
        }
        d->endLayout();
        if (ancho == kSinLimite) anchoNatural_ = static_cast<int>(std::ceil(natural));
        return d;
    }

    bool medida_ = false;
    NombreDeIcono icono_;
    QString autor_;
    QString texto_;
    QString hora_;
    QFont fuenteDeHora_;
    int anchoDeHora_ = 0;
    static constexpr int kSinLimite = 1 << 20;
    mutable std::shared_ptr<QTextLayout> unaLinea_;
    mutable int anchoNatural_ = kSinLimite;
    mutable QHash<int, std::shared_ptr<QTextLayout>> porAncho_;
};

// The filter's pill-shaped track and its segments, painted: a style sheet's rounding is
// dropped (square corners) whenever the radius reaches half the box, which the themes' fonts
// and borders can make happen.
class PistaDeFiltro : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(TolvanColorsX::colors(this).superficieAlta);
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
};

class SegmentoDeFiltro : public QPushButton {
public:
    SegmentoDeFiltro(const QString& texto, QWidget* parent) : QPushButton(texto, parent) {
        setCheckable(true);
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(28);
    }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 24, 28}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF caja = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (isChecked()) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.superficie);
            p.drawRoundedRect(caja, caja.height() / 2, caja.height() / 2);
        }
        if (hasFocus()) {
            p.setPen(QPen(c.acento, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(caja.adjusted(1, 1, -1, -1), caja.height() / 2 - 1, caja.height() / 2 - 1);
        }
        p.setPen(isChecked() ? c.texto : c.textoSecundario);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// One timeline row of a work entry: the 28 px badge, a 12 px gap and the card.
QWidget* filaDeLinea(const EntradaDeHistorial& e, QWidget* badge, QWidget* contenido, QWidget* fila) {
    auto* h = new QHBoxLayout(fila);
    h->setContentsMargins(0, 8, 0, 8);
    h->setSpacing(12);
    h->addWidget(badge, 0, Qt::AlignTop);
    h->addWidget(contenido, 1, Qt::AlignTop);
    fila->setObjectName(QStringLiteral("entrada-") + e.id);
    return fila;
}

// A row that goes: later, since the control that led here may be inside it.
void retirar(QWidget* fila) {
    fila->hide();
    fila->setParent(nullptr);
    fila->deleteLater();
}

// A font of that size and weight on the row's.
QFont fuenteDe(const QFont& base, int px, int peso) {
    QFont f = base;
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(peso));
    return f;
}

}  // namespace

// The card's parts as it builds them: the row's margins, the header (as tall as the menu's
// button, or as its tallest text), the box's padding, the text's lines as `TextoPintado` breaks
// them, and the attachments' group flowing images and file plates by their sizes.
int HistorialDeTrabajo::altoEstimado(const EntradaDeHistorial& e, bool conMenu, int ancho, const QFont& fuente) {
    const int interior = std::max(60, ancho - kLadoDeInsignia - 12 - 28);
    const QFontMetrics autor(fuenteDe(fuente, 13, QFont::Bold));
    const QFontMetrics chica(fuenteDe(fuente, 11, QFont::Normal));
    const QFontMetrics chip(fuenteDe(fuente, 11, QFont::DemiBold));
    const int cabecera = std::max({conMenu ? 32 : 0, autor.height(), chip.height() + 4, chica.height()});
    int cuerpo = 24;
    int partes = 0;
    if (const QString texto = e.cuerpo(); !texto.isEmpty()) {
        cuerpo += altoEstimadoDeTexto(texto, fuente, interior, 1.45);
        ++partes;
    }
    if (!e.adjuntos.empty()) {
        // Images first, then the files, each group in the entry's order, 8 px apart.
        std::vector<QSize> piezas;
        for (const AdjuntoDeEntrada& a : e.adjuntos)
            if (a.esImagen()) piezas.emplace_back(kLadoDeMiniatura, kLadoDeMiniatura);
        const QFontMetrics nombre(fuenteDe(fuente, 13, 600));
        for (const AdjuntoDeEntrada& a : e.adjuntos) {
            if (a.esImagen()) continue;
            const QString visible = a.name.isEmpty() ? QStringLiteral("Archivo adjunto") : a.name;
            int textos = std::min(nombre.horizontalAdvance(visible), int(std::ceil(TarjetaDeDocumento::kAnchoDeNombre)));
            int altoDeTextos = nombre.height();
            if (a.size) {
                textos = std::max(textos, chica.horizontalAdvance(tamanoLegible(*a.size)));
                altoDeTextos += chica.height();
            }
            const bool boton = !a.mediaUrl.isEmpty();
            piezas.emplace_back(8 + 28 + 8 + textos + (boton ? 8 + 36 : 0) + 4,
                                std::max({28, altoDeTextos, boton ? 36 : 0}) + 12);
        }
        int x = 0;
        int y = 0;
        int altoDeLinea = 0;
        for (const QSize& pieza : piezas) {
            const int w = std::min(pieza.width(), interior);
            if (x > 0 && x + w > interior) {
                x = 0;
                y += altoDeLinea + 8;
                altoDeLinea = 0;
            }
            x += w + 8;
            altoDeLinea = std::max(altoDeLinea, pieza.height());
        }
        cuerpo += y + altoDeLinea;
        ++partes;
    }
    if (partes == 2) cuerpo += 12;
    return 8 + cabecera + 8 + cuerpo + 8;
}

namespace {

// A work entry's row, built once it comes near the view: until then it holds its entry and
// answers with an estimate of its height, so a long history costs what shows of it.
class FilaDeTrabajo : public QWidget {
public:
    FilaDeTrabajo(const EntradaDeHistorial& e, bool puedeEditar, AccionesDelHistorial& acciones, QWidget* parent)
        : QWidget(parent), entrada_(e), puedeEditar_(puedeEditar), acciones_(acciones) {
        setObjectName(QStringLiteral("entrada-") + e.id);
    }

    bool hecha() const { return tarjeta_ != nullptr; }
    TarjetaDeTrabajo* tarjeta() const { return tarjeta_; }

    void poner(const EntradaDeHistorial& e, bool puedeEditar) {
        if (tarjeta_) {
            tarjeta_->ponerEntrada(e, puedeEditar);
            return;
        }
        entrada_ = e;
        puedeEditar_ = puedeEditar;
        estimada_ = {};
        updateGeometry();
    }

    void hacer() {
        if (tarjeta_) return;
        DatosDeAvatar datos;
        datos.radius = kLadoDeInsignia / 2.0;
        QWidget* insignia = UserAvatar::fromName(entrada_.userName, datos, this);
        tarjeta_ = new TarjetaDeTrabajo(entrada_, puedeEditar_, acciones_, this);
        // Shown in this frame, and before the row has its layout: showing a widget lays out
        // every shown ancestor that has a layout at once, a pass over the whole history for
        // each row. Laid out, the row asks its column for one later pass.
        insignia->show();
        tarjeta_->show();
        filaDeLinea(entrada_, insignia, tarjeta_, this);
        updateGeometry();
    }

    bool hasHeightForWidth() const override { return layout() ? QWidget::hasHeightForWidth() : true; }
    int heightForWidth(int ancho) const override {
        if (layout()) return QWidget::heightForWidth(ancho);
        if (estimada_.first != ancho)
            estimada_ = {ancho, HistorialDeTrabajo::altoEstimado(entrada_, puedeEditar_, ancho, font())};
        return estimada_.second;
    }
    QSize sizeHint() const override { return layout() ? QWidget::sizeHint() : QSize(400, heightForWidth(400)); }

private:
    EntradaDeHistorial entrada_;
    bool puedeEditar_;
    AccionesDelHistorial& acciones_;
    TarjetaDeTrabajo* tarjeta_ = nullptr;
    mutable std::pair<int, int> estimada_{-1, 0};  // width, height
};

// The viewport of the scrolling area the widget is shown in; none when it is not in one.
QWidget* vistaQueDesplaza(const QWidget* w) {
    for (QWidget* padre = w->parentWidget(); padre; padre = padre->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(padre->parentWidget());
        if (area && area->viewport() == padre) return padre;
    }
    return nullptr;
}

}  // namespace

// The column of rows over the vertical line through the badges. It places its rows itself,
// one under the other at its width: a box layout would be laid out again, over every row, for
// each row shown while the history is on screen, and it asks its rows about widths the column
// never takes (each one a text layout for an event row).
class HistorialDeTrabajo::Linea : public QWidget {
public:
    explicit Linea(QWidget* parent) : QWidget(parent) {
        QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
        p.setHeightForWidth(true);
        setSizePolicy(p);
    }
    bool hastaAbajo = false;
    std::function<void(const QRect&)> alPintar;  // the region painted, in its coordinates

    const std::vector<QPointer<QWidget>>& filas() const { return filas_; }
    void ponerFilas(std::vector<QPointer<QWidget>> filas) {
        filas_ = std::move(filas);
        cambiaron();
    }
    static int altoDe(QWidget* fila, int ancho) {
        return fila->hasHeightForWidth() ? fila->heightForWidth(ancho) : fila->sizeHint().height();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override {
        if (alto_.first != ancho) {
            int y = 0;
            for (const QPointer<QWidget>& f : filas_)
                if (f) y += altoDe(f, ancho);
            alto_ = {ancho, y};
        }
        return alto_.second;
    }
    QSize sizeHint() const override {
        const int ancho = width() > 0 ? width() : 400;
        return {ancho, heightForWidth(ancho)};
    }
    QSize minimumSizeHint() const override { return {minimo_, 0}; }

protected:
    bool event(QEvent* event) override {
        // A row was shown, built or changed its height.
        if (event->type() == QEvent::LayoutRequest) {
            cambiaron();
            return true;
        }
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent*) override { colocar(); }
    void paintEvent(QPaintEvent* event) override {
        if (alPintar) alPintar(event->rect());
        QPainter p(this);
        const double arriba = 20;
        const double abajo = hastaAbajo ? height() : height() - 20;
        if (abajo <= arriba) return;
        p.fillRect(QRectF(13, arriba, 2, abajo - arriba), TolvanColorsX::colors(this).divisor);
    }

private:
    // Heights are asked again, the history lays the column out at its width (which places the
    // rows when that width changes), and the rows are placed at the width it has.
    void cambiaron() {
        alto_ = {-1, 0};
        int minimo = kLadoDeInsignia + 60;
        for (const QPointer<QWidget>& f : filas_)
            if (f && f->layout()) minimo = std::max({minimo, f->minimumSizeHint().width(), f->minimumWidth()});
        minimo_ = minimo;
        updateGeometry();
        if (parentWidget() && parentWidget()->layout()) parentWidget()->layout()->activate();
        colocar();
    }
    void colocar() {
        const int ancho = width();
        if (ancho <= 0) return;
        int y = 0;
        for (const QPointer<QWidget>& f : filas_) {
            if (!f) continue;
            const QRect caja(0, y, ancho, altoDe(f, ancho));
            if (f->geometry() != caja) f->setGeometry(caja);
            y += caja.height();
        }
    }

    std::vector<QPointer<QWidget>> filas_;
    mutable std::pair<int, int> alto_{-1, 0};  // width, height
    int minimo_ = kLadoDeInsignia + 60;
};

// ---- What decides what shows ----

QString HistorialDeTrabajo::etiquetaDe(FiltroDeHistorial filtro) {
    switch (filtro) {
        case FiltroDeHistorial::todo:
            return QStringLiteral("Todo");
        case FiltroDeHistorial::trabajo:
            return QStringLiteral("Trabajo");
        case FiltroDeHistorial::cambios:
            return QStringLiteral("Cambios");
    }
    return {};
}

QString HistorialDeTrabajo::claveDe(FiltroDeHistorial filtro) {
    switch (filtro) {
        case FiltroDeHistorial::todo:
            return QStringLiteral("todo");
        case FiltroDeHistorial::trabajo:
            return QStringLiteral("trabajo");
        case FiltroDeHistorial::cambios:
            return QStringLiteral("cambios");
    }
    return {};
}

bool HistorialDeTrabajo::pasa(FiltroDeHistorial filtro, const EntradaDeHistorial& e) {
    const bool esTrabajo = e.kind == QLatin1String("trabajo");
    switch (filtro) {
        case FiltroDeHistorial::todo:
            return true;
        case FiltroDeHistorial::trabajo:
            return esTrabajo;
        case FiltroDeHistorial::cambios:
            return !esTrabajo;
    }
    return true;
}

QString HistorialDeTrabajo::textoVacio(bool hayEntradas) {
    return hayEntradas ? QStringLiteral("Nada todavía con este filtro.")
                       : QStringLiteral("Todavía no hay trabajo ni cambios registrados.");
}

NombreDeIcono HistorialDeTrabajo::iconoPara(const QString& d) {
    const auto empieza = [&d](const char* s) { return d.startsWith(QString::fromUtf8(s)); };
    const auto tiene = [&d](const char* s) { return d.contains(QString::fromUtf8(s)); };
    if (empieza("pasó") || empieza("movió") || tiene("columna")) return "swap_horiz";
    if (empieza("asignó") || tiene("responsable")) return "person_add";
    if (empieza("adjuntó") || (empieza("quitó") && tiene("foto"))) return "image";
    if (empieza("creó")) return "add_task";
    if (tiene("fecha")) return "event";
    if (empieza("cerró") || empieza("complet")) return "check_circle_outline";
    if (empieza("marcó") || tiene("subtarea")) return "checklist";
    return "history";
}

QString HistorialDeTrabajo::hora(const EntradaDeHistorial& e, const RelojLocal& reloj) {
    return momentoLabel(e.createdAt, e.time.isEmpty() ? QStringLiteral("Ahora") : e.time, reloj);
}

DatosDelVisor HistorialDeTrabajo::datosDelVisor(const EntradaDeHistorial& e, const AdjuntoDeEntrada& tocado) {
    const auto absoluta = [](const QString& url) -> std::optional<QString> {
        if (url.isEmpty()) return QString();
        if (url.startsWith(QLatin1String("http"))) return url;
        return ApiConfig::apiBase() + url;
    };
    DatosDelVisor d;
    d.mediaUrl = ApiConfig::mediaUrl(tocado.mediaUrl).value_or(tocado.mediaUrl);
    d.name = tocado.name;
    for (const AdjuntoDeEntrada& a : e.adjuntos) {
        if (!a.esImagen()) continue;
        ImagenDeGaleria g;
        g.id = a.id;
        g.titulo = a.name;
        g.mediaUrl = absoluta(a.mediaUrl);
        d.galeria.push_back(std::move(g));
    }
    d.idInicial = tocado.id;
    return d;
}

// ---- The view ----

HistorialDeTrabajo::HistorialDeTrabajo(AccionesDelHistorial& acciones, QWidget* parent)
    : QWidget(parent), acciones_(acciones) {
    setObjectName(QStringLiteral("historial-de-trabajo"));
    construir();
    reconstruir();
}

// Long: one straight build of the history box: its filter, its entries and the older-entries
// button, top to bottom in the order it shows.
void HistorialDeTrabajo::construir() {
    const TolvanColors c = TolvanColorsX::colors(parentWidget());
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#historial-de-trabajo { border: 1px solid %1; border-radius: 14px; }")
                      .arg(c.divisor.name(QColor::HexArgb)));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(16, 16, 16, 16);
    columna->setSpacing(8);

    titulo_ = new QWidget(this);
    auto* t = new QHBoxLayout(titulo_);
    t->setContentsMargins(0, 0, 0, 0);
    t->setSpacing(8);
    auto* reloj = new QLabel(titulo_);
    reloj->setPixmap(icono("history", RanuraDeColor::acento, this).pixmap(18, 18));
    t->addWidget(reloj);
    auto* texto = new QLabel(QStringLiteral("Historial de trabajo"), titulo_);
    QFont ft = texto->font();
    ft.setPixelSize(15);
    ft.setWeight(QFont::DemiBold);
    texto->setFont(ft);
    texto->setMinimumWidth(0);
    texto->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    t->addWidget(texto, 1);

    segmentos_ = new PistaDeFiltro(this);
    segmentos_->setObjectName(QStringLiteral("historial-filtro"));
    auto* s = new QHBoxLayout(segmentos_);
    s->setContentsMargins(2, 2, 2, 2);
    s->setSpacing(0);
    for (FiltroDeHistorial f : kFiltros) {
        auto* b = new SegmentoDeFiltro(etiquetaDe(f), segmentos_);
        b->setObjectName(QStringLiteral("historial-filtro-") + claveDe(f));
        connect(b, &QPushButton::clicked, this, [this, f] { ponerFiltro(f); });
        s->addWidget(b);
        botonesDeFiltro_.push_back(b);
    }
    cabecera_ = new QBoxLayout(QBoxLayout::LeftToRight);
    cabecera_->setSpacing(8);
    cabecera_->addWidget(titulo_, 1);
    cabecera_->addWidget(segmentos_, 0, Qt::AlignRight);
    columna->addLayout(cabecera_);

    linea_ = new Linea(this);
    linea_->alPintar = [this](const QRect& region) { revisarPintado(region); };
    revision_.setSingleShot(true);
    revision_.setInterval(0);
    connect(&revision_, &QTimer::timeout, this, &HistorialDeTrabajo::hacerLasCercanas);
    columna->addWidget(linea_);

    vacio_ = new QLabel(this);
    vacio_->setObjectName(QStringLiteral("historial-vacio"));
    vacio_->setWordWrap(true);
    QFont fv = vacio_->font();
    fv.setItalic(true);
    vacio_->setFont(fv);
    QPalette pv = vacio_->palette();
    pv.setColor(QPalette::WindowText, c.textoSecundario);
    vacio_->setPalette(pv);
    columna->addWidget(vacio_);

    anteriores_ = new QPushButton(this);
    anteriores_->setObjectName(QStringLiteral("historial-ver-anteriores"));
    anteriores_->setAccessibleName(QStringLiteral("Ver anteriores"));
    anteriores_->setFlat(true);
    anteriores_->setCursor(Qt::PointingHandCursor);
    auto* a = new QHBoxLayout(anteriores_);
    a->setContentsMargins(8, 4, 12, 4);
    a->setSpacing(6);
    iconoDeAnteriores_ = new QLabel(anteriores_);
    iconoDeAnteriores_->setPixmap(icono("expand_more", RanuraDeColor::acento, this).pixmap(16, 16));
    girador_ = new IndicadorDeCarga(anteriores_, Clock::system(), 16);
    auto* textoAnteriores = new QLabel(QStringLiteral("Ver anteriores"), anteriores_);
    QPalette pa = textoAnteriores->palette();
    pa.setColor(QPalette::WindowText, c.acento);
    textoAnteriores->setPalette(pa);
    a->addWidget(iconoDeAnteriores_);
    a->addWidget(girador_);
    a->addWidget(textoAnteriores);
    anteriores_->setMinimumSize(a->sizeHint().expandedTo(QSize(0, 36)));
    connect(anteriores_, &QPushButton::clicked, this, &HistorialDeTrabajo::verAnteriores);
    columna->addWidget(anteriores_, 0, Qt::AlignLeft);
}

void HistorialDeTrabajo::mostrar(std::vector<EntradaDeHistorial> entradas, bool hayMas, bool cargandoAnteriores,
                                 std::optional<QString> ultimaRegistrada) {
    const bool nuevaRegistrada = ultimaRegistrada && ultimaRegistrada != ultimaRegistrada_;
    entradas_ = std::move(entradas);
    hayMas_ = hayMas;
    cargando_ = cargandoAnteriores;
    ultimaRegistrada_ = std::move(ultimaRegistrada);
    if (nuevaRegistrada && filtro_ == FiltroDeHistorial::cambios) filtro_ = FiltroDeHistorial::todo;
    reconstruir();
}

void HistorialDeTrabajo::ponerFiltro(FiltroDeHistorial filtro) {
    filtro_ = filtro;
    reconstruir();
}

void HistorialDeTrabajo::reconstruir() {
    for (std::size_t i = 0; i < kFiltros.size(); ++i) botonesDeFiltro_[i]->setChecked(kFiltros[i] == filtro_);

    // Rows are kept by entry id, so that a card being edited survives entries arriving above.
    QHash<QString, QPointer<QWidget>> antes = std::move(porId_);
    porId_.clear();
    std::vector<QPointer<QWidget>> orden;
    for (const EntradaDeHistorial& e : entradas_) {
        if (!pasa(filtro_, e) || porId_.contains(e.id)) continue;
        const bool esTrabajo = e.kind == QLatin1String("trabajo");
        QPointer<QWidget> fila = antes.take(e.id);
        bool nueva = false;
        auto* trabajo = dynamic_cast<FilaDeTrabajo*>(fila.data());
        if (fila && esTrabajo && trabajo) {
            trabajo->poner(e, acciones_.puedeEditar(e));
        } else if (fila && !esTrabajo && !trabajo && TarjetaDeTrabajo::seVeIgual(mostradas_.value(e.id), e)) {
            // The same event as before: its row stays.
        } else {
            if (fila) retirar(fila);
            nueva = true;
            if (esTrabajo) {
                fila = new FilaDeTrabajo(e, acciones_.puedeEditar(e), acciones_, linea_);
            } else {
                fila = new FilaDeEvento(e, linea_);
            }
        }
        orden.push_back(fila);
        // A new row waits hidden until it comes near the view (each shown widget is polished
        // against the style sheet), explicitly, or the column's own showing would show it. It
        // gets its width now, or showing it would ask for its size hint (the column places it
        // right after).
        if (nueva) {
            fila->resize(std::max(1, linea_->width()), fila->height());
            fila->hide();
        }
        porId_.insert(e.id, fila);
        mostradas_.insert(e.id, e);
    }
    linea_->ponerFilas(std::move(orden));
    for (auto it = antes.cbegin(); it != antes.cend(); ++it) {
        mostradas_.remove(it.key());
        if (it.value()) retirar(it.value());
    }

    const bool alguna = !porId_.isEmpty();
    linea_->setVisible(alguna);
    linea_->hastaAbajo = hayMas_;
    linea_->update();
    vacio_->setVisible(!alguna);
    vacio_->setText(textoVacio(!entradas_.empty()));
    anteriores_->setVisible(hayMas_);
    anteriores_->setEnabled(!cargando_);
    iconoDeAnteriores_->setVisible(!cargando_);
    girador_->setVisible(cargando_);
    hacerLasCercanas();
}

void HistorialDeTrabajo::seguirElDesplazamiento() {
    QWidget* vista = vistaQueDesplaza(this);
    if (vista == vista_) return;
    if (vista_) vista_->removeEventFilter(this);
    for (const QMetaObject::Connection& c : conexiones_) disconnect(c);
    conexiones_.clear();
    vista_ = vista;
    if (!vista) return;
    vista->installEventFilter(this);
    auto* area = qobject_cast<QAbstractScrollArea*>(vista->parentWidget());
    for (QScrollBar* barra : {area->verticalScrollBar(), area->horizontalScrollBar()})
        conexiones_.push_back(connect(barra, &QScrollBar::valueChanged, this, &HistorialDeTrabajo::hacerLasCercanas));
}

bool HistorialDeTrabajo::eventFilter(QObject* objeto, QEvent* event) {
    if (objeto == vista_ && event->type() == QEvent::Resize) revision_.start();
    return QWidget::eventFilter(objeto, event);
}

// Builds the work rows that lie in the scrolling area's view or near it (every one when the
// history is not in such an area), by the rows' heights at the
// current width: exact for built rows and events, estimated for the rest.
void HistorialDeTrabajo::hacerLasCercanas() {
    seguirElDesplazamiento();
    int arriba = std::numeric_limits<int>::min();
    int abajo = std::numeric_limits<int>::max();
    if (vista_) {
        // A margin past each edge, so that a row is made before it scrolls in, and few at a
        // time: a step of the wheel or a frame of scrolling makes one or two.
        constexpr int kMargen = 320;
        const QPoint origen = linea_->mapFrom(vista_, QPoint(0, 0));
        arriba = origen.y() - kMargen;
        abajo = origen.y() + vista_->height() + kMargen;
    }
    const int ancho = std::max(1, linea_->width());
    int y = 0;
    for (const QPointer<QWidget>& fila : linea_->filas()) {
        if (y > abajo) break;
        if (!fila) continue;
        const int alto = Linea::altoDe(fila, ancho);
        if (y + alto >= arriba) {
            if (auto* trabajo = dynamic_cast<FilaDeTrabajo*>(fila.data()); trabajo && !trabajo->hecha()) trabajo->hacer();
            if (auto* evento = dynamic_cast<FilaDeEvento*>(fila.data())) evento->medir();
            if (fila->isHidden()) fila->show();
        }
        y += alto;
    }
}

void HistorialDeTrabajo::revisarPintado(const QRect& region) {
    // A row not built or not shown yet in what is painted (a jump the scroll bar did not
    // tell): built on the next turn of the loop, since nothing may be made during a paint.
    for (const QPointer<QWidget>& fila : linea_->filas()) {
        if (!fila) continue;
        auto* trabajo = dynamic_cast<FilaDeTrabajo*>(fila.data());
        const bool pendiente = fila->isHidden() || (trabajo && !trabajo->hecha());
        if (pendiente && fila->geometry().intersects(region)) {
            revision_.start();
            return;
        }
    }
}

void HistorialDeTrabajo::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    revision_.start();
    // The title and the filter share a line while both fit, else the filter goes under it.
    const int necesario = 180 + 8 + segmentos_->sizeHint().width() + 32;
    const auto direccion = event->size().width() >= necesario ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (cabecera_->direction() == direccion) return;
    cabecera_->setDirection(direccion);
    cabecera_->setAlignment(segmentos_, direccion == QBoxLayout::LeftToRight ? Qt::AlignRight : Qt::AlignLeft);
}

}  // namespace tolvan
