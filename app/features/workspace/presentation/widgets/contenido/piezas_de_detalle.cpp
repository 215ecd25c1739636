/*
 * Builds the small pieces shared by the detail views and empties the columns that hold them. The
 * label function sets font and colour for the other text here, including the names and times in
 * `filaDePersona`. The card and the bar are fixed at construction and just paint what they were
 * given.
 */
#include "features/workspace/presentation/widgets/contenido/piezas_de_detalle.h"

#include "core/net/api_config.h"
#include "core/ui/controles/user_avatar.h"
#include "core/ui/emoji/etiqueta_con_emojis.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/contenido/pintura_de_contenido.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tolvan {

namespace {

// Out of the view at once (so that a lookup by key finds only the new content), deleted later.
void soltar(QWidget* w) {
    w->hide();
    w->setParent(nullptr);
    w->deleteLater();
}

}  // namespace

void vaciarColumna(QVBoxLayout* columna) {
    // `takeAt` hands over the item, so it has to be deleted here; deleting an item does not delete
    // its widget, which is why `soltar` deals with that separately.
    while (QLayoutItem* item = columna->takeAt(0)) {
        if (QWidget* w = item->widget()) soltar(w);
        // A nested layout is itself the item, so `delete item` frees it once its widgets are out.
        // The walk goes one level down and does not reach widgets in layouts nested deeper.
        if (QLayout* l = item->layout()) {
            while (QLayoutItem* hijo = l->takeAt(0)) {
                if (QWidget* w = hijo->widget()) soltar(w);
                delete hijo;
            }
        }
        delete item;
    }
}

QLabel* etiquetaDeDetalle(const QString& texto, double px, int peso, const QColor& color, QWidget* parent) {
    auto* l = new EtiquetaConEmojis(texto, parent);
    l->setFont(fuenteDe(l->font(), px, peso));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    // Names and other outside text appear as typed, even when they look like markup.
    l->setTextFormat(Qt::PlainText);
    return l;
}

TarjetaDeDetalle::TarjetaDeDetalle(const QColor& fondo, const QColor& borde, double radio, QWidget* parent)
    : QWidget(parent), fondo_(fondo), borde_(borde), radio_(radio), columna_(new QVBoxLayout(this)) {
    columna_->setContentsMargins(12, 12, 12, 12);
    columna_->setSpacing(0);
}

void TarjetaDeDetalle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(borde_, 1));
    p.setBrush(fondo_);
    // Half a pixel of inset keeps the 1 px border, drawn centred on the outline, inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radio_, radio_);
}

BarraDeDetalle::BarraDeDetalle(double fraccion, const QColor& pista, const QColor& relleno, QWidget* parent)
    : QWidget(parent), fraccion_(fraccion), pista_(pista), relleno_(relleno) {
    // The height is fixed and the width takes what the layout offers. The fraction is stored as
    // given; `pintarBarra` limits it when painting.
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BarraDeDetalle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    pintarBarra(p, QRectF(rect()), fraccion_, pista_, relleno_);
}

QWidget* filaDePersona(const QString& clave, const QString& nombre, const std::optional<QString>& avatarUrl,
                       const QString& hora, QWidget* parent) {
    auto* fila = new QWidget(parent);
    fila->setObjectName(clave);
    fila->setMinimumHeight(44);
    const TolvanColors c = TolvanColorsX::colors(parent);
    auto* h = new QHBoxLayout(fila);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    DatosDeAvatar datos;
    datos.radius = 16;
    // An empty address counts as no picture.
    datos.imageUrl = avatarUrl && !avatarUrl->isEmpty() ? ApiConfig::mediaUrl(avatarUrl) : std::nullopt;
    h->addWidget(UserAvatar::fromName(nombre, datos, fila));
    // Created empty so that the name can be measured with the label's own font once that is set.
    auto* n = etiquetaDeDetalle(QString(), 14, 400, c.texto, fila);
    n->setMinimumWidth(40);
    // With `Ignored` the text's width doesn't hold the row open, so the label can shrink down to
    // 40 px. The cut itself is at a fixed 260 px, not at the label's real width; the full name
    // stays in the tooltip and the accessible name.
    n->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    n->setText(n->fontMetrics().elidedText(nombre, Qt::ElideRight, 260));
    n->setToolTip(nombre);
    h->addWidget(n, 1);
    if (!hora.isEmpty()) h->addWidget(etiquetaDeDetalle(hora, 12.5, 400, c.textoSecundario, fila));
    fila->setAccessibleName(nombre);
    return fila;
}

}  // namespace tolvan
