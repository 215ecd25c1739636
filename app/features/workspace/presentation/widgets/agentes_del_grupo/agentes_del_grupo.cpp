/*
 * Lists a group's active agents, one row each, and lets the user remove those the record allows.
 * The constructor filters the links, then adds a counted header and a row per link, or hides the
 * section when none is left. A row's button starts a coroutine that asks for confirmation, sends
 * the removal and reports the result in a toast. That coroutine may outlive the widget, so it
 * carries its own copies of what it needs after each wait.
 */
#include "features/workspace/presentation/widgets/agentes_del_grupo/agentes_del_grupo.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/menus/menu_adaptativo.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/viewmodels/fuente_de_agentes.h"
#include "features/workspace/presentation/widgets/agentes_del_grupo/reglas_de_agentes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// Plain text is forced because QLabel otherwise guesses the format, and a text that looks like
// markup would be rendered instead of shown as written.
QLabel* etiquetaDeAgente(const QString& texto, int px, int peso, const QColor& color, QWidget* padre) {
    auto* l = new QLabel(texto, padre);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setWeight(static_cast<QFont::Weight>(peso));
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    return l;
}

// A one-line text that ends in an ellipsis when it does not fit.
class LineaRecortada : public QLabel {
public:
    // The base label is given no text, so text() stays empty: the full string lives in completo_
    // and is drawn by paintEvent. That is why the accessible name has to be set by hand.
    LineaRecortada(const QString& texto, int px, int peso, const QColor& color, QWidget* padre)
        : QLabel(padre), completo_(texto), color_(color) {
        QFont f = font();
        f.setPixelSize(px);
        f.setWeight(static_cast<QFont::Weight>(peso));
        setFont(f);
        setAccessibleName(texto);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setMinimumHeight(QFontMetrics(f).height());
    }
    // A pixel more than the advance: an exact fit may round into an ellipsis.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(completo_) + 2, fontMetrics().height()}; }
    // It gives up width down to nothing, ending in an ellipsis.
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }
    const QString& completo() const { return completo_; }

protected:
    // The text is shortened to the current width on each paint, so a resize needs no stored short
    // form and the full text is never lost.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(color_);
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                   fontMetrics().elidedText(completo_, Qt::ElideRight, width()));
    }

private:
    QString completo_;
    QColor color_;
};

// The avatar: a robot on an accent-tinted circle; outside endpoints carry a presence dot.
class AvatarDeAgente : public QWidget {
public:
    AvatarDeAgente(bool conPunto, bool enLinea, QWidget* padre)
        : QWidget(padre), conPunto_(conPunto), enLinea_(enLinea) {
        setFixedSize(34, 34);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tinte = c.acento;
        tinte.setAlphaF(0.15f);
        p.setPen(Qt::NoPen);
        p.setBrush(tinte);
        // The circle leaves 1 pixel on each side (1 + 32 + 1 = 34) for its smoothed edge, and the
        // icon is centred the same way (8 + 18 + 8 = 34).
        p.drawEllipse(QRectF(1, 1, 32, 32));
        pintarIcono(p, "smart_toy", QRectF(8, 8, 18, 18), c.legible(c.acento, c.superficie, 3));
        if (!conPunto_) return;
        // The dot spans 23 to 33 on both axes; half of the 1.5 pen takes it to 33.75, still inside
        // the 34-pixel widget, so it is not clipped.
        const QRectF punto(23, 23, 10, 10);
        // Online is a solid dot with a surface-coloured ring that parts it from the avatar;
        // offline swaps to a surface fill with a grey outline, so the states differ in shape as
        // well as colour.
        p.setBrush(enLinea_ ? c.exito : c.superficie);
        p.setPen(QPen(enLinea_ ? c.superficie : c.textoSecundario, 1.5));
        p.drawEllipse(punto);
    }

private:
    bool conPunto_;
    bool enLinea_;
};

}  // namespace

std::vector<EnlaceDeAcceso> AgentesDelGrupo::activos(const std::vector<EnlaceDeAcceso>& enlaces) {
    return enlacesActivos(enlaces);
}

AgentesDelGrupo::AgentesDelGrupo(const std::vector<EnlaceDeAcceso>& enlaces, std::shared_ptr<SacarAgente> sacar,
                                 QWidget* parent)
    : QWidget(parent), listados_(activos(enlaces)), sacar_(std::move(sacar)) {
    // Rows are built once, from the filtered copy in listados_. A removal in _sacar does not touch
    // them, so the list on screen does not change by itself.
    setObjectName(QStringLiteral("agentes-del-grupo"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 8, 0, 0);
    col->setSpacing(4);
    if (listados_.empty()) {
        // Nothing to show: the section takes no space.
        hide();
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        // Leaving here keeps the layout empty, so no header announcing zero agents is built.
        return;
    }
    const TolvanColors c = TolvanColorsX::colors(parent);
    auto* encabezado = etiquetaDeAgente(encabezadoDeAgentes(listados_.size()), 11, 800, c.textoSecundario, this);
    QFont f = encabezado->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    encabezado->setFont(f);
    encabezado->setObjectName(QStringLiteral("agentes-cuenta"));
    col->addWidget(encabezado);
    for (const auto& e : listados_) col->addWidget(filaDe(e));
}

QWidget* AgentesDelGrupo::filaDe(const EnlaceDeAcceso& e) {
    const TolvanColors c = TolvanColorsX::colors(parentWidget());
    // The id only serves to name the row's widgets: an id of "a1" gives "agente-a1" and
    // "sacar-agente-a1". A link without one is still listed and can still be removed, since the
    // whole link is passed on.
    const QString id = e.id.value_or(QString());
    auto* fila = new QWidget(this);
    fila->setObjectName(QStringLiteral("agente-") + id);
    fila->setMinimumHeight(52);
    auto* h = new QHBoxLayout(fila);
    h->setContentsMargins(0, 4, 0, 4);
    h->setSpacing(12);
    h->addWidget(new AvatarDeAgente(!e.asistente(), e.online, fila));
    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto* primera = new QHBoxLayout;
    primera->setSpacing(8);
    auto* nombre = new LineaRecortada(rotuloDeAgente(e), 14, 600, c.texto, fila);
    nombre->setObjectName(QStringLiteral("nombre-agente-") + id);
    primera->addWidget(nombre);
    const QColor acento = c.legible(c.acento, c.superficie, 4.5);
    auto* insignia = etiquetaDeAgente(e.asistente() ? QStringLiteral("ASISTENTE") : QStringLiteral("EXTERNO"), 10, 800,
                                      acento, fila);
    QColor tinte = c.acento;
    tinte.setAlphaF(0.14f);
    // This replaces the style sheet set by etiquetaDeAgente instead of adding to it, so the text
    // colour has to be repeated.
    insignia->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 1px 6px;")
                                .arg(acento.name(), tinte.name(QColor::HexArgb)));
    insignia->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    primera->addWidget(insignia);
    // Takes up the spare width, keeping the badge right beside a short name. When space runs out
    // the name shrinks, as its minimum width is 0, while the badge keeps its fixed size.
    primera->addStretch(1);
    textos->addLayout(primera);
    auto* sub = new LineaRecortada(subtituloDeAgente(e), 12, 400, c.textoSecundario, fila);
    sub->setObjectName(QStringLiteral("subtitulo-agente-") + id);
    textos->addWidget(sub);
    h->addLayout(textos, 1);
    if (e.puedoSacar) {
        auto* sacar = new QPushButton(QStringLiteral("Sacar"), fila);
        sacar->setObjectName(QStringLiteral("sacar-agente-") + id);
        sacar->setAccessibleName(QStringLiteral("Sacar a ") + rotuloDeAgente(e));
        sacar->setProperty("estilo", QStringLiteral("texto"));
        sacar->setMinimumHeight(44);
        sacar->setCursor(Qt::PointingHandCursor);
        sacar->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; }").arg(c.legible(c.peligro, c.superficie, 4.5).name()));
        // The link is captured by value because the click comes long after this call has returned.
        // The task returned by _sacar is dropped, which does not cancel it: a QCoro coroutine runs
        // on without its task object.
        connect(sacar, &QPushButton::clicked, this, [this, e] { _sacar(e); });
        h->addWidget(sacar);
    }
    return fila;
}

// The link is taken by value so that the copy lives in the coroutine's own frame; a reference
// could dangle once the first wait gives control back.
QCoro::Task<void> AgentesDelGrupo::_sacar(EnlaceDeAcceso enlace) {
    QPointer<AgentesDelGrupo> vivo(this);
    const QString nombre = rotuloDeAgente(enlace);
    OpcionesDeConfirmacion o;
    o.destructiva = true;
    o.claveConfirmar = QStringLiteral("confirmar-sacar-agente");
    auto pregunta = confirmarAdaptativo(this, QStringLiteral("Sacar del grupo"), textoParaSacar(enlace),
                                        QStringLiteral("¿Sacar a «") + nombre + QStringLiteral("» del grupo?"), o);
    const bool si = co_await pregunta;
    // The order matters: `vivo` must be tested before isVisible() is called through it. A section
    // destroyed or hidden while the question was open cancels the removal even if the user
    // confirmed.
    if (!si || !vivo || !vivo->isVisible()) co_return;
    // The toast's handle is taken now: the row may have left the list when the answer comes.
    std::optional<Toaster> toaster = Toaster::maybeOf(this);
    // The local shared pointer keeps the remover alive until the answer comes, even if this widget
    // is destroyed meanwhile. From here on no member is used.
    auto sacar = sacar_;
    auto pedido = sacar->sacarAgenteDelGrupo(enlace);
    const bool salio = co_await pedido;
    // Without a toaster only the message is lost; the removal has already been requested and
    // answered.
    if (!toaster) co_return;
    OpcionesDeToast aviso;
    if (!salio) {
        aviso.error = true;
        aviso.duracion = 6000;
    }
    toaster->mostrar(salio ? QString(QStringLiteral("«") + nombre + QStringLiteral("» salió del grupo"))
                           : QStringLiteral("No se pudo sacar al agente"),
                     aviso);
}

}  // namespace tolvan
